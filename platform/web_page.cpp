// The web page's side of the game: its options, sound state, storage, controls and end, through
// the page's script (platform/web/page.js).

#include "platform/web_page.h"

#include <emscripten.h> // Required for: EM_ASM, EM_ASM_INT

bool web_page_option(const char *name) {
    // The query string is parsed anew on each call and only the name's presence counts: ?name=0
    // turns the option on just as ?name does.
    return EM_ASM_INT(
               {
                   const wanted = UTF8ToString($0);
                   const params = new URLSearchParams(window.location.search);
                   return params.has(wanted) ? 1 : 0;
               },
               name) != 0;
}

// Unlike web_page_option, this and the calls below need Module.skerrowPage to be set already.
bool web_audio_waiting() {
    return EM_ASM_INT({ return Module.skerrowPage.audioWaiting() ? 1 : 0; }) != 0;
}

void web_storage_open(const char *folder, const char *best_file, const char *settings_file) {
    // The script gets bare addresses; UTF8ToString copies the text into script strings during the
    // call.
    EM_ASM(
        { Module.skerrowPage.storageOpen(UTF8ToString($0), UTF8ToString($1), UTF8ToString($2)); },
        folder, best_file, settings_file);
}

void web_storage_sync() {
    EM_ASM({ Module.skerrowPage.storageSync(); });
}

void web_storage_keep() {
    EM_ASM({ Module.skerrowPage.storageKeep(); });
}

void web_page_playing(bool playing) {
    // A C++ bool crosses as a number, so $0 == 1 gives the script a real true or false.
    EM_ASM({ Module.skerrowPage.playing($0 == 1); }, playing ? 1 : 0);
}

void web_page_first_frame() {
    // Each call adds another mark of this name, so call it once.
    EM_ASM({
        performance.mark('skerrow-first-frame');
        Module.skerrowPage.focusNow();
    });
}

void web_page_ended(int status) {
    EM_ASM({ Module.skerrowPage.ended($0); }, status);
}
