// The layouts of both display modes: every rectangle the painters and hit tests read, in
// element coordinates with the scroll positions already subtracted, and the scroll bars'
// places, ranges and thumbs. Only what the view shows is laid out: a report lays out the
// rows in view (plus one for each shorter row), an icon list the tiles from the first
// changed one down to the first below the view. The scroll bars are moved once per size
// change (the placed flags), not on every layout.
//
// Sizes of 0 or less (a row, tile or track) would divide by zero: they count as 1 in the
// divisions, so a list with such a size lays out something rather than failing.
#include <algorithm>
#include <cmath>

#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr std::uintptr_t kRowToolBase = 0x10000;

int divisor(int value) { return value > 0 ? value : 1; }

// floor(a / b) plus one when the division leaves a remainder: what fits, a part counting
// as one.
int partsThatFit(int a, int b) {
    const int d = divisor(b);
    const int whole = static_cast<int>(std::floor(static_cast<double>(a) / d));
    return whole + (a % d != 0 ? 1 : 0);
}

void showBar(ScrollBarElement& bar, bool show) {
    if (!bar.isCreated()) return;
    if (show && bar.visible() == 0) bar.visible(1);
    if (!show && bar.visible() != 0) bar.visible(0);
}

bool barShown(ScrollBarElement& bar) { return bar.isCreated() && bar.visible() != 0; }

// A bar that is not needed keeps its range and goes back to its start.
void rewindBar(ScrollBarElement& bar) {
    if (bar.position() != 1) bar.position(1);
}

void setThumb(ScrollBarElement& bar, double view, double content, int minimum = 10) {
    const PartRects parts = bar.getPartRects();
    const int track = bar.vertical() ? parts.track.height() : parts.track.width();
    const double room = track - 2.0 * bar.getArrowLength();
    const int thumb = static_cast<int>(room * view / (content > 0 ? content : 1.0));
    bar.setThumbLength(std::max(thumb, minimum));
}

}  // namespace

std::uintptr_t ListViewElement::rowToolId(int row) { return kRowToolBase + static_cast<std::uintptr_t>(row); }

void ListViewElement::setRowTool(int row, const RectF& rect, const std::string& text) {
    if (!tooltip_.getWindow() || row < 1) return;
    // Tools take host coordinates; the rows are in the element's own.
    Rect area{static_cast<int>(rect.x) + hostLeft_, static_cast<int>(rect.y) + hostTop_,
              static_cast<int>(rect.x + rect.w) + hostLeft_, static_cast<int>(rect.y + rect.h) + hostTop_};
    if (rect.w <= 0 && rect.h <= 0) area = {};
    const auto r = static_cast<std::size_t>(row);
    if (rowTools_.size() <= r) rowTools_.resize(r + 1, 0);
    if (rowTools_[r] == 0) {
        tooltip_.addToolWithRect(area, rowToolId(row));
        rowTools_[r] = 1;
    } else {
        tooltip_.setToolRect(rowToolId(row), area);
    }
    tooltip_.updateTipText(rowToolId(row), text);
}

void ListViewElement::dropRowTools() {
    for (std::size_t r = 0; r < rowTools_.size(); ++r) {
        if (rowTools_[r] != 0) tooltip_.deleteTool(rowToolId(static_cast<int>(r)));
    }
    rowTools_.clear();
}

// ---- Icon list ----------------------------------------------------------------------------

void ListViewElement::relayoutIconList() {
    const int W = width_, H = height_;
    const int B = vScrollBar_->width();
    const int N = static_cast<int>(items_.size());
    s_.itemCount = N;
    s_.columnsPerRow = std::max(
        static_cast<int>(std::floor(static_cast<double>(W - B - 2 - 2 * s_.marginX) / divisor(s_.tileWidth))), 1);
    const int perRow = s_.columnsPerRow;
    s_.visibleRows = static_cast<int>(std::floor(static_cast<double>(H - s_.marginY) / divisor(s_.tileHeight + 1))) +
                     (H % divisor(s_.tileHeight + 1) != 0 ? 1 : 0);
    s_.rowCount = N / perRow + (N % perRow != 0 ? 1 : 0);
    if (perRow > 1) {
        float gap = static_cast<float>(W - B - 8 - s_.marginX - perRow * s_.tileWidth) / static_cast<float>(perRow - 1);
        gap += s_.tileGapAdjustAdds != 0 ? static_cast<float>(s_.tileGapAdjust) : -static_cast<float>(s_.tileGapAdjust);
        s_.tileGapX = gap < 1.0f ? 1.0f : gap;
    }
    const int rows = s_.rowCount;
    const bool needed = rows > s_.visibleRows || rows * (s_.tileHeight + 1) + s_.marginY > H ||
                        static_cast<double>(rows) * (s_.tileGapY + static_cast<float>(s_.tileHeight)) > H;
    ScrollBarElement& bar = *vScrollBar_;
    if (needed) {
        s_.vScrollShown = 1;
        if (s_.vScrollPlaced == 0) {
            s_.vScrollPlaced = 1;
            bar.move(W - B - 2, 2, {}, H - s_.marginY + 2);
        }
        const double content = static_cast<double>(rows) * s_.tileHeight + (rows - 1) * static_cast<double>(s_.tileGapY);
        bar.setRange({}, static_cast<int>(content + 3 - (H - s_.marginY)), {}, H - s_.marginY, {}, s_.tileHeight);
        showBar(bar, true);
        setThumb(bar, H - s_.marginY, static_cast<double>(rows) * (s_.tileHeight + s_.tileGapY));
    } else {
        s_.vScrollShown = 0;
        rewindBar(bar);
        if (s_.vScrollMode == 0) showBar(bar, false);
    }
}

void ListViewElement::layoutIconItems(int from, bool) {
    const int N = static_cast<int>(items_.size());
    const int perRow = std::max(s_.columnsPerRow, 1);
    int count = N - from + 1;
    if (from < 1 || from > N) {
        from = 1;
        count = N;
    }
    int col = (from - 1) % perRow;
    int row = (from - 1) / perRow;
    const float V = static_cast<float>(vScrollBar_->position());
    const float stepX = static_cast<float>(s_.tileWidth) + s_.tileGapX;
    const float stepY = static_cast<float>(s_.tileHeight) + s_.tileGapY;
    s_.lastVisibleItem = N;
    bool firstFound = false;
    for (int i = from; i < from + count; ++i) {
        ++col;
        if (static_cast<float>(s_.marginX) + static_cast<float>(col - 1) * stepX > static_cast<float>(width_)) {
            col = 1;
            ++row;
        }
        ListViewItem& tile = at(i);
        tile.rect = {static_cast<float>(s_.marginX) + static_cast<float>(col - 1) * stepX,
                     static_cast<float>(s_.marginY) + static_cast<float>(row) * stepY - V,
                     static_cast<float>(s_.tileWidth), static_cast<float>(s_.tileHeight)};
        if (col == perRow) {
            col = 0;
            ++row;
        }
        if (!firstFound && tile.rect.y + static_cast<float>(s_.tileHeight - s_.marginY) >= 0) {
            s_.firstVisibleItem = i;
            firstFound = true;
        }
        if (tile.rect.y > static_cast<float>(height_)) {
            s_.lastVisibleItem = i - 1;
            break;
        }
    }
    s_.lastVisibleItem = std::clamp(s_.lastVisibleItem, 0, N);
}

// ---- Report -------------------------------------------------------------------------------

void ListViewElement::clearRowRect(int row) {
    ListViewItem& target = at(row);
    target.rect = {};
    if (!target.data.empty() || (static_cast<std::size_t>(row) < rowTools_.size() && rowTools_[static_cast<std::size_t>(row)])) {
        setRowTool(row, {}, target.data);
    }
}

// Steps 2 to 7 of the report layout: the lone zero-width column, the bars' need, places
// and ranges. Returns through the members; `total` and `hdr` as the caller computed them.
void ListViewElement::placeReportScrollBars(int total, int hdr) {
    const int W = width_, H = height_;
    ScrollBarElement& v = *vScrollBar_;
    ScrollBarElement& h = *hScrollBar_;
    const int B = v.width(), Hb = h.height();
    const int N = static_cast<int>(items_.size());
    const int R = s_.rowHeight;
    // The visible-row count takes the vertical bar's width where its height is meant; the
    // two are the same thickness in every list view the creators make.
    s_.visibleRows = partsThatFit(H - s_.marginY - B, R);
    int view = 0;
    bool needed = false;
    if (s_.hScrollShown != 0) {
        if (!barShown(h)) s_.vScrollPlaced = s_.hScrollPlaced = 0;
        if (s_.vScrollPlaced == 0) {
            s_.vScrollPlaced = 1;
            v.move(W - B - 2, {}, {}, H - s_.marginY - 2 - (barShown(h) ? Hb : 0));
        }
        view = H - s_.marginY - B - hdr;
        needed = N > s_.visibleRows || N * R + s_.marginY + B > H - hdr;
    } else {
        if (barShown(h)) s_.vScrollPlaced = 0;
        if (s_.vScrollPlaced == 0) {
            s_.vScrollPlaced = 1;
            v.move(W - B - 2, {}, {}, H - s_.marginY - 2);
        }
        view = H - s_.marginY - hdr;
        needed = N > s_.visibleRows || N * R + s_.marginY > H - hdr;
    }
    if (needed) {
        s_.vScrollShown = 1;
        v.setRange({}, N * R - view, R, view, {}, R);
        showBar(v, true);
    } else {
        s_.vScrollShown = 0;
        rewindBar(v);
        if (s_.vScrollMode == 0) showBar(v, false);
    }

    if (s_.vScrollShown != 0) {
        if (!barShown(v)) s_.hScrollPlaced = s_.vScrollPlaced = 0;
        if (s_.hScrollShown != 0) {
            if (s_.hScrollPlaced == 0) {
                s_.hScrollPlaced = 1;
                h.move({}, H - Hb, W - s_.marginX - B, {});
            }
            // As the vertical-row count above: the bar's height where its width is meant.
            h.setRange({}, total - (W - s_.marginX - Hb));
        } else {
            rewindBar(h);
        }
    } else {
        if (barShown(v)) s_.hScrollPlaced = 0;
        if (s_.hScrollShown != 0) {
            if (s_.hScrollPlaced == 0) {
                s_.hScrollPlaced = 1;
                h.move({}, H - Hb, W - s_.marginX - 2 - (barShown(v) ? B : 0), {});
            }
            h.setRange({}, total - (W - s_.marginX));
        } else {
            rewindBar(h);
        }
    }
}

// Lays out one row at (x, y) and its cells; y moves on to the row's bottom.
void ListViewElement::layoutReportRow(int row, float x, float& y, int total) {
    ListViewItem& target = at(row);
    const int R = s_.rowHeight;
    const int height = target.selected != 0 && row == s_.selectedItem ? s_.selectedRowHeight : R;
    target.rect = {x, y, static_cast<float>(total), static_cast<float>(height)};
    if (!target.data.empty() && !columns_.empty()) {
        setRowTool(row, {x, y, static_cast<float>(columns_[0].width), static_cast<float>(height)}, target.data);
    }
    if (target.progress.visible != 0) layoutProgressBar(row);
    const int perRow = static_cast<int>(columns_.size());
    float running = 0;
    for (int c = 1; c <= perRow; ++c) {
        if (c < perRow) {
            running += static_cast<float>(columns_[static_cast<std::size_t>(c - 1)].width);
            const auto k2 = static_cast<std::size_t>(c - 1);
            if (k2 < target.cells.size()) {
                target.cells[k2].rect = {x + running, y,
                                         static_cast<float>(columns_[static_cast<std::size_t>(c)].width),
                                         static_cast<float>(height)};
            }
        }
        layoutCellButtons(row, c);
        const CellHolder cell = c >= 2 ? holderOf(target, c) : CellHolder{};
        if (cell && cell.progress->visible != 0) layoutProgressBar(row, c);
    }
    y += static_cast<float>(height);
}

void ListViewElement::setReportThumbs(int total, int extra) {
    const int W = width_, H = height_;
    const int hdr = s_.headerVisible != 0 ? s_.headerHeight : 0;
    const int N = static_cast<int>(items_.size());
    const int R = s_.rowHeight;
    ScrollBarElement& v = *vScrollBar_;
    ScrollBarElement& h = *hScrollBar_;
    if (s_.vScrollShown != 0 && v.isCreated()) {
        const int viewV = H - s_.marginY - hdr - (s_.hScrollShown != 0 ? h.height() : 0);
        setThumb(v, viewV, static_cast<double>(N) * R + extra);
        // A thumb that leaves no room to move in is not drawn.
        if (v.getThumbLength() + R - v.getArrowLength() + 3 >= v.height()) v.setThumbLength(0);
    }
    if (s_.hScrollShown != 0 && h.isCreated()) {
        const int viewH = W - s_.marginX - (s_.vScrollShown != 0 ? v.width() : 0);
        setThumb(h, viewH, static_cast<double>(s_.marginX) + total);
    }
}

void ListViewElement::relayoutReport(int item, bool, int onlyCurrent, bool) {
    if (s_.layoutBusy != 0) return;
    s_.layoutBusy = 1;
    const int W = width_;
    const int R = s_.rowHeight;
    const int hdr = s_.headerVisible != 0 ? s_.headerHeight : 0;
    if (columns_.size() == 1 && columns_[0].width == 0) {
        columns_[0].width = W - s_.marginX - 2 - (s_.vScrollShown != 0 ? vScrollBar_->width() : 0);
    }
    int total = 0;
    for (const ListViewColumn& c : columns_) total += c.width;
    s_.hScrollShown = total > W ? 1 : 0;
    showBar(*hScrollBar_, s_.hScrollShown != 0);
    s_.columnsPerRow = static_cast<int>(columns_.size());
    placeReportScrollBars(total, hdr);

    // Moving and showing the bars sends messages, and the hooks they reach may change
    // the rows: from here on the count is read afresh.
    const int N = static_cast<int>(items_.size());
    const int V = vScrollBar_->position();
    const int Hp = hScrollBar_->position();
    float headerX = static_cast<float>(s_.marginX - Hp + 1);
    for (ListViewColumn& c : columns_) {
        c.headerRect = {headerX, static_cast<float>(s_.marginY), static_cast<float>(c.width),
                        static_cast<float>(s_.headerHeight)};
        headerX += static_cast<float>(c.width);
    }

    int first = item;
    int count = 1;
    const bool wholeView = item < 1 || item > N;
    if (wholeView) {
        for (int row = std::max(s_.firstVisibleItem, 1); row <= std::min(s_.lastVisibleItem, N); ++row) clearRowRect(row);
        first = std::min(std::max(V / divisor(R) + 1, 1), N);
        s_.firstVisibleItem = first;
        count = std::min(height_ / divisor(R) + 2, N);
        s_.lastVisibleItem = std::min(first + count - 1, N);
    }
    const float x = static_cast<float>(s_.hScrollShown != 0 ? s_.marginX - Hp + 1 : s_.marginX);
    float y = 0;
    int extra = 0;
    for (int k = 1; k <= count; ++k) {
        const int row = first + k - 1;
        if (!validItem(row)) break;
        if (k == 1) y = static_cast<float>(s_.marginY + hdr + (row - 1) * R - (s_.vScrollShown != 0 ? V : 0));
        const float top = y;
        layoutReportRow(row, x, y, total);
        const float height = y - top;
        if (k > 1 && row == s_.selectedItem && at(row).selected != 0) extra = s_.selectedRowHeight - R;
        if (top > static_cast<float>(height_)) break;
        if (height < static_cast<float>(R)) {
            ++count;
            s_.lastVisibleItem = std::min(s_.lastVisibleItem + 1, N);
        }
    }
    s_.lastVisibleItem = std::clamp(s_.lastVisibleItem, 0, N);
    for (int s : selectedItems_) {
        if (s_.firstVisibleItem > 0 && s_.lastVisibleItem > 0 && (s < s_.firstVisibleItem || s > s_.lastVisibleItem) &&
            s >= 1 && s <= N && (onlyCurrent == 0 || s == s_.selectedItem)) {
            clearRowRect(s);
        }
    }
    if (s_.vScrollShown != 0 && extra != 0) {
        const int view = height_ - s_.marginY - hdr - (s_.hScrollShown != 0 ? vScrollBar_->width() : 0);
        vScrollBar_->setRange({}, N * R - view + extra);
    }
    setReportThumbs(total, extra);
    fitScrollBars();
    s_.vScrollPos = V;
    s_.hScrollPos = Hp;
    s_.layoutBusy = 0;
}

}  // namespace sonivex
