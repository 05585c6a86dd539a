#include "platform/audio/SessionWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "support/WaitFor.h"

namespace platform::audio {
namespace {

using sxtest::waitFor;

// A job that holds its worker until the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;

    std::function<void()> job(std::atomic<int>& ran) {
        return [this, &ran] {
            std::unique_lock<std::mutex> lock(mutex);
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            ran.fetch_add(1);
        };
    }
    void waitForWaiting(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return waiting >= count; });
    }
    void release() {
        std::lock_guard<std::mutex> guard(mutex);
        open = true;
        changed.notify_all();
    }
};

// Sounds opened one after the other, each after a quiet moment, all run on the one thread
// that waited for them.
TEST(SessionWorkers, IdleWorkerTakesEachNextJobWithoutANewThread) {
    SessionWorkers workers;
    std::thread::id first;
    workers.run([&] { first = std::this_thread::get_id(); }).wait();
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(waitFor([&] { return workers.idleCount() == 1; }));
        std::thread::id ranOn;
        workers.run([&] { ranOn = std::this_thread::get_id(); }).wait();
        EXPECT_EQ(ranOn, first) << "round " << round;
        EXPECT_EQ(workers.threadCount(), 1);
    }
}

// Jobs handed over while the others still run each get a thread at once (a sound never
// waits behind the one it replaces), and once they are done only the kept ones stay.
TEST(SessionWorkers, BusyWorkersGetCompanyAndTheSurplusEndsAfterwards) {
    constexpr int kJobs = 6;
    SessionWorkers workers;
    Gate gate;
    std::atomic<int> ran{0};
    std::vector<std::future<void>> done;
    for (int i = 0; i < kJobs; ++i) done.push_back(workers.run(gate.job(ran)));
    gate.waitForWaiting(kJobs);
    EXPECT_EQ(workers.threadCount(), kJobs);
    gate.release();
    for (auto& each : done) each.wait();
    EXPECT_EQ(ran.load(), kJobs);
    ASSERT_TRUE(waitFor([&] { return workers.threadCount() == SessionWorkers::kKeptIdle; }))
        << workers.threadCount() << " threads left";
    ASSERT_TRUE(waitFor([&] { return workers.idleCount() == SessionWorkers::kKeptIdle; }));
    // The kept ones still take work.
    std::atomic<int> later{0};
    workers.run([&] { later.fetch_add(1); }).wait();
    EXPECT_EQ(later.load(), 1);
}

// The instance going away finishes the jobs it was given (a session waits for its own)
// and ends every thread, busy or idle, without hanging.
TEST(SessionWorkers, DestructionFinishesRunningJobsAndEndsEveryThread) {
    std::atomic<int> ran{0};
    Gate gate;
    std::vector<std::future<void>> done;
    std::thread releaser;
    {
        SessionWorkers workers;
        workers.run([&] { ran.fetch_add(1); }).wait();  // leaves one idle worker
        for (int i = 0; i < 3; ++i) done.push_back(workers.run(gate.job(ran)));
        gate.waitForWaiting(3);
        // Let go only once the destruction has begun.
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.release();
        });
    }
    releaser.join();
    EXPECT_EQ(ran.load(), 4);
    for (auto& each : done) EXPECT_EQ(each.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

}  // namespace
}  // namespace platform::audio
