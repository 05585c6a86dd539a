// Appearance and behaviour properties of the box, its companion element, and the
// pass-through operations to the embedded scroll bar.
#include <algorithm>
#include <cmath>

#include "platform/win/messages.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"

namespace sonivex {

// Acts as a read when no mode is given, when the number lies outside TEXT_MODE_NORMAL to
// TEXT_MODE_LETTERS, or when password mode is asked of a multi-line box. The result is the mode in
// force, so a caller sees a refusal by comparing it with what was asked.
int TextBoxElement::inputMode(std::optional<int> mode) {
    if (!mode || *mode < TEXT_MODE_NORMAL || *mode > TEXT_MODE_LETTERS) return inputMode_;
    if (*mode == TEXT_MODE_PASSWORD && multiLine_) return inputMode_;
    // Taken while the old mode still holds: passwordText_ may be cleared below, and this copy is
    // what caption() puts back.
    const std::string whole = text();
    const bool wasPassword = inputMode_ == TEXT_MODE_PASSWORD;
    inputMode_ = *mode;
    // Only entering or leaving password mode sets the text again. A change between two other modes
    // stores the number and leaves characters already in the box as they are.
    if ((inputMode_ == TEXT_MODE_PASSWORD) != wasPassword) {
        // The text is set again: masked into the password text, or shown plainly.
        if (!wasPassword && passwordChar_.empty()) passwordChar_ = u"*";
        if (wasPassword) passwordText_.clear();
        caption(whole);
    }
    return inputMode_;
}

std::int32_t TextBoxElement::caretColor(std::optional<std::int32_t> value) {
    if (value) caretColor_ = *value;
    return caretColor_;
}

int TextBoxElement::caretAlpha(std::optional<int> value) {
    if (value) caretAlpha_ = *value;
    return caretAlpha_;
}

int TextBoxElement::maxLength(std::optional<int> value) {
    // Only the limit is stored; text that is already longer is not cut here.
    if (value) maxLength_ = *value;
    return maxLength_;
}

int TextBoxElement::paddingLeft(std::optional<int> value) {
    // Zero means the same as no value: the padding stays as it was.
    if (value && *value != 0) paddingLeft_ = *value;
    return paddingLeft_;
}

int TextBoxElement::paddingTop(std::optional<int> value) {
    if (value && *value != 0) paddingTop_ = *value;
    return paddingTop_;
}

int TextBoxElement::spacing(std::optional<int> line, std::optional<int> paragraph) {
    // The line spacing is held in eight bits, so 260 is stored as 4. The paragraph spacing keeps
    // the full int, and it alone is returned.
    if (line) lineSpacing_ = static_cast<std::uint8_t>(*line);
    if (paragraph) paragraphSpacing_ = *paragraph;
    return paragraphSpacing_;
}

void TextBoxElement::visibleRange(int& firstPara, int& firstLine, int& lastPara, int& lastLine) const {
    firstPara = firstVisiblePara_;
    firstLine = firstVisibleLine_;
    lastPara = lastVisiblePara_;
    lastLine = lastVisibleLine_;
}

void TextBoxElement::setSelectionColors(std::optional<std::int32_t> colour, std::optional<int> alpha,
                                        std::optional<std::int32_t> textColour, std::optional<int> textAlpha,
                                        int redrawFlag) {
    if (colour) selectionColor_ = *colour;
    if (alpha) selectionAlpha_ = *alpha;
    // The text pair is not remembered between calls: when left out, it follows the selection's
    // colour and alpha, including values set just above.
    selectedTextColor_ = textColour.value_or(selectionColor_);
    selectedTextAlpha_ = textAlpha.value_or(selectionAlpha_);
    if (redrawFlag) repaint();
}

int TextBoxElement::setSpinMode(std::optional<int> on, std::optional<int> minimum, std::optional<int> maximum) {
    // A multi-line box ignores the request, and the returned flag shows the state that holds.
    // Missing limits become 0 and 100, while the current spin value is carried over.
    if (on && !multiLine_) setSpinRange(*on, minimum.value_or(0), maximum.value_or(100), spinValue_);
    return spinEnabled_;
}

// Returns 1 only when the companion is taken. A box holds one at a time, so a second call is
// refused while companionIndex_ is not 0.
int TextBoxElement::attachCompanion(int index, std::optional<int> top) {
    HostRecord* host = hostRecord();
    if (!host || getHostIndex() <= 0) return 0;
    // The box itself or one of its own children cannot sit inside it.
    if (index < 1 || index > host->elementCount() || index == getIndex() || index == scrollBar_->getIndex() ||
        index == spinButton_->getIndex() || companionIndex_ != 0)
        return 0;
    // Without a top the companion is centred on the text area when it is placed.
    companionY_ = top.value_or(0);
    // Set before updateLayout(), so the layout pass already finds the new companion.
    companionIndex_ = index;
    companionPlaced_ = 0;
    updateLayout();
    repaint();
    return 1;
}

void TextBoxElement::placeCompanion() {
    HostRecord* host = hostRecord();
    const ElementRecord* companion = host && companionIndex_ > 0 ? host->element(companionIndex_) : nullptr;
    if (!companion) return;
    const int w = companion->rect.width(), h = companion->rect.height();
    // Leaves two units between the companion and the right border: with width 200, border 1 and a
    // companion 20 wide, left is 200 - 1 - 20 - 2 = 177.
    const int left = elementWidth() - borderWidth_ - w - 2;
    const int top = companionY_ >= 1
                        ? companionY_
                        : static_cast<int>(std::trunc(textRect_.top + (textRect_.height() - h) / 2.0));
    // The rectangle message takes the place relative to the companion's own parent.
    const ElementRecord* parent = companion->parentIndex > 0 ? host->element(companion->parentIndex) : nullptr;
    const int originX = parent ? parent->rect.left : 0, originY = parent ? parent->rect.top : 0;
    const platform::Rect box = getHostRect();
    // Moves from the box's place to an offset from the parent: box.left 50, left 177 and a parent
    // at 30 give 197. Without a parent the origin is 0 and nothing is taken off.
    const platform::Rect placed{box.left + left - originX, box.top + top - originY, box.left + left - originX + w,
                                box.top + top - originY + h};
    sendElementEvent(companionIndex_, getHwnd(), platform::WM_MOVE, 1, putScratchRect(1, placed));
}

std::string TextBoxElement::passwordChar(const std::string& value) {
    if (passwordChar_.empty())
        passwordChar_ = u"*";
    else if (!value.empty())
        passwordChar_ = toWide(value);
    return fromWide(passwordChar_);
}

int TextBoxElement::wheelDown() { return scrollBar_->performScrollAction(1, ScrollAction::Wheel); }
int TextBoxElement::wheelUp() { return scrollBar_->performScrollAction(0, ScrollAction::Wheel); }

int TextBoxElement::scrollPosition(std::optional<int> value, int suppress) {
    if (value && *value != 0) {
        // Stored before the bar moves, so the setting already applies while the bar and the text
        // change place.
        suppressScrollHandler_ = suppress;
        followBar(scrollBar_->position(*value));
    }
    return scrollBar_->position();
}

int TextBoxElement::getScrollInfo(int& maximum, int& position, int& lineStep, int& pageStep, int& wheelStep) {
    maximum = scrollBar_->getMaximum();
    position = scrollBar_->position();
    lineStep = scrollBar_->lineStep();
    pageStep = scrollBar_->pageStep();
    wheelStep = scrollBar_->getWheelStep();
    return wheelStep;
}

int TextBoxElement::setScrollInfo(std::optional<int> maximum, std::optional<int> position, std::optional<int> lineStep,
                                  std::optional<int> pageStep, std::optional<int> wheelStep) {
    int m = 0, p = 0, l = 0, g = 0, w = 0;
    // The current values serve as defaults, so changing one of them leaves the others as they
    // were.
    getScrollInfo(m, p, l, g, w);
    const int result = scrollBar_->setRange({}, maximum.value_or(m), lineStep.value_or(l), pageStep.value_or(g),
                                            position.value_or(p), wheelStep.value_or(w));
    // The text stands where the bar now stands.
    followBar(scrollBar_->position());
    return result;
}

}  // namespace sonivex
