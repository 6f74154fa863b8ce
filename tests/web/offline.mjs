// The page after its first visit: the service worker has kept its files, so with the network
// gone a reload shows the title and plays; a new build's service worker fills a cache of its own
// and drops the old one once no tab of the old build is open. The web app manifest is read by Chromium itself, which
// finds the page installable with the game's icons at 192 and 512 pixels.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';

import * as lib from './lib.mjs';

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url);
    await lib.waitForTitle(page);
    const cdp = await page.createCDPSession();

    const {url, errors, data} = await cdp.send('Page.getAppManifest');
    if (errors.length !== 0 || !url.endsWith('/manifest.webmanifest')) {
        lib.fail(`the manifest at ${url}: ${JSON.stringify(errors)}`);
    }
    const manifest = JSON.parse(data);
    if (manifest.display !== 'fullscreen' || manifest.orientation !== 'landscape' ||
        manifest.name !== 'Skerrow') {
        lib.fail(`the manifest reads ${data}`);
    }
    // Each icon as the browser decodes it: its size, and a picture rather than an empty square.
    for (const size of [192, 512]) {
        const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
        if (!icon) {
            lib.fail(`the manifest lists no ${size} x ${size} icon`);
        }
        const png = readFileSync(join(lib.webDir, icon.src));
        const decoded = await lib.decodePng(page, png.toString('base64'));
        let opaque = 0;
        for (let i = 3; i < decoded.bytes.length; i += 4) {
            opaque += decoded.bytes[i] > 200;
        }
        const seen = {width: decoded.width, height: decoded.height,
                      opaque: opaque / (decoded.width * decoded.height)};
        if (seen.width !== size || seen.height !== size || !(seen.opaque > 0.3)) {
            lib.fail(`the ${size} icon is ${JSON.stringify(seen)}`);
        }
    }
    const icon = await page.evaluate(() => document.querySelector('link[rel=icon]').href);
    if (!icon.endsWith('/icon-192.png')) {
        lib.fail(`the page's icon is ${icon}`);
    }

    // Installed and its cache filled: the worker is active and controls the next load.
    const cached = () => page.evaluate(async () => {
        const registration = await navigator.serviceWorker.ready;
        const names = await caches.keys();
        const files = names.length === 1 ? (await (await caches.open(names[0])).keys()).length : 0;
        return {active: !!registration.active, names, files};
    });
    const first = await lib.waitFor('the service worker to keep the page\'s files', async () => {
        const now = await cached();
        return now.active && now.files === 7 ? now : null;
    }, page);
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length !== 0) {
        lib.fail(`Chromium finds the page not installable: ${JSON.stringify(installabilityErrors)}`);
    }

    server.offline();
    await page.setOfflineMode(true);
    await page.reload();
    await lib.waitForTitle(page);
    await lib.startRun(page);
    await lib.waitFor('the play screen offline', async () =>
        lib.showsPlay(await lib.canvasPixels(page)), page);
    const pageErrors = page.errors.filter((line) => line.startsWith('page error'));
    if (pageErrors.length !== 0) {
        lib.fail(pageErrors.join('\n'));
    }
    await page.setOfflineMode(false);
    server.online();

    // Another build on the server: its worker waits while this build's page is open, then takes
    // over and keeps its own cache alone.
    server.replace('sw.js', await page.evaluate(async () =>
        (await (await fetch('sw.js', {cache: 'no-store'})).text())
            .replace(/const VERSION = '[^']*';/, 'const VERSION = \'next\';')),
                   'text/javascript');
    await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
    await lib.waitFor('the new build\'s worker', () => page.evaluate(async () =>
        !!(await navigator.serviceWorker.getRegistration()).waiting), page);
    const during = await page.evaluate(() => caches.keys());
    if (!during.includes(first.names[0])) {
        lib.fail(`with the old build's page open its cache is gone: ${during}`);
    }
    // The browser's own account of the workers, from a page of no origin, which no worker
    // controls: the new one takes over once the old build's last page has gone.
    const watcher = await browser.newPage();
    const workers = await watcher.createCDPSession();
    const states = new Map();
    workers.on('ServiceWorker.workerVersionUpdated', ({versions}) => {
        for (const version of versions) {
            states.set(version.versionId, version.status);
        }
    });
    await workers.send('ServiceWorker.enable');
    await page.close();
    await lib.waitFor('the new build\'s worker to take over', async () => {
        const now = [...states.values()];
        return now.includes('activated') && now.includes('redundant');
    }, null);
    const next = await lib.open(browser, server.url);
    await lib.waitForTitle(next);
    const names = await lib.waitFor('the old cache to go', () => next.evaluate(async () => {
        const now = await caches.keys();
        return now.length === 1 && now[0] === 'skerrow-next' ? now : null;
    }), next);
    console.log(`cached ${first.files} files in ${first.names}, played offline, then ${names}`);
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
