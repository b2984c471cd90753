// Preloaded into the program by quit-bench.sh: a folder named "hung" behaves as one on a
// network mount that stopped answering: opening it never returns.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

static int isHung(const char* path) {
    const size_t n = strlen(path);
    return n >= 5 && strcmp(path + n - 5, "/hung") == 0;
}

DIR* opendir(const char* path) {
    static DIR* (*real)(const char*);
    if (!real)
        *(void**)&real = dlsym(RTLD_NEXT, "opendir");
    while (isHung(path))
        pause();
    return real(path);
}
