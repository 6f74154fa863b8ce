// The best run in the page's browser storage.
//   loss      a run with height gained is lost: its best shows on the title, is stored, and is
//             on the title again after a reload
//   escape    Esc during a climb ends the run as on the desktop: the title shows its best, kept
//   pagehide  a reload during a climb (the page hidden with the run in play) keeps its best
//   refused   with the browser's storage refused, the page says so once, keeps the best while
//             it is open, and has none after a reload
import * as lib from './lib.mjs';

const mode = process.argv[2];
const FOLDER = '/home/web_user/.local/share/skerrow';

// The figure the browser's storage holds for the best file, or null.
function storedBest(page) {
    return page.evaluate((folder) => new Promise((resolve) => {
        const request = indexedDB.open(folder);
        request.onerror = () => resolve(null);
        request.onsuccess = () => {
            const db = request.result;
            if (!db.objectStoreNames.contains('FILE_DATA')) {
                resolve(null);
                return;
            }
            const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(folder + '/best');
            get.onsuccess = () => resolve(get.result && get.result.contents
                                              ? new TextDecoder().decode(get.result.contents)
                                              : null);
            get.onerror = () => resolve(null);
        };
    }), FOLDER);
}

async function bestLine(page) {
    const pixels = await lib.waitForTitle(page);
    return lib.brightness(pixels, ...lib.BEST_LINE);
}

// A launch upwards from planet 0: the satellite climbs, and the run's distance goes above 0.
async function climb(page) {
    await lib.startRun(page);
    await lib.waitFor('planet 0 to catch the satellite', async () => lib.circling(page), page);
    await lib.launchTowards(page, 320, 0);
    await lib.sleep(600);
}

// Launches down and to the left from whatever planet holds the satellite until the run is lost.
async function lose(page) {
    await lib.waitFor('the run to be lost', async () => {
        if (lib.circling(page)) {
            await lib.launchTowards(page, 1, 479);
        }
        return lib.worldStopped(page);
    }, page);
}

const beforeLoad = mode === 'refused' ? async (page) => {
    await page.evaluateOnNewDocument(() => {
        indexedDB.open = () => {
            throw new DOMException('The user denied permission to access the database.',
                                   'SecurityError');
        };
    });
} : undefined;

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url, {beforeLoad});
    const plain = await bestLine(page);
    const shown = (level) => level > plain + 0.03;

    await climb(page);
    if (mode === 'loss') {
        await lose(page);
    } else if (mode === 'escape' || mode === 'refused') {
        await lib.holdKey(page, 'Escape');
    } else if (mode === 'pagehide') {
        if (!lib.flying(page)) {
            lib.fail('the run is not in flight before the reload');
        }
        await page.reload();
    } else {
        lib.fail(`unknown mode ${mode}`);
    }
    const after = await bestLine(page);
    if (!shown(after)) {
        lib.fail(`no best line on the title (${plain.toFixed(3)}, then ${after.toFixed(3)})`);
    }

    const refusals = () => page.errors.filter((line) => /cannot store the best run/.test(line));
    if (mode === 'refused') {
        if (refusals().length !== 1) {
            lib.fail(`the refusal was said ${refusals().length} times`);
        }
        if (!/it is kept until the page is closed/.test(refusals()[0])) {
            lib.fail(`the refusal says: ${refusals()[0]}`);
        }
        await page.reload();
        const reloaded = await bestLine(page);
        if (shown(reloaded)) {
            lib.fail('a best came back with no storage to keep it');
        }
    } else {
        if (refusals().length !== 0) {
            lib.fail(refusals().join('\n'));
        }
        if (mode !== 'pagehide') {
            await lib.waitFor('the stored best', async () => storedBest(page), page);
            await page.reload();
        }
        const reloaded = await bestLine(page);
        if (!shown(reloaded)) {
            lib.fail(`no best line after the reload (${plain.toFixed(3)}, ${reloaded.toFixed(3)})`);
        }
        const stored = await storedBest(page);
        if (!/^[0-9]+\.[0-9]\n$/.test(stored || '') || !(Number(stored) > 0)) {
            lib.fail(`the browser's storage holds ${JSON.stringify(stored)}`);
        }
        console.log(`best ${stored.trim()} kept`);
    }
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
