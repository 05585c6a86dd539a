// The application's drop shadow on the headless desktop: the shadow window and its place,
// the pictures it shows (built-in images and rings), one subclass however often it is set,
// removal, following the window through moves, minimising and maximising (drawn again only
// when it must be), and clicks passing through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/frame/WindowShadow.h"
#include "platform/backend/headless/Headless.h"
#include "platform/win/FirstPicture.h"
#include "platform/win/win.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/support/HostDesktop.h"

namespace sonivex {
namespace {

using namespace platform;

class WindowShadowTest : public testing::HostDesktop {
protected:
    // The shadows of a program that has put out its first picture (see below for before).
    void SetUp() override {
        HostDesktop::SetUp();
        if (!firstPictureShown()) noteFirstPicture();
    }

    static Rect rectOf(Hwnd w) {
        Rect r;
        GetWindowRect(w, &r);
        return r;
    }
    static Hwnd shadowOf(Hwnd w) { return Hwnd(GetProp(w, kShadowProp)); }
    // Alpha of the shadow's composed pixel at (x, y), window coordinates.
    static int alphaAt(Hwnd shadow, int x, int y) {
        const Surface* picture = GetWindowSurface(shadow);
        return picture ? static_cast<int>(picture->row(y)[x] >> 24) : -1;
    }
    // The alphas along the middle of the left edge, outermost first, `count` pixels in.
    static std::vector<int> leftEdge(Hwnd shadow, int count) {
        const int y = rectOf(shadow).height() / 2;
        std::vector<int> alphas;
        for (int x = 0; x < count; ++x) alphas.push_back(alphaAt(shadow, x, y));
        return alphas;
    }
};

TEST_F(WindowShadowTest, TheShadowIsAClickThroughWindowAroundItsOwner) {
    const Hwnd w = plainWindow({100, 80, 400, 300});
    ASSERT_EQ(setWindowShadow(w, ColorRef(0x606060), 8), 1);
    const Hwnd shadow = shadowOf(w);
    ASSERT_TRUE(IsWindow(shadow));
    EXPECT_EQ(GetClassName(shadow), kDropShadowClass);
    EXPECT_EQ(GetParent(shadow), w) << "owned by the window";
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(shadow, GWL_EXSTYLE)) & 0x08080020u, 0x08080020u);
    EXPECT_TRUE(IsWindowVisible(shadow));
    EXPECT_EQ(rectOf(shadow), (Rect{92, 72, 408, 308}));

    const Surface* picture = GetWindowSurface(shadow);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(alphaAt(shadow, 150, 110), 0) << "nothing over the window's own area";
    const std::vector<int> edge = leftEdge(shadow, 9);
    EXPECT_GT(edge[7], edge[1]) << "darker toward the window";
    EXPECT_LE(*std::max_element(edge.begin(), edge.end()), 96);
    EXPECT_EQ(edge[8], 0);
    const std::uint32_t pixel = picture->row(118)[7];
    EXPECT_EQ((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF) << "grey";

    // A press on the shadow's band reaches the window below, not the shadow.
    const Hwnd below = recordingWindow({0, 0, 300, 300});
    SetWindowPos(w, Hwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // back on top
    heard(below).clear();
    headless::click({95, 150});
    pump();
    EXPECT_NE(std::find(heard(below).begin(), heard(below).end(), WM_LBUTTONDOWN), heard(below).end());
}

// Black shadows of sizes 5 and 10 come from the built-in pictures, every other shadow from
// rings whose alpha rises toward the window.
// The first shadow of a start is placed with its window but drawn only once the window's
// first picture is out: its rings do not hold that picture up.
TEST_F(WindowShadowTest, BeforeTheFirstPictureTheShadowIsPlacedAndDrawnAfterIt) {
    resetStartForTesting();
    const Hwnd w = plainWindow({100, 80, 400, 300});
    ASSERT_EQ(setWindowShadow(w, ColorRef(0x606060), 8), 1);
    const Hwnd shadow = shadowOf(w);
    ASSERT_TRUE(IsWindow(shadow));
    EXPECT_TRUE(IsWindowVisible(shadow));
    EXPECT_EQ(rectOf(shadow), (Rect{92, 72, 408, 308}));
    const std::vector<int> before = leftEdge(shadow, 9);
    EXPECT_LE(*std::max_element(before.begin(), before.end()), 0) << "drawn before the picture";

    pump();  // the window's first paint puts out the process's first picture
    ASSERT_TRUE(firstPictureShown());
    clock_->advance(10);  // the shadow's look for the picture
    pump();
    const std::vector<int> edge = leftEdge(shadow, 9);
    EXPECT_GT(edge[7], edge[1]) << "the shadow is drawn after the picture";
    EXPECT_EQ(edge[8], 0);
}

TEST_F(WindowShadowTest, SizeAndColourChooseThePicture) {
    const struct {
        const char* name;
        std::optional<ColorRef> colour;
        std::optional<int> size;
        int band;
        std::vector<int> edge;  // empty: rings, checked by their strongest alpha
        int strongest;
    } rows[] = {
        {"defaults", {}, {}, 5, {15, 31, 53, 79, 111}, 111},
        {"black 10", ColorRef(0), 10, 10, {11, 19, 28, 40, 53, 68, 85, 105, 122, 137}, 137},
        {"colour 10", ColorRef(0x000001), 10, 10, {}, 150},
        {"black 8", ColorRef(0), 8, 8, {}, 96},
        {"size 9", ColorRef(0x606060), 9, 9, {}, 144},
        {"size 151", ColorRef(0x606060), 151, 151, {}, 0},
        {"wild size", ColorRef(0x606060), 1 << 30, 1000, {}, 0},
    };
    for (const auto& row : rows) {
        const Hwnd w = plainWindow({300, 300, 500, 450});
        ASSERT_EQ(setWindowShadow(w, row.colour, row.size), 1) << row.name;
        const Hwnd shadow = shadowOf(w);
        EXPECT_EQ(rectOf(shadow).width(), 200 + 2 * row.band) << row.name;
        const std::vector<int> edge = leftEdge(shadow, row.band);
        if (!row.edge.empty()) {
            EXPECT_EQ(edge, row.edge) << row.name;
        } else {
            const int top = *std::max_element(edge.begin(), edge.end());
            EXPECT_LE(top, row.strongest) << row.name;
            EXPECT_GE(top, row.strongest * 3 / 4) << row.name;
        }
        DestroyWindow(w);
        EXPECT_FALSE(IsWindow(shadow)) << row.name << ": the shadow goes with its window";
    }
}

TEST_F(WindowShadowTest, SettingTwiceKeepsOneShadowAndOneSubclass) {
    const Hwnd w = recordingWindow({100, 100, 300, 200});
    const std::intptr_t original = GetWindowLong(w, GWL_WNDPROC);
    ASSERT_EQ(setWindowShadow(w, ColorRef(0x606060), 8), 1);
    const Hwnd shadow = shadowOf(w);
    ASSERT_EQ(setWindowShadow(w, ColorRef(0x0000FF), 6), 1);
    EXPECT_EQ(shadowOf(w), shadow);
    EXPECT_EQ(GetProp(w, kShadowProcProp), original) << "the first procedure is kept";
    EXPECT_EQ(GetProp(shadow, kShadowColourProp), 0x0000FF);
    EXPECT_EQ(rectOf(shadow), (Rect{94, 94, 306, 206}));
    const std::uint32_t inner = GetWindowSurface(shadow)->row(100)[5];
    EXPECT_GT((inner >> 16) & 0xFF, 0u) << "red";
    EXPECT_EQ(inner & 0xFFFF, 0u) << "red alone";

    heard(w).clear();
    SendMessage(w, WM_USER + 7, 0, 0);
    EXPECT_EQ(std::count(heard(w).begin(), heard(w).end(), WM_USER + 7), 1) << "passed on once";
}

TEST_F(WindowShadowTest, ASizeBelowOneRemovesTheShadow) {
    for (const int size : {0, -3}) {
        const Hwnd w = recordingWindow({100, 100, 300, 200});
        const std::intptr_t original = GetWindowLong(w, GWL_WNDPROC);
        ASSERT_EQ(setWindowShadow(w, ColorRef(0x606060), 8), 1);
        const Hwnd shadow = shadowOf(w);
        EXPECT_EQ(setWindowShadow(w, ColorRef(0x606060), size), 0) << size;
        EXPECT_FALSE(IsWindow(shadow)) << size;
        EXPECT_EQ(GetProp(w, kShadowProp), 0) << size;
        EXPECT_EQ(GetProp(w, kShadowProcProp), 0) << size;
        EXPECT_EQ(GetWindowLong(w, GWL_WNDPROC), original) << size;
        heard(w).clear();
        MoveWindow(w, 10, 10, 200, 100, 0);
        EXPECT_FALSE(heard(w).empty()) << size << ": the window still works";
        EXPECT_EQ(setWindowShadow(w, {}, size), 0) << size << ": nothing to remove";
    }
    EXPECT_EQ(setWindowShadow(Hwnd(), {}, 8), 0) << "no window";
}

TEST_F(WindowShadowTest, TheShadowFollowsItsWindow) {
    const Hwnd w = plainWindow({100, 100, 300, 200}, WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    ASSERT_EQ(setWindowShadow(w, ColorRef(0x606060), 8), 1);
    const Hwnd shadow = shadowOf(w);

    MoveWindow(w, 300, 200, 250, 120, 1);
    EXPECT_EQ(rectOf(shadow), (Rect{292, 192, 558, 328}));
    EXPECT_EQ(GetWindowSurface(shadow)->width, 266) << "drawn again at the new size";

    const struct {
        const char* name;
        int show;
        bool shadowShown;
    } steps[] = {
        {"minimised", SW_MINIMIZE, false}, {"restored", SW_RESTORE, true},   {"maximised", SW_SHOWMAXIMIZED, false},
        {"restored", SW_RESTORE, true},    {"hidden", SW_HIDE, false},       {"shown", SW_SHOWNA, true},
    };
    for (const auto& step : steps) {
        ShowWindow(w, step.show);
        pump();
        EXPECT_EQ(IsWindowVisible(shadow) != 0, step.shadowShown) << step.name;
    }
    EXPECT_EQ(rectOf(shadow), (Rect{292, 192, 558, 328}));

    MoveWindow(w, 50, 60, 250, 120, 1);
    ShowWindow(w, SW_MINIMIZE);
    MoveWindow(w, 70, 80, 250, 120, 1);
    ShowWindow(w, SW_RESTORE);
    pump();
    EXPECT_EQ(rectOf(shadow), (Rect{62, 72, 328, 208})) << "back at the window's new place";
}

// A move keeps the shadow's picture; a new size, a return from hiding or a new colour
// draws it again.
TEST_F(WindowShadowTest, OnlyANewSizeShowOrColourDrawsTheShadowAgain) {
    const Hwnd w = plainWindow({100, 100, 300, 200}, WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(setWindowShadow(w, ColorRef(0x606060), 8), 1);
    const Hwnd shadow = shadowOf(w);
    const struct {
        const char* name;
        std::function<void()> step;
        bool drawn;
    } steps[] = {
        {"moved", [&] { MoveWindow(w, 150, 120, 200, 100, 1); }, false},
        {"resized", [&] { MoveWindow(w, 150, 120, 220, 100, 1); }, true},
        {"hidden and shown", [&] { ShowWindow(w, SW_HIDE); ShowWindow(w, SW_SHOWNA); }, true},
        {"new colour", [&] { setWindowShadow(w, ColorRef(0x202020), 8); }, true},
    };
    for (const auto& s : steps) {
        const int before = headless::presentCount(shadow);
        s.step();
        pump();
        EXPECT_EQ(headless::presentCount(shadow) > before, s.drawn) << s.name;
    }
    EXPECT_EQ(rectOf(shadow), (Rect{142, 112, 378, 228}));
    EXPECT_EQ(GetWindowSurface(shadow)->width, 236);
}

// The shown picture of ring shadows is put together from one small drawing of the rings;
// it must match, pixel for pixel, the rings drawn round the whole picture.
TEST_F(WindowShadowTest, TheShownRingsMatchRingsDrawnWhole) {
    const struct {
        const char* name;
        std::uint32_t colour;
        int size;
        Rect window;
    } rows[] = {
        {"main window's shadow", 0x606060, 8, {50, 50, 700, 570}},
        {"one ring", 0x606060, 1, {10, 10, 210, 110}},
        {"coloured, nine rings", 0x2040C0, 9, {10, 10, 333, 257}},
        {"black, twenty rings", 0x000000, 20, {10, 10, 410, 310}},
        {"window narrower than the corners", 0x606060, 8, {10, 10, 14, 300}},
        {"window lower than the corners", 0x606060, 12, {10, 10, 300, 15}},
    };
    for (const auto& row : rows) {
        const Hwnd w = plainWindow(row.window);
        ASSERT_EQ(setWindowShadow(w, ColorRef(row.colour), row.size), 1) << row.name;
        const Hwnd shadow = shadowOf(w);
        const Surface* shown = GetWindowSurface(shadow);
        ASSERT_NE(shown, nullptr) << row.name;
        const Rect r = rectOf(shadow);
        const Hdc whole = createMemoryDibDc({0, 0, r.width(), r.height()});
        drawDropShadow(shadow, whole, r.width(), r.height());
        const Surface* drawn = GetDCSurface(whole);
        ASSERT_NE(drawn, nullptr) << row.name;
        ASSERT_EQ(shown->width, drawn->width) << row.name;
        ASSERT_EQ(shown->height, drawn->height) << row.name;
        int differing = 0, coloured = 0;
        for (int y = 0; y < drawn->height; ++y)
            for (int x = 0; x < drawn->width; ++x) {
                differing += shown->row(y)[x] != drawn->row(y)[x];
                coloured += (drawn->row(y)[x] >> 24) != 0;
            }
        EXPECT_EQ(differing, 0) << row.name;
        EXPECT_GT(coloured, 0) << row.name;
        DeleteDC(whole);
        DestroyWindow(w);
    }
}

// A window with no area shows its shadow, which stays where and as it was.
TEST_F(WindowShadowTest, AnEmptyWindowLeavesItsShadowInPlace) {
    const Hwnd w = plainWindow({100, 100, 300, 200});
    ASSERT_EQ(setWindowShadow(w, ColorRef(0x606060), 8), 1);
    const Hwnd shadow = shadowOf(w);
    MoveWindow(w, 100, 100, 0, 100, 1);
    EXPECT_TRUE(IsWindowVisible(shadow));
    EXPECT_EQ(rectOf(shadow), (Rect{92, 92, 308, 208}));
}

}  // namespace
}  // namespace sonivex
