/*
 * Fetches one address into one local file on a thread the task owns. start() copies the options
 * and launches run(), which turns them into a TransferRequest, streams each body block to the file
 * and sorts the transfer's end into an outcome. Other threads meet the running task through three
 * atomics: the byte count, the stop request and the finished flag. result_ itself has no lock, so
 * it is written before finished_ is set and read only after.
 */
#include "platform/net/FileDownload.h"

#include <algorithm>

#include "platform/kernel/codepage.h"
#include "platform/kernel/filehandle.h"
#include "platform/net/Address.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Transfer.h"
#include "platform/trace.h"

namespace platform::net {

namespace {

// Ends without a reason of their own, such as TooManyRedirects or NoResponse, count as Broken.
TransferFailure failureOf(TransferEnd end) {
    switch (end) {
        case TransferEnd::Unreachable: return TransferFailure::Connect;
        case TransferEnd::Certificate: return TransferFailure::Certificate;
        case TransferEnd::TimedOut: return TransferFailure::TimedOut;
        case TransferEnd::TooLarge: return TransferFailure::TooLarge;
        case TransferEnd::NotHttps: return TransferFailure::NotHttps;
        default: return TransferFailure::Broken;
    }
}

TransferRequest transferOf(const TransferOptions& o, const std::string& address) {
    TransferRequest transfer;
    transfer.address = address;
    // Without a referrer of its own the address up to its last "/" stands in.
    const std::string referrer = o.referrer ? gbkToUtf8(*o.referrer) : address.substr(0, address.rfind('/') + 1);
    transfer.headers = {"Accept: */*"};
    if (!referrer.empty()) transfer.headers.push_back("Referer: " + referrer);
    transfer.maxRedirects = 10;
    transfer.httpsOnly = o.httpsOnly;
    // No proxy unless the record names one, whatever the environment says.
    transfer.proxy = o.proxy.value_or("");
    // Both time-outs are at least 1 ms, since a stall bound of 0 would switch that check off.
    transfer.connectTimeoutMs = std::max(o.connectTimeoutMs, 1);
    // Once connected, no byte for the receive time-out ends the transfer.
    transfer.stallTimeoutMs = std::max(o.receiveTimeoutMs, 1);
    transfer.totalTimeoutMs = std::max(o.totalTimeoutMs, 0);
    // A length announced past the cap ends the transfer before any byte of it is written.
    transfer.maxBodyBytes = std::max<std::int64_t>(o.maxBytes, 0);
    transfer.maxBytesPerSecond = std::max(o.speedLimit, 0);
    return transfer;
}

}  // namespace

std::shared_ptr<DownloadTask> DownloadTask::start(const TransferOptions& options) {
    if (options.address.empty()) return nullptr;
    std::shared_ptr<DownloadTask> task(new DownloadTask(options));
    task->options_.flags |= kTransferDownloadFlag;
    // The thread gets a plain pointer: a shared one would keep the task alive until run() ends,
    // and the destructor could then run on, and try to join, its own thread.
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
    // Looks every 20 ms, so a wait of 30 takes up to two sleeps. The thread may still run
    // afterwards; the destructor joins it.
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
        bool sizeReported = false, writeFailed = false;
        TransferEvents events;
        events.cancelled = [this] { return stopping_.load(); };
        events.onBody = [&](const ResponseHead& head, std::string_view bytes) {
            // Event 3 goes out once per task, with the final response's announced length;
            // a redirect's own length is not the file's.
            if (!sizeReported && head.status / 100 != 3 && head.contentLength >= 0) {
                sizeReported = true;
                if (options_.eventRoutine) options_.eventRoutine(kTransferEventTotalSize, 0, head.contentLength, 0, 0);
            }
            if (!file->write(bytes)) {
                // Returning false ends the transfer; the flag tells the branches below that the
                // file was the cause.
                writeFailed = true;
                return false;
            }
            // Counted after the write, so doneLength() does not run ahead of the file.
            done_.fetch_add(static_cast<std::int64_t>(bytes.size()));
            return true;
        };
        const TransferReport report = runTransfer(transferOf(options_, address), events);
        // Closed before event 4 goes out, so that the routine finds the file complete.
        file->flush();
        file->close();
        result.statusCode = report.head.status;
        result.announced = report.head.contentLength;
        result.received = done_.load();
        // Done is asked first: a stop that came too late to cut the transfer leaves the outcome
        // Done.
        if (report.end == TransferEnd::Done) {
            result.outcome = TransferOutcome::Done;
        } else if (writeFailed) {
            result.outcome = TransferOutcome::NoFile;
        } else if (report.end == TransferEnd::Cancelled) {
            result.outcome = TransferOutcome::Stopped;
        } else {
            result.outcome = TransferOutcome::Failed;
            result.failure = failureOf(report.end);
            result.error = report.error;
        }
    }
    result_ = std::move(result);
    // The release store pairs with the acquire load in result(): a thread that sees true there
    // also sees the whole of result_.
    finished_.store(true, std::memory_order_release);
    if (options_.eventRoutine) options_.eventRoutine(kTransferEventFinished, 0, 0, 0, 0);
}

}  // namespace platform::net
