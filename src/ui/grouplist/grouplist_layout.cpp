// Where the headers, items, cells, buttons and pictures sit in the view, the scroll bar's
// range, and what lies under a point. Every containment test counts the edges as inside;
// positions are worked out in floating point and each stored value is truncated.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi.h"
#include "ui/grouplist/GroupListElement.h"

namespace sonivex {

using namespace platform;

namespace {

// Because both edges count, two rows that meet share one line of pixels: rows at 60 to 80 and 80
// to 100 both contain 80. Callers take the first match, so the upper row wins there.
bool contains(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

int trunc(double v) { return static_cast<int>(v); }

// The tip of the element's one tool says the text over the rectangle (element coordinates).
void pointTip(TooltipControl& tip, const Rect& local, const Rect& host, int index, const std::string& text) {
    Rect r = local;
    // Only the copy is shifted, from element to host coordinates; the caller passes stored layout
    // rectangles that must stay relative to the element.
    OffsetRect(&r, host.left, host.top);
    tip.updateTipText(static_cast<std::uintptr_t>(index), text);
    tip.setToolRect(static_cast<std::uintptr_t>(index), r);
}

}  // namespace

// ---- Rows and the scroll bar ----------------------------------------------------------------

void GroupListElement::layout() {
    const int W = width_, H = height_;
    const int m = s_.contentTop, x0 = s_.contentLeft;
    s_.contentWidth = W - 6;
    s_.contentHeight = H - 6;
    // Height of all rows, seen or not: two headers of 30 with five items of 20 in the one open
    // group make 160. Items of collapsed groups add nothing.
    int total = 0;
    for (const GroupListGroup& g : groups_) {
        total += s_.groupHeaderHeight;
        if (g.expanded != 0) total += s_.itemHeight * static_cast<int>(g.items.size());
    }
    int reserved = 0;
    const bool bar = scrollBar_->isCreated() != 0;
    // The rows have the height less a margin at top and bottom. With H 100, a margin of 3 and a
    // total of 160, that is 160 against 94, so the list scrolls.
    if (total - (H - 2 * m) > 0) {
        s_.scrollable = 1;
        reserved = s_.scrollBarWidth + 5;
        if (bar) {
            if (scrollBar_->visible() == 0) scrollBar_->visible(1, 0);
            // One more than the overflow: at the last position the last row ends on the
            // bottom margin instead of a pixel under it (the first position is 1).
            const int maximum = total - H + 2 * m + 1;
            scrollBar_->setRange({}, maximum, {}, H - 2 * m, {}, s_.itemHeight);
            // A list that shrank keeps no position past its new end.
            if (scrollBar_->position() > maximum) scrollBar_->position(maximum, 0);
            // The thumb takes the share of the track that the view has of the whole list. With H
            // 100, arrows of 15, a margin of 3 and a total of 160 it is 70 * 97 / 160, cut to 42.
            // Long lists would shrink it to almost nothing, hence the floor of 10 below.
            const int thumb = trunc(static_cast<double>(H - 2 * scrollBar_->getArrowLength()) * (H - m) / total);
            scrollBar_->setThumbLength(std::max(thumb, 10));
        }
    } else {
        s_.scrollable = 0;
        if (bar) {
            scrollBar_->setRange(1, 1, {}, {}, 1);
            if (scrollBar_->visible() != 0) scrollBar_->visible(0, 0);
        }
    }
    // The bar is moved only after a resize cleared the flag, not on each scroll. While no bar has
    // been created the flag stays 0, so the move is still made once there is one.
    if (s_.layoutValid == 0 && bar) {
        s_.layoutValid = 1;
        scrollBar_->move(W - s_.scrollBarWidth - 2, 2, s_.scrollBarWidth, H - m);
    }
    // This needs the room reserved for the bar, so it follows the scroll decision. With W 200, a
    // side margin of 3 and a bar of 12, 17 is reserved, rows are 177 wide and columns share 175.
    s_.rowWidth = W - 2 * x0 - reserved;
    s_.columnSpace = s_.rowWidth - 2;
    fitColumns();

    const int position = bar && s_.scrollable != 0 ? scrollBar_->position() : 1;
    // Position 1 puts the first header exactly on the margin. With the figures 100, 3 and 160 the
    // last position is 67, so y starts at -63 and the last row ends at 97, the height less the
    // margin.
    int y = m - position + 1;
    const int right = W - x0 - reserved;
    // Every header is placed (one step a group); of the items only those on the element
    // get their rows and pieces, so a scroll costs the page, not the list's length.
    for (int g = 1; g <= getGroupCount(); ++g) {
        GroupListGroup& rec = groupAt(g);
        rec.headerRect = {x0, y, right, y + s_.groupHeaderHeight};
        rec.stripRect = {x0, y, x0 + 10, y + s_.groupHeaderHeight};
        if (inView(rec.headerRect)) {
            layoutButtons(g, 0, 0);
            layoutCells(rec.subItems, rec.headerRect, s_.groupHeaderHeight);
            for (int c = 1; c <= static_cast<int>(rec.subItems.size()); ++c) layoutGroupSubItemButtons(g, c);
        }
        // The step is taken for headers outside the view as well, since every later group's place
        // depends on it.
        y += s_.groupHeaderHeight;
        if (rec.expanded != 0) y += s_.itemHeight * static_cast<int>(rec.items.size());
    }
    std::vector<std::pair<int, int>> left;
    // The swap empties placed_ so that placeItem can fill it anew. Rows placed last time get a
    // fresh rectangle here; otherwise those that scrolled away or were folded in would keep one
    // that still lies on the element.
    left.swap(placed_);
    for (const auto& [g, i] : left) {
        if (validItem(g, i)) itemAt(g, i).itemRect = rowRect(g, i);
    }
    // This waits for the loop over the headers, because itemsWithin and rowRect work from each
    // group's header rectangle.
    for (int g = 1; g <= getGroupCount(); ++g) {
        const auto [first, last] = itemsWithin(g, 0, H);
        for (int i = first; i <= last; ++i) placeItem(g, i);
    }
}

// Derives the row from its header and not from the stored itemRect, so it also holds for items
// that were never placed. With a header top of 10, a header height of 30 and items of 20, item 3
// spans 80 to 100. An item of a collapsed group gets an empty rectangle.
Rect GroupListElement::rowRect(int group, int item) const {
    const GroupListGroup& g = groupAt(group);
    if (item == 0) return g.headerRect;
    if (g.expanded == 0) return {};
    const int top = g.headerRect.top + s_.groupHeaderHeight + (item - 1) * s_.itemHeight;
    return {g.headerRect.left + 2, top, g.headerRect.right, top + s_.itemHeight};
}

std::pair<int, int> GroupListElement::itemsWithin(int group, int top, int bottom) const {
    const GroupListGroup& g = groupAt(group);
    const int n = static_cast<int>(g.items.size());
    // A first above the last stands for no items: the callers' loops then make no pass.
    if (g.expanded == 0 || n == 0) return {1, 0};
    const int h = s_.itemHeight;
    // Without a positive height the divisions below have no meaning, so all items are offered and
    // the caller's own test decides.
    if (h <= 0) return {1, n};
    // Item i spans [t + (i - 1) h, t + i h]: it reaches top from item (top - t) / h on and
    // starts above bottom up to item (bottom - t) / h + 1.
    const int t = g.headerRect.top + s_.groupHeaderHeight;
    if (bottom < t) return {1, 0};
    // With t 40, h 20 and ten items, a point at 80 gives 2 to 3, the two rows that share that
    // edge. A point at 85 also gives 2 to 3, and the containment test then drops item 2. Far below
    // the rows, first passes the last item and the range is empty.
    const int first = top <= t ? 1 : std::max(1, (top - t) / h);
    return {first, std::min(n, (bottom - t) / h + 1)};
}

void GroupListElement::placeItem(int group, int item) {
    GroupListItem& it = itemAt(group, item);
    // The rectangle is stored even if the row turns out to be off the view, and before the pieces,
    // which are all measured from it. Only rows in view enter placed_.
    it.itemRect = rowRect(group, item);
    if (!inView(it.itemRect)) return;
    placed_.emplace_back(group, item);
    layoutPictures(group, item);
    layoutButtons(group, item, 1);
    layoutCells(it.subItems, it.itemRect, s_.itemHeight);
    for (int c = 1; c <= static_cast<int>(it.subItems.size()); ++c) layoutItemSubItemButtons(group, item, c);
}

// The pieces of a row (cells, buttons, pictures) are placed only while some of the row
// lies on the element: only those rows are painted or pointed at, and a long list scrolls
// at the cost of its page, not of its length.
bool GroupListElement::inView(const Rect& row) const { return row.bottom >= 0 && row.top <= height_; }

// Cell k lies in column k + 1, after the widths of columns 1..k; a cell without a column
// (more cells than columns) is given no width.
void GroupListElement::layoutCells(std::vector<GroupListSubItem>& cells, const Rect& row, int height) {
    int x = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const GroupListColumn* before = column(static_cast<int>(k) + 1);
        const GroupListColumn* own = column(static_cast<int>(k) + 2);
        // With columns of 100, 50 and 30, cell 0 starts at 100 and is 50 wide, and cell 1 starts
        // at 150 and is 30 wide. column() counts from 1, so k = 0 reads columns 1 and 2.
        x += before != nullptr ? before->width : 0;
        const int w = own != nullptr ? own->width : 0;
        cells[k].cellRect = {row.left + x, row.top, row.left + x + w, row.top + height};
    }
}

void GroupListElement::fitColumns() {
    const int space = s_.columnSpace;
    int fixed = 0, shared = 0;
    for (const GroupListColumn& c : columns_) {
        if (c.autoWidth != 0) {
            ++shared;
        } else {
            fixed += c.width;
        }
    }
    // What the fixed columns leave is split evenly among the automatic ones. With 175 to fill, 100
    // fixed and two automatic columns, each gets 37 and the odd pixel stays unused.
    if (fixed < space) {
        if (shared == 0) return;
        for (GroupListColumn& c : columns_) {
            if (c.autoWidth != 0) c.width = (space - fixed) / shared;
        }
        return;
    }
    // The fixed columns alone fill the space, so automatic ones get nothing and fixed ones shrink
    // in proportion: 150 and 50 in a space of 100 become 75 and 25. The result replaces the stored
    // width, and the next layout starts from it.
    for (GroupListColumn& c : columns_) {
        if (c.autoWidth != 0) {
            // Set to 0 outright, as a width from an earlier, wider layout could still be stored
            // here.
            c.width = 0;
        } else if (fixed != 0) {
            const double w = c.width;
            c.width = trunc(w - (w / fixed) * (fixed - space));
        }
    }
}

// Without a width this only reads the current one; a column outside 1 to the count gives -1 and
// changes nothing.
int GroupListElement::setColumnWidth(int column, std::optional<int> width, std::optional<int> redraw) {
    if (column < 1 || column > getColumnCount()) return -1;
    GroupListColumn& c = columns_[static_cast<std::size_t>(column - 1)];
    if (width) {
        c.width = *width;
        // A width set by the caller ends automatic sizing, or the next fitColumns would overwrite
        // it.
        c.autoWidth = 0;
        if (redraw.value_or(1) != 0) this->redraw();
    }
    return c.width;
}

// ---- Hit tests -------------------------------------------------------------------------------

int GroupListElement::hitTest(int x, int y, int& group, int& item) const {
    // The point arrives in host coordinates while the stored rectangles are relative to the
    // element.
    const int lx = x - hostLeft_, ly = y - hostTop_;
    for (int g = 1; g <= getGroupCount(); ++g) {
        const GroupListGroup& rec = groupAt(g);
        // A header hit sets only the group. Callers start item at 0 and read that value as the
        // header, so they must not pass in an old index. On a miss neither output is touched.
        if (contains(rec.headerRect, lx, ly)) {
            group = g;
            return 1;
        }
        // Only the one or two items whose rows reach the point's line can hold it.
        const auto [first, last] = itemsWithin(g, ly, ly);
        for (int i = first; i <= last; ++i) {
            if (contains(rowRect(g, i), lx, ly)) {
                group = g;
                item = i;
                return 1;
            }
        }
    }
    return 0;
}

int GroupListElement::isOverLink(int x, int y, int group, int item) const {
    if (s_.linksEnabled == 0 || group <= 0) return 0;
    // Item 0 and below ask about the header's icon. A row that has gone yields no rectangle and so
    // counts as not over a link.
    const Rect* icon = item >= 1 ? (validItem(group, item) ? &itemAt(group, item).iconRect : nullptr)
                                 : (validGroup(group) ? &groupAt(group).iconRect : nullptr);
    return icon != nullptr && contains(*icon, x - hostLeft_, y - hostTop_) ? 1 : 0;
}

int GroupListElement::isGroupExpanded(int group) const { return validGroup(group) ? groupAt(group).expanded : 0; }

int GroupListElement::showButtonTip(int x, int y, int group, int item, GroupListButtonRef& hit) {
    const int lx = x - hostLeft_, ly = y - hostTop_;
    GroupListButtonRow* own = buttonRow(1, group, item);
    if (own == nullptr) return 0;
    const std::vector<GroupListSubItem>& cells = item >= 1 ? itemAt(group, item).subItems : groupAt(group).subItems;
    const int parts = 1 + static_cast<int>(cells.size());
    // Part 1 is the row's own buttons and part 2 onward its cells, the same numbering buttonOf
    // decodes. The first match wins, and on a miss hit keeps what the caller put there.
    for (int part = 1; part <= parts; ++part) {
        GroupListButtonRow* row = buttonRow(part, group, item);
        if (row == nullptr) continue;
        // Rectangles are sized only when the row is laid out, so buttons added since then may have
        // none yet; the shorter list bounds the search.
        const std::size_t n = std::min(row->buttons.size(), row->buttonRects.size());
        for (std::size_t k = 0; k < n; ++k) {
            // A blank slot is no button, whatever rectangle the layout gave it.
            if (row->buttons[k].present == 0 || !contains(row->buttonRects[k], lx, ly)) continue;
            hit = {part, group, std::max(item, 0), static_cast<std::int32_t>(k + 1)};
            pointTip(tooltip_, row->buttonRects[k], getHostRect(), elementIndex_, row->buttons[k].tip);
            return 1;
        }
    }
    return 0;
}

// ---- Buttons in rows and stacks --------------------------------------------------------------

void GroupListElement::layoutButtons(int group, int item, int forItem) {
    // With forItem 0 the header is laid out and the item index is ignored.
    GroupListButtonRow* row = buttonRow(1, group, forItem != 0 ? item : 0);
    if (row == nullptr) return;
    const bool header = forItem == 0;
    const Rect bounds = header ? groupAt(group).headerRect : itemAt(group, item).itemRect;
    const int W = bounds.width(), H = bounds.height();
    std::vector<GroupListButton>& buttons = row->buttons;
    const int n = static_cast<int>(buttons.size());
    row->buttonRects.resize(buttons.size());
    int total = 0, docked = 0;
    for (GroupListButton& b : buttons) {
        // Docked buttons take no part in the row's width; placeDocked later sets them beside the
        // text.
        if (isDockedPlacement(b.placement)) {
            ++docked;
            continue;
        }
        if (b.autoWidth != 0) b.width = header ? W : W - 2;
        if (b.autoHeight != 0) b.height = H - 2;
        total += b.width;
    }
    // One gap of 3 is counted per button, including one after the last, which the offsets below
    // partly or wholly make up for.
    total += 3 * (n - docked);
    const int edge = header ? 3 : 1;
    int x0 = bounds.left;
    if (row->buttonRowAlignment == 2) {
        // Two buttons of 40 in a header 200 wide total 86, so x0 is 117 and the second ends at
        // 200, flush with the right edge. In an item the offset is 1 instead of 3, which leaves 2
        // pixels free.
        x0 = bounds.left + W - total + edge;
    } else if (row->buttonRowAlignment != 1) {
        x0 = bounds.left + (W - total) / 2 + (header ? 2 : 1);
    }
    int x = x0;
    for (int k = 0; k < n; ++k) {
        const GroupListButton& b = buttons[static_cast<std::size_t>(k)];
        // Only an undocked button pushes the next one along. After a docked one x stays put, so
        // the following button takes that same place and no hole is left.
        if (k > 0 && !isDockedPlacement(buttons[static_cast<std::size_t>(k - 1)].placement)) {
            x = row->buttonRects[static_cast<std::size_t>(k - 1)].right + 3;
        }
        int y = bounds.top + (H - b.height) / 2;
        if (b.placement == 1) y = bounds.top;
        if (b.placement == 2) y = bounds.top + H - b.height - 2;
        row->buttonRects[static_cast<std::size_t>(k)] = {x, y, x + b.width, y + b.height};
    }
}

// The upright counterpart of layoutButtons: heights add up, docked buttons are left out, and
// placement 1 or 2 moves a button to the left or right side of the cell instead of its top or
// bottom.
void GroupListElement::layoutStack(GroupListSubItem& cell, int align, int rightInset) {
    const Rect& bounds = cell.cellRect;
    const int X = bounds.left, Y = bounds.top, Wc = bounds.width(), Hc = bounds.height();
    std::vector<GroupListButton>& buttons = cell.buttons;
    const int n = static_cast<int>(buttons.size());
    cell.buttonRects.resize(buttons.size());
    int total = 0, docked = 0;
    for (const GroupListButton& b : buttons) {
        if (isDockedPlacement(b.placement)) {
            ++docked;
        } else {
            total += b.height;
        }
    }
    total += 3 * (n - docked);
    // In a cell 60 high, two buttons of 20 total 46 with the gaps. Centred they start at 7, with
    // alignment 1 at 1, and with alignment 2 at 13, where the last one ends at 56.
    int y0 = Y + (Hc - total) / 2;
    if (align == 1) y0 = Y + 1;
    if (align == 2) y0 = Y + Hc - total - 1;
    int y = y0;
    for (int k = 0; k < n; ++k) {
        const GroupListButton& b = buttons[static_cast<std::size_t>(k)];
        if (k > 0 && !isDockedPlacement(buttons[static_cast<std::size_t>(k - 1)].placement)) {
            y = cell.buttonRects[static_cast<std::size_t>(k - 1)].bottom + 3;
        }
        int x = X + (Wc - b.width) / 2 - 2;
        if (b.placement == 1) x = X;
        if (b.placement == 2) x = X + Wc - b.width - rightInset;
        cell.buttonRects[static_cast<std::size_t>(k)] = {x, y, x + b.width, y + b.height};
    }
}

void GroupListElement::layoutItemSubItemButtons(int group, int item, int cell) {
    if (!validItem(group, item)) return;
    std::vector<GroupListSubItem>& cells = itemAt(group, item).subItems;
    if (cell < 1 || cell > static_cast<int>(cells.size())) return;
    GroupListSubItem& c = cells[static_cast<std::size_t>(cell - 1)];
    layoutStack(c, c.buttonRowAlignment, 3);
}

void GroupListElement::layoutGroupSubItemButtons(int group, int cell) {
    if (!validGroup(group)) return;
    GroupListGroup& g = groupAt(group);
    if (cell < 1 || cell > static_cast<int>(g.subItems.size())) return;
    // Cells of a header share one alignment kept by the group, whereas each cell of an item has
    // its own.
    layoutStack(g.subItems[static_cast<std::size_t>(cell - 1)], g.subItemButtonAlign, 2);
}

// ---- Docked buttons --------------------------------------------------------------------------

int GroupListElement::dockedWidth(int part, int group, int item, int placement) const {
    const GroupListButtonRow* row = buttonRow(part, group, item);
    if (row == nullptr) return 0;
    const int index = dockedButton(*row, placement);
    // A docked index left behind by removed buttons names nothing.
    if (index < 1 || static_cast<std::size_t>(index) > row->buttonRects.size()) return 0;
    return row->buttonRects[static_cast<std::size_t>(index - 1)].width();
}

// Moves a button that layoutButtons or layoutStack has already sized to sit beside the row's first
// or second text. It returns the button's bottom edge, or 0 if there is no such button or it has
// no rectangle yet.
int GroupListElement::placeDocked(int part, int group, int item, int button, bool second) {
    GroupListButtonRow* row = buttonRow(part, group, item);
    if (row == nullptr || button < 1 || static_cast<std::size_t>(button) > row->buttons.size() ||
        static_cast<std::size_t>(button) > row->buttonRects.size()) {
        return 0;
    }
    Rect& r = row->buttonRects[static_cast<std::size_t>(button - 1)];
    const int w = r.width(), h = r.height();
    const RectF& text = second ? row->secondTextRect : row->textRect;
    const int x = trunc(text.x), y = trunc(text.y), tw = trunc(text.w), th = trunc(text.h);
    const int placement = row->buttons[static_cast<std::size_t>(button - 1)].placement;
    // Placements 3 and 4 put a button before and after the first text, 5 and 6 before and after
    // the second. Any other placement leaves the rectangle where it was.
    const int before = second ? 5 : 3;
    int left = r.left, top = r.top;
    if (placement == before || placement == before + 1) {
        // Centres the button on the text's height, one pixel higher: text at 40 that is 12 high
        // and a button of 16 give a top of 37.
        top = trunc(y - (h - th) / 2.0 - 1);
        left = placement == before ? x - w : x + tw - 2;
    }
    r = {left, top, left + w, top + h};
    return top + h;
}

int GroupListElement::placeTextButton(int part, int group, int item, int button) {
    return placeDocked(part, group, item, button, false);
}

int GroupListElement::placeSecondTextButton(int part, int group, int item, int button) {
    return placeDocked(part, group, item, button, true);
}

// ---- Pictures --------------------------------------------------------------------------------

int GroupListElement::layoutPictures(int group, int item) {
    if (!validItem(group, item)) return 0;
    GroupListItem& it = itemAt(group, item);
    // Pictures start right of a strip that grows with the row: an item height of 48 gives 33, so
    // the first begins 39 pixels from the row's left and the second 59. At 19 wide in steps of 20,
    // neighbours share no pixel even with both edges counted.
    const int offset = trunc(0.7 * s_.itemHeight);
    it.pictureRects.resize(it.pictures.size());
    for (std::size_t k = 0; k < it.pictures.size(); ++k) {
        const int left = it.itemRect.left + offset + static_cast<int>(k) * 20 + 6;
        const int top = it.itemRect.bottom - 20;
        it.pictureRects[k] = {left, top, left + 19, top + 18};
    }
    return static_cast<int>(it.pictures.size());
}

int GroupListElement::showPictureTip(int group, int item, int x, int y) {
    if (!validItem(group, item)) return 0;
    GroupListItem& it = itemAt(group, item);
    const int lx = x - hostLeft_, ly = y - hostTop_;
    // Pictures, rectangles and texts are separate lists that may differ in length; a picture is
    // tested only if it has all three.
    const std::size_t n = std::min({it.pictures.size(), it.pictureRects.size(), it.pictureTexts.size()});
    for (std::size_t k = 0; k < n; ++k) {
        // A free place holds no picture to point at.
        if (it.pictures[k].empty() || !contains(it.pictureRects[k], lx, ly)) continue;
        pointTip(tooltip_, it.pictureRects[k], getHostRect(), elementIndex_, it.pictureTexts[k]);
        return static_cast<int>(k + 1);
    }
    return 0;
}

}  // namespace sonivex
