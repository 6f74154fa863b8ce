// The page keeps its settings as the desktop does, in its browser storage beside the best: the
// volume set with F1 is the volume after a reload, in a settings file of the desktop's format.
import * as lib from './lib.mjs';

const server = await lib.serve(lib.webDir);
const browser = await lib.launch();
try {
    const page = await lib.open(browser, server.url, {beforeLoad: lib.holdSoundUntilGesture});
    await lib.waitForTitle(page);
    await lib.startSound(page);
    await lib.listenToMusic(page);
    const playing = await lib.musicLevel(page);
    if (!(playing > 1e-5)) {
        lib.fail(`the music is silent at the start (${playing})`);
    }
    // 150 down to 0 takes 50 steps of 3: a press and its repeats for three seconds.
    await lib.holdRepeating(page, 'F1', 3000);

    await page.reload();
    await lib.waitForTitle(page);
    const stored = await lib.storedFile(page, 'settings');
    if (!/^volume=0$/m.test(stored || '') || !/^mode=window$/m.test(stored || '')) {
        lib.fail(`the browser's storage holds the settings ${JSON.stringify(stored)}`);
    }
    await lib.startSound(page);
    await lib.listenToMusic(page);
    const reloaded = await lib.musicLevel(page);
    if (!(reloaded < playing / 100)) {
        lib.fail(`after the reload the music plays at ${reloaded} (${playing} before F1)`);
    }
    // The music is there, at the volume kept: F2 brings it back.
    await lib.holdRepeating(page, 'F2', 1500);
    await lib.sleep(300);
    const raised = await lib.musicLevel(page);
    if (!(raised > reloaded * 10 && raised > 1e-6)) {
        lib.fail(`F2 after the reload left the music at ${raised}`);
    }
    console.log(`level ${playing.toExponential(2)}, after F1 and a reload ` +
                `${reloaded.toExponential(2)}, F2 ${raised.toExponential(2)}; kept ${JSON.stringify(stored)}`);
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
