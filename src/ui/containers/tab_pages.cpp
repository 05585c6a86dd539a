// TabControlElement: adding, removing, hiding, disabling and selecting pages. The current
// page is always selectable: hiding, disabling or removing it moves the selection to
// another selectable page first, and is refused when there is none.
#include "platform/win/win.h"
#include "ui/containers/TabControl.h"
#include "ui/core/Events.h"

namespace sonivex {

using namespace platform;

int TabControlElement::addPage(const TabPageArgs& a) {
    const int count = pageCount();
    int position = a.position.value_or(-1);
    if (position == -1) position = count + 1;
    if (position < 1 || position > count + 1) return 0;

    TabPage p = newPage();
    p.title = a.title;
    p.icon = a.icon;
    p.normalColour = a.normalColour.value_or(f_.normalColour);
    p.hotColour = a.hotColour.value_or(f_.hotColour);
    p.selectedColour = a.selectedColour.value_or(f_.selectedColour);
    if (a.fontName) p.fontName = *a.fontName;
    p.fontSize = a.fontSize.value_or(12);
    p.textColour = a.textColour.value_or(ColorRef(0));
    p.fontStyle = a.fontStyle.value_or(0);
    p.glow = a.glow.value_or(0);
    p.glowColour = a.glowColour.value_or(ColorRef(0xFFFFFF));
    p.hidden = a.hidden;
    p.disabled = a.disabled;
    p.tag = a.tag;
    f_.pages.insert(f_.pages.begin() + (position - 1), std::move(p));

    // Binding records stay with their pages.
    if (position <= static_cast<int>(f_.bindings.size())) {
        f_.bindings.insert(f_.bindings.begin() + (position - 1), PageBinding{});
    }
    while (static_cast<int>(f_.bindings.size()) < pageCount()) f_.bindings.emplace_back();
    if (position <= count) shiftPageNumbers(position, 1);

    layoutTabs();
    if (a.repaint.value_or(1) == 1) {
        // Tabs after an inserted page moved: the whole strip is drawn again.
        if (position <= count) {
            redraw();
        } else {
            repaintTab(position);
        }
    }
    return position;
}

int TabControlElement::removePage(int n, std::optional<int> repaint) {
    if (!validPage(n) || pageCount() == 1) return 0;
    int replacement = 0;
    if (n == f_.currentPage) {
        replacement = findReplacement(n);
        if (replacement == 0) return 0;
        if (replacement > n) --replacement;
    }
    if (callHandlerResult(f_.pageRemovingHandler, n) == 0) return 0;
    if (!validPage(n) || pageCount() == 1) return 0;  // the handler changed the pages

    clearHoverOf(n);
    const int wasSelected = pageAt(n)->selected;
    const std::intptr_t bound = pageAt(n)->boundHandle;
    const int boundIsWindow = pageAt(n)->boundIsWindow;
    // Every item of the page leaves the screen with it; its last binding is destroyed.
    if (n <= static_cast<int>(f_.bindings.size())) {
        const PageBinding record = f_.bindings[static_cast<std::size_t>(n - 1)];
        hideRecord(record);
    }
    if (bound > 0) {
        if (boundIsWindow != 0) {
            DestroyWindow(Hwnd(bound));
        } else {
            sendElementEvent(static_cast<int>(bound), hwnd_, WM_DESTROY, 0, 0);
        }
    }
    // Hiding a nested control's items lets messages run: the page may be gone already.
    if (!validPage(n) || pageCount() == 1) return 0;
    if (n <= static_cast<int>(f_.bindings.size())) f_.bindings.erase(f_.bindings.begin() + (n - 1));
    f_.pages.erase(f_.pages.begin() + (n - 1));
    shiftPageNumbers(n + 1, -1);
    layoutTabs();

    if (wasSelected != 0) {
        if (f_.currentPage == replacement) {
            if (TabPage* r = pageAt(replacement)) r->selected = 1;
            // The replacement slid into the removed page's number: its items are not shown yet.
            f_.shownPage = 0;
            applyCurrentPage();
        } else {
            selectPage(replacement);
        }
    }
    if (repaint.value_or(1) == 1) redraw();
    return 1;
}

int TabControlElement::setPageHidden(int n, std::optional<int> hidden, std::optional<int> repaint) {
    return setPageFlag(n, &TabPage::hidden, hidden, repaint);
}

int TabControlElement::setPageDisabled(int n, std::optional<int> disabled, std::optional<int> repaint) {
    return setPageFlag(n, &TabPage::disabled, disabled, repaint);
}

int TabControlElement::setPageFlag(int n, int TabPage::*flag, std::optional<int> value, std::optional<int> repaint) {
    if (f_.stripHidden != 0 || !validPage(n) || pageCount() == 1) return 0;
    const int on = value.value_or(1);
    pageAt(n)->*flag = on;
    int replacement = 0;
    if (on != 0) {
        if (n == f_.currentPage) {
            replacement = findReplacement(n);
            if (replacement == 0) {
                pageAt(n)->*flag = 0;
                return 0;
            }
        }
        clearHoverOf(n);
    }
    const int wasSelected = pageAt(n)->selected;
    layoutTabs();
    if (wasSelected != 0 && on != 0) {
        selectPage(replacement);
    } else if (on != 0 || n == f_.currentPage) {
        applyCurrentPage();
    }
    if (repaint.value_or(1) == 1) redraw();
    return 1;
}

int TabControlElement::selectPage(int n) {
    if (!selectable(n)) return 0;
    if (n == f_.currentPage) return 1;
    if (callHandlerResult(f_.pageChangingHandler, f_.currentPage) == 0) return 0;
    if (!selectable(n)) return 0;  // the handler changed the pages
    f_.previousPage = f_.currentPage;
    f_.currentPage = n;
    // So that applyCurrentPage sees a change.
    f_.shownPage = f_.previousPage;
    if (TabPage* old = pageAt(f_.previousPage)) {
        old->selected = 0;
        repaintTab(f_.previousPage);
    }
    pageAt(n)->selected = 1;
    if (f_.stripHidden != 0) {
        paint(9);
    } else {
        repaintTab(n);
    }
    applyCurrentPage();
    callHandler(f_.pageChangedHandler, n);
    return 1;
}

}  // namespace sonivex
