// The best run in the page's browser storage.
//   loss      a run with height gained is lost: its best shows on the title, is stored, and is
//             on the title again after a reload
//   escape    Esc during a climb ends the run as on the desktop: the title shows its best, kept
//   pagehide  a reload during a climb (the page hidden with the run in play) keeps its best
//   earlier   a best stored by the page's earlier builds shows on the title
//   refused   with the browser's storage refused, the page says so once, keeps the best while
//             it is open, and has none after a reload
//   quota     with a storage quota of one byte, the refused write is said once on the page and
//             the best stays on the title
//   silent    a storage that never answers is given up after 3 s: the title comes, says so, and
//             keeps a best while the page is open
//   late      a storage that answers after it was given up is ignored until a reload: the best
//             it holds shows only then
import * as lib from './lib.mjs';

const mode = process.argv[2];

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

// indexedDB.open as a page meets it: refused, never answering, or answering after ms.
function storageAs(kind, ms) {
    return async (page) => {
        await page.evaluateOnNewDocument((kind, ms) => {
            const open = indexedDB.open.bind(indexedDB);
            indexedDB.open = (...args) => {
                if (kind === 'refused') {
                    throw new DOMException('The user denied permission to access the database.',
                                           'SecurityError');
                }
                const request = {};
                if (kind === 'late') {
                    setTimeout(() => {
                        const real = open(...args);
                        for (const event of ['success', 'error', 'upgradeneeded', 'blocked']) {
                            real.addEventListener(event, (e) => {
                                Object.defineProperty(request, 'result', {get: () => real.result,
                                                                         configurable: true});
                                Object.defineProperty(request, 'error', {get: () => real.error,
                                                                        configurable: true});
                                if (request['on' + event]) {
                                    request['on' + event](e);
                                }
                            });
                        }
                    }, ms);
                }
                return request;
            };
        }, kind, ms);
    };
}

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const refusals = (page, pattern) => page.errors.filter((line) => pattern.test(line));
    if (mode === 'earlier' || mode === 'late') {
        const before = await lib.open(browser, server.url);
        const plain = await lib.bestLine(before);
        await lib.storeBestAsBefore(before, '283.3\n');
        await before.close();
        const page = await lib.open(browser, server.url, {
            beforeLoad: mode === 'late' ? storageAs('late', 4500) : undefined,
        });
        let last = page;
        if (mode === 'late') {
            await lib.waitForLine(page, /cannot use the browser's storage \(it has not answered in 3 s\)/);
            // The answer has come and gone: the title still shows no best.
            await lib.sleep(3000);
            if (await lib.bestLine(page) > plain + 0.03) {
                lib.fail('a storage given up was read after all');
            }
            await page.close();
            last = await lib.open(browser, server.url);
            if (!(await lib.bestLine(last) > plain + 0.03)) {
                lib.fail('the stored best did not come back once the storage answered in time');
            }
        } else if (!(await lib.bestLine(page) > plain + 0.03)) {
            lib.fail('the best an earlier build stored is not on the title');
        }
        const stored = await lib.storedFile(last, 'best');
        if (stored !== '283.3\n') {
            lib.fail(`the storage holds ${JSON.stringify(stored)} where 283.3 was`);
        }
        console.log('1 passed, 0 failed');
    } else {
        const beforeLoad = mode === 'refused' || mode === 'silent' ? storageAs(mode) :
                           mode === 'quota' ? async (page) => {
                               const cdp = await page.createCDPSession();
                               await cdp.send('Storage.overrideQuotaForOrigin',
                                              {origin: server.url.replace(/\/$/, ''), quotaSize: 1});
                           } : undefined;
        const page = await lib.open(browser, server.url, {beforeLoad});
        const plain = await lib.bestLine(page);
        const shown = (level) => level > plain + 0.03;

        await climb(page);
        if (mode === 'loss') {
            await lose(page);
        } else if (mode === 'pagehide') {
            if (!lib.flying(page)) {
                lib.fail('the run is not in flight before the reload');
            }
            await page.reload();
        } else {
            await lib.holdKey(page, 'Escape');
        }
        const after = await lib.bestLine(page);
        if (!shown(after)) {
            lib.fail(`no best line on the title (${plain.toFixed(3)}, then ${after.toFixed(3)})`);
        }

        const troubles = {
            refused: /^skerrow: cannot use the browser's storage \(SecurityError: .*\): the best run and the settings are kept until the page is closed$/,
            silent: /^skerrow: cannot use the browser's storage \(it has not answered in 3 s\): the best run and the settings are kept until the page is closed$/,
            quota: /^skerrow: (cannot store the best run in|cannot use) the browser's storage \(QuotaExceededError\b.*\): .*kept until the page is closed$/,
        };
        const trouble = troubles[mode];
        if (trouble) {
            // A second new best is said no more.
            await climb(page);
            await lib.holdKey(page, 'Escape');
            await lib.bestLine(page);
            await lib.sleep(500);
            if (refusals(page, /browser's storage/).length !== 1 || refusals(page, trouble).length !== 1) {
                lib.fail(`the storage's trouble was said as: ${JSON.stringify(page.errors)}`);
            }
            const shownOnPage = (await lib.pageMessages(page)).filter((line) => trouble.test(line));
            if (shownOnPage.length !== 1) {
                lib.fail(`the page shows: ${JSON.stringify(await lib.pageMessages(page))}`);
            }
            await page.reload();
            const reloaded = await lib.bestLine(page);
            if (shown(reloaded)) {
                lib.fail('a best came back with no storage to keep it');
            }
            console.log(`said: ${shownOnPage[0]}`);
        } else {
            if (refusals(page, /browser's storage/).length !== 0) {
                lib.fail(page.errors.join('\n'));
            }
            if (mode !== 'pagehide') {
                await lib.waitFor('the stored best', async () => lib.storedFile(page, 'best'), page);
                await page.reload();
            }
            const reloaded = await lib.bestLine(page);
            if (!shown(reloaded)) {
                lib.fail(`no best line after the reload (${plain.toFixed(3)}, ${reloaded.toFixed(3)})`);
            }
            const stored = await lib.waitFor('the best stored', async () => lib.storedFile(page, 'best'), page);
            if (!/^[0-9]+\.[0-9]\n$/.test(stored || '') || !(Number(stored) > 0)) {
                lib.fail(`the browser's storage holds ${JSON.stringify(stored)}`);
            }
            console.log(`best ${stored.trim()} kept`);
        }
        console.log('1 passed, 0 failed');
    }
} finally {
    await browser.close();
    await server.close();
}
