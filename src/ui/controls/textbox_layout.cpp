// Measuring, wrapping and vertical positions of the text box's paragraphs, the
// rectangle and glyph points of a display line, and the visible range. Running sums of
// widths are truncated to an integer after every addition; comparisons against the text
// area use the tolerance 1e-7.
#include <algorithm>
#include <cmath>

#include "ui/controls/TextBoxElement.h"
#include "ui/controls/TextBoxWidths.h"

namespace sonivex {

namespace {
constexpr float kTolerance = 1e-7f;
}

float TextBoxElement::measureString(const std::u16string& text) { return TextMeasuring(effectiveFont()).width(text); }

int TextBoxElement::measureChars(int p, std::optional<int> from, std::optional<int> to) {
    TextParagraph* paragraph = para(p);
    if (!paragraph || paragraph->text.empty()) return 0;
    const int n = static_cast<int>(paragraph->text.size());
    paragraph->charWidths.resize(static_cast<std::size_t>(n), 0.0f);
    int first = 1, last = n;
    if (from || to) {
        first = std::max(from.value_or(0), 1);
        last = std::min(to.value_or(0), n);
    }
    FontSpec font = effectiveFont();
    std::optional<CharWidthRun> measured;
    if (font.face == kMeasuredFace) measured.emplace(font);
    for (int i = first; i <= last; ++i) {
        const char16_t unit = paragraph->text[static_cast<std::size_t>(i - 1)];
        float width;
        if (measured)
            width = measured->width(unit);
        else
            width = unit >= 0x100 ? static_cast<float>(font.size) : static_cast<float>(font.size) / 2.0f;
        // The running widths rely on every width being a number of at least 0.
        paragraph->charWidths[static_cast<std::size_t>(i - 1)] = std::isfinite(width) && width > 0 ? width : 0.0f;
    }
    return 1;
}

int TextBoxElement::edgeAt(const TextParagraph& paragraph, const TextLine& line, int c) {
    if (c < 1 || line.firstChar < 1) return 0;
    return paragraph.edges[static_cast<std::size_t>(line.firstChar + std::min(c, line.charCount) - 2)];
}

TextLine TextBoxElement::breakLine(TextParagraph& paragraph, int start) const {
    const float area = static_cast<float>(textRect_.right - textRect_.left);
    const int n = paragraph.charCount();
    int w = 0;
    int end = start - 1;
    for (int i = start; i <= n; ++i) {
        const int next = TextEdges::step(w, paragraph.charWidths[static_cast<std::size_t>(i - 1)]);
        // The character that does not fit starts the next line, unless it is the
        // line's only one: a box narrower than a character still shows it.
        if (static_cast<float>(next) - area > kTolerance && i > start) break;
        w = next;
        end = i;
        paragraph.edges.set(static_cast<std::size_t>(i - 1), w);
        if (static_cast<float>(w) - area > kTolerance) break;
    }
    TextLine line;
    line.firstChar = start;
    line.lastChar = end;
    line.charCount = end - start + 1;
    line.height = static_cast<int>(lineHeight_);
    line.width = w;
    return line;
}

void TextBoxElement::installLines(TextParagraph& paragraph, std::vector<TextLine> lines) {
    // Tops survive until positionParagraphs sets them again.
    for (std::size_t i = 0; i < lines.size() && i < paragraph.lines.size(); ++i) lines[i].top = paragraph.lines[i].top;
    paragraph.lines = std::move(lines);
    paragraph.lineCount = static_cast<int>(paragraph.lines.size());
    const int lineH = static_cast<int>(lineHeight_);
    paragraph.height = paragraph.lineCount * lineH + (paragraph.lineCount - 1) * lineSpacing_;
}

void TextBoxElement::wrapParagraphs(std::optional<int> p) {
    const int count = paragraphCount();
    const int only = p.value_or(0);
    if (only > count) return;
    rewrapPara_ = 0;
    const int lineH = static_cast<int>(lineHeight_);
    if (!multiLine_) {
        if (count < 1) return;
        TextParagraph& first = paragraphs_[0];
        TextLine line;
        line.height = lineH;
        line.charCount = first.charCount();
        line.firstChar = first.charCount() > 0 ? 1 : 0;
        line.lastChar = first.charCount();
        line.top = first.lines.empty() ? 0 : first.lines[0].top;
        first.edges.resize(first.charWidths.size());
        first.edges.sumFrom(first.charWidths, 0, first.edges.size());
        line.width = first.edges.empty() ? 0 : first.edges.back();
        first.lines.assign(1, line);
        first.lineCount = 1;
        first.height = lineH;
        return;
    }
    for (int k = only > 0 ? only : 1; k <= (only > 0 ? only : count); ++k) {
        TextParagraph& paragraph = paragraphs_[static_cast<std::size_t>(k - 1)];
        std::vector<TextLine> lines;
        const int n = paragraph.charCount();
        paragraph.edges.resize(static_cast<std::size_t>(n));
        if (n == 0) {
            TextLine empty;
            empty.height = lineH;
            lines.push_back(empty);
        }
        for (int start = 1; start <= n; start = lines.back().lastChar + 1) lines.push_back(breakLine(paragraph, start));
        installLines(paragraph, std::move(lines));
    }
    updateLayout();
}

void TextBoxElement::rewrapAfterEdit(int p, int at, int delta) {
    TextParagraph* paragraph = para(p);
    if (!paragraph || paragraph->charCount() == 0 || paragraph->lines.empty() || paragraph->lines[0].firstChar < 1 ||
        paragraph->edges.size() != paragraph->charWidths.size())
        return wrapParagraphs(p);
    if (!multiLine_) {
        // The single line: the widths before the edit still sum as they did.
        TextLine& line = paragraph->lines[0];
        paragraph->edges.sumFrom(paragraph->charWidths, static_cast<std::size_t>(at),
                                 static_cast<std::size_t>(at + std::max(delta, 0)));
        line.charCount = line.lastChar = paragraph->charCount();
        line.width = paragraph->edges.back();
        rewrapPara_ = p;
        rewrapFirst_ = rewrapLast_ = 1;
        return;
    }
    std::vector<TextLine>& lines = paragraph->lines;
    // A line whose characters, and the one after them that decided its break, all stand
    // before the edit keeps its break.
    const auto firstTouched = std::partition_point(lines.begin(), lines.end(),
                                                   [at](const TextLine& line) { return line.lastChar < at; });
    const std::size_t kept = static_cast<std::size_t>(firstTouched - lines.begin());
    const int n = paragraph->charCount();
    const int editEnd = at + std::max(delta, 0);
    std::vector<TextLine> fresh;
    const std::size_t oldCount = lines.size();
    std::size_t resumed = oldCount;  // the first old line kept after the new ones
    std::size_t next = kept;             // the old line a new start may meet
    for (int start = kept > 0 ? lines[kept - 1].lastChar + 1 : 1; start <= n;) {
        fresh.push_back(breakLine(*paragraph, start));
        start = fresh.back().lastChar + 1;
        if (start - 1 < editEnd) continue;
        while (next < lines.size() && lines[next].firstChar < start - delta) ++next;
        if (next < lines.size() && lines[next].firstChar == start - delta) {
            resumed = next;
            break;
        }
    }
    // The old lines after the edit move by delta in place; the edited ones are replaced.
    for (std::size_t k = resumed; k < lines.size(); ++k) {
        lines[k].firstChar += delta;
        lines[k].lastChar += delta;
    }
    // Tops survive by index until positionParagraphs places the lines again.
    for (std::size_t k = 0; k < fresh.size() && kept + k < resumed; ++k) fresh[k].top = lines[kept + k].top;
    if (fresh.size() == resumed - kept) {
        std::copy(fresh.begin(), fresh.end(), lines.begin() + static_cast<std::ptrdiff_t>(kept));
    } else {
        const auto at = lines.begin() + static_cast<std::ptrdiff_t>(kept);
        lines.insert(lines.erase(at, lines.begin() + static_cast<std::ptrdiff_t>(resumed)), fresh.begin(), fresh.end());
    }
    paragraph->lineCount = static_cast<int>(lines.size());
    const int lineH = static_cast<int>(lineHeight_);
    paragraph->height = paragraph->lineCount * lineH + (paragraph->lineCount - 1) * lineSpacing_;
    rewrapPara_ = p;
    rewrapFirst_ = static_cast<int>(kept) + 1;
    rewrapLast_ = resumed < oldCount ? static_cast<int>(kept + fresh.size()) : paragraph->lineCount;
    updateLayout();
}

int TextBoxElement::positionParagraphs(std::optional<int> from, std::optional<int> through) {
    const int count = paragraphCount();
    if (!multiLine_) {
        if (count < 1) return 0;
        TextParagraph& first = paragraphs_[0];
        const int top = static_cast<int>(
            std::trunc(textRect_.top + ((textRect_.bottom - textRect_.top) - lineHeight_) / 2.0f));
        first.top = top;
        if (!first.lines.empty()) first.lines[0].top = top;
        return top;
    }
    const int start = from.value_or(1);
    if (start > count) return count;
    for (int k = std::max(start, 1); k <= count; ++k) {
        TextParagraph& paragraph = paragraphs_[static_cast<std::size_t>(k - 1)];
        int top = textRect_.top;
        if (k > 1) {
            const TextParagraph& previous = paragraphs_[static_cast<std::size_t>(k - 2)];
            top = previous.top + previous.height + paragraphSpacing_;
        }
        // Past the paragraphs an edit wrapped again, one already in its place leaves every
        // later one in place too: an edit that keeps the heights moves nothing below it.
        if (through && k > *through && top == paragraph.top) break;
        paragraph.top = top;
        // The old lines after those the last edit wrapped again moved together: the first
        // of them in its place leaves the rest in place.
        const bool rewrapped = through && k == rewrapPara_;
        for (std::size_t l = 0; l < paragraph.lines.size(); ++l) {
            TextLine& line = paragraph.lines[l];
            if (rewrapped && static_cast<int>(l) >= rewrapLast_ && line.top == top) break;
            line.top = top;
            top += line.height + lineSpacing_;
        }
    }
    return count;
}

int TextBoxElement::lineWidth(const TextParagraph&, const TextLine& line) const { return line.width; }

platform::Rect TextBoxElement::lineRect(int p, int l) const {
    const TextLine* line = this->line(p, l);
    if (!line) return {};
    const int w = lineWidth(*paragraph(p), *line);
    const int area = textRect_.right - textRect_.left;
    int left = textRect_.left - scrollLeft_;
    if (!multiLine_ && area - w > kTolerance) {
        if (alignment_ == 2) left = textRect_.right - w;
        else if (alignment_ == 1) left = static_cast<int>(std::trunc(textRect_.left + (area - w) / 2.0f));
    }
    platform::Rect r;
    r.left = left;
    r.right = left + w;
    r.top = line->top - scrollTop_ - 1;
    r.bottom = r.top + line->height;
    return r;
}

int TextBoxElement::lineCharPositions(int p, int l, std::vector<platform::PointF>& points) const {
    if (!line(p, l)) return 0;
    constexpr float kEverywhere = 1e30f;
    charPositionsWithin(p, l, -kEverywhere, kEverywhere, points);
    return 1;
}

int TextBoxElement::charPositionsWithin(int p, int l, float left, float right,
                                        std::vector<platform::PointF>& points) const {
    const TextLine* line = this->line(p, l);
    if (!line || line->firstChar < 1) return 0;
    const TextParagraph& paragraph = *this->paragraph(p);
    const platform::Rect r = lineRect(p, l);
    // An aligned single line starts where its rectangle does; otherwise the text area's
    // left is the origin and the horizontal scroll moves the characters.
    const int base = (!multiLine_ && r.left > textRect_.left) ? r.left : textRect_.left;
    // The first column whose right edge reaches the left bound, found by halving; two
    // before it, a character's fraction past its truncated edge may still reach it.
    int low = 1, high = line->charCount;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (base + edgeAt(paragraph, *line, mid) - scrollLeft_ >= left) high = mid;
        else low = mid + 1;
    }
    int first = -1;
    for (int c = std::max(low - 2, 1); c <= line->charCount; ++c) {
        const float width = paragraph.charWidths[static_cast<std::size_t>(line->firstChar + c - 2)];
        const float x = static_cast<float>(base + edgeAt(paragraph, *line, c - 1) - scrollLeft_);
        if (x > right) break;
        if (x + width >= left) {
            if (first < 0) first = c - 1;
            points.push_back({x, static_cast<float>(r.bottom - 1)});
        }
    }
    return std::max(first, 0);
}

// One display line forward or back, crossing paragraphs.
void TextBoxElement::stepLine(int& p, int& l, bool forward) const {
    if (forward) {
        if (l < paragraph(p)->lineCount) {
            ++l;
        } else {
            ++p;
            l = 1;
        }
    } else if (l > 1) {
        --l;
    } else if (p > 1) {
        --p;
        l = paragraph(p)->lineCount;
    }
}

void TextBoxElement::updateVisibleRange(int backward) {
    contentWidth_ = 0;
    const int count = paragraphCount();
    if (count == 0) {
        firstVisiblePara_ = firstVisibleLine_ = lastVisiblePara_ = lastVisibleLine_ = 0;
        return;
    }
    if (firstVisiblePara_ > count) {
        firstVisiblePara_ = count;
        firstVisibleLine_ = paragraph(count)->lineCount;
    }
    int p = firstVisiblePara_, l = firstVisibleLine_;
    bool forward = true;
    if (p < 1 || l < 1) {
        p = l = 1;
    } else {
        if (l > paragraph(p)->lineCount) l = paragraph(p)->lineCount;
        forward = backward == 0;
    }
    auto widen = [this](int para, int ln) {
        contentWidth_ = std::max(contentWidth_, lineRect(para, ln).right - lineRect(para, ln).left);
    };
    widen(p, l);
    if (forward) {
        while (lineRect(p, l).bottom < textRect_.top) {
            int np = p, nl = l;
            stepLine(np, nl, true);
            if (np > count) {
                p = count;
                l = 1;
                break;
            }
            p = np;
            l = nl;
            widen(p, l);
        }
    } else {
        while (lineRect(p, l).top > textRect_.top && !(p == 1 && l == 1)) {
            stepLine(p, l, false);
            widen(p, l);
        }
    }
    firstVisiblePara_ = std::min(p, count);
    firstVisibleLine_ = std::min(l, paragraph(firstVisiblePara_)->lineCount);
    p = firstVisiblePara_;
    l = firstVisibleLine_;
    while (!(lineRect(p, l).bottom > textRect_.bottom)) {
        int np = p, nl = l;
        stepLine(np, nl, true);
        if (np > count) break;
        p = np;
        l = nl;
        widen(p, l);
    }
    lastVisiblePara_ = p;
    lastVisibleLine_ = paragraph(p)->lineCount;
    if (contentWidth_ - (textRect_.right - textRect_.left) <= kTolerance) scrollLeft_ = 0;
}

}  // namespace sonivex
