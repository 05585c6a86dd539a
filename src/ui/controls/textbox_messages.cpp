// The box's message procedure and its two timers: mouse placing and selecting, focus and
// hover, keys and characters under the maximum length, the wheel, the input method's
// committed text and composition window, and the library's text and edit codes.
#include <algorithm>
#include <cmath>

#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/HostEvents.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/WindowUtils.h"

namespace sonivex {

using namespace platform;

std::optional<LRESULT> TextBoxElement::onMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int x = toLocalX(GET_X_LPARAM(lParam)), y = toLocalY(GET_Y_LPARAM(lParam));
    switch (msg) {
        case WM_IME_COMPOSITION: onImeComposition(hwnd, wParam, lParam); break;
        case WM_DESTROY: resetState(); break;
        case WM_MOUSEMOVE:
            if (mouseSelecting_) onMouseMove(x, y);
            break;
        case WM_LBUTTONDOWN: onButtonDown(x, y); break;
        case WM_LBUTTONUP: onButtonUp(x, y); break;
        case WM_LBUTTONDBLCLK:
            clearCursorElement(hwnd);
            mouseSelecting_ = 0;
            stopCaretBlink();
            break;
        case WM_MOUSEHOVER:
            hovered_ = 1;
            repaint();
            break;
        case WM_MOUSELEAVE:
            mouseSelecting_ = hovered_ = 0;
            clearCursorElement(hwnd);
            captureMouse(Hwnd());
            repaint();
            break;
        case WM_KEYDOWN: onKeyDown(static_cast<int>(wParam)); break;
        case WM_CHAR:
        case WM_IME_CHAR: {
            const std::optional<LRESULT> typed = onTypedChar(static_cast<int>(wParam), lParam);
            if (typed) endMessageHere();
            return typed;
        }
        case WM_SIZE: relayout(); break;
        case WM_SETFOCUS:
            imeSpot_ = {-1, -1};  // another box may have told the input method its caret since
            placeCaret(caretPara_, caretLine_, caretColumn_);
            repaint();
            // A click gives the focus with 1 and starts the blink itself.
            if (wParam == 0) startCaretBlink();
            break;
        case WM_KILLFOCUS:
            stopCaretBlink();
            repaint();
            break;
        case WM_MOUSEWHEEL: onWheel(wParam); break;
        default: return onLibraryCode(msg, wParam);
    }
    return std::nullopt;
}

std::optional<LRESULT> TextBoxElement::onLibraryCode(UINT code, WPARAM wParam) {
    const bool readOnly = inputMode_ == TEXT_MODE_READ_ONLY;
    switch (code) {
        case MSG_ELEM_FONT_CHANGED:
            relayout();
            scrollBar_->redraw();
            break;
        case EVT_SET_TEXT:
            if (const std::optional<std::string> text = readScratchText(wParam)) caption(*text);
            return 1;
        case EVT_GET_TEXT:
            // The element owns the copy until the next request or its end.
            captionBuffer_ = text();
            endMessageHere();
            return reinterpret_cast<LRESULT>(copyTextBuffer(captionBuffer_));
        case EVT_COPY: copyToClipboard(); break;
        case EVT_CUT: cut(); break;
        case EVT_PASTE: paste(); break;
        case EVT_SELECT_ALL: selectAll(); break;
        case EVT_DELETE_SELECTION:
            if (!readOnly) deleteSelection(1);
            break;
        default: break;
    }
    return std::nullopt;
}

// As countChars would count the whole text (a line break is CR and LF), without
// building it.
int TextBoxElement::heldChars() {
    const int held = inputMode_ == TEXT_MODE_PASSWORD ? static_cast<int>(passwordText_.size())
                                                      : charCount() + 2 * (paragraphCount() - 1);
    return held + countChars(pendingText_);
}

// At the maximum length a character only replaces a selection. The typing queue counts
// with the text, so that a burst of queued characters cannot pass the limit either.
std::optional<LRESULT> TextBoxElement::onTypedChar(int code, std::intptr_t lParam) {
    // Enter in a multi-line box brings a line break, which counts two.
    const int size = multiLine_ && (code == 13 || code == 10) ? 2 : 1;
    if (maxLength_ == 0 || heldChars() + size <= maxLength_ || !selectedText().empty()) return onChar(code, lParam);
    return std::nullopt;
}

int TextBoxElement::hitTestClamped(int x, int y, TextPlace& out) const {
    TextPlace hit;
    int result = hitTest(x, y, hit);
    if (result < 0) {
        const TextLine* last = line(lastVisiblePara_, lastVisibleLine_);
        const platform::Rect lastRect = last ? lineRect(lastVisiblePara_, lastVisibleLine_) : platform::Rect{};
        if (last && y > lastRect.bottom) result = hitTest(x, lastRect.bottom, hit);
    }
    // A hit past the last paragraph names no place.
    if (result < 0 || hit.para < 1) return -1;
    out = hit;
    return 0;
}

void TextBoxElement::onButtonDown(int x, int y) {
    const platform::Rect& r = textRect_;
    auto inside = [&r](int px, int py) { return r.left <= px && px <= r.right && r.top <= py && py <= r.bottom; };
    if (!inside(x, y) && x <= r.left) x = r.left;
    if (!inside(x, y)) {
        caretPara_ = caretLine_ = 1;
        caretColumn_ = 0;
        placeCaret(caretPara_, caretLine_, caretColumn_);
        startCaretBlink();
        return;
    }
    mouseSelecting_ = 1;
    if (selection_.exists()) {
        selection_ = {};
        repaint();
    }
    TextPlace hit;
    if (hitTestClamped(x, y, hit) >= 0) {
        setCaretPlace(hit);
        placeCaret(hit.para, hit.line, hit.column);
    }
    startCaretBlink();
    // The host keeps sending the mouse here while the button is held.
    setCursorElement(getHwnd(), getIndex(), 0);
}

void TextBoxElement::onButtonUp(int x, int y) {
    clearCursorElement(getHwnd());
    TextPlace hit;
    if (hitTestClamped(x, y, hit) >= 0 && selection_.exists()) setCaretPlace(hit);
    mouseSelecting_ = 0;
}

void TextBoxElement::onMouseMove(int x, int y) {
    TextPlace hit;
    if (hitTestClamped(x, y, hit) >= 0) selectFromCaret(hit.para, hit.line, hit.column);
}

void TextBoxElement::onWheel(WPARAM wParam) {
    // Towards the user (a delta not above 0) scrolls towards the end.
    const int forward = static_cast<std::int16_t>(HIWORD(wParam)) <= 0 ? 1 : 0;
    if (wheelHandler_)
        callRoutine(wheelHandler_, {getHwnd().raw(), getIndex(), scrollPosition(), scrollBar_->getMaximum(), forward});
    scrollBar_->performScrollAction(forward, ScrollAction::Wheel);
}

void TextBoxElement::placeCompositionWindow(Hwnd hwnd) {
    const Himc context = ImmGetContext(hwnd);
    if (!context) return;
    COMPOSITIONFORM form;
    ImmGetCompositionWindow(context, &form);
    if (!(form.dwStyle & CFS_FORCE_POSITION)) {
        const platform::Rect host = getHostRect();
        form.dwStyle = CFS_POINT;
        form.ptCurrentPos = {static_cast<int>(std::trunc(host.left + caretPoint_.x)),
                             static_cast<int>(std::trunc(host.top + caretPoint_.y))};
        ImmSetCompositionWindow(context, &form);
        // The candidates go below the caret's line, never over the text.
        CANDIDATEFORM candidates;
        candidates.dwStyle = CFS_EXCLUDE;
        candidates.ptCurrentPos = form.ptCurrentPos;
        candidates.rcArea = {form.ptCurrentPos.x, form.ptCurrentPos.y, form.ptCurrentPos.x + 1,
                             form.ptCurrentPos.y + caretHeight_};
        ImmSetCandidateWindow(context, &candidates);
        imeSpot_ = form.ptCurrentPos;
    }
    ImmReleaseContext(hwnd, context);
}

// The desktop's input method opens its candidate window where it was last told; it is
// told again whenever the caret of the focused box shows somewhere new.
void TextBoxElement::followCaretWithInputMethod() {
    if (!caretShown_ || !record() || !hasFocus()) return;
    const platform::Rect host = getHostRect();
    const platform::Point spot{static_cast<int>(std::trunc(host.left + caretPoint_.x)),
                               static_cast<int>(std::trunc(host.top + caretPoint_.y))};
    if (spot != imeSpot_) placeCompositionWindow(getHwnd());
}

void TextBoxElement::onImeComposition(Hwnd hwnd, WPARAM, LPARAM lParam) {
    placeCompositionWindow(hwnd);
    // Any report that carries the result inserts it, whatever else it carries.
    if (!(lParam & GCS_RESULTSTR)) return;
    const Himc context = ImmGetContext(hwnd);
    if (!context) return;
    const long length = ImmGetCompositionString(context, GCS_RESULTSTR, nullptr, 0);
    if (length > 0) {
        std::string result(static_cast<std::size_t>(length), ' ');
        const long copied = ImmGetCompositionString(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(length));
        result.resize(static_cast<std::size_t>(std::clamp(copied, 0L, length)));
        insertComposed(result);
    }
    ImmReleaseContext(hwnd, context);
}

void TextBoxElement::insertComposed(const std::string& composed) {
    if (inputMode_ == TEXT_MODE_READ_ONLY || isDisabled()) return;
    // The text goes in as it was composed, spaces included; a commit the box takes
    // nothing of leaves the selection alone.
    std::u16string wide = breaksAsInserted(toWide(filteredForMode(composed)));
    if (wide.empty()) return;
    deleteSelection(0);
    if (fitToMaxLength(wide) && !wide.empty()) insertText(fromWide(wide));
    showCaret();
    repaint();
}

bool TextBoxElement::fitToMaxLength(std::u16string& wide) {
    wide = breaksAsInserted(wide);
    if (maxLength_ <= 0) return true;
    const int held = heldChars();
    if (held >= maxLength_) {
        wide.clear();
        return false;
    }
    if (held + static_cast<int>(wide.size()) > maxLength_) {
        wide.resize(static_cast<std::size_t>(maxLength_ - held));
        if (!wide.empty() && wide.back() == u'\r') wide.pop_back();  // a break does not fit
    }
    return true;
}

std::intptr_t TextBoxElement::onTimer(Hwnd, UINT, std::intptr_t id, DWORD) {
    if (id == 0) return 0;
    if (!hasFocus()) {
        if (caretTimerId_ || caretShown_) stopCaretBlink();
        // Queued characters still go in without the focus: nothing typed is held back
        // until the focus returns (or lost when the box goes first).
        if (id != typingTimerId_) return 0;
    }
    if (id == caretTimerId_) {
        caretShown_ = caretShown_ ? 0 : 1;
        drawCaret();
    } else if (id == typingTimerId_) {
        // A character queued since the last tick holds the queue back one more tick, so a
        // burst goes in as one insertion.
        if (typingBusy_ == 0) {
            if (pendingText_.empty()) {
                stopTimer(typingTimerId_);
                typingTimerId_ = 0;
            } else {
                flushPendingText();
            }
        }
        typingBusy_ = 0;
    }
    return 0;
}

}  // namespace sonivex
