// Whole-file replacement: the target found through its links, a flushed temporary file beside
// it, the set of a writer's files renamed into place all or none, and the temporary files
// removed when a stop signal ends the program.

#include "platform/replace_file.h"

#include "platform/replace_file_system.h"

#include <atomic>     // Required for: std::atomic
#include <cerrno>     // Required for: errno, EINTR, ENOSPC, ENAMETOOLONG, ELOOP, EEXIST, EPERM
#include <climits>    // Required for: PATH_MAX, NAME_MAX
#include <csignal>    // Required for: sigaction, sigset_t, raise, SIGINT, SIGTERM, SIGXFSZ
#include <cstdint>    // Required for: uint64_t
#include <cstdio>     // Required for: std::snprintf, renameat
#include <cstdlib>    // Required for: realpath
#include <cstring>    // Required for: std::strerror, std::strrchr, std::memcpy, std::strlen
#include <ctime>      // Required for: clock_gettime
#include <fcntl.h>    // Required for: open, openat, O_DIRECTORY, O_CLOEXEC, O_EXCL
#include <pthread.h>  // Required for: pthread_sigmask
#include <sys/stat.h> // Required for: fchmod, stat, lstat, fstatat, umask
#include <unistd.h>   // Required for: write, fsync, close, unlinkat, readlink, geteuid, getpid

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// A temporary file's name: the target's, cut to leave room for "." and this many random
// characters within the name limit.
static constexpr size_t TEMP_RANDOM = 6;
static constexpr size_t TEMP_SUFFIX = 1 + TEMP_RANDOM;
static constexpr int TEMP_ATTEMPTS = 100;
// Links followed before a chain counts as a loop, as the system counts them.
static constexpr int MAX_LINKS = 40;
// Pending files a stop signal removes at once: far more than any writer holds.
static constexpr int MAX_PENDING = 16;
static const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

static const char *const REFUSED_SHARED =
    "a symbolic link of another user in a sticky folder anyone may write to";
static const char *const REFUSED_DANGLING = "a symbolic link of another user that leads to no file";

// How a commit put a file in place.
enum Placed { PLACED_NOT, PLACED_EXCHANGED, PLACED_CREATED, PLACED_REPLACED };

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// The pending files a stop signal removes: each entry's folder descriptor is set last, once its
// name is whole, and cleared first, with the stop signals blocked around both; a lock-free
// atomic, so that a handler run on another thread (a GL driver's, which may not block them) only
// ever sees whole entries.
struct PendingEntry {
    std::atomic<int> folder{-1}; // -1 when the entry is free
    char temp[NAME_MAX + 1] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the entries");

static PendingEntry pending_entries[MAX_PENDING];

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static void block_stop_signals(sigset_t *saved) {
    sigset_t stop;
    sigemptyset(&stop);
    for (const int s : STOP_SIGNALS) {
        sigaddset(&stop, s);
    }
    pthread_sigmask(SIG_BLOCK, &stop, saved);
}

static void restore_signals(const sigset_t *saved) {
    pthread_sigmask(SIG_SETMASK, saved, nullptr);
}

// Call with the stop signals blocked.
static int register_pending(int folder, const char *temp) {
    for (int i = 0; i < MAX_PENDING; i++) {
        if (pending_entries[i].folder.load(std::memory_order_relaxed) < 0) {
            std::memcpy(pending_entries[i].temp, temp, std::strlen(temp) + 1);
            pending_entries[i].folder.store(folder, std::memory_order_release);
            return i;
        }
    }
    // More at once than any writer holds: this one is not removed by a signal.
    return -1;
}

// Call with the stop signals blocked.
static void unregister_pending(PlatformPendingFile *file) {
    if (file->slot >= 0) {
        pending_entries[file->slot].folder.store(-1, std::memory_order_release);
        file->slot = -1;
    }
}

static void remove_pending_and_stop(int sig) {
    const int saved = errno;
    for (const PendingEntry &e : pending_entries) {
        const int folder = e.folder.load(std::memory_order_acquire);
        if (folder >= 0) {
            unlinkat(folder, e.temp, 0);
        }
    }
    // The signal's own ending, as if it had not been caught: the exit status tells it.
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved;
}

// What stands at a path that is no regular file, for messages.
static const char *kind_of(unsigned int mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a file";
}

// The same, as the reason a replacement is refused.
static const char *not_regular_because(const char *kind) {
    static const struct {
        const char *kind, *why;
    } reasons[] = {{"a folder", "not a regular file but a folder"},
                   {"a FIFO", "not a regular file but a FIFO"},
                   {"a socket", "not a regular file but a socket"},
                   {"a device", "not a regular file but a device"}};
    for (const auto &r : reasons) {
        if (std::strcmp(kind, r.kind) == 0) {
            return r.why;
        }
    }
    return "not a regular file";
}

// Splits path into its folder (into folder, PATH_MAX bytes) and its last part; false when the
// path is too long.
static bool split_path(const char *path, char *folder, const char **name) {
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::memcpy(folder, ".", 2);
        *name = path;
        return true;
    }
    const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (length >= PATH_MAX) {
        return false;
    }
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    *name = slash + 1;
    return true;
}

// A sticky folder everyone may write to: where anyone may plant a link (as /tmp).
static bool in_shared_folder(const char *path) {
    char folder[PATH_MAX];
    const char *name = nullptr;
    struct stat st;
    return split_path(path, folder, &name) && stat(folder, &st) == 0 &&
           (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
}

// Where the link at link leads (its text, read against the link's own folder) into to; false
// when it cannot be read or the result is too long.
static bool follow_link(const char *link, char *to) {
    char text[PATH_MAX];
    const ssize_t n = readlink(link, text, sizeof text - 1);
    if (n < 0) {
        return false;
    }
    text[n] = '\0';
    errno = ENAMETOOLONG;
    if (text[0] == '/') {
        std::memcpy(to, text, static_cast<size_t>(n) + 1);
        return true;
    }
    char folder[PATH_MAX];
    const char *name = nullptr;
    if (!split_path(link, folder, &name)) {
        return false;
    }
    const int length = std::snprintf(to, PATH_MAX, "%s/%s", folder, text);
    return length > 0 && length < PATH_MAX;
}

// path with its folder's links resolved, for a file that does not exist yet; as it is when the
// folder cannot be resolved (the write then tells why).
static void resolve_new_file(const char *path, char *out) {
    char folder[PATH_MAX], resolved[PATH_MAX];
    const char *name = nullptr;
    if (split_path(path, folder, &name) && realpath(folder, resolved) != nullptr &&
        std::snprintf(out, PATH_MAX, "%s/%s", std::strcmp(resolved, "/") == 0 ? "" : resolved,
                      name) < PATH_MAX) {
        return;
    }
    std::snprintf(out, PATH_MAX, "%s", path);
}

// Whether the commit may rename over the file's target: a sticky folder lets only the owner of
// the file or of the folder (or who may act as any owner) replace it. Errno set when not.
static bool replaceable(const PlatformPendingFile *file) {
    struct stat folder, target;
    if (fstatat(file->folder, file->name, &target, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    if (fstat(file->folder, &folder) != 0) {
        return false;
    }
    if (!S_ISREG(target.st_mode)) {
        // Something else took the name since the target was found.
        errno = EEXIST;
        return false;
    }
    const uid_t user = geteuid();
    if ((folder.st_mode & S_ISVTX) != 0 && target.st_uid != user && folder.st_uid != user &&
        !platform_may_replace_any_owner()) {
        errno = EPERM;
        return false;
    }
    return true;
}

// Renames the file over its target, keeping the old one (at the temporary name) when keep is
// set and the file system can exchange them; errno set on failure.
static bool place(PlatformPendingFile *file, bool keep) {
    if (keep) {
        if (platform_rename_exchange(file->folder, file->temp, file->name)) {
            file->placed = PLACED_EXCHANGED;
            return true;
        }
        if (errno == ENOENT && platform_rename_new(file->folder, file->temp, file->name)) {
            file->placed = PLACED_CREATED;
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return false;
        }
        // The file system cannot exchange: the old file goes, and cannot be put back.
    }
    if (renameat(file->folder, file->temp, file->folder, file->name) != 0) {
        return false;
    }
    file->placed = PLACED_REPLACED;
    return true;
}

// Puts back what the commit changed at the file's target.
static void put_back(PlatformPendingFile *file) {
    if (file->placed == PLACED_EXCHANGED &&
        platform_rename_exchange(file->folder, file->temp, file->name)) {
        file->placed = PLACED_NOT;
    } else if (file->placed == PLACED_CREATED && unlinkat(file->folder, file->name, 0) == 0) {
        file->placed = PLACED_NOT;
    }
}

// Forgets a file the commit (or a discard) is done with: what its temporary name holds removed
// (the new file not put in place, or the old one it replaced), its folder flushed when the new
// file is in place (the rename is only durable once the folder's entry is on disk; the file is
// in place by then, so that is no reason for a failure), and closed. An old file that a failed
// commit could not put back keeps the temporary name: it is never removed.
static void finish(PlatformPendingFile *file, bool committed) {
    if (file->placed == PLACED_NOT || (file->placed == PLACED_EXCHANGED && committed)) {
        unlinkat(file->folder, file->temp, 0);
    }
    if (file->placed != PLACED_NOT) {
        fsync(file->folder);
    }
    unregister_pending(file);
    close(file->folder);
    file->folder = -1;
    file->temp[0] = '\0';
    file->placed = PLACED_NOT;
}

// Six characters of [0-9A-Za-z]; from the clock and a counter when the system gives no random
// bytes (the exclusive create then tries again on a name taken).
static void random_characters(char *out) {
    static const char ALPHABET[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static uint64_t counter = 0;
    unsigned char bytes[TEMP_RANDOM];
    if (!platform_random_bytes(bytes, sizeof bytes)) {
        timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t v = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(getpid()) << 20 ^
                     counter++ << 40;
        for (unsigned char &b : bytes) {
            b = static_cast<unsigned char>(v);
            v = v >> 8 | v << 56;
        }
    }
    for (size_t i = 0; i < TEMP_RANDOM; i++) {
        out[i] = ALPHABET[bytes[i] % (sizeof ALPHABET - 1)];
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool platform_write_all(int fd, const void *data, size_t size) {
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void platform_find_target(const char *path, PlatformTarget *target) {
    target->regular = true;
    target->kind = "";
    target->refused = nullptr;
    char at[PATH_MAX];
    std::snprintf(at, sizeof at, "%s", path);
    bool linked = false, links_ours = true;
    struct stat st;
    bool exists = false;
    for (int links = 0;; links++) {
        if (lstat(at, &st) != 0) {
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            break;
        }
        if (links == MAX_LINKS) {
            target->refused = std::strerror(ELOOP);
            break;
        }
        linked = true;
        if (st.st_uid != geteuid()) {
            links_ours = false;
            if (in_shared_folder(at)) {
                target->refused = REFUSED_SHARED;
                break;
            }
        }
        if (!follow_link(at, at)) {
            target->refused = std::strerror(errno);
            break;
        }
    }
    if (linked && !exists && target->refused == nullptr && !links_ours) {
        target->refused = REFUSED_DANGLING;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        target->regular = false;
        target->kind = kind_of(st.st_mode);
    }
    char resolved[PATH_MAX];
    if (!linked) {
        std::snprintf(target->path, sizeof target->path, "%s", path);
    } else if (exists && realpath(at, resolved) != nullptr) {
        std::snprintf(target->path, sizeof target->path, "%s", resolved);
    } else {
        resolve_new_file(at, target->path);
    }
    const mode_t mask = umask(0);
    umask(mask);
    target->mode = exists ? st.st_mode & 07777 : 0666 & ~mask;
}

bool platform_write_pending(const char *path, const void *data, size_t size, unsigned int mode,
                            PlatformPendingFile *file, const char **why) {
    *file = PlatformPendingFile{};
    char folder[PATH_MAX];
    const char *name = nullptr;
    if (!split_path(path, folder, &name) || std::strlen(name) > NAME_MAX) {
        *why = std::strerror(ENAMETOOLONG);
        return false;
    }
    if (name[0] == '\0') {
        *why = std::strerror(EISDIR);
        return false;
    }
    std::memcpy(file->name, name, std::strlen(name) + 1);
    // Cut where a character starts, so that the name stays text.
    size_t keep = std::strlen(name);
    if (keep > NAME_MAX - TEMP_SUFFIX) {
        keep = NAME_MAX - TEMP_SUFFIX;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
            keep--;
        }
    }
    std::memcpy(file->temp, name, keep);
    file->temp[keep] = '.';
    file->temp[keep + TEMP_SUFFIX] = '\0';

    sigset_t saved;
    block_stop_signals(&saved);
    // A folder the user may write in but not list is still one to write in.
    int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 && errno == EACCES) {
        dir = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    int fd = -1;
    int fault = dir < 0 ? errno : 0;
    for (int attempt = 0; dir >= 0 && attempt < TEMP_ATTEMPTS; attempt++) {
        random_characters(file->temp + keep + 1);
        fd = openat(dir, file->temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        fault = fd < 0 ? errno : 0;
        if (fd >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (fd >= 0) {
        file->folder = dir;
        file->slot = register_pending(dir, file->temp);
    } else if (dir >= 0) {
        close(dir);
    }
    restore_signals(&saved);
    if (fd < 0) {
        file->temp[0] = '\0';
        *why = std::strerror(fault);
        return false;
    }

    if (!platform_write_all(fd, data, size) || fchmod(fd, static_cast<mode_t>(mode)) != 0 ||
        fsync(fd) != 0) {
        fault = errno;
    }
    // A file system may report a failed write only at the close.
    if (close(fd) != 0 && fault == 0) {
        fault = errno;
    }
    if (fault != 0) {
        platform_discard_file(file);
        *why = std::strerror(fault);
        return false;
    }
    return true;
}

bool platform_commit_files(PlatformPendingFile *files, size_t count, size_t *failed,
                           const char **why) {
    sigset_t saved;
    block_stop_signals(&saved);
    size_t at = 0;
    int fault = 0;
    for (; at < count; at++) {
        if (!replaceable(&files[at])) {
            fault = errno;
            break;
        }
    }
    if (fault == 0) {
        // The last file needs no way back: nothing after it can fail.
        for (at = 0; at < count; at++) {
            if (!place(&files[at], at + 1 < count)) {
                fault = errno;
                break;
            }
        }
    }
    if (fault != 0) {
        for (size_t i = at; i-- > 0;) {
            put_back(&files[i]);
        }
    }
    for (size_t i = 0; i < count; i++) {
        finish(&files[i], fault == 0);
    }
    restore_signals(&saved);
    if (fault != 0) {
        *failed = at;
        *why = std::strerror(fault);
        return false;
    }
    return true;
}

bool platform_commit_file(PlatformPendingFile *file, const char **why) {
    size_t failed = 0;
    return platform_commit_files(file, 1, &failed, why);
}

void platform_discard_file(PlatformPendingFile *file) {
    if (file->folder >= 0) {
        sigset_t saved;
        block_stop_signals(&saved);
        finish(file, false);
        restore_signals(&saved);
    }
}

bool platform_replace_file(const char *path, const void *data, size_t size, unsigned int mode,
                           const char **why) {
    PlatformTarget target;
    platform_find_target(path, &target);
    if (target.refused != nullptr || !target.regular) {
        *why = target.refused != nullptr ? target.refused : not_regular_because(target.kind);
        return false;
    }
    PlatformPendingFile file;
    return platform_write_pending(target.path, data, size, mode, &file, why) &&
           platform_commit_file(&file, why);
}

void platform_remove_pending_on_signals() {
    sigset_t saved;
    block_stop_signals(&saved);
    for (const int s : STOP_SIGNALS) {
        struct sigaction now = {};
        // A signal ignored when the program started (nohup) stays ignored.
        if (sigaction(s, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = remove_pending_and_stop;
        sigemptyset(&action.sa_mask);
        for (const int other : STOP_SIGNALS) {
            sigaddset(&action.sa_mask, other);
        }
        sigaction(s, &action, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
    restore_signals(&saved);
}
