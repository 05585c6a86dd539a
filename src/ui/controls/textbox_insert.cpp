// The one insertion path of all text (caption, typing, input method, paste, append,
// spin value): the input-mode filter, the split into paragraphs at line breaks, the
// splice into the model with the new characters measured, and the caret behind the text.
#include <algorithm>

#include "ui/controls/TextBoxElement.h"

namespace sonivex {

namespace {
// Typing admits these in the numeric mode; inserted text is held to the same rule so
// that pasting cannot put into a numeric box what typing refuses there.
bool isNumericChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string keepOnly(const std::string& text, bool (*admit)(char)) {
    std::string kept;
    for (char c : text)
        if (admit(c)) kept += c;
    return kept;
}
}  // namespace

// A multi-line text splits at every line break into the paragraphs it fills: CR LF,
// and a lone CR or LF as well, which would otherwise sit inside a paragraph. The empty
// text gives no part; a text ending in a break gives a last, empty part.
std::vector<std::u16string> TextBoxElement::splitParts(const std::u16string& wide) const {
    std::vector<std::u16string> parts;
    if (wide.empty()) return parts;
    std::u16string piece;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < wide.size() && wide[i + 1] == u'\n') ++i;
            parts.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    parts.push_back(piece);
    return parts;
}

std::string TextBoxElement::filteredForMode(const std::string& text) const {
    if (inputMode_ == TEXT_MODE_NUMERIC) return keepOnly(filterDoubleByte(text, 0), isNumericChar);
    if (inputMode_ == TEXT_MODE_LETTERS) return keepOnly(filterDoubleByte(text, 0), isLetter);
    return text;
}

std::u16string TextBoxElement::breaksAsInserted(const std::u16string& wide) const {
    std::u16string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        if (c == u'\r' && i + 1 < wide.size() && wide[i + 1] == u'\n') ++i;
        if (multiLine_) out += u"\r\n";
    }
    return out;
}

int TextBoxElement::insertText(const std::string& text, std::optional<int> p, std::optional<int> index) {
    lastInsertedText_ = text;
    const int target = p.value_or(caretPara_);
    TextParagraph* paragraph = para(target);
    if (!paragraph) return 0;
    int i = index ? *index : std::max(charIndexAt(caretPara_, caretLine_, caretColumn_), 0);
    if (i > paragraph->charCount() + 1) return 0;
    i = std::clamp(i, 0, paragraph->charCount());

    std::string filtered = filteredForMode(text);
    if (filtered == "\r") filtered = "\r\n";
    const std::u16string wide = toWide(filtered);

    std::vector<std::u16string> parts;
    if (multiLine_) {
        parts = splitParts(wide);
    } else {
        std::u16string single;
        for (char16_t c : wide)
            if (c != u'\r' && c != u'\n') single += c;
        if (single.empty()) return 0;
        if (inputMode_ == TEXT_MODE_PASSWORD) {
            insertPasswordChars(i, single);
            std::u16string masked;
            for (std::size_t k = 0; k < single.size(); ++k) masked += passwordChar_;
            single = masked;
        }
        parts.push_back(single);
    }

    std::u16string rightText;
    std::vector<float> rightWidths;
    if (parts.size() > 1) {
        rightText = paragraph->text.slice(static_cast<std::size_t>(i));
        rightWidths = paragraph->charWidths.slice(static_cast<std::size_t>(i));
        paragraph->text.resize(static_cast<std::size_t>(i));
        paragraph->charWidths.resize(static_cast<std::size_t>(i));
        wrapParagraphs(target);
    }
    const int partCount = static_cast<int>(parts.size());
    for (int k = 1; k <= partCount; ++k) {
        const std::u16string& part = parts[static_cast<std::size_t>(k - 1)];
        if (k == 1) {
            insertIntoParagraph(target, i, part);
            i += static_cast<int>(part.size());
            continue;
        }
        insertParagraph(part, target + k - 1);
        if (k == partCount) {
            TextParagraph& last = *para(target + k - 1);
            last.text.append(rightText);
            last.charWidths.append(rightWidths);
            wrapParagraphs(target + k - 1);
            i = static_cast<int>(part.size());
        }
    }
    positionParagraphs(target, target + std::max(partCount, 1) - 1);
    if (!p && !index) {
        if (partCount > 1) {
            caretPara_ = target + partCount - 1;
            caretLine_ = 1;
            caretColumn_ = 0;
        }
        lineColumnOf(caretPara_, i, caretLine_, caretColumn_);
    }
    updateLayout();
    updateVisibleRange(1);
    // An empty text changed nothing: no event.
    if (partCount > 0) raiseTextChanged();
    return 1;
}

void TextBoxElement::insertIntoParagraph(int p, int i, const std::u16string& text) {
    TextParagraph* paragraph = para(p);
    if (!paragraph) return;
    const int n = static_cast<int>(text.size());
    const int count = paragraph->charCount();
    i = std::clamp(i, 0, count);
    paragraph->text.insert(static_cast<std::size_t>(i), text);
    paragraph->charWidths.insert(static_cast<std::size_t>(i), static_cast<std::size_t>(n), static_cast<float>(n));
    if (paragraph->edges.size() + static_cast<std::size_t>(n) == paragraph->charWidths.size())
        paragraph->edges.insert(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
    if (n > 0) measureChars(p, i + 1, i + n);
    rewrapAfterEdit(p, i, n);
}

void TextBoxElement::insertParagraph(const std::u16string& text, std::optional<int> k) {
    const int count = paragraphCount();
    int at = k.value_or(count + 1);
    at = std::clamp(at, 1, count + 1);
    TextParagraph fresh;
    fresh.text = text;
    fresh.charWidths.assign(text.size(), 0.0f);
    fresh.lineCount = 1;
    fresh.lines.assign(1, TextLine{});
    paragraphs_.insert(paragraphs_.begin() + (at - 1), std::move(fresh));
    measureChars(at);
    wrapParagraphs(at);
}

int TextBoxElement::appendText(const std::string& text, std::optional<int> q) {
    const int target = q.value_or(paragraphCount());
    // An out-of-range paragraph is a refusal, not a success.
    if (!paragraph(target)) return 0;
    return insertText(text, target, paragraph(target)->charCount());
}

void TextBoxElement::insertPasswordChars(int i, const std::u16string& text) {
    i = std::clamp(i, 0, static_cast<int>(passwordText_.size()));
    passwordText_.insert(static_cast<std::size_t>(i), text);
}

void TextBoxElement::deletePasswordChars(int a, int b) {
    // Characters a..b (1-based); a below 1 keeps nothing before the range rather than
    // a negative count.
    const int size = static_cast<int>(passwordText_.size());
    const int from = std::max(a, 1);
    const int to = std::min(b, size);
    if (from > to) return;
    passwordText_.erase(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

}  // namespace sonivex
