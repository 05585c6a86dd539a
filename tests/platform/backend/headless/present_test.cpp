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

}  // namespace
}  // namespace wintest
