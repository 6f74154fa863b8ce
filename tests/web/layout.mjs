// The page's runs have the desktop game's layouts: with ?layout each run's start writes its
// planets, and the first runs of a page match, run for run, the desktop build's world record for
// its first runs (desktop_layouts, seeded as the desktop's title seeds them).
//   layout.mjs DESKTOP_LAYOUTS
import {execFileSync} from 'node:child_process';

import * as lib from './lib.mjs';

const RUNS = 3;
const desktop = execFileSync(process.argv[2], [String(RUNS)], {encoding: 'utf8'})
                    .split('\n').filter((line) => line.startsWith('planet '));
const planetsPerRun = desktop.length / RUNS;
if (desktop.length === 0 || !Number.isInteger(planetsPerRun)) {
    lib.fail(`desktop_layouts wrote ${desktop.length} planet lines for ${RUNS} runs`);
}

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url + '?layout');
    await lib.waitForTitle(page);
    if (page.lines.some((line) => line.startsWith('planet '))) {
        lib.fail('layout lines before any run');
    }
    for (let run = 1; run <= RUNS; run++) {
        await lib.startRun(page);
        const wanted = desktop.slice((run - 1) * planetsPerRun, run * planetsPerRun);
        const got = await lib.waitFor(`run ${run}'s layout lines`, async () => {
            const lines = page.lines.filter((line) => line.startsWith('planet '));
            return lines.length >= run * planetsPerRun ? lines.slice((run - 1) * planetsPerRun,
                                                                     run * planetsPerRun)
                                                       : null;
        }, page);
        const differs = got.findIndex((line, i) => line !== wanted[i]);
        if (differs >= 0) {
            lib.fail(`run ${run}: the page has "${got[differs]}" where the desktop has ` +
                     `"${wanted[differs]}"`);
        }
        // Esc ends the run as on the desktop, and the page goes on at the title.
        await lib.holdKey(page, 'Escape');
        await lib.waitForTitle(page);
    }
    console.log(`${RUNS} runs of ${planetsPerRun} planets as on the desktop`);
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
