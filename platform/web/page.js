// The page around the game: its messages, its storage, focus and closing. Runs before the game's
// own JavaScript, in the same scope; index.html sets up Module and fetches skerrow.data first.
Module.skerrowPage = (function () {
    let storageFolder = null;
    let storageSaid = false;

    // The game's standard error is for the player: each of its lines is shown on the page too.
    // emscripten's runtime writes its own notes there as well; they stay on the console.
    function showError(line) {
        if (!line.startsWith('skerrow: ')) {
            console.warn(line);
            return;
        }
        console.error(line);
        const panel = document.getElementById('messages');
        if (panel) {
            const item = document.createElement('p');
            item.textContent = line;
            panel.appendChild(item);
            panel.hidden = false;
        }
    }

    function storageRefused(why) {
        if (storageSaid) {
            return;
        }
        storageSaid = true;
        console.error('skerrow: cannot store the best run in ' + storageFolder + ': ' + why +
                      '; it is kept until the page is closed');
    }

    function storageOpen(folder) {
        storageFolder = folder;
        try {
            FS.mkdirTree(folder);
            FS.mount(IDBFS, {}, folder);
        } catch (e) {
            storageRefused(String(e));
            Module._web_page_start();
            return;
        }
        FS.syncfs(true, function (err) {
            if (err) {
                storageRefused(String(err && err.message ? err.message : err));
            }
            Module._web_page_start();
        });
    }

    // Every file of the folder goes to the browser's storage in one transaction, made before
    // this returns: a page being closed (pagehide) lives no longer than that, and what its last
    // task asked of the storage is still done.
    function storageFlush() {
        if (storageFolder === null || storageSaid) {
            return;
        }
        const said = (err) => storageRefused(String(err && err.message ? err.message : err));
        try {
            const mount = FS.lookupPath(storageFolder).node.mount;
            IDBFS.getLocalSet(mount, function (err, local) {
                if (err) {
                    said(err);
                    return;
                }
                IDBFS.getDB(mount.mountpoint, function (err, db) {
                    if (err) {
                        said(err);
                        return;
                    }
                    const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
                    transaction.onerror = function (event) {
                        said(transaction.error);
                        event.preventDefault();
                    };
                    const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
                    Object.keys(local.entries).forEach(function (path) {
                        IDBFS.loadLocalEntry(path, function (err, entry) {
                            if (err) {
                                said(err);
                                return;
                            }
                            IDBFS.storeRemoteEntry(store, path, entry, function () {});
                        });
                    });
                    // Committed now, not when the page's tasks run out: there may be none.
                    if (transaction.commit) {
                        transaction.commit();
                    }
                });
            });
        } catch (e) {
            said(e);
        }
    }

    function audioWaiting() {
        const sdl = Module.SDL2;
        return !!(sdl && sdl.audioContext && sdl.audioContext.state !== 'running');
    }

    function ended(status) {
        document.body.classList.add('ended');
        console.error('skerrow: the game has ended with status ' + status);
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

    // A finger as the main pointer: the title then asks for a tap.
    const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
    function pointerCoarse() {
        return !!(coarse && coarse.matches);
    }

    // Touch. emscripten's GLFW presses the button at a touch's start and lets it go at its end,
    // but leaves the pointer where it was: the touch point is given to the game here first (this
    // handler is the canvas's first, so it runs before GLFW's). Nothing is left for the browser:
    // no mouse events made up after the touch (a tap is one press), no scrolling or zoom.
    function touchAt(event, began) {
        event.preventDefault();
        const touch = event.changedTouches[0];
        const canvas = Module.canvas;
        if (!touch || !Module.calledRun || !Module._web_page_touch) {
            return;
        }
        const rect = canvas.getBoundingClientRect();
        const x = (touch.clientX - rect.left) * canvas.width / rect.width;
        const y = (touch.clientY - rect.top) * canvas.height / rect.height;
        // GLFW reports its own idea of the pointer at each touch move: it is this one too.
        Browser.mouseX = x;
        Browser.mouseY = y;
        Module._web_page_touch(x, y, began ? 1 : 0);
    }

    // A touch's end is what lets a page sound: the first tap starts the music as it starts the
    // run.
    function touchEnded(event) {
        event.preventDefault();
        const sdl = Module.SDL2;
        if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') {
            sdl.audioContext.resume();
        }
    }

    const touchOptions = {capture: true, passive: false};
    Module.canvas.addEventListener('touchstart', (event) => touchAt(event, true), touchOptions);
    Module.canvas.addEventListener('touchmove', (event) => touchAt(event, false), touchOptions);
    Module.canvas.addEventListener('touchend', touchEnded, touchOptions);
    Module.canvas.addEventListener('touchcancel', (event) => event.preventDefault(), touchOptions);

    window.addEventListener('blur', function () { focusChanged(false); });
    window.addEventListener('focus', function () { focusChanged(true); });
    document.addEventListener('visibilitychange', focusNow);
    // Closing the tab or leaving the page ends the run in play as closing the window does.
    window.addEventListener('pagehide', function () {
        if (Module.calledRun && Module._web_page_hidden) {
            Module._web_page_hidden();
        }
    });

    return {showError, storageOpen, storageFlush, audioWaiting, ended, focusNow, pointerCoarse};
})();

Module.printErr = Module.skerrowPage.showError;

// The game's debug log ends its per-frame line in a carriage return; the console takes it as
// the end of a line, where it would otherwise gather until the next newline.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
    const putChar = TTY.default_tty_ops.put_char;
    TTY.default_tty_ops.put_char = function (tty, value) {
        putChar(tty, value === 13 ? 10 : value);
    };
});
