#include "platform/win/FirstPicture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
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

// The test's gate (FirstPicture.h).
void passFirstPictureGate() {
    const char* gate = std::getenv("SX_FIRST_PICTURE_GATE");
    struct stat about {};
    if (!gate || ::stat(gate, &about) != 0 || !S_ISFIFO(about.st_mode)) return;
    const int fd = ::open(gate, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char byte = 0;
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

}  // namespace

void noteFirstPicture() {
    if (pictureOut.load(std::memory_order_relaxed)) return;
    if (watcher) watcher();
    pictureOut = true;
    passFirstPictureGate();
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
