// Web addresses as the platform hands them to its HTTP carriers (Transfer.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

// Does the text start with "http://" or "https://" (any case)?
bool isWebAddress(std::string_view text);
// Does the text start with this scheme and "://" (scheme in lower case, text in any case)?
bool hasScheme(std::string_view text, std::string_view scheme);

// An address as curl takes it: bytes outside printable ASCII and spaces percent-encoded.
std::string escapeAddress(std::string_view utf8Address);

// An escaped address split as an HTTP client sends it.
struct WebAddress {
    std::string scheme;          // "http" or "https", in lower case
    std::string host;            // a name or an IP address (an IPv6 one without its brackets)
    int port = 0;                // the scheme's own when the address names none
    std::string target;          // path and query; "/" when the path is empty; no fragment
    std::string user, password;  // from "user:password@" before the host, percent-decoded

    // The host as the Host header and an absolute-form request name it: an IPv6 address in
    // brackets, and the port unless it is the scheme's own.
    std::string authority() const;
    bool sameOrigin(const WebAddress& other) const;
};

// Nothing when the text is no http or https address with a host and a valid port.
std::optional<WebAddress> splitWebAddress(std::string_view address);

// A proxy as the transfers name it: "host:port", or "http://host:port", either with
// "user:password@" before the host; port 1080 when none is given. Nothing for a proxy of
// another scheme or out of form.
std::optional<WebAddress> splitHttpProxy(std::string_view text);

// The address a redirect's Location names, read against the address that answered:
// absolute, scheme-relative ("//host/path"), a path from the root, a query, or a path
// beside the answering one. Escaped as escapeAddress does, without its fragment.
std::string resolveReference(const WebAddress& base, std::string_view location);

// The value of a hexadecimal digit; -1 for any other character.
int hexDigitValue(char c);
// A port's digits as its number (1-65535); -1 for anything else.
int portNumber(std::string_view text);

// "user:password" as basic credentials take it (base64).
std::string basicCredentials(std::string_view user, std::string_view password);

}  // namespace platform::net
