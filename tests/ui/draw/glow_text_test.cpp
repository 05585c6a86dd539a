// The glow text drawer: what reaches the element's draw hook (the glow image, four halo
// strings at their offsets and the text at (x + 1, y + 1)), the glow bitmap itself, the
// scale edge cases, string formats and fonts.
#include "ui/draw/GlowText.h"

#include <gtest/gtest.h>

#include "ui/controls/face_recorder.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {
namespace {

using testing::FaceRecorder;
using testing::Primitive;
using testing::expectRect;

// The low byte of a ColorRef is red and the third byte blue, so 0x0000FF is pure red and kGlow,
// 0xFFEECC, has red 0xCC, green 0xEE and blue 0xFF.
constexpr platform::ColorRef kRed{0x0000FF};
constexpr platform::ColorRef kGlow{0xFFEECC};

TEST(GlowTextTest, GlowImageThenFourHaloStringsThenTheTextOnePixelIn) {
    FaceRecorder rec;
    // The fractional size 60.7 x 24.9 shows that the size is cut, not rounded: the rectangles
    // expected below are 60 x 24.
    drawTextGdiplus(rec.canvas(), "Glow", {10, 20, 60.7f, 24.9f}, kRed, kGlow);

    // An ASSERT, because the checks below index p[0] to p[5] and would read past the end of a
    // shorter list.
    ASSERT_EQ(rec.ops(), (std::vector<DrawOp>{DrawOp::DRAW_OP_IMAGE_RECT, DrawOp::DRAW_OP_STRING,
                                              DrawOp::DRAW_OP_STRING, DrawOp::DRAW_OP_STRING, DrawOp::DRAW_OP_STRING,
                                              DrawOp::DRAW_OP_STRING}));
    const std::vector<Primitive>& p = rec.all();
    expectRect(p[0].rect, 10, 20, 60, 24, "glow image at (x, y), whole-pixel size");
    // The text sits at (1, 1) from the layout corner, so these four points are one pixel to its
    // left, right, top and bottom.
    const float offsets[4][2] = {{0, 1}, {2, 1}, {1, 0}, {1, 2}};
    for (int i = 0; i < 4; ++i) {
        const Primitive& halo = p[static_cast<std::size_t>(i + 1)];
        expectRect(halo.rect, 10 + offsets[i][0], 20 + offsets[i][1], 60, 24, "halo");
        // The halo strings are drawn at alpha 100 and the text over them at alpha 254, so the glow
        // colour shows only faintly around the letters.
        EXPECT_EQ(halo.colour, argbFromRgb(kGlow, 100).value);
        EXPECT_EQ(halo.text, "Glow");
    }
    expectRect(p[5].rect, 11, 21, 60, 24, "text");
    EXPECT_EQ(p[5].colour, argbFromRgb(kRed, 254).value);
    EXPECT_EQ(p[5].fontSize, 12.0f) << "12 pixels when no size is given";
    EXPECT_EQ(p[5].fontFamily, "宋体") << "the family when none is given";
    EXPECT_FALSE(rec.surface().blank()) << "the hook answered 0, so everything was drawn as well";
}

// The glow bitmap at scale 1 is the glow-coloured text moved one pixel right and down;
// the default scale 4 spreads it wider and softer.
TEST(GlowTextTest, ScaleOneKeepsTheTextShapeAndTheDefaultScaleSoftensIt) {
    const platform::RectF layout{0, 0, 80, 30};
    std::string plainText;
    {
        FaceRecorder rec;
        GlowTextOptions options;
        options.glowScale = 1;
        drawTextGdiplus(rec.canvas(), "Wide", layout, kRed, kGlow, options);
        plainText = rec.of(DrawOp::DRAW_OP_IMAGE_RECT).at(0).imagePng;
    }
    // The expected shape is drawn by hand on a bitmap the size of the layout, with the font, hint
    // and alpha 254 set out here. If the drawer's default font or size changes, this block has to
    // change with it.
    fixtures::Bitmap reference(80, 30);
    {
        Canvas painter;
        painter.beginOnImage(reference.get());
        platform::GdipSetTextRenderingHint(painter.graphics(), platform::TextRenderingHint::AntiAliasGridFit);
        OwnedFont font(createGdipFont("宋体", 12, 0, kUnitPixel));
        OwnedBrush brush(newSolidBrush(kGlow, 254));
        painter.drawString("Wide", font.get(), brush.get(), layout);
        painter.end();
    }
    // Both bitmaps are measured with the same limit, 128, so that their rectangles can be compared
    // edge by edge.
    const platform::Rect textInk = testing::inkOf(reference.png(), 128);
    // Without any ink in the reference, the comparison below would say nothing about the text's
    // position.
    ASSERT_FALSE(textInk.empty());
    const platform::Rect glowInk = testing::inkOf(plainText, 128);
    EXPECT_EQ(glowInk, (platform::Rect{textInk.left + 1, textInk.top + 1, textInk.right + 1, textInk.bottom + 1}));

    FaceRecorder rec;
    drawTextGdiplus(rec.canvas(), "Wide", layout, kRed, kGlow);
    const std::string soft = rec.of(DrawOp::DRAW_OP_IMAGE_RECT).at(0).imagePng;
    // The limit drops to 1 here so that the faint rim of the softened glow counts as ink too.
    const platform::Rect softInk = testing::inkOf(soft, 1);
    EXPECT_LT(softInk.left, glowInk.left);
    EXPECT_GT(softInk.right, glowInk.right);
    // Spreading the glow also thins it, so its strongest pixel must be weaker than at scale 1.
    EXPECT_LT(testing::peakAlphaOf(soft), testing::peakAlphaOf(plainText));
}

// A scale of 0 or less would divide by zero, and one larger than the rectangle leaves an
// empty shrink bitmap: no glow image then, but the halo and the text still come.
TEST(GlowTextTest, ScalesThatLeaveNoShrinkBitmapDrawHaloAndTextOnly) {
    struct Row {
        const char* name;
        std::optional<int> scale;
        platform::RectF layout;
        bool glowImage;
    };
    // The shrink bitmap is the layout size divided by the scale in whole numbers. At scale 21 a 60
    // x 20 layout gives 2 x 0, which is no bitmap, while the default 4 gives 15 x 5. The width 3e9
    // is more than a 32-bit int can hold.
    const Row rows[] = {
        {"default", std::nullopt, {0, 0, 60, 20}, true},
        {"one", 1, {0, 0, 60, 20}, true},
        {"zero", 0, {0, 0, 60, 20}, false},
        {"negative", -3, {0, 0, 60, 20}, false},
        {"taller than the rectangle", 21, {0, 0, 60, 20}, false},
        {"empty rectangle", 4, {0, 0, 0, 0}, false},
        {"negative size", 4, {0, 0, -40, -20}, false},
        {"beyond any bitmap", 4, {0, 0, 3e9f, 20}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        GlowTextOptions options;
        options.glowScale = row.scale;
        drawTextGdiplus(rec.canvas(), "Tx", row.layout, kRed, kGlow, options);
        EXPECT_EQ(rec.of(DrawOp::DRAW_OP_IMAGE_RECT).size(), row.glowImage ? 1u : 0u);
        // Four halo strings and the text are drawn in every row, whether or not there was a glow
        // image; back() is the text because it is drawn last.
        ASSERT_EQ(rec.of(DrawOp::DRAW_OP_STRING).size(), 5u);
        EXPECT_EQ(rec.of(DrawOp::DRAW_OP_STRING).back().colour, argbFromRgb(kRed, 254).value);
    }
}

TEST(GlowTextTest, CallersFormatDecidesAlignmentUnlessAlignmentsAreGiven) {
    OwnedFormat callers(newStringFormat(0, 2, 2));
    struct Row {
        const char* name;
        platform::GpStringFormat* format;
        std::optional<int> align, lineAlign;
        int expectedAlign, expectedLineAlign;
    };
    // In the third row the line alignment 0 is a given value and beats the format's 2. This is why
    // the options are optional: a plain int could not tell 0 from not given.
    const Row rows[] = {
        {"nothing given", nullptr, std::nullopt, std::nullopt, 0, 0},
        {"format only", callers.get(), std::nullopt, std::nullopt, 2, 2},
        {"given values win", callers.get(), 1, 0, 1, 0},
        {"given without format", nullptr, 1, 2, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GlowTextOptions options;
        options.format = row.format;
        options.align = row.align;
        options.lineAlign = row.lineAlign;
        // The result goes into an OwnedFormat of its own while `callers` keeps owning the first
        // one, so the function has to return a separate object even when a format is passed in.
        OwnedFormat built(glowTextFormat(options));
        platform::StringAlignment align{}, lineAlign{};
        platform::GdipGetStringFormatAlign(built.get(), &align);
        platform::GdipGetStringFormatLineAlign(built.get(), &lineAlign);
        EXPECT_EQ(static_cast<int>(align), row.expectedAlign);
        EXPECT_EQ(static_cast<int>(lineAlign), row.expectedLineAlign);
    }
}

TEST(GlowTextTest, HaloAndTextUseTheCallersFormatUnchangedElseTheBuiltOne) {
    OwnedFormat callers(newStringFormat(0, 2, 1));
    {
        FaceRecorder rec;
        GlowTextOptions options;
        // The alignment and wrap options are given as well, yet the strings must be drawn with the
        // caller's own pointer and not with a format built from them.
        options.format = callers.get();
        options.align = 0;
        options.wordWrap = 0;
        drawTextGdiplus(rec.canvas(), "Fmt", {0, 0, 50, 20}, kRed, kGlow, options);
        for (const Primitive& s : rec.of(DrawOp::DRAW_OP_STRING)) EXPECT_EQ(s.format, callers.get());
        // Starting at -1 keeps a getter that fails from passing for the expected 0.
        int flags = -1;
        platform::GdipGetStringFormatFlags(callers.get(), &flags);
        EXPECT_EQ(flags, 0) << "the caller's format is read, never changed";
    }
    FaceRecorder rec;
    GlowTextOptions options;
    options.align = 1;
    options.wordWrap = 0;
    options.trimming = 1;
    drawTextGdiplus(rec.canvas(), "Fmt", {0, 0, 50, 20}, kRed, kGlow, options);
    const Primitive text = rec.of(DrawOp::DRAW_OP_STRING).back();
    EXPECT_EQ(text.align, 1);
    // A word wrap of 0 has to arrive as the no-wrap flag, so the option and the flag have opposite
    // senses.
    EXPECT_NE(text.formatFlags & platform::StringFormatFlagsNoWrap, 0);
}

TEST(GlowTextTest, FontAndRenderingHintFollowTheOptions) {
    FaceRecorder rec;
    GlowTextOptions options;
    options.fontSize = 20;
    options.fontStyle = platform::FontStyleBold;
    options.fontName = "微软雅黑";
    options.clearType = 1;
    drawTextGdiplus(rec.canvas(), "Big", {0, 0, 100, 40}, kRed, kGlow, options);
    const Primitive text = rec.of(DrawOp::DRAW_OP_STRING).back();
    EXPECT_EQ(text.fontSize, 20.0f);
    EXPECT_EQ(text.fontStyle, platform::FontStyleBold);
    EXPECT_EQ(text.fontFamily, "微软雅黑");
    // The hint is read from the recorder's canvas after the call, so this checks what the drawer
    // leaves set there, not what it restores.
    platform::TextRenderingHint hint{};
    platform::GdipGetTextRenderingHint(rec.canvas().graphics(), &hint);
    EXPECT_EQ(hint, platform::TextRenderingHint::ClearTypeGridFit);

    // The second call uses the same canvas without options. It must set the anti-aliased hint
    // itself, or ClearType from the call before would stay in force.
    drawTextGdiplus(rec.canvas(), "Big", {0, 0, 100, 40}, kRed, kGlow);
    platform::GdipGetTextRenderingHint(rec.canvas().graphics(), &hint);
    EXPECT_EQ(hint, platform::TextRenderingHint::AntiAliasGridFit);
}

}  // namespace
}  // namespace sonivex
