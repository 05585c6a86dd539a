/*
 * Carries out one HTTP exchange from a WebRequestArgs record and writes the answer back into it.
 * webRequest has the header block composed as text, cuts it into lines, hands them with the other
 * arguments to the platform, then reads cookies and redirect target from the raw answer headers
 * and converts the page to GBK. The record carries the state between the steps, so the raw headers
 * must be stored before they are read. The helpers work on string_view pieces of a text, which
 * must stay unchanged while its pieces are in use.
 */
#include "app/online/WebRequest.h"

#include <array>
#include <vector>

#include "app/online/RegexObject.h"
#include "app/online/SitePatterns.h"
#include "platform/kernel/codepage.h"
#include "platform/net/HttpRequest.h"

namespace sonivex {
namespace {

// Only the ASCII letters change, so comparing header names does not depend on the locale.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

bool containsNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        if (equalNoCase(text.substr(at, part.size()), part)) return true;
    }
    return false;
}

// The pieces are views into text, not copies. There is at least one piece, and a closing separator
// yields an empty last one: "a\r\nb\r\n" gives "a", "b" and "".
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    parts.push_back(text.substr(from));
    return parts;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

void removeAll(std::string& text, std::string_view part) {
    // The search resumes at the cut, so copies standing back to back all go.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

// A default line joins the block only when its test text occurs nowhere in it, in upper or lower
// case. The colon in "Accept: " keeps an "Accept-Encoding: " line from passing for it.
struct DefaultHeader {
    std::string_view test;
    std::string_view line;
    bool postOnly;
};

constexpr std::array<DefaultHeader, 6> kDefaultHeaders{{
    {"User-Agent: ", "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n", false},
    {"Accept: ", "Accept: text/html, application/xhtml+xml, */*\r\n", false},
    {"Accept-Encoding: ", "Accept-Encoding: gbk, GB2312\r\n", false},
    {"Accept-Language: ", "Accept-Language: zh-cn\r\n", false},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded\r\n", true},
    {"Cache-Control: ", "Cache-Control: no-cache\r\n", false},
}};

constexpr std::array<std::string_view, 8> kVerbs{"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};

// A "Connection: keep-alive" line is left to the platform, which keeps connections as it
// sees fit; any other connection header is sent as given.
void leaveKeepAliveToPlatform(std::string& block) {
    if (block.find("Connection") == std::string::npos) return;
    for (std::string_view line : split(block, "\r\n")) {
        // The first line that begins with "Connection" decides alone; later ones are not looked
        // at.
        if (!line.starts_with("Connection")) continue;
        const std::size_t last = line.rfind("Connection: ");
        const std::string_view value = last == std::string_view::npos ? std::string_view{} : line.substr(last + 12);
        // removeAll changes the block the pieces point into, so the loop must not go on after it;
        // the return below sees to that.
        if (value == "keep-alive") removeAll(block, "Connection: keep-alive\r\n");
        return;
    }
}

void addCookieLine(std::string& block, const std::string& cookies) {
    if (containsNoCase(block, "Cookie:") || cookies.empty()) return;
    // The leading CR LF is needed because a normalised block ends without one. If the block
    // already ends in CR LF this makes an empty line, which webRequest skips. Cookies that carry
    // their own "Cookie:" name are sent as given, so the name is not doubled.
    block += containsNoCase(cookies, "Cookie:") ? "\r\n" + cookies + "\r\n" : "\r\nCookie: " + cookies + "\r\n";
}

// The answer's header lines: its cookies appended to the received cookies, the redirect
// target into the location.
void readResponseHeaders(WebRequestArgs& args) {
    for (std::string_view line : split(args.responseHeaders, "\r\n")) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string_view::npos && line.substr(0, colon) == "Set-Cookie") {
            // The value starts after the 11 characters of "Set-Cookie:" and ends at the first ";",
            // which leaves the attributes out: "Set-Cookie: id=7; Path=/" adds "id=7; ".
            std::string_view cookie = line.substr(line.find("Set-Cookie:") + 11);
            if (line.find(';') != std::string_view::npos) cookie = cookie.substr(0, cookie.find(';'));
            args.receivedCookies += std::string(trimBlanks(cookie)) + "; ";
        }
        // With several such lines the last one stands.
        if (line.size() >= 10 && equalNoCase(line.substr(0, 10), "Location: ")) args.location = line.substr(10);
    }
    if (args.receivedCookies.ends_with("; ")) args.receivedCookies.resize(args.receivedCookies.size() - 2);
    // When no cookies were sent, args.cookies stays empty and the answer's cookies are found in
    // receivedCookies alone.
    if (args.mergeCookies && !args.cookies.empty()) mergeCookies(args.cookies, args.receivedCookies);
}

// The page as GBK: converted from the character set its head declares, unless that is GBK
// already; a charset the system does not know leaves the bytes as they are.
std::string pageAsGbk(const std::string& body) {
    RegexObject charsetTest;
    charsetTest.compile(kCharsetPattern, std::string_view(body).substr(0, 1024));
    const std::string charset = charsetTest.submatch(1, 1);
    // A page that declares no charset is passed on unconverted too.
    if (charset.empty() || charset == "gbk" || charset == "gb2312") return body;
    return platform::convertCharset(body, charset.c_str(), "GBK", true).value_or(body);
}

std::string_view failureStatus(platform::net::HttpOutcome outcome) {
    using platform::net::HttpOutcome;
    switch (outcome) {
        case HttpOutcome::BadAddress: return kStatusBadUrl;
        case HttpOutcome::NoResponse: return kStatusNoResponse;
        case HttpOutcome::TooManyRedirects: return kStatusRedirectLoop;
        case HttpOutcome::BodyTooLarge: return kStatusTooLarge;
        case HttpOutcome::ReadFailed: return kStatusReadFailed;
        // A traced request ends with an empty status text, not with an error.
        case HttpOutcome::Traced: return {};
        default: return kStatusSendFailed;
    }
}

}  // namespace

std::string_view methodVerb(int method) {
    return method >= 0 && method < static_cast<int>(kVerbs.size()) ? kVerbs[static_cast<std::size_t>(method)] : "GET";
}

std::string normaliseHeaders(std::string_view block) {
    std::string out;
    for (std::string_view line : split(block, "\r\n")) {
        const std::size_t colon = line.find(':');
        // This also drops the empty piece after a closing CR LF, which is why the result has none
        // at its end.
        if (colon == std::string_view::npos) continue;
        if (!out.empty()) out += "\r\n";
        bool wordStart = true;
        for (char c : line.substr(0, colon)) {
            // Only the first letter of a word is touched and the rest keeps its case:
            // "content-type: a" becomes "Content-Type: a". The value, from the colon on, is copied
            // unchanged.
            out += wordStart ? upperAscii(c) : c;
            wordStart = c == '-';
        }
        out.append(line.substr(colon));
    }
    return out;
}

std::string buildRequestHeaders(const WebRequestArgs& args) {
    // The caller's lines go in first, so that the test for each default finds them and the
    // caller's value wins.
    std::string block = args.extraHeaders.empty() ? std::string() : args.extraHeaders + "\r\n";
    if (args.addDefaultHeaders) {
        for (const DefaultHeader& header : kDefaultHeaders) {
            if (header.postOnly && args.method != 1) continue;
            if (!containsNoCase(block, header.test)) block += header.line;
        }
    }
    // Names are normalised before the keep-alive step because that step looks for "Connection" in
    // exactly this spelling; "connection: keep-alive" is recognised only after this line.
    if (args.normaliseHeaderNames) block = normaliseHeaders(block);
    leaveKeepAliveToPlatform(block);
    addCookieLine(block, args.cookies);
    return block;
}

// Example: sent "a=1; b=2; c=5", received "b=3; c=deleted". The received items come first, then
// a=1, because b and c are known; c=deleted is dropped in turn, so the result is "b=3; a=1". A
// deleted cookie thus takes its older value with it.
std::string mergeCookies(std::string& cookieText, std::string& receivedCookies) {
    // The blanks must go before the texts are split: the pieces below point into these two
    // strings.
    cookieText = withoutBlanks(cookieText);
    receivedCookies = withoutBlanks(receivedCookies);
    auto nameOf = [](std::string_view item) { return trimBlanks(item.substr(0, item.find('='))); };
    std::vector<std::string_view> merged;
    const std::vector<std::string_view> received = split(receivedCookies, ";");
    for (std::string_view item : received) merged.push_back(item);
    for (std::string_view item : split(cookieText, ";")) {
        bool known = false;
        for (std::string_view other : received) known = known || nameOf(other) == nameOf(item);
        if (!known) merged.push_back(item);
    }
    std::vector<std::string_view> kept;
    for (std::string_view item : merged) {
        // An empty piece (from a trailing ";") is no cookie.
        if (item.empty() || item.ends_with("=deleted")) continue;
        bool repeated = false;
        // Repeats are judged by the whole item, so two received cookies with one name but
        // different values both stay.
        for (std::string_view earlier : kept) repeated = repeated || earlier == item;
        if (!repeated) kept.push_back(item);
    }
    std::string result;
    for (std::string_view item : kept) {
        if (!result.empty()) result += "; ";
        result.append(item);
    }
    // The result is a finished copy by now. Assigning either string earlier would leave the pieces
    // in merged and kept dangling.
    receivedCookies = result;
    cookieText = result;
    return result;
}

platform::net::HttpRequest httpRequestOf(const WebRequestArgs& args, std::vector<std::string> headerLines) {
    platform::net::HttpRequest request;
    request.method = std::string(methodVerb(args.method));
    request.address = args.url;
    request.headers = std::move(headerLines);
    request.body = args.bodyBytes.empty() ? args.bodyText : args.bodyBytes;
    request.followRedirects = !args.noRedirect;
    request.user = args.user;
    request.password = args.password;
    request.proxy = args.proxy;
    request.proxyUser = args.proxyUser;
    request.proxyPassword = args.proxyPassword;
    // With timeoutSeconds 0 this gives 30000 ms, and 120000 ms for the whole request.
    request.timeoutMs = (args.timeoutSeconds > 0 ? args.timeoutSeconds : 30) * 1000L;
    request.totalTimeoutMs = request.timeoutMs * 4;
    request.maxBodyBytes = kWebResponseCap;
    return request;
}

std::string webRequest(WebRequestArgs& args) {
    const std::string block = buildRequestHeaders(args);
    std::vector<std::string> lines;
    for (std::string_view line : split(block, "\r\n")) {
        if (line.empty()) continue;
        // A line without a colon refuses the request before anything is sent. The caller's extra
        // headers can bring one this far only with normaliseHeaderNames off, since normalising
        // drops such lines.
        if (line.find(':') == std::string_view::npos) {
            args.status = kStatusHeadersRefused;
            return {};
        }
        lines.emplace_back(line);
    }
    const platform::net::HttpResponse response = platform::net::performRequest(httpRequestOf(args, std::move(lines)));
    using platform::net::HttpOutcome;
    // On these failures only the status is written; the other fields keep what the caller passed
    // in. A body that broke off goes on below, so its headers, cookies and partial page are still
    // delivered.
    if (response.outcome != HttpOutcome::Done && response.outcome != HttpOutcome::ReadFailed) {
        args.status = failureStatus(response.outcome);
        return {};
    }
    args.responseHeaders = response.rawHeaders;
    // A body that broke off keeps the read error as its status: its page is not the
    // answer the status line announced.
    args.status = response.outcome == HttpOutcome::Done ? response.status : std::string(kStatusReadFailed);
    readResponseHeaders(args);
    args.responseBytes = response.body;
    return pageAsGbk(response.body);
}

}  // namespace sonivex
