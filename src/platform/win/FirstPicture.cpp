#include "platform/win/FirstPicture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>  // the clocks: <chrono> holds text with no GBK form
#include <utility>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A start whose main thread never waits for work (no message loop) is let go after this.
constexpr std::chrono::seconds kMostStartWait{10};

std::atomic<bool> pictureOut{false};
std::mutex lock;
std::condition_variable settledSignal;
bool settled = false;                // under the lock
std::optional<Clock::time_point> firstWaitAt;  // under the lock: the main thread's first wait
std::atomic<bool> settledNoted{false};
std::atomic<bool> firstWaitNoted{false};
std::function<void()> watcher;

// The test's gate (FirstPicture.h), set before main.
std::string& firstPictureGate() {
    static std::string gate;
    return gate;
}

void passFirstPictureGate() {
    const std::string& gate = firstPictureGate();
    struct stat about {};
    if (gate.empty() || ::stat(gate.c_str(), &about) != 0 || !S_ISFIFO(about.st_mode)) return;
    const int fd = ::open(gate.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char byte = 0;
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

}  // namespace

void setFirstPictureGate(std::string fifo) { firstPictureGate() = std::move(fifo); }

void noteFirstPicture() {
    if (pictureOut.load(std::memory_order_relaxed)) return;
    if (watcher) watcher();
    pictureOut = true;
    passFirstPictureGate();
}

void noteMainThreadWaits() {
    if (!firstWaitNoted.load(std::memory_order_relaxed)) {
        firstWaitNoted = true;
        {
            std::lock_guard guard(lock);
            firstWaitAt = Clock::now();
        }
        settledSignal.notify_all();
    }
    if (settledNoted.load(std::memory_order_relaxed) || !pictureOut.load(std::memory_order_relaxed)) return;
    settledNoted = true;
    {
        std::lock_guard guard(lock);
        settled = true;
    }
    settledSignal.notify_all();
}

bool firstPictureShown() { return pictureOut; }

bool waitForSettledStart(std::uint32_t ms, const std::atomic<bool>* giveUp) {
    const Clock::time_point asked = Clock::now();
    const std::chrono::milliseconds limit(ms);
    std::unique_lock guard(lock);
    // The limit runs from the main thread's first wait, not from the question: a start that
    // builds its window for longer than the limit (a slow or loaded machine) is still busy
    // with its first picture, not one that shows none.
    while (!settled) {
        if (giveUp && giveUp->load()) return false;
        const Clock::time_point until =
            firstWaitAt ? std::max(asked, *firstWaitAt) + limit : asked + std::max<Clock::duration>(limit, kMostStartWait);
        if (Clock::now() >= until) return false;
        settledSignal.wait_until(guard, until);
    }
    return true;
}

void wakeStartWaiters() {
    { std::lock_guard guard(lock); }
    settledSignal.notify_all();
}

void setFirstPictureWatcherForTesting(std::function<void()> watching) { watcher = std::move(watching); }

void resetStartForTesting() {
    std::lock_guard guard(lock);
    pictureOut = false;
    settled = false;
    settledNoted = false;
    firstWaitNoted = false;
    firstWaitAt.reset();
}

}  // namespace platform
