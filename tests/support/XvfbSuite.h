// The base of the test suites that run on the program's own X11 back end: one private Xvfb
// for the whole suite, the X11 window system brought up for each test with a connection of
// the test's own (`probe`) to look at the screen, and the build folder's artifacts/ for the
// screenshots people look at. Include it after the window system's headers: the X headers
// define macros that its names would trip on.
#pragma once

#include <gtest/gtest.h>

#include "platform/win/win.h"
#include "support/Artifacts.h"
#include "support/Xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sxtest {

class XvfbSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (access(kXvfb, X_OK) != 0) return;
        xvfb() = new Xvfb;
        if (!xvfb()->start()) {
            delete xvfb();
            xvfb() = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete xvfb();
        xvfb() = nullptr;
    }

    // From SetUp, first: skips the test when Xvfb is not installed, else brings the X11
    // window system up and opens `probe`. The caller returns when the test was skipped or
    // failed (`x11Ready()` false).
    void startX11() {
        if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(xvfb(), nullptr) << "Xvfb did not start";
        ASSERT_TRUE(platform::InitWindowSystem(platform::BackendKind::X11));
        probe = XOpenDisplay(xvfb()->display().c_str());
        ASSERT_NE(probe, nullptr);
    }
    bool x11Ready() const { return !IsSkipped() && !HasFailure() && probe; }
    // From TearDown, last.
    void stopX11() {
        if (probe) XCloseDisplay(probe);
        probe = nullptr;
        platform::ShutdownWindowSystem();
    }

    // Handles window messages until `done` says yes or `rounds` waits of 10 ms have passed.
    static bool pumpUntil(const std::function<bool()>& done, int rounds = 300) {
        for (int i = 0; i < rounds && !done(); ++i) {
            platform::MsgWaitForCondition(done, 10);
            platform::MSG m;
            while (platform::PeekMessage(&m, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
                platform::TranslateMessage(&m);
                platform::DispatchMessage(&m);
            }
        }
        return done();
    }

    // The screen's pixels over a rectangle, 0x00RRGGBB row by row; empty when unreadable.
    std::vector<std::uint32_t> screenPixels(int left, int top, int width, int height) {
        XSync(probe, False);
        std::vector<std::uint32_t> pixels;
        XImage* shot = XGetImage(probe, DefaultRootWindow(probe), left, top, width, height, AllPlanes, ZPixmap);
        if (!shot) return pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(shot, x, y) & 0xFFFFFF);
        XDestroyImage(shot);
        return pixels;
    }
    static void savePixels(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& name) {
        saveArtifactPng(pixels, width, height, name);
    }

    static Xvfb*& xvfb() {
        static Xvfb* server = nullptr;
        return server;
    }

    Display* probe = nullptr;
};

}  // namespace sxtest
