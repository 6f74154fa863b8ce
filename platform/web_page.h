// What the game asks of the web page around it: its address's options, its sound's state, its
// browser storage, what it shows beside the picture and its end. Only the web build has these.
#pragma once

// Whether the page's address asks for the option: ?name, or &name among others.
bool web_page_option(const char *name);

// Whether the page's sound waits for the player's first click or key, as browsers hold it until
// then.
bool web_audio_waiting();

// Keeps folder in the browser's storage: fills it from what the browser keeps there (best_file
// and settings_file among it), then calls web_page_start(), which the program defines. Storage
// that is refused, or silent for 3 s, is given up for the page's life (said once on the page):
// the game starts all the same and the folder lives in memory only.
void web_storage_open(const char *folder, const char *best_file, const char *settings_file);

// Reads what the browser's storage holds for the best (another tab may have stored more) and
// writes back the higher, with the settings, in one transaction; the best is taken through
// web_page_take_best(), which the program defines. A refused write is said once on the page.
void web_storage_sync();

// The page is going away: the folder's best and settings are written to the browser's storage
// before this returns, beside what it holds (a page being left hears no answer to a read), so
// they can lower nothing; the next page to open takes the higher.
void web_storage_keep();

// Tells the page whether a run is in play, where its own controls keep out of the way.
void web_page_playing(bool playing);

// Marks the first frame on the page's clock (the performance mark "skerrow-first-frame") and
// tells the game whether the page has the focus now.
void web_page_first_frame();

// Tells the page that the game has ended with this exit status (it could not start).
void web_page_ended(int status);
