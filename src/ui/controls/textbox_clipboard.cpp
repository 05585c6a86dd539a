// Copy, cut and paste through the desktop's clipboard. The clipboard speaks GBK with
// CR LF line ends here; the platform converts to and from the desktop's form.
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"

namespace sonivex {

void TextBoxElement::copyToClipboard() {
    // A password box holds only its mask characters in the paragraphs: the mask is what
    // a copy gives, never the real text.
    const std::string cut = selectedText();
    if (!cut.empty()) platform::SetClipboardText(cut);
}

void TextBoxElement::cut() {
    // A read-only box gives its text to the clipboard but keeps it.
    if (inputMode_ == TEXT_MODE_READ_ONLY) return copyToClipboard();
    const std::string cutText = selectedText();
    if (cutText.empty()) return;
    platform::SetClipboardText(cutText);
    deleteSelection(0);  // the range deletion raises the text-changed event
    placeCaret(caretPara_, caretLine_, caretColumn_);
    repaint();
}

void TextBoxElement::paste() {
    if (inputMode_ == TEXT_MODE_READ_ONLY || caretPara_ < 1 || caretLine_ < 1) return;
    // A clipboard that brings nothing the box takes changes nothing: the selection stays
    // and no event is raised.
    std::u16string clip = breaksAsInserted(toWide(filteredForMode(platform::GetClipboardText())));
    if (clip.empty()) return;
    deleteSelection(0);
    // Counted and cut by characters, so a character is never split or changed; a full
    // box takes nothing.
    if (fitToMaxLength(clip) && !clip.empty()) insertText(fromWide(clip));
    updateLayout();
    updateVisibleRange(1);
    if (scrollIntoView(caretPara_, caretLine_, caretColumn_) == 0) repaint();
    placeCaret(caretPara_, caretLine_, caretColumn_);
}

}  // namespace sonivex
