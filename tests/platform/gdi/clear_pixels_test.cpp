// The note of a picture's fully transparent pixels: noted by reading the pixels or while
// copying them, wherever a change lies (in the runs taken thirty-two or sixteen at a time,
// in the tail, in the pixels before the mask's first whole byte), a copy exact to the pixel,
// and a put told of every change made since the last one, however the surface was written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/ClearPixels.h"

namespace {

using namespace platform;

bool bitAt(const std::vector<std::uint8_t>& mask, std::size_t at) { return (mask[at / 8] >> (at % 8)) & 1u; }

// Shapes are rebuilt only when the set of fully transparent pixels changes, so every change
// must be noticed, wherever it lies: in the runs taken thirty-two (where the processor has
// AVX2) or sixteen at a time, or in the tail.
TEST(ClearPixels, AreNotedWhereverTheyChange) {
    constexpr std::size_t kCount = 16 * 5 + 7;
    std::vector<std::uint32_t> pixels(kCount, 0xFF808080u);
    std::vector<std::uint8_t> mask((kCount + 7) / 8, 0);
    EXPECT_FALSE(noteClearPixels(pixels.data(), kCount, mask.data())) << "all opaque, as the mask starts";
    for (std::size_t at : {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{47}, std::size_t{70},
                           std::size_t{80}, kCount - 1}) {
        pixels[at] = 0;  // turns clear
        EXPECT_TRUE(noteClearPixels(pixels.data(), kCount, mask.data())) << at;
        EXPECT_TRUE(bitAt(mask, at)) << at;
        EXPECT_FALSE(noteClearPixels(pixels.data(), kCount, mask.data())) << at << ": the same again";
        pixels[at] = 0x01000000u;  // the faintest alpha is not clear
        EXPECT_TRUE(noteClearPixels(pixels.data(), kCount, mask.data())) << at;
        EXPECT_FALSE(bitAt(mask, at)) << at;
    }
}

// A copy that notes on the way: the pixels land exactly (and nothing beside them), and the
// mask's bits from `first` on say which are clear, the bits around them untouched, from
// any start in the mask's bytes and for runs that end anywhere.
TEST(ClearPixels, ACopyLandsExactlyAndNotesEveryPixelItCopies) {
    constexpr std::size_t kPixels = 300;
    for (std::size_t first : {0, 1, 7, 8, 13, 31}) {
        for (std::size_t count : {1, 6, 7, 31, 32, 33, 47, 64, 87, 200}) {
            std::vector<std::uint32_t> from(kPixels), to(kPixels + 2, 0xDEADBEEFu);
            for (std::size_t i = 0; i < kPixels; ++i)
                from[i] = i % 3 == 0 || i % 37 == 5 ? 0u : 0x7F000000u | static_cast<std::uint32_t>(i);
            std::vector<std::uint8_t> mask((first + count + 7) / 8 + 1, 0xA5);
            const std::vector<std::uint8_t> before = mask;
            const bool told = copyNotingClearPixels(to.data() + 1, from.data(), count, mask.data(), first);
            const auto where = ::testing::Message() << "first " << first << ", count " << count;
            EXPECT_EQ(to[0], 0xDEADBEEFu) << where;
            EXPECT_EQ(to[count + 1], 0xDEADBEEFu) << where;
            bool differs = false;
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(to[i + 1], from[i]) << where << ", pixel " << i;
                ASSERT_EQ(bitAt(mask, first + i), from[i] == 0) << where << ", pixel " << i;
                differs = differs || bitAt(before, first + i) != bitAt(mask, first + i);
            }
            for (std::size_t bit = 0; bit < mask.size() * 8; ++bit) {
                if (bit >= first && bit < first + count) continue;
                ASSERT_EQ(bitAt(mask, bit), bitAt(before, bit)) << where << ", bit " << bit;
            }
            EXPECT_EQ(told, differs) << where;
        }
    }
}

// A picture of 40x10 with what its puts are told: a change a copy made, a change a copy did
// not make (drawn into the surface some other way), and no change at all.
class ClearPixelsNote : public ::testing::Test {
protected:
    static constexpr int kWidth = 40, kHeight = 10;
    void SetUp() override {
        note.reset(kWidth, kHeight);
        fill(shown, 0xFF102030u);
        EXPECT_FALSE(note.putNoted(shown.pixels.data(), {whole})) << "opaque, as a new note takes it";
    }
    static void fill(Surface& s, std::uint32_t pixel) { std::fill(s.pixels.begin(), s.pixels.end(), pixel); }
    ClearPixels note;
    Surface shown{kWidth, kHeight};
    const Rect whole{0, 0, kWidth, kHeight};
};

TEST_F(ClearPixelsNote, APutIsToldWhatTheCopiesSinceTheLastPutChanged) {
    Surface next(kWidth, kHeight);
    fill(next, 0xFF102030u);
    next.row(3)[21] = 0;
    note.copy(shown, next, {0, 0}, {5, 2, 30, 6});
    EXPECT_EQ(shown.row(3)[21], 0u);
    EXPECT_TRUE(note.putNoted(shown.pixels.data(), {{5, 2, 30, 6}})) << "a pixel turned clear";
    EXPECT_FALSE(note.putNoted(shown.pixels.data(), {{5, 2, 30, 6}})) << "told once";
    // Two copies between puts that undo each other leave the set as it was, but a put is
    // told all the same: shapes are rebuilt once too often rather than missed.
    note.copy(shown, next, {0, 0}, whole);
    next.row(3)[21] = 0xFF000000u;
    note.copy(shown, next, {0, 0}, whole);
    EXPECT_TRUE(note.putNoted(shown.pixels.data(), {whole}));
}

TEST_F(ClearPixelsNote, APutReadsWhatNoCopyNotedSinceTheLastPut) {
    struct Case {
        const char* name;
        Rect copied;          // the copy of an unchanged picture
        bool forget;          // the surface written some other way after it
        Point changed;        // the pixel that turns clear in the surface
        std::vector<Rect> put;
    };
    const Case cases[] = {
        {"outside the copied area", {0, 0, 20, 10}, false, {30, 4}, {{0, 0, 20, 10}, {25, 0, 40, 10}}},
        {"in a put wider than the copy", {0, 0, 20, 10}, false, {30, 4}, {{0, 0, 40, 10}}},
        {"drawn over the copied area", {0, 0, 40, 10}, true, {7, 2}, {{0, 0, 40, 10}}},
    };
    for (const Case& c : cases) {
        SetUp();
        Surface same = shown;
        note.copy(shown, same, {0, 0}, c.copied);
        if (c.forget) note.forgetCopies();
        shown.row(c.changed.y)[c.changed.x] = 0;
        EXPECT_TRUE(note.putNoted(shown.pixels.data(), c.put)) << c.name;
    }
}

}  // namespace
