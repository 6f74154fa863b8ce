// The best run: the highest distance any run has shown, kept between runs of the program in
// $XDG_DATA_HOME/skerrow/best (or ~/.local/share/skerrow/best) as one line of text.
#pragma once

#include "shell/stored_file.h"

#include <climits> // Required for: PATH_MAX
#include <cstddef> // Required for: size_t

// Where the best is kept. Only the folder's first base_length characters must exist already
// (the home folder); the rest is made as needed.
struct BestPlace {
    char folder[PATH_MAX];
    char file[PATH_MAX];
    size_t base_length;
};

enum BestRead {
    BEST_READ_OK,
    BEST_READ_MISSING,
    BEST_READ_BAD,        // damaged: not one line with a figure in range
    BEST_READ_UNREADABLE, // there, but not readable: permission, an I/O error, no regular file
};

enum BestStore {
    BEST_STORE_WRITTEN,     // the file holds the new figure
    BEST_STORE_HIGHER_KEPT, // the file already held a figure at least as high; it stays
    BEST_STORE_LOCK_HELD,   // nothing written: another program held the lock for the whole wait
    BEST_STORE_FAILED,      // nothing written: the folder, the lock or the write failed, or the
                            // file is there but unreadable, which is never replaced
};

// Finds the place from XDG_DATA_HOME (when absolute) or HOME; false, with *why, when neither
// serves.
bool best_place(BestPlace *place, const char **why);

// The highest figure a run can give: the whole column of planets.
double best_max();

// Reads the figure in path; on BEST_READ_BAD and BEST_READ_UNREADABLE (*value 0) *why names the
// fault, and nothing waits on a file that is not a regular one.
BestRead best_read_file(const char *path, double *value, const char **why);

// Replaces the figure at place through a flushed temporary file renamed over it, making the
// folders it needs; on failure the old file stays as it was and *why names the fault. Takes no
// lock and compares nothing: best_store does both.
bool best_write_file(const BestPlace *place, double value, const char **why);

// Stores value at place only if it is higher than what the file holds now, read again under
// the file's lock (waiting at most wait_seconds for it; 0: tried once), so that copies of the
// game running at once never lower each other's best. *stored gets the figure the file holds
// afterwards (value when written). A damaged or missing file is replaced; one that cannot be
// read never is.
BestStore best_store(const BestPlace *place, double value, double wait_seconds, double *stored,
                     const char **why);

// Start-up: finds the place and reads the best; a bad or unreadable file, or no place, is said
// once on stderr.
void best_load();

// The best so far: 0.0 until a run shows a distance above it.
double best_value();

// A run starts: its peak is 0.0.
void best_run_start();

// The play screen showed this distance; the run's peak follows it.
void best_run_show(float shown);

// Another copy of the game kept a best in path (a second tab of the page, whose storage the
// page copied there): the best becomes the higher of it and this one's and is stored, so the
// title shows the higher. A file that does not read as a best changes nothing.
void best_take_file(const char *path);

// The program may end without a word (a web page closed): a peak above the best becomes the best
// and is stored now, and the run goes on as it was.
void best_run_keep();

// The run ended (loss, a return to the title, or the program ending during it): a peak above the
// best becomes the best and is stored with best_store, and the best becomes the higher of the
// peak and what the file held. During the frames the lock is only tried: held by another
// program, the store is put off to the next chance (best_store_put_off, or the next run's end),
// the best kept meanwhile; at the program's end it waits for the lock up to 5 s, and stores a
// best put off before too. A best that cannot be stored is kept until the program ends, and why
// is said once on stderr. Without a run open it only stores what was put off.
void best_run_end(StoredWhen when);

// A chance to store a best a held lock put off (a mode switch), as best_run_end stores it.
void best_store_put_off(StoredWhen when);
