// Cell buttons and progress cells on a report row: each button's face through the
// library's button-face renderer, with its badge over a corner; docked buttons moved
// beside the texts the row painter measured; progress bars through the progress box the
// progress bar element shares. The row painter calls these with its canvas and clip.
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ButtonFace.h"
#include "ui/controls/ProgressBarBox.h"
#include "ui/draw/Canvas.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

namespace {

int truncate(float value) { return static_cast<int>(value); }

void setClip(Canvas& canvas, const Rect& clip) {
    GdipSetClipRectI(canvas.graphics(), clip.left, clip.top, clip.width(), clip.height(), CombineMode::Replace);
}

ColorRef colourOf(std::int32_t value) { return ColorRef(static_cast<std::uint32_t>(value) & 0xFFFFFFu); }

}  // namespace

Rect ListViewElement::cellRectangle(int item, int column) const {
    if (!validItem(item) || !validColumn(column)) return {};
    const CellHolder h = holder(item, column);
    if (!h) return {};
    const RectF& r = *h.rect;
    // Column 1's rectangle is the whole row: the cell is its first column's width.
    const float w = column == 1 ? static_cast<float>(columns_[0].width) : r.w;
    return {truncate(r.x), truncate(r.y), truncate(r.x + w), truncate(r.y + r.h)};
}

void ListViewElement::applyButtonFace(ListViewCellButton& b, const Rect& face, Canvas& canvas, const Rect& clip,
                                      bool withFont, bool pressedByBadge) {
    ButtonFaceArgs args;
    args.left = face.left;
    args.top = face.top;
    args.width = face.width();
    args.height = face.height();
    args.text = b.text;
    args.image = b.icon;
    args.disabledImage = b.greyIcon;
    args.accentColor = colourOf(b.fillColour);
    args.textColor = colourOf(b.textColour);
    args.disabledTextColor = colourOf(b.disabledTextColour);
    args.linkAlign = b.placement;
    args.hotTrack = b.hotEffect;
    args.faceKind = static_cast<FaceKind>(b.kind);
    args.normalImage = b.normalImage;
    args.hoverImage = b.hotImage;
    args.pressedImage = b.pressedImage;
    args.disabledStateImage = b.disabledImage;
    args.hover = b.hot;
    args.pressed = b.pressed != 0 || (pressedByBadge && b.badgePressed != 0) ? 1 : 0;
    args.disabled = b.disabled;
    args.imageAbove = b.textBelowIcon;
    // Faces drawn from their state images take no skin.
    // The renderer may change the skin it is handed, so it gets a copy of the element's.
    std::optional<StateSkin> skin;
    if (b.kind != 2 && s_.buttonSkinSet != 0) {
        skin.emplace(buttonSkin_);
        args.skinEnabled = 1;
        args.skin = &*skin;
    }
    if (withFont) {
        const FontSpec font = getFont();
        args.fontFace = font.face;
        if (font.size > 0) args.fontSize = font.size;
        args.fontStyle = font.style;
        args.glow = font.glow;
        args.glowColor = colourOf(font.glowColour);
        if (font.glowRadius > 0) args.glowRadius = font.glowRadius;
    }
    args.textAlign = b.textAlign;
    args.style = b.style;
    args.styleGiven = true;
    drawButtonFace(canvas, args);
    setClip(canvas, clip);
}

void ListViewElement::drawBadge(ListViewCellButton& b, Canvas& canvas, const Rect& clip) {
    if (b.hasBadge == 0 || (b.badge.alwaysShown == 0 && b.hot == 0)) return;
    ButtonFaceArgs args;
    args.left = b.badgeRect.left;
    args.top = b.badgeRect.top;
    args.width = b.badge.width;
    args.height = b.badge.height;
    args.faceKind = FaceKind::FACE_STATE_IMAGES;
    args.normalImage = b.badge.normalImage;
    args.hoverImage = b.badge.hotImage;
    args.pressedImage = b.badge.pressedImage;
    args.disabledStateImage = b.badge.disabledImage;
    args.hover = b.badgeHot;
    args.pressed = b.badgePressed;
    args.disabled = b.badgeDisabled;
    args.style = b.style;
    args.styleGiven = true;
    drawButtonFace(canvas, args);
    setClip(canvas, clip);
}

void ListViewElement::drawCellButton(int j, int item, int b, Canvas& canvas, const Rect& clip) {
    const int column = j + 1;
    CellHolder h = holder(item, column);
    const ListViewCellButton* seen = h.find(b);
    if (!seen || seen->present == 0 || seen->hidden != 0 || !h.findRect(b)) return;
    ListViewCellButton* button = h.button(b);
    setDrawContext(item, j, b, {}, std::string("表项索引|列索引|按钮索引"));
    setClip(canvas, clip);
    if (button->docked()) {
        dockButton(item, column, b, button->placement >= 5);
        placeBadge(item, column, b);
    }
    const Rect r = *h.buttonRect(b);
    applyButtonFace(*button, {r.left, r.top, r.left + button->width, r.top + button->height}, canvas, clip, true, false);
    drawBadge(*button, canvas, clip);
    setDrawContext();
}

void ListViewElement::drawItemButton(int item, int k, Canvas& canvas, const Rect& clip) {
    CellHolder h = holder(item, 1);
    const ListViewCellButton* seen = h.find(k);
    // A fresh row's blank slot draws nothing: it has no size and no face.
    if (!seen || seen->present == 0 || seen->hidden != 0 || !h.findRect(k)) return;
    ListViewCellButton* button = h.button(k);
    setDrawContext(item, k, {}, {}, std::string("表项索引|列索引"));
    setClip(canvas, clip);
    if (button->docked()) {
        dockButton(item, 1, k, button->placement >= 5);
        placeBadge(item, 1, k);
    }
    Rect& face = *h.buttonRect(k);
    // Column 1's buttons are laid out across the whole row; a face reaching past the
    // column is moved back inside it, and its rectangle with it, so that the button is
    // hit where it is seen.
    const int columnLeft = truncate(at(item).rect.x), columnRight = columnLeft + getColumnWidth(1);
    if (face.right > columnRight) {
        const int w = face.width();
        face.right = columnRight;
        face.left = std::max(columnRight - w, columnLeft);
        placeBadge(item, 1, k);
    }
    applyButtonFace(*button, face, canvas, clip, false, true);
    drawBadge(*button, canvas, clip);
    setDrawContext();
}

void ListViewElement::dockButton(int item, int column, int b, bool toSubText) {
    CellHolder h = holder(item, column);
    ListViewCellButton* button = h.button(b);
    Rect* rect = h.buttonRect(b);
    if (!button || !rect) return;
    const RectF& measured = toSubText ? *h.subTextRect : *h.textRect;
    const int bw = rect->width(), bh = rect->height();
    const int tx = truncate(measured.x), ty = truncate(measured.y);
    const int tw = truncate(measured.w), th = truncate(measured.h);
    int left = 0, top = 0;
    if (!toSubText) {
        if (button->placement != 3 && button->placement != 4) return;
        left = button->placement == 3 ? tx - bw : tx + tw;
        top = static_cast<int>(static_cast<double>(ty) - (bh - th) / 2.0 - 1);
    } else {
        if (button->placement != 5 && button->placement != 6) return;
        // After the first column's second text the button sits two pixels closer.
        left = button->placement == 5 ? tx - bw : tx + tw - (column == 1 ? 2 : 0);
        top = static_cast<int>(static_cast<double>(ty) - (bh - th) / 2.0 - 2);
    }
    *rect = {left, top, left + bw, top + bh};
}

void ListViewElement::dockButtonToText(int item, int column, int b) { dockButton(item, column, b, false); }

void ListViewElement::dockButtonToSubText(int item, int column, int b) { dockButton(item, column, b, true); }

void ListViewElement::drawProgressCell(int item, std::optional<int> cell, Canvas& canvas) {
    const ProgressCellState* p = progressOf(item, cell ? std::optional<int>(*cell + 1) : std::nullopt);
    if (!p || p->visible == 0) {
        // What the row draws next (its grid lines) is no part of this cell.
        setDrawContext();
        return;
    }
    if (cell) {
        setDrawContext(item, *cell, {}, {}, std::string("项目索引|列索引"));
    } else {
        setDrawContext(item, {}, {}, {}, std::string("项目索引"));
    }
    CellBoxArgs box;
    box.x = p->barRect.left;
    box.y = p->barRect.top;
    box.width = p->barRect.width();
    box.height = p->barRect.height();
    box.maximum = p->maximum;
    box.position = p->position;
    box.showText = p->showText;
    box.troughColour = p->troughColour;
    box.troughAlpha = p->troughAlpha;
    box.barColour = p->barColour;
    box.barAlpha = p->barAlpha;
    box.textColour = p->textColour;
    box.shape = p->squareBar != 0 ? 1 : 0;
    box.noBorder = p->noBorder;
    drawRoundedCellBox(canvas, box);
    setDrawContext();
}

}  // namespace sonivex
