// Geometry from the stored widths: the x of a column, where the selection starts and
// ends on a line, hit tests, the caret point, the selection's rectangles, and the text
// area with the embedded scroll bar's range.
#include <algorithm>
#include <cmath>

#include "ui/controls/TextBoxElement.h"
#include "ui/core/HostTable.h"

namespace sonivex {

namespace {
// Absolute slack for the float comparisons below, so that a difference of zero that rounding turns
// slightly negative still counts as zero.
constexpr float kTolerance = 1e-7f;

// Not clamped: an x outside the rectangle gives a value below 0 or above 1. With left 10 and right
// 110, x 35 gives 0.25. A rectangle without width gives 0 instead of dividing by zero.
float fractionOf(int x, const platform::Rect& r) {
    const int span = r.right - r.left;
    return span == 0 ? 0.0f : static_cast<float>(x - r.left) / static_cast<float>(span);
}
}  // namespace

// Columns count from 1. A nonzero trailing asks for the right edge of column k, zero for its left
// edge, which is the right edge of column k - 1. A missing line or a column past its end gives
// plain 0, not the line's left, so callers limit the column first.
int TextBoxElement::columnX(int p, int l, int k, int trailing, int* charWidth) const {
    if (charWidth) *charWidth = 0;
    const TextLine* line = this->line(p, l);
    if (!line || k > line->charCount) return 0;
    if (k < 1) k = 0;
    const TextParagraph& paragraph = *this->paragraph(p);
    // Both firstChar and k count from 1, the width array from 0. With firstChar 11 and k 3, m is
    // 13 and the width is read from element 12.
    const int m = line->firstChar + k - 1;
    if (k >= 1 && charWidth && m >= 1 && m <= paragraph.charCount())
        *charWidth = static_cast<int>(paragraph.charWidths[static_cast<std::size_t>(m - 1)]);
    return lineRect(p, l).left + edgeAt(paragraph, *line, trailing ? k : k - 1);
}

// The result is -1 for a line without selection, 0 for one selected from its left edge, and
// otherwise the share of the line's width at which the selection starts.
float TextBoxElement::selectionStartFraction(int p, int l) const {
    const TextSelection& s = selection_;
    if (p < s.startPara || p > s.endPara) return -1;
    if (p == s.startPara) {
        if (l == s.startLine) return fractionOf(columnX(p, l, s.startColumn, 0), lineRect(p, l));
        // When the selection also ends in this paragraph, lines past the end line must be excluded
        // here; otherwise it runs on through the paragraph's last line.
        if (s.startPara == s.endPara) return (l > s.startLine && l <= s.endLine) ? 0.0f : -1.0f;
        return l > s.startLine ? 0.0f : -1.0f;
    }
    return (p == s.endPara && l > s.endLine) ? -1.0f : 0.0f;
}

float TextBoxElement::selectionEndFraction(int p, int l) const {
    const TextSelection& s = selection_;
    if (p < s.startPara || p > s.endPara) return -1;
    if (p == s.endPara) {
        if (l == s.endLine) return fractionOf(columnX(p, l, s.endColumn, 1), lineRect(p, l));
        if (s.startPara == s.endPara) return (l >= s.startLine && l < s.endLine) ? 1.0f : -1.0f;
        return l < s.endLine ? 1.0f : -1.0f;
    }
    // This also covers lines above the start line in the first paragraph of a longer selection.
    // Only the -1 from selectionStartFraction marks those as unselected, so the two results must
    // be read together.
    return 1.0f;
}

// Only y picks the line; an x beyond either end snaps to that end. Both the top and bottom of a
// line count as inside, so a y shared by two lines goes to the upper one. A y on no line gives -1
// and leaves out unchanged.
int TextBoxElement::hitTest(int x, int y, TextPlace& out) const {
    for (int p = firstVisiblePara_; p <= lastVisiblePara_; ++p) {
        if (p > paragraphCount()) return 0;
        if (p < 1) continue;
        const TextParagraph& paragraph = *this->paragraph(p);
        for (int l = 1; l <= paragraph.lineCount; ++l) {
            const platform::Rect r = lineRect(p, l);
            if (y < r.top || y > r.bottom) continue;
            const TextLine& line = paragraph.lines[static_cast<std::size_t>(l - 1)];
            const int count = line.charCount;
            // The first column whose trailing edge reaches x, found by halving.
            int k = 1, high = count + 1;
            // The answer stays within k to high, where count + 1 means that no edge reaches x.
            // Since mid is below high, edgeAt is asked only for columns 1 to count. The halving
            // relies on edges that never decrease along the line.
            while (k < high) {
                const int mid = (k + high) / 2;
                if (r.left + edgeAt(paragraph, line, mid) >= x) high = mid;
                else k = mid + 1;
            }
            // Kept when x lies past the last edge, and for an empty line, where it is 0.
            int column = count;
            if (k <= count) {
                const int w = r.left + edgeAt(paragraph, line, k);
                const auto m = static_cast<std::size_t>(line.firstChar + k - 2);
                const int width = static_cast<int>(paragraph.charWidths[m]);
                // Compares the distance to the trailing edge with half the width. With the edge at
                // 50 and width 10, x 44 leaves 1 and gives column k - 1, while x 47 leaves -2 and
                // gives k. The exact middle counts as left.
                const bool leftHalf = w - x - width / 2.0f >= -kTolerance;
                column = x == w ? k : (leftHalf || charIndexAt(p, l, k) < 1) ? k - 1 : k;
            }
            out = {p, l, column};
            return 0;
        }
    }
    return -1;
}

// Sets the caret's point and height but not its stored paragraph, line and column. A line past the
// end becomes the end of the last line, a line below 1 the start of the first. A result of 0 means
// the previous point was kept.
int TextBoxElement::placeCaret(int p, int l, int k) {
    const TextParagraph* paragraph = this->paragraph(p);
    if (!paragraph) return 0;
    if (l > paragraph->lineCount) {
        l = paragraph->lineCount;
        k = this->line(p, l)->charCount;
    } else if (l < 1) {
        l = 1;
        k = 0;
    }
    const TextLine* line = this->line(p, l);
    if (!line) return 0;
    // Needed because columnX answers 0 for a column past the line, which would throw the caret to
    // the element's left.
    k = std::min<int>(k, line->charCount);
    const platform::Rect r = lineRect(p, l);
    caretPoint_.x = charIndexAt(p, l, k) != 0 ? static_cast<float>(columnX(p, l, k, 1))
                                              : static_cast<float>(std::max(r.left, textRect_.left));
    // Measured up from the line's bottom, so on a line taller than lineHeight_ the caret stands at
    // the bottom.
    caretPoint_.y = static_cast<float>(r.bottom) - lineHeight_;
    caretHeight_ = static_cast<int>(lineHeight_);
    return caretHeight_;
}

// Cuts the selection down to the visible lines and expects its start not to lie after its end. A
// zero paragraph or line at either end means no selection; on false, from and to are not written.
bool TextBoxElement::visibleSelectionPart(TextPlace& from, TextPlace& to) const {
    const TextSelection& s = selection_;
    if (!s.startPara || !s.startLine || !s.endPara || !s.endLine) return false;
    if (s.startPara > lastVisiblePara_ || s.endPara < firstVisiblePara_) return false;
    from = {s.startPara, s.startLine, s.startColumn};
    if (s.startPara < firstVisiblePara_)
        from = {firstVisiblePara_, 1, 0};
    else if (s.startPara == firstVisiblePara_ && s.startLine < firstVisibleLine_)
        from = {firstVisiblePara_, firstVisibleLine_, 0};
    to = {s.endPara, s.endLine, s.endColumn};
    if (s.endPara > lastVisiblePara_ || (s.endPara == lastVisiblePara_ && s.endLine > lastVisibleLine_)) {
        const TextLine* last = line(lastVisiblePara_, lastVisibleLine_);
        to = {lastVisiblePara_, lastVisibleLine_, last ? last->charCount : 0};
    }
    return true;
}

int TextBoxElement::buildSelectionRegion(SelectionRects& rects) const {
    TextPlace from, to;
    if (!visibleSelectionPart(from, to)) return 0;
    rects.clear();
    const int extra = borderWidth_ > 0 ? 2 : 0;
    for (int p = from.para; p <= to.para && p <= paragraphCount(); ++p) {
        const int firstLine = p == from.para ? from.line : 1;
        const int lastLine = p == to.para ? to.line : paragraph(p)->lineCount;
        for (int l = firstLine; l <= lastLine; ++l) {
            const TextLine* line = this->line(p, l);
            if (!line) break;
            const platform::Rect r = lineRect(p, l);
            const int left = (p == from.para && l == from.line) ? columnX(p, l, from.column, 0) : r.left;
            const int right = (p == to.para && l == to.line) ? columnX(p, l, to.column, 1) : r.right;
            rects.push_back({static_cast<float>(left), static_cast<float>(r.top), static_cast<float>(right - left),
                             static_cast<float>(line->height + extra)});
        }
        // Tested after a whole paragraph, so a long one still adds its lines below the text area
        // before the loop ends.
        if (!rects.empty() && rects.back().y - textRect_.bottom > kTolerance) break;
    }
    return 1;
}

void TextBoxElement::updateLayout() {
    if (paragraphs_.empty()) return;
    const TextParagraph& last = paragraphs_.back();
    // Takes the last paragraph's bottom as the content height, so paragraphs must be positioned
    // before the scroll range can be right.
    const int contentBottom = last.top + last.height;
    const int w = elementWidth(), h = elementHeight();
    textRect_.left = borderWidth_ + paddingLeft_ + 1;
    textRect_.top = borderWidth_ + paddingTop_ + 1;
    textRect_.bottom = h - borderWidth_ - 1;
    textRect_.right = w - borderWidth_ - (scrollBarEnabled_ ? scrollBarWidth_ - 1 : 0) - spinWidth_ -
                      (spinWidth_ > 0 ? 4 : 0) - paddingLeft_;
    if (picture_.width() > 0) {
        // The picture takes at most a square of the text area's height at its left.
        textRect_.left += std::min(picture_.width(), textRect_.bottom - textRect_.top) + 2;
    }
    if (spinWidth_ > 0 && !spinPlaced_) {
        // Set before the call, so a nested layout would not place the button again. relayout
        // clears the flag.
        spinPlaced_ = 1;
        placeSpinButton();
    }
    if (companionIndex_ > 0) {
        // The companion sits at the right end: the text ends left of it.
        const HostRecord* host = hostRecord();
        const ElementRecord* companion = host ? host->element(companionIndex_) : nullptr;
        // Does not add up over repeated calls, since the right edge is computed afresh above.
        if (companion) textRect_.right -= companion->rect.width() + 2;
        if (!companionPlaced_) {
            companionPlaced_ = 1;
            placeCompanion();
        }
    }
    const int areaHeight = textRect_.bottom - textRect_.top;
    const bool firstPlacing = !scrollBarPlaced_;
    scrollBarPlaced_ = 1;
    if (firstPlacing && scrollBarEnabled_) placeScrollBar();
    VScrollBarElement& bar = *scrollBar_;
    if (contentBottom - areaHeight > 0) {
        const int track = h - 2 * borderWidth_ - 2 - 2 * bar.getArrowLength();
        // The thumb takes the share of the track that the track has of the content: track 200 and
        // content 800 give 50. Content 8000 would give 5, which the next line raises to 10.
        int thumb = contentBottom > 0 ? static_cast<int>(std::trunc(static_cast<float>(track) * track / contentBottom)) : 0;
        thumb = std::max(thumb, 10);
        // A bar whose range and thumb stay as they were is not repainted: most insertions
        // change neither.
        const int maximum = contentBottom - areaHeight;
        if (firstPlacing || bar.getMaximum() != maximum || bar.lineStep() != static_cast<int>(lineHeight_) ||
            bar.getThumbLength() != thumb) {
            bar.setRange({}, maximum, static_cast<int>(lineHeight_));
            bar.setThumbLength(thumb);
            // Keeps the position inside the new range and lays the thumb out for it.
            bar.position(bar.position());
        }
        if (bar.disabled() != 0 && scrollBarEnabled_) bar.disabled(0);
    } else {
        bar.setRange({}, 1, {}, {}, 1);
        bar.layoutThumb();
        // Content that fits must show from its top, even if it was scrolled before it shrank.
        scrollTop_ = 0;
        if (scrollBarEnabled_ && bar.disabled() == 0) bar.disabled(1);
    }
}

int TextBoxElement::relayout() {
    scrollBarPlaced_ = spinPlaced_ = companionPlaced_ = 0;
    int index = 0;
    // Rewrapping can move the caret's character to another line, so its place is kept as a
    // character index and turned back into line and column at the end.
    if (caretPara_ >= 1) index = charIndexAt(caretPara_, caretLine_, caretColumn_);
    updateLayout();
    wrapParagraphs();
    positionParagraphs();
    // The first pass sets the text area before wrapping; this one takes the scroll range from the
    // paragraphs' new heights.
    updateLayout();
    if (multiLine_ && scrollBar_->position() > scrollBar_->getMaximum()) {
        scrollBar_->position(scrollBar_->getMaximum());
        // The offset is one less than the bar's position: a maximum of 120 gives 119.
        scrollTop_ = scrollBar_->getMaximum() - 1;
    }
    updateVisibleRange(1);
    if (caretPara_ > 0) lineColumnOf(caretPara_, index, caretLine_, caretColumn_);
    return placeCaret(caretPara_, caretLine_, caretColumn_);
}

}  // namespace sonivex
