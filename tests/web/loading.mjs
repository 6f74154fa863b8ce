// While the game's files arrive on a slow line the page shows a progress bar in the game's
// colours, the prompt's orange filling the sky's deep blue, as the bytes come; then the title.
import * as lib from './lib.mjs';

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await browser.newPage();
    page.lines = [];
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    // About 2 Mbit/s: the compressed files take several seconds.
    await cdp.send('Network.emulateNetworkConditions',
                   {offline: false, latency: 20, downloadThroughput: 250000, uploadThroughput: 250000});
    await page.goto(server.url, {waitUntil: 'domcontentloaded'});
    const values = new Set();
    let orange = 0;
    let blue = 0;
    await lib.waitFor('the bar part way', async () => {
        const state = await page.evaluate(() => {
            const loading = document.getElementById('loading');
            const bar = document.getElementById('progress');
            return loading && bar && !loading.hidden ? Number(bar.getAttribute('aria-valuenow')) : null;
        });
        if (state !== null) {
            values.add(state);
        }
        if (state !== null && state >= 20 && state <= 80) {
            const bar = await page.$('#progress');
            const shot = await lib.decodePng(page, await bar.screenshot({encoding: 'base64'}));
            for (let y = 2; y < shot.height - 2; y++) {
                for (let x = 2; x < shot.width - 2; x++) {
                    const [r, g, b] = shot.pixel(x, y);
                    orange += Math.abs(r - 200) < 16 && Math.abs(g - 150) < 16 && b < 20;
                    blue += r < 16 && Math.abs(g - 59) < 16 && Math.abs(b - 111) < 16;
                }
            }
            return true;
        }
        return false;
    }, page);
    await cdp.send('Network.emulateNetworkConditions',
                   {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await lib.waitForTitle(page);
    if (await page.$eval('#loading', (e) => !e.hidden)) {
        lib.fail('the progress bar stays over the title');
    }
    if (!(orange > 50 && blue > 50)) {
        lib.fail(`the bar part way holds ${orange} orange and ${blue} blue pixels`);
    }
    console.log(`progress seen at ${[...values].sort((a, b) => a - b).join(', ')} %`);
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
