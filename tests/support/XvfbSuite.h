// The base of the test suites that run on the program's own X11 back end: one private Xvfb
// for the whole suite, the X11 window system brought up for each test with a connection of
// the test's own (`probe`) to look at the screen, and the build folder's artifacts/ for the
// screenshots people look at. Include it after the window system's headers: the X headers
// define macros that its names would trip on.
#pragma once

#include <gtest/gtest.h>

#include "platform/win/win.h"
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

// The folder the test program lives in (the build folder) with artifacts/ added.
inline std::filesystem::path artifactsFolder() {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "artifacts";
    std::filesystem::create_directories(folder);
    return folder;
}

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
    // Such pixels as a PNG in artifacts/, for people to look at.
    static void savePixels(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& name) {
        if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png));
        const int stride = cairo_image_surface_get_stride(png) / 4;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                data[y * stride + x] = 0xFF000000u | pixels[static_cast<std::size_t>(y * width + x)];
        cairo_surface_mark_dirty(png);
        EXPECT_EQ(cairo_surface_write_to_png(png, (artifactsFolder() / name).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(png);
    }

    static Xvfb*& xvfb() {
        static Xvfb* server = nullptr;
        return server;
    }

    Display* probe = nullptr;
};

}  // namespace sxtest
