// The picture on a page of another shape: 640 x 480 scaled to fit, centred between black bars,
// with the pointer working on the picture as shown; the "Full screen" button and F11 put the
// game in the browser's full screen and back.
import * as lib from './lib.mjs';

const server = await lib.serve(lib.webDir);
const browser = await lib.launch(['--window-size=1024,600']);
try {
    const page = await lib.open(browser, server.url);
    await page.setViewport({width: 1024, height: 600});
    await lib.waitForTitle(page);

    const box = await (await page.$('#canvas')).boundingBox();
    if (Math.abs(box.width - 800) > 1 || Math.abs(box.height - 600) > 1 ||
        Math.abs(box.x - 112) > 1 || Math.abs(box.y) > 1) {
        lib.fail(`the picture is shown at ${JSON.stringify(box)}`);
    }
    const shot = await lib.decodePng(page, await page.screenshot({encoding: 'base64'}));
    const bars = [shot.pixel(50, 300), shot.pixel(1000, 300)];
    if (bars[0].some((c) => c > 8) || bars[1].some((c) => c > 8)) {
        lib.fail(`the bars are ${JSON.stringify(bars)}`);
    }

    // In play the pointer's sprite is drawn where the pointer is on the picture.
    await lib.startRun(page);
    const region = [480, 380, 500, 400];
    const at = async (x, y) => {
        const point = await lib.pagePoint(page, x, y);
        await page.mouse.move(point.x, point.y);
        await lib.sleep(300);
        return lib.brightness(await lib.canvasPixels(page), ...region);
    };
    const away = await at(100, 100);
    const over = await at(region[0], region[1]);
    if (!(Math.abs(over - away) > 0.02)) {
        lib.fail(`no pointer drawn under the pointer (${away.toFixed(3)}, ${over.toFixed(3)})`);
    }
    await lib.holdKey(page, 'Escape');
    await lib.waitForTitle(page);

    const button = await page.$('#fullscreen');
    const label = await page.evaluate((b) => b.textContent.trim(), button);
    if (label !== 'Full screen') {
        lib.fail(`the button reads "${label}"`);
    }
    const fullscreen = () => page.evaluate(() =>
        document.fullscreenElement ? document.fullscreenElement.id : '');
    await button.click();
    await lib.waitFor('full screen from the button', async () => await fullscreen() === 'game',
                      page);
    await lib.holdKey(page, 'F11');
    await lib.waitFor('F11 to leave full screen', async () => await fullscreen() === '', page);
    await lib.holdKey(page, 'F11');
    await lib.waitFor('F11 to enter full screen', async () => await fullscreen() === 'game', page);
    console.log(`picture ${box.width}x${box.height} at ${box.x}; pointer ${away.toFixed(3)} -> ` +
                `${over.toFixed(3)}`);
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
