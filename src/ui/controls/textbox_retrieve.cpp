// Reading the text back in cuts (paragraphs, display lines, between two places), the
// caret by character index, the selection words, and finding a text. Counting is by
// characters throughout: a character comes back exactly as it was typed.
#include <algorithm>

#include "ui/controls/TextBoxElement.h"

namespace sonivex {

int countChars(const std::string& text, std::optional<int> limit) {
    const int count = static_cast<int>(TextBoxElement::toWide(text).size());
    return limit && count < *limit ? *limit : count;
}

int lineBreakCount(const std::string& text) {
    int breaks = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++breaks;
    return breaks;
}

std::string lastLine(const std::string& text) {
    const std::size_t at = text.rfind("\r\n");
    return at == std::string::npos ? text : text.substr(at + 2);
}

std::string rightChars(const std::string& text, int n) {
    const std::u16string wide = TextBoxElement::toWide(text);
    const std::size_t keep = static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(wide.size())));
    return TextBoxElement::fromWide(wide.substr(wide.size() - keep));
}

std::string leftChars(const std::string& text, int n) {
    const std::u16string wide = TextBoxElement::toWide(text);
    return TextBoxElement::fromWide(wide.substr(0, static_cast<std::size_t>(std::max(n, 0))));
}

// The texts are joined in memory in one pass: nothing here needs the message loop, so
// no other code runs (and no handler can destroy the box) while the text is read.
std::string TextBoxElement::paragraphsText(int n, int upTo) const {
    std::u16string joined;
    bool first = true;
    for (int i = 1; i <= paragraphCount(); ++i) {
        if (upTo ? i > n : i < n) continue;
        if (!first) joined += u"\r\n";
        paragraph(i)->text.appendTo(joined);
        first = false;
    }
    return fromWide(joined);
}

int TextBoxElement::caretIndex(int& p, int& i) const {
    if (caretPara_ < 1 || caretLine_ < 1) return 0;
    p = caretPara_;
    i = charIndexAt(caretPara_, caretLine_, caretColumn_);
    return 1;
}

int TextBoxElement::setCaretIndex(int p, int i) {
    const TextParagraph* target = paragraph(p);
    if (!target) return 0;
    i = std::clamp(i, 0, target->charCount());
    int l = 1, c = 0;
    lineColumnOf(p, i, l, c);
    setCaretPlace({p, l, c});
    if (record() && hasFocus()) {
        placeCaret(caretPara_, caretLine_, caretColumn_);
        startCaretBlink();
    } else {
        stopCaretBlink();
    }
    return 1;
}

int TextBoxElement::setCaret(int p, int l, int i) {
    const TextParagraph* target = paragraph(p);
    if (!target) return 0;
    int foundLine = 1, column = 0;
    lineColumnOf(p, std::clamp(i, 0, target->charCount()), foundLine, column);
    // The given line is kept, held to the paragraph's lines and the column to that line,
    // so that the caret always names a place that exists.
    const int keptLine = std::clamp(l, 1, target->lineCount);
    setCaretPlace({p, keptLine, std::min<int>(column, line(p, keptLine)->charCount)});
    if (record() && hasFocus()) {
        placeCaret(caretPara_, caretLine_, caretColumn_);
        startCaretBlink();
    }
    return 1;
}

int TextBoxElement::isInSelection(int p, int i) const {
    const TextSelection& s = selection_;
    if (!s.exists() || p < s.startPara || p > s.endPara) return 0;
    const int from = charIndexAt(s.startPara, s.startLine, s.startColumn);
    const int to = charIndexAt(s.endPara, s.endLine, s.endColumn);
    if (s.startPara == s.endPara) return from <= i && i <= to ? 1 : 0;
    if (p == s.startPara) return from <= i && i <= paragraph(p)->charCount() ? 1 : 0;
    if (p == s.endPara) return 0 <= i && i <= to ? 1 : 0;
    return 1;
}

std::string TextBoxElement::paragraphText(int p) const {
    const TextParagraph* target = paragraph(p);
    return target ? fromWide(target->text.whole()) : std::string("-1");
}

std::string TextBoxElement::lineText(int p, int l) const {
    const TextParagraph* target = paragraph(p);
    if (!target) return {};
    if (l == 0) return fromWide(target->text.whole());
    const TextLine* wanted = line(p, l);
    if (!wanted || wanted->firstChar < 1) return {};
    return fromWide(target->text.slice(static_cast<std::size_t>(wanted->firstChar - 1),
                                       static_cast<std::size_t>(wanted->charCount)));
}

int TextBoxElement::paragraphLineCount(int p) const {
    const TextParagraph* target = paragraph(p);
    return target ? target->lineCount : -1;
}

int TextBoxElement::lineCharCount(int p, int l) const {
    const TextLine* wanted = line(p, l);
    return wanted ? wanted->charCount : 0xFFFF;
}

void TextBoxElement::setSelection(int a, int b, int c, int d, int e, int f) {
    if (isDisabled() || (paragraphCount() == 1 && paragraphs_[0].text.empty())) return;
    // Words that name no display line would leave the painter a selection outside the
    // text; they are refused.
    if (!line(a, b) || !line(d, e)) return;
    selection_ = {a, b, c, d, e, f};
}

int TextBoxElement::hasText() const {
    for (const TextParagraph& each : paragraphs_)
        if (!each.text.empty()) return 1;
    return 0;
}

std::string TextBoxElement::textBetween(int a, int b, int c, int d, int e, int f) const {
    if (a < 1 || d < 1 || d < a) return {};
    const int from = std::max(charIndexAt(a, b, c), 1);
    const int to = charIndexAt(d, e, f);
    std::u16string cut;
    for (int p = a; p <= d && p <= paragraphCount(); ++p) {
        const std::u16string text = paragraph(p)->text.whole();
        const int first = p == a ? from : 1;
        const int last = p == d ? to : static_cast<int>(text.size());
        if (p > a) cut += u"\r\n";
        if (last >= first && first <= static_cast<int>(text.size()))
            cut += text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    }
    return fromWide(cut);
}

namespace {

std::u16string folded(std::u16string text, int ignoreCase) {
    if (ignoreCase)
        for (char16_t& c : text)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// The number of whole GBK characters before a byte offset; npos when the offset falls
// inside a double-byte character or past the text.
std::size_t charsBeforeByte(const std::string& gbk, std::size_t byteOffset) {
    std::size_t chars = 0, i = 0;
    while (i < byteOffset && i < gbk.size()) {
        const bool lead = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size();
        i += lead ? 2 : 1;
        ++chars;
    }
    return i == byteOffset ? chars : std::u16string::npos;
}

// The paragraph (1-based) and the character count into it at a code-unit offset of a
// text whose paragraphs are joined by CR LF.
void paragraphAt(const std::u16string& text, std::size_t offset, int& para, int& chars) {
    para = 1;
    std::size_t lineStart = 0;
    for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos && at + 2 <= offset;
         at = text.find(u"\r\n", at + 2)) {
        ++para;
        lineStart = at + 2;
    }
    chars = static_cast<int>(offset - lineStart);
}

}  // namespace

int TextBoxElement::find(std::optional<std::string> haystack, const std::string& needle, int ignoreCase,
                         std::optional<int> found, TextSelection* range) {
    const std::string source = haystack && !haystack->empty() ? *haystack : text();
    const std::u16string text16 = folded(toWide(source), ignoreCase);
    const std::u16string wanted = folded(toWide(needle), ignoreCase);
    if (wanted.empty()) return 0;
    // The search runs on characters, so a needle never matches the trail byte of a
    // double-byte character; a known position names the occurrence to select.
    std::size_t at = std::u16string::npos;
    if (found && *found > 0) {
        at = charsBeforeByte(source, static_cast<std::size_t>(*found - 1));
        if (at != std::u16string::npos && text16.compare(at, wanted.size(), wanted) != 0) at = std::u16string::npos;
    } else {
        at = text16.find(wanted);
    }
    if (at == std::u16string::npos) return 0;

    int startPara = 0, before = 0, endPara = 0, endChars = 0;
    paragraphAt(text16, at, startPara, before);
    paragraphAt(text16, at + wanted.size(), endPara, endChars);
    int startLine = 1, startColumn = 0, endLine = 1, endColumn = 0;
    lineColumnOf(startPara, before + 1, startLine, startColumn);
    if (endChars > 0) lineColumnOf(endPara, endChars, endLine, endColumn);

    const TextSelection old = selection_;
    const TextSelection words{startPara, startLine, startColumn, endPara, endLine, endColumn};
    setSelection(words.startPara, words.startLine, words.startColumn, words.endPara, words.endLine, words.endColumn);
    // The stored words must select exactly the needle (a needle that starts with a line
    // break, or a text that is not the box's, cannot be selected).
    if (selection_ != words || folded(toWide(selectedText()), ignoreCase) != wanted) {
        selection_ = old;
        return 0;
    }
    if (range) *range = selection_;
    return 1;
}

int TextBoxElement::showCaret() {
    int p = 0, i = 0;
    if (!caretIndex(p, i)) return 0;
    placeCaret(caretPara_, caretLine_, caretColumn_);
    startCaretBlink();
    return 1;
}

}  // namespace sonivex
