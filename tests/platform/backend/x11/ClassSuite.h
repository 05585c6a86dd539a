// The base of the X11 platform suites that run under the shared private Xvfb: the X11
// window system up for each test with a window class ("X11Suite") whose procedure does the
// default handling. Include it after the window system's headers.
#pragma once

#include "platform/win/win.h"
#include "support/XvfbSuite.h"

namespace x11test {

class ClassSuite : public sxtest::XvfbSuite {
protected:
    void SetUp() override {
        startX11();
        if (!x11Ready()) return;
        platform::WNDCLASSEX wc;
        wc.lpszClassName = kClass;
        wc.lpfnWndProc = platform::MakeWndProc([](platform::Hwnd h, platform::UINT m, platform::WPARAM wp,
                                                  platform::LPARAM lp) { return platform::DefWindowProc(h, m, wp, lp); });
        proc_ = wc.lpfnWndProc;
        platform::RegisterClassEx(wc);
    }
    void TearDown() override {
        stopX11();
        if (proc_) platform::ReleaseCallable(proc_);
    }

    static constexpr const char* kClass = "X11Suite";

private:
    platform::WNDPROC proc_ = 0;
};

}  // namespace x11test
