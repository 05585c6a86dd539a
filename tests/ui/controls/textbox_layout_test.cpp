// Measuring, wrapping, positions and the geometry derived from the stored widths.
#include <gtest/gtest.h>

#include "ui/controls/textbox_support.h"

namespace sonivex::testing {
namespace {

TEST(TextBoxLayout, FixedWidthRuleGivesHalfSizeBelowU0100AndFullSizeAbove) {
    auto box = makeBox({.multiLine = 1, .fontSize = 12}, "ab中");
    EXPECT_EQ(box->paragraph(1)->charWidths.whole(), (std::vector<float>{6, 6, 12}));
    auto odd = makeBox({.multiLine = 1, .fontSize = 15}, "x");
    // Half of an odd size stays a fraction in the stored widths; the rounding down comes later,
    // when widths are summed along a line.
    EXPECT_FLOAT_EQ(odd->paragraph(1)->charWidths[0], 7.5f);
}

TEST(TextBoxLayout, MeasuredFaceGivesEachCharacterItsOwnWidth) {
    auto box = makeBox({.multiLine = 1, .fontSize = 16});
    box->setLayoutFont(kMeasuredFace, 16);
    box->insertText("il中");
    const std::vector<float> widths = box->paragraph(1)->charWidths.whole();
    ASSERT_EQ(widths.size(), 3u);
    for (float w : widths) EXPECT_GT(w, 0);
    EXPECT_GT(widths[2], widths[0]);  // a CJK ideograph is wider than "i"
}

struct WrapCase {
    const char* name;
    int fontSize;
    int areaWidth;
    const char* text;
    std::vector<std::string> lines;
};

class TextBoxWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextBoxWrap, FillsLinesGreedilyByWidthAlone) {
    const WrapCase& c = GetParam();
    // The box takes 7 pixels of its width for itself, so they are added here; the assertion below
    // makes sure that the row's area is really the width the wrap works with.
    auto box = makeBox({.multiLine = 1, .fontSize = c.fontSize, .width = c.areaWidth + 7}, c.text);
    ASSERT_EQ(box->textRect().right - box->textRect().left, c.areaWidth);
    EXPECT_EQ(lineTexts(*box, 1), c.lines);
    const TextParagraph& p = *box->paragraph(1);
    EXPECT_EQ(p.lineCount, static_cast<int>(c.lines.size()));
    EXPECT_EQ(p.height, p.lineCount * c.fontSize + (p.lineCount - 1) * box->lineSpacing());
}

// A line takes characters while the sum does not exceed the area: at size 10 four letters of 5
// make exactly 20 and stay together. A line also takes at least one character, or the 12-pixel
// ideographs could never be placed in an area of 8. With 30 pixels and 6 a character, "ab cd"
// fills the first line and the next starts with the space.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxWrap,
    ::testing::Values(
        // Running sums 7, 14, 21: the third character does not fit.
        WrapCase{"HalfPixelWidths", 15, 20, "abcd", {"ab", "cd"}},
        WrapCase{"ExactFitStaysOnLine", 10, 20, "abcdef", {"abcd", "ef"}},
        WrapCase{"NarrowerThanOneCharacter", 12, 8, "中文a", {"中", "文", "a"}},
        WrapCase{"SpacesAreNoBreakPoints", 12, 30, "ab cd ef", {"ab cd", " ef"}},
        WrapCase{"EmptyParagraphHasOneEmptyLine", 12, 30, "", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextBoxLayout, SingleLineBoxNeverWrapsAndCentresItsLine) {
    auto box = makeBox({.multiLine = 0, .fontSize = 12, .width = 30, .height = 40}, "abcdefghijkl");
    EXPECT_EQ(box->paragraph(1)->lineCount, 1);
    EXPECT_EQ(box->line(1, 1)->charCount, 12);
    // top = trunc(1 + (39 - 1 - 12) / 2) with the text area from 1 to 39.
    const platform::Rect area = box->textRect();
    EXPECT_EQ(box->line(1, 1)->top, static_cast<int>(area.top + ((area.bottom - area.top) - 12) / 2.0f));
}

TEST(TextBoxLayout, ParagraphsAndLinesStackWithTheirSpacings) {
    auto box = makeBox({.multiLine = 1, .fontSize = 10, .width = 27});
    box->setSpacing(2, 5);
    box->insertText("abcdef\r\nx");
    const int top = box->textRect().top;
    // Paragraph 1 wraps into "abcd" and "ef": lines at top and top + 10 + 2.
    EXPECT_EQ(box->line(1, 1)->top, top);
    EXPECT_EQ(box->line(1, 2)->top, top + 12);
    // Two lines of 10 with the gap of 2 between them; the paragraph spacing of 5 is not part of
    // the height and shows only in the next paragraph's top.
    EXPECT_EQ(box->paragraph(1)->height, 22);
    EXPECT_EQ(box->paragraph(2)->top, top + 22 + 5);
}

TEST(TextBoxLayout, LineRectStartsOnePixelAboveItsContentTop) {
    auto box = makeBox({.multiLine = 1, .fontSize = 12}, "abc");
    const platform::Rect r = box->lineRect(1, 1);
    EXPECT_EQ(r.top, box->textRect().top - 1);
    EXPECT_EQ(r.bottom, r.top + 12);
    EXPECT_EQ(r.left, box->textRect().left);
    EXPECT_EQ(r.right, r.left + 18);
    EXPECT_EQ(box->lineRect(1, 2), platform::Rect{});
    EXPECT_EQ(box->lineRect(0, 1), platform::Rect{});
}

struct AlignCase {
    const char* name;
    int alignment;
    const char* text;
    int expectedLeftFromAreaLeft;  // -1: right-aligned, computed from the area
};

TEST(TextBoxLayout, SingleLineAlignmentAppliesOnlyWhenTheTextFits) {
    // The room left over is 54 - 12 = 42: half of it, 21, goes before centred text and all of it
    // before right-aligned text. Sixteen letters need 96, more than the area, so the last row
    // starts at the left edge, where an offset computed the same way would be negative.
    const AlignCase cases[] = {
        {"left", 0, "ab", 0}, {"centre", 1, "ab", 21}, {"right", 2, "ab", 42}, {"rightTooWide", 2, "abcdefghijklmnop", 0}};
    for (const AlignCase& c : cases) {
        auto box = makeBox({.multiLine = 0, .fontSize = 12, .width = 61, .height = 30});
        box->setAlignment(c.alignment);
        box->insertText(c.text);
        // Text area 54 wide; "ab" is 12 wide.
        EXPECT_EQ(box->lineRect(1, 1).left - box->textRect().left, c.expectedLeftFromAreaLeft) << c.name;
    }
}

TEST(TextBoxLayout, GlyphPointsFollowTruncatedRunningSumsOnTheLineBottom) {
    auto box = makeBox({.multiLine = 1, .fontSize = 15}, "abc");
    std::vector<platform::PointF> points;
    ASSERT_EQ(box->lineCharPositions(1, 1, points), 1);
    const float left = static_cast<float>(box->textRect().left);
    const float y = static_cast<float>(box->lineRect(1, 1).bottom - 1);
    // The sum is cut to whole pixels after each character, not once at the end: 7.5 becomes 7,
    // then 7 + 7.5 = 14.5 becomes 14. Adding the plain widths would put the third letter at 15.
    EXPECT_EQ(points, (std::vector<platform::PointF>{{left, y}, {left + 7, y}, {left + 14, y}}));
    EXPECT_EQ(box->lineCharPositions(1, 9, points), 0);
}

TEST(TextBoxLayout, ColumnXGivesLeadingAndTrailingEdges) {
    auto box = makeBox({.multiLine = 1, .fontSize = 12}, "a中b");
    const int left = box->textRect().left;
    // The edges lie at 0, 6, 18 and 24 from the left. Column 2 is the ideograph, so its leading
    // edge is 6 and its trailing edge 18. Column 0 stands before the first character and has no
    // width, and column 4 is past the end and gives 0 for both values.
    struct Row {
        int column, trailing, x, width;
    } rows[] = {{0, 0, left, 0}, {0, 1, left, 0},   {1, 0, left, 6},       {1, 1, left + 6, 6},
                {2, 0, left + 6, 12}, {2, 1, left + 18, 12}, {3, 1, left + 24, 6}, {4, 1, 0, 0}};
    for (const Row& r : rows) {
        // Starts at a value no row expects, so a call that leaves the width unwritten fails.
        int width = -1;
        EXPECT_EQ(box->columnX(1, 1, r.column, r.trailing, &width), r.x) << r.column << "/" << r.trailing;
        EXPECT_EQ(width, r.width) << r.column << "/" << r.trailing;
    }
}

TEST(TextBoxLayout, HitTestFindsTheNearestColumnOrNoLine) {
    auto box = makeBox({.multiLine = 1, .fontSize = 12, .width = 100, .height = 80}, "a中b\r\nxy");
    const int left = box->textRect().left;
    const int y = box->lineRect(1, 1).top + 3;
    // The caret edges are 0, 6, 18 and 24, and the nearest one wins. Inside the ideograph the
    // change comes at its middle, 12: 11 still gives column 1 and 13 gives column 2. Points beyond
    // either end of the line take its first or last column.
    struct Row {
        int x;
        int column;
    } rows[] = {{left - 5, 0}, {left + 2, 0}, {left + 4, 1}, {left + 6, 1}, {left + 11, 1},
                {left + 13, 2}, {left + 18, 2}, {left + 200, 3}};
    for (const Row& r : rows) {
        TextPlace place;
        ASSERT_EQ(box->hitTest(r.x, y, place), 0) << r.x;
        EXPECT_EQ(place, (TextPlace{1, 1, r.column})) << r.x;
    }
    TextPlace place;
    EXPECT_EQ(box->hitTest(left, box->lineRect(2, 1).top + 1, place), 0);
    EXPECT_EQ(place.para, 2);
    EXPECT_EQ(box->hitTest(left, 79, place), -1);
}

TEST(TextBoxLayout, PlaceCaretPutsTheCaretOnTheTrailingEdgeWithTheLineHeight) {
    auto box = makeBox({.multiLine = 1, .fontSize = 12}, "abc");
    const platform::Rect r = box->lineRect(1, 1);
    // Returns the caret's height, which is why a paragraph that does not exist gives 0 below.
    EXPECT_EQ(box->placeCaret(1, 1, 2), 12);
    EXPECT_EQ(box->caretPoint(), (platform::PointF{static_cast<float>(r.left + 12), static_cast<float>(r.bottom - 12)}));
    box->placeCaret(1, 1, 0);
    EXPECT_FLOAT_EQ(box->caretPoint().x, static_cast<float>(std::max(r.left, box->textRect().left)));
    box->placeCaret(1, 7, 0);  // beyond the last line: the end of the last line
    EXPECT_FLOAT_EQ(box->caretPoint().x, static_cast<float>(r.left + 18));
    EXPECT_EQ(box->placeCaret(5, 1, 0), 0);
}

TEST(TextBoxLayout, SelectionFractionsAndRegionCoverTheSelectedCharacters) {
    // Area 24 wide, size 12: "abcdef" wraps as "abcd" / "ef"; then paragraph "gh".
    auto box = makeBox({.multiLine = 1, .fontSize = 12, .width = 31, .height = 80}, "abcdef\r\ngh");
    box->setSelectionWords({1, 1, 2, 1, 1, 3});  // "bc"
    EXPECT_FLOAT_EQ(box->selectionStartFraction(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(box->selectionEndFraction(1, 1), 0.75f);
    EXPECT_FLOAT_EQ(box->selectionStartFraction(1, 2), -1.0f);
    EXPECT_FLOAT_EQ(box->selectionStartFraction(2, 1), -1.0f);

    // A start column of 0 means from the very front of the line. The fractions are of each line's
    // own text, so "ef" is full from 0 to 1 though it fills half of the area, and "g" is half of
    // "gh".
    box->setSelectionWords({1, 1, 0, 2, 1, 1});  // from "a" through "g"
    struct Row {
        int p, l;
        float start, end;
    } rows[] = {{1, 1, 0, 1}, {1, 2, 0, 1}, {2, 1, 0, 0.5f}};
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(box->selectionStartFraction(r.p, r.l), r.start) << r.p << "," << r.l;
        EXPECT_FLOAT_EQ(box->selectionEndFraction(r.p, r.l), r.end) << r.p << "," << r.l;
    }
    SelectionRects rects;
    ASSERT_EQ(box->buildSelectionRegion(rects), 1);
    const float left = static_cast<float>(box->textRect().left);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (platform::RectF{left, static_cast<float>(box->lineRect(1, 1).top), 24, 12}));
    EXPECT_EQ(rects[1].w, 12);
    EXPECT_EQ(rects[2].w, 6);

    box->setSelectionWords({});
    EXPECT_EQ(box->buildSelectionRegion(rects), 0);
}

TEST(TextBoxLayout, ContentTallerThanTheAreaGivesTheScrollBarItsRange) {
    auto box = makeBox({.multiLine = 1, .fontSize = 12, .width = 100, .height = 40});
    // The bar counts from 1, so a maximum of 1 means there is nothing to scroll.
    EXPECT_EQ(box->scrollBar().getMaximum(), 1);
    EXPECT_EQ(box->scrollBar().position(), 1);
    box->insertText("1\r\n2\r\n3\r\n4\r\n5");
    // Five paragraphs of one 12-pixel line, no paragraph spacing: content bottom 1 + 60.
    const int areaHeight = box->textRect().bottom - box->textRect().top;
    EXPECT_EQ(box->scrollBar().getMaximum(), 1 + 60 - areaHeight);
    // Off a host the bar has no arrows: the track is the bar's height, 38, and the thumb
    // takes the track's share of the content, 38 * 38 / 61.
    EXPECT_EQ(box->scrollBar().getThumbLength(), 23);
    // The fourth line reaches into the area from above its bottom: it is the last shown.
    EXPECT_EQ(box->firstVisible().para, 1);
    EXPECT_EQ(box->lastVisible().para, 4);
    // Ten more lines: 38 * 38 / 181 is below the shortest thumb, 10.
    box->insertText("\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n15");
    EXPECT_EQ(box->scrollBar().getThumbLength(), 10);
}

}  // namespace
}  // namespace sonivex::testing

namespace sonivex::testing {
namespace {

// Editing wraps again only the lines the edit reached; whatever it reached, the lines and
// their places are those a whole wrap gives. Insertions and deletions of every size,
// Chinese and Latin, at the start, inside and at the end of a long paragraph with others
// after it.
TEST(TextBoxLayout, AnEditLeavesTheLinesAWholeWrapGives) {
    std::string paragraph;
    for (int i = 0; i < 60; ++i) paragraph += i % 3 == 0 ? "声音效果" : "sound effect ";
    auto box = makeBox({.multiLine = 1, .fontSize = 12, .width = 107, .height = 80}, paragraph + "\r\nnext\r\nlast");
    auto wrapped = makeBox({.multiLine = 1, .fontSize = 12, .width = 107, .height = 80});
    // A fixed seed gives the same edits in each run, so a failing step can be repeated. The
    // unsigned arithmetic may overflow, which is well defined.
    unsigned seed = 7;
    auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(bound));
    };
    const char* pieces[] = {"x", "中", "ab cd", "很长的一段文字 with words", "i"};
    for (int step = 0; step < 200; ++step) {
        const int count = box->charCount(1);
        // Insertions alternate with deletions, and a paragraph down to fewer than ten characters
        // gets an insertion instead, so that next() has a bound above 0 and there is something to
        // delete.
        if (step % 2 == 0 || count < 10) {
            box->insertText(pieces[next(5)], 1, next(count + 1));
        } else {
            // Deletion counts characters from 1 with both ends included, so it takes 1 to 12 of
            // them, fewer at the paragraph's end.
            const int from = 1 + next(count);
            box->deleteChars(1, from, std::min(count, from + next(12)));
        }
        wrapped->text(box->text());
        for (int p = 1; p <= 3; ++p) {
            const TextParagraph& edited = *box->paragraph(p);
            const TextParagraph& whole = *wrapped->paragraph(p);
            // The edits touch only the first paragraph; the tops of the other two show that they
            // moved along with it. An assertion stops at the first difference, since the following
            // steps would build on it.
            ASSERT_EQ(edited.top, whole.top) << "step " << step << " paragraph " << p;
            ASSERT_EQ(edited.lineCount, whole.lineCount) << "step " << step << " paragraph " << p;
            for (int l = 0; l < whole.lineCount; ++l) {
                const TextLine& a = edited.lines[static_cast<std::size_t>(l)];
                const TextLine& b = whole.lines[static_cast<std::size_t>(l)];
                ASSERT_TRUE(a.firstChar == b.firstChar && a.lastChar == b.lastChar && a.charCount == b.charCount &&
                            a.width == b.width && a.top == b.top)
                    << "step " << step << " paragraph " << p << " line " << l + 1;
            }
        }
    }
}

}  // namespace
}  // namespace sonivex::testing
