// The run time's download facility: a task made from a TransferOptions record fetches one
// address into one local file on a thread of its own, tells its done length at any time
// and reports its road through the record's event routine: event 3 with the total size
// once the response announces it, event 4 when the task has ended, whether the file
// arrived whole or not (the task's result then says how it ended).
//
// Transfers go through Transfer.h: http and https only, certificates checked on https.
// The numeric settings the facility has no use for on this platform (connections, stop
// wait, blocks) are kept in the record and otherwise ignored. While the trace seam
// records, a task is recorded as "GET address" (kind http-request), no file is written
// and event 4 follows at once with the outcome Traced.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace platform::net {

// The routine that receives a task's events: the event number, a value the facility does
// not use (0), the event's value, and two further values (0). Called on the task's thread.
using TransferEventRoutine =
    std::function<int(int event, std::intptr_t unused, std::int64_t value, std::intptr_t, std::intptr_t)>;
using TransferStatusRoutine = std::function<void(const std::string& text, int level)>;

inline constexpr int kTransferEventTotalSize = 3;
inline constexpr int kTransferEventFinished = 4;
inline constexpr int kTransferDownloadFlag = 4096;

// The option record, with the values it holds as built. A text that holds none is given
// as an empty optional and counts as not given.
struct TransferOptions {
    int flags = 1;
    std::string address;
    std::string localPath;  // GBK
    std::optional<std::string> user = std::string("anonymous");
    std::optional<std::string> password = std::string("guest@example.org");
    int connections = 1;
    int speedLimit = 0;
    int connectTimeoutMs = 20000;
    int sendTimeoutMs = 20000;
    int receiveTimeoutMs = 20000;
    int stopWaitMs = 1000;
    int receiveBlock = 20480;
    int sendBlock = 1024;
    TransferStatusRoutine statusRoutine;
    TransferEventRoutine eventRoutine;
    std::string remoteName;
    int ftpTransferType = 1;
    std::optional<std::string> binaryTypes = std::string(".exe|.rar|.zip|.gif|.jpg|.mp3|.rm");
    std::optional<std::string> proxy;
    std::optional<std::string> referrer;
    // Limits a caller may set on its own transfer (none as built): only https, for the
    // address and every redirect; the most body bytes taken (0: any number); and a bound on
    // the whole transfer in milliseconds (0: none beyond the time-outs).
    bool httpsOnly = false;
    std::int64_t maxBytes = 0;
    int totalTimeoutMs = 0;
};

// How a task ended.
enum class TransferOutcome {
    Running,
    Done,        // the response ended as its framing says (any status)
    Traced,      // recorded by the trace seam, not made
    BadAddress,  // no http or https address
    NoFile,      // the local file could not be written
    Failed,      // no connection, certificate refused, stall, reset or time-out
    Stopped,     // ended by stop()
};

// Why a transfer failed (outcome Failed).
enum class TransferFailure {
    None,
    Connect,      // the server could not be reached
    Certificate,  // the server's certificate was not trusted
    TimedOut,     // no connection, or no data, within the time-outs
    Broken,       // the connection broke off or the answer was not readable
    NotHttps,     // https only, and the address or a redirect was not https
    TooLarge,     // the body, or the length announced, went past maxBytes
};

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Running;
    int statusCode = 0;             // the final response's HTTP status; 0 without one
    std::int64_t announced = -1;    // Content-Length of the final response; -1 when none
    std::int64_t received = 0;      // body bytes written to the local file
    TransferFailure failure = TransferFailure::None;
    std::string error;              // the reason in words when the transfer failed
};

class DownloadTask {
public:
    // Starts the task; nullptr when the record names no address.
    static std::shared_ptr<DownloadTask> start(const TransferOptions& options);
    ~DownloadTask();  // stops the transfer and waits for its thread
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;

    std::int64_t doneLength() const { return done_.load(); }
    bool finished() const { return finished_.load(); }
    // How the task ended; outcome Running until event 4 has been sent.
    TransferResult result() const;
    // Asks the transfer to end and waits for its thread, up to the record's stop wait.
    void stop();

private:
    explicit DownloadTask(TransferOptions options);
    void run();

    TransferOptions options_;
    std::atomic<std::int64_t> done_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> stopping_{false};
    TransferResult result_;
    std::thread thread_;
};

}  // namespace platform::net
