// The scroll panel's message handling: child tracking from the children's own reports,
// the content extent, showing and placing the two bars, moving the children when the
// panel scrolls, and the wheel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/win/win.h"
#include "ui/containers/ScrollPanel.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

// The scratch slot of the rectangles the panel hands its children when it moves them.
constexpr int kMoveSlot = 3;
// Lower bound on the thumb length that applyRightmostRange() sets, so that very wide contents
// still leave a thumb to grab.
constexpr int kMinHorizontalThumb = 10;
// WM_MOVE's wParam for a move by the panel: the child does not report it back, so its
// home rectangle stays.
constexpr WPARAM kPanelMove = 4;

// Drops the fraction toward zero, so 83.5 becomes 83 and -2.7 becomes -2.
int truncated(double value) { return static_cast<int>(std::trunc(value)); }
// Takes the low 16 bits and restores their sign: 0xFF88 comes out as -120, not 65416. Wheel deltas
// and sizes packed in message words depend on this.
int signedWord(std::intptr_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }

// Where a child stands in its parent now, as the child answers it.
Rect currentRect(Hwnd host, int child) {
    // The reply refers to a scratch rectangle. If it can't be read, the child counts as standing
    // in an all-zero rectangle.
    return readScratchRect(sendElementEvent(child, host, MSG_ELEM_GET_LOCAL_RECT, 0, 0)).value_or(Rect{});
}

}  // namespace

// Only WM_SIZE produces a reply of its own; the other cases do their work and return nullopt. The
// window is recorded on each message because filterWheelMessage() compares against it.
std::optional<LRESULT> ScrollPanelElement::onMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    panelWindow_ = hwnd;
    switch (msg) {
        case MSG_ELEM_CHILD_MOVED:
            if (const std::optional<Rect> r = readScratchRect(lParam)) childPlaced(static_cast<int>(wParam), *r);
            break;
        case MSG_ELEM_CHILD_REMOVED: childRemoved(static_cast<int>(wParam)); break;
        case WM_SIZE: {
            // Packs the content extent as height in the high word and width in the low word: 300
            // high and 200 wide gives 19661000. It is taken before layout(), which can let pending
            // messages run and so change the extent.
            const LRESULT reply = (static_cast<LRESULT>(contentHeight_) << 16) | contentWidth_;
            // Both flags say that a bar has been placed for the current size. Without clearing
            // them, layout() would show a hidden bar again at the place it had for the old size.
            verticalBarPlaced_ = horizontalBarPlaced_ = 0;
            layout(signedWord(lParam), signedWord(lParam >> 16));
            endMessageHere();
            return reply;
        }
        case WM_MOUSEWHEEL:
            // A hidden vertical bar means the content fits in height, so there is nothing for the
            // wheel to move.
            if (verticalBar_->visible() != 0) wheelStep(wParam);
            break;
        case WM_DESTROY: resetState(); break;
        default: break;
    }
    return std::nullopt;
}

bool ScrollPanelElement::isBar(int index) const {
    // The test for at least 1 comes first, so an index of 0 is never taken for a bar, whatever the
    // bars' own getIndex() returns.
    return index >= 1 && (index == verticalBar_->getIndex() || index == horizontalBar_->getIndex());
}

// Turns a bar position into a pixel offset. The ranges start at 1, so position 1 is offset 0 and
// position 41 is offset 40; a position below the minimum gives 0.
int ScrollPanelElement::offsetOf(const ScrollBarElement& bar, int position) {
    return std::max(0, position - bar.getMinimum());
}

// Returns a 1-based place in children_, so that 0 can mean "not tracked". Callers subtract 1
// before indexing.
int ScrollPanelElement::findChild(int index) const {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].index == index) return static_cast<int>(i) + 1;
    }
    return 0;
}

// ---- tracking ----------------------------------------------------------------------------

void ScrollPanelElement::childPlaced(int index, const Rect& rect) {
    // The bars must stay out of the tracking: layout() places them at the panel's edge, and
    // counting them would make the extent follow the panel's own size.
    if (index < 1 || isBar(index)) return;
    if (const int found = findChild(index)) {
        // Measured again on every move, so that the child which set an extent can also
        // give it back when it moves inward.
        children_[static_cast<std::size_t>(found - 1)].rect = rect;
        recomputeExtent();
    } else {
        children_.push_back({index, rect});
        // A new child can only enlarge the extent, so comparing with the current values is enough
        // and the other children need not be visited.
        contentHeight_ = std::max(contentHeight_, rect.bottom + kPanelContentMargin);
        contentWidth_ = std::max(contentWidth_, rect.right + kPanelContentMargin);
    }
    layout(width_, height_);
}

void ScrollPanelElement::childRemoved(int index) {
    const int found = findChild(index);
    if (found == 0) return;
    // Copied before the erase, since the test below still needs the edges of the removed child.
    const Rect gone = children_[static_cast<std::size_t>(found - 1)].rect;
    children_.erase(children_.begin() + (found - 1));
    // Only a child that reached the right or bottom limit can have set the extent. Any other can
    // go without a new layout. If a second child reaches the same limit, the recomputation simply
    // arrives at the same number.
    if (gone.right + kPanelContentMargin == contentWidth_ || gone.bottom + kPanelContentMargin == contentHeight_) {
        recomputeExtent();
        layout(width_, height_);
    }
}

// Rebuilds the extent from the home rectangles, which scrolling does not change. With no children
// left both values are 0, and layout() then hides the bars.
void ScrollPanelElement::recomputeExtent() {
    contentWidth_ = contentHeight_ = 0;
    for (const PanelChild& child : children_) {
        contentWidth_ = std::max(contentWidth_, child.rect.right + kPanelContentMargin);
        contentHeight_ = std::max(contentHeight_, child.rect.bottom + kPanelContentMargin);
    }
}

// ---- layout ------------------------------------------------------------------------------

void ScrollPanelElement::layout(int w, int h) {
    const int inset = borderInset_;
    // How far the content reaches beyond the panel in each direction. A positive value calls for a
    // bar: content 400 high in a panel 200 high gives dy = 200.
    const int dy = contentHeight_ - h, dx = contentWidth_ - w;
    VScrollBarElement& v = *verticalBar_;
    if (dy > 0) {
        // The horizontal bar's width depends on whether the vertical one is shown, so a hidden
        // horizontal bar has to be placed anew before it next appears.
        horizontalBarPlaced_ = 0;
        const int arrow = v.getArrowLength();
        // The track, without its two arrows, is scaled by the visible share of the content. With h
        // 200, no inset, arrows of 16 and content 400, that is (199 - 32) * 200 / 400 = 83.5, cut
        // to 83. The multiplication runs in double, so the fraction survives until the cut.
        v.setThumbLength(truncated(double(h - 2 * inset - 1 - 2 * arrow) * (h - 2 * inset) / contentHeight_));
        // Position 1 stands for offset 0, as offsetOf() expects. Without a wheel step given by the
        // application, a twentieth of the overhang is used: dy 400 gives 20.
        v.setRange(1, dy, {}, {}, {}, givenWheelStep_ > 0 ? givenWheelStep_ : dy / 20);
        const Rect target{w - v.width() - inset, inset + 1, w - inset, h - inset};
        const Rect now = v.getLocalRect();
        if (v.visible() != 0) {
            // A visible bar moves whenever its left or top is off target. A difference in height
            // alone counts only while the placed flag is clear, which is the case after WM_SIZE.
            if (now.left != target.left || now.top != target.top ||
                (now.height() != target.height() && verticalBarPlaced_ == 0)) {
                verticalBarPlaced_ = 1;
                v.move(target.left, target.top, target.width(), target.height());
                v.visible(1);
            }
        } else {
            // A hidden bar is moved before it is shown, so it does not flash up at its old place.
            if (verticalBarPlaced_ == 0) {
                verticalBarPlaced_ = 1;
                v.move(target.left, target.top, target.width(), target.height());
            }
            v.visible(1);
        }
    } else if (v.visible() != 0) {
        v.visible(0);
    }

    HScrollBarElement& hb = *horizontalBar_;
    if (dx < 1) {
        if (hb.visible() != 0) hb.visible(0);
        return;
    }
    // Must follow the vertical part above, which has just settled whether that bar is visible. If
    // it is, and the bars are to avoid the corner, the horizontal bar ends short by the vertical
    // bar's width.
    const int cornerWidth = barsAvoidCorner_ != 0 && v.visible() != 0 ? v.width() : 0;
    if (hb.visible() != 0) {
        if (hb.width() >= w - 1) hb.width(hb.width() - (cornerWidth != 0 ? cornerWidth : 2));
        return;
    }
    const int arrow = hb.getArrowLength();
    hb.setThumbLength(truncated(double(w - 2 * inset - 1 - 2 * arrow) * (w - 2 * inset) / contentWidth_));
    hb.setRange(1, dx);
    if (horizontalBarPlaced_ == 0) {
        horizontalBarPlaced_ = 1;
        processPendingMessages();
        hb.move(inset + 1, h - hb.height() - inset, w - 2 * inset - 1 - cornerWidth, hb.height());
    }
    hb.visible(1);
}

// ---- scrolling ---------------------------------------------------------------------------

void ScrollPanelElement::onVerticalScroll(int position) {
    // The children move first, so the handler finds them at their new places. It is given the
    // bar's position, not the pixel offset.
    scrollChildrenVertically(position);
    if (verticalScrollHandler_) callRoutine(verticalScrollHandler_, {hwnd_.raw(), elementIndex_, position});
}

void ScrollPanelElement::onHorizontalScroll(int position) {
    scrollChildrenHorizontally(position);
    if (horizontalScrollHandler_) callRoutine(horizontalScrollHandler_, {hwnd_.raw(), elementIndex_, position});
}

// Each place is computed from the home rectangle and the total offset, not from the previous
// place, so repeated scrolling adds up no error. A child with home top 50 stands at 20 for offset
// 30 and returns to exactly 50 for offset 0.
void ScrollPanelElement::moveChildren(bool vertical, int offset) {
    // Works on a copy, because the messages sent in the loop may lead to changes in childIndexes_.
    const std::vector<int> kids = childIndexes_;
    for (int child : kids) {
        const int found = isBar(child) ? 0 : findChild(child);
        // A child the panel does not track is left where it is; the others still move.
        if (found == 0) continue;
        const Rect home = children_[static_cast<std::size_t>(found - 1)].rect;
        // Supplies the axis that is not being scrolled, so a vertical scroll keeps the shift the
        // horizontal bar has already given the child, and the reverse.
        const Rect now = currentRect(hwnd_, child);
        const Rect moved = vertical ? Rect{now.left, home.top - offset, now.right, home.bottom - offset}
                                    : Rect{home.left - offset, now.top, home.right - offset, now.bottom};
        if (!vertical && rightmostChildLeft_ < moved.left) {
            rightmostChildLeft_ = moved.left;
            rightmostChildWidth_ = home.width();
        }
        sendElementEvent(child, hwnd_, WM_MOVE, kPanelMove, putScratchRect(kMoveSlot, moved));
    }
}

void ScrollPanelElement::scrollChildrenVertically(int position) {
    moveChildren(true, offsetOf(*verticalBar_, position));
    present();
}

void ScrollPanelElement::scrollChildrenHorizontally(int position) {
    moveChildren(false, offsetOf(*horizontalBar_, position));
    const int count = static_cast<int>(childIndexes_.size());
    // The range is measured at the first horizontal scroll and again whenever the number of
    // children differs from the last measurement. A snapshot of 0 means nothing has been measured
    // yet.
    if (childCountSnapshot_ == 0 || childCountSnapshot_ != count) {
        measureRightmostChild();
        applyRightmostRange();
    }
    present();
}

void ScrollPanelElement::measureRightmostChild() {
    childCountSnapshot_ = static_cast<int>(childIndexes_.size());
    // Measured from nothing each time, so the range follows children that went or moved in.
    rightmostChildLeft_ = rightmostChildWidth_ = 0;
    for (int child : childIndexes_) {
        const int found = isBar(child) ? 0 : findChild(child);
        if (found == 0) continue;
        const Rect& home = children_[static_cast<std::size_t>(found - 1)].rect;
        // Picks the child with the greatest home.left. The comparison starts from 0, so a child at
        // left 0 or less is not recorded.
        if (rightmostChildLeft_ < home.left) {
            rightmostChildLeft_ = home.left;
            rightmostChildWidth_ = home.width();
        }
    }
}

void ScrollPanelElement::applyRightmostRange() {
    const int right = rightmostChildLeft_ + rightmostChildWidth_;
    if (right <= 0) return;  // nothing to measure against: the range stays
    const int w = width_, inset = borderInset_;
    const int arrow = horizontalBar_->getArrowLength();
    // With width 200, no inset, arrows of 16 and a right edge of 500, this is (197 - 32) * 197 /
    // 500 = 65.01, so 65, and the range below runs from 1 to 302.
    const int thumb = truncated(double(w - 2 * inset - 3 - 2 * arrow) * (w - 2 * inset - 3) / right);
    horizontalBar_->setRange(1, right - w + 2);
    horizontalBar_->setThumbLength(std::max(kMinHorizontalThumb, thumb));
}

// ---- the wheel ---------------------------------------------------------------------------

int ScrollPanelElement::wheelStep(WPARAM wParam) {
    // Only the sign of the delta in the high word matters: 120 gives direction 0 and -120 gives
    // direction 1. However large the delta, one message makes one scroll action.
    return verticalBar_->performScrollAction(signedWord(static_cast<std::intptr_t>(wParam) >> 16) > 0 ? 0 : 1,
                                      ScrollAction::Wheel);
}

// Returns 0 for anything but a wheel message to the window onMessage() last recorded, and also
// while the vertical bar is hidden.
LRESULT ScrollPanelElement::filterWheelMessage(Hwnd window, UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_MOUSEWHEEL || window != panelWindow_ || verticalBar_->visible() == 0) return 0;
    return wheelStep(wParam);
}

void ScrollPanelElement::setChildrenWheelForwarding(int on) {
    HostRecord* host = hostRecord();
    if (!host) return;
    std::vector<int> descendants;
    // Walks the host's table depth first by parent index, so grandchildren are found too. A bar is
    // skipped together with whatever lies under it. It is a std::function because the lambda has
    // to call itself.
    const std::function<void(int)> collect = [&](int parent) {
        for (int i = 1; i <= host->elementCount(); ++i) {
            const ElementRecord* r = host->element(i);
            if (r && r->released == 0 && r->object && r->parentIndex == parent && !isBar(i)) {
                descendants.push_back(i);
                collect(i);
            }
        }
    };
    collect(elementIndex_);
    const Hwnd window = hwnd_;
    // Sent only once the list is complete, so a receiver that alters the host's table cannot
    // disturb the walk.
    for (int index : descendants) sendElementEvent(index, window, EVT_SET_WHEEL_TO_PARENT, on != 0 ? 1 : 0, 0);
}

void ScrollPanelElement::resetState() {
    showBorder_ = 0;
    borderColor_ = 0;
    // The extent is derived from children_, so both are emptied in the same reset; otherwise the
    // next childPlaced() would compare against children that are gone.
    contentWidth_ = contentHeight_ = 0;
    borderInset_ = cornerRadius_ = 0;
    horizontalBarPlaced_ = 0;
    givenWheelStep_ = 0;
    children_.clear();
}

}  // namespace sonivex
