// A plain (non-layered) host window on the program's own X11 back end, under an Xvfb the
// test starts itself: what its elements paint reaches the screen through the window's DC
// (WM_PAINT, element presents, exposure), as the same elements do on a layered host. The
// screenshots are kept as PNG files in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/support/PaintedElement.h"
#include "ui/window/HostWindow.h"
#include "ui/support/HostXvfbSuite.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;
using testing::PaintedElement;

constexpr int kLeft = 120, kTop = 90, kWidth = 300, kHeight = 180;

class PlainHostX11 : public testing::HostXvfbSuite {
protected:
    std::vector<std::uint32_t> screenshot() { return screenPixels(kLeft, kTop, kWidth, kHeight); }
    static std::uint32_t at(const std::vector<std::uint32_t>& shot, int x, int y) {
        return shot[static_cast<std::size_t>(y * kWidth + x)];
    }

    // How many pixels of the window's composed picture the screen shows otherwise (the
    // colour only: a plain window is opaque); -1 when either cannot be read.
    int mismatchesWithSurface(const std::vector<std::uint32_t>& shot) {
        const Surface* surface = GetWindowSurface(window);
        if (!surface || shot.empty() || surface->width != kWidth || surface->height != kHeight) return -1;
        int mismatches = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if ((surface->row(y)[x] & 0xFFFFFF) != at(shot, x, y)) ++mismatches;
        return mismatches;
    }

    // Waits until the screen shows the window's picture with `check` true of it; saves it.
    bool screenShows(const std::function<bool(const std::vector<std::uint32_t>&)>& check, const std::string& png) {
        std::vector<std::uint32_t> shot;
        const bool shown = pumpUntil([&] {
            shot = screenshot();
            return mismatchesWithSurface(shot) == 0 && check(shot);
        });
        if (!shot.empty()) savePixels(shot, kWidth, kHeight, png);
        return shown;
    }
};

TEST_F(PlainHostX11, ElementsOfAPlainHostShowOnTheScreenAsPainted) {
    HostWindow host;
    window = host.create(Rect{kLeft, kTop, kLeft + kWidth, kTop + kHeight}, "plain-host", true);
    ASSERT_TRUE(window);
    ASSERT_EQ(GetWindowLong(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    PaintedElement left(0xFFE02020), right(0xFF20C040);
    ASSERT_GT(left.create(window, 0, {20, 30, 120, 130}), 0);
    ASSERT_GT(right.create(window, 0, {160, 30, 260, 130}), 0);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    EXPECT_TRUE(screenShows([](const auto& shot) { return at(shot, 70, 80) == 0xE02020 && at(shot, 210, 80) == 0x20C040; },
                            "plain_host_x11_elements.png"))
        << std::hex << "left " << at(screenshot(), 70, 80) << ", right " << at(screenshot(), 210, 80) << std::dec
        << ", " << mismatchesWithSurface(screenshot()) << " pixels differ from the window's picture";

    // A repaint after the first show goes through the element's own present route.
    left.colour = 0xFF2040E0;
    left.paint(0);
    left.ElementBase::present();
    EXPECT_TRUE(screenShows([](const auto& shot) { return at(shot, 70, 80) == 0x2040E0 && at(shot, 210, 80) == 0x20C040; },
                            "plain_host_x11_repainted.png"))
        << std::hex << "left " << at(screenshot(), 70, 80);

    // Exposure: a window unmapped and mapped again shows its picture once more.
    ShowWindow(window, SW_HIDE);
    pumpUntil([] { return false; }, 5);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(screenShows([](const auto& shot) { return at(shot, 70, 80) == 0x2040E0; }, "plain_host_x11_exposed.png"));
}

TEST_F(PlainHostX11, ATextBoxOnAPlainHostShowsItsTextOnTheScreen) {
    HostWindow host;
    window = host.create(Rect{kLeft, kTop, kLeft + kWidth, kTop + kHeight}, "plain-textbox", true);
    ASSERT_TRUE(window);
    TextBoxElement box;
    TextBoxCreateArgs args;
    args.left = 20, args.top = 20, args.width = 240, args.height = 40;
    args.borderColour = 0xC0C0C0;
    args.text = "plain host";
    ASSERT_GT(box.create(window, args), 0);
    box.setFont({.face = "宋体", .size = 16});
    box.redraw();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The box's own opaque pixels, at its place on the screen, and some of them not black.
    // Its picture is read afresh each time: a repaint replaces it.
    auto boxShown = [&](const std::vector<std::uint32_t>& shot) {
        const Surface* picture = GetDCSurface(box.cleanDc());
        if (!picture) return false;
        int lit = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                const std::uint32_t p = picture->row(y)[x];
                if ((p >> 24) != 0xFF) continue;
                if ((p & 0xFFFFFF) != at(shot, 20 + x, 20 + y)) return false;
                if ((p & 0xFFFFFF) != 0) ++lit;
            }
        return lit > 0;
    };
    EXPECT_TRUE(screenShows(boxShown, "plain_host_x11_textbox.png"))
        << mismatchesWithSurface(screenshot()) << " pixels differ from the window's picture";
}

// A hidden form bound to a host, shown and changed before its first paint: the screen
// shows the whole window (background and every element), not a black window.
TEST_F(PlainHostX11, AFormChangedBetweenItsShowAndItsFirstPaintShowsWhole) {
    WNDCLASSEX wc;
    wc.lpszClassName = "SxPlainX11Form";
    wc.lpfnWndProc = WndProcFromFunction(&DefWindowProc);
    ASSERT_NE(RegisterClassEx(wc), 0u);
    window = CreateWindowEx(0, "SxPlainX11Form", "form", WS_POPUP, kLeft, kTop, kWidth, kHeight, Hwnd(), 0,
                            Hmodule(), 0);
    ASSERT_TRUE(window);
    HostWindow host;
    HostCreateArgs args;
    args.layered = 0;
    args.backgroundColor = 0xFFFFFF;
    ASSERT_EQ(host.attach(window, args), window);
    PaintedElement band(0xFF302823), moving(0xFF20C040);
    ASSERT_GT(band.create(window, 0, {0, 0, 40, kHeight}), 0);
    ASSERT_GT(moving.create(window, 0, {60, 30, 120, 90}), 0);
    ShowWindow(window, SW_SHOWNORMAL);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    moving.left(180);

    EXPECT_TRUE(screenShows(
        [](const auto& shot) {
            return at(shot, 20, 90) == 0x302823 && at(shot, 210, 60) == 0x20C040 && at(shot, 90, 60) == 0xFFFFFF &&
                   at(shot, 270, 150) == 0xFFFFFF;
        },
        "plain_host_x11_form_changed_before_paint.png"))
        << std::hex << "band " << at(screenshot(), 20, 90) << ", moved element " << at(screenshot(), 210, 60)
        << ", where it was " << at(screenshot(), 90, 60) << std::dec << ", "
        << mismatchesWithSurface(screenshot()) << " pixels differ from the window's picture";
    DestroyWindow(window);
    UnregisterClass("SxPlainX11Form", Hmodule());
}

}  // namespace
}  // namespace sonivex
