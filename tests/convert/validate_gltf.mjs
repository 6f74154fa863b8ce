// Runs the Khronos glTF validator on each file named, with the images it names beside it: one
// line per file with its counts of errors, warnings, infos and hints, then a line for each error
// and warning. Exits with 1 when any file has an error or a warning, or cannot be read.
//   node validate_gltf.mjs FILE...
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const validator = require('gltf-validator');

let failed = false;
for (const file of process.argv.slice(2)) {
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
    console.log(`${file}: errors ${issues.numErrors} warnings ${issues.numWarnings} ` +
        `infos ${issues.numInfos} hints ${issues.numHints}`);
    for (const message of issues.messages) {
        if (message.severity <= 1) {
            console.log(`  ${message.code} ${message.pointer ?? ''}: ${message.message}`);
        }
    }
    failed ||= issues.numErrors > 0 || issues.numWarnings > 0;
}
process.exit(failed ? 1 : 0);
