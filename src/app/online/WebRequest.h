// webRequest: the program's one general HTTP request routine. One call makes one request
// from start to end on the caller's thread: it completes and tidies the header block,
// sends the request, reads the whole answer (up to kWebResponseCap bytes), collects the
// cookies and the redirect target the answer carries, and returns the body as GBK text,
// converted from the character set the page declares in its first 1024 bytes.
//
// The arguments are one record whose defaults are the ones every caller of the program
// leaves in place (GET, default headers, redirects followed, 30-second time-outs). The
// in/out and out fields are written back into the record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpRequest.h"

namespace sonivex {

// The most body bytes a request reads; a larger answer ends with kStatusTooLarge.
inline constexpr std::size_t kWebResponseCap = 8u << 20;

struct WebRequestArgs {
    std::string url;                  // absolute, with scheme, host, optional port, path and query
    int method = 0;                   // 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT; else GET
    std::string bodyText;             // sent as its GBK bytes when bodyBytes is empty
    std::string cookies;              // in/out: "name=value; ..." to send; the merged cookies after the answer
    std::string receivedCookies;      // in/out: the answer's cookies are appended
    std::string extraHeaders;         // the caller's header lines, separated by CR LF
    std::string responseHeaders;      // out: the raw header block of the answer, status line first
    bool noRedirect = false;
    std::string user, password;       // basic credentials, used when both are given
    std::string proxy;                // "host:port"; empty: no proxy
    std::string proxyUser, proxyPassword;
    int timeoutSeconds = 0;           // 0 or less: 30
    std::string location;             // out: the target of a "Location: " header
    std::string status;               // out: "200 OK", or the error text of the step that failed
    std::string responseBytes;        // out: the body exactly as received
    bool mergeCookies = true;
    bool addDefaultHeaders = true;
    std::string bodyBytes;            // sent in place of bodyText when non-empty
    bool normaliseHeaderNames = true;
};

// Error status texts.
inline constexpr std::string_view kStatusBadUrl = "701 解析URL地址失败!";
inline constexpr std::string_view kStatusHeadersRefused = "710 设置协议头失败!";
inline constexpr std::string_view kStatusSendFailed = "711 发送请求失败!";
inline constexpr std::string_view kStatusNoResponse = "712 服务器未响应!";
inline constexpr std::string_view kStatusReadFailed = "713 读取数据失败!";
inline constexpr std::string_view kStatusRedirectLoop = "714 重定向次数过多!";
inline constexpr std::string_view kStatusTooLarge = "715 响应数据超过上限!";

// The body as GBK text; "" when the request failed before a usable answer arrived.
std::string webRequest(WebRequestArgs& args);

// The verb of a method number ("GET" for a number outside the table).
std::string_view methodVerb(int method);

// The header block the request sends: the extra headers, the default headers the block
// lacks, names normalised, keep-alive left to the platform and the cookie line added.
std::string buildRequestHeaders(const WebRequestArgs& args);

// The platform request for the arguments and the header block's lines: the verb, the
// body (bytes before text), redirects, credentials, proxy, time-outs (a whole request may
// take four time-outs) and the response cap.
platform::net::HttpRequest httpRequestOf(const WebRequestArgs& args, std::vector<std::string> headerLines);

// Every header name's "-"-separated words with their first letter upper-cased; lines
// without ":" dropped; lines joined by CR LF with none at the end.
std::string normaliseHeaders(std::string_view block);

// The answer's cookies first, then the cookies sent whose names the answer did not carry,
// without "=deleted" ones and without repeats; both arguments lose their blanks and the
// cookie text receives the result as well.
std::string mergeCookies(std::string& cookieText, std::string& receivedCookies);

}  // namespace sonivex
