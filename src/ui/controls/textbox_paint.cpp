// Painting: the whole box into the element's buffer (background, border, text clip,
// selection, visible lines), a caret-free copy of that image in cleanDc, and the caret
// drawn over a copy of it, so that a blink never repaints the text.
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/text.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

namespace {
using platform::Argb;
using platform::ColorRef;

constexpr platform::DWORD SRCCOPY = 0x00CC0020;

Argb colourOf(std::int32_t colorRef, int alpha) {
    return argbFromRgb(ColorRef(static_cast<std::uint32_t>(colorRef)), alpha);
}

// Render quality by face: the hint, and for the two serif faces the smoothing too.
void applyFontRenderQuality(Canvas& canvas, const FontSpec& font) {
    platform::GpGraphics* g = canvas.graphics();
    if (font.face == "仿宋") {
        platform::GdipSetTextRenderingHint(g, platform::TextRenderingHint(4));
        platform::GdipSetSmoothingMode(g, platform::SmoothingMode(4));
        platform::GdipSetPixelOffsetMode(g, platform::PixelOffsetMode(2));
        return;
    }
    platform::GdipSetTextRenderingHint(g, platform::TextRenderingHint(3));
    if (font.face == "宋体" || font.face == "新宋体") platform::GdipSetSmoothingMode(g, platform::SmoothingMode(4));
}
}  // namespace

std::intptr_t TextBoxElement::paint(int mode) {
    paintBox(mode);
    return 0;
}

void TextBoxElement::paintLine(Canvas& canvas, int p, int l, const FontSpec& font) {
    const TextLine* line = this->line(p, l);
    if (!line || line->firstChar < 1) return;
    const platform::Rect r = lineRect(p, l);
    if (r.top > textRect_.bottom || r.left > textRect_.right || r.right < textRect_.left ||
        r.bottom < textRect_.top)
        return;
    setDrawContext(p, l, 0, 0, "段索引|行索引");
    const TextParagraph& paragraph = *this->paragraph(p);
    const std::u16string text = paragraph.text.substr(static_cast<std::size_t>(line->firstChar - 1),
                                                      static_cast<std::size_t>(line->charCount));
    std::vector<platform::PointF> points;
    lineCharPositions(p, l, points);
    const Argb fontColour = colourOf(font.colour, 254);
    const Argb plain = isDisabled() ? colourOf(disabledTextColor_, disabledTextAlpha_) : fontColour;
    applyFontRenderQuality(canvas, font);
    platform::GpFont* gpFont = createGdipFont(font.face, static_cast<float>(font.size), font.style, kUnitPixel);
    const float s = selectionStartFraction(p, l), e = selectionEndFraction(p, l);
    platform::GpBrush* brush = nullptr;
    if (s >= -1e-7f && e >= -1e-7f) {
        platform::PointF from{static_cast<float>(r.left - 1), static_cast<float>(r.top)};
        platform::PointF to{static_cast<float>(r.right), static_cast<float>(r.top)};
        platform::GpLineGradient* gradient = nullptr;
        platform::GdipCreateLineBrush(&from, &to, fontColour, fontColour, platform::WrapMode::Tile, &gradient);
        const Argb selected = colourOf(selectedTextColor_, selectedTextAlpha_);
        const Argb colours[6] = {fontColour, fontColour, selected, selected, fontColour, fontColour};
        const float positions[6] = {0, s, s, e, e, 1.0f};
        platform::GdipSetLinePresetBlend(gradient, colours, positions, 6);
        brush = reinterpret_cast<platform::GpBrush*>(gradient);
    } else {
        platform::GpSolidFill* solid = nullptr;
        platform::GdipCreateSolidFill(plain, &solid);
        brush = reinterpret_cast<platform::GpBrush*>(solid);
    }
    canvas.drawDriverStringW(text, gpFont, brush, points);
    platform::GdipDeleteBrush(brush);
    if (gpFont) platform::GdipDeleteFont(gpFont);
    setDrawContext(0, 0, 0, 0, "");
}

void TextBoxElement::paintParagraph(Canvas& canvas, int p, const FontSpec& font) {
    const TextParagraph* paragraph = this->paragraph(p);
    if (!paragraph) return;
    int first = 1, last = paragraph->lineCount;
    if (p == firstVisiblePara_)
        first = firstVisibleLine_;
    else if (p == lastVisiblePara_)
        last = lastVisibleLine_;
    for (int l = first; l <= last; ++l) paintLine(canvas, p, l, font);
}

void TextBoxElement::paintBox(int mode) {
    paintDc_ = beginPaint();
    if (!paintDc_) return;
    const int w = elementWidth(), h = elementHeight();
    Canvas canvas;
    if (!canvas.beginOnDc(paintDc_, {}, getIndex(), getHwnd())) return;
    platform::GpGraphics* g = canvas.graphics();
    platform::GdipSetTextRenderingHint(g, platform::TextRenderingHint(3));
    platform::GdipSetSmoothingMode(g, platform::SmoothingMode(2));

    platform::GpSolidFill* fill = nullptr;
    platform::GdipCreateSolidFill(colourOf(backColor(), backAlpha()), &fill);
    canvas.fillRectangle(reinterpret_cast<platform::GpBrush*>(fill), 0, 0, static_cast<float>(w),
                         static_cast<float>(h));
    platform::GdipDeleteBrush(reinterpret_cast<platform::GpBrush*>(fill));

    if (borderWidth_ > 0) {
        platform::GpPen* pen = nullptr;
        platform::GdipCreatePen1(colourOf(borderColor_, 200), 1.0f, platform::GpUnit::World, &pen);
        canvas.drawRectangle(pen, 0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1));
        platform::GdipDeletePen(pen);
        platform::GdipCreatePen1(colourOf(selectedTextColor_, selectedTextAlpha_), 1.0f, platform::GpUnit::World,
                                 &pen);
        canvas.drawRectangle(pen, 1, 1, static_cast<float>(w - 3), static_cast<float>(h - 3));
        platform::GdipDeletePen(pen);
    }

    platform::GdipSetClipRectI(g, textRect_.left, textRect_.top, textRect_.width(), textRect_.height(),
                               platform::CombineMode::Replace);
    SelectionRects rects;
    if (buildSelectionRegion(rects)) {
        platform::GdipSetPixelOffsetMode(g, platform::PixelOffsetMode(2));
        platform::GpSolidFill* selection = nullptr;
        platform::GdipCreateSolidFill(colourOf(selectionColor_, selectionAlpha_), &selection);
        platform::GpRegion* region = nullptr;
        platform::RectF none{};
        platform::GdipCreateRegionRect(&none, &region);
        for (const platform::RectF& rect : rects)
            platform::GdipCombineRegionRect(region, &rect, platform::CombineMode::Union);
        canvas.fillRegion(reinterpret_cast<platform::GpBrush*>(selection), region);
        platform::GdipDeleteRegion(region);
        platform::GdipDeleteBrush(reinterpret_cast<platform::GpBrush*>(selection));
        platform::GdipSetPixelOffsetMode(g, platform::PixelOffsetMode(0));
    }
    const FontSpec font = effectiveFont();
    for (int p = firstVisiblePara_; p >= 1 && p <= lastVisiblePara_; ++p) paintParagraph(canvas, p, font);
    platform::GdipResetClip(g);
    canvas.end();

    if (cleanDc_) platform::DeleteDC(cleanDc_);
    cleanDc_ = createBuffer();
    platform::BitBlt(cleanDc_, 0, 0, w, h, paintDc_, 0, 0, SRCCOPY);
    if (mode == 9) present();
}

void TextBoxElement::drawCaret() {
    if (!paintDc_ || !cleanDc_) return;
    const int w = elementWidth(), h = elementHeight();
    platform::BitBlt(paintDc_, 0, 0, w, h, cleanDc_, 0, 0, SRCCOPY);
    if (caretShown_) {
        Canvas canvas;
        if (canvas.beginOnDc(paintDc_, {}, getIndex(), getHwnd())) {
            platform::GdipSetTextRenderingHint(canvas.graphics(), platform::TextRenderingHint(3));
            platform::GpPen* pen = nullptr;
            platform::GdipCreatePen1(colourOf(caretColor_, caretAlpha_), 1.0f, platform::GpUnit::World, &pen);
            const float g = effectiveFont().glow ? 2.0f : 1.0f;
            canvas.drawLine(pen, caretPoint_.x, caretPoint_.y, caretPoint_.x, caretPoint_.y + caretHeight_ + g);
            platform::GdipDeletePen(pen);
            canvas.end();
        }
    }
    platform::SelectClipRgn(paintDc_, {});
    present();
}

void TextBoxElement::startCaretBlink() {
    caretShown_ = 1;
    if (caretTimerId_) stopTimer(caretTimerId_);
    caretTimerId_ = 0;
    drawCaret();
    if (!record()) return;
    if (hasFocus())
        caretTimerId_ = startTimer(TEXT_CARET_BLINK_MS);
    else
        stopCaretBlink();
}

void TextBoxElement::stopCaretBlink() {
    if (caretTimerId_) stopTimer(caretTimerId_);
    caretTimerId_ = 0;
    caretShown_ = 0;
    drawCaret();
}

std::intptr_t TextBoxElement::onTimer(platform::Hwnd, platform::UINT, std::intptr_t id, platform::DWORD) {
    if (id != 0 && id == caretTimerId_) {
        caretShown_ = caretShown_ ? 0 : 1;
        drawCaret();
    } else if (id != 0 && id == typingTimerId_) {
        flushPendingText();
    }
    return 0;
}

std::optional<platform::LRESULT> TextBoxElement::onMessage(platform::Hwnd, platform::UINT msg, platform::WPARAM wParam,
                                                           platform::LPARAM lParam) {
    switch (msg) {
        case platform::WM_KEYDOWN: onKeyDown(static_cast<int>(wParam)); break;
        case platform::WM_CHAR:
        case platform::WM_IME_CHAR: onChar(static_cast<int>(wParam), lParam); break;
        case platform::WM_SETFOCUS:
            placeCaret(caretPara_, caretLine_, caretColumn_);
            startCaretBlink();
            break;
        case platform::WM_KILLFOCUS: stopCaretBlink(); break;
        case platform::WM_DESTROY: resetState(); break;
        default: break;
    }
    return std::nullopt;
}

}  // namespace sonivex
