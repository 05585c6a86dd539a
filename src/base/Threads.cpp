#include "base/Threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/win/win.h"

namespace sonivex {
namespace {

struct ThreadRecord {
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
};

// Records live while their thread runs; an ended thread leaves only its exit code, and only
// the last kRecentEnded of those are kept. Handles count up (a handle comes round again only
// after 2^31 more threads, and never while it is known), so a handle in neither list
// belongs to a thread that ended long ago: it answers "ended", code 0.
constexpr std::size_t kRecentEnded = 64;

struct Registry {
    std::mutex mutex;
    std::condition_variable endedSignal;
    std::unordered_map<std::int32_t, std::shared_ptr<ThreadRecord>> running;
    std::deque<std::pair<std::int32_t, std::intptr_t>> recentEnded;  // handle, exit code
    std::int32_t next = 1;
    bool closed = false;  // the program is ending: no thread starts any more

    // The next handle (under the lock); after 2^31 threads it starts over at 1, skipping
    // every handle that is still known.
    std::int32_t takeHandle() {
        for (;;) {
            const std::int32_t handle = next;
            next = next == std::numeric_limits<std::int32_t>::max() ? 1 : next + 1;
            const bool known = running.count(handle) != 0 ||
                               std::any_of(recentEnded.begin(), recentEnded.end(),
                                           [handle](const auto& e) { return e.first == handle; });
            if (!known) return handle;
        }
    }
    void ended(std::int32_t handle, std::intptr_t exitCode) {
        running.erase(handle);
        recentEnded.emplace_back(handle, exitCode);
        if (recentEnded.size() > kRecentEnded) recentEnded.pop_front();
    }
};

// Never freed: a worker still running at the process's end may reach it.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

thread_local std::shared_ptr<ThreadRecord> currentThread;

std::shared_ptr<ThreadRecord> find(platform::Hthread thread) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.running.find(thread.value);
    return it == r.running.end() ? nullptr : it->second;
}

// Handles every message waiting now. WM_QUIT is left in the queue for the loop that owns
// the program's end; true when it was met. Everything queued behind a quit waits for that
// loop, so a wait that met one ends at once instead of spinning on a queue it cannot empty.
bool pumpUntilQuit() {
    platform::MSG msg;
    while (platform::PeekMessage(&msg, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
        if (msg.message == platform::WM_QUIT) {
            platform::PostQuitMessage(static_cast<int>(msg.wParam));
            return true;
        }
        platform::TranslateMessage(&msg);
        platform::DispatchMessage(&msg);
    }
    return false;
}

// Waits ms milliseconds handling messages; false when a quit cut the wait short.
bool delayFor(std::uint64_t ms) {
    std::uint64_t end = platform::clock().nowMs() + ms;
    for (;;) {
        std::uint64_t now = platform::clock().nowMs();
        if (now >= end) return true;
        std::uint64_t left = end - now;
        platform::MsgWaitForCondition(nullptr, static_cast<platform::DWORD>(left < 0x7FFFFFFF ? left : 0x7FFFFFFF));
        if (pumpUntilQuit()) return false;
    }
}

}  // namespace

platform::Hthread startThread(ThreadRoutine routine, std::intptr_t argument, platform::DWORD* idOut) {
    if (!routine) return platform::Hthread();
    auto record = std::make_shared<ThreadRecord>();
    Registry& r = registry();
    std::int32_t handle;
    {
        std::lock_guard lock(r.mutex);
        if (r.closed) return platform::Hthread();
        handle = r.takeHandle();
        r.running[handle] = record;
    }
    try {
        std::thread worker([record, handle, routine = std::move(routine), argument]() mutable {
            currentThread = record;
            const std::intptr_t exitCode = routine(argument);
            // What the routine holds goes before the thread counts as ended: the exit road
            // frees the globals once no worker runs, and a capture may lead to them.
            routine = nullptr;
            currentThread.reset();
            Registry& reg = registry();
            {
                std::lock_guard lock(reg.mutex);
                reg.ended(handle, exitCode);
                record->done = true;
            }
            reg.endedSignal.notify_all();
            platform::WakeMessageLoop();
        });
        if (idOut) *idOut = static_cast<platform::DWORD>(std::hash<std::thread::id>{}(worker.get_id()) & 0x7FFFFFFF) | 1;
        worker.detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(r.mutex);
        r.running.erase(handle);
        return platform::Hthread();
    }
    return platform::Hthread(handle);
}

bool threadEnded(platform::Hthread thread) { return !find(thread); }

std::intptr_t threadExitCode(platform::Hthread thread) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [handle, exitCode] : r.recentEnded) {
        if (handle == thread.value) return exitCode;
    }
    return 0;
}

int runningThreadCount() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(r.running.size());
}

bool stopAllThreads(platform::DWORD timeoutMs) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.closed = true;
    for (const auto& [handle, record] : r.running) record->cancelled = true;
    return r.endedSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&r] { return r.running.empty(); });
}

bool waitThreadPumping(platform::Hthread thread, platform::DWORD timeoutMs) {
    auto record = find(thread);
    if (!record) return true;
    std::uint64_t start = platform::clock().nowMs();
    auto ended = [&] { return record->done.load(); };
    for (;;) {
        platform::DWORD wait = platform::INFINITE;
        if (timeoutMs) {
            std::uint64_t spent = platform::clock().nowMs() - start;
            wait = spent >= timeoutMs ? 0 : static_cast<platform::DWORD>(timeoutMs - spent);
        }
        platform::DWORD r = platform::MsgWaitForOtherThread(ended, wait);
        if (timeoutMs && platform::clock().nowMs() - start >= timeoutMs && !ended()) r = platform::WAIT_TIMEOUT;
        const bool quitting = pumpUntilQuit();
        if (r == platform::WAIT_OBJECT_0 || ended()) return true;
        if (r == platform::WAIT_TIMEOUT || quitting) return false;
    }
}

void endThread(platform::Hthread thread) {
    // Killing a thread could leave a lock held or the heap half updated; the worker is
    // asked to stop instead and its late result is dropped by its own check.
    if (auto record = find(thread)) record->cancelled = true;
}

bool threadCancelled() { return currentThread && currentThread->cancelled; }

void comInitialize(std::intptr_t) {}
void comUninitialize() {}

// Looked for again after every message handled, not only every 50 ms: what follows the
// wait (a hotkey just typed into the input box gets registered) happens the moment the
// window goes.
bool waitWindowGone(const std::string& title, const std::string& className, int timeoutMs) {
    std::int64_t timeout = timeoutMs < 1 ? 10000000 : timeoutMs;
    std::uint64_t start = platform::clock().nowMs();
    const auto gone = [&] { return !isWindow(findChildWindow(platform::Hwnd(), platform::Hwnd(), className, title)); };
    for (;;) {
        const auto spent = static_cast<std::int64_t>(platform::clock().nowMs() - start);
        if (spent >= timeout) return false;
        if (gone()) return true;
        platform::MsgWaitForCondition(nullptr, static_cast<platform::DWORD>(std::min<std::int64_t>(50, timeout - spent)));
        if (pumpUntilQuit()) return gone();
    }
}

platform::Hwnd findChildWindow(platform::Hwnd parent, platform::Hwnd after, const std::string& className,
                               const std::string& title) {
    return platform::FindWindowEx(parent, after, className.c_str(), title.c_str());
}

bool isWindow(platform::Hwnd hwnd) { return platform::IsWindow(hwnd) != 0; }

bool delayPumping(std::int64_t amount, std::int64_t unit) {
    std::int64_t multiplier = unit == 0 ? 1 : unit == 1 ? 1000 : unit == 2 ? 60000 : unit == 3 ? 3600000 : unit;
    std::int64_t total = 0;
    // A product beyond 64 bits is as good as endless, never a wrapped short or negative wait.
    if (__builtin_mul_overflow(amount, multiplier, &total)) {
        total = (amount < 0) == (multiplier < 0) ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    delayFor(static_cast<std::uint64_t>(total > 0 ? total : 0));
    return true;
}

bool delayPumping() { return delayPumping(18000000, 18000000); }

void pumpMessages() { pumpUntilQuit(); }

platform::BOOL restoreWindow(platform::Hwnd hwnd) { return platform::OpenIcon(hwnd); }

}  // namespace sonivex
