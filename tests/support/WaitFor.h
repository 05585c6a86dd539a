// Polling for a condition in real time, shared by the audio and the desktop tests.
#pragma once

#include <functional>
#include <thread>

namespace sxtest {

// Polls `condition` every 2 ms until it holds; false when `timeoutMs` real milliseconds
// pass first (a hang).
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

}  // namespace sxtest
