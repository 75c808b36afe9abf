// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into klano-analyse by the command line's suite, to cut a run
// short at a known point without code for it in the program:
//   KLANO_FAULT_KILL_AT=NAME  the process kills itself (SIGKILL, as a
//                             crash or `kill -9` would) when it renames a
//                             file onto NAME, or right after it opens NAME
//                             for writing;
//   KLANO_FAULT_FULL_AT_SYNC  every fsync of a plain file fails with
//                             ENOSPC, as on a file system that allocates
//                             late (or on a network) when it is full.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// dlsym gives an object pointer; C has no cast from it to a function
// pointer, POSIX guarantees the bytes are one.
#define LOOKUP(real, name)                                                                         \
    do {                                                                                           \
        if (!real) {                                                                               \
            void *found = dlsym(RTLD_NEXT, name);                                                  \
            memcpy(&real, &found, sizeof found);                                                   \
        }                                                                                          \
    } while (0)

static int isTarget(const char *path) {
    const char *target = getenv("KLANO_FAULT_KILL_AT");
    if (!target || !path)
        return 0;
    const char *slash = strrchr(path, '/');
    return strcmp(slash ? slash + 1 : path, target) == 0;
}

static void die(void) {
    kill(getpid(), SIGKILL);
}

int rename(const char *from, const char *to) {
    static int (*real)(const char *, const char *);
    LOOKUP(real, "rename");
    if (isTarget(to))
        die();
    return real(from, to);
}

static int writing(int flags) {
    return (flags & O_ACCMODE) != O_RDONLY;
}

#define OPEN_LIKE(name)                                                                            \
    int name(const char *path, int flags, ...) {                                                   \
        static int (*real)(const char *, int, ...);                                                \
        LOOKUP(real, #name);                                                                       \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = (flags & O_CREAT) ? va_arg(args, mode_t) : 0;                          \
        va_end(args);                                                                              \
        const int fd = real(path, flags, mode);                                                    \
        if (fd >= 0 && writing(flags) && isTarget(path))                                           \
            die();                                                                                 \
        return fd;                                                                                 \
    }
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define FOPEN_LIKE(name)                                                                           \
    FILE *name(const char *path, const char *mode) {                                               \
        static FILE *(*real)(const char *, const char *);                                          \
        LOOKUP(real, #name);                                                                       \
        FILE *file = real(path, mode);                                                             \
        if (file && strpbrk(mode, "wa+") && isTarget(path))                                        \
            die();                                                                                 \
        return file;                                                                               \
    }
FOPEN_LIKE(fopen)
FOPEN_LIKE(fopen64)

int fsync(int fd) {
    static int (*real)(int);
    LOOKUP(real, "fsync");
    struct stat info;
    if (getenv("KLANO_FAULT_FULL_AT_SYNC") && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd);
}
