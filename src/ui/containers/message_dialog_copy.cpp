// The message dialog's copy and its object variables. A copy takes what the dialog was
// given (texts, style, captions, fonts, gradients, the icon strip, handlers, the icon's
// place) and copies of its window host and elements, each through its own class's copy.
// What belongs to a show on screen stays with the original: the window, the thunks (they
// lead to the original object), the countdown timer, the run's busy state and the address
// of the caller's check-box variable, which a copy could write after that caller is gone.
#include "ui/containers/MessageDialog.h"

namespace sonivex {

std::unique_ptr<MessageDialog> MessageDialog::copy() const {
    auto twin = std::make_unique<MessageDialog>();
    MessageDialog& t = *twin;
    t.owner_ = owner_;
    t.countdownLength_ = countdownLength_;
    t.customCaptions_ = customCaptions_;
    t.host_.copyFrom(host_);
    t.label_.copyFrom(label_);
    t.iconPicture_.copyFrom(iconPicture_);
    for (std::size_t i = 0; i < buttons_.size(); ++i) t.buttons_[i].copyFrom(buttons_[i]);
    t.checkBox_.copyFrom(checkBox_);
    t.messageText_ = messageText_;
    t.windowTitle_ = windowTitle_;
    t.style_ = style_;
    t.checkBoxShown_ = checkBoxShown_;
    t.checkBoxCaption_ = checkBoxCaption_;
    t.checkBoxWidth_ = checkBoxWidth_;
    t.checkBoxState_ = checkBoxState_;
    t.buttonBar_.copyFrom(buttonBar_);
    t.body_.copyFrom(body_);
    t.elapsedSeconds_ = elapsedSeconds_;
    t.keyUpHandler_ = keyUpHandler_;
    t.buttonPositions_ = buttonPositions_;
    t.shownHandler_ = shownHandler_;
    t.iconStrip_ = iconStrip_;
    t.countdownTarget_ = countdownTarget_;
    t.countdownTemplate_ = countdownTemplate_;
    t.captions_ = captions_;
    t.bodyGradient_ = bodyGradient_;
    t.barGradient_ = barGradient_;
    t.titleFont_ = titleFont_;
    t.messageFont_ = messageFont_;
    t.buttonFont_ = buttonFont_;
    t.closingHandler_ = closingHandler_;
    t.result_ = result_;
    t.iconRect_ = iconRect_;
    t.iconOffset_ = iconOffset_;
    t.createdHandler_ = createdHandler_;
    t.centreIcon_ = centreIcon_;
    t.buttonSkin_ = buttonSkin_;
    return twin;
}

std::unique_ptr<ButtonElement> MessageDialog::buttonCopy(int n) const { return buttons_[buttonSlot(n)].copy(); }

int MessageDialog::setObject(MessageDialog*& variable, MessageDialog& object) {
    variable = &object;
    return 1;
}

}  // namespace sonivex
