// The message dialog while and after it shows: button presses (by the mouse, or Enter,
// Space and Esc) that answer the style's result and close the window, the countdown that
// can press a button by itself, the clean-up when the window closes, and rebuilding a
// button in another look.
#include <cmath>

#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"
#include "ui/core/Events.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

void MessageDialog::pressButtonNumber(int n) {
    const DialogButtonSet& set = buttonSetOf(style_);
    // A style without such a button answers 0, as Win32's plain OK does.
    result_ = n <= set.count ? set.results[static_cast<std::size_t>(n - 1)] : MSGDLG_RESULT_OK;
    host_.close();
}

void MessageDialog::pressButton(int n) {
    if (n >= 1 && n <= 3) pressButtonNumber(n);
}

// The default button is the first that does not cancel (the affirmative one: "确定", "是",
// "重试", "放弃"), as a system message box has it. It holds the focus: Space presses it as
// Enter does.
int MessageDialog::onKeyDown(int key) {
    if (key == VK_SPACE) key = VK_RETURN;
    if (key != VK_RETURN && key != VK_ESCAPE) return 1;
    const DialogButtonSet& set = buttonSetOf(style_);
    for (int n = 1; n <= set.count; ++n) {
        const bool cancels = set.results[static_cast<std::size_t>(n - 1)] == MSGDLG_RESULT_CANCEL;
        if (cancels == (key == VK_ESCAPE)) {
            pressButtonNumber(n);
            return 0;
        }
    }
    host_.close();  // Esc without a cancel button: as the title bar's close
    return 0;
}

void MessageDialog::countdownTick() {
    ++elapsedSeconds_;
    showCountdown(countdownLength_ - elapsedSeconds_);
    if (elapsedSeconds_ < countdownLength_) return;
    elapsedSeconds_ = 0;
    if (countdownTarget_ == 0)
        host_.close();
    else if (countdownTarget_ >= 1 && countdownTarget_ <= 3)
        pressButtonNumber(countdownTarget_);
}

void MessageDialog::onWindowClosed() {
    if (closingHandler_ != 0) callRoutine(closingHandler_, {window_.raw()});
    if (countdownTimer_ != 0) KillTimer(Hwnd(), countdownTimer_);
    countdownTimer_ = 0;
    window_ = Hwnd();
    owner_ = Hwnd();
    messageText_.clear();
    windowTitle_.clear();
    style_ = 0;
    shownHandler_ = 0;
    checkBoxCaption_.clear();
    iconStrip_.clear();
    customCaptions_.clear();
    countdownLength_ = 0;
    checkBoxState_ = checkBoxShown_ != 0 && checkBox_.isCreated() != 0 ? checkBox_.checked() : 0;
    checkBoxShown_ = 0;
    if (checkResult_ != nullptr) *checkResult_ = checkBoxState_ != 0;
    checkResult_ = nullptr;
    checkBoxState_ = 0;
    for (ElementBase* element : std::initializer_list<ElementBase*>{&buttonBar_, &body_, &label_, &iconPicture_,
                                                                   &buttons_[0], &buttons_[1], &buttons_[2], &checkBox_})
        element->destroyElement();
    processPendingMessages();
}

void MessageDialog::restyleButton(int n, ButtonElement& source) {
    ButtonElement& target = button(n);
    const std::size_t slot = buttonSlot(n);
    target.destroyElement();
    const FontSpec font = source.getFont();
    if (!font.face.empty() || font.size != 0 || font.colour != 0)
        target.setFont({font.face, font.colour, font.size, font.style, font.glow, font.glowColour, font.glowRadius});
    StateSkin skin;
    source.skin(&skin);
    TextButtonArgs args;
    args.parentIndex = buttonBar_.getIndex();
    args.left = buttonPositions_[slot].x;
    args.top = buttonPositions_[slot].y;
    args.width = source.width();
    args.height = source.height();
    args.caption = source.caption();
    args.skin = &skin;
    args.tooltipText = source.tooltipText();
    args.style = source.style();
    target.createTextButton(window_, args);
    host_.redraw();
}

int MessageDialog::setIconRect(const RectF& rect, const PointF& offset) {
    const auto set = [](float v) { return std::fabs(v) > 0.0000001f; };
    if (set(rect.x) || set(rect.y)) iconRect_ = rect;
    if (!set(offset.x) && !set(offset.y)) return 0;
    iconOffset_ = offset;
    return 1;
}

}  // namespace sonivex
