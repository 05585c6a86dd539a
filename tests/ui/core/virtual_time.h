// Runs the message loop for a stretch of virtual time: timers due meanwhile fire at their
// exact moments, and nothing waits on the real clock.
#pragma once

#include <cstdint>

#include "platform/win/win.h"

namespace sonivex::testing {

inline void runFor(platform::ScopedVirtualClock& clock, std::uint64_t ms) {
    auto pumpAll = [] {
        platform::MSG m;
        while (platform::PeekMessage(&m, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
            platform::TranslateMessage(&m);
            platform::DispatchMessage(&m);
        }
    };
    const std::uint64_t end = clock->nowMs() + ms;
    while (clock->nowMs() < end) {
        platform::MsgWaitForCondition(nullptr, static_cast<platform::DWORD>(end - clock->nowMs()));
        pumpAll();
    }
    pumpAll();
}

}  // namespace sonivex::testing
