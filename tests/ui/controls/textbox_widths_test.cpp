// The widths the text box keeps for the characters of its measured face: each one is
// the character's width measured alone, whatever text it came in and whatever was
// measured before, and a width known in a font is not measured again.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ui/controls/TextBoxWidths.h"
#include "ui/controls/textbox_host_scene.h"

namespace sonivex::testing {
namespace {

struct WidthCase {
    const char* name;
    std::u16string text;
    friend void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }
};

class MeasuredWidthScene : public TextBoxScene {
protected:
    // A one-line-wide multi-line box in the measured face holding the text.
    void fill(TextBoxElement& box, const std::u16string& text, int size) {
        makeBox(box, {.width = 600, .height = 60, .multiLine = 1});
        box.setFont({.face = kMeasuredFace, .size = size});
        ASSERT_EQ(box.getFont().face, kMeasuredFace);
        box.insertIntoParagraph(1, 0, text);
        box.positionParagraphs();
    }

    // Every character's width and drawing point as measuring each character alone, with
    // objects of its own, in the box's present font gives them.
    static void expectMeasuredAlone(TextBoxElement& box, const std::u16string& text) {
        const TextParagraph& paragraph = *box.paragraph(1);
        ASSERT_EQ(paragraph.charWidths.size(), text.size());
        ASSERT_EQ(paragraph.lineCount, 1);
        std::vector<platform::PointF> points;
        ASSERT_EQ(box.lineCharPositions(1, 1, points), 1);
        ASSERT_EQ(points.size(), text.size());
        int running = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const float alone = box.measureString(std::u16string(1, text[i]));
            const float expected = std::isfinite(alone) && alone > 0 ? alone : 0.0f;
            EXPECT_EQ(paragraph.charWidths[i], expected) << "unit " << i << " U+" << std::hex << int(text[i]);
            EXPECT_EQ(points[i].x, static_cast<float>(box.textRect().left + running)) << "unit " << i;
            running = static_cast<int>(static_cast<float>(running) + expected);
        }
    }
};

class TextBoxMeasuredWidths : public MeasuredWidthScene, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(TextBoxMeasuredWidths, EveryCharacterHasItsWidthAloneBeforeAndAfterAFontChange) {
    const std::u16string& text = GetParam().text;
    TextBoxElement box;
    fill(box, text, 17);
    expectMeasuredAlone(box, text);
    // A new size measures every character again, in the new size.
    box.setFont({.size = 23});
    expectMeasuredAlone(box, text);
    // A style alone measures nothing again; characters measured now take the new style.
    box.setFont({.style = 1});
    box.measureChars(1);
    box.wrapParagraphs(1);
    expectMeasuredAlone(box, text);
    // Back to a font measured before: its widths, not the last font's.
    box.setFont({.size = 17, .style = 0});
    expectMeasuredAlone(box, text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextBoxMeasuredWidths,
    ::testing::Values(WidthCase{"Latin", u"Sonivex sound board"},
                      WidthCase{"KerningPairs", u"AVATAR To Wa Yo"},
                      WidthCase{"Ligatures", u"office fifty ffl"},
                      WidthCase{"Chinese", u"叮咚门铃欢呼掌声"},
                      WidthCase{"MixedPath", u"/home/user/.local/share/sonivex/mp3cf/叮咚门铃.mp3"},
                      WidthCase{"Digits", u"0123456789 1,234.50"},
                      WidthCase{"Spaces", u"a  b   c  "},
                      WidthCase{"Tabs", u"a\tb\t\tc"},
                      WidthCase{"SurrogatePairsAndEmoji", u"x\U0001F600y\U0001F3B5\U0001F3B5"},
                      WidthCase{"LoneSurrogates", std::u16string{0xD83D, u'q', 0xDE00, 0xD83D}},
                      WidthCase{"CombiningMarks", u"e\u0301a\u0308n\u0303\u0301"},
                      WidthCase{"FullAndHalfWidthForms", u"ＡＢ１２ｱｲｳ,，"},
                      WidthCase{"InvisibleAndControlUnits", u"\u0001a\u00ADb\uFEFFc\u200Bd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeasuredWidthScene, ARepeatedTextMeasuresEachCharacterOnceInAFont) {
    const std::string text = "abcabcabcabcabc";
    TextBoxElement first, second;
    makeBox(first, {.width = 300, .height = 40});
    makeBox(second, {.width = 300, .height = 40});
    first.setFont({.face = kMeasuredFace, .size = 29});
    second.setFont({.face = kMeasuredFace, .size = 29});

    // At most the three characters; none of them when the font measured them before.
    std::size_t before = textsMeasuredOnThisThread();
    first.insertText(text);
    EXPECT_LE(textsMeasuredOnThisThread() - before, 3u);
    before = textsMeasuredOnThisThread();
    second.insertText(text);
    second.insertText("b");
    EXPECT_EQ(textsMeasuredOnThisThread() - before, 0u);
    EXPECT_EQ(second.paragraph(1)->charWidths.slice(0, text.size()), first.paragraph(1)->charWidths.whole());

    before = textsMeasuredOnThisThread();
    first.setFont({.size = 31});
    EXPECT_LE(textsMeasuredOnThisThread() - before, 3u);
}

// More fonts than are kept, then the first again: its widths are measured anew or kept,
// never another font's.
TEST_F(MeasuredWidthScene, FontsBeyondTheKeptOnesStillMeasureTheirOwnWidths) {
    const std::u16string text = u"Wi中";
    TextBoxElement box;
    fill(box, text, 10);
    for (int size = 11; size <= 30; ++size) box.setFont({.size = size});
    box.setFont({.size = 10});
    expectMeasuredAlone(box, text);
}

}  // namespace
}  // namespace sonivex::testing
