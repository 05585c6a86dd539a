// Copy, cut and paste through the headless desktop's clipboard: the maximum length,
// large and malformed clipboard texts, read-only and password boxes.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/win.h"
#include "ui/controls/textbox_support.h"
#include "ui/support/TestElement.h"
#include "ui/support/UiDesktop.h"

namespace sonivex::testing {
namespace {

using TextBoxClipboard = UiDesktop;

TEST_F(TextBoxClipboard, PasteIsHeldToTheMaximumLengthByCharacters) {
    // The limit counts characters, not bytes: "ab" under a limit of 4 has room for two, so "中文字"
    // loses only its last character. A limit of 0 means none.
    const struct Row {
        const char* name;
        int maxLength;
        const char* text;
        const char* clip;
        const char* textAfter;
    } rows[] = {
        {"room for two", 10, "abcdefgh", "xyz", "abcdefghxy"},
        {"full: nothing goes in", 10, "abcdefghij", "xyz", "abcdefghij"},
        {"wide characters count one and stay whole", 4, "ab", "中文字", "ab中文"},
        {"full-width letters stay full-width", 4, "ab", "ＡＢＣ", "abＡＢ"},
        {"no maximum", 0, "ab", "中 x", "ab中 x"},
    };
    for (const Row& r : rows) {
        auto box = makeBox({.multiLine = 0}, r.text);
        box->maxLength(r.maxLength);
        // Puts the caret behind the last character, so the pasted text is appended.
        box->setCaretPlace({1, 1, box->lineCharCount(1, 1)});
        RecordingRoutine changed(0, 2);
        box->setTextChangedHandler(changed.handle);
        platform::SetClipboardText(r.clip);
        box->paste();
        EXPECT_EQ(box->text(), r.textAfter) << r.name;
        // The application hears of a paste that changed the text, and only of one.
        EXPECT_EQ(changed.calls.size(), std::string(r.textAfter) != r.text ? 1u : 0u) << r.name;
    }
}

TEST_F(TextBoxClipboard, PasteReplacesTheSelectionAndSplitsParagraphs) {
    auto box = makeBox({}, "one two");
    // Both columns count from 1 and are included, so 5 to 7 is "two". Its place is taken by "2",
    // the break opens paragraph 2, and the caret ends after the five letters of "three".
    box->setSelection(1, 1, 5, 1, 1, 7);
    platform::SetClipboardText("2\r\nthree");
    box->paste();
    EXPECT_EQ(box->text(), "one 2\r\nthree");
    EXPECT_EQ(box->caret(), (TextPlace{2, 1, 5}));
    EXPECT_FALSE(box->selection().exists());
}

TEST_F(TextBoxClipboard, AMegabytePasteGoesInWhole) {
    std::string clip;
    for (int line = 0; clip.size() < (1u << 20); ++line) clip += "line " + std::to_string(line) + " 音效\r\n";
    // No caret is set here, so the expected text also relies on the box starting with its caret
    // behind the preset text.
    auto multi = makeBox({}, "start:");
    platform::SetClipboardText(clip);
    multi->paste();
    EXPECT_EQ(multi->text(), "start:" + clip);
    // The clip ends with a break, so an empty paragraph follows the last line; hence the one added
    // to the count.
    EXPECT_EQ(multi->paragraphCount(), lineBreakCount(clip) + 1);

    std::string row;
    while (row.size() < (1u << 20)) row += "音效 board ";
    // The row holds no breaks, so it can stay one paragraph in a single-line box.
    auto single = makeBox({.multiLine = 0}, "x");
    platform::SetClipboardText(row);
    single->paste();
    EXPECT_EQ(single->text(), "x" + row);
    EXPECT_EQ(single->paragraphCount(), 1);
    // Lowering the limit below the present length doesn't trim the text. The room left, 5 minus
    // over a million, has to count as none.
    single->maxLength(5);
    single->paste();  // full long ago: nothing more, nothing lost
    EXPECT_EQ(single->text(), "x" + row);
}

TEST_F(TextBoxClipboard, BytesThatAreNotGbkBecomeMarksAndLoseNothingElse) {
    auto box = makeBox({}, "keep");
    box->setCaretPlace({1, 1, 4});
    // 0xFF is no GBK byte at all; 0x81 at the end has no trail byte.
    platform::SetClipboardText(std::string("\xFF", 1) + "ok!" + std::string("\x81", 1));
    box->paste();
    EXPECT_EQ(box->text(), "keep?ok!?");
    // Four old characters and five pasted ones: each bad byte becomes one "?" with a width of its
    // own. Widths and characters must match in number, or columns would no longer fit the text.
    EXPECT_EQ(box->paragraph(1)->charWidths.size(), 9u);
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 9}));
}

TEST_F(TextBoxClipboard, AReadOnlyBoxCopiesButNeitherCutsNorTakesAPaste) {
    auto box = makeBox({.mode = TEXT_MODE_READ_ONLY}, "fixed text");
    RecordingRoutine changed(0, 2);
    box->setTextChangedHandler(changed.handle);
    // With everything selected, a paste that got through would replace the whole text and be
    // noticed.
    box->selectAll();
    platform::SetClipboardText("other");
    box->paste();
    EXPECT_EQ(box->text(), "fixed text");
    EXPECT_EQ(platform::GetClipboardText(), "other");
    // On a read-only box a cut still copies. The clipboard held "other" until now, so the text
    // found there below must come from this call.
    box->cut();
    EXPECT_EQ(box->text(), "fixed text");
    EXPECT_EQ(platform::GetClipboardText(), "fixed text");
    EXPECT_TRUE(changed.calls.empty());
}

TEST_F(TextBoxClipboard, CutAndCopyAcrossParagraphs) {
    auto box = makeBox({}, "abc\r\ndef\r\nghi");
    RecordingRoutine changed(0, 2);
    box->setTextChangedHandler(changed.handle);
    // Takes "c", the whole of "def" and "g" with both breaks between them. Cutting that joins the
    // remaining "ab" and "hi" into one paragraph, with the caret at the seam, column 2.
    box->setSelection(1, 1, 3, 3, 1, 1);
    box->copyToClipboard();
    EXPECT_EQ(platform::GetClipboardText(), "c\r\ndef\r\ng");
    EXPECT_TRUE(changed.calls.empty());
    box->cut();
    EXPECT_EQ(box->text(), "abhi");
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 2}));
    EXPECT_EQ(changed.calls.size(), 1u);
    // Nothing selected: nothing copied over what the clipboard holds.
    box->copyToClipboard();
    // The cut above left no selection, so this one has nothing to take and must not empty the
    // clipboard.
    box->cut();
    EXPECT_EQ(platform::GetClipboardText(), "c\r\ndef\r\ng");
}

TEST_F(TextBoxClipboard, APasswordBoxGivesOnlyItsMask) {
    auto box = makeBox({.multiLine = 0, .mode = TEXT_MODE_PASSWORD}, "secret");
    box->selectAll();
    box->copyToClipboard();
    EXPECT_EQ(platform::GetClipboardText(), "******");
    platform::SetClipboardText("pw");
    // Clears the selection made by selectAll; otherwise the paste would replace "secret" instead
    // of adding to it.
    box->setSelectionWords({});
    box->setCaretPlace({1, 1, 6});
    box->paste();
    EXPECT_EQ(box->text(), "secretpw");
    // text() returns the real characters while paragraphText() returns the mask, one star for
    // each: 6 + 2 = 8.
    EXPECT_EQ(box->paragraphText(1), "********");
}

}  // namespace
}  // namespace sonivex::testing
