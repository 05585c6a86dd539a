// The list view painters' shared text and fill helpers.
#include "ui/listview/listview_paint_tools.h"

#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using namespace platform;

namespace {

// Text takes one of two ways: with glow set, the glow drawer gets the face, size and style as
// options; otherwise a GDI+ font is made for the one call and released by its owner object. Both
// ways replace an empty face and a size of zero or less with the same defaults, so drawing and
// measuring agree on the font. Measuring uses the plain font even for glowing text.
const std::string& faceOrDefault(const std::string& face) {
    // Static, because a reference to it is returned. For a non-empty face the reference is to the
    // caller's own string, which must outlive its use.
    static const std::string fallback = "宋体";
    return face.empty() ? fallback : face;
}

GpFont* listFont(const ListText& font) {
    // The caller owns the font and must test it for null.
    return createGdipFont(faceOrDefault(font.face), static_cast<float>(font.size > 0 ? font.size : 12), font.style, 2);
}

// The plain text (no glow) in the font given.
void drawPlainListText(Canvas& canvas, const std::string& text, const RectF& rect, const ListText& font,
                       GpStringFormat* format, GpFont* gpFont) {
    // The mask keeps the low 24 bits, so a colour of -1 would draw as 0xFFFFFF.
    OwnedBrush brush(newSolidBrush(ColorRef(static_cast<std::uint32_t>(font.colour) & 0xFFFFFFu), kTextAlpha));
    if (gpFont && brush.get()) canvas.drawString(text, gpFont, brush.get(), rect, format);
}

}  // namespace

void drawListText(Canvas& canvas, const std::string& text, const RectF& rect, const ListText& font,
                  GpStringFormat* format) {
    const ColorRef colour(static_cast<std::uint32_t>(font.colour) & 0xFFFFFFu);
    const int size = font.size > 0 ? font.size : 12;
    if (font.glow != 0) {
        GlowTextOptions options;
        options.glowScale = 4;
        options.fontName = faceOrDefault(font.face);
        options.fontStyle = font.style;
        options.fontSize = static_cast<float>(size);
        options.format = format;
        drawTextGdiplus(canvas, text, rect, colour, ColorRef(static_cast<std::uint32_t>(font.glowColour) & 0xFFFFFFu),
                        options);
        return;
    }
    OwnedFont gpFont(listFont(font));
    drawPlainListText(canvas, text, rect, font, format, gpFont.get());
}

RectF measureListText(Canvas& canvas, const std::string& text, const RectF& rect, const ListText& font,
                      GpStringFormat* format) {
    // Stays all zero if no font could be made.
    RectF bounds{};
    OwnedFont gpFont(listFont(font));
    if (gpFont.get()) canvas.measureString(text, gpFont.get(), rect, format, bounds);
    return bounds;
}

RectF drawAndMeasureListText(Canvas& canvas, const std::string& text, const RectF& rect, const ListText& font,
                             GpStringFormat* format) {
    if (font.glow != 0) {
        drawListText(canvas, text, rect, font, format);
        // The box covers the text alone, without room for the glow.
        return measureListText(canvas, text, rect, font, format);
    }
    RectF bounds{};
    OwnedFont gpFont(listFont(font));
    drawPlainListText(canvas, text, rect, font, format, gpFont.get());
    if (gpFont.get()) canvas.measureString(text, gpFont.get(), rect, format, bounds);
    return bounds;
}

void fillListRect(Canvas& canvas, float x, float y, float w, float h, Argb colour) {
    fillRectSolid(canvas, x, y, w, h, colour);
}

}  // namespace sonivex
