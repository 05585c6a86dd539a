// TabControlElement: the strip under the mouse (the hot tab with its tip, the close
// buttons, clicks that change the page), the strip's options, and the message procedure.
#include <cstdint>

#include "platform/win/win.h"
#include "ui/containers/TabControl.h"
#include "ui/core/Events.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kCloseToolId = 1;

int xOf(LPARAM lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
int yOf(LPARAM lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

// Edges included.
bool holds(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

int TabControlElement::hitTestTab(int x, int y, int& closePage) {
    if (f_.stripHidden != 0) return 0;
    const Rect host = getHostRect();
    x -= host.left;
    y -= host.top;
    closePage = 0;
    for (int n = 1; n <= pageCount(); ++n) {
        const TabPage& p = *page(n);
        // A hidden page's tab is an empty rectangle that a point could still lie on.
        if (p.disabled != 0 || p.hidden != 0 || !holds(p.tabRect, x, y)) continue;
        if (f_.closeButtons != 0 && holds(p.closeRect, x, y)) closePage = n;
        return n;
    }
    return 0;
}

void TabControlElement::onMouseMove(int x, int y) {
    if (f_.stripHidden != 0) return;
    const int h = hitTestTab(x, y, f_.hotClosePage);
    if (h != f_.hotPage) {
        if (TabPage* old = pageAt(f_.hotPage)) {
            old->hot = 0;
            repaintTab(f_.hotPage);
        }
        if (TabPage* now = pageAt(h)) {
            now->hot = 1;
            repaintTab(h);
            f_.tooltip.updateTipText(kCloseToolId, now->title);
            Rect r = now->tabRect;
            if (f_.orientation == TAB_BOTTOM) {
                // Where the painter puts a bottom tab: on the element's bottom edge.
                const int height = r.height();
                r.top = height_ - height;
                r.bottom = r.top + height;
            }
            const Rect host = getHostRect();
            f_.tooltip.setToolRect(kCloseToolId, {r.left + host.left, r.top + host.top, r.right + host.left,
                                                  r.bottom + host.top});
        } else {
            f_.tooltip.setToolRect(kCloseToolId, {});
        }
        f_.hotPage = h;
        callHandler(f_.tabHoverHandler, h);
    } else if (f_.hotClosePage != f_.lastHotClosePage) {
        if (h > 0) repaintTab(h);
        f_.lastHotClosePage = f_.hotClosePage;
    }
}

void TabControlElement::onLeftButtonDown(int x, int y) {
    if (f_.stripHidden != 0) return;
    hitTestTab(x, y, f_.pressedClosePage);
    const TabPage* p = page(f_.pressedClosePage);
    if (p && p->disabled == 0) repaintTab(f_.pressedClosePage);
}

void TabControlElement::onLeftButtonUp(int x, int y) {
    if (f_.stripHidden != 0) return;
    const int h = hitTestTab(x, y, f_.pressedClosePage);
    if (h == 0) return;
    if (f_.pressedClosePage > 0) {
        const int closing = f_.pressedClosePage;
        if (page(closing)->disabled != 0) return;
        if (f_.closeClickedHandler != 0) callRoutine(f_.closeClickedHandler, {hwnd_.raw(), elementIndex_, h, closing});
        removePage(closing);
        f_.pressedClosePage = 0;
        if (validPage(h)) repaintTab(h);
        return;
    }
    switchByClick(h);
}

void TabControlElement::switchByClick(int h) {
    if (h == f_.currentPage) return;
    // The handler is told the clicked page (selectPage tells the page being left).
    if (callHandlerResult(f_.pageChangingHandler, h) == 0) return;
    if (!selectable(h)) return;
    f_.previousPage = f_.currentPage;
    f_.currentPage = h;
    if (TabPage* old = pageAt(f_.previousPage)) {
        old->selected = 0;
        repaintTab(f_.previousPage);
    }
    pageAt(h)->selected = 1;
    repaintTab(h);
    applyCurrentPage();
    callHandler(f_.pageChangedHandler, h);
}

// ---- Options of the strip --------------------------------------------------------------------

std::string TabControlElement::pageTag(int n, std::optional<std::string> text) {
    TabPage* p = pageAt(n);
    if (!p) return std::string();
    if (text) p->tag = *text;
    return p->tag;
}

int TabControlElement::setTabSize(std::optional<int> width, std::optional<int> height) {
    if (width) f_.tabWidth = *width;
    if (height) f_.tabHeight = *height;
    // The tabs take their new size before they are drawn.
    layoutTabs();
    repaintBuffer();
    present();
    return f_.tabWidth;
}

int TabControlElement::hideStrip(std::optional<int> flag) {
    if (flag) {
        f_.stripHidden = *flag;
        // A strip hidden until now was never laid out.
        layoutTabs();
        redraw();
    }
    return f_.stripHidden;
}

void TabControlElement::setCloseButtons(std::optional<int> on, std::optional<std::string> normalImage,
                                        std::optional<std::string> hotImage, std::optional<std::intptr_t> routine) {
    if (on) f_.closeButtons = *on;
    if (normalImage) f_.closeImageNormal = *normalImage;
    if (hotImage) f_.closeImageHot = *hotImage;
    if (routine) f_.closeClickedHandler = *routine;
}

Rect TabControlElement::getTabRect(int n) const {
    const TabPage* p = page(n);
    return p ? p->tabRect : Rect{};
}

// ---- The message procedure ---------------------------------------------------------------------

std::optional<LRESULT> TabControlElement::onMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SHOWWINDOW:
        case EVT_VISIBILITY_CHANGED:
            if (wParam == 0) {
                hideAllBound(1);
            } else {
                showCurrentWindows();
            }
            applyCurrentPage();
            redraw();
            break;
        case WM_MOVE: applyCurrentPage(); break;
        case WM_SIZE:
            // The size is the new one here: items fitted to the page follow it.
            if (applyCurrentPage() == 0) refitCurrentPage();
            break;
        case WM_DESTROY: resetOnDestroy(); break;
        case WM_MOUSEMOVE:
            if (f_.hoverSeen == 0) {
                TRACKMOUSEEVENT track;
                track.dwFlags = TME_HOVER | TME_LEAVE;
                track.hwndTrack = hwnd;
                track.dwHoverTime = 1;
                TrackMouseEvent(&track);
            }
            onMouseMove(xOf(lParam), yOf(lParam));
            break;
        case WM_MOUSEHOVER: f_.hoverSeen = 1; break;
        case WM_MOUSELEAVE:
            f_.hoverSeen = 0;
            // A press ends when the mouse leaves: its release may come anywhere, and a
            // later release over a tab must not take it for its own.
            f_.buttonDown = 0;
            f_.pressedClosePage = 0;
            onMouseMove(-1, -1);
            f_.hotPage = 0;
            break;
        case WM_LBUTTONDOWN:
            f_.buttonDown = 1;
            onLeftButtonDown(xOf(lParam), yOf(lParam));
            break;
        case WM_LBUTTONUP:
            if (f_.buttonDown == 1) {
                f_.buttonDown = 0;
                onLeftButtonUp(xOf(lParam), yOf(lParam));
            }
            break;
        case EVT_HIDE_BOUND: hideCurrentBound(); break;
        case EVT_SHOW_BOUND: showCurrentBound(); break;
        case EVT_GET_TAB_PAGE:
            // Answered at once, without the after-phase hook and the common handling.
            endMessageHere();
            return f_.currentPage;
        default: break;
    }
    return std::nullopt;
}

}  // namespace sonivex
