// The page's music: the title asks for a click or a key until the browser lets the page sound;
// after the first key the page's audio output is not silent, F1 held lowers it to silence, and F2
// brings it back. The output is measured on the page's own audio graph, with an AnalyserNode fed
// by SDL's output node.
import * as lib from './lib.mjs';

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url, {beforeLoad: lib.holdSoundUntilGesture});
    await lib.waitFor('the notice on the title', async () => {
        const pixels = await lib.waitForTitle(page);
        return lib.noticePixels(pixels) >= 200 ? pixels : null;
    }, page);
    const state = () => page.evaluate(() => Module.SDL2.audioContext.state);
    if (await state() === 'running') {
        lib.fail('the page sounds before any click or key');
    }

    await lib.holdKey(page, 'Shift');
    await lib.waitFor('the page\'s sound to start', async () => await state() === 'running', page);
    await lib.waitFor('the notice to go', async () =>
        lib.noticePixels(await lib.canvasPixels(page)) < 20, page);

    await lib.listenToMusic(page);
    const playing = await lib.musicLevel(page);
    if (!(playing > 1e-5)) {
        lib.fail(`the music is silent after the first key (${playing})`);
    }

    // 150 down to 0 takes 50 steps of 3: a press and its repeats for three seconds.
    await lib.holdRepeating(page, 'F1', 3000);
    await lib.sleep(300);
    const lowered = await lib.musicLevel(page);
    if (!(lowered < playing / 100)) {
        lib.fail(`F1 held left the music at ${lowered} (from ${playing})`);
    }
    await lib.holdRepeating(page, 'F2', 1500);
    await lib.sleep(300);
    const raised = await lib.musicLevel(page);
    if (!(raised > lowered * 10 && raised > 1e-6)) {
        lib.fail(`F2 held left the music at ${raised} (from ${lowered})`);
    }
    console.log(`level ${playing.toExponential(2)}, F1 held ${lowered.toExponential(2)}, ` +
                `F2 held ${raised.toExponential(2)}`);
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
