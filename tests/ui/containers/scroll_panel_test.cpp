// The scroll panel on a headless host: children tracked from their own reports, the
// content extent and the two bars, scrolling by the wheel, by a bar and by position,
// WM_SIZE's packed answer, creation and the picture.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "container_scene.h"
#include "ui/containers/ScrollPanel.h"
#include "ui/core/ModuleGlobals.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::ContainerScene;
using testing::RecordingRoutine;
using testing::TestElement;

class ScrollPanelTest : public ContainerScene {
protected:
    // The program's panel: at (5, 5), 405 high, no border, bars avoiding the corner.
    void makePanel(int width = 400, int height = 380, ScrollPanelCreateArgs args = {}) {
        args.left = 5, args.top = 5, args.width = width, args.height = height;
        args.barsAvoidCorner = 1;
        args.barColour = 0xC0C0C0;
        ASSERT_GT(panel.create(owner, args), 0);
    }
    TestElement& child(Rect r) {
        kids.push_back(std::make_unique<TestElement>());
        EXPECT_GT(kids.back()->create(owner, panel.getIndex(), r), 0);
        return *kids.back();
    }
    // Where the child stands in its parent now.
    Rect at(TestElement& e) const { return e.getLocalRect(); }
    // A point of the panel in screen coordinates (the host sits at 100, 100).
    static Point screen(int x, int y) { return {100 + 5 + x, 100 + 5 + y}; }
    // The host hands the wheel to the element under the pointer.
    void wheelAt(Point p, int delta) {
        hoverAt(p);
        headless::wheel(p, delta);
        pump();
    }

    ScrollPanelElement panel;
    std::vector<std::unique_ptr<TestElement>> kids;
};

TEST_F(ScrollPanelTest, ChildrenSetTheExtentAndTheVerticalBarItsRange) {
    makePanel(400, 405);
    EXPECT_EQ(panel.verticalBar().visible(), 0);
    child({10, 10, 200, 300});
    EXPECT_EQ(panel.verticalBar().visible(), 0) << "fits: 305 <= 405";
    child({10, 320, 200, 700});
    EXPECT_EQ(panel.contentHeight(), 705);
    EXPECT_EQ(panel.contentWidth(), 205);
    EXPECT_EQ(panel.children().size(), 2u);
    VScrollBarElement& bar = panel.verticalBar();
    EXPECT_EQ(bar.getMinimum(), 1);
    EXPECT_EQ(bar.getMaximum(), 300);
    EXPECT_EQ(bar.getWheelStep(), 15);
    EXPECT_EQ(bar.visible(), 1);
    // At the right edge inside the inset (0 without a border), one pixel down.
    EXPECT_EQ(bar.getLocalRect(), (Rect{400 - 12, 1, 400, 405}));
    EXPECT_EQ(panel.horizontalBar().visible(), 0);
}

TEST_F(ScrollPanelTest, TheExtentFollowsChildrenThatMoveOrGo) {
    makePanel(400, 300);
    TestElement& low = child({10, 10, 100, 500});
    TestElement& high = child({10, 10, 100, 200});
    ASSERT_EQ(panel.contentHeight(), 505);
    ASSERT_EQ(panel.verticalBar().visible(), 1);

    high.move(10, 50);  // not the extreme child: the extent stays
    EXPECT_EQ(panel.contentHeight(), 505);
    // The child that set the extent moves inward: the extent and the bar follow it.
    low.move(10, 0);
    EXPECT_EQ(panel.findChild(low.getIndex()), 1);
    EXPECT_EQ(panel.children()[0].rect, (Rect{10, 0, 100, 490}));
    EXPECT_EQ(panel.contentHeight(), 495);
    low.move({}, {}, {}, 240);
    EXPECT_EQ(panel.contentHeight(), 245);
    EXPECT_EQ(panel.verticalBar().visible(), 0);

    low.move(10, 0, 90, 600, 0);
    ASSERT_EQ(panel.contentHeight(), 605);
    ASSERT_EQ(panel.verticalBar().visible(), 1);
    low.destroyElement();  // removing the extreme child measures again and hides the bar
    EXPECT_EQ(panel.findChild(low.getIndex()), 0);
    EXPECT_EQ(panel.children().size(), 1u);
    EXPECT_EQ(panel.contentHeight(), 245);
    EXPECT_EQ(panel.verticalBar().visible(), 0);
}

TEST_F(ScrollPanelTest, WideContentShowsTheHorizontalBarShortOfTheVerticalOne) {
    makePanel(300, 200);
    child({0, 0, 600, 500});
    EXPECT_EQ(panel.contentWidth(), 605);
    HScrollBarElement& bar = panel.horizontalBar();
    EXPECT_EQ(bar.visible(), 1);
    EXPECT_EQ(bar.getMinimum(), 1);
    EXPECT_EQ(bar.getMaximum(), 305);
    EXPECT_EQ(bar.getLocalRect(), (Rect{1, 200 - 12, 1 + 300 - 1 - 12, 200}));
}

TEST_F(ScrollPanelTest, PositionsMoveEveryTrackedChildFromItsHome) {
    makePanel(400, 300);
    TestElement& a = child({10, 20, 110, 120});
    TestElement& b = child({150, 400, 250, 700});
    RecordingRoutine handler(0, 3);
    panel.setVerticalScrollHandler(handler.handle);
    ASSERT_EQ(panel.verticalMaximum(), 405);

    struct Row {
        const char* name;
        int value;
        int position;  // the bar's afterwards
        int offset;    // how far above home the children stand
    };
    const Row rows[] = {
        {"a position scrolls by its distance from the bar's top", 50, 50, 49},
        {"above the maximum takes the maximum", 9999, 405, 404},
        {"the program's way back to the top", -530, 1, 0},
        {"the bar's minimum is the top", 1, 1, 0},
        {"the program's jump down", 300, 300, 299},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(panel.verticalPosition(row.value), row.position);
        EXPECT_EQ(at(a), (Rect{10, 20 - row.offset, 110, 120 - row.offset}));
        EXPECT_EQ(at(b), (Rect{150, 400 - row.offset, 250, 700 - row.offset}));
    }
    EXPECT_EQ(panel.verticalPosition(0), 300) << "0 only reads";
    EXPECT_EQ(at(a).top, 20 - 299);
    // The panel's moves are no reports: the homes stay.
    EXPECT_EQ(panel.children()[0].rect, (Rect{10, 20, 110, 120}));
    EXPECT_TRUE(handler.calls.empty()) << "set by the program, not the user";
}

TEST_F(ScrollPanelTest, TheWheelScrollsOverThePanelAndOverChildrenOnlyWhenForwarded) {
    makePanel(400, 300);
    TestElement& a = child({10, 100, 110, 200});
    child({10, 300, 110, 900});
    RecordingRoutine handler(0, 3);
    panel.setVerticalScrollHandler(handler.handle);
    const int step = panel.verticalBar().getWheelStep();
    ASSERT_EQ(step, 30);

    wheelAt(screen(300, 50), -120);  // down, over the panel itself
    EXPECT_EQ(panel.verticalPosition(0), 1 + step);
    EXPECT_EQ(at(a).top, 100 - step);
    ASSERT_EQ(handler.calls.size(), 1u);
    EXPECT_EQ(handler.calls[0][1], panel.getIndex());
    EXPECT_EQ(handler.calls[0][2], 1 + step);

    wheelAt(screen(300, 50), 120);  // one notch up
    EXPECT_EQ(panel.verticalPosition(0), 1);
    EXPECT_EQ(at(a).top, 100);

    const Point overChild = screen(50, 150);
    wheelAt(overChild, -120);
    EXPECT_EQ(panel.verticalPosition(0), 1) << "the child keeps the wheel";
    panel.setChildrenWheelForwarding(1);
    wheelAt(overChild, -120);
    EXPECT_EQ(panel.verticalPosition(0), 1 + step);
    EXPECT_EQ(panel.filterWheelMessage(owner, WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0), 1);
    EXPECT_EQ(panel.verticalPosition(0), 1);
    EXPECT_EQ(panel.filterWheelMessage(owner, WM_MOUSEMOVE, 0, 0), 0);
}

TEST_F(ScrollPanelTest, SidewaysTheRangeFollowsTheChildThatStartsFarthestRight) {
    makePanel(300, 200);
    TestElement& a = child({10, 0, 110, 50});
    TestElement& b = child({500, 0, 700, 50});
    ASSERT_EQ(panel.horizontalBar().visible(), 1);
    EXPECT_EQ(panel.horizontalPosition(100), 100);
    EXPECT_EQ(at(a), (Rect{10 - 99, 0, 110 - 99, 50}));
    EXPECT_EQ(at(b), (Rect{500 - 99, 0, 700 - 99, 50}));
    EXPECT_EQ(panel.horizontalMaximum(), 700 - 300 + 2);
    EXPECT_EQ(panel.horizontalPosition(0), 100) << "0 only reads";

    b.move(200, 0);  // the farthest child moves in, and one more comes
    child({30, 60, 130, 100});
    EXPECT_EQ(panel.horizontalPosition(50), 50);
    EXPECT_EQ(panel.horizontalMaximum(), 400 - 300 + 2) << "measured again from nothing";
    EXPECT_EQ(at(b).left, 200 - 49);
    EXPECT_EQ(panel.horizontalPosition(-530), 1);
    EXPECT_EQ(at(a).left, 10) << "home";
}

TEST_F(ScrollPanelTest, ABarPressScrollsTheChildren) {
    makePanel(400, 300);
    TestElement& a = child({10, 100, 110, 200});
    child({10, 300, 110, 900});
    VScrollBarElement& bar = panel.verticalBar();
    bar.lineStep(20);
    const Rect down = bar.getPartRects().forwardArrow;
    const Rect host = bar.getHostRect();
    headless::click({100 + host.left + (down.left + down.right) / 2, 100 + host.top + (down.top + down.bottom) / 2});
    pump();
    EXPECT_EQ(bar.position(), 21);
    EXPECT_EQ(at(a).top, 80);
}

TEST_F(ScrollPanelTest, SizeAnswersTheExtentAndPlacesTheBarsAgain) {
    makePanel(400, 300);
    child({0, 0, 700, 600});
    const LRESULT reply = sendElementEvent(panel.getIndex(), owner, WM_SIZE, 0, (250 << 16) | 350);
    EXPECT_EQ(reply, (605 << 16) | 705);
    panel.width(350);
    panel.height(250);
    EXPECT_EQ(panel.verticalBar().getLocalRect(), (Rect{350 - 12, 1, 350, 250}));
    EXPECT_EQ(panel.verticalMaximum(), 605 - 250);
}

// The application's wheel step outlives the layouts that follow (a child that grows the
// content), and a forwarding panel's own bar scrolls it once per notch, not twice.
TEST_F(ScrollPanelTest, AGivenWheelStepHoldsAndTheBarScrollsOncePerNotch) {
    makePanel(400, 300);
    child({10, 100, 110, 200});
    TestElement& tall = child({10, 300, 110, 900});
    panel.setScrollSteps(25, {}, 25, {});
    tall.move(10, 300, 100, 1200);
    pump();
    ASSERT_EQ(panel.verticalMaximum(), 1505 - 300) << "the layout ran again";
    EXPECT_EQ(panel.verticalBar().getWheelStep(), 25);
    panel.setChildrenWheelForwarding(1);
    const Rect bar = panel.verticalBar().getLocalRect();
    wheelAt(screen((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2), -120);
    EXPECT_EQ(panel.verticalPosition(0), 1 + 25);
}

TEST_F(ScrollPanelTest, CreationOnceWithTheSkinsInsetAndTheStepsKept) {
    StateSkin skin;
    skin.setColorMode(Argb(0xFF808080), {}, {}, {}, 0, 3, 6);
    ScrollPanelCreateArgs args;
    args.showBorder = 1;
    args.skin = &skin;
    makePanel(300, 200, args);
    EXPECT_EQ(panel.borderInset(), 3);
    EXPECT_EQ(panel.cornerRadius(), 6);
    EXPECT_EQ(panel.create(owner, args), 0);
    EXPECT_EQ(panel.borderInset(), 3);

    child({0, 0, 100, 400});
    VScrollBarElement& bar = panel.verticalBar();
    bar.setRange({}, {}, 7, 70, {}, 17);
    panel.verticalPosition(40);
    panel.setScrollSteps({}, {}, {}, {});
    EXPECT_EQ(bar.lineStep(), 7);
    EXPECT_EQ(bar.pageStep(), 70);
    EXPECT_EQ(bar.wheelStep(), 17);
    EXPECT_EQ(bar.position(), 40);
    panel.setScrollSteps(9, {}, {}, 10);
    EXPECT_EQ(bar.lineStep(), 9);
    EXPECT_EQ(kids[0]->getLocalRect().top, -9);
}

TEST_F(ScrollPanelTest, PlainPanelClearsToItsBackAndDrawsItsBorder) {
    ScrollPanelCreateArgs args;
    args.backAlpha = 0;
    makePanel(200, 150, args);
    ScrollPanelElement framed;
    ScrollPanelCreateArgs framedArgs;
    framedArgs.left = 250, framedArgs.top = 5, framedArgs.width = 200, framedArgs.height = 150;
    framedArgs.backColour = 0x0000FF;  // red
    framedArgs.backAlpha = 255;
    framedArgs.showBorder = 1;
    framedArgs.borderColor = 0xFFFFFF;
    ASSERT_GT(framed.create(owner, framedArgs), 0);
    EXPECT_EQ(framed.borderInset(), 1);
    pump();
    const Surface* shown = GetWindowSurface(owner);
    ASSERT_NE(shown, nullptr);
    // The horizontal bar is made shown at the panel's top before it hides: nothing of it stays.
    EXPECT_EQ(shown->at(250 + 30, 5 + 6) & 0xFFFFFF, 0xFF0000u);
    ownerHost.redraw();
    pump();
    // The program's panel (alpha 0) shows the host's background through it.
    EXPECT_EQ(shown->at(5 + 100, 5 + 75) & 0xFFFFFF, 0x303030u);
    EXPECT_EQ(shown->at(250 + 100, 5 + 75) & 0xFFFFFF, 0xFF0000u);
    const std::uint32_t edge = shown->at(250, 5 + 75) & 0xFFFFFF;
    EXPECT_GT(edge & 0xFF, 0x40u) << "the white border over red: " << std::hex << edge;
}

TEST_F(ScrollPanelTest, ACopyOwnsItsBarsAndRecords) {
    makePanel(400, 300);
    child({10, 10, 100, 600});
    std::unique_ptr<ScrollPanelElement> twin = panel.copy();
    EXPECT_EQ(twin->children(), panel.children());
    EXPECT_EQ(twin->contentHeight(), 605);
    EXPECT_EQ(twin->verticalMaximum(), panel.verticalMaximum());
    EXPECT_EQ(twin->isCreated(), 0);
    EXPECT_NE(&twin->verticalBar(), &panel.verticalBar());
    twin.reset();
    EXPECT_EQ(panel.verticalPosition(50), 50) << "the original keeps working";
}

}  // namespace
}  // namespace sonivex
