#include "platform/win/FirstPicture.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>  // the clocks: <chrono> holds text with no GBK form
#include <utility>

namespace platform {
namespace {

std::atomic<bool> pictureOut{false};
std::mutex lock;
std::condition_variable settledSignal;
bool settled = false;  // under the lock
std::atomic<bool> settledNoted{false};
std::function<void()> watcher;

}  // namespace

void noteFirstPicture() {
    if (pictureOut.load(std::memory_order_relaxed)) return;
    if (watcher) watcher();
    pictureOut = true;
}

void noteMainThreadWaits() {
    if (settledNoted.load(std::memory_order_relaxed) || !pictureOut.load(std::memory_order_relaxed)) return;
    settledNoted = true;
    {
        std::lock_guard guard(lock);
        settled = true;
    }
    settledSignal.notify_all();
}

bool firstPictureShown() { return pictureOut; }

bool waitForSettledStart(std::uint32_t ms) {
    std::unique_lock guard(lock);
    return settledSignal.wait_for(guard, std::chrono::milliseconds(ms), [] { return settled; });
}

void setFirstPictureWatcherForTesting(std::function<void()> watching) { watcher = std::move(watching); }

}  // namespace platform
