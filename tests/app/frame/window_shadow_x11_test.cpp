// The drop shadow on the program's own X11 back end, under an Xvfb the test starts itself:
// while a compositor runs, the band around a window shows there, follows the window when it
// moves and goes while the window is hidden; without one none of it shows, and it comes and
// goes as a compositor starts and ends. The screenshots are kept in the build folder's
// artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/frame/WindowShadow.h"
#include "platform/win/win.h"
#include "ui/window/HostWindow.h"
#include "ui/support/HostXvfbSuite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

// The screen area looked at and the window inside it.
constexpr int kAreaLeft = 60, kAreaTop = 40, kAreaWidth = 420, kAreaHeight = 300;
constexpr int kSize = 8;
constexpr Rect kWindow{120, 90, 320, 230};

// A compositing manager as the window system knows one: a client of the screen that holds
// its _NET_WM_CM_S0 selection, from start() until stop() closes its connection.
class CompositorStandIn {
public:
    ~CompositorStandIn() { stop(); }
    bool start(const std::string& display) {
        dpy_ = XOpenDisplay(display.c_str());
        if (!dpy_) return false;
        const ::Window owner = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        const Atom selection = XInternAtom(dpy_, "_NET_WM_CM_S0", False);
        XSetSelectionOwner(dpy_, selection, owner, CurrentTime);
        XSync(dpy_, False);
        return XGetSelectionOwner(dpy_, selection) == owner;
    }
    void stop() {
        if (dpy_) XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }

private:
    Display* dpy_ = nullptr;
};

class WindowShadowX11 : public testing::HostXvfbSuite {
protected:
    std::vector<std::uint32_t> screenshot() { return screenPixels(kAreaLeft, kAreaTop, kAreaWidth, kAreaHeight); }
    static int grey(const std::vector<std::uint32_t>& shot, int screenX, int screenY) {
        if (shot.empty()) return -1;
        return static_cast<int>(shot[static_cast<std::size_t>((screenY - kAreaTop) * kAreaWidth + screenX - kAreaLeft)] &
                                0xFF);
    }
    // Whether the pixels just outside the window's left and bottom edges are lit by the
    // shadow (the screen below is black) while those further out are not.
    bool bandShown(const std::vector<std::uint32_t>& shot, const Rect& r) {
        const int midY = (r.top + r.bottom) / 2, midX = (r.left + r.right) / 2;
        return grey(shot, r.left - 2, midY) > 0 && grey(shot, midX, r.bottom + 1) > 0 &&
               grey(shot, r.left - kSize - 3, midY) == 0 && grey(shot, midX, r.bottom + kSize + 3) == 0;
    }
    // The window at `kWindow` with a shadow of kSize pixels in 0x606060.
    void makeShadowedWindow(HostWindow& host) {
        HostCreateArgs args;
        args.x = kWindow.left, args.y = kWindow.top, args.width = kWindow.width(), args.height = kWindow.height();
        args.backgroundColor = 0xF0F0F0;
        window = host.create(args);
        ASSERT_TRUE(window);
        ASSERT_EQ(setWindowShadow(window, ColorRef(0x606060), kSize), 1);
    }
    bool screenShows(const std::function<bool(const std::vector<std::uint32_t>&)>& check, const std::string& png) {
        std::vector<std::uint32_t> shot;
        const bool shown = pumpUntil([&] {
            shot = screenshot();
            return check(shot);
        });
        if (!shot.empty()) savePixels(shot, kAreaWidth, kAreaHeight, png);
        return shown;
    }
};

TEST_F(WindowShadowX11, TheBandFollowsTheWindowAndHidesWithIt) {
    if (!x11Ready()) return;
    CompositorStandIn compositor;
    ASSERT_TRUE(compositor.start(xvfb()->display()));
    HostWindow host;
    makeShadowedWindow(host);
    if (HasFatalFailure()) return;
    Rect r = kWindow;
    EXPECT_TRUE(screenShows([&](const auto& shot) { return bandShown(shot, r); }, "window_shadow_x11_shown.png"))
        << "left of the window " << grey(screenshot(), r.left - 2, 160);

    MoveWindow(window, 200, 150, 200, 140, 1);
    r = Rect{200, 150, 400, 290};
    EXPECT_TRUE(screenShows([&](const auto& shot) { return bandShown(shot, r) && grey(shot, 118, 160) == 0; },
                            "window_shadow_x11_moved.png"));

    ShowWindow(window, SW_HIDE);
    EXPECT_TRUE(screenShows([&](const auto& shot) { return grey(shot, r.left - 2, 220) == 0; },
                            "window_shadow_x11_hidden.png"));
}

// Shown without its alpha, where no compositor blends it with what lies below, the band
// would be a hard dark frame: it shows while a compositor runs, and goes when it ends.
TEST_F(WindowShadowX11, TheBandShowsOnlyWhileACompositorRuns) {
    if (!x11Ready()) return;
    HostWindow host;
    makeShadowedWindow(host);
    if (HasFatalFailure()) return;
    const Rect r = kWindow;
    const auto noBand = [&](const std::vector<std::uint32_t>& shot) {
        return grey(shot, 200, 160) == 0xF0 && grey(shot, r.left - 2, 160) == 0 && grey(shot, 200, r.bottom + 1) == 0;
    };
    CompositorStandIn compositor;
    for (int round = 1; round <= 2; ++round) {
        const std::string n = std::to_string(round);
        ASSERT_TRUE(compositor.start(xvfb()->display()));
        EXPECT_TRUE(screenShows([&](const auto& shot) { return bandShown(shot, r); },
                                "window_shadow_x11_compositor_" + n + ".png"))
            << "round " << round << ": no band while a compositor runs";
        compositor.stop();
        EXPECT_TRUE(screenShows(noBand, "window_shadow_x11_no_compositor_" + n + ".png"))
            << "round " << round << ": the band stays without a compositor, left of the window "
            << grey(screenshot(), r.left - 2, 160);
    }
}

}  // namespace
}  // namespace sonivex
