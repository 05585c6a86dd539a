// What one HTTP transfer is asked to do, what it hands on as it runs and how it ended: the
// terms shared by the transfer face (Transfer.h) and its two carriers, the own client
// (HttpClient.h) and libcurl (CurlTransfer.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

struct TransferRequest {
    std::string method = "GET";        // "HEAD" reads no body
    std::string address;               // UTF-8, escaped as escapeAddress does
    std::vector<std::string> headers;  // "Name: value" lines, sent in this order; "Name:" alone sends nothing
    std::string body;
    bool sendsBody = false;  // the body and its Content-Length go out, even when empty
    bool followRedirects = true;
    int maxRedirects = 10;
    bool httpsOnly = false;                // the address and every redirect must be https
    std::string user, password;            // basic credentials, used when both are given
    std::string proxy;                     // "host:port" or "scheme://host:port"; empty: none, whatever the environment says
    std::string proxyUser, proxyPassword;  // basic credentials for the proxy
    long connectTimeoutMs = 30000;         // name resolution and connection
    long stallTimeoutMs = 0;               // once connected, no byte for this long ends it (0: no bound)
    long totalTimeoutMs = 0;               // the whole transfer, redirects included (0: no bound)
    std::int64_t maxBodyBytes = 0;         // the body, announced or arriving (0: any length)
    std::int64_t maxBytesPerSecond = 0;    // 0: as fast as it comes
    bool failOnErrorStatus = false;        // a final status of 400 or more ends it before its body
};

// The final response's head.
struct ResponseHead {
    int status = 0;            // 0 without a response
    std::string rawHeaders;    // as received, status line first, ended by its empty line
    std::int64_t contentLength = -1;  // -1 when none was announced
};

struct TransferEvents {
    // The final response's body, block by block, with its head; false ends the transfer
    // (Refused).
    std::function<bool(const ResponseHead& head, std::string_view bytes)> onBody;
    // Asked while the transfer runs, at least about once a second, also while it connects
    // or waits; true ends it at once (Cancelled).
    std::function<bool()> cancelled;
};

enum class TransferEnd {
    Done,              // the final response arrived whole
    BadAddress,        // no address the carrier can split, or a redirect to another scheme
    NotHttps,          // https only, and the address or a redirect was not https
    Unreachable,       // the name did not resolve, or the connection was refused
    Certificate,       // the server's certificate was not trusted
    SendFailed,        // connected, but the request could not be sent (or TLS failed)
    NoResponse,        // sent, but no readable response head came
    TimedOut,          // a time-out passed (connect, stall or total)
    TooManyRedirects,  // redirects went on past maxRedirects
    TooLarge,          // the body, announced or arriving, passed maxBodyBytes
    ErrorStatus,       // failOnErrorStatus, and the final status was 400 or more
    Refused,           // onBody answered false
    Cancelled,         // cancelled answered true
    Broken,            // the body broke off or was out of form
    OutOfMemory,       // memory ran out for what arrived: what came before was handed on
};

// The error of a transfer that ended OutOfMemory.
inline constexpr const char* kOutOfMemoryError = "no memory was left for what arrived";

struct TransferReport {
    TransferEnd end = TransferEnd::NoResponse;
    ResponseHead head;          // the final response's; what arrived of it
    bool headReceived = false;  // the final response's head arrived whole
    std::string error;          // the reason in words, when not Done
};

}  // namespace platform::net
