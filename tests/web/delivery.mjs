// The server make web-serve runs (tools/web/serve.mjs), as curl and Chromium meet it: each file
// with its type, the brotli or gzip copy a request accepts (with Content-Encoding and Vary), a
// body curl decodes to the built file, a 304 for what the client holds, nothing but the page's
// files; and the page played from it, its wasm arriving compressed.
import {spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import * as lib from './lib.mjs';

const SERVER = new URL('../../tools/web/serve.mjs', import.meta.url).pathname;

const scratch = mkdtempSync(join(tmpdir(), 'skerrow-delivery-'));

// curl's answer: status, headers (lower-case names) and body.
function curl(url, args = []) {
    const headerFile = join(scratch, 'headers');
    const done = spawnSync('curl', ['-sS', '--path-as-is', '-D', headerFile, '-o', '-', ...args, url],
                           {maxBuffer: 1 << 26});
    if (done.status !== 0) {
        lib.fail(`curl ${args.join(' ')} ${url} failed (${done.status ?? done.signal}): ${done.stderr}`);
    }
    const lines = readFileSync(headerFile, 'latin1').split('\r\n');
    const headers = {};
    for (const line of lines.slice(1)) {
        const at = line.indexOf(':');
        if (at > 0) {
            headers[line.slice(0, at).toLowerCase()] = line.slice(at + 1).trim();
        }
    }
    return {status: Number(lines[0].split(' ')[1]), headers, body: done.stdout};
}

const child = spawn('node', [SERVER, lib.webDir, '0'], {stdio: ['ignore', 'pipe', 'inherit']});
const browser = await lib.launch();
try {
    const url = await new Promise((resolve, reject) => {
        child.stdout.on('data', (text) => {
            const found = String(text).match(/served at (http:\/\/127\.0\.0\.1:\d+\/)/);
            if (found) {
                resolve(found[1]);
            }
        });
        child.on('exit', (status) => reject(new Error(`the server ended with ${status}`)));
    });
    const built = (name) => readFileSync(join(lib.webDir, name));
    const wasm = built('skerrow.wasm');

    const cases = [
        {accept: 'gzip, deflate, br', encoding: 'br', body: built('skerrow.wasm.br')},
        {accept: 'gzip', encoding: 'gzip', body: built('skerrow.wasm.gz')},
        {accept: 'br;q=0, gzip;q=0.5', encoding: 'gzip', body: built('skerrow.wasm.gz')},
        {accept: 'identity', encoding: undefined, body: wasm},
        {accept: null, encoding: undefined, body: wasm},
    ];
    for (const c of cases) {
        const answer = curl(url + 'skerrow.wasm', c.accept === null ? [] : ['-H', `Accept-Encoding: ${c.accept}`]);
        const h = answer.headers;
        if (answer.status !== 200 || h['content-type'] !== 'application/wasm' ||
            h['content-encoding'] !== c.encoding || h['vary'] !== 'Accept-Encoding' ||
            !answer.body.equals(c.body) || Number(h['content-length']) !== c.body.length) {
            lib.fail(`Accept-Encoding ${c.accept}: ${answer.status} ${JSON.stringify(h)}, ` +
                     `${answer.body.length} bytes`);
        }
        // What curl decodes is the file as built.
        if (c.accept !== null && !curl(url + 'skerrow.wasm', ['--compressed', '-H', `Accept-Encoding: ${c.accept}`]).body.equals(wasm)) {
            lib.fail(`Accept-Encoding ${c.accept}: curl decodes another file`);
        }
    }
    const first = curl(url + 'skerrow.data', ['-H', 'Accept-Encoding: br']);
    const again = curl(url + 'skerrow.data', ['-H', 'Accept-Encoding: br', '-H', `If-None-Match: ${first.headers.etag}`]);
    if (again.status !== 304 || again.body.length !== 0) {
        lib.fail(`revalidating skerrow.data: ${again.status}, ${again.body.length} bytes`);
    }
    const types = {'': 'text/html; charset=utf-8', 'index.html': 'text/html; charset=utf-8',
                   'skerrow.js': 'text/javascript; charset=utf-8', 'sw.js': 'text/javascript; charset=utf-8',
                   'manifest.webmanifest': 'application/manifest+json', 'icon-192.png': 'image/png',
                   'skerrow.data': 'application/octet-stream'};
    for (const [name, type] of Object.entries(types)) {
        const answer = curl(url + name);
        if (answer.status !== 200 || answer.headers['content-type'] !== type) {
            lib.fail(`${name || '/'}: ${answer.status} ${answer.headers['content-type']}`);
        }
    }
    // Only the page's files: not the build's own beside them, nor anything outside the folder.
    for (const name of ['nothing.js', 'CMakeCache.txt', '..%2f..%2fREADME.md', 'shell/']) {
        const answer = curl(url + name);
        if (answer.status !== 404) {
            lib.fail(`${name}: ${answer.status} where nothing is`);
        }
    }

    const seen = {};
    const page = await lib.open(browser, url, {
        beforeLoad: async (p) => p.on('response', (response) => {
            seen[new URL(response.url()).pathname] = response.headers()['content-encoding'];
        }),
    });
    await lib.waitForTitle(page);
    if (seen['/skerrow.wasm'] !== 'br' || seen['/skerrow.data'] !== 'br') {
        lib.fail(`Chromium received ${JSON.stringify(seen)}`);
    }
    console.log(`served at ${url}: ${JSON.stringify(seen)}`);
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    child.kill();
    rmSync(scratch, {recursive: true, force: true});
}
