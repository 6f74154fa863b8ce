// Finishes the page in the build folder once the game is linked: index.html with the size and
// checksum of each of the game's files and the build's version, the service worker of that
// version, the web app manifest, and beside each of these files its gzip and brotli copies,
// which a server sends to browsers that take them. The icons are PNG, compressed already.
//   node build_page.mjs SOURCE_FOLDER BUILD_FOLDER [GZIP BROTLI]   (the programs, found on PATH
//                                                                  when not given)
import {spawnSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {existsSync, readFileSync, renameSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {describe, pageFor} from './page_files.mjs';

const [source, build, gzip = 'gzip', brotli = 'brotli'] = process.argv.slice(2);
if (!source || !build) {
    console.error('usage: node build_page.mjs SOURCE_FOLDER BUILD_FOLDER [GZIP BROTLI]');
    process.exit(2);
}

// The files index.html fetches and checks before the game runs.
const GAME_FILES = ['skerrow.js', 'skerrow.wasm', 'skerrow.data'];
const ICONS = ['icon-192.png', 'icon-512.png'];
const COMPRESSED = ['index.html', 'sw.js', 'manifest.webmanifest', ...GAME_FILES];

// Written beside, then renamed: a server never sends half a file.
function writeWhole(path, bytes) {
    writeFileSync(path + '.part', bytes);
    renameSync(path + '.part', path);
}

function run(program, args) {
    const done = spawnSync(program, args, {maxBuffer: 1 << 28});
    if (done.error || done.status !== 0) {
        console.error(`build_page: ${program} ${args.join(' ')} failed: ` +
                      `${done.error ? done.error.message : done.stderr.toString()}`);
        process.exit(1);
    }
    return done.stdout;
}

const version = createHash('sha256');
const files = {};
for (const name of GAME_FILES) {
    const bytes = readFileSync(join(build, name));
    files[name] = describe(bytes);
    version.update(bytes);
}
for (const name of ['index.html', 'sw.js', 'manifest.webmanifest', 'page_files.mjs']) {
    version.update(readFileSync(join(source, name)));
}
for (const name of ICONS) {
    version.update(readFileSync(join(build, name)));
}
const buildVersion = version.digest('hex').slice(0, 16);

try {
    writeWhole(join(build, 'index.html'),
               pageFor(readFileSync(join(source, 'index.html'), 'utf8'), {version: buildVersion, files}));
} catch (error) {
    console.error(`build_page: ${error.message}`);
    process.exit(1);
}
writeWhole(join(build, 'sw.js'),
           readFileSync(join(source, 'sw.js'), 'utf8').replace('@VERSION@', buildVersion));
writeWhole(join(build, 'manifest.webmanifest'),
           readFileSync(join(source, 'manifest.webmanifest')));

// Brotli at its best takes seconds for the data: a copy whose source has not changed is kept.
const stampsPath = join(build, 'compressed.json');
const stamps = existsSync(stampsPath) ? JSON.parse(readFileSync(stampsPath, 'utf8')) : {};
for (const name of COMPRESSED) {
    const path = join(build, name);
    const sum = createHash('sha256').update(readFileSync(path)).digest('hex');
    if (stamps[name] === sum && existsSync(path + '.gz') && existsSync(path + '.br')) {
        continue;
    }
    writeWhole(path + '.gz', run(gzip, ['-9', '-n', '-c', path]));
    writeWhole(path + '.br', run(brotli, ['-q', '11', '-c', path]));
    stamps[name] = sum;
}
writeWhole(stampsPath, JSON.stringify(stamps, null, 1) + '\n');
console.log(`build_page: version ${buildVersion}, ${COMPRESSED.length} files with gzip and brotli copies`);
