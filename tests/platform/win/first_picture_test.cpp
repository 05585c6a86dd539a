// The wait of the work that comes after the start (the sound libraries' warm-up, the hot
// tags' fetch) for the first picture and the main thread's first wait after it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>  // the clocks: <chrono> holds text with no GBK form

#include "platform/win/FirstPicture.h"
#include "support/WaitFor.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A thread that waits for the settled start, and what the wait told.
class StartWaiter {
public:
    explicit StartWaiter(std::uint32_t ms, const std::atomic<bool>* giveUp = nullptr)
        : thread_([this, ms, giveUp] {
              settled_ = waitForSettledStart(ms, giveUp);
              ended_ = true;
          }) {}
    ~StartWaiter() {
        hurry_ = true;
        wakeStartWaiters();
        thread_.join();
    }
    StartWaiter(const StartWaiter&) = delete;
    StartWaiter& operator=(const StartWaiter&) = delete;

    bool ended() const { return ended_; }
    bool settled() const { return settled_; }

private:
    std::atomic<bool> hurry_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> settled_{false};
    std::thread thread_;
};

class FirstPictureTest : public ::testing::Test {
protected:
    void SetUp() override { resetStartForTesting(); }
    void TearDown() override { resetStartForTesting(); }
};

// A start that builds its window for longer than the limit (a loaded machine, a profiler)
// is not one that shows nothing: the limit runs from the main thread's first wait for work.
TEST_F(FirstPictureTest, TheLimitRunsFromTheMainThreadsFirstWaitNotWhileTheStartBuilds) {
    constexpr std::uint32_t kLimitMs = 20;
    const Clock::time_point asked = Clock::now();
    StartWaiter waiter(kLimitMs);
    // The main thread builds, neither waiting nor showing a picture, for ten limits.
    sxtest::waitFor([&] { return Clock::now() - asked >= std::chrono::milliseconds(10 * kLimitMs); });
    EXPECT_FALSE(waiter.ended()) << "the wait ended while the start was still building";

    // It waits for work with no picture: a start that shows none, given up on after the limit.
    noteMainThreadWaits();
    EXPECT_TRUE(sxtest::waitFor([&] { return waiter.ended(); }));
    EXPECT_FALSE(waiter.settled());
}

TEST_F(FirstPictureTest, APictureAndTheMainThreadsWaitAfterItSettleTheStart) {
    noteMainThreadWaits();  // a wait before the picture settles nothing
    StartWaiter waiter(60000);
    noteFirstPicture();
    EXPECT_TRUE(firstPictureShown());
    noteMainThreadWaits();
    EXPECT_TRUE(sxtest::waitFor([&] { return waiter.ended(); }));
    EXPECT_TRUE(waiter.settled());
    // Later questions are answered at once.
    EXPECT_TRUE(waitForSettledStart(0));
}

// The warm-up of an engine given back before the start settled goes on at once.
TEST_F(FirstPictureTest, AWaitGivenUpOnEndsUnsettled) {
    std::atomic<bool> giveUp{false};
    StartWaiter waiter(60000, &giveUp);
    giveUp = true;
    wakeStartWaiters();
    EXPECT_TRUE(sxtest::waitFor([&] { return waiter.ended(); }));
    EXPECT_FALSE(waiter.settled());
}

}  // namespace
}  // namespace platform
