// Where the headers and items sit in the view, what lies under a point, and the painters
// of the whole content and of one header or item alone.
#include <algorithm>

#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/GdiImage.h"
#include "ui/grouplist/GroupListElement.h"
#include "ui/listview/listview_paint_tools.h"

namespace sonivex {

using namespace platform;

namespace {

bool inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }
bool insideRow(const Rect& r, int x, int y) { return !r.empty() && x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

void GroupListElement::layout() {
    int total = 0;
    for (const GroupListGroup& g : groups_) {
        total += s_.groupHeaderHeight;
        if (g.expanded != 0) total += s_.itemHeight * static_cast<int>(g.items.size());
    }
    s_.contentTotal = total;
    s_.scrollable = total > s_.contentHeight ? 1 : 0;
    const int range = std::max(total - s_.contentHeight, 0);
    int offset = 0;
    if (scrollBar_->isCreated()) {
        scrollBar_->setRange(0, range, std::max(s_.itemHeight, 1), std::max(s_.contentHeight, 1));
        if (scrollBar_->position() > range) scrollBar_->position(range, 0);
        offset = s_.scrollable != 0 ? scrollBar_->position() : 0;
        if (scrollBar_->visible() != s_.scrollable) scrollBar_->visible(s_.scrollable, 0);
    }
    const int left = s_.contentLeft;
    const int right = left + s_.contentWidth - (s_.scrollable != 0 ? s_.scrollBarWidth : 0);
    int y = s_.contentTop - offset;
    for (GroupListGroup& g : groups_) {
        const int top = y;
        g.headerRect = {left, y, right, y + s_.groupHeaderHeight};
        y += s_.groupHeaderHeight;
        for (GroupListItem& it : g.items) {
            if (g.expanded != 0) {
                it.itemRect = {left, y, right, y + s_.itemHeight};
                y += s_.itemHeight;
            } else {
                it.itemRect = {};
            }
        }
        g.groupRect = {left, top, right, y};
    }
    // The auto-width column takes what the fixed ones leave.
    int fixed = 0;
    for (const GroupListColumn& c : columns_) fixed += c.autoWidth != 0 ? 0 : c.width;
    for (GroupListColumn& c : columns_) {
        if (c.autoWidth != 0) c.width = std::max(right - left - fixed, 0);
    }
    s_.layoutValid = 1;
}

bool GroupListElement::hitTest(int x, int y, int& group, int& item) const {
    group = item = 0;
    const Rect view{s_.contentLeft, s_.contentTop, s_.contentLeft + s_.contentWidth, s_.contentTop + s_.contentHeight};
    if (!insideRow(view, x, y)) return false;
    for (int g = 1; g <= getGroupCount(); ++g) {
        const GroupListGroup& rec = groupAt(g);
        if (!insideRow(rec.groupRect, x, y) && !insideRow(rec.headerRect, x, y)) continue;
        if (insideRow(rec.headerRect, x, y)) {
            group = g;
            return true;
        }
        for (int i = 1; i <= static_cast<int>(rec.items.size()); ++i) {
            if (insideRow(itemAt(g, i).itemRect, x, y)) {
                group = g;
                item = i;
                return true;
            }
        }
    }
    return false;
}

int GroupListElement::isOverLink(int x, int y, int group, int item) const {
    if (s_.linksEnabled == 0 || !validGroup(group)) return 0;
    const Rect* link = item == 0 ? &groupAt(group).linkRect : validItem(group, item) ? &itemAt(group, item).linkRect : nullptr;
    return link != nullptr && !link->empty() && inside(*link, x, y) ? 1 : 0;
}

GroupListButtonRef GroupListElement::buttonAt(int x, int y, int group, int item) const {
    const GroupListButtonRow* row = item == 0 ? static_cast<const GroupListButtonRow*>(this->group(group))
                                              : static_cast<const GroupListButtonRow*>(this->item(group, item));
    if (row == nullptr) return {};
    for (std::size_t b = 0; b < row->buttons.size() && b < row->buttonRects.size(); ++b) {
        if (row->buttons[b].present != 0 && insideRow(row->buttonRects[b], x, y)) {
            return {1, group, item, static_cast<std::int32_t>(b + 1)};
        }
    }
    return {};
}

int GroupListElement::itemPartAt(int group, int item, int x, int y) const {
    const GroupListItem* it = this->item(group, item);
    if (it == nullptr) return 0;
    for (std::size_t p = 0; p < it->partRects.size(); ++p) {
        if (insideRow(it->partRects[p], x, y)) return static_cast<int>(p + 1);
    }
    return 0;
}

int GroupListElement::isGroupExpanded(int group) const { return validGroup(group) ? groupAt(group).expanded : 0; }

// ---- Painters -------------------------------------------------------------------------------

void GroupListElement::paintContent(Canvas& canvas) {
    const Rect view{s_.contentLeft, s_.contentTop, s_.contentLeft + s_.contentWidth, s_.contentTop + s_.contentHeight};
    for (int g = 1; g <= getGroupCount(); ++g) {
        const GroupListGroup& rec = groupAt(g);
        if (rec.groupRect.bottom <= view.top) continue;
        if (rec.groupRect.top >= view.bottom) break;
        drawHeader(canvas, g);
        if (rec.expanded == 0) continue;
        for (int i = 1; i <= static_cast<int>(rec.items.size()); ++i) drawItem(canvas, g, i);
    }
    GdipResetClip(canvas.graphics());
}

bool GroupListElement::beginPiece(Canvas& canvas, const Rect& clip) {
    const Hdc dc = s_.animationMode != 0 ? createBuffer() : s_.memoryDc;
    if (!dc || clip.empty() || !canvas.beginOnDc(dc, {}, elementIndex_, hwnd_)) return false;
    GpGraphics* g = canvas.graphics();
    GdipSetClipRectI(g, clip.left, clip.top, clip.width(), clip.height(), CombineMode::Replace);
    GdipGraphicsClear(g, Argb(0));
    GdipSetTextRenderingHint(g, TextRenderingHint::AntiAliasGridFit);
    return true;
}

void GroupListElement::paintGroupHeader(int group, Canvas* ready) {
    if (!validGroup(group)) return;
    if (ready != nullptr) {
        drawHeader(*ready, group);
        return;
    }
    Canvas own;
    if (!beginPiece(own, groupAt(group).headerRect)) return;
    drawHeader(own, group);
    own.end();
    presentArea(groupAt(group).headerRect);
}

void GroupListElement::paintItem(int group, int item, Canvas* ready) {
    if (!validItem(group, item) || groupAt(group).expanded == 0) return;
    if (ready != nullptr) {
        drawItem(*ready, group, item);
        return;
    }
    Canvas own;
    if (!beginPiece(own, itemAt(group, item).itemRect)) return;
    drawItem(own, group, item);
    own.end();
    presentArea(itemAt(group, item).itemRect);
}

namespace {

// The selected look over the hot one: a row may be both.
void drawRowLook(Canvas& canvas, const Rect& r, int hot, int selected, const GroupListState& s) {
    const float x = static_cast<float>(r.left), y = static_cast<float>(r.top);
    const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
    if (hot != 0) fillListRect(canvas, x, y, w, h, listColour(s.hotColour, s.hotAlpha));
    if (selected != 0) fillListRect(canvas, x, y, w, h, listColour(s.selectedColour, s.selectedAlpha));
}

ListText mainFont(const GroupListState& s) {
    return {s.fontFace.empty() ? std::string("宋体") : s.fontFace, s.fontSize > 0 ? s.fontSize : 12, s.fontStyle,
            s.textColour, s.fontGlow, s.fontGlowColour};
}

void drawRowText(Canvas& canvas, const std::string& text, float left, const Rect& r, const ListText& font) {
    if (text.empty()) return;
    OwnedFormat format(newStringFormat(0x1000, 0, 1, true));
    const RectF box{left, static_cast<float>(r.top), static_cast<float>(r.right) - left, static_cast<float>(r.height())};
    drawListText(canvas, text, box, font, format.get());
}

}  // namespace

void GroupListElement::drawHeader(Canvas& canvas, int group) {
    const GroupListGroup& g = groupAt(group);
    const Rect& r = g.headerRect;
    if (r.empty()) return;
    GdipSetClipRectI(canvas.graphics(), r.left, r.top, r.width(), r.height(), CombineMode::Replace);
    drawRowLook(canvas, r, g.hot, g.selected, s_);
    const std::string& own = g.expanded != 0 ? g.expandedImage : g.collapsedImage;
    const std::string& expander = !own.empty() ? own : g.expanded != 0 ? s_.expandedImage : s_.collapsedImage;
    float textLeft = static_cast<float>(r.left) + 4;
    GdiImage image;
    if (!expander.empty() && image.loadFromBytes(expander) == 0 && image.handle() != nullptr) {
        const int top = r.top + (r.height() - image.height()) / 2;
        canvas.drawImageAtI(image.handle(), r.left + 4, top);
        textLeft += static_cast<float>(image.width()) + 4;
    }
    drawRowText(canvas, g.caption, textLeft, r, mainFont(s_));
}

void GroupListElement::drawItem(Canvas& canvas, int group, int item) {
    const GroupListItem& it = itemAt(group, item);
    const Rect& r = it.itemRect;
    if (r.empty()) return;
    GdipSetClipRectI(canvas.graphics(), r.left, r.top, r.width(), r.height(), CombineMode::Replace);
    drawRowLook(canvas, r, it.hot, it.selected, s_);
    float textLeft = static_cast<float>(r.left) + 20;
    GdiImage image;
    if (!it.image.empty() && image.loadFromBytes(it.image) == 0 && image.handle() != nullptr) {
        const int side = std::max(r.height() - 6, 1);
        canvas.drawImageScaled(image.handle(), textLeft, static_cast<float>(r.top + 3), static_cast<float>(side),
                               static_cast<float>(side));
        textLeft += static_cast<float>(side) + 4;
    }
    drawRowText(canvas, it.text, textLeft, r, mainFont(s_));
}

}  // namespace sonivex
