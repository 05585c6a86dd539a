// libcurl, loaded with the first transfer it carries (an https:// one: Transfer.h) instead
// of with the program. Curl brings TLS, Kerberos, LDAP, SSH and some twenty more libraries
// with it, about 8 MB resident and a quarter of the libraries the program maps, which a
// start that shows the board and plays sounds never uses. Platform code only: CurlTransfer.h is the one place that makes handles.
#pragma once

#include <curl/curl.h>

#include <type_traits>

namespace platform::net::curl {

// The library's entry points, or nullptr when libcurl.so.4 cannot be loaded (the transfer
// then fails as one without a connection). The first call loads it and runs its global
// initialisation; later calls only read.
struct Functions {
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    CURLcode (*easyPerform)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
};
const Functions* functions();

// Whether this process has loaded libcurl (a transfer has been made).
bool loaded();

// The calls the rest of the platform makes, each with a handle a loaded library made (a null
// handle means the library is not there, and nothing is called).
inline CURL* easyInit() { return functions() != nullptr ? functions()->easyInit() : nullptr; }
inline void easyCleanup(CURL* curl) {
    if (curl != nullptr) functions()->easyCleanup(curl);
}
// The value goes on with its own type, as the option's argument would to curl_easy_setopt.
// Curl reads a number option as a long or a curl_off_t: a narrower number (an int, a bool, an
// enumerator) would reach it with its upper bits undefined, so it does not compile.
template <class T>
CURLcode setopt(CURL* curl, CURLoption option, T value) {
    static_assert(!std::is_enum_v<T> && (!std::is_integral_v<T> || sizeof(T) == sizeof(long)),
                  "curl reads a number option as a long or a curl_off_t");
    return functions()->easySetopt(curl, option, value);
}
template <class T>
CURLcode getinfo(CURL* curl, CURLINFO info, T* out) {
    return functions()->easyGetinfo(curl, info, out);
}
inline CURLcode perform(CURL* curl) { return functions()->easyPerform(curl); }
inline const char* errorText(CURLcode code) {
    return functions() != nullptr ? functions()->easyStrerror(code) : "libcurl could not be loaded";
}
inline curl_slist* slistAppend(curl_slist* list, const char* text) {
    return functions() != nullptr ? functions()->slistAppend(list, text) : list;
}
inline void slistFreeAll(curl_slist* list) {
    if (list != nullptr) functions()->slistFreeAll(list);
}

}  // namespace platform::net::curl
