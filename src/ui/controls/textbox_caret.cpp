// Places and character indexes, the single caret steps of the arrow keys, the selection
// from the caret or the keyboard anchor, and scrolling a place into view.
#include <algorithm>
#include <cmath>

#include "ui/controls/TextBoxElement.h"
#include "ui/core/Events.h"

namespace sonivex {

namespace {
constexpr float kTolerance = 1e-7f;
}

// Turns a line and column into a character index counted from 1 within the paragraph. On a line
// whose firstChar is 11, column 3 gives 13 and column 0 gives 10, the last character of the line
// before. A firstChar below 1 makes the column itself the index. The result is capped at the
// paragraph's length, and -1 means there is no such line.
int TextBoxElement::charIndexAt(int p, int l, int c) const {
    const TextLine* line = this->line(p, l);
    if (!line) return -1;
    const int index = line->firstChar >= 1 ? line->firstChar + c - 1 : c;
    return std::min(index, paragraph(p)->charCount());
}

int TextBoxElement::lineColumnOf(int p, int i, int& lineOut, int& columnOut) const {
    const TextParagraph* paragraph = this->paragraph(p);
    if (!paragraph) return 0;
    i = std::min(i, paragraph->charCount());
    // The lines follow each other: the first one reaching i is found by halving.
    const auto end = paragraph->lines.begin() + std::min<std::ptrdiff_t>(paragraph->lineCount, paragraph->lines.size());
    const auto found = std::partition_point(paragraph->lines.begin(), end,
                                            [i](const TextLine& line) { return line.lastChar < i; });
    if (found != end && found->firstChar <= i) {
        lineOut = static_cast<int>(found - paragraph->lines.begin()) + 1;
        columnOut = i - found->firstChar + (found->firstChar >= 1 ? 1 : 0);
        return 1;
    }
    // Index 0 of a paragraph with text ends up here, since its first line starts at 1. The place
    // is still usable, so callers such as deleteRange ignore the 0 returned.
    lineOut = 1;
    columnOut = 0;
    return 0;
}

// Run after an edit, when held places may point past the text that is left. The caret and the
// anchor are pulled to the nearest existing place, but a selection that no longer fits is dropped
// whole, because a clamped one would cover other text.
void TextBoxElement::fitPlacesToText() {
    auto fit = [this](int& p, int& l, int& c) {
        if (p < 1) return;  // no place held
        p = std::min(p, paragraphCount());
        if (p < 1) {
            p = l = c = 0;
            return;
        }
        // Needs at least one line in the paragraph: clamp must not get an upper bound below 1, and
        // the next line dereferences the result.
        l = std::clamp(l, 1, lineCount(p));
        c = std::clamp(c, 0, line(p, l)->charCount);
    };
    fit(caretPara_, caretLine_, caretColumn_);
    fit(anchorPara_, anchorLine_, anchorColumn_);
    if (!selection_.exists()) return;
    const TextSelection& s = selection_;
    const TextLine* start = line(s.startPara, s.startLine);
    const TextLine* end = line(s.endPara, s.endLine);
    if (!start || !end || s.startColumn > start->charCount || s.endColumn > end->charCount) selection_ = {};
}

int TextBoxElement::lineCount(int p) const {
    const TextParagraph* paragraph = this->paragraph(p);
    return paragraph ? paragraph->lineCount : 0;
}

// Returns 0 when the caret stays on its line or at the start of the text, 1 when it moves to the
// line before, 2 when it moves to the paragraph before. With wrap set, column 0 is no stop: from
// column 1 the caret goes straight to the end of the previous line.
int TextBoxElement::caretLeft(int wrap) {
    --caretColumn_;
    if (caretColumn_ >= (wrap ? 1 : 0)) return 0;
    if (--caretLine_ >= 1) {
        caretColumn_ = line(caretPara_, caretLine_)->charCount;
        return 1;
    }
    if (--caretPara_ >= 1) {
        caretLine_ = lineCount(caretPara_);
        caretColumn_ = line(caretPara_, caretLine_)->charCount;
        return 2;
    }
    // The decrements above have taken both line and paragraph to 0, so the start of the text is
    // set again.
    caretPara_ = caretLine_ = 1;
    caretColumn_ = 0;
    return 0;
}

// Uses the result codes of caretLeft. A count that runs past the line is not carried over: from
// column 8 of a 10-character line, a count of 5 lands on column 0 of the next line.
int TextBoxElement::caretRight(std::optional<int> count) {
    caretColumn_ += count.value_or(1);
    if (caretColumn_ <= line(caretPara_, caretLine_)->charCount) return 0;
    if (caretLine_ + 1 <= lineCount(caretPara_)) {
        ++caretLine_;
        caretColumn_ = 0;
        return 1;
    }
    if (caretPara_ + 1 <= paragraphCount()) {
        ++caretPara_;
        caretLine_ = 1;
        caretColumn_ = 0;
        return 2;
    }
    caretPara_ = paragraphCount();
    caretLine_ = lineCount(caretPara_);
    caretColumn_ = line(caretPara_, caretLine_)->charCount;
    return 0;
}

// Returns 1 only when the caret enters another paragraph; a move between lines of the same
// paragraph gives 0, as does staying on the first line. The column is cut to the new line's length
// and the wider one is not remembered.
int TextBoxElement::caretUp() {
    int result = 0;
    if (--caretLine_ < 1) {
        if (caretPara_ - 1 < 1) {
            caretPara_ = caretLine_ = 1;
        } else {
            --caretPara_;
            caretLine_ = lineCount(caretPara_);
            result = 1;
        }
    }
    caretColumn_ = std::min<int>(caretColumn_, line(caretPara_, caretLine_)->charCount);
    return result;
}

int TextBoxElement::caretDown() {
    int result = 0;
    if (++caretLine_ > lineCount(caretPara_)) {
        if (caretPara_ + 1 > paragraphCount()) {
            caretPara_ = paragraphCount();
            caretLine_ = lineCount(caretPara_);
        } else {
            ++caretPara_;
            caretLine_ = 1;
            result = 1;
        }
    }
    caretColumn_ = std::min<int>(caretColumn_, line(caretPara_, caretLine_)->charCount);
    return result;
}

namespace {
bool isAfter(TextPlace a, TextPlace b) {
    return a.para > b.para || (a.para == b.para && (a.line > b.line || (a.line == b.line && a.column > b.column)));
}
}  // namespace

// The selection words between two places, in order; the start column counts from 1.
void TextBoxElement::storeSelection(TextPlace place, TextPlace other) {
    const TextPlace start = isAfter(place, other) ? other : place;
    const TextPlace end = isAfter(place, other) ? place : other;
    // A place's column counts the characters before it, so the first selected one is the next:
    // columns 3 to 7 are stored as 4 to 7. Column 0 stays 0, which deleteRange takes as an
    // exclusive start.
    selection_ = {start.para, start.line, start.column > 0 ? start.column + 1 : 0, end.para, end.line, end.column};
}

// A start at the end of a line is the start of the next line (or of the next paragraph).
void TextBoxElement::normaliseSelectionStart() {
    TextSelection& s = selection_;
    const TextLine* startLine = line(s.startPara, s.startLine);
    // On a 10-character line, a place at column 10 was stored as start column 11, which names no
    // character there.
    if (!startLine || s.startColumn <= startLine->charCount) return;
    if (s.startLine != lineCount(s.startPara)) {
        ++s.startLine;
        s.startColumn = 0;
    } else if (s.startPara + 1 <= paragraphCount()) {
        ++s.startPara;
        s.startLine = 1;
        s.startColumn = 0;
    } else {
        s.startColumn = std::max(s.startColumn - 1, 0);
    }
}

// Selects between the caret and the given place, then moves the caret there. The selection has to
// be stored first, because storeSelection reads the old caret.
void TextBoxElement::selectFromCaret(int p, int l, int c) {
    const TextPlace place{p, l, c};
    if (place == caret()) {
        selection_ = {};
    } else {
        storeSelection(place, caret());
        if (selection_.startPara < 1 || selection_.startLine < 1) {
            selection_ = {};
            return;
        }
        normaliseSelectionStart();
        raiseSelectionChanged();
    }
    placeCaret(p, l, c);
    repaint();
}

// Unlike selectFromCaret, this leaves the caret and the painting to the caller, and the anchor
// stays fixed so that repeated calls can grow or shrink the selection.
void TextBoxElement::selectFromAnchor(int p, int l, int c) {
    const TextPlace place{p, l, c};
    if (place == anchor()) {
        selection_ = {};
        return;
    }
    storeSelection(place, anchor());
    if (selection_.startPara == 0 && selection_.startLine == 0) return;
    normaliseSelectionStart();
    raiseSelectionChanged();
}

// Pass 0 when more changes follow, as cut and paste do, so that the box is painted once at the
// end.
void TextBoxElement::deleteSelection(int repaintFlag) {
    if (!selection_.exists()) return;
    const TextSelection s = selection_;
    deleteRange(s.startPara, s.startLine, s.startColumn, s.endPara, s.endLine, s.endColumn);
    selection_ = {};
    if (repaintFlag) repaint();
}

int TextBoxElement::clearSelection() {
    if (!selection_.exists()) return 0;
    selection_ = {};
    return 1;
}

// Works in three steps: scroll vertically to the line, take back empty space below the text, then
// scroll horizontally to the column. A result of 1 means a repaint was already asked for; on 0 the
// caller repaints if it needs to, as paste does.
int TextBoxElement::scrollIntoView(int p, int l, int c) {
    const TextParagraph* paragraph = this->paragraph(p);
    if (isDisabled() || !paragraph || l < 1 || l > static_cast<int>(paragraph->lines.size())) return 0;
    int changed = 0;
    const platform::Rect r = lineRect(p, l);
    // A line's rectangle starts one pixel above its content top, so the first line
    // always looks cut at the top: only a scroll that moves counts as a change.
    auto scrollTo = [this, &changed](int position) {
        // The bar is told (and repaints) only when it moves.
        if (position != scrollBar_->position()) position = scrollBar_->position(position);
        // Bar positions count from 1 and scrollTop_ from 0, so position 1 is the unscrolled text.
        if (position - 1 != scrollTop_) changed = 1;
        if (position - 1 > scrollTop_) {
            scrollTop_ = position - 1;
            updateVisibleRange(0);
        } else if (position - 1 < scrollTop_) {
            scrollTop_ = position - 1;
            updateVisibleRange(1);
        }
    };
    if (r.bottom > textRect_.bottom || r.top < textRect_.top) {
        const TextLine& target = paragraph->lines[static_cast<std::size_t>(l - 1)];
        // A line cut at the top moves the bar back by the hidden part: position 50 with 8 pixels
        // hidden gives 42. Otherwise the line's bottom is brought to the area's bottom: top 300
        // and height 20 in an area 200 high give 120.
        int position = r.top < textRect_.top ? std::max(scrollBar_->position() - (textRect_.top - r.top), 1)
                                             : target.top + target.height - (textRect_.bottom - textRect_.top);
        scrollTo(position);
    }
    const platform::Rect lastRect = lineRect(paragraphCount(), lineCount(paragraphCount()));
    // After text was removed, the last line can end well above the area's bottom. With the area
    // ending at 200 and the line at 150 the gap is 48, so a bar at 100 goes back to 52, never
    // below 1.
    const int gap = textRect_.bottom - lastRect.bottom - 2;
    if (gap >= 2 && scrollTop_ >= 1) {
        changed = 1;
        const int position = std::max(scrollBar_->position() - gap, 1);
        scrollTop_ = position - 1;
        scrollBar_->position(position);
        updateVisibleRange(1);
    }
    const int x1 = columnX(p, l, c, 1), x2 = columnX(p, l, c, 0);
    const int w = textRect_.right - textRect_.left;
    // One paint below for a horizontal scroll too.
    if (x1 > textRect_.right) {
        // Scrolls just far enough to show the column: with the right edge at 200 and x1 at 210,
        // scrollLeft_ grows by 11, but not past the end of the content.
        scrollLeft_ = std::max(std::min(scrollLeft_ + x1 - textRect_.right + 1, contentWidth_ - w), 0);
        storeScrollLeft(scrollLeft_ + 1);
        changed = 1;
    } else if (x2 < textRect_.left) {
        scrollLeft_ = std::max(scrollLeft_ - (textRect_.left - x2), 0);
        storeScrollLeft(scrollLeft_ + 1);
        changed = 1;
    } else if (contentWidth_ - w < -kTolerance) {
        scrollLeft_ = 0;
    }
    if (changed) repaint();
    return changed;
}

// Takes a position counted from 1 and keeps the offset within the content: 500 wide in an area of
// 200 allows 0 to 300. The caret is placed again because the text moved under it. Painting is left
// to the caller.
void TextBoxElement::storeScrollLeft(int position) {
    const int area = textRect_.right - textRect_.left;
    scrollLeft_ = std::max(std::min(position - 1, contentWidth_ - area), 0);
    placeCaret(caretPara_, caretLine_, caretColumn_);
}

int TextBoxElement::setScrollLeft(int position) {
    storeScrollLeft(position);
    repaint();
    return 0;
}

// Returns 1 for a scroll down and 0 for a scroll up or no move; onScroll passes this on as the
// direction.
int TextBoxElement::followBar(int position) {
    if (position - 1 == scrollTop_) return 0;
    const int direction = position - 1 > scrollTop_ ? 1 : 0;
    scrollTop_ = position - 1;
    updateVisibleRange(direction == 1 ? 0 : 1);
    placeCaret(caretPara_, caretLine_, caretColumn_);
    repaint();
    return direction;
}

void TextBoxElement::onScroll(int received) {
    // The inner max keeps the clamp's bounds in order when the bar's maximum is below 1.
    const int p = std::clamp(received, 1, std::max(scrollBar_->getMaximum(), 1));
    // The bar stands where it was moved to; it repaints itself after its handler.
    scrollBar_->position(p, 0);
    const int direction = followBar(p);
    // A position set with the handler suppressed keeps the application from hearing the
    // next scroll; the text follows it all the same.
    if (suppressScrollHandler_) {
        suppressScrollHandler_ = 0;
        return;
    }
    // The handler gets the position as received, not the clamped one the text follows.
    if (scrollHandler_)
        callRoutine(scrollHandler_, {getHwnd().raw(), getIndex(), received, scrollBar_->getMaximum(), direction});
}

}  // namespace sonivex
