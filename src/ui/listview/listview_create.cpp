// Creating a list view in a host window, in icon-list or report mode, and the common
// operations the class answers in its own way: the scroll notification, redraw, the
// buffer repaint, and the codes its message procedure handles before the common ones.
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "ui/core/Events.h"
#include "ui/core/ItemLock.h"
#include "ui/core/UiLibrary.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr std::int32_t kAccent = 0xDDCA22;
constexpr int kArrowLength = 15;

// An absent option counts as 1, so arrows are left out only when the caller passes 0: nothing
// given yields 15, 0 yields 0, and 7 yields 15 as well.
int arrowLength(const std::optional<int>& arrows) { return arrows.value_or(1) != 0 ? kArrowLength : 0; }

}  // namespace

// The half of creation both modes share. It registers the element with the base, then fills the
// state that does not depend on the mode. The two callers treat a result of 0 as "not created" and
// return before touching bars, columns or layout; any other result is the index they give their
// scroll bars as parent.
int ListViewElement::createCommon(Hwnd hostWindow, const CommonCreate& c, int classCode) {
    // One object serves one host at a time. A second create changes nothing and answers 0 until
    // WM_DESTROY has run resetState, which replaces the whole state and with it the stored host.
    if (s_.hostWindow) return 0;
    ElementCreateArgs base;
    base.host = hostWindow;
    base.parentIndex = c.parent;
    base.left = c.left;
    base.top = c.top;
    base.width = c.width;
    base.height = c.height;
    base.backColour = c.backColour.value_or(static_cast<std::int32_t>(GetSysColor(COLOR_BTNFACE).value));
    base.backAlpha = c.backAlpha;
    const int index = ElementBase::create(base, classCode, 1);
    // A window that is no host leaves the list view as it was, so a later create on a
    // real host still works.
    if (index == 0) return 0;
    s_.hostWindow = hostWindow;
    // The optional was filled above, with the system's button face colour if the caller gave none,
    // so this dereference does not meet an empty one.
    s_.backColour = *base.backColour;
    s_.backAlpha = base.backAlpha;
    const FontSpec font = getFont();
    initListViewElement();
    rowTools_.clear();
    tooltip_.create(hostWindow);
    Rect area = getHostRect();
    tooltip_.addTool(area, true, "", static_cast<std::uintptr_t>(index));
    s_.textColourOverride = kNoColour;
    s_.accentColour = font.colour;
    s_.hotColour = s_.selectColour = kAccent;
    s_.hotAlpha = 30;
    s_.selectAlpha = 60;
    // Both create methods pass this thunk to their bars as the scroll handler, so it has to be
    // stored before they build them.
    s_.scrollThunk = getAuxiliaryThunk();
    preparePostBox();
    return index;
}

int ListViewElement::createListMode(Hwnd hostWindow, const ListModeArgs& args) {
    const int width = args.width.value_or(200), height = args.height.value_or(100);
    const int index = createCommon(
        hostWindow, {args.parent, args.left, args.top, width, height, args.backColour, args.backAlpha}, CLASS_LIST_VIEW_LIST);
    if (index == 0) return 0;
    s_.bordered = args.bordered.value_or(1);
    s_.multiSelect = args.multiSelect.value_or(1);
    s_.displayMode = kIconListMode;
    s_.pressedLook = args.pressedLook;
    s_.tileWidth = args.tileWidth.value_or(74);
    s_.tileHeight = args.tileHeight.value_or(74);
    // The default icon takes 60 percent of the tile's width, cut to a whole number: a tile of 74
    // gives 44.4, stored as 44. The height then follows the width, so the icon is square unless
    // the caller gives a height of its own.
    s_.iconWidth = args.iconWidth.value_or(static_cast<int>(s_.tileWidth * 0.6));
    s_.iconHeight = args.iconHeight.value_or(s_.iconWidth);
    s_.tileGapX = s_.tileGapY = 1.0f;
    s_.marginX = 10;
    s_.marginY = 5;

    ScrollBarCreateArgs bar;
    bar.host = hostWindow;
    bar.parentIndex = index;
    // With the defaults the bar runs from 184 to 196 in a list 200 wide, 4 short of the right
    // edge. The 16 is fixed and does not follow the thickness.
    bar.left = width - 16;
    bar.top = 2;
    bar.width = args.scrollBarThickness.value_or(12);
    bar.baseColor = ColorRef(static_cast<std::uint32_t>(args.scrollBarColour));
    bar.roundedStyle = args.scrollBarStyle.value_or(1);
    bar.arrowLength = arrowLength(args.scrollBarArrows);
    bar.visible = 0;
    vScrollBar_->create(bar);
    vScrollBar_->visible(0);
    vScrollBar_->setScrollHandler(s_.scrollThunk);

    // The first layout comes last, when the metrics and the bar are in place. relayoutIconList
    // goes before layoutIconItems, the same order as in layoutForMode and the scroll notification.
    relayoutIconList();
    layoutIconItems();
    return index;
}

int ListViewElement::createReportMode(Hwnd hostWindow, const ReportModeArgs& args) {
    const int width = args.width.value_or(200), height = args.height.value_or(100);
    const int index = createCommon(hostWindow, {args.parent, args.left, args.top, width, height, args.backColour,
                                                args.backAlpha},
                                   CLASS_LIST_VIEW_REPORT);
    if (index == 0) return 0;
    s_.vScrollMode = args.vScrollMode;
    s_.hotWholeRow = args.hotWholeRow.value_or(1);
    s_.headerGradient = args.headerGradient.value_or(1);
    s_.gloss = args.gloss.value_or(1);
    s_.bordered = args.bordered.value_or(1);
    s_.multiSelect = args.multiSelect.value_or(1);
    s_.rowHeight = args.rowHeight.value_or(26);
    // Falls back to the row height settled one line earlier, so the two stay in this order. Equal
    // heights also let a selection change repaint single rows; different ones force a full redraw,
    // because the rows below move.
    s_.selectedRowHeight = args.selectedRowHeight.value_or(s_.rowHeight);
    s_.headerVisible = args.headerVisible.value_or(1);
    s_.gridLines = args.gridLines.value_or(0);
    s_.hotTracking = args.hotTracking.value_or(1);
    s_.displayMode = kReportMode;
    s_.cellBackAlpha = 240;
    s_.columnResize = args.columnResize.value_or(1);
    s_.headerColour = kAccent;
    s_.headerAlpha = 100;
    s_.plainHighlight = args.plainHighlight.value_or(0);
    s_.iconVerticalAlign = args.iconVerticalAlign.value_or(1);
    s_.marginX = s_.marginY = 1;
    s_.contentInset = 0;
    // A skin object that is passed but not set counts as no skin, and buttonSkinSet records which
    // case applies.
    if (args.buttonSkin && args.buttonSkin->isSet()) {
        s_.buttonSkinSet = 1;
        buttonSkin_.clear();
        buttonSkin_ = *args.buttonSkin;
    } else {
        s_.buttonSkinSet = 0;
    }
    // Without a header headerHeight is not written, so code that uses it has to look at
    // headerVisible first, as hitTest and ensureItemVisible do.
    if (s_.headerVisible != 0) s_.headerHeight = args.headerHeight.value_or(20);
    ListViewColumn first;
    first.width = args.firstColumnWidth;
    first.buttonColour = kAccent;
    first.headerSeparator = 1;
    // Replaces the whole column list: a report starts with exactly one column. Column 1 belongs to
    // the row itself, while column c from 2 on is entry c - 2 of the row's cells.
    columns_ = {first};
    s_.buttonCursor = uiLibrary().handCursor;

    const int thickness = args.scrollBarThickness.value_or(12);
    ScrollBarCreateArgs bar;
    bar.host = hostWindow;
    bar.parentIndex = index;
    bar.baseColor = ColorRef(static_cast<std::uint32_t>(args.scrollBarColour));
    bar.roundedStyle = args.scrollBarStyle.value_or(1);
    bar.arrowLength = arrowLength(args.scrollBarArrows);

    // Both bars start as copies of one set of arguments, so colour, style and arrows match and
    // only the placement differs. A list of 200 by 100 with thickness 12 puts the horizontal bar
    // at top 88 and the vertical one at left 188.
    ScrollBarCreateArgs hbar = bar;
    hbar.left = s_.contentInset;
    hbar.top = height - thickness;
    hbar.height = thickness;
    hScrollBar_->create(hbar);
    hScrollBar_->visible(0);
    hScrollBar_->setScrollHandler(s_.scrollThunk);

    ScrollBarCreateArgs vbar = bar;
    vbar.left = width - thickness;
    vbar.top = 2;
    vbar.width = thickness;
    // A bar drawn only while the mouse is over it leaves rows that do not fit without a
    // sign of them: the list's bar is drawn whenever the layout shows it.
    vbar.animatedHover = 0;
    vScrollBar_->create(vbar);
    if (s_.vScrollMode == 0) vScrollBar_->visible(0);
    vScrollBar_->setScrollHandler(s_.scrollThunk);

    relayoutReport();
    return index;
}

// ---- Base overrides -----------------------------------------------------------------------

std::intptr_t ListViewElement::auxiliaryCallback(std::intptr_t, std::intptr_t, std::intptr_t position) {
    ItemLock* lock = getLock();
    // A notification that cannot take the lock is dropped, with neither layout nor paint. Past
    // this point there is no early return, and a new one would have to call leaveLock first.
    if (tryEnterLock(lock) == 0) return 0;
    if (s_.displayMode == kIconListMode) {
        relayoutIconList();
        layoutIconItems();
        paint(9);
    } else if (isReport()) {
        // The editor is placed once, when the edit opens, and does not follow its cell. An edit
        // begun with commitOnScroll set to 1 is therefore written and closed before the rows move.
        if (s_.editCommitOnScroll == 1 && editBox_->isCreated() == 1) commitCellEdit();
        if (s_.auxiliaryRoutine != 0) {
            const int pos = static_cast<int>(position);
            // All three at 1 says nothing about the axis: the previous answer stands.
            if (!(pos == 1 && s_.hScrollPos == 1 && s_.vScrollPos == 1)) {
                // With hScrollPos at 10, a position of 10 stores 0 and a position of 25 stores 1.
                s_.lastScrollHorizontal = pos == s_.hScrollPos ? 0 : 1;
            }
            // The program's routine runs before the new layout and while the lock is held, so it
            // finds the rows where the previous layout left them.
            callRoutine(s_.auxiliaryRoutine,
                        {s_.hostWindow.raw(), position, s_.hScrollPos, s_.vScrollPos, s_.lastScrollHorizontal});
        }
        relayoutReport();
        paint(9);
    }
    leaveLock(lock);
    return 0;
}

// Lays out without a paint call of its own; redraw, repaintBuffer and the WM_SIZE case each follow
// it with the drawing they need. A display mode that is neither icon list nor report is left
// alone.
void ListViewElement::layoutForMode() {
    if (s_.displayMode == kIconListMode) {
        relayoutIconList();
        layoutIconItems();
    } else if (isReport()) {
        relayoutReport();
    }
}

void ListViewElement::redraw() {
    layoutForMode();
    if (vScrollBar_->isCreated()) vScrollBar_->redraw();
    // Icon-list mode creates only the vertical bar, hence the extra test of the mode.
    if (isReport() && hScrollBar_->isCreated()) hScrollBar_->redraw();
    paint(9);
}

std::intptr_t ListViewElement::repaintBuffer() {
    layoutForMode();
    applyRect({}, {}, {}, {}, 0, 1);
    return 0;
}

// Matches the two bars to each other and to the element's size. Each bar's length depends on
// whether the other is visible, so both must have their final visibility before this runs.
void ListViewElement::fitScrollBars() {
    ScrollBarElement& v = *vScrollBar_;
    ScrollBarElement& h = *hScrollBar_;
    if (v.isCreated() && v.visible() != 0) {
        const int barHeight = h.isCreated() && h.visible() != 0 ? h.getLocalRect().bottom : height_ - 2;
        v.move({}, 0, {}, barHeight);
        // Rows that fit get a thumb length of 0. In a list 100 high with rows of 26, three rows
        // take 78 and fit, while four take 104 and do not.
        if (s_.itemCount * s_.rowHeight <= height_) v.setThumbLength(0);
    }
    if (h.isCreated() && h.visible() != 0) {
        s_.hScrollShown = 1;
        // The horizontal bar stops 3 short of the vertical one, or of the edge if there is none: a
        // width of 200 leaves 185 beside a bar of 12, and 197 without it.
        const int reserved = v.isCreated() && v.visible() != 0 ? v.width() + 3 : 3;
        h.move({}, {}, width_ - reserved, {});
    } else {
        s_.hScrollShown = 0;
    }
}

// The class's own messages, tested in this order; the mouse and key work lives in
// listview_input.cpp.
std::optional<LRESULT> ListViewElement::onMessage(Hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY: resetState(); break;
        case WM_MOUSEMOVE: onMouseMove(wParam, lParam); break;
        case WM_MOUSEHOVER: s_.mouseInside = 1; break;
        case WM_MOUSELEAVE: onMouseLeave(); break;
        case WM_SIZE:
            // The placed flags describe the old size, so they are cleared before the layout, not
            // after it.
            s_.hScrollPlaced = s_.vScrollPlaced = 0;
            layoutForMode();
            if (vScrollBar_->isCreated()) vScrollBar_->paint(0);
            if (isReport() && hScrollBar_->isCreated()) hScrollBar_->paint(0);
            break;
        case WM_LBUTTONUP: onLeftButtonUp(lParam); break;
        case WM_LBUTTONDOWN: onLeftButtonDown(wParam, lParam); break;
        case WM_KEYDOWN: handleKeyDown(wParam); break;
        case WM_MOUSEWHEEL: onWheel(wParam); break;
        case WM_RBUTTONDOWN: callAtPoint(s_.rightButtonDownHandler, lParam); break;
        case WM_RBUTTONUP: callAtPoint(s_.rightButtonUpHandler, lParam); break;
        case WM_LBUTTONDBLCLK: onDoubleClick(lParam); break;
        case MSG_LIST_FIT_SCROLL_BARS: fitScrollBars(); break;
        case EVT_VISIBILITY_CHANGED:
            // Only becoming visible needs work; any other value leaves the layout as it is.
            if (wParam != 1) break;
            if (s_.displayMode == kIconListMode) {
                layoutIconItems();
            } else if (isReport()) {
                relayoutReport();
            }
            break;
        default: break;
    }
    // Handled or not, each message ends with the empty answer, so this method never supplies a
    // result of its own.
    return std::nullopt;
}

}  // namespace sonivex
