// Waiting for a condition in real time, with a deadline, for the tests that watch another
// thread or process (a sound device, an X server, a window manager).
#pragma once

#include <functional>
#include <thread>

namespace sxtest {

// Polls until the condition holds, looking every 2 ms; false after timeoutMs / 2 looks. A
// condition quick to look at ends it in about `timeoutMs` real milliseconds; one that takes a
// while of its own stretches it (waitWithin keeps to the clock).
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// Polls until the condition holds; false when `limit` of real time passes first. For a
// condition that takes a while of its own to look at (a screen that must stay the same
// over several looks, a stopped thread's registers), where a count of polls would stretch
// the wait many times over.
inline bool waitWithin(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

}  // namespace sxtest
