/*
 * Takes web and proxy addresses apart, puts them together again and resolves redirects against
 * them. Splitting goes from the outside in: the scheme sets the default port, the authority is cut
 * from the path, user and password are cut from the authority, and host and port come last. The
 * parts written into a WebAddress are then what `authority`, `sameOrigin` and `resolveReference`
 * work from. All of it is plain work on text with no shared state, and input out of form gives an
 * empty result, false or -1.
 */
#include "platform/net/Address.h"

namespace platform::net {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded to lower case, so `prefix` has to be given in lower case.
bool isAddressPrefix(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lowerAscii(text[i]) != prefix[i]) return false;
    return true;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it stays as written. Decoded characters are not
        // looked at again, so "%2540" gives "%40" and not "@".
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "host", "host:port", "[v6]" or "[v6]:port" into the address; false when out of form.
bool splitHostAndPort(std::string_view hostPort, WebAddress& into) {
    std::string_view portText;
    if (hostPort.starts_with('[')) {
        const std::size_t close = hostPort.find(']');
        if (close == std::string_view::npos) return false;
        into.host = hostPort.substr(1, close - 1);
        const std::string_view rest = hostPort.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) return false;
        if (!rest.empty()) portText = rest.substr(1);
    } else {
        const std::size_t colon = hostPort.rfind(':');
        into.host = hostPort.substr(0, colon);
        if (colon != std::string_view::npos) portText = hostPort.substr(colon + 1);
    }
    // The host later goes into addresses as it stands, so characters that would end it or start
    // another part there are refused.
    if (into.host.empty() || into.host.find_first_of(" /?#@[]\\") != std::string::npos) return false;
    // No port, or a bare colon as in "host:", keeps the default the caller has put into
    // `into.port`.
    if (portText.empty()) return true;
    into.port = portNumber(portText);
    return into.port > 0;
}

// "[user[:password]@]host[:port]" into the address.
bool splitAuthority(std::string_view authority, WebAddress& into) {
    // The last "@" ends the user part and the first ":" within it ends the name, so a password may
    // hold both: "u:p@q:r@host" gives user u, password "p@q:r" and host "host".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        const std::size_t colon = userInfo.find(':');
        into.user = percentDecoded(userInfo.substr(0, colon));
        if (colon != std::string_view::npos) into.password = percentDecoded(userInfo.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }
    return splitHostAndPort(authority, into);
}

// "scheme://host:port" of an address, with nothing after it.
std::string originOf(const WebAddress& address) { return address.scheme + "://" + address.authority(); }

bool hasOwnScheme(std::string_view reference) {
    const std::size_t colon = reference.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = reference[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // A scheme starts with a letter, and a "/" or "?" before the colon rules one out, so
        // "a/b:c" and "?t=1:2" count as relative references.
        if (!letter && (i == 0 || ((c < '0' || c > '9') && c != '+' && c != '-' && c != '.'))) return false;
    }
    return true;
}

}  // namespace

int portNumber(std::string_view text) {
    int port = 0;
    for (char c : text) {
        // The range is tested before the next digit is added, so the sum never passes 655359,
        // however long the text. An empty text leaves 0, which the last line turns into -1.
        if (c < '0' || c > '9' || port > 65535) return -1;
        port = port * 10 + (c - '0');
    }
    return port >= 1 && port <= 65535 ? port : -1;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isWebAddress(std::string_view text) {
    return isAddressPrefix(text, "http://") || isAddressPrefix(text, "https://");
}

bool hasScheme(std::string_view text, std::string_view scheme) {
    return isAddressPrefix(text, scheme) && text.substr(scheme.size()).starts_with("://");
}

std::string escapeAddress(std::string_view utf8Address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned so that those from 0x80 up give a valid index into kHex: "é"
    // in UTF-8 becomes "%C3%A9". A "%" passes unchanged, so an address already escaped is not
    // escaped twice.
    for (unsigned char c : utf8Address) {
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string WebAddress::authority() const {
    // Only an IPv6 address has a colon in `host`; without brackets its end could not be told from
    // the port.
    std::string text = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != (scheme == "https" ? 443 : 80)) text += ":" + std::to_string(port);
    return text;
}

bool WebAddress::sameOrigin(const WebAddress& other) const {
    // User, password and target play no part. The scheme can be compared exactly because
    // `splitWebAddress` and `splitHttpProxy` store it in lower case.
    if (scheme != other.scheme || port != other.port || host.size() != other.host.size()) return false;
    for (std::size_t i = 0; i < host.size(); ++i)
        if (lowerAscii(host[i]) != lowerAscii(other.host[i])) return false;
    return true;
}

std::optional<WebAddress> splitWebAddress(std::string_view address) {
    WebAddress split;
    split.scheme = hasScheme(address, "https") ? "https" : hasScheme(address, "http") ? "http" : "";
    if (split.scheme.empty()) return std::nullopt;
    split.port = split.scheme == "https" ? 443 : 80;
    address.remove_prefix(split.scheme.size() + 3);
    address = address.substr(0, address.find('#'));
    const std::size_t pathAt = address.find_first_of("/?");
    if (!splitAuthority(address.substr(0, pathAt), split)) return std::nullopt;
    const std::string_view target = pathAt == std::string_view::npos ? std::string_view() : address.substr(pathAt);
    split.target = target.starts_with('/') ? std::string(target) : "/" + std::string(target);
    return split;
}

std::optional<WebAddress> splitHttpProxy(std::string_view text) {
    if (hasScheme(text, "http")) text.remove_prefix(7);
    else if (text.find("://") != std::string_view::npos) return std::nullopt;
    while (text.ends_with('/')) text.remove_suffix(1);
    WebAddress proxy;
    proxy.scheme = "http";
    // Set before the split, which changes the port only when the text names one.
    proxy.port = 1080;
    if (!splitAuthority(text, proxy)) return std::nullopt;
    return proxy;
}

std::string resolveReference(const WebAddress& base, std::string_view location) {
    // Escaping comes first, so each result below carries the escaped form. `base.target` is added
    // as it stands and has to be escaped already.
    std::string reference = escapeAddress(location.substr(0, location.find('#')));
    if (hasOwnScheme(reference)) return reference;
    if (reference.starts_with("//")) return base.scheme + ":" + reference;
    if (reference.starts_with('/')) return originOf(base) + reference;
    // The query is cut off before the last "/" is looked for, since it may contain slashes itself:
    // "c" against "/a/b?x=/1" gives "/a/c".
    const std::string path = base.target.substr(0, base.target.find('?'));
    if (reference.empty()) return originOf(base) + base.target;
    if (reference.starts_with('?')) return originOf(base) + path + reference;
    return originOf(base) + path.substr(0, path.rfind('/') + 1) + reference;
}

std::string basicCredentials(std::string_view user, std::string_view password) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string text = std::string(user) + ":" + std::string(password);
    std::string out;
    // Three bytes make four characters of six bits each, the high bits first: "a:b" becomes
    // "YTpi". Where one or two bytes are left, the missing ones count as zero and "=" stands in
    // the places that carry none of their bits.
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::size_t left = text.size() - i;
        const unsigned a = static_cast<unsigned char>(text[i]);
        const unsigned b = left > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
        const unsigned c = left > 2 ? static_cast<unsigned char>(text[i + 2]) : 0;
        const unsigned bits = (a << 16) | (b << 8) | c;
        out += kAlphabet[(bits >> 18) & 63];
        out += kAlphabet[(bits >> 12) & 63];
        out += left > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[bits & 63] : '=';
    }
    return out;
}

}  // namespace platform::net
