// ElementBase: geometry, visibility, caption, focus and redraw. Changes travel as
// messages the element sends itself (WM_MOVE, WM_SIZE, WM_SHOWWINDOW), so a class sees
// them in its own procedure before the base applies them.
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"

namespace sonivex {

using namespace platform;

namespace {

// Height goes into the high word and width into the low one: 300 by 200 gives 0x00C8012C. The mask
// keeps a negative width from spilling its sign bits over the height.
LPARAM packSize(int width, int height) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(height) << 16) | (static_cast<std::uint32_t>(width) & 0xFFFF));
}

}  // namespace

// Without a value it reads the local position. With one it sends WM_MOVE with the size unchanged:
// at width 100, left(30) sends a rectangle from 30 to 130. The fields change only when that
// message is handled.
int ElementBase::left(std::optional<int> value, std::optional<int> redrawFlag) {
    if (elementIndex_ == 0) return 0;
    if (!value) return localLeft_;
    moveSelf({*value, localTop_, *value + width_, localTop_ + height_}, redrawFlag);
    return *value;
}

int ElementBase::top(std::optional<int> value, std::optional<int> redrawFlag) {
    if (elementIndex_ == 0) return 0;
    if (!value) return localTop_;
    moveSelf({localLeft_, *value, localLeft_ + width_, *value + height_}, redrawFlag);
    // Read back after the message, so if a filter or the class stopped the move, the answer is the
    // position still in force.
    return localTop_;
}

void ElementBase::moveSelf(const Rect& local, std::optional<int> redrawFlag) {
    // An unset flag counts as 1. The result is 2 for repaint and redraw or 1 for repaint alone,
    // never 3, which the handler would take as a mere report.
    sendElementEvent(elementIndex_, hwnd_, WM_MOVE, redrawFlag.value_or(1) == 1 ? 2 : 1, putScratchRect(1, local));
}

// An element without a parent gets an empty rectangle at 0,0, so its local and host coordinates
// are the same. An unreadable answer from the parent is treated the same way.
Rect ElementBase::parentHostRect() {
    if (parentIndex_ < 1) return {};
    return readScratchRect(sendElementEvent(parentIndex_, hwnd_, MSG_ELEM_GET_HOST_RECT, 0, 0)).value_or(Rect{});
}

int ElementBase::width(std::optional<int> value, std::optional<int> redrawFlag) {
    return resize(true, value, redrawFlag);
}

int ElementBase::height(std::optional<int> value, std::optional<int> redrawFlag) {
    return resize(false, value, redrawFlag);
}

// Left and top stay fixed, and children are placed by the parent's left and top alone, so their
// host rectangles need no update here. An unchanged size returns early without message or paint.
int ElementBase::resize(bool horizontal, std::optional<int> value, std::optional<int> redrawFlag) {
    if (elementIndex_ == 0) return 0;
    int& size = horizontal ? width_ : height_;
    if (!value || *value == size) return size;
    size = *value;
    if (ElementRecord* r = record()) {
        if (horizontal) {
            r->rect.right = r->rect.left + width_;
        } else {
            r->rect.bottom = r->rect.top + height_;
        }
    }
    // Sent after the field and the record agree on the new size, because its handling paints.
    // requestRedraw() comes later so that it shows the finished paint.
    sendElementEvent(elementIndex_, hwnd_, WM_SIZE, 1, packSize(width_, height_));
    if (redrawFlag.value_or(1) == 1) requestRedraw();
    return size;
}

int ElementBase::disabled(std::optional<int> value) {
    if (elementIndex_ == 0) return 0;
    if (!value) return disabled_;
    disabled_ = *value;
    if (ElementRecord* r = record()) {
        r->disabled = *value;
        // Enabling always goes to the normal state; the visual state from before the element was
        // disabled is not kept.
        r->visualState = *value != 0 ? VISUAL_STATE_DISABLED : VISUAL_STATE_NORMAL;
    }
    paint(9);
    return disabled_;
}

// Setting records the wish in requestedVisible, then lowers show to 0 if a tab page or an ancestor
// keeps the element off the screen, and sends the outcome as WM_SHOWWINDOW. The return value is
// that outcome, so visible(1) under a hidden ancestor returns 0.
int ElementBase::visible(std::optional<int> value, std::optional<int> notify) {
    if (elementIndex_ == 0) return 0;
    if (!value) return visible_;
    HostRecord* host = hostRecord();
    ElementRecord* r = record();
    if (!host || !r) return 0;
    int show = *value;
    LPARAM flags = notify.value_or(1);
    r->requestedVisible = show;
    // On a tab page that is not shown, the element counts as visible but stays hidden
    // until the tab control shows its page.
    bool onHiddenPage = false;
    if (getElementClassCode(hwnd_, parentIndex_) == CLASS_TAB_CONTROL) {
        const LRESULT page = sendElementEvent(parentIndex_, hwnd_, EVT_GET_TAB_PAGE, 0, 0);
        // Applies only to an element being shown that is not visible yet. With page 2 open,
        // showing an element of page 3 sends a hide.
        if (page != r->tabPage && visible_ == 0 && show == 1) {
            r->requestedVisible = 1;
            onHiddenPage = true;
            show = 0;
        }
    }
    if (show == 1) {
        // Climbs by parentIndex until an index has no record; one hidden ancestor at any level is
        // enough.
        for (const ElementRecord* a = host->element(r->parentIndex); a; a = host->element(a->parentIndex)) {
            if (a->shown == 0) {
                r->selfHidden = 0;
                show = 0;
                // Sets the high word that onShowWindow reads as coming from the parent: flags 1
                // becomes 0x10001.
                flags |= 0x10000;
                break;
            }
        }
    }
    sendElementEvent(elementIndex_, hwnd_, WM_SHOWWINDOW, show, flags);
    // Must follow the message: onShowWindow compares visible_ before and after, and applying the
    // hide would overwrite a value set earlier.
    if (onHiddenPage) {
        // The hide above keeps it off the screen; it still wants to be seen with its page.
        visible_ = 1;
        r->selfHidden = 0;
    }
    return show;
}

std::string ElementBase::caption(std::optional<std::string> text, std::optional<int> redrawFlag) {
    if (text) {
        caption_ = *text;
        // The text is stored in any case, also before the element has an index, but message and
        // paint need one. A redraw flag other than 1 changes the text silently.
        if (redrawFlag.value_or(1) == 1 && elementIndex_ >= 1) {
            sendElementEvent(elementIndex_, hwnd_, MSG_ELEM_CAPTION_CHANGED, 0, 0);
            paint(9);
        }
    }
    return caption_;
}

// Applies the rectangle directly rather than by WM_MOVE, then reports it with code 3, so the
// change is not applied twice. Values not given stay as they are, and a redraw of 1 forces the
// repaint too.
void ElementBase::move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                       std::optional<int> height, std::optional<int> redraw, std::optional<int> repaint) {
    if (elementIndex_ == 0) return;
    const int redrawFlag = redraw.value_or(0);
    const int repaintFlag = redrawFlag == 1 ? 1 : repaint.value_or(0);
    applyRect(left.value_or(localLeft_), top.value_or(localTop_), width.value_or(width_), height.value_or(height_),
              redrawFlag, repaintFlag);
    // A scroll-panel parent learns of the move from this.
    sendElementEvent(elementIndex_, hwnd_, WM_MOVE, 3, putScratchRect(1, getLocalRect()));
}

// The order matters: this element is placed first, because each child asks it for its host
// rectangle, and painting waits until all children are placed.
void ElementBase::applyRect(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                            std::optional<int> height, std::optional<int> redraw, std::optional<int> repaint) {
    ElementRecord* r = record();
    if (!r) return;
    int redrawFlag = redraw.value_or(1);
    int repaintFlag = repaint.value_or(1);
    placeFromParent(left, top, width, height);
    if (redrawFlag == 1) repaintFlag = 1;
    // Every descendant recomputes its host rectangle, without painting.
    const std::vector<int> children = childIndexes_;
    // Walks a copy, since handling these messages may change childIndexes_. If this element's host
    // left goes from 50 to 80, a child at local left 10 goes from 60 to 90, and its own children
    // follow through the same code.
    for (int child : children) {
        const LRESULT local = sendElementEvent(child, hwnd_, MSG_ELEM_GET_LOCAL_RECT, 0, 0);
        if (!readScratchRect(local)) continue;
        sendElementEvent(child, hwnd_, WM_MOVE, 0, local);
    }
    // A hidden element still has its geometry and its children updated; only the painting is
    // skipped.
    if (visible_ != 0) {
        if (repaintFlag == 1) paint(0);
        if (redrawFlag == 1) requestRedraw();
    }
}

void ElementBase::redraw() { paint(9); }

// An element with a parent leaves presenting to that parent. A top-level one tells the host to
// redraw and then sends WM_PAINT, which is handled before SendMessage returns.
void ElementBase::requestRedraw() {
    if (parentIndex_ >= 1) {
        sendElementEvent(parentIndex_, hwnd_, MSG_ELEM_PRESENT, 0, 0);
        return;
    }
    sendHostEvent(hwnd_, MSG_HOST_REDRAW, 0, 0);
    SendMessage(hwnd_, WM_PAINT, 0, HOST_PAINT_FULL);
}

// Focus, like hover, is kept by the host, so it is asked each time instead of being stored here.
int ElementBase::hasFocus() {
    if (elementIndex_ == 0) return 0;
    return sendHostEvent(hwnd_, MSG_HOST_GET_FOCUS, 0, 0) == elementIndex_ ? 1 : 0;
}

int ElementBase::setFocus(std::optional<int> activate) {
    if (elementIndex_ == 0) return 0;
    const UINT code = activate.value_or(0) == 1 ? EVT_FOCUS_AND_ACTIVATE : MSG_HOST_SET_FOCUS;
    return sendHostEvent(hwnd_, code, elementIndex_, 0) == 1 ? 1 : 0;
}

int ElementBase::isHovered() {
    if (elementIndex_ == 0) return 0;
    return sendHostEvent(hwnd_, MSG_HOST_GET_HOVER, 0, 0) == elementIndex_ ? 1 : 0;
}

// Turns host coordinates into local ones, which placeFromParent() adds to the parent again: host
// left 120 in a parent at 50 becomes local 70. Width and height need no conversion.
void ElementBase::setHostBounds(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                                std::optional<int> height, std::optional<int> redrawHost) {
    if (elementIndex_ == 0) return;
    const Rect parentRect = parentHostRect();
    std::optional<int> localLeft;
    std::optional<int> localTop;
    if (left) localLeft = *left - parentRect.left;
    if (top) localTop = *top - parentRect.top;
    applyRect(localLeft, localTop, width, height, redrawHost.value_or(0) == 1 ? 1 : 0, 1);
}

}  // namespace sonivex
