// Text box children: the vertical scroll bar and the spin button are real child elements
// of the box, placed and set up by its creation, and driving them moves the box.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/messages.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/controls/control_scene.h"
#include "ui/draw/ConstructionTrace.h"

namespace sonivex::testing {
namespace {

using namespace platform;

class TextBoxChildren : public ControlScene {
protected:
    // A 100 x 80 box at (20, 10) with the default border of 2 and a 12-pixel bar.
    int makeBox(TextBoxElement& box, TextBoxCreateArgs args) {
        args.left = 20, args.top = 10;
        const int index = box.create(window, args);
        EXPECT_GT(index, 0);
        return index;
    }
    // Presses and releases the element at a point in its own coordinates.
    void click(const ElementBase& e, int x, int y) {
        send(e, WM_MOUSEMOVE, 0, at(e, x, y));
        send(e, WM_LBUTTONDOWN, 0, at(e, x, y));
        send(e, WM_LBUTTONUP, 0, at(e, x, y));
    }
    static std::string lines(int count) {
        std::string text = "1";
        for (int i = 2; i <= count; ++i) text += "\r\n" + std::to_string(i);
        return text;
    }
};

// The embedded children are built first, each with its initialisers, then the box's own
// run base first and its class initialiser last.
TEST(TextBoxConstruction, InitialisersRunChildrenFirstThenTheBoxBaseFirst) {
    std::vector<std::pair<std::string, const void*>> steps;
    // The skins' own initialisers are the scroll bar's and spin button's concern; the order of
    // the timers and element bases is what the box decides.
    setConstructionSink([&steps](std::string_view name, const void* object) {
        if (name != "initialize") steps.emplace_back(name, object);
    });
    TextBoxElement box;
    setConstructionSink(nullptr);
    const void* bar = &box.scrollBar();
    const void* spin = &box.spinButton();
    const std::vector<std::pair<std::string, const void*>> expected = {
        {"initWorkerTimer", steps.empty() ? nullptr : steps[0].second},
        {"initWorkerTimer", steps.size() < 2 ? nullptr : steps[1].second},
        {"initComponentBase", bar},
        {"initElementBase", bar},
        {"initWorkerTimer", steps.size() < 5 ? nullptr : steps[4].second},
        {"initComponentBase", spin},
        {"initElementBase", spin},
        {"initComponentBase", &box},
        {"initElementBase", &box},
        {"initTextBoxElement", &box},
    };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(box.paragraphCount(), 0);  // the class initialiser reset the text state
}

// A copy is the original's in every member: the common ones, and children that are full
// copies of the original's (range, place, colours, style, arrows and skins of the bar; the
// spin button's style and gap), yet its own objects.
TEST_F(TextBoxChildren, ACopyHasItsOwnChildrenWithTheOriginalsRangePlaceAndLook) {
    TextBoxElement box;
    makeBox(box, {.text = lines(30), .multiLine = 1});
    box.scrollPosition(25);
    box.spinButton().gap(3);
    box.tagText(std::string("标签"));
    StateSkin thumb;
    ASSERT_EQ(thumb.setColorMode(Argb(0xFF00C000)), 1);
    box.scrollBar().setSkins(nullptr, &thumb, nullptr, nullptr);
    const auto copy = box.copy();
    EXPECT_EQ(copy->tagText(), "标签");
    EXPECT_NE(&copy->scrollBar(), &box.scrollBar());
    EXPECT_NE(&copy->spinButton(), &box.spinButton());
    EXPECT_EQ(copy->scrollBar().getMaximum(), box.scrollBar().getMaximum());
    EXPECT_EQ(copy->scrollBar().position(), 25);
    EXPECT_EQ(copy->scrollTop(), box.scrollTop());
    EXPECT_EQ(copy->scrollBar().getThumbLength(), box.scrollBar().getThumbLength());
    EXPECT_EQ(copy->scrollBar().getArrowLength(), 15);
    EXPECT_EQ(copy->scrollBar().roundedStyle(), 1);
    EXPECT_EQ(copy->scrollBar().colours(), box.scrollBar().colours());
    EXPECT_EQ(copy->spinButton().gap(), 3);
    // Moving the copy's bar leaves the original's where it was.
    copy->scrollBar().setRange({}, {}, {}, {}, 5);
    EXPECT_EQ(box.scrollBar().position(), 25);

    // Created beside the original, the copy's bar wears the same skinned thumb.
    ASSERT_GT(copy->create(window, {.left = 140, .top = 10, .text = lines(30), .multiLine = 1}), 0);
    copy->scrollPosition(25);
    box.scrollBar().paint(9);
    copy->scrollBar().paint(9);
    const Surface* mine = GetDCSurface(rec(box.scrollBar().getIndex()).bufferDc);
    const Surface* its = GetDCSurface(rec(copy->scrollBar().getIndex()).bufferDc);
    ASSERT_TRUE(mine && its);
    ASSERT_EQ(its->height, mine->height);
    int differing = 0;
    for (int y = 0; y < mine->height; ++y)
        for (int x = 0; x < mine->width; ++x) differing += its->at(x, y) != mine->at(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(TextBoxChildren, CreationMakesBothChildrenWithTheGivenLook) {
    const struct Row {
        const char* name;
        TextBoxCreateArgs args;
        int barShown, rounded, arrows;
    } rows[] = {
        {"multi-line", {.multiLine = 1}, 1, 1, 15},
        {"multi-line, square, no arrows", {.multiLine = 1, .scrollBarStyle = 0, .scrollBarArrows = 0}, 1, 0, 0},
        {"multi-line, scrolling off", {.multiLine = 1, .scrollBarEnabled = 0}, 0, 1, 15},
        {"single-line", {}, 0, 1, 15},
    };
    for (const Row& r : rows) {
        TextBoxElement box;
        const int index = makeBox(box, r.args);
        VScrollBarElement& bar = box.scrollBar();
        SpinButtonElement& spin = box.spinButton();
        ASSERT_GT(bar.getIndex(), 0) << r.name;
        ASSERT_GT(spin.getIndex(), 0) << r.name;
        EXPECT_EQ(bar.getParentIndex(), index) << r.name;
        EXPECT_EQ(spin.getParentIndex(), index) << r.name;
        EXPECT_EQ(bar.getHostRect(), (Rect{20 + 86, 10 + 3, 20 + 98, 10 + 77})) << r.name;
        EXPECT_EQ(bar.visible(), r.barShown) << r.name;
        EXPECT_EQ(bar.disabled(), 1) << r.name << ": a short text has nothing to scroll";
        EXPECT_EQ(bar.roundedStyle(), r.rounded) << r.name;
        EXPECT_EQ(bar.getArrowLength(), r.arrows) << r.name;
        EXPECT_EQ(spin.visible(), 0) << r.name;
        EXPECT_EQ(spin.style(), 1) << r.name;
    }
}

TEST_F(TextBoxChildren, TheBarsBaseColourComesFromTheCreateArguments) {
    TextBoxElement grey, red;
    makeBox(grey, {.multiLine = 1, .scrollBarColour = 0x808080});
    makeBox(red, {.multiLine = 1, .scrollBarColour = 0x0000FF});
    EXPECT_NE(grey.scrollBar().colours(), red.scrollBar().colours());
}

TEST_F(TextBoxChildren, TheBarEnablesForTallTextAndItsArrowScrollsTheBox) {
    TextBoxElement box;
    makeBox(box, {.text = lines(20), .multiLine = 1});
    VScrollBarElement& bar = box.scrollBar();
    ASSERT_EQ(bar.disabled(), 0);
    ASSERT_GT(bar.getMaximum(), 1);
    box.scrollIntoView(1, 1, 0);
    ASSERT_EQ(box.scrollTop(), 0);
    RecordingRoutine scrolled(0, 5);
    box.setScrollHandler(scrolled.handle);

    click(bar, 5, bar.height() - 5);  // the forward arrow
    EXPECT_GT(bar.position(), 1);
    EXPECT_EQ(box.scrollTop(), bar.position() - 1);
    ASSERT_EQ(scrolled.calls.size(), 1u);
    EXPECT_EQ(scrolled.calls[0][2], bar.position());
    EXPECT_EQ(scrolled.calls[0][3], bar.getMaximum());
    EXPECT_EQ(scrolled.calls[0][4], 1);  // down

    box.caption(std::string("short"));
    EXPECT_EQ(bar.disabled(), 1);
    EXPECT_EQ(bar.position(), 1);
    EXPECT_EQ(box.scrollTop(), 0);
}

TEST_F(TextBoxChildren, TheNumericModeShowsTheSpinButtonWhoseHalvesStepTheValue) {
    TextBoxElement box;
    makeBox(box, {.inputMode = TEXT_MODE_NUMERIC});
    SpinButtonElement& spin = box.spinButton();
    box.setSpinRange(1, 0, 10, 5);
    ASSERT_EQ(spin.visible(), 1);
    const Rect text = box.textRect();
    EXPECT_EQ(spin.getHostRect(), (Rect{20 + text.right + 3, 10 + text.top, 20 + text.right + 19, 10 + text.bottom}));

    click(spin, 8, 2);  // the first half counts up
    EXPECT_EQ(box.spinValue(), 6);
    EXPECT_EQ(box.caption(), "6");
    click(spin, 8, spin.height() - 2);
    click(spin, 8, spin.height() - 2);
    EXPECT_EQ(box.spinValue(), 4);
    EXPECT_EQ(box.caption(), "4");

    box.setSpinRange(0, 0, 10, 4);
    EXPECT_EQ(spin.visible(), 0);
}

}  // namespace
}  // namespace sonivex::testing
