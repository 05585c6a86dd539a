// One tile of an icon list: its look for its state, the image centred in its upper part,
// the caption under it and the state mark. The idle look lies under the hot look, so hot
// tracking shows whatever the idle colour; every image, icons included, is drawn through
// the canvas inside the tile's clip at no more than the icon size; and the state mark is
// drawn once, only while the row's mark is visible.
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/listview/ListViewElement.h"
#include "ui/listview/listview_paint_tools.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kWashAlpha = 120;
constexpr int kCaptionReserve = 28;
constexpr float kCaptionHeight = 30;

const std::string* markImageFor(const ListViewItem& tile) {
    switch (tile.markState) {
        case 0:
            return &tile.markImage0;
        case 1:
        case 4:
            return &tile.markImage1;
        case 2:
            return &tile.markImage2;
        default:
            return nullptr;
    }
}

// The wash, fill and outlines of a hot, pressed or selected tile.
void drawTileLook(Canvas& canvas, GpPath* shape, float x0, float y0, float h, Argb top, Argb bottom,
                  std::optional<Argb> solid, bool darkOutline, Argb outline) {
    fillPathSolid(canvas, shape, listColour(0xFFFFFF, kWashAlpha));
    if (solid) fillPathSolid(canvas, shape, *solid);
    fillPathGradient(canvas, shape, {x0, y0}, {x0, y0 + h}, top, bottom);
    if (darkOutline) strokePath(canvas, shape, listColour(0, 150));
    strokePath(canvas, shape, outline);
}

}  // namespace

// The tile's look for its state: pressed, selected, or the idle colour with the hot look
// over it.
void ListViewElement::drawTileLooks(Canvas& canvas, const ListViewItem& tile, const Rect& clip, const RectF& area) {
    const float x0 = area.x, y0 = area.y, w = area.w, h = area.h;
    OwnedPath shape;
    if (GdipCreatePath(FillMode::Alternate, shape.out()) != GpStatus::Ok) return;
    addRoundRectPath(shape.get(), x0, y0, w - 1, h - 1, kLookCorner);
    const bool pressed = tile.pressed != 0 && s_.pressedLook != 0;
    if (pressed) {
        drawTileLook(canvas, shape.get(), x0, y0, h, listColour(0, 50), listColour(0xFFFFFF, 100),
                     listColour(s_.selectColour, s_.hotAlpha), true, listColour(s_.selectColour, s_.selectAlpha));
    } else if (tile.selected != 0) {
        const Argb select = listColour(s_.selectColour, s_.selectAlpha);
        drawTileLook(canvas, shape.get(), x0, y0, h, select, select, std::nullopt, true, select);
    } else {
        if (s_.tileAlpha != 0) {
            fillListRect(canvas, static_cast<float>(clip.left), static_cast<float>(clip.top),
                         static_cast<float>(clip.width()), static_cast<float>(clip.height()),
                         listColour(s_.tileColour, s_.tileAlpha));
            OwnedPen border;
            if (GdipCreatePen1(listColour(s_.tileBorderColour, s_.tileBorderAlpha), 1.0f, GpUnit::Pixel,
                               border.out()) == GpStatus::Ok) {
                canvas.drawRectangleI(border.get(), clip.left, clip.top, clip.width() - 1, clip.height() - 1);
            }
        }
        if (tile.hot != 0) {
            const Argb hot = listColour(s_.hotColour, s_.hotAlpha);
            drawTileLook(canvas, shape.get(), x0, y0, h, hot, hot, std::nullopt, false, hot);
        }
    }
}

// The image for the tile's state, centred in its upper part at no more than the icon
// size; its drawn height (0 without one), and in dy its distance from the tile's top.
float ListViewElement::drawTileImage(Canvas& canvas, const ListViewItem& tile, float x0, float y0, float& dy) {
    if (tile.icon.empty()) return 0;
    const std::string* source = &tile.icon;
    if (tile.pressed != 0 && !tile.pressedImage.empty()) {
        source = &tile.pressedImage;
    } else if (tile.hot != 0 && tile.selected == 0 && !tile.hoverImage.empty()) {
        source = &tile.hoverImage;
    }
    GdiImage image;
    if (image.loadFromBytes(*source) != 0) return 0;
    const auto& m = s_.imageMargins;
    const float ih = static_cast<float>(std::min(image.height(), s_.iconHeight));
    const float iw = static_cast<float>(std::min(image.width(), s_.iconWidth));
    dy = tile.text.empty() ? (static_cast<float>(s_.tileHeight) - ih) / 2
                           : (static_cast<float>(s_.tileHeight) - ih - kCaptionReserve) / 2;
    const float dx = (static_cast<float>(s_.tileWidth) - iw) / 2;
    GdipSetSmoothingMode(canvas.graphics(), SmoothingMode::AntiAlias);
    canvas.drawImageScaled(image.handle(), m[0] != 0 ? x0 + m[0] : x0 + dx, m[1] != 0 ? y0 + m[1] : y0 + dy,
                           m[2] != 0 ? m[2] : iw, m[3] != 0 ? m[3] : ih);
    return ih;
}

// The caption under the image (or filling the tile without one), in the tile's font.
void ListViewElement::drawTileCaption(Canvas& canvas, const ListViewItem& tile, float x0, float y0, float dy,
                                      float imageHeight) {
    if (tile.text.empty()) return;
    const auto& n = s_.textMargins;
    RectF caption;
    caption.x = n[0] != 0 ? x0 + n[0] : x0 + 3;
    caption.w = n[2] != 0 ? static_cast<float>(s_.tileWidth) + n[2] : static_cast<float>(s_.tileWidth - 6);
    if (imageHeight > 0) {
        caption.y = n[1] != 0 ? y0 + n[1] : y0 + dy + imageHeight + 1;
        caption.h = n[3] != 0 ? n[3] + kCaptionHeight : kCaptionHeight;
    } else {
        caption.y = n[1] != 0 ? y0 + n[1] : y0 + 1;
        caption.h = n[3] != 0 ? static_cast<float>(s_.tileHeight) + n[3] : static_cast<float>(s_.tileHeight - 2);
    }
    // The glow drawer takes the colour as stored; plain text falls back to the accent
    // (selected) or the element's colour (others), else black.
    std::int32_t colour = 0;
    if (tile.textEffect != 0 || tile.textColour > 0) {
        colour = tile.textColour;
    } else if (tile.selected != 0) {
        colour = s_.accentColour;
    } else if (s_.textColourOverride != kNoColour) {
        colour = s_.textColourOverride;
    }
    const ListText font = listTextOf(tile, colour);
    // One line: a text longer than the caption box ends in "…" instead of wrapping.
    OwnedFormat format(newStringFormat(StringFormatFlagsNoWrap, 1, 1, true));
    drawListText(canvas, tile.text, caption, font, format.get());
}

void ListViewElement::drawIconItem(int item, Canvas* ready, bool skipIfPending) {
    if (skipIfPending && hasUpdateRegion() != 0) return;
    if (!validItem(item) || item > s_.itemCount) return;
    ListViewItem& tile = at(item);
    const RectF& r = tile.rect;
    int L = static_cast<int>(r.x), T = static_cast<int>(r.y);
    int R = static_cast<int>(r.x + r.w), B = static_cast<int>(r.y + r.h);
    const float x0 = static_cast<float>(L), y0 = static_cast<float>(T);
    const float w = static_cast<float>(static_cast<int>(r.w)), h = static_cast<float>(static_cast<int>(r.h));
    if (isRowVisible(item) == 0) return;
    if (L <= s_.marginX) L = s_.marginX;
    R = std::min(R, width_ - (s_.vScrollShown != 0 ? kScrollReserve : 2));
    if (s_.headerVisible != 0) {
        if (T <= s_.headerHeight) T = s_.headerHeight + 1;
    } else if (T <= s_.marginY) {
        T = s_.marginY - 1;
    }
    B = std::min(B, height_ - (s_.hScrollShown != 0 ? kScrollReserve : 2));

    Canvas own;
    if (!ready) {
        // A tile above the view drawn alone stays below the top margin.
        if (y0 <= 0) T = s_.marginY;
        if (!beginPiece(own, {L, T, R, B})) return;
        fillBackground(own, {L, T, R, B});
    }
    Canvas& canvas = ready ? *ready : own;
    setDrawContext(item, 0, 0, 0, std::string("表项索引"));
    GpGraphics* g = canvas.graphics();
    GdipSetClipRectI(g, L, T, R - L, B - T, CombineMode::Replace);
    if (tile.icon.empty() && tile.text.empty()) {
        setDrawContext();
        if (!ready) endPiece(own);
        return;
    }

    drawTileLooks(canvas, tile, {L, T, R, B}, {x0, y0, w, h});
    float dy = 0;
    const float imageHeight = drawTileImage(canvas, tile, x0, y0, dy);
    drawTileCaption(canvas, tile, x0, y0, dy, imageHeight);
    if (tile.markVisible == 1) {
        const std::string* mark = markImageFor(tile);
        GdiImage image;
        if (mark && !mark->empty() && image.loadFromBytes(*mark) == 0) {
            canvas.drawImageAt(image.handle(), x0 + static_cast<float>(tile.markOffset[0]),
                               y0 + static_cast<float>(tile.markOffset[1]));
        }
    }
    setDrawContext();
    if (!ready) endPiece(own);
}

}  // namespace sonivex
