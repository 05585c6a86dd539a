#include "platform/net/FileDownload.h"

#include <algorithm>

#include "platform/kernel/codepage.h"
#include "platform/kernel/filehandle.h"
#include "platform/net/Address.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/HttpRequest.h"
#include "platform/trace.h"

namespace platform::net {

namespace {

// What the transfer's callbacks share with the task.
struct Progress {
    File* file = nullptr;
    std::atomic<std::int64_t>* done = nullptr;
    const std::atomic<bool>* stopping = nullptr;
    const TransferOptions* options = nullptr;
    CURL* curl = nullptr;
    bool sizeReported = false;
    bool writeFailed = false;
    bool tooLarge = false;
    bool stalled = false;
    std::int64_t lastDone = 0;
    curl_off_t lastByteAt = -1;  // transfer time in microseconds when a byte last came
};

// Event 3 goes out once per task, as soon as the final response announced its length;
// a redirect's own length is not the file's.
void reportSizeOnce(Progress& p) {
    if (p.sizeReported) return;
    long code = 0;
    curl::getinfo(p.curl, CURLINFO_RESPONSE_CODE, &code);
    if (code / 100 == 3) return;
    curl_off_t length = -1;
    curl::getinfo(p.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0) return;
    p.sizeReported = true;
    if (p.options->eventRoutine) p.options->eventRoutine(kTransferEventTotalSize, 0, length, 0, 0);
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& p = *static_cast<Progress*>(user);
    const std::size_t bytes = size * count;
    reportSizeOnce(p);
    const std::int64_t cap = p.options->maxBytes;
    if (cap > 0 && p.done->load() + static_cast<std::int64_t>(bytes) > cap) {
        p.tooLarge = true;
        return 0;
    }
    if (!p.file->write(std::string_view(data, bytes))) {
        p.writeFailed = true;
        return 0;
    }
    p.done->fetch_add(static_cast<std::int64_t>(bytes));
    return bytes;
}

// Ends the transfer when it is asked to stop, or when no byte has come for the receive
// time-out once connected (the connect time-out covers the time before).
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& p = *static_cast<Progress*>(user);
    if (p.stopping->load()) return 1;
    curl_off_t now = 0;
    curl::getinfo(p.curl, CURLINFO_TOTAL_TIME_T, &now);
    curl_off_t connectedAt = 0;
    curl::getinfo(p.curl, CURLINFO_CONNECT_TIME_T, &connectedAt);
    if (connectedAt <= 0) return 0;
    const std::int64_t done = p.done->load();
    if (p.lastByteAt < 0 || done != p.lastDone) {
        p.lastByteAt = std::max(now, connectedAt);
        p.lastDone = done;
        return 0;
    }
    const curl_off_t limitUs = static_cast<curl_off_t>(std::max(p.options->receiveTimeoutMs, 1)) * 1000;
    if (now - p.lastByteAt > limitUs) {
        p.stalled = true;
        return 1;
    }
    return 0;
}

void setOptions(CURL* curl, const TransferOptions& o, const std::string& address, Progress& progress) {
    curl::setopt(curl, CURLOPT_URL, address.c_str());
    curl::setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl::setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl::setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(o.connectTimeoutMs, 1)));
    curl::setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl::setopt(curl, CURLOPT_WRITEDATA, &progress);
    curl::setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl::setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl::setopt(curl, CURLOPT_XFERINFODATA, &progress);
    // No proxy unless the record names one, whatever the environment says.
    curl::setopt(curl, CURLOPT_PROXY, o.proxy.value_or("").c_str());
    // Without a referrer of its own the address up to its last "/" stands in.
    const std::string referrer = o.referrer ? gbkToUtf8(*o.referrer) : address.substr(0, address.rfind('/') + 1);
    curl::setopt(curl, CURLOPT_REFERER, referrer.c_str());
    if (o.httpsOnly) {
        curl::setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        curl::setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    // A length announced past the cap ends the transfer before any byte of it is written.
    if (o.maxBytes > 0) curl::setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBytes));
    if (o.totalTimeoutMs > 0) curl::setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(o.totalTimeoutMs));
    if (o.speedLimit > 0) curl::setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(o.speedLimit));
}

TransferFailure failureOf(CURLcode code, const Progress& progress) {
    if (progress.stalled) return TransferFailure::TimedOut;
    if (progress.tooLarge) return TransferFailure::TooLarge;
    switch (code) {
    case CURLE_FILESIZE_EXCEEDED:
        return TransferFailure::TooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return progress.options->httpsOnly ? TransferFailure::NotHttps : TransferFailure::Broken;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return TransferFailure::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return TransferFailure::Certificate;
    case CURLE_OPERATION_TIMEDOUT:
        return TransferFailure::TimedOut;
    default:
        return TransferFailure::Broken;
    }
}

}  // namespace

std::shared_ptr<DownloadTask> DownloadTask::start(const TransferOptions& options) {
    if (options.address.empty()) return nullptr;
    std::shared_ptr<DownloadTask> task(new DownloadTask(options));
    task->options_.flags |= kTransferDownloadFlag;
    task->thread_ = std::thread([raw = task.get()] { raw->run(); });
    return task;
}

DownloadTask::DownloadTask(TransferOptions options) : options_(std::move(options)) {}

DownloadTask::~DownloadTask() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

void DownloadTask::stop() {
    stopping_ = true;
    for (int waited = 0; waited < options_.stopWaitMs && !finished_; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TransferResult DownloadTask::result() const {
    if (!finished_.load(std::memory_order_acquire)) return {};
    return result_;
}

void DownloadTask::run() {
    TransferResult result;
    const std::string address = escapeAddress(gbkToUtf8(options_.address));
    if (trace::record(kTraceHttpRequest, "GET " + options_.address)) {
        result.outcome = TransferOutcome::Traced;
    } else if (!isWebAddress(address)) {
        result.outcome = TransferOutcome::BadAddress;
    } else if (auto file = File::open(options_.localPath, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS); !file) {
        result.outcome = TransferOutcome::NoFile;
    } else {
        CurlTransfer transfer;
        CURL* curl = transfer.handle();
        Progress progress{&*file, &done_, &stopping_, &options_, curl};
        CURLcode code = CURLE_FAILED_INIT;
        if (curl != nullptr) {
            setOptions(curl, options_, address, progress);
            code = curl::perform(curl);
            long status = 0;
            curl::getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            curl_off_t length = -1;
            curl::getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            result.statusCode = static_cast<int>(status);
            result.announced = length;
        }
        file->flush();
        file->close();
        result.received = done_.load();
        if (code == CURLE_OK) {
            result.outcome = TransferOutcome::Done;
        } else if (progress.writeFailed) {
            result.outcome = TransferOutcome::NoFile;
        } else if (stopping_ && !progress.stalled) {
            result.outcome = TransferOutcome::Stopped;
        } else {
            result.outcome = TransferOutcome::Failed;
            result.failure = failureOf(code, progress);
            result.error = progress.stalled ? "no data within the receive time-out" : curl::errorText(code);
        }
    }
    result_ = std::move(result);
    finished_.store(true, std::memory_order_release);
    if (options_.eventRoutine) options_.eventRoutine(kTransferEventFinished, 0, 0, 0, 0);
}

}  // namespace platform::net
