// The page pauses as the desktop does: the page losing the focus during a run stops it (no more
// frames, the picture frozen with "Paused" over it), the focus coming back goes on with nothing,
// and P goes on by one ordinary step.
import * as lib from './lib.mjs';

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url);
    await lib.waitForTitle(page);
    await lib.startRun(page);
    await lib.waitFor('planet 0 to catch the satellite', async () => lib.circling(page), page);

    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await lib.waitForLine(page, /^Paused$/);
    const frames = lib.angles(page).length;
    const early = await lib.canvasPixels(page);
    await lib.sleep(1000);
    const late = await lib.canvasPixels(page);
    if (lib.angles(page).length !== frames) {
        lib.fail(`frames went on during the pause: ${frames}, then ${lib.angles(page).length}`);
    }
    if (lib.brightness(early, 0, 0, 640, 480) !== lib.brightness(late, 0, 0, 640, 480)) {
        lib.fail('the paused picture changed');
    }
    // "Paused" in the middle of the picture, white glyphs over the sky.
    const text = lib.countPixels(late, 258, 208, 368, 230, ([r, g, b]) => r > 240 && g > 240 && b > 240);
    if (text < 100) {
        lib.fail(`"Paused" has ${text} white pixels`);
    }

    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await lib.sleep(500);
    if (page.lines.some((line) => line.startsWith('Resumed'))) {
        lib.fail('the focus coming back ended the pause');
    }
    await lib.holdKey(page, 'p');
    await lib.waitForLine(page, /^Resumed \(step 0\.0333 s\)$/);
    await lib.waitFor('frames after the pause', async () => lib.angles(page).length > frames + 10,
                      page);
    const errors = page.errors.filter((line) => line.startsWith('page error'));
    if (errors.length !== 0) {
        lib.fail(errors.join('\n'));
    }
    console.log(`${text} white pixels of "Paused"; 1 passed, 0 failed`);
} finally {
    await browser.close();
    await server.close();
}
