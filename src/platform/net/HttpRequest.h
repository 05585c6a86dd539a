// One HTTP request from start to end, the face the program's request routine stands on;
// Transfer.h says what carries it (the own client for http://, libcurl for https://).
// The caller gives the method, the address (program text, GBK), the header lines and the
// body; the answer is the final response's raw header block and its body.
// Nothing is kept between calls: no connection, no cookie store (cookies travel only in
// the caller's header lines).
//
// Every request is offered to the trace seam first; while tracing records, the request
// is recorded as "METHOD address" and not made.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

inline constexpr std::string_view kTraceHttpRequest = "http-request";

struct HttpRequest {
    std::string method = "GET";
    std::string address;               // GBK; non-ASCII bytes go out as UTF-8, percent-encoded
    std::vector<std::string> headers;  // "Name: value" lines, sent in this order, as given
    std::string body;                  // sent when non-empty; a POST always sends its length
    bool followRedirects = true;
    int maxRedirects = 10;
    std::string user, password;            // basic credentials, used when both are given
    std::string proxy;                     // "host:port"; empty: no proxy, whatever the environment says
    std::string proxyUser, proxyPassword;  // basic credentials for the proxy
    long timeoutMs = 30000;                // resolve and connect, and the longest wait for a byte
    long totalTimeoutMs = 120000;          // the whole request, so that a trickle cannot hold it forever
    std::size_t maxBodyBytes = 16u << 20;

    // Streaming, for bodies that go to a file as they arrive. With a sink the body is handed
    // to it block by block and stays out of the response; each call also gets the final
    // response's header block, complete by the first byte of the body. A sink answering
    // false ends the transfer (ReadFailed once headers arrived).
    std::function<bool(std::string_view rawHeaders, std::string_view bytes)> bodySink;
    // Asked on the request's thread while it runs (at least about once a second, also while
    // it connects or waits); true ends the request at once with HttpOutcome::Cancelled.
    // A worker whose result is no longer wanted stops this way instead of being killed.
    std::function<bool()> cancelled;
};

// Where a request ended. The order follows the request's road: a later stage means more of
// the answer arrived (Cancelled, which may end it anywhere, stands outside that order).
enum class HttpOutcome {
    Done,              // the whole answer arrived
    Traced,            // recorded by the trace seam, not made
    BadAddress,        // the address is no http or https address with a host
    NotSent,           // no connection (name, refused, certificate, time-out) or sending failed
    NoResponse,        // connected, but no response header arrived
    TooManyRedirects,  // redirects went on past maxRedirects (a loop)
    BodyTooLarge,      // the body (announced or arriving) passed maxBodyBytes
    ReadFailed,        // the headers arrived, the body broke off (stall, reset, time-out)
    Cancelled,         // HttpRequest::cancelled answered true: ended wherever it was
};

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::NotSent;
    // The final response's header block as received, status line first, every line ended by
    // CR LF and the block by an empty line; empty when no response header arrived.
    std::string rawHeaders;
    // The status line's code and reason phrase ("200 OK", "302 Found"), for HTTP/1.x and
    // HTTP/2 alike; empty without a response.
    std::string status;
    std::string body;  // the bytes as received (what arrived before a failure)
};

HttpResponse performRequest(const HttpRequest& request);

// The status line's text after the protocol: "HTTP/1.1 200 OK" and "HTTP/2 200" give
// "200 OK" and "200". A line ended by CR LF loses it, and blanks at its end.
std::string statusTextOf(std::string_view statusLine);

}  // namespace platform::net
