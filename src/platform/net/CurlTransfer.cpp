#include "platform/net/CurlTransfer.h"

#include <strings.h>

#include <algorithm>
#include <exception>
#include <new>

#include "platform/net/ConnectTo.h"

namespace platform::net {
namespace {

// What curl's callbacks share with the transfer.
struct Received {
    const TransferRequest* request = nullptr;
    const TransferEvents* events = nullptr;
    CURL* curl = nullptr;
    ResponseHead head;
    bool headersEnded = false;
    bool tooLarge = false;
    bool refused = false;
    bool stalled = false;
    bool outOfMemory = false;
    std::exception_ptr thrown;  // thrown by a callback, thrown again once curl has returned
    std::int64_t bodyBytes = 0;
    std::int64_t movedBytes = 0;      // header and body bytes, for the stall bound
    std::int64_t lastMoved = 0;
    curl_off_t lastMovedAt = -1;  // transfer time in microseconds when a byte last came
};

// Headers of every response of the transfer arrive here, redirects and "100 Continue"
// included: a status line starts the block afresh, so the final response's block is left.
size_t keepHeader(Received* received, char* data, size_t size, size_t count) {
    const std::string_view line(data, size * count);
    received->movedBytes += static_cast<std::int64_t>(line.size());
    if (line.starts_with("HTTP/")) {
        received->head.rawHeaders.clear();
        received->headersEnded = false;
    }
    // Trailers of a chunked body come here too, after the head's end: they are not the head.
    if (!received->headersEnded) received->head.rawHeaders.append(line);
    if (line == "\r\n" || line == "\n") received->headersEnded = true;
    return size * count;
}

size_t passBody(Received* received, char* data, size_t size, size_t count) {
    const std::int64_t bytes = static_cast<std::int64_t>(size * count);
    received->movedBytes += bytes;
    if (received->bodyBytes == 0) {
        // The first body bytes come from the final response (redirect bodies are not
        // written), so its status and length are the transfer's.
        long status = 0;
        curl::getinfo(received->curl, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl::getinfo(received->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        received->head.status = static_cast<int>(status);
        received->head.contentLength = length;
    }
    const std::int64_t cap = received->request->maxBodyBytes;
    if (cap > 0 && received->bodyBytes + bytes > cap) {
        received->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    received->bodyBytes += bytes;
    const auto& sink = received->events->onBody;
    if (sink && !sink(received->head, std::string_view(data, static_cast<std::size_t>(bytes)))) {
        received->refused = true;
        return 0;
    }
    return size * count;
}

// Curl asks this while the transfer runs, also while it connects; non-zero aborts it. The
// stall bound counts from the connection, as the own client's does.
int checkProgress(Received& received) {
    if (received.events->cancelled && received.events->cancelled()) return 1;
    const long stallMs = received.request->stallTimeoutMs;
    if (stallMs <= 0) return 0;
    curl_off_t now = 0, connectedAt = 0;
    curl::getinfo(received.curl, CURLINFO_TOTAL_TIME_T, &now);
    curl::getinfo(received.curl, CURLINFO_CONNECT_TIME_T, &connectedAt);
    if (connectedAt <= 0) return 0;
    if (received.lastMovedAt < 0 || received.movedBytes != received.lastMoved) {
        received.lastMovedAt = std::max(now, connectedAt);
        received.lastMoved = received.movedBytes;
        return 0;
    }
    received.stalled = now - received.lastMovedAt > static_cast<curl_off_t>(stallMs) * 1000;
    return received.stalled ? 1 : 0;
}

// Every callback of the program runs inside libcurl's C frames, which no exception may
// cross: this is where they meet. Memory that runs out in one (a header line or a body
// block kept, the caller's own sink) ends the transfer as OutOfMemory with what came
// before; any other exception ends it too and is thrown again once curl has returned.
template <typename Result, typename Step>
Result guarded(void* user, Result abort, Step step) {
    auto* received = static_cast<Received*>(user);
    try {
        return step(received);
    } catch (const std::bad_alloc&) {
        received->outOfMemory = true;
    } catch (...) {
        received->thrown = std::current_exception();
    }
    return abort;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    // A count other than the one given ends the transfer with a write error.
    return guarded(user, size_t{0}, [&](Received* received) { return keepHeader(received, data, size, count); });
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    return guarded(user, size_t{0}, [&](Received* received) { return passBody(received, data, size, count); });
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return guarded(user, 1, [](Received* received) { return checkProgress(*received); });
}

bool hasHeader(const std::vector<std::string>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() > name.size() && line[name.size()] == ':' &&
               strncasecmp(line.data(), name.data(), name.size()) == 0;
    });
}

// The header list curl sends: the caller's lines, and an empty "Name:" for each header
// curl would add by itself (so only what the caller asked for goes out, besides Host).
curl_slist* headerList(const TransferRequest& request) {
    curl_slist* list = nullptr;
    for (const std::string& line : request.headers) list = curl::slistAppend(list, line.c_str());
    if (!hasHeader(request.headers, "Accept")) list = curl::slistAppend(list, "Accept:");
    if (request.sendsBody && !hasHeader(request.headers, "Content-Type")) list = curl::slistAppend(list, "Content-Type:");
    list = curl::slistAppend(list, "Expect:");
    return list;
}

void setMethodAndBody(CURL* curl, const TransferRequest& request) {
    if (request.method == "HEAD") {
        curl::setopt(curl, CURLOPT_NOBODY, 1L);
        return;
    }
    if (request.sendsBody) {
        curl::setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl::setopt(curl, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
        // A POST answered by 301, 302 or 303 is followed by a GET, as browsers do.
    }
    if (request.method != "GET" && request.method != "POST") {
        curl::setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET" && request.sendsBody) {
        curl::setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
    }
}

void setCredentials(CURL* curl, const TransferRequest& request) {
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

void setLimits(CURL* curl, const TransferRequest& request) {
    curl::setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::max(request.connectTimeoutMs, 1L));
    if (request.totalTimeoutMs > 0) curl::setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // An announced length above the cap is refused before the body is read.
    if (request.maxBodyBytes > 0)
        curl::setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    if (request.maxBytesPerSecond > 0)
        curl::setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(request.maxBytesPerSecond));
    curl::setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl::setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    if (request.httpsOnly) {
        curl::setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        curl::setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    if (request.failOnErrorStatus) curl::setopt(curl, CURLOPT_FAILONERROR, 1L);
}

TransferEnd endOf(CURLcode code, const Received& received) {
    if (received.outOfMemory) return TransferEnd::OutOfMemory;
    if (received.stalled) return TransferEnd::TimedOut;
    if (received.tooLarge) return TransferEnd::TooLarge;
    if (received.refused) return TransferEnd::Refused;
    switch (code) {
        case CURLE_OK: return TransferEnd::Done;
        case CURLE_ABORTED_BY_CALLBACK: return TransferEnd::Cancelled;
        case CURLE_FILESIZE_EXCEEDED: return TransferEnd::TooLarge;
        case CURLE_TOO_MANY_REDIRECTS: return TransferEnd::TooManyRedirects;
        case CURLE_HTTP_RETURNED_ERROR: return TransferEnd::ErrorStatus;
        case CURLE_URL_MALFORMAT: return TransferEnd::BadAddress;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return received.request->httpsOnly ? TransferEnd::NotHttps : TransferEnd::BadAddress;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return TransferEnd::Unreachable;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR: return TransferEnd::Certificate;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SEND_ERROR: return TransferEnd::SendFailed;
        case CURLE_OPERATION_TIMEDOUT: return TransferEnd::TimedOut;
        default: return received.headersEnded ? TransferEnd::Broken : TransferEnd::NoResponse;
    }
}

}  // namespace

CurlTransfer::CurlTransfer() {
    curl_ = curl::easyInit();
    if (curl_ == nullptr) return;
    for (const std::string& entry : connectTo()) connectTo_ = curl::slistAppend(connectTo_, entry.c_str());
    curl::setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl::setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl::setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl::setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl::setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    if (connectTo_ != nullptr) curl::setopt(curl_, CURLOPT_CONNECT_TO, connectTo_);
    if (const std::string trusted = trustedCertificates(); !trusted.empty())
        curl::setopt(curl_, CURLOPT_CAINFO, trusted.c_str());
}

CurlTransfer::~CurlTransfer() {
    if (curl_ != nullptr) curl::easyCleanup(curl_);
    curl::slistFreeAll(connectTo_);
}

TransferReport carryOverCurl(const TransferRequest& request, const TransferEvents& events) {
    TransferReport report;
    CurlTransfer transfer;
    CURL* curl = transfer.handle();
    if (curl == nullptr) {
        report.end = TransferEnd::Unreachable;
        report.error = curl::errorText(CURLE_FAILED_INIT);
        return report;
    }
    Received received;
    received.request = &request;
    received.events = &events;
    received.curl = curl;
    curl_slist* headers = headerList(request);
    curl::setopt(curl, CURLOPT_URL, request.address.c_str());
    curl::setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl::setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl::setopt(curl, CURLOPT_HEADERDATA, &received);
    curl::setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl::setopt(curl, CURLOPT_WRITEDATA, &received);
    curl::setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl::setopt(curl, CURLOPT_XFERINFODATA, &received);
    curl::setopt(curl, CURLOPT_NOPROGRESS, 0L);
    setMethodAndBody(curl, request);
    setCredentials(curl, request);
    setLimits(curl, request);

    const CURLcode code = curl::perform(curl);
    curl::slistFreeAll(headers);
    if (received.thrown) std::rethrow_exception(received.thrown);
    report.end = endOf(code, received);
    report.headReceived = received.headersEnded;
    long status = 0;
    curl::getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl::getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    report.head = {static_cast<int>(status), std::move(received.head.rawHeaders), length};
    if (received.outOfMemory) report.error = kOutOfMemoryError;
    else if (report.end != TransferEnd::Done)
        report.error = received.stalled ? "no data within the time-out" : curl::errorText(code);
    return report;
}

}  // namespace platform::net
