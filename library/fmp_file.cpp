// The FMP reader's I/O: a map file opened for a parse, and its bytes read as the walk reaches
// them, into room for the whole FORM at the file's own offsets.
#include "library/fmp.h"

#include <unistd.h> // Required for: close()

#include <cstdlib> // Required for: malloc(), free()
#include <cstring> // Required for: memcpy()

#include "library/internal.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// A file's chunks other than cells are read at least this many bytes at a time, so that a file
// of many small chunks costs one read per run of them.
static constexpr size_t READ_AHEAD = 64u << 10;

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

// Reads n bytes of the file from at into to; false, with *ended where the file ended, when it
// ends early or a read fails.
static bool read_at(const skr_fmp_file *f, uint64_t at, uint8_t *to, size_t n, uint64_t *ended) {
    const size_t got = skr_pread_up_to(f->fd, to, n, at);
    if (got != n) {
        *ended = at + got;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Functions the tile-map module shares
// ---------------------------------------------------------------------------------------------

int skr_fmp_open(const char *path, skr_fmp_file *file, skr_error *error) {
    *file = skr_fmp_file{};
    uint64_t file_size = 0;
    const int fd = skr_open_regular(path, &file_size, error);
    if (fd < 0) {
        return SKR_ERR_OPEN;
    }
    // The header alone decides whether the rest is read: a large file that is no FMP file costs
    // one small read.
    const size_t peek =
        file_size < sizeof file->head ? static_cast<size_t>(file_size) : sizeof file->head;
    const size_t got = skr_pread_up_to(fd, file->head, peek, 0);
    if (got < peek) {
        close(fd);
        return skr_fail(error, SKR_ERR_READ,
                        "FMP: the file could not be read whole: it ended at "
                        "byte %zu of %llu",
                        got, static_cast<unsigned long long>(file_size));
    }
    uint64_t form = 0;
    bool unread = false;
    if (skr_fmp_check_form(file->head, file_size, &form, &unread, error) != SKR_OK && unread) {
        close(fd);
        return SKR_ERR_FORMAT;
    }
    file->fd = fd;
    file->file_size = file_size;
    if (form == 0) {
        skr_succeed(error);
        return SKR_OK;
    }
    // Room for the whole FORM, of which only the chunks that are not cells are ever read into:
    // the pages under the cells are never touched. The FORM size is only a claim, checked against
    // the file's size: nothing is allocated for bytes the file does not hold.
    uint8_t *bytes = static_cast<uint8_t *>(malloc(form));
    if (bytes == nullptr) {
        close(fd);
        *file = skr_fmp_file{};
        return skr_fail(error, SKR_ERR_MEMORY, "FMP: out of memory for the file's %llu bytes",
                        static_cast<unsigned long long>(form));
    }
    memcpy(bytes, file->head, SKR_FMP_FORM_HEADER_SIZE);
    file->size = form;
    file->bytes = bytes;
    file->filled = SKR_FMP_FORM_HEADER_SIZE;
    skr_succeed(error);
    return SKR_OK;
}

void skr_fmp_close(skr_fmp_file *file) {
    if (file->fd >= 0) {
        close(file->fd);
    }
    free(file->bytes);
    *file = skr_fmp_file{};
}

// ---------------------------------------------------------------------------------------------
// Functions the other parts of the reader share
// ---------------------------------------------------------------------------------------------

bool skr_fmp_read_ahead(skr_fmp_file *f, uint64_t at, uint64_t end, uint64_t *ended) {
    const uint64_t from = at > f->filled ? at : f->filled;
    const uint64_t ahead = from + READ_AHEAD;
    const uint64_t to = end > ahead ? end : (ahead < f->size ? ahead : f->size);
    if (!read_at(f, from, f->bytes + from, static_cast<size_t>(to - from), ended)) {
        return false;
    }
    f->filled = to;
    return true;
}

// The bytes copied past the buffer's end count as read, though only to holds them: the walk
// goes on past them and never asks for them again.
bool skr_fmp_copy(skr_fmp_file *f, uint64_t at, uint8_t *to, size_t n, uint64_t *ended) {
    const size_t held = at >= f->filled ? 0 : (f->filled - at < n ? f->filled - at : n);
    memcpy(to, f->bytes + at, held);
    if (held < n && !read_at(f, at + held, to + held, n - held, ended)) {
        return false;
    }
    if (at + n > f->filled) {
        f->filled = at + n;
    }
    return true;
}
