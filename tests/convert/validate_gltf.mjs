// Runs the Khronos glTF validator on each file named, with the images it names beside it: one
// line per file with its counts of errors, warnings, infos and hints, then a line for each error
// and warning. Exits with 1 when any file has an error or a warning, or cannot be read. An image
// file named by --absent (which the converter said it did not find) may be missing: the
// validator's error that it cannot be read is listed and not counted.
//   node validate_gltf.mjs [--absent NAME]... FILE...
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const validator = require('gltf-validator');

const args = process.argv.slice(2);
const absent = [];
while (args[0] === '--absent') {
    absent.push(args[1]);
    args.splice(0, 2);
}

let failed = false;
for (const file of args) {
    let report;
    try {
        const bytes = new Uint8Array(await readFile(file));
        report = await validator.validateBytes(bytes, {
            uri: path.basename(file),
            maxIssues: 0,
            // Images beside the asset, as a viewer finds them: by the URI from its folder.
            externalResourceFunction: async (uri) =>
                new Uint8Array(await readFile(path.join(path.dirname(file), decodeURIComponent(uri)))),
        });
    } catch (error) {
        console.log(`${file}: not validated: ${error.message ?? error}`);
        failed = true;
        continue;
    }
    const issues = report.issues;
    // The images said to be absent, which the asset may fail to find.
    const expected = issues.messages.filter((m) => m.code === 'IO_ERROR' &&
        /^\/images\/\d+\/uri$/.test(m.pointer ?? '') &&
        absent.some((name) => m.message.includes(`/${name}'`)));
    const errors = issues.numErrors - expected.length;
    console.log(`${file}: errors ${errors} warnings ${issues.numWarnings} ` +
        `infos ${issues.numInfos} hints ${issues.numHints}`);
    for (const message of issues.messages) {
        if (message.severity <= 1) {
            const note = expected.includes(message) ? ' (absent, as said)' : '';
            console.log(`  ${message.code} ${message.pointer ?? ''}: ${message.message}${note}`);
        }
    }
    failed ||= errors > 0 || issues.numWarnings > 0;
}
process.exit(failed ? 1 : 0);
