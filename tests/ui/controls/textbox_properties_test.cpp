// The box's properties on a headless host: the input-mode switch, selection colours,
// the spin mode, the companion element, margins and password character, and the
// scroll bar's pass-through operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "ui/controls/textbox_host_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

using TextBoxProperties = TextBoxScene;

TEST_F(TextBoxProperties, SwitchingIntoAndOutOfThePasswordModeMasksAndShows) {
    TextBoxElement box;
    makeBox(box, {.text = "abc"});
    const std::vector<std::uint32_t> plain = picture(box);
    // The setter returns the mode in force after the call, so a refused switch shows below as the
    // old mode coming back.
    EXPECT_EQ(box.inputMode(TEXT_MODE_PASSWORD), TEXT_MODE_PASSWORD);
    EXPECT_EQ(box.paragraphText(1), "***");
    // Masking changes the paragraph text only. The caption must go on returning the real text, or
    // a caller reading a password box would get asterisks.
    EXPECT_EQ(box.caption(), "abc");
    EXPECT_NE(picture(box), plain) << "the masked text is painted";
    EXPECT_EQ(box.inputMode(TEXT_MODE_NORMAL), TEXT_MODE_NORMAL);
    EXPECT_EQ(box.paragraphText(1), "abc");
    EXPECT_EQ(box.caption(), "abc");
    EXPECT_EQ(picture(box), plain);
    // Leaving the password mode must also empty the separate password text, not just restore the
    // paragraph.
    EXPECT_TRUE(box.passwordText().empty());

    // Refused: out of range, and the password mode in a multi-line box.
    EXPECT_EQ(box.inputMode(5), TEXT_MODE_NORMAL);
    EXPECT_EQ(box.inputMode(-1), TEXT_MODE_NORMAL);
    TextBoxElement multi;
    makeBox(multi, {.text = "abc", .multiLine = 1});
    EXPECT_EQ(multi.inputMode(TEXT_MODE_PASSWORD), TEXT_MODE_NORMAL);
    EXPECT_EQ(multi.paragraphText(1), "abc");
    // A mode that is no password one keeps the text as it stands.
    EXPECT_EQ(multi.inputMode(TEXT_MODE_READ_ONLY), TEXT_MODE_READ_ONLY);
    EXPECT_EQ(multi.caption(), "abc");
}

TEST_F(TextBoxProperties, TheSelectedTextColoursFollowTheSelectionUnlessGiven) {
    TextBoxElement box;
    makeBox(box, {.text = "abc"});
    // Empty braces mean "not given". With no text colour given, the selected text takes the
    // selection colour, 0x0000FF.
    box.setSelectionColors(0x0000FF, {});
    EXPECT_EQ(box.selectionColor(), 0x0000FF);
    EXPECT_EQ(box.selectedTextColor(), 0x0000FF);
    EXPECT_EQ(box.selectedTextAlpha(), 255);
    // Here the selection colour is the one left out, so 0x0000FF stays while the text gets a
    // colour and alpha of its own.
    box.setSelectionColors({}, 100, 0x00FF00, 200, 1);
    EXPECT_EQ(box.selectionColor(), 0x0000FF);
    EXPECT_EQ(box.selectedTextColor(), 0x00FF00);
    EXPECT_EQ(box.selectedTextAlpha(), 200);
    box.selectAll();
    // Alpha goes from 100 to 255 because a blended selection would not leave the exact pixel value
    // counted below. Colours are given with red in the low byte and pixels have it above green and
    // blue, so 0x0000FF is looked for as 0xFFFF0000.
    box.setSelectionColors(0x0000FF, 255, 0xFFFFFF, 254, 1);
    EXPECT_GT(pixelsOf(box, 0xFFFF0000), 0) << "the selection is painted in its new colour";
}

TEST_F(TextBoxProperties, TheSpinModeShowsA16PixelButtonThatStepsTheNumber) {
    TextBoxElement box;
    makeBox(box, {.inputMode = TEXT_MODE_NUMERIC});
    const Rect before = box.textRect();
    EXPECT_EQ(box.setSpinMode(1), 1);
    SpinButtonElement& spin = box.spinButton();
    EXPECT_EQ(spin.visible(), 1);
    const Rect text = box.textRect();
    // The 20 pixels are a gap of 3, the button's 16 and 1 left over: the button runs from
    // text.right + 3 to text.right + 19.
    EXPECT_EQ(text.right, before.right - 20);
    EXPECT_EQ(spin.getHostRect(), (Rect{kLeft + text.right + 3, kTop + text.top, kLeft + text.right + 19, kTop + text.bottom}));
    RecordingRoutine stepped(0, 3);
    box.setSpinHandler(stepped.handle);
    // x = 8 is the middle of the 16 pixel wide button, so y alone decides which half is hit.
    auto click = [this, &spin](int y) {
        send(spin, WM_MOUSEMOVE, 0, at(spin, 8, y));
        send(spin, WM_LBUTTONDOWN, 0, at(spin, 8, y));
        send(spin, WM_LBUTTONUP, 0, at(spin, 8, y));
    };
    click(2);
    EXPECT_EQ(box.caption(), "1");
    // The upper half raises the number from an empty box to 1, yet the handler's third value is
    // -1: the sign it gets is opposite to the change in the number. This is checked before the
    // further clicks add calls.
    EXPECT_EQ(thirdValues(stepped), (std::vector<std::intptr_t>{-1}));
    // Held at the range's ends: 0 .. 100 when none is given.
    for (int i = 0; i < 3; ++i) click(spin.height() - 2);
    // The first of the three clicks takes 1 to 0, and the other two must leave it there instead of
    // reaching -1.
    EXPECT_EQ(box.caption(), "0");

    EXPECT_EQ(box.setSpinMode(0), 0);
    EXPECT_EQ(spin.visible(), 0);
    // Switching the mode off must give the text back the full 20 pixels.
    EXPECT_EQ(box.textRect().right, before.right);
    TextBoxElement multi;
    makeBox(multi, {.multiLine = 1});
    EXPECT_EQ(multi.setSpinMode(1), 0);
    EXPECT_EQ(multi.spinButton().visible(), 0);
}

TEST_F(TextBoxProperties, ACompanionIsAttachedOnceAndSitsAtTheRightEnd) {
    TextBoxElement box;
    makeBox(box, {.width = 160, .height = 40});
    TestElement button;
    const int buttonIndex = button.create(window, 0, {300, 300, 320, 316});  // 20 x 16 elsewhere on the host
    const Rect before = box.textRect();
    EXPECT_EQ(box.attachCompanion(buttonIndex), 1);
    const Rect text = box.textRect();
    // The text gives up the companion's width of 20 and a gap of 2.
    EXPECT_EQ(text.right, before.right - 22);
    // At the right end inside the border, centred on the text area.
    const int left = kLeft + 160 - box.borderWidth() - 20 - 2;
    // The companion keeps its own height of 16. A text area 30 high, for example, would put it 7
    // below text.top.
    const int top = kTop + (text.top + (text.height() - 16) / 2);
    EXPECT_EQ(button.getHostRect(), (Rect{left, top, left + 20, top + 16}));

    EXPECT_EQ(box.attachCompanion(buttonIndex), 0);
    TextBoxElement other;
    makeBox(other, {});
    // Index 0, an index no element here was given, the box itself and the box's own scroll bar are
    // all refused.
    EXPECT_EQ(other.attachCompanion(0), 0);
    EXPECT_EQ(other.attachCompanion(999), 0);
    EXPECT_EQ(other.attachCompanion(other.getIndex()), 0);
    EXPECT_EQ(other.attachCompanion(other.scrollBar().getIndex()), 0);
    // The refusals must store nothing, otherwise the valid attachment below would count as a
    // second one and fail.
    EXPECT_EQ(other.companionIndex(), 0);

    // A top given is kept.
    TestElement second;
    const int secondIndex = second.create(window, 0, {300, 340, 310, 350});
    EXPECT_EQ(other.attachCompanion(secondIndex, 4), 1);
    // The given top is relative to the box, so 4 becomes kTop + 4 on the host.
    EXPECT_EQ(second.getHostRect().top, kTop + 4);
}

TEST_F(TextBoxProperties, RefusedValuesKeepWhatIsStored) {
    TextBoxElement box;
    makeBox(box, {.inputMode = TEXT_MODE_PASSWORD, .passwordChar = "#"});
    // The calls run in row order while the array is being filled, before any check. Rows therefore
    // build on each other: the read of the left padding expects the 5 set one row earlier, so
    // reordering them changes the results.
    const struct Row {
        const char* name;
        int got, want;
    } rows[] = {
        {"padding left 0 keeps 3", box.paddingLeft(0), 3},
        {"padding left 5", box.paddingLeft(5), 5},
        {"padding left read", box.paddingLeft(), 5},
        {"padding top 0 keeps 0", box.paddingTop(0), 0},
        {"padding top 2", box.paddingTop(2), 2},
        {"maximum length", box.maxLength(7), 7},
        {"caret colour", box.caretColor(0x123456), 0x123456},
        {"caret alpha", box.caretAlpha(9), 9},
        {"paragraph spacing", box.spacing(3, 4), 4},
        {"line spacing in 8 bits", box.spacing(258), 4},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.name;
    // Only the low 8 bits are kept: 258 - 256 = 2 replaces the earlier 3. The paragraph spacing
    // was left out of that call and stayed 4.
    EXPECT_EQ(box.lineSpacing(), 2);
    EXPECT_EQ(box.passwordChar(""), "#");
    EXPECT_EQ(box.passwordChar("+"), "+");
    // This setter does store an empty string, unlike passwordChar, which keeps the old character
    // when given one. The next passwordChar call then yields * whatever it is given, and only the
    // one after it takes the x.
    box.setPasswordChar("");
    EXPECT_EQ(box.passwordChar("x"), "*") << "an empty stored character becomes * first";
    EXPECT_EQ(box.passwordChar("x"), "x");
}

TEST_F(TextBoxProperties, ADisabledBoxRefusesSelectingAndDeletingRanges) {
    TextBoxElement box;
    makeBox(box, {.text = "abc\r\ndef", .multiLine = 1});
    box.disabled(1);
    EXPECT_EQ(box.selectAll(), 0) << "refused, not reported as done";
    EXPECT_FALSE(box.selection().exists());
    box.setSelection(1, 1, 1, 2, 1, 2);
    EXPECT_FALSE(box.selection().exists());
    box.deleteRange(1, 1, 0, 2, 1, 1);
    EXPECT_EQ(box.caption(), "abc\r\ndef");
    box.disabled(0);
    // The same call works once the box is enabled, so the refusal came from the disabled state
    // alone.
    EXPECT_EQ(box.selectAll(), 1);
    EXPECT_EQ(box.selectedText(), "abc\r\ndef");
}

TEST_F(TextBoxProperties, TheScrollPositionSetterMovesTheTextWithTheBar) {
    TextBoxElement box;
    VScrollBarElement& bar = makeTallBox(box);
    RecordingRoutine scrolled(0, 5);
    box.setScrollHandler(scrolled.handle);
    int firstPara = 0, firstLine = 0, lastPara = 0, lastLine = 0;
    box.visibleRange(firstPara, firstLine, lastPara, lastLine);
    // Starting at the first paragraph is the baseline; without it the later check for a paragraph
    // beyond 1 would prove nothing.
    ASSERT_EQ(firstPara, 1);

    EXPECT_EQ(box.scrollPosition(40, 1), 40);
    // The bar's position counts from 1 and the text's scroll offset from 0, so 40 gives 39.
    EXPECT_EQ(box.scrollTop(), 39);
    box.visibleRange(firstPara, firstLine, lastPara, lastLine);
    EXPECT_GT(firstPara, 1);
    EXPECT_TRUE(scrolled.calls.empty()) << "a position set by code tells nobody";

    // The next scroll the bar reports moves the text; only the application's handler is
    // kept out of it, once.
    EXPECT_EQ(box.wheelDown(), 1);
    EXPECT_EQ(box.scrollTop(), bar.position() - 1);
    EXPECT_TRUE(scrolled.calls.empty());
    box.wheelUp();
    EXPECT_EQ(box.scrollTop(), 39);
    // The wheel step down used up the one silenced report, so the step back up is the first to
    // reach the handler.
    EXPECT_EQ(scrolled.calls.size(), 1u);

    EXPECT_EQ(box.scrollPosition(0), 40) << "0 reads the position";
    int maximum = 0, position = 0, line = 0, page = 0, wheel = 0;
    // The wheel step is both the last output and the return value. The macro takes it by
    // reference, so it is compared as filled in by the call, not as the 0 above.
    EXPECT_EQ(box.getScrollInfo(maximum, position, line, page, wheel), wheel);
    EXPECT_EQ(maximum, bar.getMaximum());
    EXPECT_EQ(position, 40);
    // Values left empty keep what the bar has: the position and wheel step change, the maximum
    // does not. The text follows at once, position 5 giving offset 4.
    box.setScrollInfo({}, 5, {}, {}, 7);
    EXPECT_EQ(bar.position(), 5);
    EXPECT_EQ(bar.getWheelStep(), 7);
    EXPECT_EQ(box.scrollTop(), 4);
    EXPECT_EQ(bar.getMaximum(), maximum);
}

}  // namespace
}  // namespace sonivex::testing
