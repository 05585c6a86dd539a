// Presenting layered windows on the headless desktop: a picture of the same place and
// size is copied over the one shown; every other present still shows exactly what was
// handed over.
#include "platform/win/WinFixture.h"

namespace wintest {
namespace {

namespace hl = platform::headless;

class HeadlessPresent : public WinFixture {
protected:
    // A memory DC of w x h pixels, each one a value made from its position and `seed`.
    Hdc pictureDc(int w, int h, std::uint32_t seed) {
        Hdc dc = CreateCompatibleDC(Hdc());
        SelectObject(dc, CreateCompatibleBitmap(dc, w, h));
        Surface* s = GetDCSurface(dc);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) s->row(y)[x] = 0xFF000000u | (seed << 16) | std::uint32_t(y << 8 | x);
        return dc;
    }
    static std::uint32_t expected(std::uint32_t seed, int x, int y) {
        return 0xFF000000u | (seed << 16) | std::uint32_t(y << 8 | x);
    }
    bool present(Hwnd w, Hdc src, Point pos, Size size, Point from = {0, 0}, std::uint8_t alpha = 255) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
        return UpdateLayeredWindow(w, Hdc(), &pos, &size, src, &from, ColorRef(), &blend, ULW_ALPHA) != 0;
    }
};

TEST_F(HeadlessPresent, EachPresentShowsExactlyThePictureHandedOver) {
    Hwnd w = make("w", {0, 0, 30, 20}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    Hdc first = pictureDc(30, 20, 1), second = pictureDc(40, 25, 2);
    struct Step {
        const char* name;
        Hdc source;
        std::uint32_t seed;
        Point pos;
        Size size;
        Point from;
    };
    const Step steps[] = {
        {"first picture", first, 1, {0, 0}, {30, 20}, {0, 0}},
        {"another in the same place and size", second, 2, {0, 0}, {30, 20}, {5, 3}},
        {"the first again", first, 1, {0, 0}, {30, 20}, {0, 0}},
        {"moved", second, 2, {50, 40}, {30, 20}, {0, 0}},
        {"resized", second, 2, {50, 40}, {40, 25}, {0, 0}},
    };
    int presents = hl::presentCount(w);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(present(w, step.source, step.pos, step.size, step.from));
        EXPECT_EQ(hl::presentCount(w), ++presents);
        Rect r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r, (Rect{step.pos.x, step.pos.y, step.pos.x + step.size.cx, step.pos.y + step.size.cy}));
        const Surface* shown = GetWindowSurface(w);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->width, step.size.cx);
        ASSERT_EQ(shown->height, step.size.cy);
        int wrong = 0;
        for (int y = 0; y < step.size.cy; ++y)
            for (int x = 0; x < step.size.cx; ++x)
                wrong += shown->at(x, y) != expected(step.seed, x + step.from.x, y + step.from.y);
        EXPECT_EQ(wrong, 0);
    }
    // A constant alpha of 128 scales every channel by 128/255, in place as well (the
    // second present) as with a new size (the first).
    ASSERT_TRUE(present(w, first, {50, 40}, {30, 20}, {0, 0}, 128));
    ASSERT_TRUE(present(w, first, {50, 40}, {30, 20}, {0, 0}, 128));
    const Surface* shown = GetWindowSurface(w);
    const std::uint32_t p = expected(1, 7, 4);
    auto half = [](std::uint32_t c) { return (c * 128 + 127) / 255; };
    EXPECT_EQ(shown->at(7, 4), half(p >> 24) << 24 | half((p >> 16) & 0xFF) << 16 | half((p >> 8) & 0xFF) << 8 |
                                   half(p & 0xFF));
    DeleteDC(first);
    DeleteDC(second);
}

TEST_F(HeadlessPresent, APictureTakenFromTheWindowItselfIsReadBeforeItIsReplaced) {
    Hwnd w = make("w", {0, 0, 30, 20}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    Hdc picture = pictureDc(30, 20, 3);
    ASSERT_TRUE(present(w, picture, {0, 0}, {30, 20}));
    // The window's own surface, shifted by (4, 2): what lies outside it reads as nothing.
    Hdc own = GetDC(w);
    ASSERT_TRUE(present(w, own, {0, 0}, {30, 20}, {4, 2}));
    ReleaseDC(w, own);
    const Surface* shown = GetWindowSurface(w);
    EXPECT_EQ(shown->at(0, 0), expected(3, 4, 2));
    EXPECT_EQ(shown->at(25, 17), expected(3, 29, 19));
    EXPECT_EQ(shown->at(26, 0), 0u);
    EXPECT_EQ(shown->at(0, 18), 0u);
    DeleteDC(picture);
}

TEST_F(HeadlessPresent, AChangedAreaIsAllThatIsCopiedAndShown) {
    Hwnd w = make("w", {0, 0, 30, 20}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    Hdc first = pictureDc(30, 20, 1), second = pictureDc(30, 20, 2);
    ASSERT_TRUE(present(w, first, {0, 0}, {30, 20}));
    hl::takePresentedAreas(w);
    const Rect dirty{5, 3, 12, 9};
    const Point from{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info;
    info.hdcSrc = second;
    info.pptSrc = &from;
    info.pblend = &blend;
    info.dwFlags = ULW_ALPHA;
    info.prcDirty = &dirty;
    ASSERT_TRUE(UpdateLayeredWindowIndirect(w, &info));
    EXPECT_EQ(hl::takePresentedAreas(w), std::vector<Rect>{dirty});
    const Surface* picture = GetWindowSurface(w);
    const Surface* shown = hl::shownPicture(w);
    ASSERT_NE(shown, nullptr);
    int wrong = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            const std::uint32_t want = expected(dirty.contains({x, y}) ? 2 : 1, x, y);
            wrong += picture->at(x, y) != want;
            wrong += shown->at(x, y) != want;
        }
    }
    EXPECT_EQ(wrong, 0);
    DeleteDC(first);
    DeleteDC(second);
}

// The desktop takes what was presented when it is looked at: a run of whole and partial
// presents, more partial ones than it keeps apart, and a new size, each looked at only at
// the end, shows the last picture each area was given.
TEST_F(HeadlessPresent, ARunOfPresentsLookedAtOnceShowsTheLastOfEachArea) {
    Hwnd w = make("w", {0, 0, 30, 20}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    std::vector<Hdc> pictures;
    for (std::uint32_t seed = 0; seed < 8; ++seed) pictures.push_back(pictureDc(40, 25, seed));
    auto dirty = [&](std::uint32_t seed, const Rect& area) {
        const Point from{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UPDATELAYEREDWINDOWINFO info;
        info.hdcSrc = pictures[seed];
        info.pptSrc = &from;
        info.pblend = &blend;
        info.dwFlags = ULW_ALPHA;
        info.prcDirty = &area;
        return UpdateLayeredWindowIndirect(w, &info) != 0;
    };
    // What each pixel must show: the seed of the last present that covered it.
    auto check = [&](const std::vector<std::pair<Rect, std::uint32_t>>& layers, Size size) {
        const Surface* shown = hl::shownPicture(w);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->width, size.cx);
        int wrong = 0;
        for (int y = 0; y < size.cy; ++y) {
            for (int x = 0; x < size.cx; ++x) {
                std::uint32_t seed = 0;
                for (const auto& [area, s] : layers) seed = area.contains({x, y}) ? s : seed;
                wrong += shown->at(x, y) != expected(seed, x, y);
            }
        }
        EXPECT_EQ(wrong, 0);
    };
    ASSERT_TRUE(present(w, pictures[1], {0, 0}, {30, 20}));
    ASSERT_TRUE(dirty(2, {2, 2, 8, 6}));
    ASSERT_TRUE(present(w, pictures[3], {0, 0}, {30, 20}));
    ASSERT_TRUE(dirty(4, {10, 1, 20, 9}));
    check({{{0, 0, 30, 20}, 3}, {{10, 1, 20, 9}, 4}}, {30, 20});
    // Partial presents, more than the desktop keeps apart, in two alternating areas.
    for (int k = 0; k < 150; ++k) ASSERT_TRUE(dirty(k % 2 == 0 ? 5 : 6, k % 2 == 0 ? Rect{0, 10, 15, 20} : Rect{15, 10, 30, 20}));
    check({{{0, 0, 30, 20}, 3}, {{10, 1, 20, 9}, 4}, {{0, 10, 15, 20}, 5}, {{15, 10, 30, 20}, 6}}, {30, 20});
    ASSERT_TRUE(present(w, pictures[7], {0, 0}, {40, 25}));
    ASSERT_TRUE(dirty(2, {0, 0, 5, 5}));
    check({{{0, 0, 40, 25}, 7}, {{0, 0, 5, 5}, 2}}, {40, 25});
    for (Hdc dc : pictures) DeleteDC(dc);
}

// A plain window shows what its DC could draw on: the clip at its release.
TEST_F(HeadlessPresent, APlainWindowsDcPresentsTheAreaItCouldDrawOn) {
    Hwnd w = make("w", {0, 0, 30, 20}, WS_POPUP | WS_VISIBLE);
    hl::takePresentedAreas(w);
    Hdc dc = GetDC(w);
    IntersectClipRect(dc, 4, 2, 10, 8);
    Hdc picture = pictureDc(30, 20, 3);
    BitBlt(dc, 0, 0, 30, 20, picture, 0, 0, SRCCOPY);
    ReleaseDC(w, dc);
    EXPECT_EQ(hl::takePresentedAreas(w), std::vector<Rect>{Rect({4, 2, 10, 8})});
    EXPECT_EQ(hl::shownPicture(w)->at(5, 3), expected(3, 5, 3));
    DeleteDC(picture);
}

// While a message is handled, presents wait for its end and go out as one.
TEST_F(HeadlessPresent, PresentsDuringAMessageGoOutOnceAtItsEnd) {
    Hwnd w = make("w", {0, 0, 30, 20}, WS_POPUP | WS_VISIBLE);
    Hwnd sender = make("sender", {0, 0, 5, 5}, WS_POPUP);
    const WNDPROC draws = MakeWndProc([w](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
        if (m != WM_USER) return DefWindowProc(h, m, wp, lp);
        for (Rect r : {Rect{0, 0, 4, 4}, Rect{2, 2, 6, 6}, Rect{20, 10, 25, 15}}) {
            Hdc dc = GetDC(w);
            IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
            ReleaseDC(w, dc);
        }
        return LRESULT{0};
    });
    SetWindowLong(sender, GWL_WNDPROC, draws);
    hl::takePresentedAreas(w);
    const int before = hl::presentCount(w);
    SendMessage(sender, WM_USER, 0, 0);
    EXPECT_EQ(hl::presentCount(w), before + 1);
    // Areas that meet become one; the others stay apart.
    EXPECT_EQ(hl::takePresentedAreas(w), (std::vector<Rect>{{0, 0, 6, 6}, {20, 10, 25, 15}}));
    SetWindowLong(sender, GWL_WNDPROC, 0);
    ReleaseCallable(draws);
}

}  // namespace
}  // namespace wintest
