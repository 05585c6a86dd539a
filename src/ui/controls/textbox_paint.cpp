// Painting: the whole box into the element's buffer (background, border, text clip,
// selection, visible lines), handed to the host's presenting like every element's paint,
// a caret-free copy of the finished buffer in cleanDc, and the caret drawn over a copy of
// it, so that a blink never repaints the text nor calls the after-paint hook.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/fontink.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/text.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DeviceContext.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/StateSkin.h"
#include "ui/draw/TextMeasure.h"
#include "ui/window/PresentElement.h"

namespace sonivex {

namespace {
using platform::Argb;
using platform::ColorRef;

constexpr platform::DWORD SRCCOPY = 0x00CC0020;

Argb colourOf(std::int32_t colorRef, int alpha) {
    return argbFromRgb(ColorRef(static_cast<std::uint32_t>(colorRef)), alpha);
}

// Render quality by face: the hint, and for the two serif faces the smoothing too.
// The smallest rectangle holding both (an empty one holds nothing).
platform::Rect unite(const platform::Rect& a, const platform::Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

platform::Rect intersectWith(const platform::Rect& a, const platform::Rect& b) {
    const platform::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                           std::min(a.bottom, b.bottom)};
    return r.empty() ? platform::Rect{} : r;
}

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
constexpr int kPixelFormat32bppArgb = 0x0026200A;

void setQuality(platform::GpGraphics* g, int smoothing, int interpolation, int compositing, int pixelOffset) {
    platform::GdipSetSmoothingMode(g, platform::SmoothingMode(smoothing));
    platform::GdipSetInterpolationMode(g, platform::InterpolationMode(interpolation));
    platform::GdipSetCompositingQuality(g, platform::CompositingQuality(compositing));
    platform::GdipSetPixelOffsetMode(g, platform::PixelOffsetMode(pixelOffset));
}

// Text with a soft halo: the text in the glow colour on a bitmap of the element's size,
// shrunk by the glow radius and stretched back over itself, drawn under the text proper.
void drawGlowText(Canvas& target, const std::u16string& text, int width, int height,
                  std::vector<platform::PointF>& points, Argb textColour, const FontSpec& font) {
    const int divisor = font.glowRadius > 0 ? font.glowRadius : 4;
    const std::string face = font.face.empty() ? std::string("宋体") : font.face;
    const float size = font.size > 0 ? static_cast<float>(font.size) : 12.0f;
    platform::GpFont* gpFont = createGdipFont(face, size, font.style, kUnitWorld);
    platform::GpBitmap* sharp = nullptr;
    platform::GpBitmap* small = nullptr;
    platform::GdipCreateBitmapFromScan0(width, height, 0, kPixelFormat32bppArgb, nullptr, &sharp);
    platform::GdipCreateBitmapFromScan0(std::max(width / divisor, 1), std::max(height / divisor, 1), 0,
                                        kPixelFormat32bppArgb, nullptr, &small);
    platform::GpSolidFill* brush = nullptr;
    platform::GdipCreateSolidFill(colourOf(font.glowColour, 254), &brush);
    Canvas onSharp, onSmall;
    if (sharp && small && onSharp.beginOnImage(sharp) && onSmall.beginOnImage(small)) {
        platform::GdipSetTextRenderingHint(onSharp.graphics(), platform::TextRenderingHint(3));
        onSharp.drawDriverStringW(text, gpFont, brush, points);
        setQuality(onSmall.graphics(), 4, 7, 4, 3);
        onSmall.drawImageScaled(sharp, 0, 0, static_cast<float>(std::max(width / divisor, 1)),
                                static_cast<float>(std::max(height / divisor, 1)));
        setQuality(onSharp.graphics(), 4, 7, 4, 3);
        onSharp.drawImageScaled(small, 1.0f, 1.0f, static_cast<float>(width), static_cast<float>(height));
        platform::GdipSetTextRenderingHint(target.graphics(), platform::TextRenderingHint(3));
        target.drawImageRect(sharp, 0, 0);
        platform::GdipSetSolidFillColor(brush, textColour);
        target.drawDriverStringW(text, gpFont, brush, points);
    }
    onSmall.end();
    onSharp.end();
    platform::GdipDeleteBrush(brush);
    if (small) platform::GdipDisposeImage(small);
    if (sharp) platform::GdipDisposeImage(sharp);
    if (gpFont) platform::GdipDeleteFont(gpFont);
}

// How far, in whole pixels, a glyph may ink left of its origin, right of it, above its
// baseline and below it, from the box its face holds all its ink in (not known without one).
struct InkReach {
    int before = 0, after = 0, above = 0, below = 0;
    bool known = false;
};

// Copies the rows of `band` of a picture of the box into pixels of the band alone, and back.
void copyBand(const platform::Surface& from, std::vector<std::uint32_t>& to, const platform::Rect& band) {
    const auto width = static_cast<std::size_t>(band.width());
    to.resize(width * static_cast<std::size_t>(band.height()));
    for (int y = band.top; y < band.bottom; ++y)
        std::memcpy(to.data() + static_cast<std::size_t>(y - band.top) * width, from.row(y) + band.left,
                    width * sizeof(std::uint32_t));
}

void copyBand(const std::vector<std::uint32_t>& from, platform::Surface& to, const platform::Rect& band) {
    const auto width = static_cast<std::size_t>(band.width());
    for (int y = band.top; y < band.bottom; ++y)
        std::memcpy(to.row(y) + band.left, from.data() + static_cast<std::size_t>(y - band.top) * width,
                    width * sizeof(std::uint32_t));
}

InkReach inkReachOf(const platform::RectF& box) {
    if (box.w <= 0 || box.h <= 0) return {};
    const auto whole = [](float v) { return static_cast<int>(std::ceil(std::max(v, 0.0f))); };
    return {whole(-box.x), whole(box.x + box.w), whole(-box.y), whole(box.y + box.h), true};
}
}  // namespace

std::intptr_t TextBoxElement::paint(int mode) {
    paintBox(mode);
    return 0;
}

// The box keeps one font for its lines, made again only when the face, size or style
// changes: painting a line makes none.
platform::GpFont* TextBoxElement::lineFont(const FontSpec& font) {
    if (lineFont_ && lineFontFace_ == font.face && lineFontSize_ == font.size && lineFontStyle_ == font.style)
        return lineFont_;
    releaseLineFont();
    lineFont_ = createGdipFont(font.face, static_cast<float>(font.size), font.style, kUnitPixel);
    lineFontFace_ = font.face;
    lineFontSize_ = font.size;
    lineFontStyle_ = font.style;
    return lineFont_;
}

void TextBoxElement::releaseLineFont() {
    if (lineFont_) platform::GdipDeleteFont(lineFont_);
    lineFont_ = nullptr;
}

bool TextBoxElement::lineRun(int p, int l, LineRun& run) const {
    const TextLine* line = this->line(p, l);
    if (!line || line->firstChar < 1) return false;
    const platform::Rect r = lineRect(p, l);
    if (r.top > textRect_.bottom || r.left > textRect_.right || r.right < textRect_.left ||
        r.bottom < textRect_.top)
        return false;
    // Only the characters inside the text area are drawn, all in one run: a long line
    // scrolled sideways costs what its visible part does.
    run.para = p, run.line = l;
    run.points.clear();
    const int first = charPositionsWithin(p, l, static_cast<float>(textRect_.left), static_cast<float>(textRect_.right),
                                          run.points);
    if (run.points.empty()) return false;
    run.text = paragraph(p)->text.slice(static_cast<std::size_t>(line->firstChar - 1 + first), run.points.size());
    return true;
}

void TextBoxElement::paintLine(Canvas& canvas, int p, int l, const FontSpec& font) {
    LineRun run;
    if (lineRun(p, l, run)) drawLineRun(canvas, run, font);
}

void TextBoxElement::drawLineRun(Canvas& canvas, LineRun& run, const FontSpec& font) {
    const int p = run.para, l = run.line;
    const platform::Rect r = lineRect(p, l);
    const std::u16string& text = run.text;
    std::vector<platform::PointF>& points = run.points;
    setDrawContext(p, l, 0, 0, "段索引|行索引");
    const Argb fontColour = colourOf(font.colour, 254);
    const Argb plain = isDisabled() ? colourOf(disabledTextColor_, disabledTextAlpha_) : fontColour;
    applyFontRenderQuality(canvas, font);
    if (font.glow) {
        // The glow path has no selection colouring and no disabled colour.
        drawGlowText(canvas, text, elementWidth(), elementHeight(), points, fontColour, font);
        setDrawContext(0, 0, 0, 0, "");
        return;
    }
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
    canvas.drawDriverStringW(text, lineFont(font), brush, points);
    platform::GdipDeleteBrush(brush);
    setDrawContext(0, 0, 0, 0, "");
}

void TextBoxElement::paintParagraph(Canvas& canvas, int p, const FontSpec& font) {
    const TextParagraph* paragraph = this->paragraph(p);
    if (!paragraph) return;
    const int first = p == firstVisiblePara_ ? firstVisibleLine_ : 1;
    // Painting stops at the first line below the text area.
    for (int l = std::max(first, 1); l <= paragraph->lineCount; ++l) {
        if (lineRect(p, l).top > textRect_.bottom) break;
        paintLine(canvas, p, l, font);
    }
}

// Background, then the border: the skin in one state when a skin is set, else two
// one-pixel lines. Returns whether the skin is set (it also chose border and radius).
bool TextBoxElement::paintFrame(Canvas& canvas, platform::GpPath* path, int w, int h) {
    platform::GpGraphics* g = canvas.graphics();
    StateSkin skin;
    const bool skinned = this->skin(&skin) != 0 && skin.isSet();
    if (skinned) {
        borderWidth_ = skin.borderWidth();
        cornerRadius_ = skin.cornerRadius();
        addRoundRectPathF(path, static_cast<float>(borderWidth_), static_cast<float>(borderWidth_),
                          static_cast<float>(w - 2 * borderWidth_), static_cast<float>(h - 2 * borderWidth_),
                          static_cast<float>(cornerRadius_));
        platform::GdipSetClipPath(g, path, platform::CombineMode::Replace);
    }
    platform::GpSolidFill* fill = nullptr;
    platform::GdipCreateSolidFill(colourOf(backColor(), backAlpha()), &fill);
    canvas.fillRectangle(fill, 0, 0, static_cast<float>(w), static_cast<float>(h));
    platform::GdipDeleteBrush(fill);
    platform::GdipResetClip(g);
    if (borderWidth_ <= 0) return skinned;
    if (skinned) {
        skin.setArea(0, 0, w, h);
        if (isDisabled())
            skin.drawDisabled(canvas);
        else if (hasFocus())
            skin.drawPressed(canvas);
        else if (hovered_ || isHovered())
            skin.drawHover(canvas);
        else
            skin.drawNormal(canvas);
        return true;
    }
    platform::GpPen* pen = nullptr;
    platform::GdipCreatePen1(colourOf(borderColor_, 200), 1.0f, platform::GpUnit::World, &pen);
    canvas.drawRectangle(pen, 0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1));
    platform::GdipDeletePen(pen);
    platform::GdipCreatePen1(colourOf(selectedTextColor_, selectedTextAlpha_), 1.0f, platform::GpUnit::World, &pen);
    canvas.drawRectangle(pen, 1, 1, static_cast<float>(w - 3), static_cast<float>(h - 3));
    platform::GdipDeletePen(pen);
    return false;
}

// The text clip: the text area, rounded inside a skin with corners; beside the scroll bar
// square on the right and cut at the two left corners.
void TextBoxElement::clipToText(Canvas& canvas, platform::GpPath* path, bool skinned) {
    platform::GpGraphics* g = canvas.graphics();
    const platform::Rect& t = textRect_;
    if (!skinned || cornerRadius_ < 1) {
        platform::GdipSetClipRectI(g, t.left, t.top, t.width(), t.height(), platform::CombineMode::Replace);
        return;
    }
    platform::GdipResetPath(path);
    const float x = static_cast<float>(t.left), y = static_cast<float>(t.top);
    const float pw = static_cast<float>(t.width()), ph = static_cast<float>(t.height());
    const float d = static_cast<float>(cornerRadius_ - 1);
    if (scrollBarEnabled_ == 0) {
        addRoundRectPathF(path, x, y, pw, ph, d);
    } else {
        const float r = d / 2;
        platform::GdipAddPathLine(path, x + pw, y, x + r, y);
        platform::GdipAddPathLine(path, x, y + r, x, y + ph - r);
        platform::GdipAddPathLine(path, x + r, y + ph, x + pw, y + ph);
    }
    platform::GdipSetClipPath(g, path, platform::CombineMode::Replace);
}

void TextBoxElement::paintSelection(Canvas& canvas) {
    SelectionRects rects;
    if (!buildSelectionRegion(rects)) return;
    platform::GpGraphics* g = canvas.graphics();
    platform::GdipSetPixelOffsetMode(g, platform::PixelOffsetMode(2));
    platform::GpSolidFill* brush = nullptr;
    platform::GdipCreateSolidFill(colourOf(selectionColor_, selectionAlpha_), &brush);
    platform::GpRegion* region = nullptr;
    const platform::RectF none{};
    platform::GdipCreateRegionRect(&none, &region);
    for (const platform::RectF& rect : rects) platform::GdipCombineRegionRect(region, &rect, platform::CombineMode::Union);
    canvas.fillRegion(brush, region);
    platform::GdipDeleteRegion(region);
    platform::GdipDeleteBrush(brush);
    platform::GdipSetPixelOffsetMode(g, platform::PixelOffsetMode(0));
}

void TextBoxElement::paintBox(int mode) {
    // A whole paint is where the colours, the border or the size may have changed: the next
    // keystroke paints the frame it copies from again.
    frameKept_ = false;
    under_.kept = false;
    paintDc_ = beginPaint();
    if (!paintDc_) return;
    const int w = elementWidth(), h = elementHeight();
    // A cached bitmap of the one byte 1 asks for a picture of the box as PNG bytes in
    // place of a present.
    const bool snapshot = cachedBitmap_ == std::string(1, '\x01');
    platform::GpBitmap* bitmap = nullptr;
    Canvas canvas;
    if (snapshot) {
        platform::GdipCreateBitmapFromScan0(w, h, 0, kPixelFormat32bppArgb, nullptr, &bitmap);
        if (!bitmap || !canvas.beginOnImage(bitmap)) {
            if (bitmap) platform::GdipDisposeImage(bitmap);
            return;
        }
    } else if (!canvas.beginOnDc(paintDc_, {}, getIndex(), getHwnd())) {
        return;
    }
    platform::GpGraphics* g = canvas.graphics();
    platform::GdipSetTextRenderingHint(g, platform::TextRenderingHint(3));
    platform::GdipSetSmoothingMode(g, platform::SmoothingMode(2));
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    const bool skinned = paintFrame(canvas, path, w, h);
    clipToText(canvas, path, skinned);
    paintSelection(canvas);
    const FontSpec font = effectiveFont();
    for (int p = firstVisiblePara_; p >= 1 && p <= lastVisiblePara_; ++p) paintParagraph(canvas, p, font);
    platform::GdipResetClip(g);
    platform::GdipDeletePath(path);
    paintPicture();
    if (snapshot) {
        cachedBitmap_ = imageToBytes(bitmap);
        canvas.end();
        platform::GdipDisposeImage(bitmap);
        return;  // cleanDc and the screen keep the last real paint
    }
    const platform::Hdc drawnOn = paintDc_;
    presentElement(getHwnd(), getDrawHook(0), getDrawHook(1), getIndex(), g, drawnOn);
    canvas.end();
    keepCleanImage(drawnOn);
    if (mode == 9) present();
}

TextBoxElement::LineEdit TextBoxElement::beginLineEdit() const {
    const TextParagraph* paragraph = this->paragraph(caretPara_);
    return {paragraphCount(), caretPara_, caretLine_, paragraph ? paragraph->lineCount : 0, scrollTop_,
            scrollLeft_, firstVisiblePara_, firstVisibleLine_, selection_.exists()};
}

void TextBoxElement::repaintAfterLineEdit(const LineEdit& before) {
    const LineEdit after = beginLineEdit();
    const bool linesStayed = !before.selection && after.paragraphs == before.paragraphs && after.para == before.para &&
                             after.lineCount == before.lineCount && after.scrollTop == before.scrollTop &&
                             after.scrollLeft == before.scrollLeft && after.firstPara == before.firstPara &&
                             after.firstLine == before.firstLine;
    // The lines the wrap made anew; without a record of them, from the line before the
    // edited one (it may take characters from it) on.
    const bool recorded = rewrapPara_ == after.para;
    const int from = recorded ? rewrapFirst_ : std::min(before.line, after.line) - 1;
    const int to = recorded ? rewrapLast_ : after.lineCount;
    if (!linesStayed || !repaintLines(after.para, from, to)) repaint();
}

bool TextBoxElement::repaintLines(int p, int from, int last) {
    const FontSpec font = effectiveFont();
    LineBand band;
    if (!lineBand(p, from, last, font, band)) return false;
    const platform::Rect& r = band.rect;
    if (r.bottom <= r.top) return true;
    // The band is painted as a whole paint paints the box, on a scratch picture: the frame
    // and the lines above the edited ones (paintUnderLines), then the edited lines and those
    // below them (paintBandLines). Only the band is copied onto the caret-free image.
    // Of the box's size: the picture's edge, as a clip, decides how Cairo draws a run.
    const int w = elementWidth(), h = elementHeight();
    const platform::Hdc frame = framePicture(w, h);
    const platform::Hdc scratch = scratchPicture(w, h);
    platform::Surface* scratchPixels = scratch ? platform::GetDCSurface(scratch) : nullptr;
    if (!frame || !scratchPixels) return false;
    if (!paintUnderLines(band, frame, scratch, linesAbove(band), font) || !paintBandLines(band, scratch, font))
        return false;
    platform::BitBlt(cleanDc_, r.left, r.top, r.width(), r.height(), scratch, r.left, r.top, SRCCOPY);
    bufferStale_ = unite(bufferStale_, r);
    return true;
}

bool TextBoxElement::lineBand(int p, int from, int last, const FontSpec& font, LineBand& band) {
    const TextParagraph* paragraph = this->paragraph(p);
    const platform::Surface* clean = cleanDc_ ? platform::GetDCSurface(cleanDc_) : nullptr;
    const int w = elementWidth(), h = elementHeight();
    StateSkin skin;
    if (!paragraph || !record() || !clean || clean->width != w || clean->height != h || frameOffset_ != 0 ||
        getDrawHook(0) != 0 || selection_.exists() || isDisabled() || font.glow || picture_.width() > 0 ||
        (this->skin(&skin) != 0 && skin.isSet()))
        return false;
    // How far a glyph's ink may reach past its cell decides the band: without that, only a
    // whole paint is sure to leave no ink behind.
    const platform::GpFont* gpFont = lineFont(font);
    const InkReach reach = gpFont ? inkReachOf(platform::fontInkBounds(*gpFont)) : InkReach{};
    if (!reach.known) return false;
    band.para = p;
    band.inkAbove = reach.above, band.inkBelow = reach.below;
    band.from = std::max(from, p == firstVisiblePara_ ? firstVisibleLine_ : 1);
    band.to = band.from;
    while (band.to < std::min(last, paragraph->lineCount) && lineRect(p, band.to + 1).top <= textRect_.bottom)
        ++band.to;
    // The band those lines and their ink cover, old and new. Cairo keeps a glyph to a clip
    // that cuts the box its metrics give, but not the rows a hinted glyph inks beyond that
    // box when the clip holds it whole: a whole paint's text may ink a little outside the
    // text area, so the band may reach past it too.
    const int top = std::max(std::min(lineRect(p, band.from).top, band.inkTop(lineRect(p, band.from))), 0);
    const int bottom =
        std::min(std::max(lineRect(p, band.to).bottom + lineSpacing_, band.inkBottom(lineRect(p, band.to))), h);
    // Whole lines: Cairo draws a run of glyphs after the box of all of them, so that one
    // typed character may change the ink of any glyph of its line (a hinted glyph's rows
    // past that box are kept or cut with it).
    band.rect = {std::max(textRect_.left - reach.before, 0), top, std::min(textRect_.right + reach.after, w), bottom};
    return true;
}

bool TextBoxElement::paintsLine(int p, int l) const {
    if (p < firstVisiblePara_ || p > lastVisiblePara_ || !line(p, l)) return false;
    if (p == firstVisiblePara_ && l < firstVisibleLine_) return false;
    return lineRect(p, l).top <= textRect_.bottom;
}

std::vector<TextBoxElement::LineRun> TextBoxElement::linesAbove(const LineBand& band) const {
    // From the edited lines up to the first line whose ink may reach the band.
    int q = band.para, l = band.from;
    for (int bq = q, bl = l;;) {
        stepLine(bq, bl, false);
        if ((bq == q && bl == l) || !paintsLine(bq, bl) || band.inkBottom(lineRect(bq, bl)) <= band.rect.top) break;
        q = bq, l = bl;
    }
    std::vector<LineRun> above;
    for (; paintsLine(q, l) && (q < band.para || (q == band.para && l < band.from)); stepLine(q, l, true))
        if (LineRun run; lineRun(q, l, run)) above.push_back(std::move(run));
    return above;
}

bool TextBoxElement::beginBandCanvas(Canvas& canvas, platform::Hdc scratch) {
    if (!canvas.beginOnDc(scratch, {}, getIndex(), getHwnd())) return false;
    platform::GpGraphics* g = canvas.graphics();
    platform::GdipSetTextRenderingHint(g, platform::TextRenderingHint(3));
    platform::GdipSetSmoothingMode(g, platform::SmoothingMode(2));
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    clipToText(canvas, path, false);
    platform::GdipDeletePath(path);
    return true;
}

bool TextBoxElement::paintUnderLines(const LineBand& band, platform::Hdc frame, platform::Hdc scratch,
                                     std::vector<LineRun> above, const FontSpec& font) {
    platform::Surface& pixels = *platform::GetDCSurface(scratch);
    const platform::Rect& r = band.rect;
    if (under_.kept && under_.band == r && under_.clip == textRect_ && under_.font == font && under_.lines == above) {
        copyBand(under_.pixels, pixels, r);
        return true;
    }
    under_.kept = false;
    platform::BitBlt(scratch, r.left, r.top, r.width(), r.height(), frame, r.left, r.top, SRCCOPY);
    if (!above.empty()) {
        Canvas canvas;
        if (!beginBandCanvas(canvas, scratch)) return false;
        for (LineRun& run : above) drawLineRun(canvas, run, font);
        canvas.end();
    }
    copyBand(pixels, under_.pixels, r);
    under_.band = r;
    under_.clip = textRect_;
    under_.font = font;
    under_.lines = std::move(above);
    under_.kept = true;
    return true;
}

bool TextBoxElement::paintBandLines(const LineBand& band, platform::Hdc scratch, const FontSpec& font) {
    Canvas canvas;
    if (!beginBandCanvas(canvas, scratch)) return false;
    for (int q = band.para, l = band.from; paintsLine(q, l); stepLine(q, l, true)) {
        const bool edited = q == band.para && l <= band.to;
        if (!edited && band.inkTop(lineRect(q, l)) >= band.rect.bottom) break;
        paintLine(canvas, q, l, font);
    }
    canvas.end();
    return true;
}

platform::Hdc TextBoxElement::scratchPicture(int w, int h) {
    const platform::Surface* kept = scratchDc_ ? platform::GetDCSurface(scratchDc_) : nullptr;
    if (!kept || kept->width != w || kept->height != h) {
        if (scratchDc_) platform::DeleteDC(scratchDc_);
        scratchDc_ = createMemoryDibDc({0, 0, w, h});
    }
    return scratchDc_;
}

platform::Hdc TextBoxElement::framePicture(int w, int h) {
    platform::Surface* kept = frameDc_ ? platform::GetDCSurface(frameDc_) : nullptr;
    if (kept && kept->width == w && kept->height == h && frameKept_) return frameDc_;
    if (kept && kept->width == w && kept->height == h) {
        std::fill(kept->pixels.begin(), kept->pixels.end(), std::uint32_t{0});
    } else {
        if (frameDc_) platform::DeleteDC(frameDc_);
        // A new picture holds nothing (every pixel 0), as the buffer a whole paint starts on.
        frameDc_ = createMemoryDibDc({0, 0, w, h});
    }
    Canvas canvas;
    if (!frameDc_ || !canvas.beginOnDc(frameDc_, {}, getIndex(), getHwnd())) return {};
    platform::GpGraphics* g = canvas.graphics();
    platform::GdipSetTextRenderingHint(g, platform::TextRenderingHint(3));
    platform::GdipSetSmoothingMode(g, platform::SmoothingMode(2));
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    paintFrame(canvas, path, w, h);
    platform::GdipDeletePath(path);
    canvas.end();
    frameKept_ = true;
    return frameDc_;
}

// A state frame replaces the buffer with a framed copy (the old DC is retired and soon
// deleted): the caret is drawn on whatever buffer the element holds now, and the clean
// image is a copy of that whole buffer, frame included.
void TextBoxElement::keepCleanImage(platform::Hdc drawnOn) {
    paintDc_ = getBufferDc();
    const ElementRecord* r = record();
    frameOffset_ = (r && paintDc_ && paintDc_ != drawnOn) ? std::max(r->stateStyle.size, 0) : 0;
    cleanSource_ = {};
    bufferStale_ = {};
    if (!paintDc_) {
        if (cleanDc_) platform::DeleteDC(cleanDc_);
        cleanDc_ = {};
        return;
    }
    const int w = elementWidth() + 2 * frameOffset_, h = elementHeight() + 2 * frameOffset_;
    // The copy of a box that kept its size goes over the last one: every pixel is copied.
    const platform::Surface* kept = cleanDc_ ? platform::GetDCSurface(cleanDc_) : nullptr;
    if (!kept || kept->width != w || kept->height != h) {
        if (cleanDc_) platform::DeleteDC(cleanDc_);
        cleanDc_ = createMemoryDibDc({0, 0, w, h});
    }
    platform::BitBlt(cleanDc_, 0, 0, w, h, paintDc_, 0, 0, SRCCOPY);
    if (frameOffset_ == 0) cleanSource_ = paintDc_;
}

void TextBoxElement::paintPicture() {
    if (picture_.width() <= 0) return;
    // At most a square of the text area's height, centred at the left.
    const int areaHeight = textRect_.height();
    int pw = picture_.width(), ph = picture_.height();
    if (ph > areaHeight) pw = ph = areaHeight;
    DeviceContext target;
    target.attach(paintDc_);
    target.drawImageAlpha(picture_, borderWidth_ + 1, static_cast<int>(std::floor(textRect_.top + (areaHeight - ph) / 2.0)),
                          pw, ph, 255);
}

int TextBoxElement::setPicture(const std::string& imageBytes) {
    pictureBytes_ = imageBytes;
    picture_.release();
    const bool loaded = !imageBytes.empty() && picture_.loadFromBytes(imageBytes);
    relayout();
    return loaded ? 1 : 0;
}

void TextBoxElement::drawCaret() {
    // The record's buffer, not a remembered DC: a repaint or a frame may have replaced it.
    paintDc_ = getBufferDc();
    if (!paintDc_ || !cleanDc_) return;
    const int f = frameOffset_;
    const int w = elementWidth() + 2 * f, h = elementHeight() + 2 * f;
    // The clean image again where the buffer differs from it; all of it when the buffer is
    // not the one it was made equal to, or a draw hook may have drawn on it.
    const bool whole = paintDc_ != cleanSource_ || f != 0 || getDrawHook(0) != 0;
    const platform::Rect stale = whole ? platform::Rect{0, 0, w, h} : bufferStale_;
    if (!stale.empty())
        platform::BitBlt(paintDc_, stale.left, stale.top, stale.width(), stale.height(), cleanDc_, stale.left, stale.top,
                         SRCCOPY);
    cleanSource_ = f == 0 ? paintDc_ : platform::Hdc{};
    bufferStale_ = {};
    if (caretShown_) {
        Canvas canvas;
        if (canvas.beginOnDc(paintDc_, {}, getIndex(), getHwnd())) {
            platform::GdipSetTextRenderingHint(canvas.graphics(), platform::TextRenderingHint(3));
            platform::GpPen* pen = nullptr;
            platform::GdipCreatePen1(colourOf(caretColor_, caretAlpha_), 1.0f, platform::GpUnit::World, &pen);
            const float g = effectiveFont().glow ? 2.0f : 1.0f;
            const float x = caretPoint_.x + static_cast<float>(f), y = caretPoint_.y + static_cast<float>(f);
            canvas.drawLine(pen, x, y, x, y + caretHeight_ + g);
            platform::GdipDeletePen(pen);
            canvas.end();
            // What a one-pixel line may touch, with a pixel to spare on every side.
            bufferStale_ = intersectWith({static_cast<int>(std::floor(x)) - 2, static_cast<int>(std::floor(y)) - 2,
                                          static_cast<int>(std::ceil(x)) + 3,
                                          static_cast<int>(std::ceil(y + caretHeight_ + g)) + 3},
                                         {0, 0, w, h});
        }
    }
    platform::SelectClipRgn(paintDc_, {});
    // Only what changed goes to the window: the part copied back (the old caret, lines an
    // edit painted anew) and the caret's new place.
    if (whole) {
        present();
    } else if (const platform::Rect changed = unite(stale, bufferStale_); !changed.empty()) {
        presentArea(changed);
    }
    followCaretWithInputMethod();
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

}  // namespace sonivex
