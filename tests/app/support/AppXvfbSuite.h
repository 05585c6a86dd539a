// The X11 suite of the program's screens: the private Xvfb and the library's globals of
// HostXvfbSuite, with the component library started, the shared look at its defaults and
// the program's global objects built empty; all taken down again after each test. Include
// it after the window system's headers: the X headers define macros that its names would
// trip on.
#pragma once

#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostXvfbSuite.h"

namespace sonivex::testing {

class AppXvfbSuite : public HostXvfbSuite {
protected:
    void SetUp() override {
        HostXvfbSuite::SetUp();
        if (!x11Ready()) return;
        initUiLibrary();
        appLook() = AppLook{};
        initGlobals();
    }
    void TearDown() override {
        if (globalsBuilt()) {
            freeGlobals();
            freeUiLibrary();
        }
        appLook() = AppLook{};
        HostXvfbSuite::TearDown();
    }
};

}  // namespace sonivex::testing
