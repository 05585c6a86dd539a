// TabControlElement: creation, the operations of the page table, the handlers, the
// window-destroy reset and the copy.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win/win.h"
#include "ui/containers/TabControl.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/Records.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/Canvas.h"

namespace sonivex {

using namespace platform;

namespace {

// The default size applies only if the caller gives none; a width or height of 0 that is given is
// kept.
constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 260;
constexpr ColorRef kWhite{0xFFFFFF};
constexpr ColorRef kDisabledText{0x808080};
constexpr ColorRef kCloseStripKey{0x7F007F};
constexpr int kCloseToolId = 1;

// Page hosts whose window outlived their page. A host is freed once its window has gone
// (the window's destruction detaches it); one never detached is kept for good, since
// freeing it would end a window the control does not own.
std::vector<std::unique_ptr<HostWindow>>& retiredHosts() {
    // The list is allocated and never deleted, so no destructor runs over it at program exit and
    // the hosts still in it do not end their windows then.
    static auto* keeper = new std::vector<std::unique_ptr<HostWindow>>();
    return *keeper;
}

// Each call first frees the hosts kept earlier whose window has gone in the meantime. A null host
// is allowed and does just that cleaning.
void retire(std::unique_ptr<HostWindow> host) {
    auto& kept = retiredHosts();
    std::erase_if(kept, [](const std::unique_ptr<HostWindow>& h) { return !h->getHwnd(); });
    if (!host) return;
    // A host without a window is not kept; it is freed when the parameter goes out of scope.
    if (host->getHwnd()) kept.push_back(std::move(host));
}

}  // namespace

// ---- Page hosts -------------------------------------------------------------------------

PageHost& PageHost::operator=(const PageHost& other) {
    // Makes a temporary copy and hands it to the move assignment below, so the host held until now
    // is retired there and not simply deleted.
    if (this != &other) *this = PageHost(other);
    return *this;
}

PageHost& PageHost::operator=(PageHost&& other) noexcept {
    if (this != &other) {
        // Has to come before the next line: assigning to the pointer while it still holds a host
        // would delete that host, and with it a window that may still be in use.
        retire(std::move(host_));
        host_ = std::move(other.host_);
    }
    return *this;
}

// Whenever a page is erased or the page table is cleared, its host passes through here, so callers
// need no special handling of live windows.
PageHost::~PageHost() { retire(std::move(host_)); }

// ---- Construction -------------------------------------------------------------------------

TabControlElement::TabControlElement() {
    initComponentBase();
    initElementBase();
}

TabControlElement::~TabControlElement() { releaseNative(); }

std::unique_ptr<TabControlElement> TabControlElement::copy() const {
    auto twin = std::make_unique<TabControlElement>();
    twin->copyElementFrom(*this);
    // Copies the whole state, pages, bindings and handlers included. The lines below then take
    // back what is tied to the original's window or to an operation in progress.
    twin->f_ = f_;
    // The copy belongs to no host until it is created, like every control's copy, and the
    // tip window stays the original's.
    twin->f_.hostWindow = Hwnd();
    twin->f_.tooltip = TooltipControl();
    // A layingOut of 1 carried over would make applyCurrentPage() on a visible twin return at
    // once, with nothing left to clear it.
    twin->f_.buttonDown = twin->f_.layingOut = 0;
    return twin;
}

// The colours and alphas are copied from the control's defaults at this moment. Later changes to
// those defaults do not reach pages that already exist.
TabPage TabControlElement::newPage() const {
    TabPage p;
    p.normalColour = f_.normalColour;
    p.hotColour = f_.hotColour;
    p.selectedColour = f_.selectedColour;
    p.normalAlpha = f_.normalAlpha;
    p.hotAlpha = f_.hotAlpha;
    p.selectedAlpha = f_.selectedAlpha;
    p.fontName = "宋体";
    p.textColour = ColorRef(0);
    p.fontSize = 12;
    p.glowColour = kWhite;
    p.disabledTextColour = kDisabledText;
    return p;
}

int TabControlElement::create(const TabControlCreateArgs& a) {
    // A set hostWindow marks the control as created, and a second call returns the existing index
    // without applying the new arguments.
    if (f_.hostWindow) return elementIndex_;
    f_.hostWindow = a.host;
    f_.animate = a.animate;
    f_.stripHidden = a.stripHidden;
    f_.layingOut = 0;
    const int w = a.width.value_or(kDefaultWidth), h = a.height.value_or(kDefaultHeight);
    f_.textTrimming = a.textTrimming.value_or(3);
    // Kept as the creation size; pageArea() falls back on it while the control's width is still
    // below 10.
    f_.elementRect = {static_cast<float>(a.left.value_or(0)), static_cast<float>(a.top.value_or(0)),
                      static_cast<float>(w), static_cast<float>(h)};
    // The base takes edges rather than a size: left 20 with the default width gives a right edge
    // of 320.
    ElementCreateArgs base = ElementCreateArgs::at(
        a.host, a.parentIndex.value_or(0), {a.left.value_or(0), a.top.value_or(0), a.left.value_or(0) + w,
                                            a.top.value_or(0) + h});
    // The first paint is put off until paintFirstFrame() at the end, because the colours, the tab
    // sizes and the first page are only set after this call.
    const int index = ElementBase::create(base, CLASS_TAB_CONTROL, 0, FirstPaint::AfterLayout);
    if (index == 0) {
        // Undoes the mark set above, so that a failed creation can be tried again.
        f_.hostWindow = Hwnd();
        return 0;
    }
    f_.closeButtons = a.closeButtons;
    f_.fillContent = a.fillContent;
    if (f_.closeButtons == 1) f_.closeImages.loadStrip(uiLibrary().images.tabCloseStrip, kCloseStripKey);
    f_.tabWidth = a.tabWidth.value_or(60);
    f_.tabHeight = a.tabHeight.value_or(30);
    f_.orientation = a.orientation.value_or(TAB_TOP);
    f_.tabSpacing = a.tabSpacing.value_or(2);
    f_.firstTabOffset = a.firstTabOffset;
    f_.fillNormalTabs = a.fillNormalTabs.value_or(1);
    f_.framed = a.framed.value_or(1);
    f_.borderColour = a.borderColour.value_or(ColorRef(0));
    f_.normalColour = a.normalColour.value_or(kWhite);
    f_.normalAlpha = a.normalAlpha.value_or(30);
    f_.hotColour = a.hotColour.value_or(kWhite);
    f_.hotAlpha = a.hotAlpha.value_or(30);
    f_.selectedColour = a.selectedColour.value_or(kWhite);
    f_.selectedAlpha = a.selectedAlpha.value_or(30);
    f_.currentPage = 1;
    f_.glossFlags = a.glossFlags.value_or(1 | 2 | 4);
    // A strip without height counts as hidden, so pageArea() gives its room to the page.
    if (f_.tabHeight == 0) f_.stripHidden = 1;

    f_.pages.clear();
    // Must follow the colour and alpha assignments, which newPage() copies. The control starts
    // with this one page, selected, in agreement with currentPage 1.
    f_.pages.push_back(newPage());
    f_.pages.front().selected = 1;

    f_.tooltip.create(a.host);
    Rect none{};
    f_.tooltip.addTool(none, true, "", kCloseToolId);
    // 0 matches no page, so the next applyCurrentPage() does its work for page 1 and does not take
    // it as already shown.
    f_.shownPage = 0;
    layoutTabs();
    paintFirstFrame();
    return index;
}

// ---- Page table ---------------------------------------------------------------------------

const TabPage* TabControlElement::page(int n) const {
    // Page numbers are 1-based, so page 1 is element 0. A number outside the table gives null.
    return validPage(n) ? &f_.pages[static_cast<std::size_t>(n - 1)] : nullptr;
}

// The pointer leads into the page table and must not be held while pages may be added or removed;
// bindWindow() looks its page up again for that reason.
TabPage* TabControlElement::pageAt(int n) { return validPage(n) ? &f_.pages[static_cast<std::size_t>(n - 1)] : nullptr; }

// Has three answers: 1 hidden, 0 not hidden, -1 no such page. A caller that tests only for
// non-zero would take a missing page for a hidden one.
int TabControlElement::isPageHidden(int n) const {
    const TabPage* p = page(n);
    return p ? (p->hidden != 0 ? 1 : 0) : -1;
}

int TabControlElement::isPageDisabled(int n) const {
    const TabPage* p = page(n);
    return p ? (p->disabled != 0 ? 1 : 0) : -1;
}

int TabControlElement::setPage(int n, std::optional<std::string> title, std::optional<std::string> icon,
                               std::optional<int> repaint) {
    TabPage* p = pageAt(n);
    if (!p) return 0;
    // An argument left out keeps the old value, while an empty string that is given replaces it.
    if (title) p->title = *title;
    if (icon) p->icon = *icon;
    if (repaint.value_or(1) == 1) repaintTab(n);
    return 1;
}

std::string TabControlElement::getPageTitle(int n) const {
    const TabPage* p = page(n);
    return p ? p->title : std::string();
}

// Without a number it returns the current page. With one it tries to select that page and returns
// 1 or 0 for success, not a page number.
int TabControlElement::currentPage(std::optional<int> n) {
    if (!n) return f_.currentPage;
    return selectPage(*n) != 0 ? 1 : 0;
}

int TabControlElement::setPageOptions(std::optional<int> n, const TabPageFont& font, std::optional<int> repaint) {
    // Checked before anything is changed. Without a number the values go to every page.
    if (n && !validPage(*n)) return 0;
    auto apply = [&font](TabPage& p) {
        if (font.fontName) p.fontName = *font.fontName;
        if (font.fontSize) p.fontSize = *font.fontSize;
        if (font.textColour) p.textColour = *font.textColour;
        if (font.fontStyle) p.fontStyle = *font.fontStyle;
        if (font.glow) p.glow = *font.glow;
        if (font.glowColour) p.glowColour = *font.glowColour;
        if (font.disabledTextColour) p.disabledTextColour = *font.disabledTextColour;
    };
    changePages(n, apply);
    // Left out, repaint counts as 1. A change to one page paints only its tab; a change to all of
    // them redraws the control.
    if (repaint.value_or(1) == 1) {
        if (n) {
            repaintTab(*n);
        } else {
            redraw();
        }
    }
    return 1;
}

int TabControlElement::setPageValues(std::optional<int> n, const TabPageColours& c, std::optional<int> repaint) {
    if (n && !validPage(*n)) return 0;
    auto apply = [&c](TabPage& p) {
        if (c.normalColour) p.normalColour = *c.normalColour;
        if (c.hotColour) p.hotColour = *c.hotColour;
        if (c.selectedColour) p.selectedColour = *c.selectedColour;
        if (c.hotAlpha) p.hotAlpha = *c.hotAlpha;
        if (c.selectedAlpha) p.selectedAlpha = *c.selectedAlpha;
        if (c.normalAlpha) p.normalAlpha = *c.normalAlpha;
    };
    changePages(n, apply);
    if (repaint.value_or(1) == 1) redraw();
    return 1;
}

// Passing 0 removes the handler, because callHandlerResult() takes 0 as "none set". The same holds
// for the three setters below.
int TabControlElement::setPageChangingHandler(std::intptr_t routine) {
    f_.pageChangingHandler = routine;
    return 1;
}
int TabControlElement::setPageChangedHandler(std::intptr_t routine) {
    f_.pageChangedHandler = routine;
    return 1;
}
int TabControlElement::setTabHoverHandler(std::intptr_t routine) {
    f_.tabHoverHandler = routine;
    return 1;
}
int TabControlElement::setPageRemovingHandler(std::intptr_t routine) {
    f_.pageRemovingHandler = routine;
    return 1;
}

void TabControlElement::changePages(std::optional<int> n, const std::function<void(TabPage&)>& change) {
    if (n) {
        if (TabPage* p = pageAt(*n)) change(*p);
        return;
    }
    // Reaches the pages that exist now. The control's own defaults stay as they are, so a page
    // added later starts from those and not from the values set here.
    for (TabPage& p : f_.pages) change(p);
}

void TabControlElement::repaintTab(int n) {
    Canvas fresh;
    paintTab(n, fresh, 0);
}

// ---- Helpers of the page operations --------------------------------------------------------

bool TabControlElement::selectable(int n) const {
    const TabPage* p = page(n);
    return p && p->hidden == 0 && p->disabled == 0;
}

// Looks to the right first, then to the left, and returns 0 if no page can be selected. Of five
// pages with p = 3 and page 4 disabled it returns 5; if 5 is hidden as well, it returns 2.
int TabControlElement::findReplacement(int p) const {
    for (int n = p + 1; n <= pageCount(); ++n) {
        if (selectable(n)) return n;
    }
    for (int n = p - 1; n >= 1; --n) {
        if (selectable(n)) return n;
    }
    return 0;
}

// Clears only the fields that name page p, so the hover or press state of another tab survives.
void TabControlElement::clearHoverOf(int p) {
    for (int* field : {&f_.hotClosePage, &f_.pressedClosePage, &f_.hotPage, &f_.lastHotClosePage}) {
        if (*field == p) *field = 0;
    }
}

void TabControlElement::callHandler(std::intptr_t routine, int n) { callHandlerResult(routine, n); }

std::intptr_t TabControlElement::callHandlerResult(std::intptr_t routine, int n) {
    // With no handler the result is 1, so the caller goes on as it would after a handler that
    // returned 1.
    if (routine == 0) return 1;
    return callRoutine(routine, {hwnd_.raw(), elementIndex_, n});
}

// Adjusts the stored page numbers from "from" upward. After an insertion at 2 (from 2, delta 1) a
// current page 3 becomes 4 and page 1 stays; after the removal of page 2 (from 3, delta -1) it
// becomes 2.
void TabControlElement::shiftPageNumbers(int from, int delta) {
    for (int* field : {&f_.currentPage, &f_.previousPage, &f_.shownPage}) {
        if (*field >= from) *field += delta;
    }
    // The mouse is over other tabs now; the next move finds them again.
    f_.hotPage = f_.hotClosePage = f_.lastHotClosePage = f_.pressedClosePage = 0;
    for (TabPage& p : f_.pages) p.hot = 0;
    // Reads each number off the slot a record stands in, so the bindings must already be in their
    // new order when shiftPageNumbers() is called.
    renumberBindings();
}

// The position in f_.bindings is what counts; the page number in each entry and the one in the
// element's record are rewritten to match it. applyCurrentPage() relies on the entry's number to
// decide what to show.
void TabControlElement::renumberBindings() {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    for (int n = 1; n <= static_cast<int>(f_.bindings.size()); ++n) {
        PageBinding& record = f_.bindings[static_cast<std::size_t>(n - 1)];
        for (int k = 0; k < record.size(); ++k) {
            if (record.targets[static_cast<std::size_t>(k)] == 0) continue;
            record.pageNumbers[static_cast<std::size_t>(k)] = n;
            // Windows have no element record to update. If the host is not found, the numbers in
            // the bindings are still corrected.
            if (record.targetIsWindow[static_cast<std::size_t>(k)] != 0 || !host) continue;
            if (ElementRecord* e = host->element(static_cast<int>(record.targets[static_cast<std::size_t>(k)]))) {
                e->tabPage = n;
            }
        }
    }
}

// ---- Teardown --------------------------------------------------------------------------------

int TabControlElement::resetOnDestroy() {
    // Also lifts the mark that create() tests, so the same object can be created again.
    f_.hostWindow = Hwnd();
    f_.firstTabOffset = f_.orientation = f_.fillNormalTabs = f_.tabWidth = f_.tabHeight = f_.tabSpacing = 0;
    f_.pageChangingHandler = f_.pageChangedHandler = f_.tabHoverHandler = f_.pageRemovingHandler = 0;
    f_.borderColour = f_.normalColour = f_.hotColour = f_.selectedColour = ColorRef(0);
    f_.framed = f_.buttonDown = f_.hoverSeen = f_.hotPage = f_.lastHotClosePage = f_.fillContent = 0;
    // With currentPage 0, applyCurrentPage() finds no page to lay out, and showCurrentBound() and
    // hideCurrentBound() return at once.
    f_.hotClosePage = f_.pressedClosePage = f_.currentPage = 0;
    f_.normalAlpha = f_.hotAlpha = f_.selectedAlpha = 0;
    f_.closeImages.reset();
    f_.closeButtons = 0;
    f_.tooltip.destroyWindow();
    f_.glossFlags = f_.animate = f_.stripHidden = 0;
    // The records are dropped without hiding, showing or moving the items they name.
    f_.bindings.clear();
    // A page's host that still wraps its window is kept (PageHost): nothing bound is touched.
    f_.pages.clear();
    return 1;
}

}  // namespace sonivex
