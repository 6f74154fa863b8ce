// Two tabs of the page at once never lower the stored best, whichever order they play, end their
// runs and close in: the storage holds the higher, and each tab's title shows it once its run
// ends.
//   low_first   the tab with the lower best ends its run first, then the one with the higher;
//               the lower one closes first
//   high_first  the tab with the higher best ends its run first; the lower one closes last
import * as lib from './lib.mjs';

const order = process.argv[2];
if (order !== 'low_first' && order !== 'high_first') {
    lib.fail(`unknown order ${order}`);
}

// A run launched upwards from planet 0 and ended with Esc after frames of flight: the longer
// the flight, the higher the run went.
async function climb(page, frames) {
    await page.bringToFront();
    await lib.startRun(page);
    await lib.waitFor('planet 0 to catch the satellite', async () => lib.circling(page), page);
    await lib.launchTowards(page, 320, 0);
    const launched = lib.angles(page).length;
    await lib.waitFor(`${frames} frames of flight`, async () =>
        lib.angles(page).length >= launched + frames, page);
    await lib.holdKey(page, 'Escape');
    await lib.waitForTitle(page);
}

// The stored best once it has settled on a figure above from.
function storedAbove(page, from) {
    return lib.waitFor(`a stored best above ${from}`, async () => {
        const text = await lib.storedFile(page, 'best');
        return text !== null && Number(text) > from ? Number(text) : 0;
    }, page);
}

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const low = await lib.open(browser, server.url);
    const high = await lib.open(browser, server.url);
    // Pixels are read from the tab in front: a tab behind draws no frames to read.
    await low.bringToFront();
    const plain = await lib.bestLine(low);

    let lowFigure = null;
    let highest;
    if (order === 'low_first') {
        await climb(low, 25);
        lowFigure = await storedAbove(low, 0);
        await climb(high, 70);
        highest = await storedAbove(high, lowFigure);
    } else {
        await climb(high, 70);
        highest = await storedAbove(high, 0);
        await climb(low, 25);
    }
    // The tab whose run went less high shows the higher best all the same.
    await low.bringToFront();
    if (!(await lib.bestLine(low) > plain + 0.03)) {
        lib.fail('the lower tab shows no best');
    }
    const after = async (what) => {
        const stored = Number(await lib.storedFile(high.isClosed() ? low : high, 'best'));
        if (stored !== highest) {
            lib.fail(`${what}: the storage holds ${stored}, not the higher ${highest}`);
        }
    };
    await lib.sleep(500);
    await after('both runs ended');
    if (order === 'low_first') {
        await low.close({runBeforeUnload: true});
        await after('the lower tab closed');
        await high.close({runBeforeUnload: true});
    } else {
        await high.close({runBeforeUnload: true});
        await lib.sleep(300);
        await after('the higher tab closed');
        await low.close({runBeforeUnload: true});
    }
    const next = await lib.open(browser, server.url);
    await next.bringToFront();
    if (!(await lib.bestLine(next) > plain + 0.03)) {
        lib.fail('a new tab shows no best');
    }
    await lib.sleep(500);
    const stored = Number(await lib.storedFile(next, 'best'));
    if (stored !== highest) {
        lib.fail(`with both tabs closed the storage holds ${stored}, not ${highest}`);
    }
    console.log(`${order}: the lower tab ${lowFigure === null ? 'below' : lowFigure}, ` +
                `the higher ${highest}, kept`);
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
