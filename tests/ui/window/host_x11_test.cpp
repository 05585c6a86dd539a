// A host window on the program's own X11 back end, under an Xvfb the test starts itself:
// it shows up with its elements drawn, and an XTest click on the right element reaches
// that element's click routine; elements that repaint after the first show reach the
// screen each time, one after another. The screenshot is kept as a PNG in the build folder's
// artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/gdiplus/image.h"
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/support/PaintedElement.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"
#include "ui/support/HostXvfbSuite.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;
using testing::PaintedElement;
using testing::RecordingRoutine;

constexpr int kLeft = 100, kTop = 80, kWidth = 320, kHeight = 200;

class HostX11 : public testing::HostXvfbSuite {
protected:
    // The screen's pixels over the host, 0x00RRGGBB.
    std::vector<std::uint32_t> screenshot() { return screenPixels(kLeft, kTop, kWidth, kHeight); }

    void savePng(const std::vector<std::uint32_t>& pixels, const char* name) {
        savePixels(pixels, kWidth, kHeight, name);
    }

    // A host on the dark blue background with a red element on the left and a green one
    // on the right (indexes 1 and 2).
    void createTwoElementHost(HostWindow& host, PaintedElement& left, PaintedElement& right) {
        HostCreateArgs args;
        args.x = kLeft, args.y = kTop, args.width = kWidth, args.height = kHeight;
        args.backgroundColor = 0x402010;  // COLORREF: blue 0x40, green 0x20, red 0x10
        args.topmost = 1;
        window = host.create(args);
        ASSERT_TRUE(window);
        ASSERT_EQ(left.create(window, 0, {20, 40, 140, 160}), 1);
        ASSERT_EQ(right.create(window, 0, {180, 40, 300, 160}), 2);
    }
};

TEST_F(HostX11, AHostWithTwoElementsIsDrawnAndAClickReachesTheRightElement) {
    HostWindow host;
    PaintedElement left(0xFFE02020), right(0xFF20C040);
    ASSERT_NO_FATAL_FAILURE(createTwoElementHost(host, left, right));
    RecordingRoutine leftClicks(0, 2), rightClicks(0, 2);
    left.setClickHandler(leftClicks.handle);
    right.setClickHandler(rightClicks.handle);

    auto at = [](const std::vector<std::uint32_t>& s, int x, int y) { return s[static_cast<std::size_t>(y * kWidth + x)]; };
    std::vector<std::uint32_t> shot;
    const bool drawn = pumpUntil([&] {
        shot = screenshot();
        return !shot.empty() && at(shot, 80, 100) == 0xE02020 && at(shot, 240, 100) == 0x20C040 &&
               at(shot, 5, 5) == 0x102040;
    });
    if (!shot.empty()) savePng(shot, "host_x11_two_elements.png");
    ASSERT_TRUE(drawn) << "the host's composition did not reach the screen";

    XTestFakeMotionEvent(probe, DefaultScreen(probe), kLeft + 240, kTop + 100, 0);
    XTestFakeButtonEvent(probe, 1, True, 0);
    XTestFakeButtonEvent(probe, 1, False, 0);
    XFlush(probe);
    ASSERT_TRUE(pumpUntil([&] { return !rightClicks.calls.empty(); }));
    EXPECT_EQ(rightClicks.calls[0], (std::vector<std::intptr_t>{window.raw(), 2}));
    EXPECT_TRUE(leftClicks.calls.empty());
}

// Each present puts the whole window's picture on the screen, so the one presented last must
// still show what the one before it presented: a picture rebuilt from the first show would
// undo it.
TEST_F(HostX11, ElementsRepaintedAfterTheFirstShowReachTheScreenOneAfterAnother) {
    HostWindow host;
    PaintedElement left(0xFFE02020), right(0xFF20C040);
    ASSERT_NO_FATAL_FAILURE(createTwoElementHost(host, left, right));

    auto at = [](const std::vector<std::uint32_t>& s, int x, int y) { return s[static_cast<std::size_t>(y * kWidth + x)]; };
    std::vector<std::uint32_t> shot;
    auto shows = [&](std::uint32_t leftRgb, std::uint32_t rightRgb) {
        return pumpUntil([&] {
            shot = screenshot();
            return !shot.empty() && at(shot, 80, 100) == leftRgb && at(shot, 240, 100) == rightRgb &&
                   at(shot, 5, 5) == 0x102040;
        });
    };
    ASSERT_TRUE(shows(0xE02020, 0x20C040)) << "the first show did not reach the screen";

    // Two rounds: the second also catches a picture kept from the first repaint.
    const std::uint32_t rounds[][2] = {{0xFF2040E0, 0xFFE0C020}, {0xFF808080, 0xFF10A0A0}};
    for (const auto& colours : rounds) {
        left.colour = colours[0];
        right.colour = colours[1];
        for (PaintedElement* element : {&left, &right}) {
            element->paint(0);
            element->ElementBase::present();  // the host's own present route
        }
        const bool repainted = shows(colours[0] & 0xFFFFFF, colours[1] & 0xFFFFFF);
        if (!shot.empty()) savePng(shot, "host_x11_repainted.png");
        EXPECT_TRUE(repainted) << std::hex << "left " << at(shot, 80, 100) << ", right " << at(shot, 240, 100);
    }
}

}  // namespace
}  // namespace sonivex
