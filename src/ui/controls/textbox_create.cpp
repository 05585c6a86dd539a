// Creating a text box on a host with its optional settings.
#include <algorithm>
#include <cmath>
#include <string>

#include "ui/controls/TextBoxElement.h"

namespace sonivex {

int TextBoxElement::create(platform::Hwnd host, const TextBoxCreateArgs& a) {
    if (isCreated()) return getIndex();
    multiLine_ = a.multiLine;
    const int borderShown = a.borderShown.value_or(1);
    borderWidth_ = borderShown == 0 ? 0 : 2;
    borderColor_ = borderShown == 0 ? -1 : a.borderColour;
    inputMode_ = a.inputMode.value_or(TEXT_MODE_NORMAL);
    if (inputMode_ == TEXT_MODE_PASSWORD) {
        if (multiLine_) inputMode_ = TEXT_MODE_NORMAL;  // a password box is single-line
        passwordChar_ = toWide(a.passwordChar.empty() ? std::string("*") : a.passwordChar);
    }
    selectionColor_ = a.selectionColour.value_or(0xB26600);
    selectionAlpha_ = a.selectionAlpha.value_or(255);
    const int spacing = a.spacing.value_or(1);
    lineSpacing_ = static_cast<std::uint8_t>(spacing);
    if (lineSpacing_ == 0) lineSpacing_ = 1;
    paragraphSpacing_ = a.spacing.value_or(0);
    alignment_ = multiLine_ ? alignment_ : a.alignment.value_or(0);
    scrollBarEnabled_ = multiLine_ ? a.scrollBarEnabled.value_or(1) : 0;
    scrollBarWidth_ = a.scrollBarWidth.value_or(12);
    caretColor_ = a.caretColour == 0 ? 0x808080 : a.caretColour;
    caretAlpha_ = a.caretAlpha == 0 ? 254 : a.caretAlpha;
    maxLength_ = a.maxLength;
    paddingLeft_ = a.paddingLeft == 0 ? 3 : a.paddingLeft;
    paddingTop_ = a.paddingTop;
    disabledTextColor_ = a.disabledTextColour.value_or(0x808080);
    disabledTextAlpha_ = a.disabledTextAlpha.value_or(254);
    selectedTextColor_ = 0xFFFFFF;
    selectedTextAlpha_ = 254;
    passwordText_.clear();

    ElementCreateArgs base;
    base.host = host;
    base.parentIndex = a.parentIndex;
    base.left = a.left;
    base.top = a.top;
    base.width = a.width.value_or(100);
    base.height = a.height.value_or(80);
    base.caption = a.text;
    base.skin = a.skin;
    base.backColour = a.backColour.value_or(0xFFFFFF);
    base.backAlpha = a.backAlpha.value_or(200);
    base.clipInset = borderWidth_;
    base.clipCorner = cornerRadius_;
    const int index = ElementBase::create(base, CLASS_TEXT_BOX, 1);
    // A window that is no host gets no box: nothing further runs on an element without
    // an index.
    if (index == 0) return 0;
    setCursorFromFile(3);
    lineHeight_ = static_cast<float>(getFont().size);

    scrollBar_ = {};
    scrollBar_.arrowLength = a.scrollBarArrows && *a.scrollBarArrows == 0 ? 0 : 15;
    scrollBar_.lineStep = static_cast<int>(lineHeight_);
    scrollBar_.visible = scrollBarEnabled_ == 1 ? 1 : 0;

    installEmptyText();
    if (!a.text.empty()) {
        insertText(a.text);
        updateLayout();
    }
    return index;
}

void TextBoxElement::onSpin(int step) {
    if (spinEnabled_ == 1) {
        spinValue_ = std::clamp(spinValue_ - step, spinMin_, spinMax_);
        caption(std::to_string(spinValue_));
    }
    if (spinHandler_) callRoutine(spinHandler_, {getHwnd().raw(), getIndex(), step});
}

void TextBoxElement::setFont(const FontArgs& args) {
    const float oldSize = static_cast<float>(effectiveFont().size);
    ElementBase::setFont(args);
    lineHeight_ = static_cast<float>(effectiveFont().size);
    if (std::fabs(lineHeight_ - oldSize) > 1e-7f)
        for (int p = 1; p <= paragraphCount(); ++p) measureChars(p);
    relayout();
}

}  // namespace sonivex
