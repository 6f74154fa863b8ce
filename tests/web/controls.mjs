// The page's own controls and layout, as players meet them.
//   desktop  the controls sit in the bar beside the picture when it holds them, else over the
//            picture's top right corner, never at its bottom right; Tab reaches Full screen and
//            Enter presses it; in play with the mouse they keep out of the way
//   phone    upright, the picture spans the width at the top with the controls under it and
//            the hint below in the page's own text; the pause button is there in play and
//            pauses as P does; turned, the picture fills the screen's height
import {KnownDevices} from 'puppeteer-core';

import * as lib from './lib.mjs';

const mode = process.argv[2];

async function boxOf(page, selector) {
    const element = await page.$(selector);
    return element ? element.boundingBox() : null;
}

// The controls lie beside the picture, or over its top right corner: never over its lower half.
function placedWell(controls, picture) {
    const beside = controls.x >= picture.x + picture.width || controls.y + controls.height <= picture.y ||
                   controls.y >= picture.y + picture.height;
    const topRight = controls.x >= picture.x + picture.width / 2 &&
                     controls.y + controls.height <= picture.y + picture.height / 4;
    return beside || topRight;
}

async function visible(page, selector) {
    return page.$eval(selector, (e) => {
        const style = getComputedStyle(e);
        return style.display !== 'none' && style.visibility !== 'hidden';
    });
}

const server = await lib.serve(lib.webDir);
const browser = await lib.launch(['--window-size=1280,600']);
try {
    if (mode === 'desktop') {
        const page = await lib.open(browser, server.url);
        const layouts = [{width: 1280, height: 600, beside: true}, {width: 640, height: 480, beside: false},
                         {width: 700, height: 640, beside: true}];
        for (const layout of layouts) {
            await page.setViewport({width: layout.width, height: layout.height});
            await lib.waitForTitle(page);
            const picture = await boxOf(page, '#canvas');
            const controls = await boxOf(page, '#controls');
            const outside = controls.x >= picture.x + picture.width || controls.y + controls.height <= picture.y;
            if (!placedWell(controls, picture) || outside !== layout.beside ||
                controls.x + controls.width > layout.width || controls.y < 0) {
                lib.fail(`${layout.width} x ${layout.height}: the controls at ${JSON.stringify(controls)}, ` +
                         `the picture at ${JSON.stringify(picture)}`);
            }
        }
        if (await visible(page, '#pause')) {
            lib.fail('a pause button for fingers shows with a mouse');
        }

        // The keyboard reaches the button, and Enter presses it.
        await page.keyboard.press('Tab');
        const focused = await page.evaluate(() => document.activeElement.id);
        if (focused !== 'fullscreen') {
            lib.fail(`Tab reached "${focused}"`);
        }
        await page.keyboard.press('Enter');
        await lib.waitFor('full screen from Enter', () => page.evaluate(() =>
            document.fullscreenElement !== null && document.fullscreenElement.id === 'game'), page);
        if (lib.runsStarted(page) !== 0) {
            lib.fail('Tab or Enter started a run');
        }
        await page.evaluate(() => document.exitFullscreen());
        await lib.waitFor('the window again', () => page.evaluate(() => document.fullscreenElement === null), page);

        // In play with the mouse the controls keep out of the picture's way; on the title they
        // are back.
        await lib.startRun(page);
        const point = await lib.pagePoint(page, 200, 200);
        await page.mouse.move(point.x, point.y);
        await lib.waitFor('the controls to hide in play', async () => !(await visible(page, '#controls')), page);
        await lib.holdKey(page, 'Escape');
        await lib.waitForTitle(page);
        await lib.waitFor('the controls back on the title', async () => visible(page, '#controls'), page);
        console.log(`Tab reached ${focused}; the controls keep their corner`);
    } else if (mode === 'phone') {
        const page = await browser.newPage();
        page.lines = [];
        page.errors = [];
        page.on('console', (message) => page.lines.push(message.text()));
        await page.emulate(KnownDevices['Pixel 5']);
        await page.goto(server.url);
        await lib.waitForTitle(page);
        const viewport = page.viewport();
        const picture = await boxOf(page, '#canvas');
        const hint = await boxOf(page, '#hint');
        const controls = await boxOf(page, '#controls');
        if (Math.abs(picture.x) > 1 || Math.abs(picture.y) > 1 || Math.abs(picture.width - viewport.width) > 1 ||
            Math.abs(picture.height - viewport.width * 3 / 4) > 1) {
            lib.fail(`upright, the picture is at ${JSON.stringify(picture)} in ${JSON.stringify(viewport)}`);
        }
        const hintText = await page.$eval('#hint', (e) => ({text: e.innerText.trim(),
                                                          size: parseFloat(getComputedStyle(e).fontSize)}));
        if (hint === null || hint.y < picture.y + picture.height || !(hintText.size >= 14) ||
            !hintText.text.startsWith('Tap to start a run')) {
            lib.fail(`the hint ${JSON.stringify(hintText)} at ${JSON.stringify(hint)}`);
        }
        if (controls.y < picture.y + picture.height || controls.y + controls.height > hint.y) {
            lib.fail(`upright, the controls at ${JSON.stringify(controls)}, the hint at ${JSON.stringify(hint)}`);
        }

        // A run on a phone with a keyboard; the pause button is there in play and pauses.
        await lib.startRun(page);
        await lib.waitFor('the pause button in play', async () => visible(page, '#pause'), page);
        const pause = await boxOf(page, '#pause');
        await page.touchscreen.tap(pause.x + pause.width / 2, pause.y + pause.height / 2);
        await lib.waitForLine(page, /^Paused$/);
        if (await visible(page, '#pause')) {
            lib.fail('the pause button shows during the pause');
        }
        await lib.holdKey(page, 'p');
        await lib.waitForLine(page, /^Resumed/);

        // Turned: the picture fills the screen's height, centred, and the hint goes.
        await page.setViewport({...viewport, width: viewport.height, height: viewport.width,
                                isLandscape: true});
        await lib.waitFor('the turned picture', async () => {
            const turned = await boxOf(page, '#canvas');
            return Math.abs(turned.height - viewport.width) <= 1 &&
                   Math.abs(turned.x - (viewport.height - turned.width) / 2) <= 1;
        }, page);
        const turned = await boxOf(page, '#canvas');
        if (await visible(page, '#hint') || !placedWell(await boxOf(page, '#controls'), turned)) {
            lib.fail(`turned: the hint shows, or the controls sit at ${JSON.stringify(await boxOf(page, '#controls'))}`);
        }
        console.log(`upright ${picture.width}x${picture.height}, hint ${hintText.size}px; ` +
                    `turned ${turned.width}x${turned.height}`);
    } else {
        lib.fail(`unknown mode ${mode}`);
    }
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
