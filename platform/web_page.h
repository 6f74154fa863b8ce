// What the game asks of the web page around it: its address's options, its sound's state, its
// browser storage and its end. Only the web build has these.
#pragma once

// Whether the page's address asks for the option: ?name, or &name among others.
bool web_page_option(const char *name);

// Whether the page's sound waits for the player's first click or key, as browsers hold it until
// then.
bool web_audio_waiting();

// Whether the page's main pointer is a coarse one, a finger: the media query (pointer: coarse).
bool web_pointer_coarse();

// Keeps folder in the browser's storage (emscripten's IDBFS mounted there and filled from what
// the browser keeps), then calls web_page_start(), which the program defines. Storage refused
// (a private window): said once on the console, and the folder lives in memory only.
void web_storage_open(const char *folder);

// Writes the storage's folder back to the browser's storage; the page's closing does not lose it.
void web_storage_flush();

// Marks the first frame on the page's clock (the performance mark "skerrow-first-frame") and
// tells the game whether the page has the focus now.
void web_page_first_frame();

// Tells the page that the game has ended with this exit status (it could not start).
void web_page_ended(int status);
