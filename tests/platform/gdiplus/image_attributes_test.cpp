// Colour matrices of image attributes, as drawing an image applies them.
#include <gtest/gtest.h>

#include "platform/gdi/blend.h"
#include "platform/gdiplus/image.h"

namespace platform {
namespace {

// Pixels are put through colour matrices held by an image attributes object and compared with
// exact ARGB words worked out by hand or with a second computation. A matrix row stands for a
// source channel (red, green, blue, alpha, then a constant 1) and a column for a result channel.
// Tests start from this identity and change a few entries, so the entries they set are the whole
// effect. applyTo carries single colours through applyImageAttributes, and the large picture test
// calls that function directly on whole surfaces.
ColorMatrix identity() {
    ColorMatrix m;
    for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
    return m;
}

// One straight ARGB pixel through the attributes, read back straight.
std::uint32_t applyTo(const GpImageAttributes* attributes, std::uint32_t argb) {
    Surface one(1, 1);
    // Surfaces hold premultiplied colour, so the pixel is scaled by its alpha going in and divided
    // by it coming out. Below full alpha this can shift a colour slightly, which is why some
    // checks allow a margin or look at alpha alone.
    one.pixels[0] = premultiply(argb);
    return unpremultiply(applyImageAttributes(attributes, one).pixels[0]);
}

class ColourMatrixFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GdipCreateImageAttributes(&attributes), GpStatus::Ok); }
    void TearDown() override { GdipDisposeImageAttributes(attributes); }
    // Starts as null because TearDown runs even when SetUp fails.
    GpImageAttributes* attributes = nullptr;
};

// Tinting: the source alpha row adds the tint colour, so black takes the colour in
// proportion to its opacity and white stays white.
TEST_F(ColourMatrixFixture, AlphaRowTintsBlackInProportionToItsOpacity) {
    ColorMatrix tint = identity();
    // Result red becomes source red plus source alpha. Opaque black gives 0 + 1, full red; white
    // gives 1 + 1, which is clamped to 1 and stays white.
    tint.m[3][0] = 1.0f;  // red
    tint.m[3][1] = 0.0f;
    tint.m[3][2] = 0.0f;
    ASSERT_EQ(GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 1, &tint, nullptr,
                                                ColorMatrixFlagsDefault),
              GpStatus::Ok);
    EXPECT_EQ(applyTo(attributes, 0xFF000000), 0xFFFF0000u);
    EXPECT_EQ(applyTo(attributes, 0xFFFFFFFF), 0xFFFFFFFFu);
    // With alpha 0 the alpha row adds nothing, so a transparent pixel stays fully transparent.
    EXPECT_EQ(applyTo(attributes, 0x00000000), 0x00000000u);
    std::uint32_t half = applyTo(attributes, 0x80000000);
    EXPECT_EQ(half >> 24, 0x80u);
    EXPECT_EQ((half >> 16) & 0xFF, 0x80u);  // red at half strength (a x red), half alpha
    EXPECT_EQ(half & 0xFFFF, 0u);
}

TEST_F(ColourMatrixFixture, GreyWeightsAndOffsetsAndAlphaScale) {
    ColorMatrix grey = identity();
    // The three colour columns get the same weights, so red, green and blue come out equal.
    for (int j = 0; j < 3; ++j) {
        grey.m[0][j] = 0.229f;
        grey.m[1][j] = 0.587f;
        grey.m[2][j] = 0.114f;
    }
    // Alpha 255 becomes 127.5, which the check below expects as 0x80.
    grey.m[3][3] = 0.5f;
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, 1, &grey, nullptr, 0);
    // (0.229 + 0.587 + 0.114) * 255 = 237.15
    EXPECT_EQ(applyTo(attributes, 0xFFFFFFFF), 0x80EDEDEDu);
    ColorMatrix offset = identity();
    // Row 4 is the constant row: red 0x20 is 32, and 32 + 127.5 = 159.5 rounds to 0xA0.
    offset.m[4][0] = 0.5f;
    offset.m[4][2] = -2.0f;
    // Setting a matrix again for the same type replaces the earlier one: alpha is back at 0xFF and
    // no grey weights remain.
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, 1, &offset, nullptr, 0);
    EXPECT_EQ(applyTo(attributes, 0xFF204060), 0xFFA04000u);  // red + 127.5, blue clamped at 0
}

// An opacity-only matrix (the quick path) gives what the general computation gives.
TEST_F(ColourMatrixFixture, OpacityMatrixScalesAlphaAndKeepsColours) {
    ColorMatrix opacity = identity();
    opacity.m[3][3] = 0.4f;
    ColorMatrix general = opacity;
    // The offset adds 0.0001 * 255, about 0.03 of a level, too little to move a result by more
    // than rounding.
    general.m[4][0] = 0.0001f;  // not an opacity-only matrix any more, same result
    GpImageAttributes* other = nullptr;
    GdipCreateImageAttributes(&other);
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 1, &opacity, nullptr, 0);
    GdipSetImageAttributesColorMatrix(other, ColorAdjustTypeDefault, 1, &general, nullptr, 0);
    for (std::uint32_t colour : {0xFFFFFFFFu, 0xFF804020u, 0x80FF0000u, 0x10102030u, 0x00000000u}) {
        std::uint32_t quick = applyTo(attributes, colour), slow = applyTo(other, colour);
        EXPECT_NEAR(static_cast<int>(quick >> 24), static_cast<int>(slow >> 24), 1) << std::hex << colour;
        // Colours are compared only where enough alpha is left. For the pixel of alpha 0x10 the
        // result alpha is about 6, so one premultiplied step is worth some 42 straight levels and
        // a margin of 3 would mean nothing.
        if ((colour >> 24) >= 0x80) {
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(static_cast<int>((quick >> shift) & 0xFF), static_cast<int>((slow >> shift) & 0xFF), 3)
                    << std::hex << colour;
        }
    }
    // 255 * 0.4 = 102, which is 0x66.
    EXPECT_EQ(applyTo(attributes, 0xFFFFFFFF), 0x66FFFFFFu);
    GdipDisposeImageAttributes(other);
}

TEST_F(ColourMatrixFixture, BitmapTypeWinsOverDefaultAndDisablingClears) {
    ColorMatrix toBlack = identity();
    toBlack.m[0][0] = toBlack.m[1][1] = toBlack.m[2][2] = 0.0f;
    ColorMatrix toZeroAlpha = identity();
    toZeroAlpha.m[3][3] = 0.0f;
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 1, &toBlack, nullptr, 0);
    // The brush matrix must not touch an image: the pixel turns black through the default matrix
    // but keeps its full alpha.
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBrush, 1, &toZeroAlpha, nullptr, 0);
    EXPECT_EQ(applyTo(attributes, 0xFF336699), 0xFF000000u);
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, 1, &toZeroAlpha, nullptr, 0);
    EXPECT_EQ(applyTo(attributes, 0xFF336699) >> 24, 0u);
    // An enable flag of 0 switches a type's matrix off and needs no matrix. Both types are cleared
    // before the pixel is expected back unchanged.
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, 0, nullptr, nullptr, 0);
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 0, nullptr, nullptr, 0);
    EXPECT_EQ(applyTo(attributes, 0xFF336699), 0xFF336699u);
    // Null attributes are accepted and leave the alpha as it was.
    EXPECT_EQ(applyTo(nullptr, 0x80336699) >> 24, 0x80u);
}

TEST_F(ColourMatrixFixture, GreyFlagsSkipOrUseTheGreyMatrixForGreyPixels) {
    ColorMatrix invert = identity();
    // A factor of -1 with an offset of 1 turns each channel v into 1 - v, so red becomes cyan.
    invert.m[0][0] = invert.m[1][1] = invert.m[2][2] = -1.0f;
    invert.m[4][0] = invert.m[4][1] = invert.m[4][2] = 1.0f;
    ColorMatrix half = identity();
    half.m[0][0] = half.m[1][1] = half.m[2][2] = 0.5f;
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 1, &invert, nullptr, ColorMatrixFlagsSkipGrays);
    // Red, green and blue are equal, so the pixel counts as grey and is skipped; inverted it would
    // be 0x7F7F7F.
    EXPECT_EQ(applyTo(attributes, 0xFF808080), 0xFF808080u);
    EXPECT_EQ(applyTo(attributes, 0xFFFF0000), 0xFF00FFFFu);
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 1, &invert, &half, ColorMatrixFlagsAltGray);
    // The grey pixel takes the second matrix: 0xC8 is 200, halved to 100, which is 0x64. The red
    // pixel below still takes the first.
    EXPECT_EQ(applyTo(attributes, 0xFFC8C8C8), 0xFF646464u);
    EXPECT_EQ(applyTo(attributes, 0xFFFF0000), 0xFF00FFFFu);
}

// A large picture goes through per-alpha tables where the matrix keeps the channels
// apart; every alpha with every channel value (and channels above their alpha) must come
// out as the same pixels put through the matrix one small row at a time.
struct LargeCase {
    const char* name;
    // Changes an identity matrix in place; lambdas without captures convert to this pointer.
    void (*shape)(ColorMatrix&);
};

class LargePictures : public ColourMatrixFixture, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargePictures, MatchPixelByPixelResults) {
    ColorMatrix m = identity();
    GetParam().shape(m);
    ASSERT_EQ(GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, 1, &m, nullptr,
                                                ColorMatrixFlagsDefault),
              GpStatus::Ok);
    Surface all(256, 256);
    // Rows step through alpha and columns through c, with red c, green 255 - c and blue c / 2. At
    // alpha 16 and c = 200, red is far above alpha, a word that proper premultiplied colour never
    // holds.
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t c = 0; c < 256; ++c) all.row(static_cast<int>(a))[c] = a << 24 | c << 16 | (255 - c) << 8 | c / 2;
    const Surface large = applyImageAttributes(attributes, all);
    int wrong = 0;
    for (int y = 0; y < 256; ++y) {
        Surface row(256, 1);
        std::copy_n(all.row(y), 256, row.row(0));
        const Surface small = applyImageAttributes(attributes, row);
        // Differences are counted, so a broken table gives one failure instead of up to 65536.
        for (int x = 0; x < 256; ++x) wrong += large.row(y)[x] != small.row(0)[x];
    }
    EXPECT_EQ(wrong, 0);
}

// The first two matrices set only diagonal, alpha row and offset entries, so a result colour
// depends on its own channel and alpha alone. The third breaks that rule.
INSTANTIATE_TEST_SUITE_P(
    Matrices, LargePictures,
    ::testing::Values(LargeCase{"tint_and_half_alpha",
                                [](ColorMatrix& m) {
                                    m.m[3][0] = 0x45 / 255.0f;
                                    m.m[3][1] = 0x58 / 255.0f;
                                    m.m[3][2] = 0xF2 / 255.0f;
                                    m.m[3][3] = 0.5f;
                                }},
                      LargeCase{"scales_and_offsets", [](ColorMatrix& m) {
                                    // With the offset of -0.2 below, full red gives 1.5 and no red
                                    // gives -0.2, so both ends of the clamp are reached.
                                    m.m[0][0] = 1.7f;
                                    m.m[1][1] = 0.3f;
                                    m.m[2][2] = -0.4f;
                                    m.m[4][0] = -0.2f;
                                    m.m[4][2] = 0.6f;
                                    // Even a source alpha of 0 comes out as 0.1, so transparent
                                    // pixels become visible.
                                    m.m[4][3] = 0.1f;
                                }},
                      // Red feeds green: the channels mix, so the whole computation runs.
                      LargeCase{"mixing_channels", [](ColorMatrix& m) { m.m[0][1] = 0.5f; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColourMatrixFixture, RefusesBadArguments) {
    ColorMatrix m = identity();
    // The types just outside the accepted range, 5 and -1, are refused; the rows below pass type 0
    // so that another argument is the bad one.
    EXPECT_EQ(GdipSetImageAttributesColorMatrix(attributes, 5, 1, &m, nullptr, 0), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipSetImageAttributesColorMatrix(attributes, -1, 1, &m, nullptr, 0), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipSetImageAttributesColorMatrix(attributes, 0, 1, nullptr, nullptr, 0), GpStatus::InvalidParameter);
    // The alternate grey flag needs a second matrix to put grey pixels through, so null is refused
    // here though other flags allow it.
    EXPECT_EQ(GdipSetImageAttributesColorMatrix(attributes, 0, 1, &m, nullptr, ColorMatrixFlagsAltGray),
              GpStatus::InvalidParameter);
    EXPECT_EQ(GdipSetImageAttributesColorMatrix(attributes, 0, 1, &m, nullptr, 3), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipSetImageAttributesColorMatrix(nullptr, 0, 1, &m, nullptr, 0), GpStatus::InvalidParameter);
    ASSERT_EQ(GdipSetImageAttributesWrapMode(attributes, WrapMode::Tile, Argb(0), 0), GpStatus::Ok);
    EXPECT_EQ(attributes->wrapMode, WrapMode::Tile);
    EXPECT_EQ(GdipSetImageAttributesWrapMode(attributes, static_cast<WrapMode>(9), Argb(0), 0),
              GpStatus::InvalidParameter);
    GpImageAttributes* clone = nullptr;
    ASSERT_EQ(GdipCloneImageAttributes(attributes, &clone), GpStatus::Ok);
    // The clone still holds Tile, which shows that the refused wrap mode changed nothing and that
    // cloning carries the setting over.
    EXPECT_EQ(clone->wrapMode, WrapMode::Tile);
    GdipDisposeImageAttributes(clone);
}

}  // namespace
}  // namespace platform
