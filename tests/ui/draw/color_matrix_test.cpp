/*
 * Checks colour matrices first as plain numbers and then through the images made with them. The
 * matrix tests read the 25 entries row by row, five to a row, and the local apply() runs a colour
 * through them so that a result can also be stated as a colour. The tint and grey tests start from
 * generated PNG bytes, pass them to a copy function and read pixels back from the bytes returned.
 * Each test builds its own matrices and images, so the order of the tests does not matter.
 */
#include "ui/draw/ColorMatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace sonivex {
namespace {

// Applies the matrix to one un-premultiplied colour as GDI+ does: the row vector
// (r, g, b, a, 1) times the matrix, each output clamped to 0..1.
std::array<float, 4> apply(const ColorMatrix& m, std::array<float, 4> c) {
    // The fifth input is fixed at 1, which makes entries 20 to 23 constant offsets added to r, g,
    // b and a. Entry i * 5 + j carries input i into output j, so entry 5 carries green into red.
    std::array<float, 5> in{c[0], c[1], c[2], c[3], 1.0f};
    std::array<float, 4> out{};
    for (int j = 0; j < 4; ++j) {
        float sum = 0;
        for (int i = 0; i < 5; ++i) sum += in[i] * m.entry(i * 5 + j);
        out[j] = sum < 0 ? 0 : (sum > 1 ? 1 : sum);
    }
    return out;
}

TEST(ColorMatrixTest, NewMatrixIsIdentity) {
    ColorMatrix m;
    // Multiples of 6 are the diagonal of a 5 by 5 matrix stored row by row: 0, 6, 12, 18 and 24.
    for (int i = 0; i < 25; ++i) EXPECT_EQ(m.entry(i), (i % 6 == 0) ? 1.0f : 0.0f) << "entry " << i;
}

TEST(ColorMatrixTest, SetValuesTakesExactlyTwentyFiveEntries) {
    ColorMatrix m;
    const auto before = m.values();
    // One entry too few and one too many are both refused, and the whole matrix is compared
    // afterwards so that a partial write would show.
    EXPECT_FALSE(m.setValues(std::vector<float>(24, 0.5f)));
    EXPECT_FALSE(m.setValues(std::vector<float>(26, 0.5f)));
    EXPECT_EQ(m.values(), before);
    EXPECT_TRUE(m.setValues(std::vector<float>(25, 0.5f)));
    EXPECT_EQ(m.entry(24), 0.5f);
}

TEST(ColorMatrixTest, GreyWeightsAreKeptAsStored) {
    ColorMatrix m;
    m.grayscale();
    // The three colour columns hold the same weights, which is why the red, green and blue outputs
    // come out equal. The row picks the input channel: entries 0 to 2 weigh red, 5 to 7 green and
    // 10 to 12 blue.
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(m.entry(column), 0.229f);
        EXPECT_EQ(m.entry(5 + column), 0.587f);
        EXPECT_EQ(m.entry(10 + column), 0.114f);
    }
    // White becomes a 0.93 grey (0.229 + 0.587 + 0.114), alpha kept.
    const auto white = apply(m, {1, 1, 1, 1});
    EXPECT_NEAR(white[0], 0.93f, 1e-6);
    EXPECT_NEAR(white[1], 0.93f, 1e-6);
    EXPECT_NEAR(white[2], 0.93f, 1e-6);
    EXPECT_EQ(white[3], 1.0f);
}

TEST(ColorMatrixTest, SaturationEndsMeetIdentityAndGrey) {
    ColorMatrix full;
    // Starting from grey shows that saturation() replaces the matrix instead of multiplying into
    // it: full saturation applied on top of grey would have stayed grey, not become the identity.
    full.grayscale();
    full.saturation(1.0f);
    EXPECT_EQ(full.values(), ColorMatrix().values());

    ColorMatrix none;
    none.saturation(0.0f);
    ColorMatrix grey;
    grey.grayscale();
    EXPECT_EQ(none.values(), grey.values());
}

// The 0.999 that lifts black comes from the alpha row, so it scales with alpha: opaque black gives
// 1 * 0.999, and fully transparent black gives 0 * 0.999 = 0. Placed in the offset row, it would
// have coloured transparent pixels too.
TEST(ColorMatrixTest, InvertUsesTheAlphaRow) {
    ColorMatrix m;
    m.invert();
    const auto black = apply(m, {0, 0, 0, 1});
    EXPECT_NEAR(black[0], 0.999f, 1e-6);
    EXPECT_NEAR(black[1], 0.999f, 1e-6);
    EXPECT_NEAR(black[2], 0.999f, 1e-6);
    const auto clear = apply(m, {0, 0, 0, 0});
    EXPECT_EQ(clear, (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(ColorMatrixTest, SetDiagonalAndOffsetWriteOnlyTheirEntries) {
    ColorMatrix m;
    m.setDiagonal(0.5f);
    EXPECT_EQ(m.entry(0), 0.5f);
    EXPECT_EQ(m.entry(6), 0.5f);
    EXPECT_EQ(m.entry(12), 0.5f);
    // Entry 15 is the alpha row's share of red. It is 0 in a new matrix, so setDiagonal() writes
    // this small value along with the three diagonal entries, while the alpha entry 18 keeps its
    // 1.
    EXPECT_EQ(m.entry(15), 0.001f);
    EXPECT_EQ(m.entry(18), 1.0f);
    m.setOffset(0.25f);
    EXPECT_EQ(m.entry(20), 0.25f);
    EXPECT_EQ(m.entry(22), 0.25f);
    EXPECT_EQ(m.entry(23), 0.0f);
}

TEST(ColorMatrixTest, HueRotateShares) {
    struct Row {
        const char* name;
        int degrees;
        // Expected shares for each colour: d is what a channel keeps, f what it passes forward
        // (red to green, green to blue, blue to red), and b what it passes back (red to blue,
        // green to red, blue to green).
        float d, f, b;
    };
    const Row rows[] = {
        {"zero", 0, 1, 0, 0},
        {"half turn", 180, 0, 0, 1},
        {"minus half turn", -180, 0, 1, 0},
        {"quarter", 90, 0, 1, 0},
        {"minus quarter", -90, 0, 0, 1},
    };
    for (const Row& row : rows) {
        ColorMatrix m;
        m.hueRotate(row.degrees);
        SCOPED_TRACE(row.name);
        for (int e : {0, 6, 12}) EXPECT_NEAR(m.entry(e), row.d, 1e-6);
        for (int e : {1, 7, 10}) EXPECT_NEAR(m.entry(e), row.f, 1e-6);
        for (int e : {2, 5, 11}) EXPECT_NEAR(m.entry(e), row.b, 1e-6);
        // Greys stay grey: every colour row sums to 1.
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(m.entry(r * 5) + m.entry(r * 5 + 1) + m.entry(r * 5 + 2), 1.0f, 1e-6);
    }
    // c is the cosine of the float angle rounded once to float: for -660 degrees
    // 0.499999672, where a float cosine gives 0.499999642.
    ColorMatrix turned;
    // -660 degrees is 60 degrees past two full backward turns, so the cosine is near 0.5 and the
    // rest, 1 - c, lands in entry 5. The comparison is exact because a tolerance of 1e-6 would
    // accept both of the cosines named above.
    turned.hueRotate(-660);
    EXPECT_EQ(turned.entry(0), 0.499999672f);
    EXPECT_EQ(turned.entry(5), 1.0f - 0.499999672f);
    ColorMatrix quarter;
    quarter.hueRotate(90);
    const auto red = apply(quarter, {1, 0, 0, 1});
    EXPECT_NEAR(red[1], 1.0f, 1e-6);  // red moves into green
}

}  // namespace
}  // namespace sonivex

#include "draw_fixtures.h"

namespace sonivex {
namespace {

TEST(TintTest, BlackTakesTheSkinColour) {
    fixtures::Bitmap icon(16, 16, 0xFF000000);
    icon.set(3, 3, 0x80000000);   // half-transparent black
    icon.set(4, 4, 0xFFFFFFFF);   // white stays white
    icon.set(5, 5, 0x00000000);   // transparent stays transparent
    // A ColorRef keeps red in its lowest byte, so 0x0000FF is red and opaque black is expected to
    // turn into ARGB 0xFFFF0000.
    const std::string tinted = tintedImageCopy(16, 16, icon.png(), platform::ColorRef(0x0000FF), 1);
    const auto size = fixtures::sizeOf(tinted);
    EXPECT_EQ(size.width, 16);
    EXPECT_EQ(size.height, 16);
    EXPECT_EQ(fixtures::pixelOf(tinted, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(fixtures::pixelOf(tinted, 4, 4), 0xFFFFFFFFu);
    // Only the alpha is compared, since the colour channels of a fully transparent pixel are not
    // visible.
    EXPECT_EQ(fixtures::pixelOf(tinted, 5, 5) >> 24, 0u);
    const std::uint32_t half = fixtures::pixelOf(tinted, 3, 3);
    EXPECT_NEAR(static_cast<int>(half >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 3);  // red at half strength
    EXPECT_EQ(half & 0xFFFF, 0u);
}

TEST(TintTest, StretchesAndSurvivesBadBytes) {
    // The last pixel (31, 7) must have the full colour just like the middle, so the stretch may
    // not fade out towards the border.
    const std::string tinted = tintedImageCopy(32, 8, fixtures::solidPng(4, 4, 0xFF000000), platform::ColorRef(0x00FF00), 1);
    EXPECT_EQ(fixtures::sizeOf(tinted).width, 32);
    EXPECT_EQ(fixtures::pixelOf(tinted, 31, 7), 0xFF00FF00u);
    EXPECT_EQ(fixtures::pixelOf(tinted, 16, 4), 0xFF00FF00u);

    // Bytes that do not decode give a transparent image of the size asked for.
    const std::string blank = tintedImageCopy(6, 5, "broken", platform::ColorRef(0x00FF00), 1);
    EXPECT_EQ(fixtures::sizeOf(blank).width, 6);
    EXPECT_EQ(fixtures::pixelOf(blank, 2, 2), 0u);
    EXPECT_EQ(tintedImageCopy(0, 5, fixtures::solidPng(4, 4, 0xFF000000), platform::ColorRef(0), 1), "");
}

TEST(TintTest, ApplyRefusesMissingAttributes) {
    ColorMatrix m;
    EXPECT_FALSE(applyColorMatrix(nullptr, m));
    platform::GpImageAttributes* attributes = nullptr;
    platform::GdipCreateImageAttributes(&attributes);
    EXPECT_TRUE(applyColorMatrix(attributes, m));
    // The same attributes accepted the matrix one line earlier, so this refusal is due to the
    // extra arguments.
    EXPECT_FALSE(applyColorMatrix(attributes, m, nullptr, 0, 9));
    platform::GdipDisposeImageAttributes(attributes);
}

TEST(GreyCopyTest, EachPixelBecomesTheWeightedSumOfItsChannels) {
    struct Row {
        const char* name;
        std::uint32_t argb;
    };
    const Row rows[] = {
        {"white", 0xFFFFFFFF}, {"red", 0xFFFF0000}, {"green", 0xFF00FF00}, {"blue", 0xFF0000FF},
        {"mixed", 0xFF804020}, {"half transparent", 0x80FF8000}, {"transparent", 0x00000000},
    };
    for (const Row& row : rows) {
        // The picture is 3 by 2 and the pixel read is its last one, so swapped dimensions or a
        // copy that stops short would be noticed.
        const std::string grey = colorMatrixImageCopy(fixtures::solidPng(3, 2, row.argb));
        ASSERT_EQ(fixtures::sizeOf(grey).width, 3) << row.name;
        EXPECT_EQ(fixtures::sizeOf(grey).height, 2) << row.name;
        const std::uint32_t pixel = fixtures::pixelOf(grey, 2, 1);
        const int alpha = static_cast<int>(row.argb >> 24);
        EXPECT_NEAR(static_cast<int>(pixel >> 24), alpha, 1) << row.name;
        if (alpha == 0) continue;
        // The sum uses the channels as written, without scaling by alpha. For 0xFF804020 it is
        // 0.229 * 128 + 0.587 * 64 + 0.114 * 32, about 70.5; the tolerance of 2 leaves room for
        // rounding.
        const double expected = 0.229 * ((row.argb >> 16) & 0xFF) + 0.587 * ((row.argb >> 8) & 0xFF) +
                                0.114 * (row.argb & 0xFF);
        for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<double>((pixel >> shift) & 0xFF), expected, 2.0) << row.name;
    }
    // White comes out a little darker than white: the weights sum to 0.93.
    EXPECT_EQ(fixtures::pixelOf(colorMatrixImageCopy(fixtures::solidPng(1, 1, 0xFFFFFFFF)), 0, 0), 0xFFEDEDEDu);
    EXPECT_EQ(colorMatrixImageCopy("broken"), "");
    EXPECT_EQ(colorMatrixImageCopy(""), "");
}

}  // namespace
}  // namespace sonivex
