// Places and indexes, caret steps, selection from the caret and from the anchor, and
// scrolling into view.
#include <gtest/gtest.h>

#include "ui/controls/textbox_support.h"
#include "ui/support/TestElement.h"

namespace sonivex::testing {
namespace {

// Area 24 wide at size 12: "abcdef" wraps as "abcd" / "ef"; then "gh" and an empty one.
std::unique_ptr<TextBoxElement> wrappedBox() {
    // At this size a character is 6 wide (ten take 60 in the single-line test below), so 24 holds
    // four. The final break leaves paragraph 3 empty, which the end-of-text cases below need.
    return makeBox({.multiLine = 1, .fontSize = 12, .width = 31, .height = 80}, "abcdef\r\ngh\r\n");
}

TEST(TextBoxCaret, PlacesAndIndexesConvertBothWays) {
    auto box = wrappedBox();
    struct Row {
        TextPlace place;
        int index;
    } rows[] = {{{1, 1, 0}, 0}, {{1, 1, 4}, 4}, {{1, 2, 0}, 4}, {{1, 2, 2}, 6}, {{1, 2, 9}, 6},
                {{1, 1, 6}, 6}, {{3, 1, 0}, 0}, {{0, 1, 0}, -1}, {{1, 3, 0}, -1}};
    for (const Row& r : rows)
        EXPECT_EQ(box->charIndexAt(r.place.para, r.place.line, r.place.column), r.index)
            << r.place.para << "," << r.place.line << "," << r.place.column;

    // Places {1, 1, 4} and {1, 2, 0} share index 4, so the way back can't restore both. An index
    // past the end, such as 99, stops at the last column.
    struct Back {
        int p, index, result;
        int line, column;
    } backs[] = {{1, 4, 1, 1, 4},  // a break maps to the end of the upper line
                 {1, 5, 1, 2, 1}, {1, 99, 1, 2, 2}, {1, 0, 0, 1, 0}, {3, 0, 1, 1, 0}};
    for (const Back& b : backs) {
        // No row expects -1, so an output left unwritten fails the checks below.
        int line = -1, column = -1;
        EXPECT_EQ(box->lineColumnOf(b.p, b.index, line, column), b.result) << b.index;
        EXPECT_EQ(line, b.line) << b.index;
        EXPECT_EQ(column, b.column) << b.index;
    }
    // There is no paragraph 4: the call returns 0 and leaves line as it was. The row for index 0
    // of paragraph 1 also returns 0 yet sets its outputs, so the result alone doesn't tell the two
    // apart.
    int line = -7, column = -7;
    EXPECT_EQ(box->lineColumnOf(4, 0, line, column), 0);
    EXPECT_EQ(line, -7);
}

TEST(TextBoxCaret, StepsCrossLinesAndParagraphsAndStopAtTheEnds) {
    auto box = wrappedBox();
    // Left and right return 0 for no move, 1 for a move inside the paragraph and 2 for one into
    // its neighbour. Up returns 1 on entering the previous paragraph, but 0 from up or down can
    // still mean a move: downCutsColumn goes from column 4 to the shorter line's 2.
    struct Step {
        const char* name;
        TextPlace from;
        // A plain function pointer, so the lambdas in the table can't capture; the box comes in as
        // the argument.
        int (*move)(TextBoxElement&);
        int result;
        TextPlace to;
    } steps[] = {
        {"leftAtStart", {1, 1, 0}, [](TextBoxElement& b) { return b.caretLeft(0); }, 0, {1, 1, 0}},
        {"leftToUpperLine", {1, 2, 0}, [](TextBoxElement& b) { return b.caretLeft(0); }, 1, {1, 1, 4}},
        {"leftToPreviousParagraph", {2, 1, 0}, [](TextBoxElement& b) { return b.caretLeft(0); }, 2, {1, 2, 2}},
        {"leftWrapLeavesAtColumnOne", {1, 2, 1}, [](TextBoxElement& b) { return b.caretLeft(1); }, 1, {1, 1, 4}},
        {"rightAcrossBreak", {1, 1, 4}, [](TextBoxElement& b) { return b.caretRight(); }, 1, {1, 2, 0}},
        {"rightToNextParagraph", {1, 2, 2}, [](TextBoxElement& b) { return b.caretRight(); }, 2, {2, 1, 0}},
        {"rightAtEnd", {3, 1, 0}, [](TextBoxElement& b) { return b.caretRight(); }, 0, {3, 1, 0}},
        {"upCutsColumn", {1, 2, 2}, [](TextBoxElement& b) { return b.caretUp(); }, 0, {1, 1, 2}},
        {"upToPreviousParagraph", {2, 1, 2}, [](TextBoxElement& b) { return b.caretUp(); }, 1, {1, 2, 2}},
        {"upAtTop", {1, 1, 3}, [](TextBoxElement& b) { return b.caretUp(); }, 0, {1, 1, 3}},
        {"downCutsColumn", {1, 1, 4}, [](TextBoxElement& b) { return b.caretDown(); }, 0, {1, 2, 2}},
        {"downAtBottom", {3, 1, 0}, [](TextBoxElement& b) { return b.caretDown(); }, 0, {3, 1, 0}},
    };
    for (const Step& s : steps) {
        box->setCaretPlace(s.from);
        EXPECT_EQ(s.move(*box), s.result) << s.name;
        EXPECT_EQ(box->caret(), s.to) << s.name;
    }
}

TEST(TextBoxCaret, SelectionFromCaretIsStoredInOrderAndRaisesTheEvent) {
    auto box = makeBox({}, "abcdefg\r\nxy");
    RecordingRoutine changed(0, 6);
    box->setSelectionChangedHandler(changed.handle);
    box->setCaretPlace({1, 1, 2});
    box->selectFromCaret(1, 1, 5);
    // The start column names the first selected character, counted from 1: a caret after two
    // characters gives 3, and the range 3 to 5 is "cde".
    EXPECT_EQ(box->selection(), (TextSelection{1, 1, 3, 1, 1, 5}));
    ASSERT_EQ(changed.calls.size(), 1u);
    EXPECT_EQ(std::vector<std::intptr_t>(changed.calls[0].begin() + 2, changed.calls[0].end()),
              (std::vector<std::intptr_t>{1, 3, 1, 5}));
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 2}));  // the drag's start keeps the caret

    box->setCaretPlace({1, 1, 5});
    // Now the caret is the right-hand end. The ends are swapped before storing, so the range
    // equals the one dragged forwards.
    box->selectFromCaret(1, 1, 2);
    EXPECT_EQ(box->selection(), (TextSelection{1, 1, 3, 1, 1, 5}));

    box->selectFromCaret(1, 1, 5);  // back onto the caret
    EXPECT_FALSE(box->selection().exists());
    // Only one call has been added since the first selection, although both the backward drag and
    // the clearing came after it.
    EXPECT_EQ(changed.calls.size(), 2u);

    box->setCaretPlace({1, 1, 7});  // from a line's end: the start moves to the next paragraph
    box->selectFromCaret(2, 1, 1);
    // The start column is 0 here, not the caret's column plus one as it is inside a line.
    EXPECT_EQ(box->selection(), (TextSelection{2, 1, 0, 2, 1, 1}));

    box->setCaretPlace({0, 0, 0});
    // Place {0, 0, 0} lies outside the text, so there is no anchor to select from and no selection
    // remains.
    box->selectFromCaret(1, 1, 1);
    EXPECT_FALSE(box->selection().exists());
}

TEST(TextBoxCaret, ScrollIntoViewMovesTheScrollPositionAndResetsScrollLeft) {
    auto box = makeBox({.multiLine = 1, .fontSize = 12, .width = 100, .height = 40}, "1\r\n2\r\n3\r\n4\r\n5");
    // Without a range to scroll through, the checks below could not see any movement.
    ASSERT_GT(box->scrollBar().getMaximum(), 1);
    EXPECT_EQ(box->scrollIntoView(5, 1, 1), 1);
    EXPECT_GT(box->scrollTop(), 0);
    // The bar counts from 1 and scrollTop from 0, so the top of the text is position 1.
    EXPECT_EQ(box->scrollTop(), box->scrollBar().position() - 1);
    const platform::Rect last = box->lineRect(5, 1);
    EXPECT_LE(last.bottom, box->textRect().bottom);
    EXPECT_EQ(box->scrollIntoView(1, 1, 0), 1);
    EXPECT_EQ(box->scrollTop(), 0);
    // Already visible and narrower than the area: nothing to do.
    EXPECT_EQ(box->scrollIntoView(1, 1, 0), 0);
    // Paragraph 9 doesn't exist; the result is the same 0 as for a line already in view.
    EXPECT_EQ(box->scrollIntoView(9, 1, 0), 0);
}

TEST(TextBoxCaret, SingleLineScrollsHorizontallyToTheCaret) {
    auto box = makeBox({.multiLine = 0, .fontSize = 12, .width = 40, .height = 24}, "abcdefghij");
    const int area = box->textRect().right - box->textRect().left;
    ASSERT_EQ(box->contentWidth(), 60);
    EXPECT_EQ(box->scrollIntoView(1, 1, 10), 1);
    // The text moves only as far as needed: its right end, at 60, meets the right edge of the
    // area.
    EXPECT_EQ(box->scrollLeft(), 60 - area);
    EXPECT_LE(box->columnX(1, 1, 10, 1), box->textRect().right);
    EXPECT_EQ(box->scrollIntoView(1, 1, 0), 1);
    EXPECT_EQ(box->scrollLeft(), 0);
}

TEST(TextBoxCaret, ScrollBarPositionMovesTheTextAndReachesTheScrollHandler) {
    auto box = makeBox({.multiLine = 1, .fontSize = 12, .width = 100, .height = 40}, "1\r\n2\r\n3\r\n4\r\n5");
    RecordingRoutine scrolled(0, 5);
    box->setScrollHandler(scrolled.handle);
    const int maximum = box->scrollBar().getMaximum();
    struct Row {
        int received, scrollTop, direction;
    } rows[] = {{5, 4, 1}, {5, 4, 0}, {2, 1, 0}, {maximum + 50, maximum - 1, 1}, {-3, 0, 0}};
    // The rows run in order, since the direction compares with the previous scrollTop: 1 for an
    // increase, 0 for a decrease or no change. The position is held between 1 and the maximum, but
    // the handler gets the number as received, such as -3.
    for (const Row& r : rows) {
        box->onScroll(r.received);
        EXPECT_EQ(box->scrollTop(), r.scrollTop) << r.received;
        EXPECT_EQ(box->scrollBar().position(), r.scrollTop + 1) << r.received;
        const std::vector<std::intptr_t>& call = scrolled.calls.back();
        EXPECT_EQ(std::vector<std::intptr_t>(call.begin() + 2, call.end()),
                  (std::vector<std::intptr_t>{r.received, maximum, r.direction}))
            << r.received;
    }
    // The repeated 5 moved nothing and still reached the handler.
    EXPECT_EQ(scrolled.calls.size(), 5u);
}

}  // namespace
}  // namespace sonivex::testing
