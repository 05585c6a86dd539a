// Creating a text box on a host with its optional settings.
#include <algorithm>
#include <cmath>
#include <string>

#include "ui/controls/TextBoxElement.h"

namespace sonivex {

// A second call changes nothing and returns the existing index. The order matters: the border
// width goes into the base arguments, the line height is read from the element's font before
// createChildren hands it to the scroll bar, and the text goes in last, before the first paint.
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
    // Only the low 8 bits are kept: 300 becomes 44, and 256 becomes 0, which the next line raises
    // to 1. The paragraph spacing takes the same argument uncut and defaults to 0.
    lineSpacing_ = static_cast<std::uint8_t>(spacing);
    if (lineSpacing_ == 0) lineSpacing_ = 1;
    paragraphSpacing_ = a.spacing.value_or(0);
    // A multi-line box ignores the alignment argument and keeps the value it already holds.
    alignment_ = multiLine_ ? alignment_ : a.alignment.value_or(0);
    scrollBarEnabled_ = multiLine_ ? a.scrollBarEnabled.value_or(1) : 0;
    scrollBarWidth_ = a.scrollBarWidth.value_or(12);
    // These arguments cannot be absent, so 0 counts as not given: a caret colour of 0 gives grey
    // instead of black, and a left padding of 0 gives 3.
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
    const int index = ElementBase::create(base, CLASS_TEXT_BOX, 1, FirstPaint::AfterLayout);
    // A window that is no host gets no box: nothing further runs on an element without
    // an index.
    if (index == 0) return 0;
    setCursorFromFile(3);
    lineHeight_ = static_cast<float>(getFont().size);

    createChildren(a, a.width.value_or(100), a.height.value_or(80));

    installEmptyText();
    if (!a.text.empty()) {
        insertText(a.text);
        updateLayout();
    }
    paintFirstFrame();
    return index;
}

// Both children start hidden, and the scroll bar also starts disabled, even when it is shown at
// once.
void TextBoxElement::createChildren(const TextBoxCreateArgs& a, int width, int height) {
    ScrollBarCreateArgs bar;
    bar.host = getHwnd();
    bar.parentIndex = getIndex();
    bar.left = width - borderWidth_ - scrollBarWidth_;
    bar.top = borderWidth_ + 1;
    bar.width = scrollBarWidth_;
    // Leaves one pixel free inside the border at both ends: height 80 with border 2 gives a bar of
    // 74 from 3 to 77, and the border begins at 78.
    bar.height = height - 2 * borderWidth_ - 2;
    bar.baseColor = platform::ColorRef(static_cast<std::uint32_t>(a.scrollBarColour));
    bar.roundedStyle = a.scrollBarStyle.value_or(1);
    // Only an explicit 0 removes the arrows; an absent setting keeps them at 15.
    bar.arrowLength = a.scrollBarArrows && *a.scrollBarArrows == 0 ? 0 : 15;
    bar.visible = 0;
    scrollBar_->create(bar);
    scrollBar_->setRange({}, {}, {}, {}, {}, static_cast<int>(lineHeight_));
    scrollBar_->disabled(1);
    if (scrollBarEnabled_ == 1) scrollBar_->visible(1);
    // The first number selects the case in ownMethod, so the two must be changed together.
    scrollBar_->setScrollHandler(makeOwnMethodThunk(1, 3));

    SpinButtonCreateArgs spin;
    spin.host = getHwnd();
    spin.parentIndex = getIndex();
    spin.vertical = 1;
    spin.boxColor = platform::ColorRef(0xC0C0C0);
    spin.visible = 0;
    spinButton_->create(spin);
    spinButton_->style(1);
    spinButton_->setStepHandler(makeOwnMethodThunk(2, 3));
}

// Both handlers read their value from the third argument. They capture this, so the box must
// outlive any thunk made from them.
ThunkMethod TextBoxElement::ownMethod(int n) {
    switch (n) {
        case 1: return [this](const std::intptr_t* a) { onScroll(static_cast<int>(a[2])); return std::intptr_t(0); };
        case 2: return [this](const std::intptr_t* a) { onSpin(static_cast<int>(a[2])); return std::intptr_t(0); };
        default: return {};
    }
}

// Repeats the geometry of createChildren for the current size; a change to one belongs in the
// other.
void TextBoxElement::placeScrollBar() {
    const int w = elementWidth(), h = elementHeight();
    scrollBar_->move(w - borderWidth_ - scrollBarWidth_, borderWidth_ + 1, scrollBarWidth_, h - 2 * borderWidth_ - 2);
}

void TextBoxElement::placeSpinButton() {
    spinButton_->move(textRect_.right + 3, textRect_.top, spinWidth_, textRect_.bottom - textRect_.top);
    if (spinButton_->visible() == 0) spinButton_->visible(1);
}

// The minimum must not exceed the maximum, because onSpin clamps between them. The value is stored
// as given, and the caption changes only with the first step.
void TextBoxElement::setSpinRange(int enabled, int minimum, int maximum, int value) {
    spinEnabled_ = enabled;
    spinMin_ = minimum;
    spinMax_ = maximum;
    spinValue_ = value;
    // A multi-line box has no spin button.
    spinWidth_ = enabled == 1 && !multiLine_ ? 16 : 0;
    spinPlaced_ = 0;
    if (spinWidth_ == 0 && spinButton_->visible() != 0) spinButton_->visible(0);
    updateLayout();
    repaint();
}

// The step is subtracted, so a negative one raises the value: 5 with step -1 gives 6, and at the
// maximum it stays. The handler runs after the caption is set, and also when spinEnabled_ is not
// 1.
void TextBoxElement::onSpin(int step) {
    if (spinEnabled_ == 1) {
        spinValue_ = std::clamp(spinValue_ - step, spinMin_, spinMax_);
        caption(std::to_string(spinValue_));
    }
    if (spinHandler_) callRoutine(spinHandler_, {getHwnd().raw(), getIndex(), step});
}

void TextBoxElement::setFont(const FontArgs& args) {
    // Read before the base class replaces the font, since the comparison below needs the old size.
    const float oldSize = static_cast<float>(effectiveFont().size);
    ElementBase::setFont(args);
    lineHeight_ = static_cast<float>(effectiveFont().size);
    if (std::fabs(lineHeight_ - oldSize) > 1e-7f)
        for (int p = 1; p <= paragraphCount(); ++p) measureChars(p);
    relayout();
}

}  // namespace sonivex
