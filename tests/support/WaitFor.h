// Waiting for a condition in real time, with a deadline, for the tests that watch another
// thread or process (a sound device, an X server, a window manager).
#pragma once

#include <functional>
#include <thread>

namespace sxtest {

// Polls until the condition holds; false when `timeoutMs` real milliseconds pass first.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

}  // namespace sxtest
