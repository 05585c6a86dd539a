// Reading the text back: paragraphs, display lines and ranges, the caret by character
// index, the selection words, finding a text, and the character-counting helpers.
#include <gtest/gtest.h>

#include <string>

#include "ui/controls/textbox_support.h"

namespace sonivex::testing {
namespace {

// Reads text boxes back through their public calls, including what they answer for places that do
// not exist. Paragraphs, lines and selected characters count from 1, while a caret column counts
// the characters before the caret and can be 0. A selection is six words: paragraph, line and
// character of its first and of its last character, both included. The find cases share one body
// that starts from a known selection, so a failed search shows by leaving it alone. With kNarrow
// the text area is 31 - 7 = 24 wide: four ASCII characters of 6, or two full-width ones of 12.
const BoxShape kNarrow{.multiLine = 1, .fontSize = 12, .width = 31, .height = 80};  // 4 ASCII per line

TEST(TextBoxRetrieve, ParagraphCutsAndTheirOutOfRangeAnswers) {
    auto box = makeBox({}, "a\r\nb\r\nc");
    const struct Row {
        const char* name;
        // The second argument of paragraphsText picks the direction: 0 reads from the paragraph to
        // the end, 1 from the start through it. An impossible range gives an empty text, but
        // paragraphText answers a missing paragraph with the text "-1".
        std::string got, want;
    } rows[] = {
        {"from paragraph 2 on", box->paragraphsText(2, 0), "b\r\nc"},
        {"up to paragraph 2", box->paragraphsText(2, 1), "a\r\nb"},
        {"from past the end", box->paragraphsText(4, 0), ""},
        {"up to none", box->paragraphsText(0, 1), ""},
        {"from paragraph 1 on", box->paragraphsText(1, 0), "a\r\nb\r\nc"},
        {"paragraph 2", box->paragraphText(2), "b"},
        {"paragraph 0", box->paragraphText(0), "-1"},
        {"paragraph past the end", box->paragraphText(4), "-1"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.name;
    EXPECT_EQ(box->paragraphCount2(), 3);
}

TEST(TextBoxRetrieve, DisplayLinesComeBackAsTyped) {
    // Full-width letters are kept as they are: counting is by characters, never through
    // a half-width form.
    auto box = makeBox(kNarrow, "abcdef\r\nＡＢ1２");
    const struct Row {
        int p, l;
        const char* text;
        int lineChars;
    } rows[] = {
        {1, 1, "abcd", 4}, {1, 2, "ef", 2},   {1, 0, "abcdef", 0xFFFF}, {1, 3, "", 0xFFFF},
        {2, 0, "ＡＢ1２", 0xFFFF}, {0, 1, "", 0xFFFF}, {3, 1, "", 0xFFFF},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(box->lineText(r.p, r.l), r.text) << r.p << "," << r.l;
        EXPECT_EQ(box->lineCharCount(r.p, r.l), r.lineChars) << r.p << "," << r.l;
    }
    std::string rejoined;
    // Joining the display lines must give the paragraph back whole, so wrapping may neither drop a
    // character nor add a break where a line ends.
    for (int l = 1; l <= box->paragraphLineCount(2); ++l) rejoined += box->lineText(2, l);
    EXPECT_EQ(rejoined, "ＡＢ1２");
    EXPECT_EQ(box->paragraphLineCount(1), 2);
    EXPECT_EQ(box->paragraphLineCount(0), -1);
    EXPECT_EQ(box->paragraphLineCount(3), -1);
}

TEST(TextBoxRetrieve, TheCaretByCharacterIndex) {
    auto box = makeBox(kNarrow, "abcdef\r\nxy");
    int p = 0, i = 0;
    EXPECT_EQ(box->setCaretIndex(1, 5), 1);
    EXPECT_EQ(box->caret(), (TextPlace{1, 2, 1}));
    EXPECT_EQ(box->caretIndex(p, i), 1);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(box->setCaretIndex(2, 99), 1);  // held to the paragraph's characters
    EXPECT_EQ(box->caret(), (TextPlace{2, 1, 2}));
    EXPECT_EQ(box->setCaretIndex(3, 0), 0);
    EXPECT_EQ(box->caret(), (TextPlace{2, 1, 2}));
    // setCaret keeps the given line and holds the column to it.
    EXPECT_EQ(box->setCaret(1, 1, 2), 1);
    EXPECT_EQ(box->caret(), (TextPlace{1, 1, 2}));
    EXPECT_EQ(box->setCaret(1, 7, 6), 1);
    EXPECT_EQ(box->caret(), (TextPlace{1, 2, 2}));
    EXPECT_EQ(box->setCaret(0, 1, 1), 0);

    // A caret at paragraph 0 is on no text, so both reading its index and showing it answer 0.
    box->setCaretPlace({0, 0, 0});
    EXPECT_EQ(box->caretIndex(p, i), 0);
    EXPECT_EQ(box->showCaret(), 0);
}

TEST(TextBoxRetrieve, SelectionWordsTextBetweenAndMembership) {
    auto box = makeBox({}, "abc\r\ndef\r\nghi");
    // The selection runs from character 2 of paragraph 1 through character 1 of paragraph 3, so
    // "b" and "g" are both part of it.
    box->setSelection(1, 1, 2, 3, 1, 1);
    EXPECT_EQ(box->selectedText(), "bc\r\ndef\r\ng");
    EXPECT_EQ(box->textBetween(1, 1, 0, 2, 1, 2), "abc\r\nde");
    EXPECT_EQ(box->textBetween(2, 1, 1, 1, 1, 1), "");  // end before start
    EXPECT_EQ(box->textBetween(0, 1, 1, 1, 1, 1), "");
    const struct Row {
        int p, i, in;
    } rows[] = {{1, 1, 0}, {1, 2, 1}, {1, 3, 1}, {2, 1, 1}, {3, 0, 1}, {3, 1, 1}, {3, 2, 0}, {4, 1, 0}};
    // Index 0 of paragraph 3 counts as inside because the selection enters that paragraph from the
    // one before; index 1 is its last character and index 2 is out.
    for (const Row& r : rows) EXPECT_EQ(box->isInSelection(r.p, r.i), r.in) << r.p << "," << r.i;

    // Words naming no display line are refused; an empty box takes none.
    box->setSelection(1, 5, 1, 2, 1, 1);
    EXPECT_EQ(box->selection(), (TextSelection{1, 1, 2, 3, 1, 1}));
    auto empty = makeBox({});
    empty->setSelection(1, 1, 0, 1, 1, 0);
    EXPECT_FALSE(empty->selection().exists());
    EXPECT_EQ(empty->isInSelection(1, 0), 0);
}

TEST(TextBoxRetrieve, HasTextLooksAtEveryParagraph) {
    const struct Row {
        const char* text;
        int has;
    } rows[] = {{"", 0}, {"a", 1}, {"\r\nb", 1}, {"\r\n\r\n\r\n", 0}, {"\r\n\r\nc\r\n\r\n\r\n", 1}};
    for (const Row& r : rows) EXPECT_EQ(makeBox({}, r.text)->hasText(), r.has) << r.text;
}

TEST(TextBoxRetrieve, SetParagraphTextMeasuresAndWrapsAgain) {
    auto box = makeBox(kNarrow, "ab\r\ncd");
    EXPECT_EQ(box->setParagraphText(2, "wxyz12"), 1);  // the last paragraph like any other
    EXPECT_EQ(box->paragraphText(2), "wxyz12");
    // The widths must be replaced along with the text: one for each of the six new characters. At
    // 6 each, four fill the first line and "12" goes to the second.
    EXPECT_EQ(box->paragraph(2)->charWidths.size(), 6u);
    EXPECT_EQ(box->paragraphLineCount(2), 2);
    EXPECT_EQ(box->lineText(2, 2), "12");
    EXPECT_EQ(box->setParagraphText(3, "x"), 0);
}

struct FindCase {
    const char* name;
    const char* text;
    const char* needle;
    int ignoreCase;
    // A byte position, counted from 1, at which the needle is said to stand. In "ab中ab" the wide
    // character takes bytes 3 and 4, so the second "ab" is at 5.
    std::optional<int> known;
    int result;
    const char* selected;
    TextSelection words;
};

class TextBoxFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(TextBoxFind, SelectsExactlyTheNeedle) {
    const FindCase& c = GetParam();
    auto box = makeBox(kNarrow, c.text);
    // Selects the first character beforehand. A failed find must leave exactly this, which is why
    // the failing cases expect "a" or "丂" as the selected text.
    box->setSelection(1, 1, 1, 1, 1, 1);
    const TextSelection before = box->selection();
    TextSelection range;
    EXPECT_EQ(box->find({}, c.needle, c.ignoreCase, c.known, &range), c.result);
    EXPECT_EQ(box->selectedText(), c.selected);
    if (c.result == 1) {
        EXPECT_EQ(range, c.words);
        EXPECT_EQ(box->selection(), c.words);
    } else {
        EXPECT_EQ(box->selection(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxFind,
    ::testing::Values(
        FindCase{"InOneLine", "abc", "bc", 0, {}, 1, "bc", {1, 1, 2, 1, 1, 3}},
        FindCase{"OneCharacter", "abc", "c", 0, {}, 1, "c", {1, 1, 3, 1, 1, 3}},
        FindCase{"OnTheSecondDisplayLine", "abcdefgh", "fg", 0, {}, 1, "fg", {1, 2, 2, 1, 2, 3}},
        FindCase{"AcrossDisplayLines", "abcdefgh", "cdef", 0, {}, 1, "cdef", {1, 1, 3, 1, 2, 2}},
        FindCase{"AcrossParagraphs", "ab\r\ncd\r\nef", "b\r\ncd\r\ne", 0, {}, 1, "b\r\ncd\r\ne", {1, 1, 2, 3, 1, 1}},
        FindCase{"StartingAParagraph", "ab\r\ncd", "cd", 0, {}, 1, "cd", {2, 1, 1, 2, 1, 2}},
        FindCase{"IgnoringCase", "aXbc", "xB", 1, {}, 1, "Xb", {1, 1, 2, 1, 1, 3}},
        FindCase{"CaseMatters", "aXbc", "xB", 0, {}, 0, "a", {}},
        FindCase{"WideCharacters", "音效板", "效", 0, {}, 1, "效", {1, 1, 2, 1, 1, 2}},
        FindCase{"FullWidthLetters", "ＡＢＣ", "Ｂ", 0, {}, 1, "Ｂ", {1, 1, 2, 1, 1, 2}},
        // "丂" is 81 40: an ASCII needle never matches a trail byte.
        FindCase{"NeverATrailByte", "丂x", "@", 0, {}, 0, "丂", {}},
        FindCase{"AtAKnownBytePosition", "ab中ab", "ab", 0, 5, 1, "ab", {1, 2, 1, 1, 2, 2}},
        FindCase{"KnownPositionInsideACharacter", "ab中ab", "ab", 0, 4, 0, "a", {}},
        FindCase{"KnownPositionNotAnOccurrence", "ab中ab", "ab", 0, 2, 0, "a", {}},
        FindCase{"NotFound", "abc", "zz", 0, {}, 0, "a", {}},
        FindCase{"EmptyNeedle", "abc", "", 0, {}, 0, "a", {}},
        FindCase{"LineBreakFirstCannotBeSelected", "ab\r\ncd", "\r\ncd", 0, {}, 0, "a", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextBoxRetrieve, FindInAGivenTextSelectsInTheBox) {
    auto box = makeBox({}, "one two");
    TextSelection range;
    EXPECT_EQ(box->find(std::string("one two"), "two", 0, {}, &range), 1);
    EXPECT_EQ(box->selectedText(), "two");
    // A given text that is not the box's cannot name a place in it.
    EXPECT_EQ(box->find(std::string("xxxxxxxxxxxxxxxxxxxx one"), "one", 0, {}, &range), 0);
    EXPECT_EQ(box->selectedText(), "two");
    // A password box finds nothing: its paragraphs hold only the mask.
    auto secret = makeBox({.multiLine = 0, .mode = TEXT_MODE_PASSWORD}, "hunter2");
    EXPECT_EQ(secret->find("hunter"), 0);
}

TEST(TextBoxRetrieve, CharacterHelpers) {
    EXPECT_EQ(countChars("ab中"), 3);
    EXPECT_EQ(countChars(""), 0);
    // With the second argument set an empty text counts as one character; a text that has
    // characters keeps its real count.
    EXPECT_EQ(countChars("", 1), 1);
    EXPECT_EQ(countChars("abc", 1), 3);
    // CR and LF count as one character each, so a line break adds two.
    EXPECT_EQ(countChars("a\r\nb"), 4);
    EXPECT_EQ(lineBreakCount("abc"), 0);
    EXPECT_EQ(lineBreakCount("a\r\nb\r\n"), 2);
    EXPECT_EQ(lastLine("a\r\nbc"), "bc");
    EXPECT_EQ(lastLine("a\r\n"), "");
    EXPECT_EQ(lastLine("abc"), "abc");
    EXPECT_EQ(rightChars("ab中Ｘ", 2), "中Ｘ");
    EXPECT_EQ(rightChars("ab", 5), "ab");
    EXPECT_EQ(rightChars("ab", -1), "");
    // The cut is made by characters and not by bytes: two characters here are four GBK bytes.
    EXPECT_EQ(leftChars("中ＡＢc", 2), "中Ａ");
    EXPECT_EQ(leftChars("ab", 0), "");
}

}  // namespace
}  // namespace sonivex::testing
