// Shared steps of the page's tests: the page served on 127.0.0.1, headless Chromium driven by
// puppeteer-core, the console gathered, and the canvas's pixels as the player sees them.

import {spawnSync} from 'node:child_process';
import {createReadStream, existsSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize} from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = {
    '.html': 'text/html',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
};

// The built page's folder: SKERROW_WEB_DIR, as CTest sets it.
export const webDir = process.env.SKERROW_WEB_DIR;

// Every wait polls up to this long: a loaded two-core machine renders a software-GL page slowly.
export const DEADLINE_MS = Number(process.env.SKERROW_WEB_DEADLINE_MS || 60000);

export function fail(message) {
    throw new Error(message);
}

// Serves folder on 127.0.0.1 at a free port; missing names the files answered with 404 instead.
export async function serve(folder, {missing = []} = {}) {
    const server = createServer((request, response) => {
        const name = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
        const file = join(folder, name === '/' ? 'index.html' : name);
        if (missing.includes(name.replace(/^\//, '')) || !file.startsWith(folder) ||
            !existsSync(file) || !statSync(file).isFile()) {
            response.writeHead(404, {'Content-Type': 'text/plain'});
            response.end('Not found');
            return;
        }
        response.writeHead(200, {'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
                                 'Cache-Control': 'no-cache'});
        createReadStream(file).pipe(response);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const url = `http://127.0.0.1:${server.address().port}/`;
    return {url, close: () => new Promise((resolve) => server.close(resolve))};
}

// Chromium from SKERROW_CHROMIUM, or the first chromium on PATH.
export function chromiumPath() {
    if (process.env.SKERROW_CHROMIUM) {
        return process.env.SKERROW_CHROMIUM;
    }
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
        const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'});
        if (found.status === 0) {
            return found.stdout.trim();
        }
    }
    fail('no chromium on PATH: install Debian\'s chromium (make deps-web) or set SKERROW_CHROMIUM');
}

// Headless Chromium with software WebGL; extra arguments (--disable-webgl) come after ours.
// Its sandbox needs a user namespace that root does not get here: root runs without it.
export async function launch(extraArgs = []) {
    const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
                  '--window-size=640,480', ...extraArgs];
    if (process.getuid && process.getuid() === 0) {
        args.push('--no-sandbox');
    }
    return puppeteer.launch({executablePath: chromiumPath(), headless: true, args,
                             defaultViewport: {width: 640, height: 480}});
}

// Opens the page with the console's lines gathered in page.lines (errors also in page.errors).
export async function open(browser, url, {beforeLoad} = {}) {
    const page = await browser.newPage();
    page.lines = [];
    page.errors = [];
    page.on('console', (message) => {
        const text = message.text();
        page.lines.push(text);
        if (message.type() === 'error') {
            page.errors.push(text);
        }
    });
    page.on('pageerror', (error) => page.errors.push(`page error: ${error.stack || error.message}`));
    if (beforeLoad) {
        await beforeLoad(page);
    }
    await page.goto(url);
    return page;
}

export function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// Polls check() until it gives something true, or fails with what was waited for.
export async function waitFor(what, check, page, deadline = DEADLINE_MS) {
    const end = Date.now() + deadline;
    for (;;) {
        const result = await check();
        if (result) {
            return result;
        }
        if (Date.now() > end) {
            const tail = page ? `\nconsole:\n${page.lines.slice(-30).join('\n')}` : '';
            fail(`gave up waiting for ${what}${tail}`);
        }
        await sleep(100);
    }
}

// Waits for a console line matching pattern from index from on; its index.
export function waitForLine(page, pattern, from = 0) {
    return waitFor(`a console line ${pattern}`, () => {
        const i = page.lines.findIndex((line, n) => n >= from && pattern.test(line));
        return i >= 0 ? i + 1 : 0;
    }, page).then((n) => n - 1);
}

// The canvas as shown: a screenshot of its element, decoded in the page into RGBA bytes.
export async function canvasPixels(page) {
    const canvas = await page.$('#canvas');
    const png = await canvas.screenshot({encoding: 'base64'});
    const {width, height, data} = await page.evaluate(async (b64) => {
        const image = new Image();
        image.src = `data:image/png;base64,${b64}`;
        await image.decode();
        const c = document.createElement('canvas');
        c.width = image.width;
        c.height = image.height;
        const context = c.getContext('2d');
        context.drawImage(image, 0, 0);
        const bytes = context.getImageData(0, 0, c.width, c.height).data;
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return {width: c.width, height: c.height, data: btoa(text)};
    }, png);
    const bytes = Buffer.from(data, 'base64');
    return {
        width, height, bytes,
        // The colour at picture pixel (x, y), y downwards, scaled to the canvas as shown.
        at(x, y) {
            const px = Math.min(width - 1, Math.floor(x * width / 640));
            const py = Math.min(height - 1, Math.floor(y * height / 480));
            const i = (py * width + px) * 4;
            return [bytes[i], bytes[i + 1], bytes[i + 2]];
        },
    };
}
