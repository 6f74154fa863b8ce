// Planets and rings wholly outside the picture are not handed to WebGL, and the picture is the
// same: at several points of a run the page draws one frame twice from the same state (the
// game's memory and clock put back between the two), once leaving those sprites out and once
// handing all 255 planets and rings to GL, and the two pictures are equal to the byte, while
// WebGL is asked to draw far less the first time.
import * as lib from './lib.mjs';

// Draws the next frame both ways; the pixels that differ and the draw calls each made.
function bothWays(page) {
    return page.evaluate(() => {
        const now = performance.now;
        const frozen = now.call(performance);
        performance.now = () => frozen;
        const gl = GLctx;
        let calls = 0;
        const drawArrays = gl.drawArrays;
        const drawElements = gl.drawElements;
        gl.drawArrays = function (...args) {
            calls++;
            return drawArrays.apply(this, args);
        };
        gl.drawElements = function (...args) {
            calls++;
            return drawElements.apply(this, args);
        };
        try {
            const saved = HEAPU8.slice();
            const draw = (skip) => {
                HEAPU8.set(saved);
                Module._web_page_skip_unseen(skip);
                calls = 0;
                Browser.mainLoop.func();
                const pixels = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
                gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA,
                              gl.UNSIGNED_BYTE, pixels);
                return {pixels, calls};
            };
            const skipping = draw(1);
            const all = draw(0);
            Module._web_page_skip_unseen(1);
            let differ = 0;
            for (let i = 0; i < all.pixels.length; i++) {
                differ += all.pixels[i] !== skipping.pixels[i];
            }
            return {differ, skipping: skipping.calls, all: all.calls};
        } finally {
            gl.drawArrays = drawArrays;
            gl.drawElements = drawElements;
            performance.now = now;
        }
    });
}

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url);
    await lib.waitForTitle(page);
    const seen = [];
    const check = async (when) => {
        const result = await bothWays(page);
        seen.push(`${when}: ${result.skipping} of ${result.all} draws`);
        if (result.differ !== 0 || !(result.skipping < result.all - 200)) {
            lib.fail(`${when}: ${result.differ} bytes differ; ${result.skipping} draws skipping, ` +
                     `${result.all} drawing all`);
        }
    };
    await lib.startRun(page);
    await check('falling to planet 0');
    await lib.waitFor('planet 0 to catch the satellite', async () => lib.circling(page), page);
    await check('circling planet 0');
    await lib.launchTowards(page, 330, 0);
    for (const frames of [5, 25, 60]) {
        const launched = lib.angles(page).length;
        await lib.waitFor(`${frames} frames on`, async () => lib.angles(page).length >= launched + frames, page);
        await check(`${frames} frames after the launch`);
    }
    console.log(seen.join('; '));
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
