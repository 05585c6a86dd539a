/*
 * Makes GDI+ brushes, pens, bitmaps and string formats for one drawing and uses them to draw text
 * with a blurred glow and a halo. drawTextGdiplus settles size, font and format, has makeGlowImage
 * build the blur through three bitmaps, and then paints glow, halo and text in that order, each
 * over the last. The makers return raw pointers that the caller must release, which the drawing
 * code here does through the GpOwned holders.
 */
#include "ui/draw/GlowText.h"

#include <algorithm>
#include <array>

#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using platform::GpStatus;
using platform::RectF;

platform::GpBrush* newSolidBrush(platform::ColorRef colour, int alpha) {
    platform::GpSolidFill* brush = nullptr;
    // The status is not read: the pointer starts as null, so a failed creation hands null to the
    // caller.
    platform::GdipCreateSolidFill(argbFromRgb(colour, alpha), &brush);
    return brush;
}

platform::GpPen* newPen(platform::ColorRef colour, int alpha, float width) {
    platform::GpPen* pen = nullptr;
    platform::GdipCreatePen1(argbFromRgb(colour, alpha), width, platform::GpUnit::World, &pen);
    return pen;
}

platform::GpBrush* newLineBrush(platform::PointF from, platform::PointF to, platform::Argb fromColour,
                                platform::Argb toColour) {
    platform::GpLineGradient* brush = nullptr;
    platform::GdipCreateLineBrush(&from, &to, fromColour, toColour, platform::WrapMode::Tile, &brush);
    return brush;
}

platform::GpImage* newArgbBitmap(int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    platform::GpBitmap* bitmap = nullptr;
    // Stride 0 with no pixel pointer makes GDI+ allocate the pixel memory itself, so no buffer has
    // to outlive the bitmap.
    if (platform::GdipCreateBitmapFromScan0(width, height, 0, platform::PixelFormat32bppARGB, nullptr, &bitmap) !=
        GpStatus::Ok)
        return nullptr;
    return bitmap;
}

platform::GpStringFormat* newStringFormat(int flags, int align, int lineAlign, bool ellipsis, bool hotkeyPrefix) {
    platform::GpStringFormat* format = nullptr;
    if (platform::GdipCreateStringFormat(flags, 0, &format) != GpStatus::Ok) return nullptr;
    platform::GdipSetStringFormatAlign(format, static_cast<platform::StringAlignment>(align));
    platform::GdipSetStringFormatLineAlign(format, static_cast<platform::StringAlignment>(lineAlign));
    if (ellipsis) platform::GdipSetStringFormatTrimming(format, platform::StringTrimming::EllipsisCharacter);
    if (hotkeyPrefix) platform::GdipSetStringFormatHotkeyPrefix(format, platform::HotkeyPrefix::Show);
    return format;
}

void drawPlainText(Canvas& canvas, const std::string& text, const RectF& rect, const std::string& face, float size,
                   int style, int unit, platform::ColorRef colour, platform::GpStringFormat* format) {
    OwnedFont font(createGdipFont(face, size, style, unit));
    OwnedBrush brush(newSolidBrush(colour, kGlowTextAlpha));
    canvas.drawString(text, font.get(), brush.get(), rect, format);
}

GlowTextOptions captionGlowOptions(const std::string& face, int size, int style, int glowRadius, int align,
                                   platform::GpStringFormat* format) {
    GlowTextOptions options;
    // A radius of 0 counts as given, so the default of 4 does not step in: makeGlowImage then
    // returns no bitmap, and only halo and text are drawn.
    options.glowScale = glowRadius;
    options.fontName = face;
    options.fontStyle = style;
    options.fontSize = static_cast<float>(size);
    options.align = align;
    options.lineAlign = 1;
    options.format = format;
    return options;
}

platform::GpStringFormat* glowTextFormat(const GlowTextOptions& options) {
    // The generic typographic format comes as a new object of our own, so it serves as
    // the clone and is changed freely.
    platform::GpStringFormat* format = nullptr;
    if (platform::GdipStringFormatGetGenericTypographic(&format) != GpStatus::Ok) return nullptr;
    if (options.trimming != 0)
        platform::GdipSetStringFormatTrimming(format, platform::StringTrimming::EllipsisCharacter);
    // Only a given 0 turns wrapping off; an unset option leaves the format's own flags. The flags
    // are read first and combined, since setting no-wrap alone would clear the others the format
    // carries.
    if (options.wordWrap && *options.wordWrap == 0) {
        int flags = 0;
        platform::GdipGetStringFormatFlags(format, &flags);
        platform::GdipSetStringFormatFlags(format, flags | platform::StringFormatFlagsNoWrap);
    }
    // The alignments are settled in three steps, later ones winning: near, then the caller's
    // format, then the options. A format aligned far with options.align of 1 ends up centred.
    platform::StringAlignment align = platform::StringAlignment::Near;
    platform::StringAlignment lineAlign = platform::StringAlignment::Near;
    if (options.format != nullptr) {
        platform::GdipGetStringFormatAlign(options.format, &align);
        platform::GdipGetStringFormatLineAlign(options.format, &lineAlign);
    }
    if (options.align) align = static_cast<platform::StringAlignment>(*options.align);
    if (options.lineAlign) lineAlign = static_cast<platform::StringAlignment>(*options.lineAlign);
    platform::GdipSetStringFormatAlign(format, align);
    platform::GdipSetStringFormatLineAlign(format, lineAlign);
    return format;
}

namespace {

// The blurred glow: the text in the glow colour shrunk by the scale and stretched back
// one pixel right and down. Nothing when the scale or the shrunk size leaves no bitmap.
platform::GpImage* makeGlowImage(const std::string& text, int width, int height, int scale, platform::GpFont* font,
                                 platform::ColorRef glowColor, platform::TextRenderingHint hint,
                                 platform::GpStringFormat* sourceFormat) {
    // A scale of 0 or less would divide by zero; a scale larger than the rectangle leaves
    // an empty shrink bitmap. Either way there is no glow to draw.
    if (scale <= 0 || width / scale < 1 || height / scale < 1) return nullptr;
    OwnedImage source(newArgbBitmap(width, height));
    if (source.get() == nullptr) return nullptr;
    {
        // The painter has its own block so that its graphics is finished before the bitmap is read
        // as a drawing source below.
        Canvas painter;
        painter.beginOnImage(source.get());
        platform::GdipSetTextRenderingHint(painter.graphics(), hint);
        OwnedBrush brush(newSolidBrush(glowColor, kGlowTextAlpha));
        painter.drawString(text, font, brush.get(), RectF{0, 0, float(width), float(height)}, sourceFormat);
        painter.end();
    }
    // Integer division rounds down: a 100 x 30 text at scale 4 shrinks to 25 x 7, and stretching
    // those few pixels back to 100 x 30 blurs the glyphs. The check at the top keeps both sizes at
    // 1 or more.
    const int shrunkWidth = width / scale;
    const int shrunkHeight = height / scale;
    OwnedImage shrunk(newArgbBitmap(shrunkWidth, shrunkHeight));
    if (shrunk.get() == nullptr) return nullptr;
    {
        Canvas painter;
        painter.beginOnImage(shrunk.get());
        platform::GpGraphics* g = painter.graphics();
        platform::GdipSetSmoothingMode(g, platform::SmoothingMode::AntiAlias);
        platform::GdipSetInterpolationMode(g, platform::InterpolationMode::HighQualityBicubic);
        platform::GdipSetCompositingQuality(g, platform::CompositingQuality::HighSpeed);
        platform::GdipSetPixelOffsetMode(g, platform::PixelOffsetMode::None);
        platform::GdipSetTextRenderingHint(g, hint);
        painter.drawImageScaled(source.get(), 0, 0, float(shrunkWidth), float(shrunkHeight));
        painter.end();
    }
    source.reset();
    OwnedImage glow(newArgbBitmap(width, height));
    if (glow.get() == nullptr) return nullptr;
    Canvas painter;
    painter.beginOnImage(glow.get());
    platform::GdipSetInterpolationMode(painter.graphics(), platform::InterpolationMode::HighQualityBicubic);
    platform::GdipSetPixelOffsetMode(painter.graphics(), platform::PixelOffsetMode::None);
    // The offset of one pixel matches the text, which is drawn at (x + 1, y + 1) while this bitmap
    // is placed at (x, y). The last column and row of the stretched picture fall outside the
    // bitmap.
    painter.drawImageScaled(shrunk.get(), 1, 1, float(width), float(height));
    painter.end();
    return glow.release();
}

// The integer part of a layout size; a value beyond int's range (or not a number) would
// make the conversion undefined, so it is held to a range no bitmap can reach.
int wholePixels(float size) {
    constexpr float kLimit = 1 << 30;
    // The negated test is also true for a NaN, which becomes 0, while minus infinity becomes -(1
    // << 30). In range the fraction is cut, so 99.7 gives 99. The limit is a power of two, which
    // float holds exactly, so 2e9 comes out as 1073741824.
    if (!(size > -kLimit)) return size != size ? 0 : -(1 << 30);
    return static_cast<int>(std::min(size, kLimit));
}

}  // namespace

void drawTextGdiplus(Canvas& canvas, const std::string& text, const RectF& layoutRect, platform::ColorRef textColor,
                     platform::ColorRef glowColor, const GlowTextOptions& options) {
    const int width = wholePixels(layoutRect.w);
    const int height = wholePixels(layoutRect.h);
    const int scale = options.glowScale.value_or(kDefaultGlowScale);
    const platform::TextRenderingHint hint = options.clearType != 0
                                                 ? platform::TextRenderingHint::ClearTypeGridFit
                                                 : platform::TextRenderingHint::AntiAliasGridFit;
    const std::string family = options.fontName.empty() ? std::string("宋体") : options.fontName;
    OwnedFont font(createGdipFont(family, options.fontSize, options.fontStyle, kUnitPixel));
    OwnedFormat built(glowTextFormat(options));
    // A caller's format is used as it stands for halo and text, so the alignment, trimming and
    // wrap options reach these two only when no format was given.
    platform::GpStringFormat* textFormat = options.format != nullptr ? options.format : built.get();

    // The glow source takes the built format only when the caller gave one; otherwise it is drawn
    // with no format object, although halo and text then use the built one.
    OwnedImage glow(makeGlowImage(text, width, height, scale, font.get(), glowColor, hint,
                                  options.format != nullptr ? built.get() : nullptr));
    platform::GdipSetTextRenderingHint(canvas.graphics(), hint);
    if (glow.get() != nullptr) canvas.drawImageRect(glow.get(), layoutRect.x, layoutRect.y);
    glow.reset();

    const float x = layoutRect.x;
    const float y = layoutRect.y;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    OwnedBrush halo(newSolidBrush(glowColor, kGlowHaloAlpha));
    // Left, right, above and below the text position: for a layout at (10, 20) the halo goes to
    // (10, 21), (12, 21), (11, 20) and (11, 22), and the text lands in the middle at (11, 21).
    const std::array<RectF, 4> haloRects{RectF{x, y + 1, w, h}, RectF{x + 2, y + 1, w, h}, RectF{x + 1, y, w, h},
                                         RectF{x + 1, y + 2, w, h}};
    for (const RectF& rect : haloRects) canvas.drawString(text, font.get(), halo.get(), rect, textFormat);
    OwnedBrush ink(newSolidBrush(textColor, kGlowTextAlpha));
    canvas.drawString(text, font.get(), ink.get(), RectF{x + 1, y + 1, w, h}, textFormat);
}

}  // namespace sonivex
