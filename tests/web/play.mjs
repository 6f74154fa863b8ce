// A whole run in the page: the title's sky, logo and prompt; Space starts a run, planet 0 catches
// the satellite, a click launches it into the void, the lost banner fades over the frozen last
// picture and the title returns. With "quiet", the same page with ?quiet: the game plays and
// its debug log stays off the console.
import * as lib from './lib.mjs';

const quiet = process.argv[2] === 'quiet';
const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url + (quiet ? '?quiet' : ''));
    const title = await lib.waitForTitle(page);

    // The sky runs from deep blue at the top to near white at the bottom.
    const near = (colour, want) => colour.every((c, i) => Math.abs(c - want[i]) < 24);
    const top = title.at(320, 1);
    const bottom = title.at(320, 478);
    if (!near(top, [0, 59, 111]) || !near(bottom, [248, 251, 252])) {
        lib.fail(`the sky runs from ${top} to ${bottom}`);
    }
    // "Press Space to play" at (75, 300) of the text space: bright glyphs on the sky.
    const prompt = lib.countPixels(title, 47, 273, 382, 292,
                                   ([r, g, b]) => r > 230 && g > 220 && r - b > 40);
    if (prompt < 300) {
        lib.fail(`the prompt has ${prompt} bright pixels`);
    }
    if (lib.runsStarted(page) !== 0 && !quiet) {
        lib.fail('a run started without Space');
    }

    if (quiet) {
        await lib.holdKey(page, ' ');
        await lib.waitFor('the play screen', async () => lib.showsPlay(await lib.canvasPixels(page)),
                          page);
        const log = page.lines.filter((line) => /^(texture:|Init Game Vars|angle:)/.test(line));
        if (log.length !== 0) {
            lib.fail(`?quiet still logs: ${log.slice(0, 3).join(' | ')}`);
        }
    } else {
        if (!page.lines.some((line) => line === 'texture:\t mouse.tga 1')) {
            lib.fail('no texture lines on the console');
        }
        await lib.playToLoss(page);

        // "Lost in Space !" sits in the middle and dims over the frozen last play picture.
        const early = await lib.canvasPixels(page);
        const before = lib.brightness(early, 170, 241, 432, 261);
        let after = before;
        await lib.waitFor('the lost banner to dim', async () => {
            const late = await lib.canvasPixels(page);
            if (lib.showsTitle(late)) {
                lib.fail('the title came back before the banner was seen to dim');
            }
            if (lib.brightness(late, 0, 0, 640, 150) !== lib.brightness(early, 0, 0, 640, 150)) {
                lib.fail('the picture behind the banner changed');
            }
            after = lib.brightness(late, 170, 241, 432, 261);
            return before > after + 0.02;
        }, page);
        await lib.waitForTitle(page);
        await lib.startRun(page);
        console.log(`banner ${before.toFixed(3)} -> ${after.toFixed(3)}, then the title and a second run`);
    }
    const errors = page.errors.filter((line) => line.startsWith('page error'));
    if (errors.length !== 0) {
        lib.fail(errors.join('\n'));
    }
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
