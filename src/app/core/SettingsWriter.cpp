#include "app/core/SettingsWriter.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include "base/Threads.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

// How often the window's thread looks for rounds that ended while the writer runs.
constexpr platform::UINT kWriterLookMs = 20;

struct Writer {
    std::mutex mutex;
    std::condition_variable idle;
    std::set<std::string> asked;  // the paths a round is asked for and not begun yet
    bool running = false;         // the thread runs (or a round is made on an asking thread)
    SettingsRound round = nullptr;
    SettingsSettle settle = nullptr;
    std::intptr_t lookTimer = 0;  // the window's thread's, while the writer runs
};

Writer& writer() {
    static Writer w;
    return w;
}

// The rounds asked for, until none is: on the writer thread, or on the asking one.
void makeRounds() {
    Writer& w = writer();
    std::unique_lock lock(w.mutex);
    while (!w.asked.empty()) {
        const std::set<std::string> paths = std::exchange(w.asked, {});
        const SettingsRound round = w.round;
        lock.unlock();
        for (const std::string& path : paths) {
            if (settingsWriterHook()) settingsWriterHook()();
            round(path);
        }
        lock.lock();
    }
    w.running = false;
    w.idle.notify_all();
}

void settleNow() {
    SettingsSettle settle = nullptr;
    {
        Writer& w = writer();
        std::lock_guard lock(w.mutex);
        settle = w.settle;
    }
    if (settle) settle();
}

void stopLooking() {
    Writer& w = writer();
    if (w.lookTimer != 0) platform::KillTimer(platform::Hwnd(), w.lookTimer);
    w.lookTimer = 0;
}

void look() {
    const bool running = settingsRoundsRunning();
    settleNow();
    if (!running) stopLooking();
}

void startLooking() {
    Writer& w = writer();
    if (w.lookTimer != 0 || !platform::IsMainThread()) return;
    w.lookTimer = platform::SetTimer(
        platform::Hwnd(), 0, kWriterLookMs,
        platform::MakeTimerProc([](platform::Hwnd, platform::UINT, std::intptr_t, platform::DWORD) { look(); }));
}

}  // namespace

void askSettingsRound(const std::string& path, SettingsRound round, SettingsSettle settle) {
    Writer& w = writer();
    {
        std::lock_guard lock(w.mutex);
        w.asked.insert(path);
        w.round = round;
        w.settle = settle;
        if (w.running) return;
        w.running = true;
    }
    const platform::Hthread thread = startThread(
        [](std::intptr_t) -> std::intptr_t {
            makeRounds();
            platform::WakeMessageLoop();
            return 0;
        },
        0);
    if (!thread) {
        // No thread to be had: the round is made here, as a small file's write is.
        makeRounds();
        settleNow();
        return;
    }
    startLooking();
}

void finishSettingsRounds() {
    Writer& w = writer();
    {
        std::unique_lock lock(w.mutex);
        w.idle.wait(lock, [&] { return !w.running; });
    }
    if (platform::IsMainThread()) stopLooking();
    settleNow();
}

bool settingsRoundsRunning() {
    Writer& w = writer();
    std::lock_guard lock(w.mutex);
    return w.running;
}

std::function<void()>& settingsWriterHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace sonivex
