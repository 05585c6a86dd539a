// ElementBase: the drawing order (the host's zOrder, then its topList) and placement in
// one step. The family rule holds after every reorder: an element is followed by its
// children in sibling order, each child by its own family, at any depth.
#include <algorithm>

#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"

namespace sonivex {

using namespace platform;

namespace {

// Codes of 1 and above are not listed here: they are positions in zOrder counted from 1. The TOP
// and SIBLING codes act alike in moveInList; setZOrder picks the pair that fits the element's
// level.
enum ZOrderCode : int {
    TOP_FIRST = -1,
    TOP_LAST = -2,
    SIBLING_LAST = -3,
    SIBLING_FIRST = -4,
    ONE_LATER = -5,
    ONE_EARLIER = -6,
};

// The element followed by its descendants, depth first in sibling order. The walk is
// bounded by the element count, so a damaged family cannot loop.
void appendFamily(const HostRecord& host, int element, std::vector<int>& out) {
    if (static_cast<int>(out.size()) > host.elementCount()) return;
    // Added before its record is looked up, so an index without a record still appears in the
    // order, just without descendants.
    out.push_back(element);
    const ElementRecord* record = host.element(element);
    if (!record) return;
    for (const int child : record->children) {
        if (child >= 1) appendFamily(host, child, out);
    }
}

// Takes the value out of the list and puts it back by the code; false when it is absent.
// At the ends -5 and -6 leave it where it is.
bool moveInList(std::vector<int>& list, int value, int code) {
    auto found = std::find(list.begin(), list.end(), value);
    if (found == list.end()) return false;
    // The place is taken before the erase, which shifts later entries down by one. For 7 in {4, 7,
    // 9} the place is 1: ONE_LATER makes it 2 and gives {4, 9, 7}, ONE_EARLIER makes it 0 and
    // gives {7, 4, 9}.
    std::size_t place = static_cast<std::size_t>(found - list.begin());
    list.erase(found);
    switch (code) {
        case TOP_FIRST:
        case SIBLING_FIRST: place = 0; break;
        case TOP_LAST:
        case SIBLING_LAST: place = list.size(); break;
        case ONE_LATER: place = std::min(place + 1, list.size()); break;
        case ONE_EARLIER: place = place == 0 ? 0 : place - 1; break;
        default: break;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), value);
    return true;
}

void eraseAll(std::vector<int>& list, const std::vector<int>& values) {
    std::erase_if(list, [&](int v) { return std::find(values.begin(), values.end(), v) != values.end(); });
}

}  // namespace

// A position of 1 or above moves the family within zOrder only. A negative code reorders the
// siblings and then rebuilds the affected part of zOrder from the children lists. Returns 1 when
// the order was applied and 0 when the request was refused.
int ElementBase::setZOrder(int code) {
    if (code == 0) return 0;
    // Keeps the code as it was given, before it is adapted to the level and even if the request is
    // refused below.
    zOrderRequest_ = code;
    refreshHostIndex();
    HostRecord* host = hostTable().record(hostIndex_);
    if (!host || elementIndex_ < 1 || elementIndex_ > host->elementCount() || !record()) return 0;
    const ElementRecord& self = *host->element(elementIndex_);
    const bool topLevel = self.parentIndex == 0;
    if (topLevel && code == SIBLING_LAST) code = TOP_LAST;
    if (topLevel && code == SIBLING_FIRST) code = TOP_FIRST;
    if (!topLevel && code == TOP_LAST) code = SIBLING_LAST;
    if (!topLevel && code == TOP_FIRST) code = SIBLING_FIRST;

    if (code >= 1) {
        if (code > static_cast<int>(host->zOrder.size())) return 0;
        // The family goes in front of the element now at that position. With {1, 2, 3, 4}, moving
        // a childless 4 to position 2 finds target 2 and gives {1, 4, 2, 3}.
        const int target = host->zOrder[static_cast<std::size_t>(code - 1)];
        std::vector<int> family;
        appendFamily(*host, elementIndex_, family);
        // A target inside the family would be erased with it and leave no place to insert at. This
        // also refuses a move to the position the element already has.
        if (std::find(family.begin(), family.end(), target) != family.end()) return 0;
        eraseAll(host->zOrder, family);
        // Searched for only now, because the erase above has shifted the entries and made earlier
        // iterators invalid.
        auto at = std::find(host->zOrder.begin(), host->zOrder.end(), target);
        host->zOrder.insert(at, family.begin(), family.end());
        return 1;
    }
    if (code < ONE_EARLIER) return 0;

    if (topLevel) {
        // The top-level sibling order is the order of the element records, every time.
        std::vector<int> order;
        for (int i = 1; i <= host->elementCount(); ++i) {
            const ElementRecord* r = host->element(i);
            if (r->released == 0 && r->index >= 1 && r->parentIndex == 0) order.push_back(i);
        }
        // Since the list starts from the records each time, an earlier reorder does not carry
        // over. With top-level elements 1, 2 and 3, TOP_FIRST on 3 gives 3, 1, 2; TOP_FIRST on 2
        // after that gives 2, 1, 3.
        if (!moveInList(order, elementIndex_, code)) return 0;
        host->zOrder.clear();
        for (const int element : order) appendFamily(*host, element, host->zOrder);
        return 1;
    }

    ElementRecord* parent = host->element(self.parentIndex);
    if (!parent || !moveInList(parent->children, elementIndex_, code)) return 0;
    // The parent object holds its own copy of the child list, which applyRect() and setBounds()
    // walk, so it must follow the record.
    if (parent->object) parent->object->childIndexes_ = parent->children;
    std::vector<int> family;
    appendFamily(*host, self.parentIndex, family);
    // The first entry is the parent itself. It is dropped so that the parent stays in place and
    // marks where its descendants go back in.
    family.erase(family.begin());
    eraseAll(host->zOrder, family);
    auto at = std::find(host->zOrder.begin(), host->zOrder.end(), self.parentIndex);
    // Descendants go right behind their parent, or to the front if the parent is not in the list.
    // With {1, 2, 5, 3, 4}, where 2 and 3 are children of 1 and 5 of 2, SIBLING_FIRST on 3 gives
    // {1, 3, 2, 5, 4}.
    at = at == host->zOrder.end() ? host->zOrder.begin() : at + 1;
    host->zOrder.insert(at, family.begin(), family.end());
    return 1;
}

// Without a value it only reports membership. Adding puts the element at the front; removing an
// element that is not listed changes nothing, and it answers 0 as a removal does.
int ElementBase::topListMembership(std::optional<int> add) {
    refreshHostIndex();
    HostRecord* host = hostTable().record(hostIndex_);
    if (!host) return 0;
    std::vector<int>& list = host->topList;
    const auto found = std::find(list.begin(), list.end(), elementIndex_);
    if (!add) return found != list.end() ? 1 : 0;
    if (*add == 1) {
        list.insert(list.begin(), elementIndex_);
        return 1;
    }
    if (*add == 0 && found != list.end()) list.erase(found);
    return 0;
}

// Places the element as applyRect() does but leaves painting out: the children recompute their
// host rectangles through EVT_SET_HOST_FLAGS, and the host is redrawn at most once, after all of
// them are placed.
void ElementBase::setBounds(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                            std::optional<int> height, std::optional<int> redrawHost,
                            std::optional<int> notifyChildren) {
    if (!record() || hostTable().indexOfWindow(hwnd_) < 1) return;
    placeFromParent(left, top, width, height);
    if (notifyChildren.value_or(1) != 0) {
        const std::vector<int> children = childIndexes_;
        for (const int child : children) sendElementEvent(child, hwnd_, EVT_SET_HOST_FLAGS, 0, 1);
    }
    if (redrawHost.value_or(0) != 0) sendHostEvent(hwnd_, EVT_REDRAW_STATE, 0, 0);
}

// The shared step of applyRect() and setBounds() that keeps record and element in agreement. The
// record's rectangle is in host coordinates, the element's position in those of its parent: with a
// parent at 50, local left 10 and width 100, the record gets left 60 and right 160.
void ElementBase::placeFromParent(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                                  std::optional<int> height) {
    ElementRecord* r = record();
    if (!r) return;
    const int oldWidth = width_, oldHeight = height_;
    const Rect parentRect = parentHostRect();
    CommonProperties geometry;
    geometry.localLeft = left.value_or(localLeft_);
    geometry.localTop = top.value_or(localTop_);
    geometry.width = width.value_or(width_);
    geometry.height = height.value_or(height_);
    geometry.hostLeft = parentRect.left + *geometry.localLeft;
    geometry.hostTop = parentRect.top + *geometry.localTop;
    r->rect = {*geometry.hostLeft, *geometry.hostTop, *geometry.hostLeft + *geometry.width,
               *geometry.hostTop + *geometry.height};
    setCommonProperties(geometry);
    // Compared after setCommonProperties has stored the new size, so a mere change of position
    // sends no WM_SIZE.
    if (width_ != oldWidth || height_ != oldHeight) {
        sendElementEvent(elementIndex_, hwnd_, WM_SIZE, 0, (width_ & 0xFFFF) | ((height_ & 0xFFFF) << 16));
    }
}

int ElementBase::hasUpdateRegion() {
    Rect update;
    // Passing 0 asks for no background erase, and the query leaves the update region in place. It
    // concerns the whole host window, not just this element's area.
    return GetUpdateRect(hwnd_, &update, 0) && !update.empty() ? 1 : 0;
}

}  // namespace sonivex
