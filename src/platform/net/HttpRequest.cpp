/*
 * Runs one request by turning an HttpRequest into a TransferRequest, handing it to runTransfer and
 * turning the report back into an HttpResponse. performRequest leads: the trace seam, the cancel
 * test and the address check may each end the request before a transfer starts. Body bytes come
 * back through the onBody callback, to the caller's sink or into a local string, while the head
 * comes with the report. outcomeOf then reduces the way the transfer ended to the caller's
 * outcome.
 */
#include "platform/net/HttpRequest.h"

#include "platform/kernel/codepage.h"
#include "platform/net/Address.h"
#include "platform/net/Transfer.h"
#include "platform/trace.h"

namespace platform::net {
namespace {

// The ends in the first switch mean the same at whatever stage they come. The others depend on
// whether a head arrived: Broken gives ReadFailed with one and NoResponse without.
HttpOutcome outcomeOf(const TransferReport& report) {
    switch (report.end) {
        case TransferEnd::Done: return HttpOutcome::Done;
        case TransferEnd::Cancelled: return HttpOutcome::Cancelled;
        case TransferEnd::TooLarge: return HttpOutcome::BodyTooLarge;
        case TransferEnd::TooManyRedirects: return HttpOutcome::TooManyRedirects;
        case TransferEnd::BadAddress:
        case TransferEnd::NotHttps: return HttpOutcome::BadAddress;
        default: break;
    }
    if (report.headReceived) return HttpOutcome::ReadFailed;
    switch (report.end) {
        case TransferEnd::Unreachable:
        case TransferEnd::Certificate:
        case TransferEnd::SendFailed: return HttpOutcome::NotSent;
        default: return HttpOutcome::NoResponse;
    }
}

TransferRequest transferOf(const HttpRequest& request, std::string address) {
    TransferRequest transfer;
    transfer.method = request.method;
    transfer.address = std::move(address);
    transfer.headers = request.headers;
    transfer.body = request.body;
    // An empty POST counts as sending a body, an empty PUT does not, and a HEAD sends none even if
    // the caller gave one.
    transfer.sendsBody = request.method != "HEAD" && (!request.body.empty() || request.method == "POST");
    transfer.followRedirects = request.followRedirects;
    transfer.maxRedirects = request.maxRedirects;
    transfer.user = request.user;
    transfer.password = request.password;
    transfer.proxy = request.proxy;
    transfer.proxyUser = request.proxyUser;
    transfer.proxyPassword = request.proxyPassword;
    const long timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : 30000;
    // The one time-out bounds the connection, and any wait for a byte after it.
    transfer.connectTimeoutMs = timeoutMs;
    transfer.stallTimeoutMs = timeoutMs;
    transfer.totalTimeoutMs = request.totalTimeoutMs > 0 ? request.totalTimeoutMs : 0;
    transfer.maxBodyBytes = static_cast<std::int64_t>(request.maxBodyBytes);
    return transfer;
}

// Cuts before the first CR LF, or before the first LF when there is no CR LF; with neither, the
// whole text is returned.
std::string statusLineOf(const std::string& headers) {
    const std::size_t end = headers.find("\r\n");
    return headers.substr(0, end == std::string::npos ? headers.find('\n') : end);
}

}  // namespace

// The line end must go before the blanks, which stand in front of it: "HTTP/2 200 " with CR LF
// loses first the CR LF, then the blank, and gives "200". Text without "HTTP/" or without a blank
// inside gives an empty string.
std::string statusTextOf(std::string_view statusLine) {
    if (statusLine.ends_with("\r\n")) statusLine.remove_suffix(2);
    // An HTTP/2 status line has no reason phrase; curl writes it with a blank after the code.
    while (statusLine.ends_with(' ')) statusLine.remove_suffix(1);
    const std::size_t space = statusLine.find(' ');
    if (!statusLine.starts_with("HTTP/") || space == std::string_view::npos) return {};
    return std::string(statusLine.substr(space + 1));
}

HttpResponse performRequest(const HttpRequest& request) {
    HttpResponse response;
    // Asked before the address is checked, so a recorded request answers Traced even when its
    // address is a bad one.
    if (trace::record(kTraceHttpRequest, request.method + " " + request.address)) {
        response.outcome = HttpOutcome::Traced;
        return response;
    }
    if (request.cancelled && request.cancelled()) {
        response.outcome = HttpOutcome::Cancelled;
        return response;
    }
    // The conversion comes first because escaping has to work on the UTF-8 bytes, not on the GBK
    // ones.
    const std::string address = escapeAddress(gbkToUtf8(request.address));
    if (!isWebAddress(address)) {
        response.outcome = HttpOutcome::BadAddress;
        return response;
    }
    std::string body;
    TransferEvents events;
    events.cancelled = request.cancelled;
    // The lambda refers to the local body and to the caller's request, so it must not be called
    // after this function returns. Answering true lets the transfer go on; a sink's own answer is
    // passed through.
    events.onBody = [&](const ResponseHead& head, std::string_view bytes) {
        if (!request.bodySink) {
            body.append(bytes);
            return true;
        }
        return request.bodySink(head.rawHeaders, bytes);
    };
    TransferReport report = runTransfer(transferOf(request, address), events);
    response.outcome = outcomeOf(report);
    // The head and the body are handed over whatever the outcome, so a ReadFailed still carries
    // its status and the bytes that came.
    if (report.headReceived) {
        response.rawHeaders = std::move(report.head.rawHeaders);
        // Read from the response, since the report's header block has just been moved away.
        response.status = statusTextOf(statusLineOf(response.rawHeaders));
    }
    response.body = std::move(body);
    return response;
}

}  // namespace platform::net
