// Shared steps of the page's tests: the page served on 127.0.0.1, headless Chromium driven by
// puppeteer-core, the console gathered, and the canvas's pixels as the player sees them.

import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {join} from 'node:path';
import puppeteer from 'puppeteer-core';

import {describe, pageFor} from '../../platform/web/page_files.mjs';
import {pageHandler} from '../../tools/web/serve.mjs';

// The built page's folder: SKERROW_WEB_DIR, as CTest sets it.
export const webDir = process.env.SKERROW_WEB_DIR;

// Every wait polls up to this long: a loaded two-core machine renders a software-GL page slowly.
export const DEADLINE_MS = Number(process.env.SKERROW_WEB_DEADLINE_MS || 60000);

export function fail(message) {
    throw new Error(message);
}

// The byte range skerrow.data holds a packed file in, as the game's script lists it.
export function packedRange(folder, file) {
    const script = readFileSync(join(folder, 'skerrow.js'), 'utf8');
    const found = script.match(new RegExp(`"filename": *"${file}", *"start": *(\\d+), *"end": *(\\d+)`));
    if (!found) {
        fail(`skerrow.js lists no ${file}`);
    }
    return [Number(found[1]), Number(found[2])];
}

// The page a build of the game's files in folder would have, with changed files (name to
// bytes) in place of the built ones.
function pageBuiltWith(folder, changed) {
    const files = {};
    for (const name of ['skerrow.js', 'skerrow.wasm', 'skerrow.data']) {
        files[name] = describe(changed[name] || readFileSync(join(folder, name)));
    }
    const template = readFileSync(new URL('../../platform/web/index.html', import.meta.url), 'utf8');
    return pageFor(template, {version: 'changed', files});
}

// Serves folder on 127.0.0.1 at a free port as make web-serve does (tools/web/serve.mjs), but
// with the faults a test asks for: missing names the files answered with 404; damaged the
// packed files (as /media/Venus.tga) that a build packed as zeros, its skerrow.data and the
// index.html that lists it served in place of the built ones; replaced maps a
// file's name to the body and type served for it instead (a truncated copy, a web page); cache
// lets the browser keep what it loaded for an hour. replace(name, body, type) serves body for
// the file from then on; offline() answers every request with a dropped connection until
// online().
export async function serve(folder, {missing = [], damaged = [], replaced = {}, cache = false} = {}) {
    const bodies = {};
    for (const [name, body] of Object.entries(replaced)) {
        bodies[name] = body;
    }
    if (damaged.length !== 0) {
        const data = readFileSync(join(folder, 'skerrow.data'));
        for (const file of damaged) {
            const [start, end] = packedRange(folder, file);
            data.fill(0, start, end);
        }
        bodies['skerrow.data'] = {body: data, type: 'application/octet-stream'};
        bodies['index.html'] = {body: pageBuiltWith(folder, {'skerrow.data': data}),
                                type: 'text/html'};
        bodies[''] = bodies['index.html'];
    }
    const page = pageHandler(folder, {cacheControl: cache ? 'max-age=3600' : 'no-cache'});
    let down = false;
    const server = createServer((request, response) => {
        if (down) {
            request.socket.destroy();
            return;
        }
        const name = new URL(request.url, 'http://x').pathname.replace(/^\//, '');
        if (missing.includes(name)) {
            response.writeHead(404, {'Content-Type': 'text/plain'});
            response.end('Not found');
            return;
        }
        if (bodies[name]) {
            response.writeHead(200, {'Content-Type': bodies[name].type, 'Cache-Control': 'no-cache'});
            response.end(bodies[name].body);
            return;
        }
        page(request, response);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const url = `http://127.0.0.1:${server.address().port}/`;
    return {
        url,
        replace: (name, body, type) => { bodies[name] = {body, type}; },
        offline: () => { down = true; },
        online: () => { down = false; },
        close: () => {
            server.closeAllConnections();
            return new Promise((resolve) => server.close(resolve));
        },
    };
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
    const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                  // As a browser of a person's: no sound before a click or a key.
                  '--autoplay-policy=user-gesture-required',
                  '--window-size=640,480', ...extraArgs];
    if (process.getuid && process.getuid() === 0) {
        args.push('--no-sandbox');
    }
    // puppeteer mutes headless pages, and a muted page may sound without a gesture.
    return puppeteer.launch({executablePath: chromiumPath(), headless: true, args,
                             ignoreDefaultArgs: ['--mute-audio'],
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

// Headless Chromium lets any page sound at once; a person's browser holds a page's new audio
// contexts suspended until a click or a key, which then lets the page resume them. The page is
// given that browser here.
export async function holdSoundUntilGesture(page) {
    await page.evaluateOnNewDocument(() => {
        const Context = window.AudioContext;
        window.AudioContext = class extends Context {
            constructor(options) {
                super(options);
                this.suspend();
            }
        };
    });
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

// A PNG screenshot's RGBA bytes, decoded in the page.
export async function decodePng(page, png) {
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
        // The colour of pixel (x, y), y downwards.
        pixel(x, y) {
            const i = (y * width + x) * 4;
            return [bytes[i], bytes[i + 1], bytes[i + 2]];
        },
    };
}

// The canvas as shown: a screenshot of its element.
export async function canvasPixels(page) {
    const canvas = await page.$('#canvas');
    const shot = await decodePng(page, await canvas.screenshot({encoding: 'base64'}));
    return {
        ...shot,
        // The colour at picture pixel (x, y), y downwards, scaled to the canvas as shown.
        at(x, y) {
            return shot.pixel(Math.min(shot.width - 1, Math.floor(x * shot.width / 640)),
                              Math.min(shot.height - 1, Math.floor(y * shot.height / 480)));
        },
    };
}

// Where picture pixel (x, y) of the canvas is on the page.
export async function pagePoint(page, x, y) {
    const box = await (await page.$('#canvas')).boundingBox();
    return {x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480};
}

// The game reads keys and the button once a frame: a press is held for several frames.
export async function holdKey(page, key, ms = 200) {
    await page.keyboard.down(key);
    await sleep(ms);
    await page.keyboard.up(key);
}

// The debug angles printed so far, one a play frame.
export function angles(page) {
    return page.lines.filter((line) => line.startsWith('angle:')).map((line) => line.trim());
}

// Circling moves the printed angle on by whole degrees; free flight repeats the same one.
export function circling(page) {
    return new Set(angles(page).slice(-6)).size >= 3;
}

export function flying(page) {
    const last = angles(page).slice(-3);
    return last.length === 3 && new Set(last).size === 1;
}

// The world has stopped printing for a moment: the lost and title screens draw no world.
export async function worldStopped(page) {
    const before = angles(page).length;
    await sleep(500);
    return before > 0 && angles(page).length === before;
}

export function runsStarted(page) {
    return page.lines.filter((line) => line === 'Init Game Vars').length;
}

// Holds Space until the title starts a run; the number of runs started.
export async function startRun(page) {
    const before = runsStarted(page);
    return waitFor('Space to start a run', async () => {
        await holdKey(page, ' ');
        return runsStarted(page) > before ? runsStarted(page) : 0;
    }, page);
}

// Holds the left button at picture pixel (x, y) until the satellite flies.
export async function launchTowards(page, x, y) {
    const point = await pagePoint(page, x, y);
    await page.mouse.move(point.x, point.y);
    await page.mouse.down();
    try {
        await waitFor('the click to launch the satellite', async () => flying(page), page);
    } finally {
        await page.mouse.up();
    }
}

// A run from the title to its loss: Space, planet 0's catch, a launch into empty space down and
// to the left; returns once the lost screen has stopped the world.
export async function playToLoss(page) {
    await startRun(page);
    await waitFor('planet 0 to catch the satellite', async () => circling(page), page);
    await launchTowards(page, 1, 479);
    await waitFor('the run to be lost', () => worldStopped(page), page);
}

// Counts the pixels in the rectangle (picture pixels) that match the colour test.
export function countPixels(pixels, x0, y0, x1, y1, test) {
    let n = 0;
    for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
            if (test(pixels.at(x, y))) {
                n++;
            }
        }
    }
    return n;
}

// The mean brightness, 0 to 1, of the rectangle.
export function brightness(pixels, x0, y0, x1, y1) {
    let sum = 0;
    for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
            const [r, g, b] = pixels.at(x, y);
            sum += (r + g + b) / 765;
        }
    }
    return sum / ((x1 - x0) * (y1 - y0));
}

// The play screen's red credits line at the top left.
export function showsPlay(pixels) {
    return countPixels(pixels, 0, 14, 220, 38, ([r, g]) => r > 200 && g < 130) > 40;
}

// The title: the logo's orange letters in the middle, and no credits line.
export function showsTitle(pixels) {
    const orange = countPixels(pixels, 134, 98, 506, 382,
                               ([r, g, b]) => r > 200 && g > 110 && g < 210 && b < 100);
    return orange > 2000 && !showsPlay(pixels);
}

export async function waitForTitle(page) {
    return waitFor('the title screen', async () => {
        const pixels = await canvasPixels(page);
        return showsTitle(pixels) ? pixels : null;
    }, page);
}

// The pixels of the title's notice line near its top ("Click or press a key for music").
export function noticePixels(pixels) {
    return countPixels(pixels, 20, 22, 548, 43, ([r, g, b]) => r > 150 && g > 140 && r - b > 60);
}

// The "Best Run" line's rectangle on the title, below the prompt, in picture pixels.
export const BEST_LINE = [47, 297, 440, 318];

// ----------------------------------------------------------------------------------------------
// The browser's storage, as the page keeps its folder there.

// The folder the page keeps the best and the settings in, and the browser's database of it.
export const FOLDER = '/home/web_user/.local/share/skerrow';

// What the browser's storage holds for a file of the folder (best, settings) as text, or null.
export function storedFile(page, name) {
    return page.evaluate((folder, name) => new Promise((resolve) => {
        const request = indexedDB.open(folder);
        request.onerror = () => resolve(null);
        request.onsuccess = () => {
            const db = request.result;
            if (!db.objectStoreNames.contains('FILE_DATA')) {
                db.close();
                resolve(null);
                return;
            }
            const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(`${folder}/${name}`);
            get.onsuccess = () => {
                db.close();
                resolve(get.result && get.result.contents
                            ? new TextDecoder().decode(get.result.contents) : null);
            };
            get.onerror = () => resolve(null);
        };
    }), FOLDER, name);
}

// Stores a best file as the page's earlier builds (emscripten's IDBFS) kept it, before the page
// opens its storage.
export function storeBestAsBefore(page, text) {
    return page.evaluate((folder, text) => new Promise((resolve, reject) => {
        const request = indexedDB.open(folder, 21);
        request.onupgradeneeded = () => {
            request.result.createObjectStore('FILE_DATA')
                .createIndex('timestamp', 'timestamp', {unique: false});
        };
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
            const db = request.result;
            const transaction = db.transaction('FILE_DATA', 'readwrite');
            transaction.objectStore('FILE_DATA').put(
                {timestamp: new Date(), mode: 0o100600, contents: new TextEncoder().encode(text)},
                `${folder}/best`);
            transaction.oncomplete = () => {
                db.close();
                resolve();
            };
            transaction.onabort = () => reject(transaction.error);
        };
    }), FOLDER, text);
}

// The brightness of the title's "Best Run" line: a title that shows a best is brighter there
// than one that shows none.
export async function bestLine(page) {
    return brightness(await waitForTitle(page), ...BEST_LINE);
}

// The lines the page shows in its messages.
export function pageMessages(page) {
    return page.evaluate(() => {
        const panel = document.getElementById('messages');
        return panel && !panel.hidden
            ? panel.innerText.split('\n').filter((line) => line.trim() !== '') : [];
    });
}

// ----------------------------------------------------------------------------------------------
// The page's sound, measured on its own audio graph: an AnalyserNode fed by SDL's output node.

export async function listenToMusic(page) {
    await page.evaluate(() => {
        const sdl = Module.SDL2;
        const analyser = sdl.audioContext.createAnalyser();
        analyser.fftSize = 4096;
        const sink = sdl.audioContext.createGain();
        sink.gain.value = 0;
        sdl.audio.scriptProcessorNode.connect(analyser);
        analyser.connect(sink);
        sink.connect(sdl.audioContext.destination);
        window.skerrowTestAnalyser = analyser;
    });
}

// The output's mean square level over about a second.
export function musicLevel(page) {
    return page.evaluate(async () => {
        const analyser = window.skerrowTestAnalyser;
        const samples = new Float32Array(analyser.fftSize);
        let sum = 0;
        let count = 0;
        for (let i = 0; i < 20; i++) {
            analyser.getFloatTimeDomainData(samples);
            for (const s of samples) {
                sum += s * s;
            }
            count += samples.length;
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
        return sum / count;
    });
}

// Holds key down for about ms, with the repeats a held key sends.
export async function holdRepeating(page, key, ms) {
    await page.keyboard.down(key);
    const end = Date.now() + ms;
    while (Date.now() < end) {
        await sleep(30);
        await page.keyboard.down(key);
    }
    await page.keyboard.up(key);
}

// The page's sound running, after a key as a player's first.
export async function startSound(page) {
    await holdKey(page, 'Shift');
    await waitFor('the page\'s sound to start',
                  () => page.evaluate(() => Module.SDL2.audioContext.state === 'running'), page);
}
