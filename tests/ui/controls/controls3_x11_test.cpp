// A host holding a slider, a progress bar, a radio group and a link on the program's own
// X11 back end, under an Xvfb the test starts itself, driven with XTest: the slider's
// thumb is dragged, a radio and the link are clicked, and every repaint that follows
// must reach the screen, not only the first picture. The screenshot is kept as a PNG in
// the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/gdiplus/image.h"
#include "platform/shell/launch.h"
#include "platform/win/win.h"
#include "support/XvfbSuite.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/Slider.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;

constexpr int kLeft = 100, kTop = 80, kWidth = 320, kHeight = 200;

class Controls3X11 : public sxtest::XvfbSuite {
protected:
    void SetUp() override {
        startX11();
        if (!x11Ready()) return;
        initModuleGlobals();
        initUiLibrary();
        setProgramLauncher([this](const std::vector<std::string>& argv) {
            opened.push_back(argv);
            return true;
        });
    }
    void TearDown() override {
        setProgramLauncher(nullptr);
        if (IsWindow(window)) DestroyWindow(window);
        freeUiLibrary();
        freeModuleGlobals();
        stopX11();
    }

    // Pumps for a while so that every event sent so far has been handled.
    void settle() {
        int rounds = 0;
        pumpUntil([&] { return ++rounds > 20; });
    }

    // The screen's pixels over the host, 0x00RRGGBB.
    std::vector<std::uint32_t> screenshot() { return screenPixels(kLeft, kTop, kWidth, kHeight); }
    void savePng(const std::vector<std::uint32_t>& pixels, const char* name) {
        savePixels(pixels, kWidth, kHeight, name);
    }
    // The host composed afresh from the elements' buffers, 0x00RRGGBB (the host is opaque).
    std::vector<std::uint32_t> freshComposition() {
        const Hdc dc = renderChildren(window, RenderRequest{});
        const Surface* surface = dc ? GetDCSurface(dc) : nullptr;
        std::vector<std::uint32_t> pixels;
        if (surface && surface->width >= kWidth && surface->height >= kHeight)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) pixels.push_back(surface->row(y)[x] & 0xFFFFFF);
        if (dc) DeleteDC(dc);
        return pixels;
    }
    // Moves the pointer to a host-client point, optionally pressing or releasing there.
    void pointer(int x, int y, int button = 0) {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), kLeft + x, kTop + y, 0);
        if (button > 0) XTestFakeButtonEvent(probe, 1, True, 0);
        if (button < 0) XTestFakeButtonEvent(probe, 1, False, 0);
        XFlush(probe);
        settle();
    }

    Hwnd window;
    std::vector<std::vector<std::string>> opened;
};

TEST_F(Controls3X11, SliderDragRadioClickAndLinkOnTheScreen) {
    HostWindow host;
    HostCreateArgs args;
    args.x = kLeft, args.y = kTop, args.width = kWidth, args.height = kHeight;
    args.backgroundColor = 0xF0F0F0;
    args.topmost = 1;
    window = host.create(args);
    ASSERT_TRUE(window);

    SliderElement slider;
    ASSERT_GT(slider.create({.host = window, .left = 20, .top = 20, .width = 180, .height = 22}), 0);
    RecordingRoutine moved(0, 3);
    slider.setPositionChangedHandler(moved.handle);
    ProgressBarElement bar;
    ASSERT_GT(bar.create({.host = window, .left = 20, .top = 100, .width = 200, .height = 12, .position = 60,
                          .barColor = ColorRef(0x0000FF), .barAlpha = 255, .barStyle = 1}),
              0);
    RadioButtonElement first, second;
    ASSERT_GT(first.createStandard({.host = window, .left = 20, .top = 60, .caption = "one", .checked = 1}), 0);
    ASSERT_GT(second.createStandard({.host = window, .left = 120, .top = 60, .caption = "two"}), 0);
    LinkLabelElement link;
    ASSERT_GT(link.create({.host = window, .left = 20, .top = 130, .caption = "example.org",
                           .address = "https://example.org/"}),
              0);

    auto at = [](const std::vector<std::uint32_t>& s, int x, int y) { return s[static_cast<std::size_t>(y * kWidth + x)]; };
    std::vector<std::uint32_t> shot;
    ASSERT_TRUE(pumpUntil([&] {
        shot = screenshot();
        return !shot.empty() && at(shot, 30, 106) == 0xFF0000 && at(shot, 300, 190) == 0xF0F0F0;
    })) << "the progress bar's fill did not reach the screen";
    const std::vector<std::uint32_t> before = shot;

    // Drag the thumb (track 5..175 in the slider, 17 pixels per value) to value 6.
    pointer(30, 28);
    pointer(30, 28, 1);
    pointer(70, 28);
    pointer(110, 28);
    pointer(110, 28, -1);
    EXPECT_EQ(slider.position(), 6);
    ASSERT_FALSE(moved.calls.empty());
    EXPECT_EQ(moved.calls.back().at(2), 6);

    pointer(125, 72);
    pointer(125, 72, 1);
    pointer(125, 72, -1);
    EXPECT_EQ(first.checked(), 0);
    EXPECT_EQ(second.checked(), 1);

    pointer(40, 142);
    pointer(40, 142, 1);
    pointer(40, 142, -1);
    ASSERT_TRUE(pumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].back(), "https://example.org/");
    EXPECT_EQ(link.isVisited(), 1);

    // The screen settles (a radio's cross-fade steps every few dozen milliseconds, so the
    // picture must hold still over several polls) on what the elements' buffers compose to
    // now. The fresh composition is taken only then: it renews the host's composed layer,
    // which later presents would show.
    std::vector<std::uint32_t> previous;
    int stillPolls = 0;
    pumpUntil([&] {
        shot = screenshot();
        stillPolls = !shot.empty() && shot == previous ? stillPolls + 1 : 0;
        previous = shot;
        // Still for about half a second: longer than any step of a cross-fade, even when a
        // loaded machine delays its timer.
        return stillPolls >= 50;
    }, 1500);
    savePng(shot, "controls3_x11.png");
    ASSERT_TRUE(shot == freshComposition()) << "a repaint did not reach the screen";
    // ... and that composition is the new one: the radios swapped their looks (the
    // circles, left of the captions) and the slider's area changed.
    auto sameRegion = [&](int ax, int bx, int top, int width, int height) {
        for (int y = top; y < top + height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(shot, ax + x, y) != at(before, bx + x, y)) return false;
        return true;
    };
    EXPECT_TRUE(sameRegion(20, 120, 60, 15, 24)) << "the first radio does not look unchecked";
    EXPECT_TRUE(sameRegion(120, 20, 60, 15, 24)) << "the second radio does not look checked";
    EXPECT_FALSE(sameRegion(20, 20, 20, 180, 22)) << "the slider still shows its first picture";
}

}  // namespace
}  // namespace sonivex
