// The text model and the insertion path: splitting at line breaks, the caret after the
// text, the mode filters, password masking, the text-changed event, copy and reset.
#include <gtest/gtest.h>

#include "ui/controls/textbox_support.h"
#include "ui/support/TestElement.h"

namespace sonivex::testing {
namespace {

// Turns each paragraph's wide text back into bytes and keeps the paragraphs apart, so a test
// checks where the splits fell and not just the joined text.
std::vector<std::string> paragraphTexts(const TextBoxElement& box) {
    std::vector<std::string> out;
    for (const TextParagraph& p : box.paragraphs()) out.push_back(TextBoxElement::fromWide(p.text.whole()));
    return out;
}

TEST(TextBoxModel, FreshBoxHoldsOneEmptyParagraphWithOneEmptyLine) {
    auto box = makeBox({});
    ASSERT_EQ(box->paragraphCount(), 1);
    const TextLine& line = *box->line(1, 1);
    // Character indexes count from 1 on a filled line, so first and last both at 0 mark a line
    // that holds nothing.
    EXPECT_EQ(line.firstChar, 0);
    EXPECT_EQ(line.lastChar, 0);
    EXPECT_EQ(line.charCount, 0);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 0}));
}

TEST(TextBoxModel, TextRoundTripsThroughTheSameCodePage) {
    // GBK text with a double-byte character whose trail byte is "\" (0x5C).
    const std::string text = "音量\r\n昞x\r\n\r\nend";
    auto box = makeBox({});
    box->caption(text, 0);
    EXPECT_EQ(paragraphTexts(*box), (std::vector<std::string>{"音量", "昞x", "", "end"}));
    EXPECT_EQ(box->caption(), text);
    box->caption(std::string(), 0);
    EXPECT_EQ(box->paragraphCount(), 1);
    EXPECT_EQ(box->caption(), "");
}

// One insertion at the caret: the box starts with before, the caret goes to caretBefore, and
// paragraphs and caretAfter are what must result. Places are paragraph and line from 1, then a
// column that counts the characters to the caret's left, so {1, 1, 0} is the very start.
struct InsertCase {
    const char* name;
    const char* before;
    TextPlace caretBefore;
    const char* inserted;
    std::vector<std::string> paragraphs;
    TextPlace caretAfter;
};

class TextBoxInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(TextBoxInsert, SplitsAtLineBreaksAndPutsTheCaretAfterTheText) {
    const InsertCase& c = GetParam();
    auto box = makeBox({}, c.before);
    box->setCaretPlace(c.caretBefore);
    ASSERT_EQ(box->insertText(c.inserted), 1);
    EXPECT_EQ(paragraphTexts(*box), c.paragraphs);
    EXPECT_EQ(box->caret(), c.caretAfter);
}

// In the middle split, "xyz" with the caret at column 1 is cut into "x" and "yz". The piece before
// the break joins the left part to give "x1", the last piece goes in front of the right part to
// give "23yz", and the caret ends at column 2, after "23" and before "yz".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxInsert,
    ::testing::Values(
        InsertCase{"BreakAloneSplitsTheParagraph", "abc", {1, 1, 1}, "\r\n", {"a", "bc"}, {2, 1, 0}},
        InsertCase{"EndingInABreakAddsAnEmptyParagraph", "", {1, 1, 0}, "a\r\nb\r\n", {"a", "b", ""}, {3, 1, 0}},
        InsertCase{"MiddleSplitKeepsTheRightPart", "xyz", {1, 1, 1}, "1\r\n23", {"x1", "23yz"}, {2, 1, 2}},
        InsertCase{"CarriageReturnAloneIsABreak", "ab", {1, 1, 2}, "\r", {"ab", ""}, {2, 1, 0}},
        InsertCase{"LoneLineFeedIsABreak", "", {1, 1, 0}, "a\nb", {"a", "b"}, {2, 1, 1}},
        InsertCase{"PlainCharactersAtTheCaret", "ac", {1, 1, 1}, "b", {"abc"}, {1, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextBoxInsert, InsertAtAGivenPlaceLeavesTheCaretAlone) {
    auto box = makeBox({}, "abc");
    box->setCaretPlace({1, 1, 1});
    ASSERT_EQ(box->insertText("XY", 1, 3), 1);
    EXPECT_EQ(box->text(), "abcXY");
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 1}));
    // A place that does not exist is refused with 0: the box has one paragraph, and column 7 lies
    // beyond the five characters of "abcXY".
    EXPECT_EQ(box->insertText("q", 2), 0);
    EXPECT_EQ(box->insertText("q", 1, 7), 0);
    EXPECT_EQ(box->appendText("!"), 1);
    EXPECT_EQ(box->text(), "abcXY!");
    EXPECT_EQ(box->appendText("!", 0), 0);  // refused, not reported as done
    EXPECT_EQ(box->text(), "abcXY!");
}

TEST(TextBoxInsert, SingleLineBoxDropsLineBreaksAndRefusesAnEmptyResult) {
    auto box = makeBox({.multiLine = 0});
    EXPECT_EQ(box->insertText("\r"), 0);
    EXPECT_EQ(box->insertText("a\r\nb"), 1);
    EXPECT_EQ(box->text(), "ab");
    // The last inserted text is kept as it was handed in, with the break that the box itself
    // dropped.
    EXPECT_EQ(box->lastInsertedText(), "a\r\nb");
}

TEST(TextBoxInsert, InputModesFilterInsertedTextLikeTyping) {
    // The numeric row keeps the point and the minus as well as the digits: x, the space, Y and 中
    // fall out of "1.5-x Y中9".
    struct Row {
        int mode;
        const char* text;
        const char* kept;
    } rows[] = {{TEXT_MODE_LETTERS, "ab12中Cd", "abCd"},
                {TEXT_MODE_NUMERIC, "1.5-x Y中9", "1.5-9"},
                {TEXT_MODE_NORMAL, "a1中", "a1中"}};
    for (const Row& r : rows) {
        auto box = makeBox({.multiLine = 0, .mode = r.mode});
        box->insertText(r.text);
        EXPECT_EQ(box->text(), r.kept) << r.mode;
    }
}

TEST(TextBoxInsert, PasswordBoxShowsMaskAndKeepsTheRealText) {
    auto box = makeBox({.multiLine = 0, .mode = TEXT_MODE_PASSWORD}, "cd");
    box->setCaretPlace({1, 1, 0});
    box->insertText("ab");
    EXPECT_EQ(TextBoxElement::fromWide(box->paragraph(1)->text.whole()), "****");
    EXPECT_EQ(box->text(), "abcd");
    // Nothing before index 0: deleting "character 0" removes nothing.
    box->deletePasswordChars(0, 0);
    EXPECT_EQ(box->text(), "abcd");
    // The range counts from 1 and includes both ends, so 2 to 3 takes "bc" out of "abcd".
    box->deletePasswordChars(2, 3);
    EXPECT_EQ(box->text(), "ad");
}

TEST(TextBoxInsert, TextChangedIsRaisedOncePerInsertionThatChangesText) {
    auto box = makeBox({});
    RecordingRoutine changed(0, 2);
    box->setTextChangedHandler(changed.handle);
    box->insertText("a\r\nb");
    EXPECT_EQ(changed.calls.size(), 1u);
    box->insertText("");  // nothing inserted: no event
    box->insertText("x", 9);
    EXPECT_EQ(changed.calls.size(), 1u);
}

TEST(TextBoxModel, CopyIsIndependentAndResetKeepsTheKeptFields) {
    auto box = makeBox({}, "one\r\ntwo");
    const auto copy = box->copy();
    copy->setCaretPlace({2, 1, 3});
    copy->insertText("!");
    EXPECT_EQ(copy->text(), "one\r\ntwo!");
    EXPECT_EQ(box->text(), "one\r\ntwo");

    RecordingRoutine changed(0, 2);
    box->setTextChangedHandler(changed.handle);
    box->setCharFilterHandler(changed.handle);
    box->setAlignment(2);
    box->resetState();
    // A reset box has no paragraph at all, unlike a fresh one, which has one empty paragraph;
    // text() must cope with both.
    EXPECT_EQ(box->paragraphCount(), 0);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(box->isMultiLine(), 1);
    EXPECT_EQ(box->alignment(), 2);
    EXPECT_EQ(box->paddingLeft(), 3);
    EXPECT_EQ(box->inputMode(), 0);
}

TEST(TextBoxModel, ReplacedParagraphIsMeasuredAndWrappedAgain) {
    // Width 31 leaves 24 for text, so "abcdef" at 6 a letter wraps into two lines. Replacing it
    // must drop the old widths and the second line, leaving one width of 12.
    auto box = makeBox({.multiLine = 1, .fontSize = 12, .width = 31}, "abcdef\r\nz");
    ASSERT_EQ(box->setParagraphText(1, "中"), 1);
    const TextParagraph& p = *box->paragraph(1);
    EXPECT_EQ(p.charWidths.whole(), std::vector<float>{12});
    EXPECT_EQ(p.lineCount, 1);
    EXPECT_EQ(p.lines[0].lastChar, 1);
    EXPECT_EQ(box->setParagraphText(3, "x"), 0);
}

TEST(TextBoxModel, FindMatchesWholeCharactersOnly) {
    // A double-byte character whose trail byte is the letter "A" (0x41).
    const std::string trailA = "\x81\x41";
    auto box = makeBox({}, trailA + "xA");
    ASSERT_EQ(box->find("A"), 1);
    // The match is the third character, after the double-byte one and x. A search over bytes would
    // have stopped at byte 2, inside the first character.
    EXPECT_EQ(box->selection(), (TextSelection{1, 1, 3, 1, 1, 3}));
    EXPECT_EQ(box->selectedText(), "A");
    EXPECT_EQ(box->find("q"), 0);
}

}  // namespace
}  // namespace sonivex::testing
