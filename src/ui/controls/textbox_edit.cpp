// Deleting characters, paragraphs and ranges; emptying and selecting the whole text;
// replacing one paragraph; the selected text.
#include <algorithm>

#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"

namespace sonivex {

void TextBoxElement::deleteChars(int p, int from, int to, int relayoutFlag, std::optional<int> inclusive) {
    TextParagraph* paragraph = para(p);
    if (!paragraph || from > paragraph->charCount() || to > paragraph->charCount()) return;
    const int f = std::max((inclusive && *inclusive == 0) ? from + 1 : from, 1);
    // A caret in this paragraph keeps its place in the text: it moves back over what was
    // removed before it, and to the cut when it stood inside the range.
    const bool caretHere = p == caretPara_ && line(caretPara_, caretLine_);
    int caretIndex = caretHere ? charIndexAt(caretPara_, caretLine_, caretColumn_) : 0;
    const int removed = std::max(to - f + 1, 0);
    if (removed > 0) {
        paragraph->text.erase(static_cast<std::size_t>(f - 1), static_cast<std::size_t>(removed));
        if (paragraph->edges.size() == paragraph->charWidths.size())
            paragraph->edges.erase(static_cast<std::size_t>(f - 1), static_cast<std::size_t>(removed));
        paragraph->charWidths.erase(static_cast<std::size_t>(f - 1), static_cast<std::size_t>(removed));
        if (caretIndex >= to)
            caretIndex -= removed;
        else if (caretIndex >= f)
            caretIndex = f - 1;
    }
    rewrapAfterEdit(p, f - 1, -removed);
    if (caretHere) lineColumnOf(p, caretIndex, caretLine_, caretColumn_);
    fitPlacesToText();
    if (relayoutFlag) {
        positionParagraphs(p, p);
        updateLayout();
        updateVisibleRange(0);
    }
}

void TextBoxElement::deleteParagraphs(int first, std::optional<int> last, int relayoutFlag, int join) {
    const int count = paragraphCount();
    if (first < 1 || first > count || count == 1) return;
    const int end = std::min(std::max(last.value_or(first), first), count);
    const bool joined = join != 0 && first > 1;
    if (joined) {
        TextParagraph& before = paragraphs_[static_cast<std::size_t>(first - 2)];
        const TextParagraph& moved = paragraphs_[static_cast<std::size_t>(end - 1)];
        const int oldCount = before.charCount();
        before.text.append(moved.text);
        before.charWidths.append(moved.charWidths);
        if (before.charCount() > oldCount) measureChars(first - 1, oldCount + 1, before.charCount());
        wrapParagraphs(first - 1);
    }
    const int joinPoint = joined ? paragraphs_[static_cast<std::size_t>(first - 2)].charCount() -
                                       paragraphs_[static_cast<std::size_t>(end - 1)].charCount()
                                 : 0;
    paragraphs_.erase(paragraphs_.begin() + (first - 1), paragraphs_.begin() + end);
    if (paragraphs_.empty()) {
        TextParagraph empty;
        empty.lineCount = 1;
        empty.height = static_cast<int>(lineHeight_);
        TextLine line;
        line.height = static_cast<int>(lineHeight_);
        empty.lines.push_back(line);
        paragraphs_.push_back(empty);
    }
    // The caret follows its text: past the removed paragraphs it moves up with them; in
    // them it goes to the join point, or to the start of what now stands in their place.
    if (caretPara_ > end) {
        caretPara_ -= end - first + 1;
    } else if (caretPara_ >= first) {
        caretPara_ = joined ? first - 1 : std::min(first, paragraphCount());
        lineColumnOf(caretPara_, joined ? joinPoint : 0, caretLine_, caretColumn_);
    }
    fitPlacesToText();
    if (relayoutFlag) positionParagraphs(joined ? first - 1 : first);
}

void TextBoxElement::deleteRange(int a, int b, int c, int d, int e, int f) {
    if (isDisabled() || a < 1 || b < 1 || !paragraph(a)) return;
    if (d < a) {
        d = a;
        if (e < b) {
            e = b;
            if (f < c) f = c;
        }
    }
    d = std::min(d, paragraphCount());
    const std::optional<int> startInclusive = c == 0 ? std::optional<int>(0) : std::nullopt;
    const int m = charIndexAt(a, b, c);
    if (a == d) {
        const int n = charIndexAt(a, e, f);
        if (inputMode_ == TEXT_MODE_PASSWORD) deletePasswordChars(c == 0 ? m + 1 : m, n);
        deleteChars(a, m, n, 1, startInclusive);
    } else {
        if (paragraph(a)->charCount() > 0) deleteChars(a, m, paragraph(a)->charCount(), 0, startInclusive);
        std::u16string restText;
        std::vector<float> restWidths;
        TextParagraph& endPara = *para(d);
        if (endPara.charCount() > 0) {
            deleteChars(d, 1, charIndexAt(d, e, f), 0);
            restText = endPara.text.whole();
            restWidths = endPara.charWidths.whole();
        }
        deleteParagraphs(a + 1, d, 0, 0);
        if (!restText.empty()) {
            TextParagraph& start = *para(a);
            const int oldCount = start.charCount();
            start.text.append(restText);
            start.charWidths.append(restWidths);
            measureChars(a, oldCount + 1, start.charCount());
            wrapParagraphs(a);
        }
        caretPara_ = std::min(a, paragraphCount());
        positionParagraphs(a);
    }
    // The caret stands where the deleted range began: at character index m when the
    // range started at a line's first column (the start was exclusive there), else m - 1.
    const int caretIndex = c == 0 ? m : m - 1;
    caretPara_ = std::min(a, paragraphCount());
    lineColumnOf(caretPara_, std::max(caretIndex, 0), caretLine_, caretColumn_);
    updateLayout();
    updateVisibleRange(1);
    raiseTextChanged();
}

void TextBoxElement::clearText() {
    clearSelection();
    if (inputMode_ == TEXT_MODE_PASSWORD) passwordText_.clear();
    paragraphs_.clear();
    installEmptyText();
}

int TextBoxElement::selectAll() {
    if (isDisabled()) return 0;
    if (paragraphCount() == 1 && paragraphs_[0].text.empty()) return 0;
    const int last = paragraphCount();
    const int lastLine = lineCount(last);
    // A start column counts from 1; an empty first line is held from its start (0), as a
    // column past its end would name no character and the next key would drop it.
    selection_ = {1, 1, line(1, 1)->charCount > 0 ? 1 : 0, last, lastLine, line(last, lastLine)->charCount};
    repaint();
    return 1;
}

int TextBoxElement::charCount(std::optional<int> p) const {
    if (p) return paragraph(*p) ? paragraph(*p)->charCount() : 0;
    int sum = 0;
    for (const TextParagraph& paragraph : paragraphs_) sum += paragraph.charCount();
    return sum;
}

int TextBoxElement::setParagraphText(int p, const std::string& value) {
    TextParagraph* paragraph = para(p);
    if (!paragraph) return 0;
    // The widths and lines follow the new text at once: painting and hit tests read
    // them against the text's own length.
    std::u16string wide;
    for (char16_t c : toWide(value))
        if (c != u'\r' && c != u'\n') wide += c;
    paragraph->text = wide;
    paragraph->charWidths.assign(wide.size(), 0.0f);
    measureChars(p);
    wrapParagraphs(p);
    positionParagraphs(p);
    if (caretPara_ == p) {
        const TextLine* caretLine = line(caretPara_, std::min(caretLine_, paragraph->lineCount));
        caretLine_ = std::min(caretLine_, paragraph->lineCount);
        caretColumn_ = std::min<int>(caretColumn_, caretLine ? caretLine->charCount : 0);
    }
    updateLayout();
    updateVisibleRange(1);
    repaint();
    return 1;
}

std::string TextBoxElement::selectedText() const {
    const TextSelection& s = selection_;
    return textBetween(s.startPara, s.startLine, s.startColumn, s.endPara, s.endLine, s.endColumn);
}

}  // namespace sonivex
