// The base of the container suites that run on the program's own X11 back end under a real
// window manager (openbox, one session for the suite): the library's globals, an owner host
// that the window manager has activated (a late activation would close an open popup or
// list under test), a pump, and the pointer driven through XTest. Include it after the
// window system's headers: the X headers define macros that its names would trip on.
#pragma once

#include <gtest/gtest.h>

#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"
#include "ui/window/HostWindow.h"

#include "platform/backend/x11/DesktopSession.h"

#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace sonivex::testing {

class OpenboxSuite : public ::testing::Test {
protected:
    static constexpr int kOwnerLeft = 100, kOwnerTop = 100;

    static std::unique_ptr<sxtest::DesktopSession>& session() {
        static std::unique_ptr<sxtest::DesktopSession> desk;
        return desk;
    }
    static void TearDownTestSuite() { session().reset(); }

    // From SetUp, first; the caller returns when the test was skipped or failed.
    void startDesktop(int ownerWidth, int ownerHeight, std::int32_t background) {
        auto& desk = session();
        if (!desk) {
            desk = std::make_unique<sxtest::DesktopSession>();
            if (!desk->start({"openbox", {"openbox", "--sm-disable"}, false})) desk->stop();
        }
        if (!desk->probe()) GTEST_SKIP() << "openbox cannot run here: " << desk->why();
        setenv("DISPLAY", desk->display().c_str(), 1);
        ASSERT_TRUE(platform::InitWindowSystem(platform::BackendKind::X11));
        initModuleGlobals();
        initUiLibrary();
        HostCreateArgs args;
        args.x = kOwnerLeft, args.y = kOwnerTop, args.width = ownerWidth, args.height = ownerHeight;
        args.backgroundColor = background;
        owner = ownerHost.create(args);
        ASSERT_TRUE(owner);
        ASSERT_TRUE(pumpUntil([&] { return platform::IsWindowVisible(owner) != 0; }));
        ASSERT_TRUE(pumpUntil([&] { return platform::GetForegroundWindow() == owner; }));
        pumpUntil([] { return false; }, 100);
    }
    // From TearDown, last.
    void stopDesktop() {
        if (!session() || !session()->probe()) return;
        if (platform::IsWindow(owner)) platform::DestroyWindow(owner);
        freeUiLibrary();
        freeModuleGlobals();
        platform::ShutdownWindowSystem();
    }

    static bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
        return sxtest::waitFor(
            [&] {
                platform::MsgWaitForCondition(done, 0);
                platform::MSG m;
                while (platform::PeekMessage(&m, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
                    platform::TranslateMessage(&m);
                    platform::DispatchMessage(&m);
                }
                return done();
            },
            ms);
    }
    static Display* probe() { return session()->probe(); }
    void pointerTo(platform::Point p) {
        XTestFakeMotionEvent(probe(), DefaultScreen(probe()), p.x, p.y, 0);
        XFlush(probe());
        pumpUntil([] { return false; }, 100);
    }
    // A press and release of a button (1 the left, 4 and 5 the wheel) where the pointer is.
    void press(unsigned button) {
        XTestFakeButtonEvent(probe(), button, True, 0);
        XTestFakeButtonEvent(probe(), button, False, 0);
        XFlush(probe());
        pumpUntil([] { return false; }, 150);
    }
    void clickAt(platform::Point p) {
        pointerTo(p);
        press(1);
    }
    // The screen saved as a PNG under artifacts/, once the server shows the last repaint.
    void screenshot(const std::string& name) {
        pumpUntil([] { return false; }, 200);
        sxtest::saveScreenshot(probe(), name);
    }

    HostWindow ownerHost;
    platform::Hwnd owner;
};

}  // namespace sonivex::testing
