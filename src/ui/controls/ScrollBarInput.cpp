// Scroll bars: the message procedure, presses, the auto-repeat timer and hover.
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/ScrollBar.h"
#include "ui/core/ElementCursor.h"
#include "ui/core/Events.h"
#include "ui/core/HostEvents.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowUtils.h"

namespace sonivex {

using namespace platform;

namespace {

// A held arrow or track press acts at once, again after the first delay, then at the
// repeat interval until the button comes up.
constexpr int kFirstRepeatMs = 150;
constexpr int kRepeatMs = 10;

}  // namespace

// Every case ends at the nullopt below, so the bar reacts to messages but never supplies a result
// of its own.
std::optional<LRESULT> ScrollBarElement::onMessage(Hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY:
            stopRepeat();
            resetState();
            break;
        // Only the parts are laid out again; the thumb keeps its start along the bar until
        // layoutThumb runs.
        case WM_SIZE: layoutParts(); break;
        case WM_MOUSEMOVE:
            // Both tests are needed: WM_MOUSELEAVE clears buttonDown_ but leaves repeatAction_,
            // and the next move must then count as hover. During a drag the hover test is skipped,
            // so the thumb stays highlighted when the mouse strays off it.
            if (repeatAction_ == ScrollAction::ThumbDrag && buttonDown_ != 0) {
                performScrollAction(lParam, ScrollAction::ThumbDrag);
            } else {
                setHotPart(hitTestHostPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            }
            break;
        case WM_MOUSELEAVE:
            buttonDown_ = 0;
            setHotPart(ScrollPart::None);
            break;
        case WM_LBUTTONDOWN: onButtonDown(lParam); break;
        case WM_LBUTTONUP: onButtonUp(); break;
        case WM_CAPTURECHANGED:
            // Concerns only arrow and track presses, as a thumb drag runs no timer. The capture
            // check leaves the press alone if the bar still holds the capture when the message
            // arrives.
            if (repeatTimer_ != 0 && !holdsCapture()) abandonPress();
            break;
        case WM_MOUSEWHEEL:
            if (!vertical_) break;
            // The wheel's delta is the signed high word; a delta of 0 scrolls forward.
            performScrollAction(static_cast<std::int16_t>(HIWORD(wParam)) > 0 ? 0 : 1, ScrollAction::Wheel);
            break;
        case EVT_VISIBILITY_CHANGED:
            // Only becoming visible is passed on, and only by a bar that sits inside another
            // element.
            if (wParam == 1 && parentIndex_ > 0) sendElementEvent(parentIndex_, hostWindow_, EVT_VISIBILITY_CHANGED, 1, 0);
            break;
        default: break;
    }
    return std::nullopt;
}

void ScrollBarElement::onButtonDown(LPARAM lParam) {
    buttonDown_ = 1;
    if (animatedHover_ != 0) cancelAnimation();
    const ScrollPart part = hitTestHostPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (part) {
        case ScrollPart::Thumb:
            // Pressing the thumb changes no position; it only notes where the mouse is, so that
            // dragThumb can measure from there.
            beginThumbDrag(lParam);
            repeatAction_ = ScrollAction::ThumbDrag;
            takeCapture();
            break;
        case ScrollPart::BackArrow:
        case ScrollPart::ForwardArrow:
            repeatAction_ = part == ScrollPart::BackArrow ? ScrollAction::LineBack : ScrollAction::LineForward;
            takeCapture();
            performScrollAction(0, repeatAction_);
            // Started after the first step, so the time its scroll handler takes does not eat into
            // the first delay.
            restartRepeat(kFirstRepeatMs);
            break;
        case ScrollPart::Track: {
            takeCapture();
            repeatAction_ = ScrollAction::Page;
            const double fromThumb = double(localAlong(lParam)) - thumbStart();
            // The thumb is hit-tested before the track, so a track press lies before its start or
            // past its end. For a thumb from 33 to 63, a press at 70 pages forward and one at 20
            // pages back. The direction is kept for the repeats and does not turn round when the
            // thumb passes the mouse.
            pageForward_ = fromThumb >= -1e-7 ? 1 : 0;
            performScrollAction(pageForward_, ScrollAction::Page);
            restartRepeat(kFirstRepeatMs);
            break;
        }
        case ScrollPart::None: repeatAction_ = ScrollAction::None; break;
    }
}

void ScrollBarElement::onButtonUp() {
    // Runs before the press state is cleared, so the handler still sees buttonDown() and
    // repeatAction() as they were during the press.
    if (vertical_ && mouseUpHandler_ != 0) callRoutine(mouseUpHandler_, {hostWindow_.raw(), elementIndex_});
    buttonDown_ = 0;
    repeatAction_ = ScrollAction::None;
    releaseCapture();
    stopRepeat();
    paint(9);
}

void ScrollBarElement::abandonPress() {
    // The timer id is zeroed before the capture is released, so a WM_CAPTURECHANGED caused by the
    // release cannot lead back in here.
    stopRepeat();
    buttonDown_ = 0;
    repeatAction_ = ScrollAction::None;
    releaseCapture();
    paint(9);
}

void ScrollBarElement::takeCapture() { takeElementCapture(hostWindow_, elementIndex_); }

void ScrollBarElement::releaseCapture() { releaseElementCapture(hostWindow_, elementIndex_); }

bool ScrollBarElement::holdsCapture() const { return holdsElementCapture(hostWindow_, elementIndex_); }

void ScrollBarElement::restartRepeat(int intervalMs) {
    // Stopping the old timer first keeps it to one timer per bar, whose id is the one onTimer
    // compares with.
    stopRepeat();
    repeatTimer_ = startTimer(intervalMs);
}

void ScrollBarElement::stopRepeat() {
    if (repeatTimer_ != 0) stopTimer(repeatTimer_);
    repeatTimer_ = 0;
}

std::intptr_t ScrollBarElement::onTimer(Hwnd, UINT, std::intptr_t id, DWORD) {
    if (id != repeatTimer_) {
        // A tick from a timer that is no longer the current one ends that timer and scrolls
        // nothing.
        stopTimer(id);
        return 0;
    }
    // A press whose capture went to another window or element never sees its button-up:
    // it would otherwise repeat for ever.
    if (!holdsCapture()) {
        abandonPress();
        return 0;
    }
    // The timer is stopped during the step and started afresh afterwards, so ticks cannot pile up
    // or nest while a slow scroll handler runs. From here on the short interval applies.
    stopRepeat();
    // After the mouse has left, the timer keeps running without scrolling, until the button comes
    // up or the capture is lost.
    if (buttonDown_ != 0) {
        if (repeatAction_ == ScrollAction::LineBack || repeatAction_ == ScrollAction::LineForward) {
            performScrollAction(0, repeatAction_);
        } else if (repeatAction_ == ScrollAction::Page) {
            performScrollAction(pageForward_, ScrollAction::Page);
        }
    }
    repeatTimer_ = startTimer(kRepeatMs);
    return 0;
}

void ScrollBarElement::setHotPart(ScrollPart part) {
    // The track looks the same hovered or not, so moves that stay on it need no repaint.
    if (part == previousHotPart_ && part == ScrollPart::Track) return;
    hotPart_ = part;
    if (animatedHover_ != 0) {
        paintAnimated();
    } else {
        paint(9);
    }
    previousHotPart_ = part;
}

}  // namespace sonivex
