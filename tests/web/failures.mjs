// Failures shown in the page as the desktop says them, once, with no alert boxes.
//   no_data        skerrow.data missing from the server: the media folder cannot be found
//   truncated_data skerrow.data cut short: named, with how much of it came
//   empty_data     skerrow.data served empty
//   page_data      a web page served with 200 in skerrow.data's place
//   missing_wasm   skerrow.wasm missing from the server: the game cannot load, said on the page
//   damaged_wasm   skerrow.wasm of the right size with other bytes
//   missing_js     skerrow.js missing from the server
//   no_webgl       a browser without WebGL: the game window cannot be opened
//   bad_venus      an image that is no TGA: its message, and the game plays on to the title
//   bad_music      music that is no module: its message, and the title plays silent, asking for
//                  no click for music
import {readFileSync} from 'node:fs';
import {join} from 'node:path';

import * as lib from './lib.mjs';

const failure = process.argv[2];
const built = (name) => readFileSync(join(lib.webDir, name));
const data = built('skerrow.data');
const wasm = built('skerrow.wasm');
const cases = {
    no_data: {missing: ['skerrow.data'],
              says: /^skerrow: cannot find the game's media folder: skerrow\.data did not load \(404 Not Found\)$/},
    truncated_data: {replaced: {'skerrow.data': {body: data.subarray(0, 1000000),
                                                 type: 'application/octet-stream'}},
                     says: new RegExp(`^skerrow: cannot read the game's media folder: skerrow\\.data is truncated: 1000000 of its ${data.length} bytes came$`)},
    empty_data: {replaced: {'skerrow.data': {body: '', type: 'application/octet-stream'}},
                 says: new RegExp(`^skerrow: cannot read the game's media folder: skerrow\\.data is empty: none of its ${data.length} bytes came$`)},
    page_data: {replaced: {'skerrow.data': {body: '<!doctype html>\n<title>Not here</title>\n',
                                            type: 'text/html'}},
                says: /^skerrow: cannot read the game's media folder: skerrow\.data is a web page, not the game's file: the server sent text\/html in its place$/},
    missing_wasm: {missing: ['skerrow.wasm'],
                   says: /^skerrow: cannot load the game: skerrow\.wasm did not load \(404 Not Found\)$/},
    damaged_wasm: {replaced: {'skerrow.wasm': {body: Buffer.alloc(wasm.length, 0x41),
                                               type: 'application/wasm'}},
                   says: /^skerrow: cannot load the game: skerrow\.wasm is damaged: its bytes are not those this page was built with$/},
    missing_js: {missing: ['skerrow.js'],
                 says: /^skerrow: cannot load the game: skerrow\.js did not load \(404 Not Found\)$/},
    no_webgl: {args: ['--disable-webgl', '--disable-3d-apis'],
               says: /^skerrow: cannot open the game window/},
    bad_venus: {damaged: ['/media/Venus.tga'], plays: true,
                says: /^skerrow: Texture file: media\/Venus\.tga not found/},
    bad_music: {damaged: ['/lucy.XM'], plays: true,
                says: /^skerrow: cannot load the music lucy\.XM; playing without it$/},
};
const c = cases[failure] || lib.fail(`unknown failure ${failure}`);

const server = await lib.serve(lib.webDir, {missing: c.missing || [], damaged: c.damaged || [],
                                            replaced: c.replaced || {}});
const browser = await lib.launch(c.args || []);
try {
    const dialogs = [];
    const page = await lib.open(browser, server.url, {
        beforeLoad: async (p) => {
            p.on('dialog', async (dialog) => {
                dialogs.push(dialog.message());
                await dialog.dismiss();
            });
            await lib.holdSoundUntilGesture(p);
        },
    });
    const shown = await lib.waitFor('the message on the page', async () =>
        (await lib.pageMessages(page)).join('\n'), page);
    // The page says it once and stays as it is: nothing more comes.
    await lib.sleep(1500);
    const lines = await lib.pageMessages(page);
    if (lines.length !== 1 || !c.says.test(lines[0])) {
        lib.fail(`the page shows: ${JSON.stringify(lines)}`);
    }
    const consoleSays = page.errors.filter((line) => c.says.test(line));
    if (consoleSays.length !== 1) {
        lib.fail(`the console says it ${consoleSays.length} times: ${page.errors.join(' | ')}`);
    }
    if (dialogs.length !== 0) {
        lib.fail(`the page opened dialogs: ${dialogs.join(' | ')}`);
    }
    const pageErrors = page.errors.filter((line) => line.startsWith('page error'));
    if (pageErrors.length !== 0) {
        lib.fail(pageErrors.join('\n'));
    }
    if (c.plays) {
        const title = await lib.waitForTitle(page);
        // The notice asks for a click for music only when there is music to start.
        if (failure === 'bad_music' && lib.noticePixels(title) > 20) {
            lib.fail('the title asks for a click for music that cannot play');
        }
        await lib.startRun(page);
    }
    console.log(`shown: ${shown.trim()}`);
    console.log('1 passed, 0 failed');
} finally {
    await browser.close();
    await server.close();
}
