// Fades and layered painting: the background change and its cross-fade on the fade timer,
// the repaint roads of WM_PAINT, the background picture, the layered style switch and the
// pixel queries on the composed window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/PaintedElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::PaintedElement;

constexpr std::uint32_t kOldBlue = 0xFF0000FFu;  // COLORREF 0xFF0000
constexpr std::uint32_t kNewRed = 0xFFFF0000u;   // COLORREF 0x0000FF

// Counts the redraws the window commands ask for.
class CountingHost final : public HostWindow {
public:
    int redraws = 0;

protected:
    void redraw(std::optional<int> full) override {
        ++redraws;
        HostWindow::redraw(full);
    }
};

class HostFade : public testing::HostDesktop {
protected:
    // A 200 x 150 host at (50, 40) with a blue background.
    Hwnd makeHost(HostWindow& host, int layered = 1, std::int32_t colour = 0xFF0000, int visible = 1) {
        HostCreateArgs args;
        args.x = 50, args.y = 40, args.width = 200, args.height = 150;
        args.backgroundColor = colour;
        args.layered = layered;
        args.visible = visible;
        const Hwnd w = host.create(args);
        pump();
        return w;
    }
    static std::uint32_t shown(Hwnd w, int x = 100, int y = 75) { return GetWindowSurface(w)->at(x, y); }
    void advance(int ms) {
        for (int i = 0; i < ms; i += 10) {
            clock_->advance(10);
            pump();
        }
    }
};

TEST_F(HostFade, ANewColourWithoutFadeIsShownAtOnceAndChildWindowsRedraw) {
    for (int layered : {0, 1}) {
        CountingHost host;
        const Hwnd w = makeHost(host, layered);
        const Hwnd child = recordingWindow({0, 0, 20, 20});
        hostTable().recordOfWindow(w)->childWindows.push_back(child);
        host.setBackground(0x0000FF);
        EXPECT_EQ(shown(w), kNewRed) << layered;
        EXPECT_EQ(host.backgroundColor(), 0x0000FF);
        const auto& heard = this->heard(child);
        // Only a plain host's child windows are asked: a layered host composes them itself.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), MSG_HOST_REDRAW), layered ? 0 : 1) << layered;
        DestroyWindow(w);
        DestroyWindow(child);
    }
}

TEST_F(HostFade, AFadeTicksEverySixtyMillisecondsFrom25To250) {
    HostWindow host;
    const Hwnd w = makeHost(host);
    host.setBackground(0x0000FF, {}, {}, {}, 1);
    EXPECT_EQ(GetProp(w, prop::Fc_Bjjbz), 1);
    EXPECT_EQ(GetProp(w, prop::Fc_Jbtmd), 25);
    EXPECT_NE(GetProp(w, prop::Fc_Jbcj), 0);
    // The new background is composed but not shown until the first tick.
    advance(50);
    EXPECT_EQ(shown(w), kOldBlue);
    std::vector<std::intptr_t> alphas;
    std::vector<std::uint32_t> reds;
    for (int tick = 1; tick <= 10; ++tick) {
        advance(tick == 1 ? 10 : 60);
        alphas.push_back(GetProp(w, prop::Fc_Jbtmd));
        reds.push_back((shown(w) >> 16) & 0xFF);
    }
    EXPECT_EQ(alphas, (std::vector<std::intptr_t>{25, 50, 75, 100, 125, 150, 175, 200, 225, 0}));
    // The new colour grows frame by frame over the old one, and the last frame is it alone.
    EXPECT_TRUE(std::is_sorted(reds.begin(), reds.end()));
    EXPECT_GT(reds[0], 0u);
    EXPECT_LT(reds[0], 0x40u);
    EXPECT_EQ(shown(w), kNewRed);
    for (const char* name : {prop::Fc_Bjjbz, prop::Fc_Jbcj, prop::Fc_Jbtmd}) EXPECT_EQ(GetProp(w, name), 0) << name;
    // The timer is gone.
    advance(200);
    EXPECT_EQ(shown(w), kNewRed);
}

TEST_F(HostFade, TheFadeRunsOnTheWindowsTimer768) {
    HostWindow host;
    const Hwnd w = makeHost(host);
    host.setBackground(0x0000FF, {}, {}, {}, 1);
    ASSERT_EQ(KillTimer(w, FADE_TIMER_ID), 1);
    advance(600);
    EXPECT_EQ(GetProp(w, prop::Fc_Jbtmd), 25);
    EXPECT_EQ(shown(w), kOldBlue);
}

TEST_F(HostFade, ASecondFadeRestartsTheStepsOnTheSameTimer) {
    HostWindow host;
    const Hwnd w = makeHost(host);
    host.setBackground(0x0000FF, {}, {}, {}, 1, 30);
    advance(90);
    EXPECT_EQ(GetProp(w, prop::Fc_Jbtmd), 75);
    host.setBackground(0x00FF00, {}, {}, {}, 1, 30);
    EXPECT_EQ(GetProp(w, prop::Fc_Jbtmd), 25);
    // Nine more ticks leave the fade running; the tenth ends it on the newest colour.
    advance(270);
    EXPECT_EQ(GetProp(w, prop::Fc_Bjjbz), 1);
    advance(30);
    EXPECT_EQ(GetProp(w, prop::Fc_Bjjbz), 0);
    EXPECT_EQ(shown(w), 0xFF00FF00u);
    EXPECT_EQ(KillTimer(w, FADE_TIMER_ID), 0);
}

TEST_F(HostFade, TheRepaintBeforeTheFirstShowDoesNothing) {
    HostWindow host;
    const Hwnd w = makeHost(host, 1, 0xFF0000, 0);
    const int before = headless::presentCount(w);
    host.repaintLayered(w);
    EXPECT_EQ(headless::presentCount(w), before);
    ShowWindow(w, SW_SHOW);
    pump();
    EXPECT_EQ(GetProp(w, prop::Fc_Ckscxswc), 1);
    const int shownOnce = headless::presentCount(w);
    host.repaintLayered(w);
    EXPECT_EQ(headless::presentCount(w), shownOnce + 1);
    EXPECT_EQ(shown(w), kOldBlue);
}

TEST_F(HostFade, TheBackgroundPictureTakesItsOffsetWithTheNextImage) {
    initUiLibrary();
    const std::string tick = uiLibrary().images.checkMark;  // 13 x 12
    ASSERT_FALSE(tick.empty());
    HostWindow host;
    makeHost(host);
    host.setBackgroundImage(tick);
    ASSERT_TRUE(host.backgroundImageDc());
    EXPECT_EQ(host.backgroundImageWidth(), 13);
    EXPECT_EQ(host.backgroundImageHeight(), 12);
    auto drawnColumns = [&] {
        const Surface* s = GetDCSurface(host.backgroundImageDc());
        int first = -1;
        for (int x = 0; x < s->width && first < 0; ++x) {
            for (int y = 0; y < s->height; ++y) {
                if (s->at(x, y) >> 24) first = x;
            }
        }
        return first;
    };
    const int at = drawnColumns();
    ASSERT_GE(at, 0);
    const Hdc before = host.backgroundImageDc();
    host.setBackgroundImageOffset(4, 0);
    EXPECT_EQ(host.backgroundImageDc(), before);
    EXPECT_EQ(drawnColumns(), at);
    host.setBackgroundImage(tick);
    EXPECT_EQ(drawnColumns(), at + 4);
    host.setBackgroundImage("");
    EXPECT_FALSE(host.backgroundImageDc());
    // A background change with image bytes keeps them and decodes the picture; empty
    // bytes clear both.
    host.setBackground({}, {}, tick);
    EXPECT_EQ(host.backgroundImage(), tick);
    EXPECT_TRUE(host.backgroundImageDc());
    host.setBackground({}, {}, std::string());
    EXPECT_TRUE(host.backgroundImage().empty());
    EXPECT_FALSE(host.backgroundImageDc());
    // Bytes that are no picture leave an empty one.
    host.setBackgroundImage("not a picture");
    EXPECT_EQ(host.backgroundImageWidth(), 0);
    EXPECT_EQ(host.backgroundImageHeight(), 0);
    freeUiLibrary();
}

// The layered update shows the background layer at the host's own place and size, at the
// host's opacity.
TEST_F(HostFade, TheLayeredStyleUpdateKeepsTheWindowsPlaceAndSize) {
    HostWindow host;
    HostCreateArgs args;
    args.x = 50, args.y = 40, args.width = 200, args.height = 150;
    args.backgroundColor = 0xFF0000;
    args.opacity = 128;
    const Hwnd w = host.create(args);
    pump();
    EXPECT_EQ(host.setLayeredStyle({}, 1, 1), 1);
    Rect r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (Rect{50, 40, 250, 190}));
    // The background layer goes to the screen whole, at the host's opacity.
    const std::uint32_t layer = GetDCSurface(host.getBackgroundLayer())->at(100, 75);
    ASSERT_NE(layer, 0u);
    std::uint32_t expected = 0;
    for (int shift = 24; shift >= 0; shift -= 8) expected = expected << 8 | (((layer >> shift) & 0xFF) * 128 + 127) / 255;
    EXPECT_EQ(shown(w), expected);
    // Off: nothing reaches the screen any more.
    EXPECT_EQ(host.setLayeredStyle({}, 0), 0);
    EXPECT_EQ(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    const int presents = headless::presentCount(w);
    host.updateLayered({0, 0, 10, 10});
    EXPECT_EQ(headless::presentCount(w), presents);
}

TEST_F(HostFade, PixelQueriesReadTheComposedWindow) {
    HostWindow none;
    EXPECT_EQ(none.getPixel(0, 0), -1);
    for (int layered : {1, 0}) {
        HostWindow host;
        const Hwnd w = makeHost(host, layered, 0x302010);
        EXPECT_EQ(host.getPixel(10, 10), 0x302010) << layered;
        // Outside the window: CLR_INVALID, which no host-less answer is mistaken for.
        EXPECT_EQ(host.getPixel(500, 10), static_cast<std::int64_t>(CLR_INVALID)) << layered;
        DestroyWindow(w);
    }
}

// Transparency is the pixel's alpha: opaque black is drawn, a corner with nothing is not.
TEST_F(HostFade, TransparentPointsAreThoseWithNothingDrawn) {
    HostWindow host;
    const Hwnd w = makeHost(host, 1, -1);
    PaintedElement black(0xFF000000u);
    ASSERT_EQ(black.create(w, 0, {20, 20, 60, 60}), 1);
    host.paint(1, 1);
    EXPECT_EQ(host.isTransparentAt(5, 5), 1);
    EXPECT_EQ(host.isTransparentAt(30, 30), 0);
    EXPECT_EQ(host.isTransparentAt(-1, 5), 0);
    EXPECT_EQ(host.isTransparentAt(200, 5), 0);
}

// A plain host moved while its corner still shows the system's grey draws itself again.
TEST_F(HostFade, AMovedPlainHostShowingGreyRedraws) {
    struct Case {
        std::int32_t colour;
        int layered;
        int redraws;
    };
    for (const Case c : {Case{0x404040, 0, 1}, Case{0x404041, 0, 0}, Case{0x404040, 1, 0}}) {
        CountingHost host;
        const Hwnd w = makeHost(host, c.layered, c.colour);
        const int before = host.redraws;
        MoveWindow(w, 80, 60, 200, 150, 1);
        pump();
        EXPECT_EQ(host.redraws - before, c.redraws) << std::hex << c.colour << " layered " << c.layered;
        DestroyWindow(w);
    }
}

}  // namespace
}  // namespace sonivex
