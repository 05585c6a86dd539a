// The text box under input that is long, malformed or arrives out of the usual order:
// lines past 16-bit counts, the application editing under the caret, selections made
// elsewhere, bytes that are no whole GBK character, pastes at the maximum length.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/win.h"
#include "ui/controls/textbox_support.h"
#include "ui/support/TestElement.h"
#include "ui/support/UiDesktop.h"

namespace sonivex::testing {
namespace {

// Puts text boxes into awkward states and checks the text, the caret and the selection that come
// out. Most tests are tables whose rows each build a fresh box, place the caret, act through keys,
// characters or direct edits, and compare the result, so no state passes from one row to the next.
// Only the paste test needs the desktop fixture, because it goes through the clipboard. The
// constants are the Windows virtual-key codes that the key handler takes.
constexpr int VK_BACK = 8, VK_SHIFT = 16, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
              VK_DOWN = 40;

// A place that names an existing line and a column within it.
bool isPlaceInText(const TextBoxElement& box, TextPlace place) {
    const TextLine* line = box.line(place.para, place.line);
    // A column equal to the character count is valid: it is the caret after the last character. A
    // missing line gives a null pointer, which is tested first.
    return line && place.column >= 0 && place.column <= line->charCount;
}

TEST(TextBoxRobust, ASingleLineLongerThan32767CharactersKeepsItsCaretAndText) {
    const std::string text(40000, 'a');
    auto box = makeBox({.multiLine = 0}, text);
    // 40000 does not fit a signed 16-bit number, where it would turn into 40000 - 65536 = -25536.
    EXPECT_EQ(box->lineCharCount(1, 1), 40000);
    // Home comes first so that End has to cross the whole line; the caret may already be at the
    // end after the insertion.
    box->onKeyDownWith(VK_HOME, 0);
    box->onKeyDownWith(VK_END, 0);
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 40000}));
    box->onCharWith('b', 0, 0);
    EXPECT_EQ(box->text(), text + "b");
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 40001}));
}

TEST(TextBoxRobust, ThePublicDeletionsLeaveTheCaretOnItsTextForEveryKey) {
    const struct Row {
        const char* name;
        const char* text;
        TextPlace caret;
        // The ranges given to these edits include their last item: deleteChars(1, 2, 3) takes "b"
        // and "c" out of "abcdef", so a caret at 5 moves back to 3. A caret inside the removed
        // range goes to where the range began, as in 2 to 5 with the caret at 3, which ends at 1.
        void (*edit)(TextBoxElement&);
        const char* textAfter;
        TextPlace caretAfter;
    } rows[] = {
        {"the caret's paragraph removed", "abc\r\ndef", {2, 1, 3},
         [](TextBoxElement& b) { b.deleteParagraphs(2); }, "abc", {1, 1, 0}},
        {"paragraphs before the caret removed", "abc\r\ndef\r\ngh", {3, 1, 2},
         [](TextBoxElement& b) { b.deleteParagraphs(1, 2); }, "gh", {1, 1, 2}},
        {"characters before the caret removed", "abcdef", {1, 1, 5},
         [](TextBoxElement& b) { b.deleteChars(1, 2, 3); }, "adef", {1, 1, 3}},
        {"characters around the caret removed", "abcdef", {1, 1, 3},
         [](TextBoxElement& b) { b.deleteChars(1, 2, 5); }, "af", {1, 1, 1}},
    };
    for (const Row& r : rows) {
        for (int key : {VK_END, VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_HOME}) {
            // Each key gets its own box, since a key press moves the caret and the next key would
            // no longer start from the place the edit left.
            auto box = makeBox({}, r.text);
            box->setCaretPlace(r.caret);
            r.edit(*box);
            EXPECT_EQ(box->text(), r.textAfter) << r.name;
            EXPECT_EQ(box->caret(), r.caretAfter) << r.name;
            box->onKeyDownWith(key, 0);
            // The keys lead to different places, so what is required of all of them is that the
            // caret still names an existing line and a column within it.
            EXPECT_TRUE(isPlaceInText(*box, box->caret())) << r.name << " key " << key;
        }
    }
}

TEST(TextBoxRobust, TypingReplacesASelectionMadeInAnotherParagraph) {
    const struct Row {
        const char* name;
        void (*select)(TextBoxElement&);
        const char* textAfter;
        TextPlace caretAfter;
    } rows[] = {
        {"found", [](TextBoxElement& b) { EXPECT_EQ(b.find("ef"), 1); }, "abc\r\ndx", {2, 1, 2}},
        {"set", [](TextBoxElement& b) { b.setSelection(2, 1, 1, 2, 1, 1); }, "abc\r\nxef", {2, 1, 1}},
    };
    for (const Row& r : rows) {
        auto box = makeBox({}, "abc\r\ndef");
        // The caret sits in paragraph 1 while the selection is made in paragraph 2. The typed
        // character has to go where the selection was; at this caret it would give "axbc".
        box->setCaretPlace({1, 1, 1});
        r.select(*box);
        box->onCharWith('x', 0, 0);
        EXPECT_EQ(box->text(), r.textAfter) << r.name;
        EXPECT_EQ(box->caret(), r.caretAfter) << r.name;
    }
}

TEST(TextBoxRobust, EnterInAnEmptySingleLineBoxLeavesTheCaretAtTheStart) {
    auto box = makeBox({.multiLine = 0});
    // Enter is answered with 1 although a single-line box takes no line break; the caret must not
    // move on as if one had been added.
    EXPECT_EQ(box->onCharWith(13, 0, 0), 1);
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 0}));
    EXPECT_EQ(box->text(), "");
}

TEST(TextBoxRobust, AShiftSelectionAfterAnEditStartsWhereTheEditLeftTheCaret) {
    const struct Row {
        const char* name;
        void (*edit)(TextBoxElement&);
        const char* selected;
        const char* textAfterBackspace;
    } rows[] = {
        {"typed with Shift held", [](TextBoxElement& b) { b.onCharWith('X', 0, KEY_MOD_SHIFT); }, "X", "abcdef"},
        {"deleted with Shift held", [](TextBoxElement& b) { b.onKeyDownWith(VK_BACK, KEY_MOD_SHIFT); }, "b",
         "adef"},
    };
    for (const Row& r : rows) {
        auto box = makeBox({}, "abcdef");
        box->setCaretPlace({1, 1, 3});
        // Shift goes down while the caret is at column 3, before the edit moves it. Selecting from
        // that old column would give nothing after typing "X" and "bd" after the Backspace;
        // selecting from the new one gives "X" and "b".
        box->onKeyDownWith(VK_SHIFT, KEY_MOD_SHIFT);
        r.edit(*box);
        box->onKeyDownWith(VK_LEFT, KEY_MOD_SHIFT);
        EXPECT_EQ(box->selectedText(), r.selected) << r.name;
        box->onKeyDownWith(VK_BACK, 0);
        EXPECT_EQ(box->text(), r.textAfterBackspace) << r.name;
    }
}

// Bytes of 0x80 and above that start no GBK pair take nothing after them.
TEST(TextBoxRobust, TheNumericAndLetterModesKeepTheCharacterAfterALoneHighByte) {
    const struct Row {
        const char* name;
        int mode;
        const char* text;
        // GBK lead bytes run from 0x81 to 0xFE and trail bytes start at 0x40. So 0x80 and 0xFF
        // start no pair, and 0xB0 before the digit 0x31 does not either; the digit stays. The
        // literals are split after the escape because a hex escape would take the following digit
        // or letter in.
        const char* kept;
    } rows[] = {
        {"0x80 before a digit", TEXT_MODE_NUMERIC, "1\x80" "2", "12"},
        {"0xFF before a digit", TEXT_MODE_NUMERIC, "\xFF" "3", "3"},
        {"a lead byte before a digit", TEXT_MODE_NUMERIC, "\xB0" "1", "1"},
        {"a whole pair is dropped whole", TEXT_MODE_NUMERIC, "4中5", "45"},
        {"0x80 before a letter", TEXT_MODE_LETTERS, "\x80" "a", "a"},
    };
    for (const Row& r : rows) {
        auto box = makeBox({.multiLine = 0, .mode = r.mode});
        box->insertText(r.text);
        EXPECT_EQ(box->text(), r.kept) << r.name;
    }
    EXPECT_EQ(TextBoxElement::filterDoubleByte("\x80" "a中", 0), "a");
    // With 1 the filter keeps the bytes of 0x80 and above, so the lone 0x80 stays while the "a"
    // after it goes.
    EXPECT_EQ(TextBoxElement::filterDoubleByte("\x80" "a中", 1), "\x80" "中");
}

TEST(TextBoxRobust, ACharacterCodeThatIsNoWholeGbkCharacterIsRefused) {
    const struct Row {
        const char* name;
        int code;
        std::intptr_t lParam;
    } rows[] = {
        {"a pair whose second byte is no trail byte", (0xB0 << 8) | '1', 0},
        {"the same queued", (0xB0 << 8) | '1', 1},
        {"a lone lead byte queued", 0xB0, 1},
    };
    for (const Row& r : rows) {
        auto box = makeBox({.multiLine = 0}, "ab");
        box->setCaretPlace({1, 1, 2});
        box->onCharWith(r.code, r.lParam, 0);
        // The "c" is sent the same way as the refused code. After a lone lead byte it must arrive
        // as itself, although 0x63 could be the second byte of a pair.
        box->onCharWith('c', r.lParam, 0);
        // Queued characters reach the text at the flush, so the text is compared only after it.
        box->flushPendingText();
        EXPECT_EQ(box->text(), "abc") << r.name;
    }
}

using TextBoxRobustPaste = UiDesktop;

TEST_F(TextBoxRobustPaste, APasteCountsLineBreaksAsTheyGoInAndBringsNothingWithoutText) {
    const struct Row {
        const char* name;
        BoxShape shape;
        int maxLength;
        const char* clip;
        const char* textAfter;
        std::size_t events;
    } rows[] = {
        {"a cut between CR and LF keeps no half break", {}, 5, "x\r\ny", "abcx", 1},
        {"a lone LF is a break of two", {}, 5, "\ny", "abc\r\n", 1},
        {"a lone CR is a break of two", {}, 6, "\ry", "abc\r\ny", 1},
        {"breaks do not count in a single-line box", {.multiLine = 0}, 5, "\r\n\r\nxy", "abcxy", 1},
        {"only breaks in a single-line box", {.multiLine = 0}, 0, "\r\n", "abc", 0},
        {"only letters in a numeric box", {.multiLine = 0, .mode = TEXT_MODE_NUMERIC}, 0, "xyz", "123", 0},
    };
    for (const Row& r : rows) {
        auto box = makeBox(r.shape, r.shape.mode == TEXT_MODE_NUMERIC ? "123" : "abc");
        box->maxLength(r.maxLength);
        const int last = box->paragraphCount();
        // The caret goes after the last character, so the pasted text is appended. With "abc" and
        // a maximum of 5 there is room for two: "x\r\ny" is cut to "x\r", and the half break is
        // dropped.
        box->setCaretPlace({last, 1, box->lineCharCount(last, 1)});
        const bool nothing = r.events == 0;
        // A selected character makes an empty paste visible: if the paste replaced the selection
        // with nothing, "b" would be gone.
        if (nothing) box->setSelection(1, 1, 2, 1, 1, 2);  // the second character
        RecordingRoutine changed(0, 2);
        // The handler is attached after the box is filled, so that only changes made by the paste
        // are counted.
        box->setTextChangedHandler(changed.handle);
        platform::SetClipboardText(r.clip);
        box->paste();
        EXPECT_EQ(box->text(), r.textAfter) << r.name;
        // A maximum of 0 stands for no limit in these rows, so there is no length to hold the text
        // to.
        if (r.maxLength > 0) {
            EXPECT_LE(countChars(box->text()), r.maxLength) << r.name;
        }
        EXPECT_EQ(changed.calls.size(), r.events) << r.name;
        // A paste that brings nothing leaves the selection as it was.
        if (nothing) {
            EXPECT_EQ(box->selectedText().size(), 1u) << r.name;
        }
    }
}

}  // namespace
}  // namespace sonivex::testing
