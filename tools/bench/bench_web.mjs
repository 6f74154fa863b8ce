// The web page's figures: everything it loads as a server sends it, gzip and brotli (at most
// 3 MB); the time from navigation to its first title frame on a warm cache (at most 2 s); and
// the CPU the whole browser spends, all its processes, on the title and in play, with the
// script's time per frame, both as the page draws (only the planets and rings that can be
// seen) and with ?draw-all (every one handed to GL, as before): play at most 1.3 x the title.
// In headless Chromium on 127.0.0.1, served by tools/web/serve.mjs.
//   SKERROW_WEB_DIR=build-web node tools/bench/bench_web.mjs
import {readFileSync, readdirSync} from 'node:fs';
import {join} from 'node:path';

import * as lib from '../../tests/web/lib.mjs';

const FILES = ['index.html', 'skerrow.js', 'skerrow.wasm', 'skerrow.data', 'sw.js',
               'manifest.webmanifest'];
const RELOADS = 5;
// Seconds each figure of CPU is measured over, and the rounds of title and play.
const MEASURE_SECONDS = 5;
const ROUNDS = 3;
const PLAY_TARGET = 1.3;
// The kernel's clock ticks a second, in which /proc counts CPU time.
const TICKS = 100;

const missed = [];

function row(name, bytes, gzip, brotli) {
    console.log(`${name.padEnd(22)} ${String(bytes).padStart(9)} bytes, ${String(gzip).padStart(9)} ` +
                `gzip, ${String(brotli).padStart(9)} brotli`);
}

let sums = [0, 0, 0];
for (const name of FILES) {
    const size = (suffix) => readFileSync(join(lib.webDir, name + suffix)).length;
    const sizes = [size(''), size('.gz'), size('.br')];
    sums = sums.map((sum, i) => sum + sizes[i]);
    row(name, ...sizes);
}
for (const name of ['icon-192.png', 'icon-512.png']) {
    const bytes = readFileSync(join(lib.webDir, name)).length;
    sums = sums.map((sum) => sum + bytes);
    row(name + ' (as it is)', bytes, bytes, bytes);
}
row('the page', ...sums);
console.log(`page weight: ${(sums[2] / 1e6).toFixed(2)} MB brotli, ${(sums[1] / 1e6).toFixed(2)} MB ` +
            `gzip (target 3 MB)`);
if (sums[1] > 3e6) {
    missed.push('page weight');
}

// CPU seconds so far of a process and every process it started.
function treeSeconds(root) {
    const processes = new Map();
    for (const name of readdirSync('/proc')) {
        if (!/^\d+$/.test(name)) {
            continue;
        }
        try {
            const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            processes.set(Number(name), {parent: Number(fields[1]),
                                         ticks: Number(fields[11]) + Number(fields[12])});
        } catch (error) {
            // Gone since the folder was listed.
        }
    }
    const tree = new Set([root]);
    for (let grew = true; grew;) {
        grew = false;
        for (const [pid, p] of processes) {
            if (!tree.has(pid) && tree.has(p.parent)) {
                tree.add(pid);
                grew = true;
            }
        }
    }
    let ticks = 0;
    for (const pid of tree) {
        ticks += processes.has(pid) ? processes.get(pid).ticks : 0;
    }
    return ticks / TICKS;
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[sorted.length >> 1];
}

// The browser's share of a core and the script's milliseconds a frame, over MEASURE_SECONDS.
async function measure(browser, page, cdp) {
    const scriptSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
                                          .find((m) => m.name === 'ScriptDuration').value;
    const frame = () => page.evaluate(() => Browser.mainLoop.currentFrameNumber);
    const [script0, frame0, cpu0, t0] = [await scriptSeconds(), await frame(),
                                         treeSeconds(browser.process().pid), Date.now()];
    await lib.sleep(MEASURE_SECONDS * 1000);
    const [script1, frame1, cpu1, t1] = [await scriptSeconds(), await frame(),
                                         treeSeconds(browser.process().pid), Date.now()];
    return {cpu: (cpu1 - cpu0) / ((t1 - t0) / 1000),
            script: (script1 - script0) * 1000 / Math.max(1, frame1 - frame0)};
}

// Title and play in turn, ROUNDS times; play is a run circling planet 0, where it stays.
async function cpuFigures(server, query) {
    const browser = await lib.launch();
    try {
        const page = await lib.open(browser, server.url + '?quiet' + query);
        const cdp = await page.createCDPSession();
        await cdp.send('Performance.enable');
        await lib.waitForTitle(page);
        const rounds = [];
        for (let round = 0; round < ROUNDS; round++) {
            const title = await measure(browser, page, cdp);
            await lib.holdKey(page, ' ');
            await lib.waitFor('the play screen', async () =>
                lib.showsPlay(await lib.canvasPixels(page)), page);
            // Planet 0 catches the falling satellite after about 3.4 s.
            await lib.sleep(4000);
            const play = await measure(browser, page, cdp);
            rounds.push({title, play, ratio: play.cpu / title.cpu});
            await lib.holdKey(page, 'Escape');
            await lib.waitForTitle(page);
        }
        return rounds;
    } finally {
        await browser.close();
    }
}

const server = await lib.serve(lib.webDir, {cache: true});
try {
    // The game marks its first frame; the page's own clock says how long after navigation it
    // came. After the first visit the service worker serves the files.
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
        console.log(`first title frame, warm cache: median ${(median(times) / 1000).toFixed(2)} s, ` +
                    `best ${(times[0] / 1000).toFixed(2)} s, worst ${(times[RELOADS - 1] / 1000).toFixed(2)} s ` +
                    `(target 2 s)`);
        if (median(times) > 2000) {
            missed.push('first title frame');
        }
    } finally {
        await browser.close();
    }

    console.log(`CPU of the whole browser (cores), ${ROUNDS} rounds of ${MEASURE_SECONDS} s each, ` +
                `min / median / max:`);
    const spread = (values, digits) => `${Math.min(...values).toFixed(digits)} / ` +
        `${median(values).toFixed(digits)} / ${Math.max(...values).toFixed(digits)}`;
    for (const [label, query] of [['as drawn', ''], ['every sprite (?draw-all)', '&draw-all']]) {
        const rounds = await cpuFigures(server, query);
        const ratios = rounds.map((r) => r.ratio);
        console.log(`  ${label.padEnd(24)} title ${spread(rounds.map((r) => r.title.cpu), 2)}, ` +
                    `play ${spread(rounds.map((r) => r.play.cpu), 2)}, play/title ${spread(ratios, 2)}` +
                    `${query === '' ? ` (target ${PLAY_TARGET})` : ''}`);
        console.log(`  ${''.padEnd(24)} script a frame: title ${spread(rounds.map((r) => r.title.script), 2)} ms, ` +
                    `play ${spread(rounds.map((r) => r.play.script), 2)} ms`);
        if (query === '' && median(ratios) > PLAY_TARGET) {
            missed.push('play/title CPU');
        }
    }
} finally {
    await server.close();
}
console.log(`load ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
if (missed.length !== 0) {
    console.log(`targets missed: ${missed.join(', ')}`);
    process.exit(1);
}
