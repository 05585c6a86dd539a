// The scene the screen tests of the main window's parts share: the headless desktop
// (1024 x 768, a 30-pixel panel at the bottom) with the library started, the program's
// global objects built empty and the main window: the program's form at its place
// (50, 50), 650 x 520, bound to its host as the program binds it, shown, with files
// accepted; the parts build into it.
#pragma once

#include <gtest/gtest.h>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/frame/MainForm.h"
#include "app/start/MainFormEvents.h"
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
        mainWindow = loadMainForm(nullptr, &handleMainFormEvent);
        ASSERT_TRUE(mainWindow);
        HostCreateArgs args;
        args.backgroundColor = 0xFFFFFF;
        args.layered = 0;
        args.showTitle = 0;
        ASSERT_TRUE(globals().mainFrame.attach(mainWindow, args));
        platform::ShowWindow(mainWindow, platform::SW_SHOW);
        platform::DragAcceptFiles(mainWindow, 1);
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
