// Routines made from lambdas for the menu and dialog tests (click, closing and shown
// handlers, timer routines), released with their keeper.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/win.h"

namespace sonivex::testing {

class Routines {
public:
    Routines() = default;
    ~Routines() {
        for (std::intptr_t r : made_) platform::ReleaseCallable(r);
    }
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    // A routine that runs `body` with the values it is called with and answers `result`.
    std::intptr_t make(std::function<void(const std::intptr_t*)> body, std::intptr_t result = 0, int argCount = 4) {
        const std::intptr_t handle = platform::RegisterCallable(
            [body, result](const std::intptr_t* args, int) -> std::intptr_t {
                body(args);
                return result;
            },
            argCount);
        made_.push_back(handle);
        return handle;
    }

    // A dialog's shown handler that runs `body` with the dialog window `delayMs` later, from
    // the dialog's own loop: the handler itself runs while the window is still being built.
    std::intptr_t afterShown(int delayMs, std::function<void(platform::Hwnd)> body) {
        return make([this, delayMs, body](const std::intptr_t* a) {
            const platform::Hwnd window(a[0]);
            auto timer = std::make_shared<std::intptr_t>(0);
            *timer = platform::SetTimer(platform::Hwnd(), 0, static_cast<platform::UINT>(delayMs),
                                        make([body, window, timer](const std::intptr_t*) {
                                            platform::KillTimer(platform::Hwnd(), *timer);
                                            body(window);
                                        }));
        });
    }

private:
    std::vector<std::intptr_t> made_;
};

}  // namespace sonivex::testing
