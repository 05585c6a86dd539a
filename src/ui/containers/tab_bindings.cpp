// TabControlElement: the windows and elements bound to pages. The current page's items are
// placed and shown, every other page's hidden; a tab control bound to a page passes the
// hide and show on to its own current page's items.
#include <cmath>
#include <vector>

#include "platform/win/win.h"
#include "ui/containers/TabControl.h"
#include "ui/core/ElementBase.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

namespace {

// Margin under which placeBound() takes two coordinates as equal; a difference of a single pixel
// is far above it.
constexpr double kTolerance = 1e-7;

int truncated(float v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

// Reports the visibility that was requested for the element, which can differ from what is on
// screen while its page is hidden. An unknown window or element gives 0.
int elementWantsVisible(Hwnd host, int elementIndex) {
    HostRecord* record = hostTable().recordOfWindow(host);
    const ElementRecord* e = record ? record->element(elementIndex) : nullptr;
    return e ? e->requestedVisible : 0;
}

// Converts to the parent's coordinates and cuts at the parent's edges. A parent at (100, 50)-(300,
// 250) and an element at (120, 40)-(320, 200) give (20, 0)-(200, 150). Without a parent record the
// host rectangle is returned as it is, and an unknown element gives an empty one.
Rect elementRectInParent(Hwnd host, int elementIndex) {
    HostRecord* record = hostTable().recordOfWindow(host);
    const ElementRecord* e = record ? record->element(elementIndex) : nullptr;
    if (!e) return {};
    const Rect r = e->rect;
    const ElementRecord* parent = record->element(e->parentIndex);
    if (!parent) return r;
    const Rect p = parent->rect;
    return {r.left < p.left ? 0 : r.left - p.left, r.top < p.top ? 0 : r.top - p.top,
            r.right > p.right ? p.width() : r.right - p.left, r.bottom > p.bottom ? p.height() : r.bottom - p.top};
}

// ---- Binding -------------------------------------------------------------------------------

bool TabControlElement::validTarget(std::intptr_t target, int isWindow) {
    // A target is a window handle or an element index, depending on isWindow. Indexes are 1-based
    // and are looked up in this control's own host, so an element of another host cannot be bound.
    if (isWindow != 0) return IsWindow(Hwnd(target)) != 0;
    HostRecord* host = GetProp(hwnd_, prop::Fc_lbID) > 0 ? hostTable().recordOfWindow(hwnd_) : nullptr;
    return host && target >= 1 && target <= host->elementCount();
}

int TabControlElement::bindWindow(int n, std::intptr_t target, int isWindow, int fitToPage) {
    // A refused binding changes nothing, the page list included.
    if (n < 1 || !validTarget(target, isWindow)) return 0;
    // Binding to page 3 of a control with one page first appends two blank pages, neither of them
    // repainted on its own.
    while (pageCount() < n) {
        TabPageArgs blank;
        blank.repaint = 0;
        addPage(blank);
    }
    if (!validPage(n)) return 0;
    while (static_cast<int>(f_.bindings.size()) < n) f_.bindings.emplace_back();
    PageBinding& record = f_.bindings[static_cast<std::size_t>(n - 1)];
    // A record whose first target is 0 is a placeholder. It is emptied so that the new binding
    // becomes its first entry.
    if (record.size() >= 1 && record.targets.front() == 0) record = PageBinding{{}, {}, {}, {}, {}};
    // Has to be read before the item is hidden further down, or the record would keep the effect
    // of the binding instead of the earlier state.
    const int wasVisible = isWindow != 0 ? (IsWindowVisible(Hwnd(target)) == 1 ? 1 : 0)
                                         : (sendElementEvent(static_cast<int>(target), hwnd_, MSG_ELEM_IS_VISIBLE, 0, 0) == 1 ? 1 : 0);
    // The five lists of a record run in parallel: entry k of each describes the same item. Every
    // binding must append to all of them, because the loops elsewhere index them together.
    record.pageNumbers.push_back(n);
    record.targets.push_back(target);
    record.targetIsWindow.push_back(isWindow);
    record.wasVisible.push_back(wasVisible);
    record.fitToPage.push_back(fitToPage);
    TabPage& p = *pageAt(n);
    // The page itself remembers only the latest binding; the full list is in f_.bindings.
    p.boundHandle = target;
    p.boundIsWindow = isWindow;
    p.boundFitToPage = fitToPage;
    if (isWindow != 0) {
        SetProp(Hwnd(target), prop::xzj_bdck, target);
    } else if (ElementRecord* e = hostTable().recordOfWindow(hwnd_)->element(static_cast<int>(target))) {
        // The element's record carries its page number too. renumberBindings() keeps it right when
        // pages shift.
        e->tabPage = n;
    }
    if (f_.currentPage == 0) f_.currentPage = 1;
    // An item on another page is hidden at once. On the current page a window is shown, and fitted
    // if asked, but only while the control itself is visible; an element there is left as it is.
    if (n != f_.currentPage) {
        hideItem(isWindow, target);
    } else if (isWindow != 0 && visible_ != 0) {
        ShowWindow(Hwnd(target), SW_SHOWNA);
        if (fitToPage != 0) placeBound(1, 1, target);
    }
    // Hiding a nested control's items lets messages run: the page is looked up again.
    TabPage* again = pageAt(n);
    if (again && isWindow != 0 && f_.hostWindow && GetProp(Hwnd(target), prop::Fc_lbID) <= 0) {
        // A window of no library host becomes a child host of the control's host.
        HostCreateArgs args;
        args.owner = f_.hostWindow;
        again->host.get().attachAsChild(Hwnd(target), args);
    }
    return 1;
}

// Fills two parallel lists, so a page number repeats for each of its items: two items on page 2
// give 2, 2. The loop stops at the shorter of pages and bindings, since pages without bindings may
// have no record.
void TabControlElement::getBindings(std::vector<int>& pages, std::vector<std::intptr_t>& targets) const {
    pages.clear();
    targets.clear();
    for (int n = 1; n <= pageCount() && n <= static_cast<int>(f_.bindings.size()); ++n) {
        for (const std::intptr_t target : f_.bindings[static_cast<std::size_t>(n - 1)].targets) {
            pages.push_back(n);
            targets.push_back(target);
        }
    }
}

// ---- Hiding and showing ---------------------------------------------------------------------

void TabControlElement::hideItem(int isWindow, std::intptr_t target) { showOrHideItem(isWindow, target, false); }

void TabControlElement::showItem(int isWindow, std::intptr_t target) { showOrHideItem(isWindow, target, true); }

void TabControlElement::showOrHideItem(int isWindow, std::intptr_t target, bool show) {
    if (isWindow != 0) {
        // SW_SHOWNA shows the window without activating it, so changing pages does not take the
        // focus from where the user is working.
        ShowWindow(Hwnd(target), show ? SW_SHOWNA : SW_HIDE);
        return;
    }
    // An element the application hid itself stays hidden with its page.
    const int index = static_cast<int>(target);
    if (elementWantsVisible(hwnd_, index) != 1) return;
    sendElementEvent(index, hwnd_, EVT_APPLY_VISIBILITY, show ? 1 : 0, 0);
    // The items of a nested tab control are bound to it by its own records, so changing the
    // control's visibility does not by itself reach them. It is told separately, after its own
    // visibility has been applied.
    if (getElementClassCode(hwnd_, index) == CLASS_TAB_CONTROL) {
        sendElementEvent(index, hwnd_, show ? EVT_SHOW_BOUND : EVT_HIDE_BOUND, 0, 0);
    }
}

void TabControlElement::hideRecord(const PageBinding& record) {
    for (int k = 0; k < record.size(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (record.targets[i] != 0) hideItem(record.targetIsWindow[i], record.targets[i]);
    }
}

// Windows are hidden in any case, elements only if includeElements is exactly 1.
void TabControlElement::hideAllBound(int includeElements) {
    // Iterates over a copy, since hiding a nested control's items lets messages run that could
    // change the bindings.
    const std::vector<PageBinding> records = f_.bindings;
    for (const PageBinding& record : records) {
        for (int k = 0; k < record.size(); ++k) {
            const auto i = static_cast<std::size_t>(k);
            if (record.targets[i] == 0) continue;
            if (record.targetIsWindow[i] != 0 || includeElements == 1) hideItem(record.targetIsWindow[i], record.targets[i]);
        }
    }
}

// Touches only the bound windows of the current page. Nothing is placed, and elements are left
// alone.
void TabControlElement::showCurrentWindows() {
    if (f_.currentPage < 1 || f_.currentPage > static_cast<int>(f_.bindings.size())) return;
    const PageBinding record = f_.bindings[static_cast<std::size_t>(f_.currentPage - 1)];
    for (int k = 0; k < record.size(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (record.targets[i] != 0 && record.targetIsWindow[i] != 0) ShowWindow(Hwnd(record.targets[i]), SW_SHOWNA);
    }
}

// Brings the bound items in line with the current page. Returns 1 if it did so, or hid everything
// because the control is hidden, and 0 if there was nothing to do.
int TabControlElement::applyCurrentPage() {
    if (visible_ == 0) {
        hideAllBound(1);
        f_.layingOut = 0;
        // Shown again, the control shows its current page's items again.
        f_.shownPage = 0;
        sendHostEvent(hwnd_, EVT_REDRAW_STATE, 0, 0);
        return 1;
    }
    const int current = f_.currentPage;
    // layingOut stops a nested call made by messages that run during the work below. shownPage
    // makes repeated calls for the same page end here; setting it to 0, as create() does, forces
    // the page to be applied again.
    if (f_.layingOut == 1 || current == 0 || current > static_cast<int>(f_.bindings.size()) ||
        f_.shownPage == current) {
        return 0;
    }
    f_.layingOut = 1;
    // The loops below use this snapshot, so a binding added or dropped by a message during the
    // work does not invalidate them.
    const std::vector<PageBinding> records = f_.bindings;
    for (int n = 1; n <= static_cast<int>(records.size()); ++n) {
        if (n == current) continue;
        const PageBinding& record = records[static_cast<std::size_t>(n - 1)];
        for (int k = 0; k < record.size(); ++k) {
            const auto i = static_cast<std::size_t>(k);
            // The page number stored with the item decides, not only the slot. An item recorded
            // for the current page is never hidden here.
            if (record.pageNumbers[i] != current && record.targets[i] != 0) {
                hideItem(record.targetIsWindow[i], record.targets[i]);
            }
        }
    }
    const PageBinding& shown = records[static_cast<std::size_t>(current - 1)];
    for (int k = 0; k < shown.size(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (shown.pageNumbers[i] != current || shown.targets[i] == 0) continue;
        // Placed first and shown afterwards, so the item appears at its final position. The other
        // pages' items are already hidden by now.
        placeBound(shown.fitToPage[i], shown.targetIsWindow[i], shown.targets[i]);
        showItem(shown.targetIsWindow[i], shown.targets[i]);
    }
    f_.shownPage = current;
    f_.layingOut = 0;
    sendHostEvent(hwnd_, EVT_REDRAW_STATE, 0, 0);
    return 1;
}

// Moves the current page's items after a change of the control's geometry, without showing or
// hiding any. It runs only if that page has already been applied; otherwise applyCurrentPage()
// will do the placing.
void TabControlElement::refitCurrentPage() {
    const int current = f_.currentPage;
    if (visible_ == 0 || f_.layingOut == 1 || current < 1 || current > static_cast<int>(f_.bindings.size()) ||
        f_.shownPage != current) {
        return;
    }
    const PageBinding record = f_.bindings[static_cast<std::size_t>(current - 1)];
    for (int k = 0; k < record.size(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (record.targets[i] != 0) placeBound(record.fitToPage[i], record.targetIsWindow[i], record.targets[i]);
    }
}

void TabControlElement::showCurrentBound() { showOrHideCurrentBound(true); }

void TabControlElement::hideCurrentBound() { showOrHideCurrentBound(false); }

void TabControlElement::showOrHideCurrentBound(bool show) {
    if (f_.currentPage < 1 || f_.currentPage > static_cast<int>(f_.bindings.size())) return;
    // A copy, because messages are processed after each item and may change or drop the record.
    const PageBinding record = f_.bindings[static_cast<std::size_t>(f_.currentPage - 1)];
    for (int k = 0; k < record.size(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (record.targets[i] == 0) continue;
        showOrHideItem(record.targetIsWindow[i], record.targets[i], show);
        processPendingMessages();
    }
}

// ---- Placing ------------------------------------------------------------------------------------

void TabControlElement::placeBound(int fit, int isWindow, std::intptr_t target) {
    // An item bound without fitting keeps the position and size it has.
    if (fit == 0) return;
    if (isWindow != 0) {
        // Windows are moved in the host's coordinates, using the area inside the frame; elements
        // below use pageHostRect() and are converted to their parent's coordinates.
        const Rect r = pageAreaInHost();
        MoveWindow(Hwnd(target), r.left, r.top, r.width(), r.height(), 1);
        return;
    }
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    const ElementRecord* e = host ? host->element(static_cast<int>(target)) : nullptr;
    if (!e) return;
    // The page area in the coordinates of the element's own parent, which need not be
    // this control.
    const ElementRecord* parent = host->element(e->parentIndex);
    const Rect origin = parent ? parent->rect : Rect{};
    const Rect area = pageHostRect();
    const Rect want{area.left - origin.left, area.top - origin.top, area.right - origin.left, area.bottom - origin.top};
    const Rect now = elementRectInParent(hwnd_, static_cast<int>(target));
    // Move and resize messages go out only if something differs, so refitting an element that
    // already fills the page costs nothing.
    if (std::abs(now.left - want.left) > kTolerance || std::abs(now.top - want.top) > kTolerance ||
        std::abs(now.width() - want.width()) > kTolerance || std::abs(now.height() - want.height()) > kTolerance) {
        const int index = static_cast<int>(target);
        sendElementEvent(index, hwnd_, MSG_ELEM_MOVE, want.left, want.top);
        sendElementEvent(index, hwnd_, MSG_ELEM_RESIZE, want.width(), want.height());
    }
}

// The page area as x, y, width and height relative to the control. A control of 300 by 260 with a
// strip of 30 at the top gives (1, 31), 298 wide and 228 high.
RectF TabControlElement::pageArea() {
    float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // Not laid out yet: the size it was created with.
    if (w < 10) w = f_.elementRect.w, h = f_.elementRect.h;
    const auto t = static_cast<float>(f_.tabHeight);
    RectF area{1, t + 1, w - 2, h - t - 2};
    // A hidden strip takes no room, whatever the orientation: the same control then gives (1, 1),
    // 298 by 258.
    if (f_.stripHidden != 0) {
        area = {1, 1, w - 2, h - 2};
    } else if (f_.orientation == TAB_LEFT) {
        area = {t + 1, 1, w - t - 2, h - 2};
    } else if (f_.orientation == TAB_BOTTOM) {
        area = {1, 1, w - 2, h - t - 2};
    } else if (f_.orientation == TAB_RIGHT) {
        area = {1, 1, w - t - 2, h - 2};
    }
    if (area.w < 20) {
        // Too narrow for a page: the inner area itself, still in element coordinates.
        const Rect inHost = pageAreaInHost();
        const Rect self = getHostRect();
        area = {static_cast<float>(inHost.left - self.left), static_cast<float>(inHost.top - self.top),
                static_cast<float>(inHost.width()), static_cast<float>(inHost.height())};
    }
    return area;
}

// The page area as edges in host coordinates. A framed control at (10, 10)-(310, 270) with a strip
// of 30 at the top gives (12, 42)-(308, 268).
Rect TabControlElement::pageAreaInHost() {
    const Rect r = getHostRect();
    const int m = f_.framed != 0 ? 2 : 0, t = f_.tabHeight;
    Rect area{r.left + m, r.top + m, r.right - m, r.bottom - m};
    if (f_.stripHidden == 0) {
        switch (f_.orientation) {
            case TAB_LEFT: area.left = r.left + t + m; break;
            case TAB_BOTTOM: area.bottom = r.bottom - t - m; break;
            case TAB_RIGHT: area.right = r.right - t - m; break;
            default: area.top = r.top + t + m; break;
        }
    }
    return area;
}

// Shifts pageArea() to host coordinates. For the framed control in pageAreaInHost()'s example it
// gives (11, 41)-(309, 269), one pixel larger on each side than the area used for windows. Width
// and height are truncated by themselves and then added to the truncated corner.
Rect TabControlElement::pageHostRect() {
    const RectF a = pageArea();
    const Rect self = getHostRect();
    const int left = self.left + truncated(a.x), top = self.top + truncated(a.y);
    return {left, top, left + truncated(a.w), top + truncated(a.h)};
}

}  // namespace sonivex
