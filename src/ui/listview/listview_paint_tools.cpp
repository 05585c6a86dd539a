// The list view painters' shared text and fill helpers.
#include "ui/listview/listview_paint_tools.h"

#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using namespace platform;

namespace {

const std::string& faceOrDefault(const std::string& face) {
    static const std::string fallback = "宋体";
    return face.empty() ? fallback : face;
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
    OwnedFont gpFont(createGdipFont(faceOrDefault(font.face), static_cast<float>(size), font.style, 2));
    OwnedBrush brush(newSolidBrush(colour, kTextAlpha));
    if (gpFont.get() && brush.get()) canvas.drawString(text, gpFont.get(), brush.get(), rect, format);
}

RectF measureListText(Canvas& canvas, const std::string& text, const RectF& rect, const ListText& font,
                      GpStringFormat* format) {
    RectF bounds{};
    OwnedFont gpFont(createGdipFont(faceOrDefault(font.face), static_cast<float>(font.size > 0 ? font.size : 12),
                                    font.style, 2));
    if (gpFont.get()) canvas.measureString(text, gpFont.get(), rect, format, bounds);
    return bounds;
}

void fillListRect(Canvas& canvas, float x, float y, float w, float h, Argb colour) {
    fillRectSolid(canvas, x, y, w, h, colour);
}

}  // namespace sonivex
