// Every press counts in the page, as players make them:
//   input.mjs click    an instant Space starts a run, a 0 ms click launches the satellite, an
//                      instant Esc ends the run
//   input.mjs touch    on a phone (touch emulated, no mouse, no keys): the title asks for a tap
//                      and its notice for a tap too; the first tap starts the run and the music, a
//                      tap launches towards where it touched, and a tap is one press (no mouse
//                      events made up after it); a tap goes on with a run the page paused
//   input.mjs gamepad  a standard-layout pad (a double answering navigator.getGamepads): A starts
//                      a run, the stick aims, A launches, Start pauses and goes on, Back ends the
//                      run; the title's hint then names the pad
import {KnownDevices} from 'puppeteer-core';
import * as lib from './lib.mjs';

const mode = process.argv[2];

// No more than a few pixels of a box of picture pixels changed: nothing new drawn there.
function unchanged(before, after, [x0, y0, x1, y1]) {
    let changed = 0;
    for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
            const a = before.at(x, y);
            const b = after.at(x, y);
            changed += Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) > 90;
        }
    }
    return changed < 10;
}

// Waits for the satellite to fly from angle line from on: three frames in a row print the same
// angle, which circling never does.
function flewSince(page, from) {
    return lib.waitFor('the satellite to fly', () => {
        const after = lib.angles(page).slice(from);
        return after.some((a, i) => i >= 2 && a === after[i - 1] && a === after[i - 2]);
    }, page);
}

// The prompt's glyphs in the part of its line that only "Press Space to play" reaches, and in
// the part every prompt starts with.
function promptPixels(pixels) {
    const bright = ([r, g, b]) => r > 230 && g > 220 && r - b > 40;
    return {start: lib.countPixels(pixels, 47, 273, 230, 292, bright),
            end: lib.countPixels(pixels, 250, 273, 382, 292, bright)};
}

async function click(page) {
    await lib.waitForTitle(page);
    const runs = lib.runsStarted(page);
    await page.keyboard.press(' ');
    await lib.waitFor('an instant Space to start a run', () => lib.runsStarted(page) > runs, page);
    await lib.waitFor('planet 0 to catch the satellite', async () => lib.circling(page), page);
    const point = await lib.pagePoint(page, 320, 0);
    const from = lib.angles(page).length;
    await page.mouse.click(point.x, point.y, {delay: 0});
    await flewSince(page, from);
    await page.keyboard.press('Escape');
    await lib.waitForTitle(page);
    return 'an instant Space started the run, a 0 ms click launched, an instant Esc ended it';
}

async function touch(page) {
    const title = await lib.waitForTitle(page);
    const prompt = promptPixels(title);
    if (prompt.start < 150 || prompt.end > 10) {
        lib.fail(`the title does not read "Tap to play": ${JSON.stringify(prompt)}`);
    }
    // "Tap, click or press a key for music" runs nearly the width of the picture.
    const notice = lib.countPixels(title, 12, 22, 60, 43, ([r, g, b]) => r > 150 && g > 140 && r - b > 60);
    if (notice < 20) {
        lib.fail(`no notice asking for a tap at the top left (${notice} pixels)`);
    }
    const state = () => page.evaluate(() => Module.SDL2.audioContext.state);
    if (await state() === 'running') {
        lib.fail('the page sounds before any tap');
    }

    const centre = await lib.pagePoint(page, 320, 240);
    await page.touchscreen.tap(centre.x, centre.y);
    await lib.waitFor('the first tap to start a run', () => lib.runsStarted(page) === 1, page);
    await lib.waitFor('the first tap to start the music', async () => await state() === 'running',
                      page);
    await lib.waitFor('planet 0 to catch the satellite', async () => lib.circling(page), page);

    // A tap at the top right: the pointer goes there, and the satellite flies.
    const pointerBox = [600, 40, 616, 56];
    const before = await lib.canvasPixels(page);
    const target = await lib.pagePoint(page, 600, 40);
    const from = lib.angles(page).length;
    await page.touchscreen.tap(target.x, target.y);
    await flewSince(page, from);
    const after = await lib.canvasPixels(page);
    if (unchanged(before, after, pointerBox)) {
        lib.fail('no pointer drawn where the tap touched');
    }
    const mouseDowns = await page.evaluate(() => window.skerrowMouseDowns);
    if (mouseDowns !== 0) {
        lib.fail(`a tap made ${mouseDowns} mouse presses besides its own`);
    }

    // Paused as the page's pause button asks, a tap goes on.
    await page.evaluate(() => Module._web_page_pause());
    await lib.waitForLine(page, /^Paused$/);
    await page.touchscreen.tap(centre.x, centre.y);
    await lib.waitForLine(page, /^Resumed \(step 0\.0333 s\)$/);
    return 'a tap started the run and the music, launched towards it, and went on from the pause';
}

// The pad double's buttons by the standard layout's numbers.
const SOUTH = 0;
const BACK = 8;
const START = 9;

async function padButton(page, button, ms = 200) {
    await page.evaluate((b) => { window.skerrowTestPad.buttons[b].pressed = true; }, button);
    await lib.sleep(ms);
    await page.evaluate((b) => { window.skerrowTestPad.buttons[b].pressed = false; }, button);
    await lib.sleep(100);
}

async function gamepad(page) {
    await lib.waitForTitle(page);
    await padButton(page, SOUTH);
    await lib.waitFor('A to start a run', () => lib.runsStarted(page) === 1, page);
    await lib.waitFor('planet 0 to catch the satellite', async () => lib.circling(page), page);

    // Full up and to the left: the pointer goes to the picture's top-left corner and stays.
    const cornerBox = [1, 1, 14, 14];
    const before = await lib.canvasPixels(page);
    await page.evaluate(() => { window.skerrowTestPad.axes = [-1, -1, 0, 0]; });
    await lib.sleep(1500);
    await page.evaluate(() => { window.skerrowTestPad.axes = [0.1, -0.1, 0, 0]; });
    await lib.sleep(300);
    if (unchanged(before, await lib.canvasPixels(page), cornerBox)) {
        lib.fail('the stick did not bring the pointer to the top left');
    }
    const from = lib.angles(page).length;
    await padButton(page, SOUTH);
    await flewSince(page, from);

    await padButton(page, START);
    await lib.waitForLine(page, /^Paused$/);
    await padButton(page, START);
    await lib.waitForLine(page, /^Resumed \(step 0\.0333 s\)$/);
    await padButton(page, BACK);
    const title = await lib.waitForTitle(page);
    // "Stick to aim, A to launch" is shorter than the mouse's hint: its line's right part is
    // bare sky.
    const ink = ([r, g, b]) => r + g + b < 400;
    const hintEnd = lib.countPixels(title, 500, 322, 630, 343, ink);
    if (hintEnd > 5) {
        lib.fail(`the hint is not the pad's (${hintEnd} dark pixels where only the mouse's reaches)`);
    }
    if (lib.countPixels(title, 47, 322, 300, 343, ink) < 100) {
        lib.fail('no hint on the title');
    }
    return 'A started a run and launched, the stick aimed, Start paused and went on, Back ended it';
}

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url, {
        beforeLoad: async (page) => {
            if (mode === 'touch') {
                await page.emulate(KnownDevices['Pixel 5']);
                await lib.holdSoundUntilGesture(page);
                await page.evaluateOnNewDocument(() => {
                    window.skerrowMouseDowns = 0;
                    window.addEventListener('mousedown', () => { window.skerrowMouseDowns++; }, true);
                });
            }
            if (mode === 'gamepad') {
                await page.evaluateOnNewDocument(() => {
                    const button = () => ({pressed: false, touched: false, value: 0});
                    const pad = {id: 'Skerrow test pad', index: 0, connected: true,
                                 mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
                                 buttons: Array.from({length: 17}, button)};
                    window.skerrowTestPad = pad;
                    Object.defineProperty(Navigator.prototype, 'getGamepads',
                                          {value: () => [pad, null, null, null]});
                });
            }
        },
    });
    const said = await {click, touch, gamepad}[mode](page);
    const errors = page.errors.filter((line) => line.startsWith('page error'));
    if (errors.length !== 0) {
        lib.fail(errors.join('\n'));
    }
    console.log(`${said}; 1 passed, 0 failed`);
} finally {
    await browser.close();
    await server.close();
}
