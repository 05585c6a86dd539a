#include "platform/net/HttpRequest.h"

#include <strings.h>

#include "platform/kernel/codepage.h"
#include "platform/net/Address.h"
#include "platform/net/CurlTransfer.h"
#include "platform/trace.h"

namespace platform::net {
namespace {

struct Received {
    const HttpRequest* request = nullptr;
    std::size_t bodyBytes = 0;
    std::string headers;
    std::string body;
    std::size_t maxBodyBytes = 0;
    bool tooLarge = false;
    bool headersEnded = false;
};

// Headers of every response of the request arrive here, redirects and "100 Continue"
// included: a status line starts the block afresh, so the final response's block is left.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        received->headers.clear();
        received->headersEnded = false;
    }
    received->headers.append(line);
    if (line == "\r\n" || line == "\n") received->headersEnded = true;
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const size_t bytes = size * count;
    if (received->bodyBytes + bytes > received->maxBodyBytes) {
        received->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    received->bodyBytes += bytes;
    const auto& sink = received->request->bodySink;
    if (!sink) {
        received->body.append(data, bytes);
    } else if (!sink(received->headers, std::string_view(data, bytes))) {
        return 0;
    }
    return bytes;
}

bool hasHeader(const std::vector<std::string>& lines, std::string_view name) {
    for (const std::string& line : lines) {
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.data(), name.data(), name.size()) == 0) {
            return true;
        }
    }
    return false;
}

// The header list curl sends: the caller's lines, and an empty "Name:" for each header
// curl would add by itself (so only what the caller asked for goes out, besides Host).
curl_slist* headerList(const HttpRequest& request, bool sendsBody) {
    curl_slist* list = nullptr;
    for (const std::string& line : request.headers) list = curl::slistAppend(list, line.c_str());
    if (!hasHeader(request.headers, "Accept")) list = curl::slistAppend(list, "Accept:");
    if (sendsBody && !hasHeader(request.headers, "Content-Type")) list = curl::slistAppend(list, "Content-Type:");
    list = curl::slistAppend(list, "Expect:");
    return list;
}

void setMethodAndBody(CURL* curl, const HttpRequest& request) {
    if (request.method == "HEAD") {
        curl::setopt(curl, CURLOPT_NOBODY, 1L);
        return;
    }
    if (!request.body.empty() || request.method == "POST") {
        curl::setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl::setopt(curl, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        // A POST answered by 301, 302 or 303 is followed by a GET, as browsers do.
    }
    if (request.method != "GET" && request.method != "POST") {
        curl::setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET" && !request.body.empty()) {
        curl::setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
    }
}

void setCredentials(CURL* curl, const HttpRequest& request) {
    if (!request.user.empty() && !request.password.empty()) {
        curl::setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl::setopt(curl, CURLOPT_USERNAME, request.user.c_str());
        curl::setopt(curl, CURLOPT_PASSWORD, request.password.c_str());
    }
    // An empty proxy text switches off proxies named by the environment as well.
    curl::setopt(curl, CURLOPT_PROXY, request.proxy.c_str());
    if (!request.proxyUser.empty() && !request.proxyPassword.empty()) {
        curl::setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl::setopt(curl, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
        curl::setopt(curl, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
    }
}

void setLimits(CURL* curl, const HttpRequest& request) {
    const long timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : 30000;
    curl::setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // No byte for the time-out ends the request, while headers or body are awaited.
    curl::setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl::setopt(curl, CURLOPT_LOW_SPEED_TIME, (timeoutMs + 999) / 1000);
    if (request.totalTimeoutMs > 0) curl::setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // An announced length above the cap is refused before the body is read.
    curl::setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl::setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl::setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
}

// Curl asks this while the transfer runs, also while it connects; non-zero aborts it.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* request = static_cast<const HttpRequest*>(user);
    return request->cancelled() ? 1 : 0;
}

void setCancel(CURL* curl, const HttpRequest& request) {
    if (!request.cancelled) return;
    curl::setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl::setopt(curl, CURLOPT_XFERINFODATA, &request);
    curl::setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

HttpOutcome outcomeOf(CURLcode code, const Received& received) {
    if (code == CURLE_OK) return HttpOutcome::Done;
    if (code == CURLE_ABORTED_BY_CALLBACK) return HttpOutcome::Cancelled;
    if (received.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return HttpOutcome::BodyTooLarge;
    if (code == CURLE_TOO_MANY_REDIRECTS) return HttpOutcome::TooManyRedirects;
    if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) return HttpOutcome::BadAddress;
    if (received.headersEnded) return HttpOutcome::ReadFailed;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SEND_ERROR:
            return HttpOutcome::NotSent;
        default:
            return HttpOutcome::NoResponse;
    }
}

std::string statusLineOf(const std::string& headers) {
    const std::size_t end = headers.find("\r\n");
    return headers.substr(0, end == std::string::npos ? headers.find('\n') : end);
}

}  // namespace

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
    if (trace::record(kTraceHttpRequest, request.method + " " + request.address)) {
        response.outcome = HttpOutcome::Traced;
        return response;
    }
    if (request.cancelled && request.cancelled()) {
        response.outcome = HttpOutcome::Cancelled;
        return response;
    }
    const std::string address = escapeAddress(gbkToUtf8(request.address));
    if (!isWebAddress(address)) {
        response.outcome = HttpOutcome::BadAddress;
        return response;
    }
    CurlTransfer transfer;
    CURL* curl = transfer.handle();
    if (curl == nullptr) return response;

    Received received;
    received.request = &request;
    received.maxBodyBytes = request.maxBodyBytes;
    const bool sendsBody = !request.body.empty() || request.method == "POST";
    curl_slist* headers = headerList(request, sendsBody);
    curl::setopt(curl, CURLOPT_URL, address.c_str());
    curl::setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl::setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl::setopt(curl, CURLOPT_HEADERDATA, &received);
    curl::setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl::setopt(curl, CURLOPT_WRITEDATA, &received);
    setMethodAndBody(curl, request);
    setCredentials(curl, request);
    setLimits(curl, request);
    setCancel(curl, request);

    const CURLcode code = curl::perform(curl);
    curl::slistFreeAll(headers);
    response.outcome = outcomeOf(code, received);
    if (received.headersEnded) {
        response.rawHeaders = std::move(received.headers);
        response.status = statusTextOf(statusLineOf(response.rawHeaders));
    }
    response.body = std::move(received.body);
    return response;
}

}  // namespace platform::net
