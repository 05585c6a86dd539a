// The text box's life: construction, reset, copy, the text as GBK, and the small
// helpers every other part of the class uses.
#include <algorithm>

#include "platform/kernel/codepage.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/core/Events.h"

namespace sonivex {

TextBoxElement::TextBoxElement() {
    initComponentBase();
    initElementBase();
    initTextBoxElement();
}

void TextBoxElement::initTextBoxElement() {
    traceConstruction("initTextBoxElement", this);
    resetState();
}

TextBoxElement::~TextBoxElement() {
    resetState();
    releaseLineFont();
    releaseNative();
}

std::unique_ptr<TextBoxElement> TextBoxElement::copy() const { return copyOf(*this); }

// The layout, caret, selection and spin state of another box, by value: what the copy needs
// to show the same text at the same place before it lays out anew.
void TextBoxElement::copyLayoutAndCaretFrom(const TextBoxElement& other) {
    textRect_ = other.textRect_;
    lineSpacing_ = other.lineSpacing_;
    paragraphSpacing_ = other.paragraphSpacing_;
    firstVisiblePara_ = other.firstVisiblePara_;
    firstVisibleLine_ = other.firstVisibleLine_;
    lastVisiblePara_ = other.lastVisiblePara_;
    lastVisibleLine_ = other.lastVisibleLine_;
    caretPara_ = other.caretPara_;
    caretLine_ = other.caretLine_;
    caretColumn_ = other.caretColumn_;
    lineHeight_ = other.lineHeight_;
    borderWidth_ = other.borderWidth_;
    borderColor_ = other.borderColor_;
    cornerRadius_ = other.cornerRadius_;
    scrollBarWidth_ = other.scrollBarWidth_;
    scrollBarPlaced_ = other.scrollBarPlaced_;
    caretPoint_ = other.caretPoint_;
    caretHeight_ = other.caretHeight_;
    pendingText_ = other.pendingText_;
    selection_ = other.selection_;
    selectionColor_ = other.selectionColor_;
    selectionAlpha_ = other.selectionAlpha_;
    mouseSelecting_ = other.mouseSelecting_;
    contentWidth_ = other.contentWidth_;
    scrollLeft_ = other.scrollLeft_;
    anchorPara_ = other.anchorPara_;
    anchorLine_ = other.anchorLine_;
    anchorColumn_ = other.anchorColumn_;
    multiLine_ = other.multiLine_;
    passwordText_ = other.passwordText_;
    hovered_ = other.hovered_;
    spinWidth_ = other.spinWidth_;
    spinEnabled_ = other.spinEnabled_;
    spinMin_ = other.spinMin_;
    spinMax_ = other.spinMax_;
    spinValue_ = other.spinValue_;
    spinHandler_ = other.spinHandler_;
}

void TextBoxElement::copyFrom(const TextBoxElement& other) {
    copyElementFrom(other);
    // Every own field by value; the containers copy deeply.
    paragraphs_ = other.paragraphs_;
    inputMode_ = other.inputMode_;
    alignment_ = other.alignment_;
    // The children are the copy's own objects (they become elements when it is created),
    // each a full copy of the original's: the bar's range, steps, position, thumb, skins,
    // colours and arrow length, the spin button's style, gap and colours, so that the
    // copy's text stands where its bar says. Their handlers are the original box's own
    // methods: the copy binds its own when it creates them.
    scrollBar_ = other.scrollBar_->copy();
    scrollBar_->setScrollHandler(0);
    spinButton_ = other.spinButton_->copy();
    spinButton_->setStepHandler(0);
    scrollBarEnabled_ = other.scrollBarEnabled_;
    scrollTop_ = other.scrollTop_;
    // The painting DCs and the timers belong to the original's element: the copy has its
    // own once it is created and painted (sharing them, both would free the same DC).
    copyLayoutAndCaretFrom(other);
    pictureBytes_ = other.pictureBytes_;
    if (!pictureBytes_.empty()) picture_.loadFromBytes(pictureBytes_);
    textChangedHandler_ = other.textChangedHandler_;
    selectionChangedHandler_ = other.selectionChangedHandler_;
    charFilterHandler_ = other.charFilterHandler_;
    scrollHandler_ = other.scrollHandler_;
    wheelHandler_ = other.wheelHandler_;
    companionIndex_ = other.companionIndex_;
    companionY_ = other.companionY_;
    passwordChar_ = other.passwordChar_;
    caretColor_ = other.caretColor_;
    caretAlpha_ = other.caretAlpha_;
    maxLength_ = other.maxLength_;
    paddingLeft_ = other.paddingLeft_;
    paddingTop_ = other.paddingTop_;
    shortcutsDisabled_ = other.shortcutsDisabled_;
    disabledTextColor_ = other.disabledTextColor_;
    disabledTextAlpha_ = other.disabledTextAlpha_;
    lastInsertedText_ = other.lastInsertedText_;
    selectedTextColor_ = other.selectedTextColor_;
    selectedTextAlpha_ = other.selectedTextAlpha_;
    layoutFace_ = other.layoutFace_;
    layoutFontSize_ = other.layoutFontSize_;
    layoutWidth_ = other.layoutWidth_;
    layoutHeight_ = other.layoutHeight_;
}

void TextBoxElement::resetState() {
    paragraphs_.clear();
    if (caretTimerId_) stopTimer(caretTimerId_);
    if (typingTimerId_) stopTimer(typingTimerId_);
    if (cleanDc_) platform::DeleteDC(cleanDc_);
    if (scratchDc_) platform::DeleteDC(scratchDc_);
    if (frameDc_) platform::DeleteDC(frameDc_);
    passwordText_.clear();
    pendingText_.clear();
    scrollBarEnabled_ = scrollTop_ = 0;
    paintDc_ = {};
    cleanDc_ = {};
    scratchDc_ = {};
    frameDc_ = {};
    frameKept_ = false;
    under_ = {};
    cleanSource_ = {};
    bufferStale_ = {};
    textRect_ = {};
    lineSpacing_ = 0;
    paragraphSpacing_ = 0;
    firstVisiblePara_ = firstVisibleLine_ = lastVisiblePara_ = lastVisibleLine_ = 0;
    caretPara_ = caretLine_ = caretColumn_ = 0;
    lineHeight_ = 0;
    borderWidth_ = 0;
    borderColor_ = 0;
    cornerRadius_ = scrollBarWidth_ = scrollBarPlaced_ = 0;
    caretPoint_ = {};
    caretHeight_ = caretShown_ = 0;
    caretTimerId_ = 0;
    typingBusy_ = 0;
    typingTimerId_ = 0;
    selection_ = {};
    mouseSelecting_ = contentWidth_ = scrollLeft_ = 0;
    anchorPara_ = anchorLine_ = anchorColumn_ = 0;
    textChangedHandler_ = selectionChangedHandler_ = 0;
    inputMode_ = 0;
    spinWidth_ = spinPlaced_ = 0;
    spinEnabled_ = spinMin_ = spinMax_ = spinValue_ = 0;
    companionIndex_ = companionY_ = companionPlaced_ = 0;
    suppressScrollHandler_ = 0;
    imeSpot_ = {-1, -1};
    picture_.release();
    pictureBytes_.clear();
}

void TextBoxElement::installEmptyText() {
    if (lineHeight_ <= 0) lineHeight_ = static_cast<float>(effectiveFont().size);
    TextParagraph first;
    first.lineCount = 1;
    first.height = static_cast<int>(lineHeight_);
    first.top = textRect_.top;
    TextLine line;
    line.top = textRect_.top;
    line.height = static_cast<int>(lineHeight_);
    first.lines.push_back(line);
    paragraphs_.assign(1, first);
    caretPara_ = caretLine_ = 1;
    caretColumn_ = 0;
    updateLayout();
    positionParagraphs(1);
    updateVisibleRange(0);
}

std::u16string TextBoxElement::toWide(const std::string& text) { return platform::gbkToUtf16(text); }
std::string TextBoxElement::fromWide(const std::u16string& text) { return platform::utf16ToGbk(text); }

std::string TextBoxElement::text() const {
    if (inputMode_ == TEXT_MODE_PASSWORD) return fromWide(passwordText_);
    std::u16string joined;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
        if (i > 0) joined += u"\r\n";
        paragraphs_[i].text.appendTo(joined);
    }
    return fromWide(joined);
}

std::string TextBoxElement::caption(std::optional<std::string> value, std::optional<int> redraw) {
    if (!value) return text();
    clearText();
    insertText(*value);
    placeCaret(caretPara_, caretLine_, caretColumn_);
    if (!redraw || *redraw != 0) repaint();
    return *value;
}

const TextParagraph* TextBoxElement::paragraph(int p) const {
    if (p < 1 || p > paragraphCount()) return nullptr;
    return &paragraphs_[static_cast<std::size_t>(p - 1)];
}

TextParagraph* TextBoxElement::para(int p) { return const_cast<TextParagraph*>(std::as_const(*this).paragraph(p)); }

const TextLine* TextBoxElement::line(int p, int l) const {
    const TextParagraph* paragraph = this->paragraph(p);
    if (!paragraph || l < 1 || l > paragraph->lineCount || l > static_cast<int>(paragraph->lines.size()))
        return nullptr;
    return &paragraph->lines[static_cast<std::size_t>(l - 1)];
}

TextLine* TextBoxElement::lineAt(int p, int l) { return const_cast<TextLine*>(std::as_const(*this).line(p, l)); }

void TextBoxElement::setCaretPlace(TextPlace place) {
    caretPara_ = place.para;
    caretLine_ = place.line;
    caretColumn_ = place.column;
}

void TextBoxElement::setLayoutFont(const std::string& face, int size) {
    layoutFace_ = face;
    layoutFontSize_ = size;
    lineHeight_ = static_cast<float>(size);
}

FontSpec TextBoxElement::effectiveFont() {
    if (record()) return getFont();
    FontSpec font;
    font.face = layoutFace_;
    font.size = layoutFontSize_;
    return font;
}

void TextBoxElement::setLayoutSize(int w, int h) {
    layoutWidth_ = w;
    layoutHeight_ = h;
}

int TextBoxElement::elementWidth() { return record() ? width() : layoutWidth_; }
int TextBoxElement::elementHeight() { return record() ? height() : layoutHeight_; }
bool TextBoxElement::isDisabled() { return record() && disabled() != 0; }

void TextBoxElement::repaint() {
    if (record()) paint(9);
}

void TextBoxElement::raiseTextChanged() {
    // A Shift selection after an edit starts where the edit left the caret: the old
    // anchor may name text that is gone.
    anchorPara_ = caretPara_;
    anchorLine_ = caretLine_;
    anchorColumn_ = caretColumn_;
    if (textChangedHandler_) callRoutine(textChangedHandler_, {getHwnd().raw(), getIndex()});
}

void TextBoxElement::raiseSelectionChanged() {
    if (!selectionChangedHandler_) return;
    const TextSelection& s = selection_;
    callRoutine(selectionChangedHandler_,
                {getHwnd().raw(), getIndex(), s.startPara,
                 charIndexAt(s.startPara, s.startLine, s.startColumn), s.endPara,
                 charIndexAt(s.endPara, s.endLine, s.endColumn)});
}

}  // namespace sonivex
