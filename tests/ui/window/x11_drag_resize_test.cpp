// A skinned host with a title and caption buttons on the program's own X11 back end, under
// an Xvfb the test starts itself: XTest drags it by its body and pulls its right edge, and
// the window system's own loops move and resize it on the screen. The screen before, after
// the drag and after the resize is kept as PNG files in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/kernel/codepage.h"
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/StateSkin.h"
#include "ui/support/MessageLog.h"
#include "ui/window/HostWindow.h"
// clang-format off
#include "support/XvfbSuite.h"
#include "platform/backend/x11/x11_fixtures.h"
// clang-format on

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

constexpr const char* kTitle = "拖动与缩放";
constexpr int kLeft = 120, kTop = 90, kWidth = 300, kHeight = 200;
// The part of the screen the shots cover: room for the drag and the resize.
constexpr int kShotLeft = 80, kShotTop = 50, kShotWidth = 480, kShotHeight = 320;

class X11DragResize : public sxtest::XvfbSuite {
protected:
    void SetUp() override {
        startX11();
        if (!x11Ready()) return;
        initModuleGlobals();
        initUiLibrary();  // the caption buttons' pictures
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        freeUiLibrary();
        freeModuleGlobals();
        stopX11();
    }

    std::vector<std::uint32_t> shot() { return screenPixels(kShotLeft, kShotTop, kShotWidth, kShotHeight); }
    // A screen point's colour in a shot (0x00RRGGBB).
    static std::uint32_t pixel(const std::vector<std::uint32_t>& s, int screenX, int screenY) {
        return s[static_cast<std::size_t>((screenY - kShotTop) * kShotWidth + (screenX - kShotLeft))];
    }
    Rect windowRect() {
        Rect r;
        GetWindowRect(window, &r);
        return r;
    }
    // The host's X window as the server has it, in root coordinates.
    Rect serverRect() {
        const ::Window xw = x11test::windowTitled(probe, gbkToUtf8(kTitle));
        XWindowAttributes attrs{};
        if (!xw || !XGetWindowAttributes(probe, xw, &attrs)) return {};
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(probe, xw, DefaultRootWindow(probe), 0, 0, &x, &y, &child);
        return {x, y, x + attrs.width, y + attrs.height};
    }
    void motion(int x, int y) {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), x, y, 0);
        XFlush(probe);
    }
    void button(bool down) {
        XTestFakeButtonEvent(probe, 1, down ? True : False, 0);
        XFlush(probe);
    }
    // A window's flat paint rather than the root's weave, whose neighbours differ.
    static bool flatAt(const std::vector<std::uint32_t>& s, int x, int y) {
        return pixel(s, x, y) == pixel(s, x + 1, y) && pixel(s, x, y) == pixel(s, x, y + 1);
    }
    std::size_t heardCount(UINT msg) const { return log.heard({msg}).size(); }

    // Presses at `from`, makes a first move of `step` (the move that starts the system's
    // loop) and, once the loop runs, moves to `from` + `total` and releases; then waits for
    // the loop's end.
    bool gesture(Point from, Point step, Point total) {
        // The pointer goes where the program last put the window only once the server has
        // it there too: the probe's events would overtake the program's requests.
        if (!pumpUntil([&] { return serverRect() == windowRect(); })) return false;
        const std::size_t moves = heardCount(WM_MOUSEMOVE);
        motion(from.x, from.y);
        if (!pumpUntil([&] { return heardCount(WM_MOUSEMOVE) > moves; })) return false;
        const std::size_t presses = heardCount(WM_LBUTTONDOWN);
        button(true);
        if (!pumpUntil([&] { return heardCount(WM_LBUTTONDOWN) > presses; })) return false;
        const std::size_t ends = heardCount(WM_EXITSIZEMOVE);
        log.duringLoop = [this, to = Point{from.x + total.x, from.y + total.y}] {
            motion(to.x, to.y);
            button(false);
        };
        motion(from.x + step.x, from.y + step.y);
        const bool ended = pumpUntil([&] { return heardCount(WM_EXITSIZEMOVE) > ends; }, 100);
        if (log.duringLoop) {  // the loop never started: let the button go all the same
            log.duringLoop = nullptr;
            button(false);
            pumpUntil([] { return false; }, 5);
        }
        return ended;
    }

    // A skinned host with edge resizing at (left, top), kWidth x kHeight.
    void makeHost(int left, int top, const StateSkin& frame) {
        HostCreateArgs args;
        args.x = left, args.y = top, args.width = kWidth, args.height = kHeight;
        args.title = kTitle;
        args.captionButtons = 1 | 2 | 4;
        args.backgroundColor = 0x604020;  // COLORREF: blue 0x60, green 0x40, red 0x20
        args.frameSkin = &frame;
        args.edgeResizing = 1;
        args.topmost = 1;
        window = host.create(args);
        ASSERT_TRUE(window);
        host.setMessageHook(log.handle, 0);
    }

    HostWindow host;
    Hwnd window;
    testing::MessageLog log;
};

TEST_F(X11DragResize, ASkinnedHostIsDraggedByItsBodyAndResizedByItsEdge) {
    StateSkin frame;
    ASSERT_EQ(frame.setColorMode(Argb(0xFF2060A0)), 1);
    makeHost(kLeft, kTop, frame);

    // The body's middle, below the caption band, away from the caption buttons.
    const int bodyX = kWidth / 2, bodyY = kHeight / 2 + 20;
    std::vector<std::uint32_t> before;
    const bool shown = pumpUntil([&] {
        before = shot();
        return !before.empty() && flatAt(before, kLeft + bodyX, kTop + bodyY);
    });
    if (!before.empty()) savePixels(before, kShotWidth, kShotHeight, "x11_drag_resize_before.png");
    ASSERT_TRUE(shown) << "the host did not reach the screen";
    const std::uint32_t body = pixel(before, kLeft + bodyX, kTop + bodyY);

    // Dragged by the body: the window and its picture move by (40, 30).
    ASSERT_TRUE(gesture({kLeft + bodyX, kTop + bodyY}, {1, 0}, {40, 30})) << "the move loop did not run";
    EXPECT_EQ(windowRect(), (Rect{kLeft + 40, kTop + 30, kLeft + 40 + kWidth, kTop + 30 + kHeight}));
    std::vector<std::uint32_t> dragged;
    const bool moved = pumpUntil([&] {
        dragged = shot();
        return !dragged.empty() && pixel(dragged, kLeft + 40 + bodyX, kTop + 30 + bodyY) == body &&
               pixel(dragged, kLeft + 10, kTop + bodyY) != body;  // the old place is bare again
    });
    if (!dragged.empty()) savePixels(dragged, kShotWidth, kShotHeight, "x11_drag_resize_dragged.png");
    EXPECT_TRUE(moved) << "the moved window did not reach the screen where it now is";

    // Resized by the right edge: 60 pixels wider, the new part painted like the body.
    const int left = kLeft + 40, top = kTop + 30;
    ASSERT_TRUE(gesture({left + kWidth - 2, top + bodyY}, {1, 0}, {60, 0})) << "the size loop did not run";
    EXPECT_EQ(windowRect(), (Rect{left, top, left + kWidth + 60, top + kHeight}));
    std::vector<std::uint32_t> resized;
    const bool grown = pumpUntil([&] {
        resized = shot();
        return !resized.empty() && pixel(resized, left + kWidth + 30, top + bodyY) == body;
    });
    if (!resized.empty()) savePixels(resized, kShotWidth, kShotHeight, "x11_drag_resize_resized.png");
    EXPECT_TRUE(grown) << "the widened window was not painted on the screen";
}

// However far the first move after the press goes (even out of the window, as a quick pull at
// an edge does), the drag starts, and the window keeps to the grab point: it moves or grows by
// the pointer's whole way from the press.
TEST_F(X11DragResize, TheFirstMoveAfterThePressCountsHoweverFarItGoes) {
    StateSkin frame;
    ASSERT_EQ(frame.setColorMode(Argb(0xFF2060A0)), 1);
    makeHost(kLeft, kTop, frame);
    const int midY = kHeight / 2 + 20;
    for (int step : {1, 4, 20}) {
        // Outward from the right edge's band, then 30 pixels further.
        Rect before = windowRect();
        const Point edge{before.right - 2, before.top + midY};
        EXPECT_TRUE(gesture(edge, {step, 0}, {step + 30, 0})) << "no size loop after a first step of " << step;
        EXPECT_EQ(windowRect(), (Rect{before.left, before.top, before.right + step + 30, before.bottom}))
            << "resized after a first step of " << step;
        // Dragged by the body: the first step stays inside, the whole way is (step + 40, 25).
        before = windowRect();
        const Point body{before.left + kWidth / 2, before.top + midY};
        EXPECT_TRUE(gesture(body, {step, 0}, {step + 40, 25})) << "no move loop after a first step of " << step;
        EXPECT_EQ(windowRect(), (Rect{before.left + step + 40, before.top + 25, before.right + step + 40,
                                      before.bottom + 25}))
            << "moved after a first step of " << step;
    }
    // The whole screen: the window has travelled beyond the other shots' part.
    std::vector<std::uint32_t> after;
    pumpUntil([&] { return !(after = screenPixels(0, 0, 800, 600)).empty(); });
    savePixels(after, 800, 600, "x11_drag_resize_first_steps.png");
}

}  // namespace
}  // namespace sonivex
