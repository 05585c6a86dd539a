/*
 * Opens libcurl at run time and collects the functions the program uses into one table. The first
 * call of `functions` does the work; later calls get the same table, or the same null pointer if
 * it failed.
 */
#include "platform/net/CurlLibrary.h"

#include <atomic>

#include "platform/kernel/SharedLibrary.h"

namespace platform::net::curl {
namespace {

std::atomic<bool> loadedFlag{false};

constexpr const char* kSoname = "libcurl.so.4";

template <class F>
bool find(void* library, const char* name, F& entry) {
    return findFunction(library, kSoname, name, entry);
}

const Functions* load() {
    // Never unloaded: curl keeps global state (its TLS back end) for the process's life.
    void* library = openSharedLibrary(kSoname);
    if (library == nullptr) return nullptr;
    // Static because its address is handed out and must outlive this call.
    static Functions f{};
    CURLcode (*globalInit)(long) = nullptr;
    const bool complete = find(library, "curl_global_init", globalInit) &&
                          find(library, "curl_easy_init", f.easyInit) &&
                          find(library, "curl_easy_cleanup", f.easyCleanup) &&
                          find(library, "curl_easy_setopt", f.easySetopt) &&
                          find(library, "curl_easy_getinfo", f.easyGetinfo) &&
                          find(library, "curl_easy_perform", f.easyPerform) &&
                          find(library, "curl_easy_strerror", f.easyStrerror) &&
                          find(library, "curl_slist_append", f.slistAppend) &&
                          find(library, "curl_slist_free_all", f.slistFreeAll);
    // curl's global setup has to succeed before any other use of the library, so the table is
    // given out only after it.
    if (!complete || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    loadedFlag = true;
    return &f;
}

}  // namespace

const Functions* functions() {
    // The language runs this initialization once even when several threads arrive together, so a
    // failed load is not tried again.
    static const Functions* const loadedFunctions = load();
    return loadedFunctions;
}

// Asks only whether a load has succeeded, and never starts one.
bool loaded() { return loadedFlag; }

}  // namespace platform::net::curl
