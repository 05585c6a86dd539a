// An Xvfb suite for host windows: each test gets the private X server and the library's
// globals, and the window it made (`window`) is destroyed before they go.
#pragma once

#include "platform/win/win.h"
#include "support/XvfbSuite.h"
#include "ui/core/ModuleGlobals.h"

namespace sonivex::testing {

class HostXvfbSuite : public sxtest::XvfbSuite {
protected:
    void SetUp() override {
        startX11();
        if (!x11Ready()) return;
        initModuleGlobals();
    }
    void TearDown() override {
        if (platform::IsWindow(window)) platform::DestroyWindow(window);
        freeModuleGlobals();
        stopX11();
    }

    platform::Hwnd window;
};

}  // namespace sonivex::testing
