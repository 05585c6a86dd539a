// ElementBase: the message procedure and the common handling of every code an element
// knows. Codes are tried group by group; the first group that knows a code acts on it.
#include <string>
#include <utility>

#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"

namespace sonivex {

using namespace platform;

namespace {

// Texts travel by address in a few codes, read only from the module's own scratch
// buffers: any other number is refused (0) and changes nothing.
template <typename Apply>
LRESULT withText(WPARAM address, Apply apply) {
    const std::optional<std::string> text = readScratchText(address);
    if (!text) return 0;
    apply(*text);
    return 1;
}

// The result points into the string itself, so it holds only while that string lives unchanged.
// Callers therefore pass members or record fields; the address of a local copy would dangle as
// soon as the handler returned.
LRESULT addressOf(const std::string& text) { return reinterpret_cast<LRESULT>(text.c_str()); }

}  // namespace

// onSetFocus both compares savedHostProc_ with this value and stores it in the window property, so
// the two uses must come from the same conversion.
WNDPROC elementDefaultProc() { return WndProcFromFunction(&DefWindowProc); }

// Runs a message through up to five stages: hook phase 0, the host's filter thunk, the class's
// onMessage, hook phase 1 and the common handleEvent. An answer from onMessage outranks the common
// handling: if it returns 5, handleEvent does not run and 5 goes back to the sender, after phase 1
// unless messageEndsHere_ was set.
LRESULT ElementBase::handleMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    callMessageHook(0, msg, wParam, lParam);
    if (HostRecord* host = hostRecord()) {
        // A filter that returns exactly 1 swallows the message: the sender gets 0, and neither the
        // class nor hook phase 1 sees it. Any other result lets the message go on.
        const Thunk filter = host->elementThunk(ElementThunk::Filter, elementIndex_);
        if (filter != 0 && callThunk(filter, {hwnd.raw(), static_cast<std::intptr_t>(msg), wParam, lParam}) == 1) {
            return 0;
        }
    }
    const std::optional<LRESULT> own = onMessage(hwnd, msg, wParam, lParam);
    // The exchange stands first so that the flag is cleared for every message, even when onMessage
    // gave no answer. With the operands swapped, a flag set without an answer would stay on and
    // cut short a later message.
    if (std::exchange(messageEndsHere_, false) && own) return *own;
    callMessageHook(1, msg, wParam, lParam);
    if (own) return *own;
    return handleEvent(hwnd, msg, wParam, lParam);
}

// Each group sets handled to true on entry and back to false in its default branch, so a group
// must be tried only while handled is false. The groups work on hwnd_, not on the window passed
// in.
LRESULT ElementBase::handleEvent(Hwnd hostWindow, UINT code, WPARAM wParam, LPARAM lParam) {
    if (hostIndex_ < 1) refreshHostIndex();
    bool handled = false;
    LRESULT result = handleWindowMessage(code, wParam, lParam, handled);
    if (!handled) result = handleRecordCode(code, wParam, lParam, handled);
    if (!handled) result = handlePropertyCode(code, wParam, lParam, handled);
    if (!handled) {
        if (code == EVT_DRAW_HOOK) {
            if (wParam == 0) return getDrawHook(static_cast<int>(lParam));
            // For this code the window argument carries a flag, not a window: it is only compared
            // with kPassDrawHookOn. A zero wParam reads the hook chosen by lParam instead of
            // setting one.
            setDrawHook(wParam, lParam == 1 ? 1 : 0, hostWindow.raw() == kPassDrawHookOn);
            return 1;
        }
        result = handleObjectCode(code, wParam, lParam, handled);
    }
    // A code that no group knows answers 1, not the 0 its default branches return, so a sender
    // cannot tell an unknown code from a setter that succeeded.
    return handled ? result : 1;
}

LRESULT ElementBase::handleWindowMessage(UINT code, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = true;
    const std::intptr_t window = hwnd_.raw();
    const std::intptr_t self = elementIndex_;
    switch (code) {
        case WM_DESTROY:
            onDestroyMessage();
            return 1;
        case WM_MOVE:
            // wParam tells how far the move goes. 3 only reports a move already applied, so
            // nothing is placed again; 2 repaints and redraws; 0 and 4 place the element without
            // either; other values, such as 1, repaint only. move() sends 3 after its own
            // applyRect, and moveSelf() sends 1 or 2.
            if (wParam == 3) {
                if (parentIndex_ >= 1 && getElementClassCode(hwnd_, parentIndex_) == CLASS_SCROLL_PANEL) {
                    sendElementEvent(parentIndex_, hwnd_, MSG_ELEM_CHILD_MOVED, elementIndex_, lParam);
                }
            } else if (const std::optional<Rect> r = readScratchRect(lParam)) {
                applyRect(r->left, r->top, r->width(), r->height(), wParam == 2 ? 1 : 0,
                          wParam != 0 && wParam != 4 ? 1 : 0);
            } else {
                // An unreadable rectangle does not cancel the move. With all four values unset the
                // element keeps its local position and size, but its host rectangle is worked out
                // again from the parent.
                applyRect({}, {}, {}, {}, wParam == 2 ? 1 : 0, wParam != 0 && wParam != 4 ? 1 : 0);
            }
            return 1;
        case WM_SIZE:
        case WM_PAINT:
            paint(0);
            return 1;
        case WM_SHOWWINDOW:
            onShowWindow(wParam, lParam);
            return 1;
        case WM_SETFOCUS:
            onSetFocus(hwnd_);
            raiseHandler(EVENT_FOCUS, {window, self});
            return 1;
        case WM_KILLFOCUS:
            // Puts back the procedure that onSetFocus may have replaced with the default one while
            // a child window held the focus.
            if (savedHostProc_ != 0) SetProp(hwnd_, prop::Fc_hProc, savedHostProc_);
            raiseHandler(EVENT_FOCUS_LOST, {window, self});
            // The class is looked up after the focus-lost handler has run, and only class codes 3
            // and 4 are repainted here.
            if (const int cls = getElementClassCode(hwnd_, elementIndex_); cls == 3 || cls == 4) paint(9);
            return 1;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // The handler's own result becomes the answer to the key message; 1 is returned when
            // there is no result.
            return raiseHandler(EVENT_KEY_DOWN, {window, self, wParam, modifierBits()}).value_or(1);
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return raiseHandler(EVENT_KEY_UP, {window, self, wParam, modifierBits()}).value_or(1);
        case WM_MOUSEWHEEL:
            // The same code goes on to the parent, which applies its own wheelToParent_ if it
            // handles the message here, so a wheel turn can climb several levels. The answer is 1
            // whether or not it was passed on.
            if (wheelToParent_ == 1 && parentIndex_ >= 1) sendElementEvent(parentIndex_, hwnd_, code, wParam, lParam);
            return 1;
        case WM_MOUSEHOVER:
            onMouseHover(hwnd_);
            raiseHandler(EVENT_MOUSE_ENTER, {window, self});
            return 1;
        case WM_MOUSELEAVE:
            // Undoes the class cursor set by onMouseHover. When the property holds nothing, the
            // cursor is left as it is.
            if (const std::intptr_t classCursor = GetProp(hwnd_, prop::Ck_YGbzz)) {
                SetClassLong(hwnd_, GCL_HCURSOR, classCursor);
            }
            raiseHandler(EVENT_MOUSE_LEAVE, {window, self});
            return 1;
        default:
            handled = false;
            return 0;
    }
}

// The handler is raised first, while elementIndex_ and the cursor still exist. destroying_ covers
// the time until teardown() ends, so a WM_DESTROY sent from inside the handler returns at once.
void ElementBase::onDestroyMessage() {
    // Once per creation: a second WM_DESTROY (the destroy code sends two) finds the
    // element torn down and does nothing.
    if (elementIndex_ == 0 || destroying_) return;
    destroying_ = true;
    raiseHandler(EVENT_DESTROYED, {hwnd_.raw(), elementIndex_});
    if (cursor_) DestroyCursor(cursor_);
    // Emptied straight after DestroyCursor so that teardown and later codes do not meet a handle
    // that no longer exists.
    cursor_ = Hcursor();
    teardown();
    destroying_ = false;
}

// lParam holds two flags: the low word asks for the change to be presented, the high word says
// that an ancestor causes it. For example 0x10001, which visible() sends for an element under a
// hidden ancestor, gives present 1 and fromParent 1.
void ElementBase::onShowWindow(WPARAM wParam, LPARAM lParam) {
    const int present = LOWORD(lParam) == 1 ? 1 : 0;
    const int fromParent = HIWORD(lParam) == 1 ? 1 : 0;
    // Read before applyVisibility, because both tests below compare the state before the change
    // with the state after it.
    const int old = visible();
    applyVisibility(wParam == 1 ? 1 : 0, present, fromParent);
    // Just hidden, the element draws nothing, and not every kind presents the paint it
    // skips: the area it leaves is shown without it.
    if (old != 0 && visible_ == 0 && present == 1) this->present();
    // Listeners (lists, scroll bars, tabs) hear of every change of the element's
    // visibility, whether or not it is presented at once.
    if (old != visible_) sendElementEvent(elementIndex_, hwnd_, EVT_VISIBILITY_CHANGED, wParam, lParam);
}

void ElementBase::onSetFocus(Hwnd window) {
    // While a child window of the host has the keyboard focus, the host passes what it
    // does not handle to the default procedure instead of its saved one.
    const Hwnd focus = GetFocus();
    // Only a direct child window of the host counts. If the saved procedure already is the default
    // one, there is nothing to replace.
    if (savedHostProc_ != elementDefaultProc() && window != focus && focus && GetParent(focus) == window) {
        SetProp(window, prop::Fc_hProc, elementDefaultProc());
    }
    // The focus is asked for again and moved only when it is elsewhere, so a host that already has
    // it gets no needless SetFocus.
    if (GetFocus() != window) SetFocus(window);
    SetForegroundWindow(window);
}

// The host is asked first, and any answer but 0 keeps the present cursor. SetClassLong changes the
// window class, so the cursor applies to every window of that class until WM_MOUSELEAVE puts the
// earlier one back.
void ElementBase::onMouseHover(Hwnd window) {
    if (!cursor_) return;
    if (sendHostEvent(window, EVT_CURSOR_QUERY, 0, 0) == 0) SetClassLong(window, GCL_HCURSOR, cursor_.raw());
}

// Brings the element's own fields in line with the record, as getFont() requests through
// EVT_FONT_REFRESH after filling the record from the store. An empty face or a size below 1 keeps
// the element's present value; style, colours and glow are copied whatever they hold. With a
// record of no face and size 14, the element keeps its face and takes 14.
void ElementBase::refreshFontFromRecord() {
    if (hostIndex_ < 1 || hostIndex_ > hostTable().count()) refreshHostIndex();
    const ElementRecord* r = record();
    if (!r) return;
    const FontSpec& font = r->font;
    if (!font.face.empty()) fontFace_ = font.face;
    if (font.size > 0) fontSize_ = font.size;
    fontColour_ = font.colour;
    fontStyle_ = font.style;
    fontGlow_ = font.glow;
    fontGlowColour_ = font.glowColour;
    fontGlowRadius_ = font.glowRadius;
    // Sent last, so a class that reacts to it already reads the new font fields.
    sendElementEvent(elementIndex_, hwnd_, MSG_ELEM_FONT_CHANGED, 0, 0);
}

// Rectangles are answered by way of the scratch slot kRectReturn, shared by both rectangle codes.
// A sender should read the result at once, as parentHostRect() does, before another query uses the
// slot.
LRESULT ElementBase::handleRecordCode(UINT code, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = true;
    switch (code) {
        case MSG_ELEM_SET_BACKGROUND: setBackground(static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam)); return 1;
        case MSG_ELEM_GET_BACK_COLOR: return backColor();
        case MSG_ELEM_GET_BACK_ALPHA: return backAlpha_;
        case MSG_ELEM_ADD_CHILD: addChild(static_cast<int>(wParam)); return 1;
        case MSG_ELEM_GET_HOST_RECT: return putScratchRect(kRectReturn, getHostRect());
        case MSG_ELEM_IS_VISIBLE: return getVisibleFlag() != 0 ? 1 : 0;
        case MSG_ELEM_REMOVE_CHILD: removeChild(static_cast<int>(wParam)); return 1;
        case MSG_ELEM_GET_LOCAL_RECT: return putScratchRect(kRectReturn, getLocalRect());
        case MSG_ELEM_PRESENT: present(); return 1;
        case MSG_ELEM_CAPTION_CHANGED: cancelAnimation(0); return 1;
        case MSG_ELEM_GET_WIDTH: return width();
        case MSG_ELEM_GET_HEIGHT: return height();
        case MSG_ELEM_DESTROY: {
            const int self = elementIndex_;
            const Hwnd host = hwnd_;
            sendElementEvent(self, host, WM_DESTROY, 0, 0);
            destroyElement();  // finds the element torn down: nothing more happens
            return 1;
        }
        // The answer is the address of the first index, without a count. It points into
        // childListBuffer_, so it lasts only until the next query refills that buffer.
        case MSG_ELEM_GET_CHILDREN:
            getChildren(childListBuffer_);
            return reinterpret_cast<LRESULT>(childListBuffer_.data());
        // Redraw is left unset here, which move() takes as 0, while MSG_ELEM_MOVE below passes 1.
        // A changed size still reaches paint through the WM_SIZE that placeFromParent() sends.
        case MSG_ELEM_RESIZE: move({}, {}, static_cast<int>(wParam), static_cast<int>(lParam)); return 1;
        case MSG_ELEM_MOVE: move(static_cast<int>(wParam), static_cast<int>(lParam), {}, {}, 1); return 1;
        default: handled = false; return 0;
    }
}

// Texts come in through withText, which answers 0 and changes nothing for an address it cannot
// read. For the spare fields a missing record makes the getters answer 0, while the setters store
// nothing and still answer 1.
LRESULT ElementBase::handlePropertyCode(UINT code, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = true;
    ElementRecord* r = record();
    switch (code) {
        case EVT_IS_CREATED: return isCreated();
        case EVT_SET_CAPTION: return withText(wParam, [&](const std::string& t) { caption(t); });
        case EVT_SET_BACK_COLOR: backColor(static_cast<std::int32_t>(wParam), 1); return 1;
        case EVT_SET_CURSOR: setCursorFromFile(static_cast<int>(wParam)); return 1;
        // The caption is copied to a buffer of its own, so the text a sender holds does not change
        // when caption_ does. It lasts until the next EVT_GET_CAPTION.
        case EVT_GET_CAPTION: captionBuffer_ = caption_; return addressOf(captionBuffer_);
        case EVT_SET_VISIBLE: visible(wParam != 0 ? 1 : 0, 1); return 1;
        case EVT_GET_TAG: tagBuffer_ = tagText(); return addressOf(tagBuffer_);
        case EVT_SET_TAG: return withText(wParam, [&](const std::string& t) { tagText(t); });
        case EVT_SET_SPARE_VALUE: if (r) r->spareValue = static_cast<std::int32_t>(wParam); return 1;
        case EVT_GET_SPARE_VALUE: return r ? r->spareValue : 0;
        case EVT_GET_CURSOR: return cursor_.raw();
        // Unlike the caption, this address points straight into the record, so it is valid only
        // until the text is set again or the record goes away.
        case EVT_GET_SPARE_TEXT1: return r ? addressOf(r->spareText1) : 0;
        case EVT_SET_SPARE_TEXT1: return withText(wParam, [&](const std::string& t) { if (r) r->spareText1 = t; });
        case EVT_SET_BACK_ALPHA: backAlpha(static_cast<std::int32_t>(wParam)); return 1;
        case EVT_CLASS_TEXT:
            // lParam chooses the direction: non-zero reads the text and ignores wParam, zero
            // stores the text found at wParam.
            if (lParam != 0) return addressOf(classCodeText_);
            return withText(wParam, [&](const std::string& t) { classCodeText_ = t; });
        case EVT_GET_SPARE_TEXT2: return r ? addressOf(r->spareText2) : 0;
        case EVT_SET_SPARE_TEXT2: return withText(wParam, [&](const std::string& t) { if (r) r->spareText2 = t; });
        case EVT_GET_SPARE_TEXT3: return r ? addressOf(r->spareText3) : 0;
        case EVT_SET_SPARE_TEXT3: return withText(wParam, [&](const std::string& t) { if (r) r->spareText3 = t; });
        case EVT_SET_TOP_HEIGHT: move({}, static_cast<int>(wParam), {}, static_cast<int>(lParam)); return 1;
        case EVT_SET_LEFT_WIDTH: move(static_cast<int>(wParam), {}, static_cast<int>(lParam)); return 1;
        case EVT_SET_HEIGHT: move({}, {}, {}, static_cast<int>(wParam)); return 1;
        case EVT_SET_WIDTH: move({}, {}, static_cast<int>(wParam)); return 1;
        case EVT_REDRAW_STATE: redraw(); return 1;
        // Redraws only when lParam is 1. EVT_SET_TOP has no such choice and takes the default of
        // top(), which is to redraw.
        case EVT_SET_LEFT: left(static_cast<int>(wParam), lParam == 1 ? 1 : 0); return 1;
        case EVT_SET_TOP: top(static_cast<int>(wParam)); return 1;
        case EVT_IS_SHOWN: return visible() == 1 ? 1 : 0;
        case EVT_GET_BACK_COLOR: return backColor();
        case EVT_GET_BACK_ALPHA: return backAlpha();
        case EVT_GET_LEFT: return left();
        case EVT_GET_TOP: return top();
        case EVT_SET_CURSOR_FILE: return withText(wParam, [&](const std::string& t) { setCursorFromFile({}, t); });
        default: handled = false; return 0;
    }
}

LRESULT ElementBase::handleObjectCode(UINT code, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = true;
    switch (code) {
        case EVT_GET_HANDLER: return getEventHandler(static_cast<int>(wParam));
        case EVT_APPLY_VISIBILITY:
            // Goes straight to applyVisibility, past the tab page and ancestor checks that
            // visible() makes and without updating requestedVisible. Nothing happens when the
            // state already matches.
            if (visible() != (wParam == 1 ? 1 : 0)) applyVisibility(wParam == 1 ? 1 : 0, 1, 0);
            return 1;
        case EVT_SET_WHEEL_TO_PARENT: wheelToParent_ = wParam != 0 ? 1 : 0; return 1;
        case EVT_OPTION_FIRST:
            // lParam 1 reads the option; any other lParam writes it, and only wParam 1 switches it
            // on.
            if (lParam == 1) return optionPair_[0] != 0 ? 1 : 0;
            optionPair_[0] = wParam == 1 ? 1 : 0;
            return 1;
        case EVT_SET_FOCUS: setFocus(wParam == 1 ? 1 : 0); return 1;
        case EVT_GET_OPTION_SECOND: return optionPair_[1] != 0 ? 1 : 0;
        case EVT_MAKE_THUNK:
        case EVT_MAKE_THUNK2: return makeOwnMethodThunk(static_cast<int>(wParam), static_cast<int>(lParam));
        case EVT_GET_OBJECT_POINTER:
        case EVT_GET_VARIABLE_ADDRESS:
        case EVT_GET_OBJECT_ADDRESS:
        case EVT_GET_SELF_ADDRESS: return getObjectPointer();
        // These four codes take host coordinates, which setHostBounds() turns into local ones. The
        // sides not given keep their present values.
        case EVT_SET_HOST_LEFT: setHostBounds(static_cast<int>(wParam), {}, {}, {}, lParam != 0); return 1;
        case EVT_SET_HOST_TOP: setHostBounds({}, static_cast<int>(wParam), {}, {}, lParam != 0); return 1;
        case EVT_SET_HOST_WIDTH: setHostBounds({}, {}, static_cast<int>(wParam), {}, lParam != 0); return 1;
        case EVT_SET_HOST_HEIGHT: setHostBounds({}, {}, {}, static_cast<int>(wParam), lParam != 0); return 1;
        // With no bounds given, this only recomputes the host rectangle from the parent.
        // setBounds() sends it to each child with 0 and 1, so the whole subtree follows without a
        // redraw at every level.
        case EVT_SET_HOST_FLAGS: setBounds({}, {}, {}, {}, wParam != 0 ? 1 : 0, lParam != 0 ? 1 : 0); return 1;
        case EVT_CREATE_BUFFER: return createBuffer().raw();
        case EVT_FONT_REFRESH: refreshFontFromRecord(); return 1;
        case EVT_PRESENT: present(); return 1;
        case EVT_GET_ZORDER: return getZOrderPosition();
        case EVT_BLEND_TO_DC: return blendToDc(Hdc(wParam), static_cast<int>(lParam));
        case EVT_VALUE:
            // wParam 0 reads the value as 0 or 1; any other wParam stores lParam as 0 or 1 and
            // repaints.
            if (wParam == 0) return getValue() != 0 ? 1 : 0;
            setValue(lParam != 0 ? 1 : 0);
            redraw();
            return 1;
        case EVT_APPLY_CURSOR: SetClassLong(hwnd_, GCL_HCURSOR, cursor_.raw()); return 1;
        default: handled = false; return 0;
    }
}

}  // namespace sonivex
