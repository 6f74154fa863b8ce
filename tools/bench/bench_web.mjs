// The web page's two figures: everything it loads, gzip-compressed as a server would send it
// (at most 3 MB), and the time from navigation to its first title frame on a warm cache (at
// most 2 s), in headless Chromium on 127.0.0.1.
//   SKERROW_WEB_DIR=build-web node tools/bench/bench_web.mjs
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import * as lib from '../../tests/web/lib.mjs';

const FILES = ['index.html', 'skerrow.js', 'skerrow.wasm', 'skerrow.data'];
const RELOADS = 5;

let total = 0;
for (const name of FILES) {
    const bytes = readFileSync(join(lib.webDir, name));
    const packed = gzipSync(bytes, {level: 9}).length;
    total += packed;
    console.log(`${name.padEnd(14)} ${String(bytes.length).padStart(9)} bytes, ` +
                `${String(packed).padStart(9)} gzip`);
}
console.log(`page weight: ${(total / 1e6).toFixed(2)} MB gzip (target 3 MB)`);

// The game marks its first frame; the page's own clock says how long after navigation it came.
const server = await lib.serve(lib.webDir, {cache: true});
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url + '?quiet');
    const firstFrame = () => lib.waitFor('the first frame', () => page.evaluate(() => {
        const mark = performance.getEntriesByName('skerrow-first-frame')[0];
        return mark ? mark.startTime : 0;
    }), page);
    await firstFrame();
    const times = [];
    for (let i = 0; i < RELOADS; i++) {
        await page.reload();
        times.push(await firstFrame());
    }
    times.sort((a, b) => a - b);
    console.log(`first title frame, warm cache: median ${(times[RELOADS >> 1] / 1000).toFixed(2)} s, ` +
                `best ${(times[0] / 1000).toFixed(2)} s, worst ${(times[RELOADS - 1] / 1000).toFixed(2)} s ` +
                `(target 2 s)`);
} finally {
    await browser.close();
    await server.close();
}
