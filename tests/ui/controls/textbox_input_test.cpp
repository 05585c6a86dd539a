// Keys and characters on a box with the modifier word given.
#include <gtest/gtest.h>

#include "ui/controls/textbox_support.h"
#include "ui/support/TestElement.h"
#include "ui/support/UiDesktop.h"

namespace sonivex::testing {
namespace {

// Feeds single key presses and characters to a freshly built text box and checks the text, the
// caret, the return value and the change events that follow. Two tables drive most of it: key rows
// go through onKeyDownWith and character rows through onCharWith, one input to a box. The separate
// tests cover what a single input cannot show, such as a selection grown over several keys,
// password text kept beside its mask, and clipboard round trips. The constants are the Windows
// virtual-key codes.
constexpr int BACK = 8, DEL = 46, SHIFT = 16, END = 35, HOME = 36, LEFT = 37, RIGHT = 39;

// One key press and its outcome. A TextPlace is paragraph, display line and column; the first two
// count from 1, while the column is the number of characters before the caret, so {2, 1, 0} is the
// very start of the second paragraph.
struct KeyCase {
    const char* name;
    BoxShape shape;
    const char* text;
    TextPlace caret;
    int key;
    int modifiers;
    const char* textAfter;
    TextPlace caretAfter;
    int events;  // text-changed events
};

class TextBoxKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TextBoxKeys, EditAndMoveAsTheTableSays) {
    const KeyCase& c = GetParam();
    auto box = makeBox(c.shape, c.text);
    RecordingRoutine changed(0, 2);
    // Set only after makeBox has put in the starting text, so that filling the box cannot add to
    // the count.
    box->setTextChangedHandler(changed.handle);
    box->setCaretPlace(c.caret);
    box->onKeyDownWith(c.key, c.modifiers);
    EXPECT_EQ(box->text(), c.textAfter);
    EXPECT_EQ(box->caret(), c.caretAfter);
    EXPECT_EQ(static_cast<int>(changed.calls.size()), c.events);
    // Every key that moves or edits shows the caret; Shift and refused deletions do not.
    const bool refused = c.shape.mode == TEXT_MODE_READ_ONLY && (c.key == BACK || c.key == DEL);
    // The conditional binds looser than ||, so this reads (Shift or refused) ? 0 : 1. A key that
    // changes nothing in an editable box, such as Backspace at {1, 1, 0}, still expects 1.
    EXPECT_EQ(box->caretShown(), c.key == SHIFT || refused ? 0 : 1);
}

const BoxShape kWide{};
// "abcdef" wraps here into "abcd" and "ef", so {1, 2, 0} stands before the "e" and End on the
// first line stops at column 4.
const BoxShape kNarrow{.multiLine = 1, .fontSize = 12, .width = 31, .height = 80};  // 4 ASCII per line
const BoxShape kReadOnly{.mode = TEXT_MODE_READ_ONLY};

// A wrap is not a paragraph break: Backspace at {1, 2, 0} in "abcdef" takes the "d" and leaves the
// caret after "abc", at {1, 1, 3}. A real break goes as one unit, both its characters in one press
// and one event. The row names become test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxKeys,
    ::testing::Values(
        KeyCase{"BackspaceAtTextStartChangesNothing", kWide, "ab", {1, 1, 0}, BACK, 0, "ab", {1, 1, 0}, 0},
        KeyCase{"BackspaceRemovesCharacterBefore", kWide, "abc", {1, 1, 2}, BACK, 0, "ac", {1, 1, 1}, 1},
        KeyCase{"BackspaceJoinsAtTheJoinPoint", kWide, "ab\r\ncd", {2, 1, 0}, BACK, 0, "abcd", {1, 1, 2}, 1},
        KeyCase{"BackspaceAtWrappedLineStartStaysInParagraph", kNarrow, "abcdef", {1, 2, 0}, BACK, 0, "abcef",
                {1, 1, 3}, 1},
        KeyCase{"DeleteRemovesCharacterAfter", kWide, "abc", {1, 1, 1}, DEL, 0, "ac", {1, 1, 1}, 1},
        KeyCase{"DeleteJoinsNextParagraph", kWide, "ab\r\ncd", {1, 1, 2}, DEL, 0, "abcd", {1, 1, 2}, 1},
        KeyCase{"DeleteAtTextEndChangesNothing", kWide, "ab", {1, 1, 2}, DEL, 0, "ab", {1, 1, 2}, 0},
        KeyCase{"ReadOnlyIgnoresBackspace", kReadOnly, "ab", {1, 1, 2}, BACK, 0, "ab", {1, 1, 2}, 0},
        KeyCase{"ReadOnlyIgnoresDelete", kReadOnly, "ab", {1, 1, 0}, DEL, 0, "ab", {1, 1, 0}, 0},
        KeyCase{"HomeGoesToLineStart", kWide, "ab\r\ncd", {2, 1, 2}, HOME, 0, "ab\r\ncd", {2, 1, 0}, 0},
        KeyCase{"CtrlHomeGoesToTextStart", kWide, "ab\r\ncd", {2, 1, 2}, HOME, KEY_MOD_CTRL, "ab\r\ncd", {1, 1, 0}, 0},
        KeyCase{"EndGoesToLineEnd", kNarrow, "abcdef", {1, 1, 1}, END, 0, "abcdef", {1, 1, 4}, 0},
        KeyCase{"CtrlEndGoesToTextEnd", kWide, "ab\r\ncde", {1, 1, 0}, END, KEY_MOD_CTRL, "ab\r\ncde", {2, 1, 3}, 0},
        KeyCase{"LeftSteps", kWide, "ab", {1, 1, 2}, LEFT, 0, "ab", {1, 1, 1}, 0},
        KeyCase{"RightSteps", kWide, "ab", {1, 1, 0}, RIGHT, 0, "ab", {1, 1, 1}, 0},
        KeyCase{"ShiftOnlySetsTheAnchor", kWide, "ab", {1, 1, 1}, SHIFT, KEY_MOD_SHIFT, "ab", {1, 1, 1}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The paragraph stores the mask while text() gives the real characters, so each deletion must take
// one from both. Backspace at column 2 of "abcd" removes "b" and leaves the caret at 1, where
// Delete then takes "c"; "ad" and two stars remain.
TEST(TextBoxKeys, PasswordBackspaceAndDeleteKeepTheRealTextInStep) {
    auto box = makeBox({.multiLine = 0, .mode = TEXT_MODE_PASSWORD}, "abcd");
    box->setCaretPlace({1, 1, 0});
    box->onKeyDownWith(BACK, 0);
    EXPECT_EQ(box->text(), "abcd");
    box->setCaretPlace({1, 1, 2});
    box->onKeyDownWith(BACK, 0);
    EXPECT_EQ(box->text(), "acd");
    box->onKeyDownWith(DEL, 0);
    EXPECT_EQ(box->text(), "ad");
    EXPECT_EQ(TextBoxElement::fromWide(box->paragraph(1)->text.whole()), "**");
}

TEST(TextBoxKeys, ShiftArrowSelectsFromTheAnchorAndArrowAloneClears) {
    auto box = makeBox({}, "abcdef");
    box->setCaretPlace({1, 1, 2});
    // Shift goes down before the arrows, while the caret is still at column 2, the place the
    // selection grows from.
    box->onKeyDownWith(SHIFT, KEY_MOD_SHIFT);
    box->onKeyDownWith(RIGHT, KEY_MOD_SHIFT);
    // Selection columns number the selected characters from 1 and include both ends: from caret
    // column 2 the first one taken is the third, so "c" alone is 3 to 3 and "cd" is 3 to 4.
    EXPECT_EQ(box->selection(), (TextSelection{1, 1, 3, 1, 1, 3}));
    box->onKeyDownWith(RIGHT, KEY_MOD_SHIFT);
    EXPECT_EQ(box->selectedText(), "cd");
    box->onKeyDownWith(LEFT, 0);
    EXPECT_FALSE(box->selection().exists());
}

TEST(TextBoxKeys, SelectionDeletionRaisesOneEventForEitherKey) {
    for (int key : {BACK, DEL}) {
        // Each key needs its own box, since the first deletion uses up both the text and the
        // selection.
        auto box = makeBox({}, "abc\r\ndef");
        RecordingRoutine changed(0, 2);
        box->setTextChangedHandler(changed.handle);
        box->setSelectionWords({1, 1, 2, 2, 1, 1});  // "bc", the break, "d"
        box->onKeyDownWith(key, 0);
        EXPECT_EQ(box->text(), "aef") << key;
        EXPECT_EQ(box->caret(), (TextPlace{1, 1, 1})) << key;
        EXPECT_EQ(changed.calls.size(), 1u) << key;
    }
}

using TextBoxClipboard = UiDesktop;

TEST_F(TextBoxClipboard, CtrlShortcutsUseTheClipboardAndHonourTheSwitchAndReadOnly) {
    auto box = makeBox({}, "hello");
    // Shift held along with Ctrl must not stop the shortcut.
    box->onKeyDownWith('A', KEY_MOD_CTRL | KEY_MOD_SHIFT);
    EXPECT_EQ(box->selectedText(), "hello");
    box->onKeyDownWith('X', KEY_MOD_CTRL);
    EXPECT_EQ(box->text(), "");
    // The cut above filled the clipboard. Two pastes giving "hello" twice show that the first
    // neither empties the clipboard nor leaves its text selected for the second to replace.
    box->onKeyDownWith('V', KEY_MOD_CTRL);
    box->onKeyDownWith('V', KEY_MOD_CTRL);
    EXPECT_EQ(box->text(), "hellohello");

    // The box still holds text here, so an absent selection means the shortcut was ignored, not
    // that there was nothing to select.
    box->setShortcutsDisabled(1);
    box->onKeyDownWith('A', KEY_MOD_CTRL);
    EXPECT_FALSE(box->selection().exists());

    auto readOnly = makeBox({.mode = TEXT_MODE_READ_ONLY}, "fixed");
    readOnly->onKeyDownWith('A', KEY_MOD_CTRL);
    readOnly->onKeyDownWith('X', KEY_MOD_CTRL);
    readOnly->onKeyDownWith('V', KEY_MOD_CTRL);
    EXPECT_EQ(readOnly->text(), "fixed");
}

// The result and the text are checked apart because 1 does not mean inserted: a read-only box
// returns 1 for "a" and stays empty.
struct CharCase {
    const char* name;
    BoxShape shape;
    int code;
    std::intptr_t lParam;
    int modifiers;
    int result;
    const char* text;  // the text after the character, pending text flushed
};

class TextBoxChars : public ::testing::TestWithParam<CharCase> {};

TEST_P(TextBoxChars, AdmitOrRefuseAsTheTableSays) {
    const CharCase& c = GetParam();
    auto box = makeBox(c.shape, "");
    EXPECT_EQ(box->onCharWith(c.code, c.lParam, c.modifiers), c.result);
    // A character may still be waiting in the pending text when onCharWith returns. Flushing also
    // shows that a refused one was not left there to appear later.
    box->flushPendingText();
    EXPECT_EQ(box->text(), c.text);
}

const BoxShape kNumeric{.multiLine = 0, .mode = TEXT_MODE_NUMERIC};
const BoxShape kLetters{.multiLine = 0, .mode = TEXT_MODE_LETTERS};
const BoxShape kSingle{.multiLine = 0};
// Both bytes of the character travel in one code, the lead byte high: 0xD6 and 0xD0 make 0xD6D0.
const int kWideChar = (0xD6 << 8) | 0xD0;  // "中"

// In the numeric box the same "a" gives 0 with lParam 0 but 1 with lParam 1, and is kept out both
// times. The mode judges characters one at a time, so a lone "." or "-" passes though it is no
// number yet. Ctrl refuses a letter but lets code 10 through as a paragraph break.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxChars,
    ::testing::Values(
        CharCase{"TypedLetter", kWide, 'a', 0, 0, 1, "a"},
        CharCase{"NumericDigit", kNumeric, '1', 0, 0, 1, "1"},
        CharCase{"NumericFullStop", kNumeric, '.', 0, 0, 1, "."},
        CharCase{"NumericMinus", kNumeric, '-', 0, 0, 1, "-"},
        CharCase{"NumericRefusesLetter", kNumeric, 'a', 0, 0, 0, ""},
        CharCase{"NumericDropsQueuedLetter", kNumeric, 'a', 1, 0, 1, ""},
        CharCase{"NumericDropsQueuedWide", kNumeric, kWideChar, 1, 0, 1, ""},
        CharCase{"LettersRefuseDigit", kLetters, '5', 0, 0, 0, ""},
        CharCase{"LettersDropQueuedWide", kLetters, kWideChar, 1, 0, 1, ""},
        CharCase{"QueuedWideCharacter", kWide, kWideChar, 1, 0, 1, "中"},
        CharCase{"TabRefused", kWide, 9, 0, 0, 0, ""},
        CharCase{"EscapeRefused", kWide, 27, 0, 0, 0, ""},
        CharCase{"BackspaceCharacterNotInserted", kWide, 8, 0, 0, 0, ""},
        CharCase{"OtherControlNotInserted", kWide, 1, 1, 0, 0, ""},
        CharCase{"CtrlLetterRefused", kWide, 'a', 0, KEY_MOD_CTRL, 0, ""},
        CharCase{"AltRefused", kWide, 'a', 0, KEY_MOD_ALT, 0, ""},
        CharCase{"CtrlEnterStartsParagraph", kWide, 10, 0, KEY_MOD_CTRL, 1, "\r\n"},
        CharCase{"EnterInSingleLineInsertsNothing", kSingle, 13, 0, 0, 1, ""},
        CharCase{"ReadOnlyConsumes", kReadOnly, 'a', 0, 0, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextBoxChars, AQueuedCharacterWithNoneWaitingAfterItGoesInAtOnce) {
    auto box = makeBox({}, "");
    RecordingRoutine changed(0, 2);
    box->setTextChangedHandler(changed.handle);
    // With nothing held back, each call raises its own event, three in all, and no typing timer is
    // left running. The caret ends at column 3 because the two-byte character counts as one
    // column.
    for (int code : {int('a'), kWideChar, int('b')}) EXPECT_EQ(box->onCharWith(code, 1, 0), 1);
    EXPECT_EQ(box->text(), "a中b");
    EXPECT_EQ(box->pendingText(), "");
    EXPECT_EQ(box->typingTimerId(), 0);
    EXPECT_EQ(changed.calls.size(), 3u);
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 3}));
}

TEST(TextBoxChars, CharacterFilterHandlerCanRefuse) {
    auto box = makeBox({}, "");
    RecordingRoutine filter(0, 3);
    box->setCharFilterHandler(filter.handle);
    EXPECT_EQ(box->onCharWith('z', 0, 0), 0);
    ASSERT_EQ(filter.calls.size(), 1u);
    // The handler receives the character code as its third argument.
    EXPECT_EQ(filter.calls[0][2], 'z');
    EXPECT_EQ(box->text(), "");
}

// The second argument picks the side: 0 drops the named class and keeps the rest, 1 keeps only
// that class. So filterLowercase with 0 turns "aB1" into "B1", and filterDigits with 1 leaves "1".
TEST(TextBoxChars, ByteFiltersKeepOrDropByClass) {
    const std::string text = std::string("ab") + "中" + "c";
    EXPECT_EQ(TextBoxElement::filterDoubleByte(text, 0), "abc");
    EXPECT_EQ(TextBoxElement::filterDoubleByte(text, 1), "中");
    EXPECT_EQ(TextBoxElement::filterLowercase("aB1", 0), "B1");
    EXPECT_EQ(TextBoxElement::filterDigits("aB1", 1), "1");
}

}  // namespace
}  // namespace sonivex::testing
