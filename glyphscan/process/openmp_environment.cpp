// Linked into the glyphscan executable itself (not the static library), since only an
// executable's .preinit_array runs before the shared libraries' initialisers.
//
// libgomp reads its OMP_* and GOMP_* variables when it loads, before main: OMP_DISPLAY_ENV=TRUE
// prints the settings on standard error and a bad value (OMP_NUM_THREADS=abc) prints a
// complaint there. Both break the promise that nothing but the one failure message ever reaches
// standard error, and glyphscan sets its own thread policy anyway. So the variables are taken
// out of this process's environment before libgomp starts.

namespace {

__attribute__((no_sanitize("address", "undefined"))) bool startsWith(const char* entry,
                                                                     const char* prefix) {
    for (; *prefix != '\0'; ++prefix, ++entry) {
        if (*entry != *prefix) {
            return false;
        }
    }
    return true;
}

// This runs before the C library and the sanitizers have started, so it calls nothing and is
// left uninstrumented: it only moves the remaining pointers of the environment block down.
__attribute__((no_sanitize("address", "undefined"))) void dropOpenMpVariables(int, char**,
                                                                              char** environment) {
    if (environment == nullptr) {
        return;
    }
    char** kept = environment;
    for (char** entry = environment; *entry != nullptr; ++entry) {
        if (!startsWith(*entry, "OMP_") && !startsWith(*entry, "GOMP_")) {
            *kept++ = *entry;
        }
    }
    *kept = nullptr;
}

}  // namespace

__attribute__((section(".preinit_array"),
               used)) void (*const glyphscanDropOpenMpVariables)(int, char**,
                                                                 char**) = dropOpenMpVariables;
