/*
 * Wraps dlopen and dlsym so that a failed load passes through later symbol lookups as null.
 */
#include "platform/kernel/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace platform {

void* openSharedLibrary(const char* soname) {
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // Reading dlerror clears its message, so one result serves both the test and the print.
        const char* why = ::dlerror();
        std::fprintf(stderr, "sonivex: %s could not be loaded: %s\n", soname, why != nullptr ? why : "unknown reason");
    }
    return library;
}

void* findSharedSymbol(void* library, const char* soname, const char* name) {
    void* entry = library != nullptr ? ::dlsym(library, name) : nullptr;
    // A null library stays quiet here, since openSharedLibrary already reported the failed load.
    if (entry == nullptr && library != nullptr)
        std::fprintf(stderr, "sonivex: %s has no function %s\n", soname, name);
    return entry;
}

}  // namespace platform
