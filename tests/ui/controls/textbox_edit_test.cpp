// Deleting characters, paragraphs and ranges, emptying, selecting everything, and
// pasting up to the maximum length.
#include <gtest/gtest.h>

#include "platform/win/win.h"
#include "ui/controls/textbox_support.h"
#include "ui/support/TestElement.h"
#include "ui/support/UiDesktop.h"

namespace sonivex::testing {
namespace {

struct RangeCase {
    const char* name;
    BoxShape shape;
    const char* text;
    TextSelection range;
    const char* textAfter;
    TextPlace caretAfter;
};

class TextBoxDeleteRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(TextBoxDeleteRange, RemovesTheRangeAndPutsTheCaretWhereItBegan) {
    const RangeCase& c = GetParam();
    auto box = makeBox(c.shape, c.text);
    RecordingRoutine changed(0, 2);
    box->setTextChangedHandler(changed.handle);
    const TextSelection& r = c.range;
    box->deleteRange(r.startPara, r.startLine, r.startColumn, r.endPara, r.endLine, r.endColumn);
    EXPECT_EQ(box->text(), c.textAfter);
    EXPECT_EQ(box->caret(), c.caretAfter);
    EXPECT_EQ(changed.calls.size(), 1u);
}

const BoxShape kNarrow{.multiLine = 1, .fontSize = 12, .width = 31, .height = 80};  // 4 ASCII per line

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxDeleteRange,
    ::testing::Values(
        RangeCase{"InsideOneLine", {}, "abcdef", {1, 1, 2, 1, 1, 4}, "aef", {1, 1, 1}},
        RangeCase{"FromLineStart", {}, "abcdef", {1, 1, 0, 1, 1, 2}, "cdef", {1, 1, 0}},
        // A range from the start of the second display line: the caret stands at the
        // join, after the characters of the first line.
        RangeCase{"FromSecondLineStart", kNarrow, "abcdefgh", {1, 2, 0, 1, 2, 2}, "abcdgh", {1, 1, 4}},
        RangeCase{"AcrossParagraphs", {}, "abc\r\ndef\r\nghi", {1, 1, 3, 3, 1, 1}, "abhi", {1, 1, 2}},
        RangeCase{"FromTextStartIntoThirdParagraph", {}, "abc\r\ndef\r\nghi", {1, 1, 0, 3, 1, 2}, "i", {1, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextBoxEdit, DeleteCharsAndParagraphsKeepTheModelWhole) {
    auto box = makeBox({}, "abc\r\ndef");
    box->deleteChars(1, 2, 2, 1, 0);  // from = to with the start exclusive: nothing
    EXPECT_EQ(box->text(), "abc\r\ndef");
    box->deleteChars(1, 9, 9);
    EXPECT_EQ(box->text(), "abc\r\ndef");
    box->deleteChars(1, 1, 2);
    EXPECT_EQ(box->text(), "c\r\ndef");
    EXPECT_EQ(box->paragraph(1)->charWidths.size(), 1u);

    box->deleteParagraphs(2, {}, 1, 1);  // joined onto paragraph 1
    EXPECT_EQ(box->text(), "cdef");
    EXPECT_EQ(box->paragraph(1)->charWidths.size(), 4u);
    box->deleteParagraphs(1);  // the only paragraph stays
    EXPECT_EQ(box->paragraphCount(), 1);
}

TEST(TextBoxEdit, ClearAndSelectAll) {
    auto box = makeBox({}, "one\r\ntwo");
    EXPECT_EQ(box->selectAll(), 1);
    EXPECT_EQ(box->selection(), (TextSelection{1, 1, 1, 2, 1, 3}));
    EXPECT_EQ(box->selectedText(), "one\r\ntwo");
    box->clearText();
    EXPECT_FALSE(box->selection().exists());
    EXPECT_EQ(box->paragraphCount(), 1);
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 0}));
    EXPECT_EQ(box->selectAll(), 0);  // nothing to select in one empty paragraph

    // A first paragraph without characters is selected from its start: the selection holds
    // through the next key, which takes all of it.
    auto emptyFirst = makeBox({}, "\r\ntwo");
    EXPECT_EQ(emptyFirst->selectAll(), 1);
    EXPECT_EQ(emptyFirst->selectedText(), "\r\ntwo");
    emptyFirst->onKeyDownWith(46, 0);
    EXPECT_EQ(emptyFirst->text(), "");
}

using TextBoxPaste = UiDesktop;

TEST_F(TextBoxPaste, PasteStopsAtTheMaximumLength) {
    auto box = makeBox({.multiLine = 0}, "ab");
    box->setCaretPlace({1, 1, 2});
    box->setMaxLength(5);
    platform::SetClipboardText("cdefg");
    box->paste();
    EXPECT_EQ(box->text(), "abcde");
    box->paste();  // full: nothing more
    EXPECT_EQ(box->text(), "abcde");
}

}  // namespace
}  // namespace sonivex::testing
