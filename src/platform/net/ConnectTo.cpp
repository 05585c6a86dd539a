/*
 * Keeps two settings for connections, the connect-to entries and the file of trusted certificates,
 * and answers where a host and port really connect to. Both settings live behind one mutex, and
 * the getters hand out copies, so a caller never sees one change under its hands.
 * `mappedConnection` parses the entries anew on each call, from such a copy and without the lock.
 */
#include "platform/net/ConnectTo.h"

#include <strings.h>

#include <mutex>
#include <string_view>

#include "platform/net/Address.h"

namespace platform::net {
namespace {

std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& mapping() {
    static std::vector<std::string> entries;
    return entries;
}

std::string& trustedFile() {
    static std::string file;
    return file;
}

// The next ":"-separated field of an entry; a field in brackets (an IPv6 address) keeps
// its colons, and loses its brackets.
std::string_view nextField(std::string_view& entry) {
    // "[::1]:443" gives "::1" and leaves "443". An entry that has run out gives empty fields,
    // which the caller reads as "any" or "unchanged".
    std::string_view field;
    if (entry.starts_with('[') && entry.find(']') != std::string_view::npos) {
        const std::size_t close = entry.find(']');
        field = entry.substr(1, close - 1);
        entry.remove_prefix(close + 1);
    } else {
        field = entry.substr(0, entry.find(':'));
        entry.remove_prefix(field.size());
    }
    if (entry.starts_with(':')) entry.remove_prefix(1);
    return field;
}

}  // namespace

void setTrustedCertificates(std::string pemFile) {
    std::lock_guard<std::mutex> guard(settingsMutex());
    trustedFile() = std::move(pemFile);
}

std::string trustedCertificates() {
    std::lock_guard<std::mutex> guard(settingsMutex());
    return trustedFile();
}

void setConnectTo(std::vector<std::string> entries) {
    std::lock_guard<std::mutex> guard(settingsMutex());
    mapping() = std::move(entries);
}

std::vector<std::string> connectTo() {
    std::lock_guard<std::mutex> guard(settingsMutex());
    return mapping();
}

std::pair<std::string, int> mappedConnection(const std::string& host, int port) {
    // The copy returned by `connectTo` lives until the loop ends, which the views into its entries
    // depend on.
    for (const std::string& text : connectTo()) {
        std::string_view entry(text);
        const std::string_view fromHost = nextField(entry);
        const std::string_view fromPort = nextField(entry);
        const std::string_view toHost = nextField(entry);
        const std::string_view toPort = nextField(entry);
        // The views have no terminating zero, so the lengths are compared first and then just that
        // many characters.
        const bool hostMatches = fromHost.empty() || (fromHost.size() == host.size() &&
                                                      strncasecmp(fromHost.data(), host.data(), host.size()) == 0);
        if (!hostMatches || (!fromPort.empty() && portNumber(fromPort) != port)) continue;
        const int newPort = toPort.empty() ? port : portNumber(toPort);
        // An entry with an unusable target port is passed over and the next one gets its chance.
        if (newPort <= 0) continue;
        return {toHost.empty() ? host : std::string(toHost), newPort};
    }
    return {host, port};
}

}  // namespace platform::net
