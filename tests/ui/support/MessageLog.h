// A host's message hook for tests: records [window, hovered element, message, wParam,
// lParam] of every message the host gets, and when a system command starts one of the
// window system's move or size loops, runs what the test left in `duringLoop` (the rest of
// a gesture). A drag reads the button's physical state when it starts, so a whole press,
// move and release cannot be queued beforehand: the release would already show.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/win/Callables.h"
#include "platform/win/win.h"

namespace sonivex::testing {

struct MessageLog {
    MessageLog()
        : handle(platform::RegisterCallable(
              [this](const std::intptr_t* args, int count) {
                  calls.emplace_back(args, args + count);
                  if (static_cast<platform::UINT>(args[2]) == platform::WM_SYSCOMMAND && duringLoop) {
                      const std::function<void()> rest = std::move(duringLoop);
                      duringLoop = nullptr;
                      rest();
                  }
                  return std::intptr_t{0};
              },
              5)) {}
    ~MessageLog() { platform::ReleaseCallable(handle); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // The messages among `wanted`, in the order the host heard them.
    std::vector<platform::UINT> heard(std::initializer_list<platform::UINT> wanted) const {
        std::vector<platform::UINT> out;
        for (const auto& call : calls) {
            const auto msg = static_cast<platform::UINT>(call[2]);
            if (std::find(wanted.begin(), wanted.end(), msg) != wanted.end()) out.push_back(msg);
        }
        return out;
    }

    std::intptr_t handle;  // for HostWindow::setMessageHook(handle, 0)
    std::vector<std::vector<std::intptr_t>> calls;
    std::function<void()> duringLoop;
};

}  // namespace sonivex::testing
