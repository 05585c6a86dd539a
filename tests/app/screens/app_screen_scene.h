// The scene the screen tests of the main window's parts share: the headless desktop
// (1024 x 768, a 30-pixel panel at the bottom) with the library started, the program's
// global objects built empty and the main window as a plain host at its place (50, 50),
// 650 x 520, that the parts build into.
#pragma once

#include <gtest/gtest.h>

#include "app/globals/AppGlobals.h"
#include "app/screens/AppLook.h"
#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostDesktop.h"

namespace sonivex::testing {

class AppScreenScene : public HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        initUiLibrary();
        appLook() = AppLook{};
        initGlobals();
        HostCreateArgs args;
        args.x = 50, args.y = 50, args.width = 650, args.height = 520;
        args.backgroundColor = 0xFFFFFF;
        args.layered = 0;
        args.title = "SonivexV6.0";
        mainWindow = globals().mainFrame.create(args);
        ASSERT_TRUE(mainWindow);
        pump();
    }
    void TearDown() override {
        freeGlobals();
        HostDesktop::TearDown();
        freeUiLibrary();
        appLook() = AppLook{};
    }

    static platform::Rect windowRect(platform::Hwnd w) {
        platform::Rect r;
        platform::GetWindowRect(w, &r);
        return r;
    }

    platform::Hwnd mainWindow;
};

}  // namespace sonivex::testing
