// Keys and characters: deletion keys, caret movement with and without Shift, the Ctrl
// shortcuts, typed characters (inserted at once) and queued ones (lParam 1, as input
// methods deliver them: inserted together by the 20 ms typing timer), and the byte
// filters of the numeric and letter modes.
#include "platform/kernel/codepage.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"

namespace sonivex {

namespace {
constexpr int VK_BACK = 8, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_END = 35, VK_HOME = 36,
              VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_DELETE = 46;

int currentModifiers() {
    auto down = [](int vk) { return (platform::GetKeyState(vk) & 0x8000) != 0; };
    return (down(VK_CONTROL) ? KEY_MOD_CTRL : 0) | (down(VK_SHIFT) ? KEY_MOD_SHIFT : 0) |
           (down(VK_MENU) ? KEY_MOD_ALT : 0);
}

bool isLetterCode(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNumericCode(int c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// The GBK bytes of a character code: one byte up to 0xFF, else lead byte in bits 8-15.
std::string charBytes(int code) {
    if (code > 0xFF) return {static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
    return std::string(1, static_cast<char>(code));
}

// Whether a code's bytes are one whole GBK character. A lone lead byte would join the
// next character's first byte in the typing queue, and a pair whose second byte is no
// trail byte would go in as two characters.
bool isWholeCharacter(int code) {
    if (code < 0 || code > 0xFFFF) return false;
    if (code <= 0xFF) return !platform::isGbkLeadByte(static_cast<unsigned char>(code));
    const int trail = code & 0xFF;
    return platform::isGbkLeadByte(static_cast<unsigned char>(code >> 8)) && trail >= 0x40 && trail != 0x7F &&
           trail != 0xFF;
}

// Whether another character message waits for the window: the characters of one
// input-method commit are queued together.
bool moreCharactersQueued(platform::Hwnd hwnd) {
    platform::MSG m;
    return platform::PeekMessage(&m, hwnd, platform::WM_CHAR, platform::WM_CHAR, platform::PM_NOREMOVE) ||
           platform::PeekMessage(&m, hwnd, platform::WM_IME_CHAR, platform::WM_IME_CHAR, platform::PM_NOREMOVE);
}
}  // namespace

void TextBoxElement::onKeyDown(int key) { onKeyDownWith(key, currentModifiers()); }

int TextBoxElement::onChar(int code, std::intptr_t lParam) { return onCharWith(code, lParam, currentModifiers()); }

void TextBoxElement::caretMoveTail(int modifiers) {
    if (modifiers & KEY_MOD_SHIFT) {
        selectFromAnchor(caretPara_, caretLine_, caretColumn_);
        if (scrollIntoView(caretPara_, caretLine_, caretColumn_) == 0) repaint();
    } else {
        if (clearSelection() == 1) repaint();
        scrollIntoView(caretPara_, caretLine_, caretColumn_);
    }
    placeCaret(caretPara_, caretLine_, caretColumn_);
    caretShown_ = 1;
    drawCaret();
}

void TextBoxElement::deletionTail(const LineEdit& before) {
    if (scrollIntoView(caretPara_, caretLine_, caretColumn_) == 0) {
        updateVisibleRange(0);
        repaintAfterLineEdit(before);
    }
    placeCaret(caretPara_, caretLine_, caretColumn_);
    caretShown_ = 1;
    drawCaret();
}

void TextBoxElement::backspace() {
    int i = charIndexAt(caretPara_, caretLine_, caretColumn_);
    if (i == 0 && caretPara_ <= 1) return;  // nothing before the caret: no change, no event
    if (inputMode_ == TEXT_MODE_PASSWORD) deletePasswordChars(i, i);
    deleteChars(caretPara_, i, i);
    if (i == 0 && caretPara_ > 1) {
        // The caret goes to the join point, as Delete leaves it.
        const int target = caretPara_ - 1;
        const int joinPoint = paragraph(target)->charCount();
        deleteParagraphs(caretPara_, {}, 1, 1);
        caretPara_ = target;
        i = joinPoint + 1;
    }
    lineColumnOf(caretPara_, i - 1, caretLine_, caretColumn_);
    raiseTextChanged();
}

void TextBoxElement::forwardDelete() {
    const int i = charIndexAt(caretPara_, caretLine_, caretColumn_);
    const TextParagraph* paragraph = this->paragraph(caretPara_);
    if (!paragraph) return;
    if (i + 1 > paragraph->charCount()) {
        if (caretPara_ + 1 > paragraphCount()) return;  // at the very end: no change, no event
        deleteParagraphs(caretPara_ + 1, {}, 1, 1);
    } else {
        if (inputMode_ == TEXT_MODE_PASSWORD) deletePasswordChars(i + 1, i + 1);
        deleteChars(caretPara_, i + 1, i + 1);
    }
    lineColumnOf(caretPara_, i, caretLine_, caretColumn_);
    raiseTextChanged();
}

void TextBoxElement::onKeyDownWith(int key, int modifiers) {
    if (isDisabled() || caretPara_ < 1) return;
    // The application may have edited the text or set the caret since the last key. A
    // selection that names characters gone is dropped, and with it its highlight: the key
    // below finds no selection and would paint no more than its own change.
    const bool selected = selection_.exists();
    fitPlacesToText();
    if (selected && !selection_.exists()) repaint();
    const bool ctrl = modifiers & KEY_MOD_CTRL;
    const bool readOnly = inputMode_ == TEXT_MODE_READ_ONLY;
    switch (key) {
        case VK_BACK:
        case VK_DELETE: {
            if (readOnly) return;
            const LineEdit before = beginLineEdit();
            if (selection_.exists())
                deleteSelection(0);  // the range deletion raises the one text-changed event
            else if (key == VK_BACK)
                backspace();
            else
                forwardDelete();
            deletionTail(before);
            return;
        }
        case VK_SHIFT:
            anchorPara_ = caretPara_;
            anchorLine_ = caretLine_;
            anchorColumn_ = caretColumn_;
            return;
        case VK_END:
            if (ctrl) {
                caretPara_ = paragraphCount();
                caretLine_ = lineCount(caretPara_);
            }
            caretColumn_ = line(caretPara_, caretLine_)->charCount;
            break;
        case VK_HOME:
            if (ctrl) caretPara_ = caretLine_ = 1;
            caretColumn_ = 0;
            break;
        case VK_LEFT: caretLeft(0); break;
        case VK_RIGHT: caretRight(); break;
        case VK_UP: caretUp(); break;
        case VK_DOWN: caretDown(); break;
        case 'A':
        case 'C':
        case 'V':
        case 'X':
            if (!ctrl || shortcutsDisabled_) return;
            if (key == 'A') selectAll();
            if (key == 'C') copyToClipboard();
            if (key == 'V') paste();
            if (key == 'X') cut();
            return;
        default: return;
    }
    caretMoveTail(modifiers);
}

int TextBoxElement::onCharWith(int code, std::intptr_t lParam, int modifiers) {
    if (isDisabled()) return 1;
    if (modifiers & KEY_MOD_CTRL) {
        if (code != 10) return 0;
        code = 13;  // Ctrl+Enter is Enter
    }
    if (modifiers & KEY_MOD_ALT) return 0;
    if (inputMode_ == TEXT_MODE_READ_ONLY) return 1;
    const bool queued = lParam == 1;
    if ((queued || (code != 8 && code != 16 && code != 17)) && charFilterHandler_ &&
        callRoutine(charFilterHandler_, {getHwnd().raw(), getIndex(), code}) == 0)
        return 0;
    // Control characters never reach the text, Enter aside: the Backspace that key
    // translation sends after the key itself was handled, Tab and Escape among them.
    if (code < 32 && code != 13) return 0;
    const bool wide = code > 127;
    const bool admitted = inputMode_ == TEXT_MODE_LETTERS   ? !wide && isLetterCode(code)
                          : inputMode_ == TEXT_MODE_NUMERIC ? !wide && isNumericCode(code)
                                                            : true;
    if (!admitted || !isWholeCharacter(code)) return queued ? 1 : 0;
    if (queued) {
        // The selection goes at once, as Delete takes it: the characters that replace it
        // may wait for the rest of their commit, and their insertion repaints only the
        // lines they reach.
        if (selection_.exists()) {
            const LineEdit before = beginLineEdit();
            deleteSelection(0);
            deletionTail(before);
        }
        typingBusy_ = 1;
        pendingText_ += charBytes(code);
        // A commit goes in as one insertion once its last character is here; the timer
        // only catches a queue whose next character went elsewhere.
        if (!moreCharactersQueued(getHwnd())) {
            flushPendingText();
        } else if (!typingTimerId_) {
            typingTimerId_ = startTimer(TEXT_TYPING_FLUSH_MS);
        }
        return 1;
    }
    const LineEdit before = beginLineEdit();
    deleteSelection(0);
    insertText(charBytes(code));
    if (scrollIntoView(caretPara_, caretLine_, caretColumn_) == 0) repaintAfterLineEdit(before);
    placeCaret(caretPara_, caretLine_, caretColumn_);
    caretShown_ = 1;
    drawCaret();
    return 1;
}

void TextBoxElement::flushPendingText() {
    if (typingTimerId_) stopTimer(typingTimerId_);
    typingTimerId_ = 0;
    typingBusy_ = 0;
    if (pendingText_.empty()) return;
    const std::string queued = std::move(pendingText_);
    pendingText_.clear();
    const LineEdit before = beginLineEdit();
    insertText(queued);
    if (scrollIntoView(caretPara_, caretLine_, caretColumn_) == 0) repaintAfterLineEdit(before);
    placeCaret(caretPara_, caretLine_, caretColumn_);
    caretShown_ = 1;
    drawCaret();
}

std::string TextBoxElement::filterDoubleByte(const std::string& text, int keep) {
    std::string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool high = byte >= 0x80;
        // Only a lead byte with a trail byte after it takes two bytes: a byte of 0x80 or
        // above that starts no pair never takes the next character with it.
        const int pair = i + 1 < text.size() ? (byte << 8) | static_cast<unsigned char>(text[i + 1]) : 0;
        const std::size_t width = high && pair > 0xFF && isWholeCharacter(pair) ? 2 : 1;
        if (high == (keep == 1)) kept.append(text, i, width);
        i += width - 1;
    }
    return kept;
}

namespace {
std::string filterRange(const std::string& text, int keep, char low, char high) {
    std::string kept;
    for (char c : text)
        if ((c >= low && c <= high) == (keep == 1)) kept += c;
    return kept;
}
}  // namespace

std::string TextBoxElement::filterLowercase(const std::string& text, int keep) { return filterRange(text, keep, 'a', 'z'); }
std::string TextBoxElement::filterDigits(const std::string& text, int keep) { return filterRange(text, keep, '0', '9'); }

}  // namespace sonivex
