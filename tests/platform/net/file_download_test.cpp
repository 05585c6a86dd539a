// The download facility against the local sound site: the file, the done length, events 3
// and 4, and how a task ended for each way a server can answer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/ConnectTo.h"
#include "platform/net/FileDownload.h"
#include "platform/trace.h"
#include "support/SoundSite.h"

namespace platform::net {
namespace {

using sxtest::SoundSite;

// The events a task sent, in order, and a wait for event 4.
struct EventLog {
    // Held while an event is appended and while waitFinished checks the list. The tests read
    // events without it once waitFinished has returned true, so they rely on event 4 being the
    // last one a task sends.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, std::int64_t>> events;

    // The returned routine keeps the event code and the third argument and ignores the rest. It
    // captures this, so the log must outlive every task that may still call it.
    TransferEventRoutine routine() {
        return [this](int event, std::intptr_t, std::int64_t value, std::intptr_t, std::intptr_t) {
            std::lock_guard lock(mutex);
            events.emplace_back(event, value);
            changed.notify_all();
            return 0;
        };
    }
    // The condition is checked under the lock before the first wait, so an event 4 that came
    // before this call is found at once. It looks at the last entry alone and gives false when the
    // time runs out first.
    bool waitFinished(int timeoutMs) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            return !events.empty() && events.back().first == kTransferEventFinished;
        });
    }
};

class FileDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's folder.
        // Tests of one process share the name, which is why TearDown removes the folder after
        // each.
        folder_ = std::filesystem::temp_directory_path() / ("sx-download-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The log is wired in here, so a test can wait on log_ right after the call. The default of 10
    // seconds without data is longer than the waits in the tests; a test that expects a time-out
    // must pass a shorter value.
    std::shared_ptr<DownloadTask> start(const std::string& path, int receiveTimeoutMs = 10000) {
        TransferOptions options;
        options.address = site_.address(path);
        options.localPath = target();
        options.receiveTimeoutMs = receiveTimeoutMs;
        options.connectTimeoutMs = 2000;
        options.eventRoutine = log_.routine();
        return DownloadTask::start(options);
    }
    std::string target() const { return (folder_ / "file.tmp").string(); }
    // A missing file reads as an empty string, so a match with a non-empty body also shows that
    // the file exists. Binary mode keeps the bytes as they were written.
    std::string written() const {
        std::ifstream in(target(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    SoundSite site_;
    EventLog log_;
    std::filesystem::path folder_;
};

TEST_F(FileDownloadTest, AWholeFileArrivesWithItsSizeFirstAndTheEndLast) {
    const std::string body(300000, 'b');
    site_.serve("/new.bin", body);
    const auto task = start("/new.bin");
    ASSERT_TRUE(task);
    ASSERT_TRUE(log_.waitFinished(5000));
    // Exactly two events: the size under event 3, then the end under event 4. Progress in between
    // is read from doneLength and sends no event of its own.
    ASSERT_EQ(log_.events.size(), 2u);
    EXPECT_EQ(log_.events[0], (std::pair<int, std::int64_t>{3, 300000}));
    EXPECT_EQ(log_.events[1].first, 4);
    EXPECT_EQ(task->doneLength(), 300000);
    const TransferResult result = task->result();
    EXPECT_EQ(result.outcome, TransferOutcome::Done);
    EXPECT_EQ(result.statusCode, 200);
    EXPECT_EQ(result.announced, 300000);
    EXPECT_EQ(result.received, 300000);
    EXPECT_EQ(written(), body);
    // One request for the whole download, so the size in event 3 came with the answer itself and
    // not from a separate query.
    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_EQ(site_.requests()[0].target, "/new.bin");
}

TEST_F(FileDownloadTest, EveryOtherEndIsReportedByEventFourWithHowItEnded) {
    site_.serve("/missing.bin", "<html>gone</html>", "404 Not Found");
    site_.misbehave("/stall.bin", SoundSite::Misbehaviour::StallMidBody);
    struct Row {
        const char* name;
        const char* path;
        TransferOutcome outcome;
        TransferFailure failure;
        int status;
        std::int64_t received;
    };
    site_.misbehave("/cut.bin", SoundSite::Misbehaviour::CutShort);
    // An error status is still a completed transfer: the 404 ends as Done, and its 17 bytes are
    // the whole of "<html>gone</html>". The other two rows stop after 3000 bytes of body and
    // differ in the failure alone: silence runs into the time-out, while a closed connection is
    // Broken.
    const Row rows[] = {
        {"not found", "/missing.bin", TransferOutcome::Done, TransferFailure::None, 404, 17},
        {"stall mid-body", "/stall.bin", TransferOutcome::Failed, TransferFailure::TimedOut, 200, 3000},
        {"cut short", "/cut.bin", TransferOutcome::Failed, TransferFailure::Broken, 200, 3000},
    };
    for (const Row& row : rows) {
        // Without this, waitFinished would find the previous row's event 4 and return before the
        // new task has ended.
        log_.events.clear();
        const auto task = start(row.path, 300);
        ASSERT_TRUE(log_.waitFinished(5000)) << row.name;
        const TransferResult result = task->result();
        EXPECT_EQ(result.outcome, row.outcome) << row.name << " " << result.error;
        EXPECT_EQ(result.failure, row.failure) << row.name;
        EXPECT_EQ(result.statusCode, row.status) << row.name;
        EXPECT_EQ(result.received, row.received) << row.name;
        EXPECT_EQ(log_.events.back().first, 4) << row.name;
    }
}

TEST_F(FileDownloadTest, NoServerNoAddressAndTracingEachEndWithoutAFile) {
    TransferOptions refused;
    // The connection is refused at once, so the failure is Connect and does not depend on the
    // one-second limit.
    refused.address = "http://127.0.0.1:" + std::to_string(SoundSite::refusedPort()) + "/x";
    refused.localPath = target();
    refused.connectTimeoutMs = 1000;
    refused.eventRoutine = log_.routine();
    auto task = DownloadTask::start(refused);
    ASSERT_TRUE(log_.waitFinished(5000));
    EXPECT_EQ(task->result().outcome, TransferOutcome::Failed);
    EXPECT_EQ(task->result().failure, TransferFailure::Connect);
    EXPECT_NE(task->result().error, "");

    // Options without an address give no task at all, so there is no event to wait for. The ftp
    // address below does give a task, which then ends as BadAddress.
    TransferOptions none;
    EXPECT_EQ(DownloadTask::start(none), nullptr);

    log_.events.clear();
    // The copy keeps the event routine of the refused download, so the end of this task also
    // reaches log_.
    TransferOptions ftp = refused;
    ftp.address = "ftp://127.0.0.1/x";
    task = DownloadTask::start(ftp);
    ASSERT_TRUE(log_.waitFinished(5000));
    EXPECT_EQ(task->result().outcome, TransferOutcome::BadAddress);

    trace::Scope tracing;
    log_.events.clear();
    // The downloads above used the same target, so it is removed first; the check below then
    // speaks of the traced task alone.
    std::filesystem::remove(target());
    task = start("/new.bin");
    ASSERT_TRUE(log_.waitFinished(5000));
    EXPECT_EQ(task->result().outcome, TransferOutcome::Traced);
    EXPECT_EQ(trace::texts("http-request"), (std::vector<std::string>{"GET " + site_.address("/new.bin")}));
    EXPECT_FALSE(std::filesystem::exists(target()));
    // Holds for the whole test: the refused download went to another port, and the traced one was
    // recorded instead of sent.
    EXPECT_TRUE(site_.requests().empty());
}

// Over https the file arrives only from a server whose certificate is trusted.
TEST_F(FileDownloadTest, HttpsNeedsACertificateThatIsTrusted) {
    const std::string pem = (folder_ / "site.pem").string();
    ASSERT_TRUE(site_.enableTls(pem));
    site_.serve("/new.bin", std::string(5000, 'n'));
    for (const bool trusted : {false, true}) {
        log_.events.clear();
        // Set before the task starts, and not part of TransferOptions. It therefore outlasts the
        // task and has to be put back at the end of the test.
        setTrustedCertificates(trusted ? pem : "");
        TransferOptions options;
        options.address = site_.tlsAddress("/new.bin");
        options.localPath = target();
        options.eventRoutine = log_.routine();
        const auto task = DownloadTask::start(options);
        ASSERT_TRUE(log_.waitFinished(5000));
        const TransferResult result = task->result();
        EXPECT_EQ(result.outcome, trusted ? TransferOutcome::Done : TransferOutcome::Failed) << result.error;
        EXPECT_EQ(result.failure, trusted ? TransferFailure::None : TransferFailure::Certificate);
        // The certificate is checked during the handshake, before a request goes out, so a refused
        // server delivers 0 of its 5000 bytes.
        EXPECT_EQ(result.received, trusted ? 5000 : 0);
    }
    setTrustedCertificates("");
    EXPECT_EQ(site_.requests().size(), 1u) << "the untrusted server heard no request";
}

// A task's own limits: https only (a redirect to http is not followed), a cap on the
// body, announced or not, and a bound on the whole transfer.
TEST_F(FileDownloadTest, ATasksLimitsEndItAsTheySay) {
    const std::string pem = (folder_ / "site.pem").string();
    ASSERT_TRUE(site_.enableTls(pem));
    setTrustedCertificates(pem);
    site_.serve("/plain.bin", std::string(5000, 'p'));
    // Both redirects name the same file and differ in the scheme of the Location alone, so the
    // different outcomes can come from nothing else.
    site_.serve("/away.bin", "", "302 Found", {"Location: " + site_.address("/plain.bin")});
    site_.serve("/stay.bin", "", "302 Found", {"Location: " + site_.tlsAddress("/plain.bin")});
    site_.serve("/long.bin", std::string(300000, 'l'));
    site_.misbehave("/huge.bin", SoundSite::Misbehaviour::HugePage);
    site_.misbehave("/endless.bin", SoundSite::Misbehaviour::EndlessPage);
    struct Row {
        const char* name;
        std::string address;
        std::int64_t maxBytes;
        int totalTimeoutMs;
        TransferFailure failure;
        std::int64_t receivedAtMost;
    };
    // A cap of 0 sets no limit: the third row still receives 5000 bytes. A length of 300000
    // against a cap of 100000 is refused before any body is taken, whereas a body without a length
    // may fill the cap of 1048576 bytes but not pass it. The endless body keeps arriving, so the
    // 300 ms bound on the whole transfer has to end it.
    const Row rows[] = {
        {"redirect to http", site_.tlsAddress("/away.bin"), 0, 0, TransferFailure::NotHttps, 0},
        {"http address", site_.address("/plain.bin"), 0, 0, TransferFailure::NotHttps, 0},
        {"redirect that stays https", site_.tlsAddress("/stay.bin"), 0, 0, TransferFailure::None, 5000},
        {"length past the cap", site_.tlsAddress("/long.bin"), 100000, 0, TransferFailure::TooLarge, 0},
        {"no length, body past the cap", site_.tlsAddress("/huge.bin"), 1 << 20, 0, TransferFailure::TooLarge,
         1 << 20},
        {"endless body", site_.tlsAddress("/endless.bin"), 0, 300, TransferFailure::TimedOut, 1 << 20},
    };
    for (const Row& row : rows) {
        log_.events.clear();
        TransferOptions options;
        options.address = row.address;
        options.localPath = target();
        options.eventRoutine = log_.routine();
        options.httpsOnly = true;
        options.maxBytes = row.maxBytes;
        options.totalTimeoutMs = row.totalTimeoutMs;
        const auto task = DownloadTask::start(options);
        ASSERT_TRUE(log_.waitFinished(10000)) << row.name;
        const TransferResult result = task->result();
        EXPECT_EQ(result.outcome, row.failure == TransferFailure::None ? TransferOutcome::Done
                                                                       : TransferOutcome::Failed)
            << row.name << ": " << result.error;
        EXPECT_EQ(result.failure, row.failure) << row.name;
        EXPECT_LE(result.received, row.receivedAtMost) << row.name;
        // file_size throws when the file is missing, so each row must leave one, even if empty.
        // All rows share the target: the limit of 0 after the 5000-byte row also shows that the
        // old content is gone.
        EXPECT_LE(static_cast<std::int64_t>(std::filesystem::file_size(target())), row.receivedAtMost) << row.name;
    }
    setTrustedCertificates("");
    int plain = 0;
    for (const SoundSite::Request& request : site_.requests()) plain += request.target == "/plain.bin" ? 1 : 0;
    EXPECT_EQ(plain, 1) << "only the redirect that stays on https reached the file";
}

TEST_F(FileDownloadTest, StoppingATaskEndsItsTransfer) {
    site_.misbehave("/endless.bin", SoundSite::Misbehaviour::EndlessPage);
    const auto task = start("/endless.bin");
    // Waiting for the request makes stop() meet a transfer that is under way, not one still to
    // begin. The endless body would not finish by itself within the two seconds allowed below.
    ASSERT_TRUE(site_.waitForRequests(1));
    task->stop();
    ASSERT_TRUE(log_.waitFinished(2000));
    EXPECT_EQ(task->result().outcome, TransferOutcome::Stopped);
}

}  // namespace
}  // namespace platform::net
