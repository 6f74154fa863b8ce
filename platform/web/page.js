// The page around the game: its messages, its storage, focus, controls and closing. Runs before
// the game's own JavaScript, in the same scope; index.html sets up Module, and has fetched and
// checked the game's files first.
Module.skerrowPage = (function () {
    // Kept on purpose: the browser's storage keeps the folder as emscripten's IDBFS laid it out
    // (a database named after the folder, version 21, one object store of entries keyed by
    // path), so the bests stored by earlier builds of the page are read as they are.
    const STORE = 'FILE_DATA';
    const DB_VERSION = 21;
    // Storage that has not answered in this long is given up until the page is loaded again.
    const STORAGE_WAIT_MS = 3000;

    let db = null;        // the open database; null without storage (not open yet, or given up)
    let bestPath = '';    // the best file, in the folder
    let settingsPath = '';
    let storageSaid = false;
    // The best file's bytes as the storage holds them (null: none), and the settings file's time.
    let storedBest = null;
    let storedSettingsTime = 0;
    // Where this page keeps its best when it is left: beside the stored best, never over it.
    const keptKeySuffix = '.kept-' + Date.now().toString(36) + Math.random().toString(36).slice(2);

    // The game's standard error is for the player: each of its lines is shown on the page too.
    // emscripten's runtime writes its own notes there as well; they stay on the console.
    function showError(line) {
        if (!line.startsWith('skerrow: ')) {
            console.warn(line);
            return;
        }
        Module.skerrowSay(line);
    }

    function reason(error) {
        if (!error) {
            return 'no reason given';
        }
        if (!error.name) {
            return String(error);
        }
        return error.message ? error.name + ': ' + error.message : error.name;
    }

    // Storage trouble is said once in the page's life, whatever follows it.
    function storageTrouble(line) {
        if (!storageSaid) {
            storageSaid = true;
            showError(line);
        }
    }

    function readLocal(path) {
        try {
            return FS.readFile(path);
        } catch (e) {
            return null;
        }
    }

    function modifiedTime(path) {
        try {
            return FS.stat(path).mtime.getTime();
        } catch (e) {
            return 0;
        }
    }

    function sameBytes(a, b) {
        if (a === null || b === null || a.length !== b.length) {
            return a === b;
        }
        return a.every((value, i) => value === b[i]);
    }

    // An entry as IDBFS keeps a file.
    function fileEntry(path, contents) {
        return {timestamp: new Date(modifiedTime(path)), mode: FS.stat(path).mode, contents};
    }

    function isKept(key) {
        return key === bestPath || key.startsWith(bestPath + '.kept-');
    }

    // The settings go to the storage when the game has written them since it was read; the
    // time of the file put, or of the one the storage already holds.
    function putSettings(store) {
        const time = modifiedTime(settingsPath);
        const contents = readLocal(settingsPath);
        if (contents !== null && time !== storedSettingsTime) {
            store.put(fileEntry(settingsPath, contents), settingsPath);
            return time;
        }
        return storedSettingsTime;
    }

    function startGame() {
        Module._web_page_start();
        storageSync();
    }

    // Fills the folder from the storage, then starts the game; storage that is refused, fails
    // or says nothing for STORAGE_WAIT_MS is given up, and an answer after that is ignored.
    function storageOpen(folder, bestFile, settingsFile) {
        bestPath = bestFile;
        settingsPath = settingsFile;
        FS.mkdirTree(folder);
        let answered = false;
        const giveUp = (why) => {
            if (answered) {
                return;
            }
            answered = true;
            clearTimeout(timer);
            storageTrouble('skerrow: cannot use the browser\'s storage (' + why + '): the best ' +
                           'run and the settings are kept until the page is closed');
            startGame();
        };
        const timer = setTimeout(() => giveUp('it has not answered in ' +
                                              STORAGE_WAIT_MS / 1000 + ' s'), STORAGE_WAIT_MS);
        let request;
        try {
            request = indexedDB.open(folder, DB_VERSION);
        } catch (e) {
            giveUp(reason(e));
            return;
        }
        request.onupgradeneeded = () => {
            const opened = request.result;
            if (!opened.objectStoreNames.contains(STORE)) {
                opened.createObjectStore(STORE).createIndex('timestamp', 'timestamp', {unique: false});
            }
        };
        request.onerror = (event) => {
            event.preventDefault();
            giveUp(reason(request.error));
        };
        request.onsuccess = () => {
            const opened = request.result;
            if (answered) {
                opened.close();
                return;
            }
            // Another page asking for a newer layout gets it; this one goes on without storage.
            opened.onversionchange = () => {
                opened.close();
                db = null;
            };
            let transaction;
            try {
                transaction = opened.transaction(STORE, 'readonly');
            } catch (e) {
                opened.close();
                giveUp(reason(e));
                return;
            }
            const entries = [];
            const cursor = transaction.objectStore(STORE).openCursor();
            cursor.onsuccess = () => {
                const at = cursor.result;
                if (at) {
                    entries.push({key: at.key, value: at.value});
                    at.continue();
                }
            };
            transaction.onabort = () => {
                opened.close();
                giveUp(reason(transaction.error));
            };
            transaction.oncomplete = () => {
                if (answered) {
                    opened.close();
                    return;
                }
                answered = true;
                clearTimeout(timer);
                for (const entry of entries) {
                    const key = entry.key;
                    const value = entry.value;
                    if (typeof key !== 'string' || !key.startsWith(folder + '/') ||
                        !(value.contents instanceof Uint8Array) || isKept(key) && key !== bestPath) {
                        continue;
                    }
                    FS.writeFile(key, value.contents);
                    const time = value.timestamp instanceof Date ? value.timestamp : new Date();
                    FS.utime(key, time.getTime(), time.getTime());
                    if (key === bestPath) {
                        storedBest = value.contents;
                    } else if (key === settingsPath) {
                        storedSettingsTime = time.getTime();
                    }
                }
                db = opened;
                startGame();
            };
        };
    }

    // Read and write in one transaction: every best the storage holds (this file, and those
    // kept beside it by pages that were left) goes to the game, which keeps the highest in its
    // own file; that file, and the settings when the game changed them, are written back.
    function storageSync() {
        if (db === null) {
            return;
        }
        let transaction;
        try {
            transaction = db.transaction(STORE, 'readwrite');
        } catch (e) {
            refused(e);
            return;
        }
        transaction.onabort = () => refused(transaction.error);
        const store = transaction.objectStore(STORE);
        const others = [];
        const cursor = store.openCursor(IDBKeyRange.bound(bestPath, bestPath + '\uffff'));
        cursor.onsuccess = () => {
            const at = cursor.result;
            if (at) {
                if (isKept(at.key) && at.value.contents instanceof Uint8Array) {
                    others.push({key: at.key, contents: at.value.contents});
                }
                at.continue();
                return;
            }
            const scratch = bestPath + '.stored';
            for (const other of others) {
                FS.writeFile(scratch, other.contents);
                const path = allocateUTF8(scratch);
                Module._web_page_take_best(path);
                _free(path);
                FS.unlink(scratch);
            }
            const stored = others.find((other) => other.key === bestPath);
            const local = readLocal(bestPath);
            if (local !== null && !sameBytes(local, stored ? stored.contents : null)) {
                store.put(fileEntry(bestPath, local), bestPath);
            }
            for (const other of others) {
                if (other.key !== bestPath) {
                    store.delete(other.key);
                }
            }
            const settingsTime = putSettings(store);
            transaction.oncomplete = () => {
                storedBest = local;
                storedSettingsTime = settingsTime;
            };
        };
    }

    // The page is being left: no answer to a read would reach it, so what it writes lies beside
    // the stored best, which it cannot lower; the next page to open takes the higher.
    function storageKeep() {
        if (db === null) {
            return;
        }
        try {
            const transaction = db.transaction(STORE, 'readwrite');
            const store = transaction.objectStore(STORE);
            const local = readLocal(bestPath);
            if (local !== null && !sameBytes(local, storedBest)) {
                store.put(fileEntry(bestPath, local), bestPath + keptKeySuffix);
            }
            putSettings(store);
            // Committed now, not when the page's tasks run out: there may be none.
            if (transaction.commit) {
                transaction.commit();
            }
        } catch (e) {
            refused(e);
        }
    }

    // A write the browser refused (a full storage, a private window) or aborted: the best stays
    // in the page, and the storage is asked again at the next write.
    function refused(error) {
        storageTrouble('skerrow: cannot store the best run in the browser\'s storage (' +
                       reason(error) + '): it is kept until the page is closed');
    }

    function audioWaiting() {
        const sdl = Module.SDL2;
        return !!(sdl && sdl.audioContext && sdl.audioContext.state !== 'running');
    }

    function ended(status) {
        document.body.classList.add('ended');
        console.error('skerrow: the game has ended with status ' + status);
    }

    function playing(inPlay) {
        document.body.classList.toggle('playing', inPlay);
        Module.skerrowLayout();
    }

    // The window's focus callback, where the game registers one, hears the page's focus as the
    // desktop's window manager tells a window's.
    function focusChanged(focused) {
        if (typeof GLFW === 'undefined' || !GLFW.active || !GLFW.active.windowFocusFunc) {
            return;
        }
        dynCall('vii', GLFW.active.windowFocusFunc, [GLFW.active.id, focused ? 1 : 0]);
    }

    // The focus the page has now: once the game runs, for a page that had it from the start
    // hears no focus event, and a window that never had the focus is not paused by losing it.
    function focusNow() {
        focusChanged(document.visibilityState === 'visible' && document.hasFocus());
    }

    window.addEventListener('blur', function () { focusChanged(false); });
    window.addEventListener('focus', function () { focusChanged(true); });
    document.addEventListener('visibilitychange', function () {
        focusNow();
        // Back in view: another tab may have stored a higher best meanwhile.
        if (document.visibilityState === 'visible' && Module.calledRun) {
            storageSync();
        }
    });
    // Closing the tab or leaving the page ends the run in play as closing the window does.
    window.addEventListener('pagehide', function () {
        if (Module.calledRun && Module._web_page_hidden) {
            Module._web_page_hidden();
        }
    });

    return {showError, storageOpen, storageSync, storageKeep, audioWaiting, ended, playing,
            focusNow};
})();

Module.printErr = Module.skerrowPage.showError;
// The game stopping in the middle is said on the page, not left as a still picture.
Module.onAbort = function (what) {
    Module.skerrowSay('skerrow: the game has stopped: ' + what);
};

// The game's debug log ends its per-frame line in a carriage return; the console takes it as
// the end of a line, where it would otherwise gather until the next newline.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
    const putChar = TTY.default_tty_ops.put_char;
    TTY.default_tty_ops.put_char = function (tty, value) {
        putChar(tty, value === 13 ? 10 : value);
    };
});
