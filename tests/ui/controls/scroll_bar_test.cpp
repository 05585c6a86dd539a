// Scroll bars: layout, range rules, presses, repeat, wheel, drag and handler rules, on the
// headless desktop with the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/ScrollBar.h"
#include "ui/controls/control_scene.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/core/HostTable.h"

namespace sonivex::testing {
namespace {

using platform::MAKELPARAM;
using platform::Rect;
using namespace platform;

// Drives a vertical and a horizontal scroll bar with direct calls, mouse messages and virtual
// time, then compares position, part rectangles, timer state and what the scroll handler was told.
// Both bars report to one handler, and reported() picks the position out of its calls. A press
// starts an action and a repeat, ticks advance it, and a release, a lost capture or destruction
// ends it, so tests that press usually release too. Most expected numbers come from the default
// layout: length 100, arrows 15, thumb 30, range 1 to 100.
class ScrollBarTest : public ControlScene {
protected:
    // Bars at (10, 20) of the host, 14 x 100 (or 100 x 14) unless told.
    void makeVertical(const ScrollBarCreateArgs& args = {}) { make(vbar, args); }
    void makeHorizontal(const ScrollBarCreateArgs& args = {}) { make(hbar, args); }
    // The handler is attached once the bar exists, so the recorded calls begin with what the test
    // itself does.
    void make(ScrollBarElement& bar, const ScrollBarCreateArgs& args) {
        ASSERT_GT(bar.create(onHost(args)), 0);
        bar.setScrollHandler(handler.handle);
    }
    // The positions the handler reported, in order.
    std::vector<std::intptr_t> reported() const { return thirdValues(handler); }

    VScrollBarElement vbar;
    HScrollBarElement hbar;
    // Keeps three values per call: the host window, the element index and the position.
    RecordingRoutine handler{0, 3};
};

TEST_F(ScrollBarTest, ConstructionLeavesEveryPartEmptyAndRunsTheInitialisersInOrder) {
    std::vector<std::string> steps;
    // Installed just before the bar is built. The fixture's two bars were constructed earlier and
    // therefore leave no steps in the list.
    setConstructionSink([&](std::string_view name, const void*) { steps.emplace_back(name); });
    HScrollBarElement fresh;
    // The sink refers to the local list, so it has to be removed before the test ends, or a later
    // construction would write to a dead object.
    setConstructionSink({});
    // The bar's own four part skins are initialised after the common members.
    EXPECT_EQ(steps, (std::vector<std::string>{"initialize", "initWorkerTimer", "initialize", "initialize", "initialize",
                                          "initialize", "initComponentBase", "initElementBase"}));
    // Before create() the bar holds no geometry and a maximum of 0. The create defaults, such as a
    // maximum of 100, are not set by the constructor.
    for (const platform::RectF& r : {fresh.trackRect(), fresh.thumbRect(), fresh.backArrowRect(), fresh.forwardArrowRect()}) {
        EXPECT_EQ(r, platform::RectF{});
    }
    EXPECT_EQ(fresh.getMaximum(), 0);
    EXPECT_EQ(fresh.getArrowLength(), 0);
    EXPECT_EQ(fresh.getIndex(), 0);
}

TEST_F(ScrollBarTest, CreateTakesTheDefaultsAndRegistersWithItsClassCode) {
    makeVertical();
    makeHorizontal();
    // The two orientations register under different class codes although they are created from the
    // same arguments.
    EXPECT_EQ(getElementClassCode(window, vbar.getIndex()), 14);
    EXPECT_EQ(getElementClassCode(window, hbar.getIndex()), 15);
    // Right and bottom are edges, not sizes: 10 + 14 gives 24 and 20 + 100 gives 120.
    EXPECT_EQ(vbar.getHostRect(), (Rect{10, 20, 24, 120}));
    EXPECT_EQ(hbar.getHostRect(), (Rect{10, 20, 110, 34}));
    EXPECT_EQ(vbar.position(), 1);
    EXPECT_EQ(vbar.getMinimum(), 1);
    EXPECT_EQ(vbar.getMaximum(), 100);
    EXPECT_EQ(vbar.lineStep(), 1);
    EXPECT_EQ(vbar.pageStep(), 10);
    EXPECT_EQ(vbar.getWheelStep(), 1);
    EXPECT_EQ(vbar.getThumbLength(), 30);
    EXPECT_EQ(vbar.hotPart(), ScrollPart::None);
    EXPECT_EQ(hbar.thumbRect().h, 12);  // the horizontal thumb spans the bar less a pixel each side

    // Not a host: nothing is stored.
    VScrollBarElement refused;
    // Creation returns 0, and the maximum stays at the constructed 0 where a successful create
    // would have made it 100.
    EXPECT_EQ(refused.create({plainWindow({0, 0, 50, 50})}), 0);
    EXPECT_EQ(refused.getMaximum(), 0);

    // A negative arrow length: raised to 0 by the vertical bar, kept by the horizontal one.
    VScrollBarElement v;
    HScrollBarElement h;
    ASSERT_GT(v.create({.host = window, .arrowLength = -4}), 0);
    ASSERT_GT(h.create({.host = window, .arrowLength = -4}), 0);
    EXPECT_EQ(v.getArrowLength(), 0);
    EXPECT_EQ(h.getArrowLength(), -4);
}

// The forward arrow ends at 99 and not at 100, so a 15-pixel arrow starts at 84. The thumb starts
// one pixel after the back arrow, at 16, is 30 long and leaves a pixel free on each side across
// the bar.
TEST_F(ScrollBarTest, DefaultVerticalPartsAsIntegerRectangles) {
    makeVertical();
    const PartRects parts = vbar.getPartRects();
    EXPECT_EQ(parts.track, (Rect{0, 0, 14, 100}));
    EXPECT_EQ(parts.backArrow, (Rect{0, 0, 14, 15}));
    EXPECT_EQ(parts.forwardArrow, (Rect{0, 84, 14, 99}));
    EXPECT_EQ(parts.thumb, (Rect{1, 16, 13, 46}));
    makeHorizontal();
    const PartRects h = hbar.getPartRects();
    EXPECT_EQ(h.backArrow, (Rect{0, 0, 15, 14}));
    EXPECT_EQ(h.forwardArrow, (Rect{84, 0, 99, 14}));
    EXPECT_EQ(h.thumb, (Rect{16, 1, 46, 13}));
}

struct ThumbRow {
    // Also becomes the test's name suffix, so it has to be unique in the table and made of letters
    // and digits.
    const char* name;
    bool vertical;
    int arrowLength;
    int position;
    // The coordinate along the bar: y for a vertical one, x for a horizontal one.
    float thumbStart;
};

// Combines the bars and handler of the base fixture with one table row per run.
class ThumbPlacement : public ScrollBarTest, public ::testing::WithParamInterface<ThumbRow> {};

// The vertical start is arrow length - 1 + floor((position - minimum) x travel / range), but at
// least one pixel past the arrow. Position 50 gives 14 + floor(49 x 40 / 99) = 14 + 19 = 33.
// Position 2 gives 14 + 0, raised to 16, so the first two positions look alike. The horizontal bar
// does not subtract the pixel and ends at 55 instead of 54.
TEST_P(ThumbPlacement, ThumbStartFollowsThePosition) {
    const ThumbRow& row = GetParam();
    ScrollBarCreateArgs args;
    args.arrowLength = row.arrowLength;
    args.position = row.position;
    if (row.vertical) {
        makeVertical(args);
        EXPECT_FLOAT_EQ(vbar.thumbRect().y, row.thumbStart);
    } else {
        makeHorizontal(args);
        EXPECT_FLOAT_EQ(hbar.thumbRect().x, row.thumbStart);
    }
}

// Travel is 100 - 2 x 15 - 30 = 40 with arrows, 70 without, over a range of 99.
INSTANTIATE_TEST_SUITE_P(Table, ThumbPlacement,
                         ::testing::Values(ThumbRow{"VerticalAtFirst", true, 15, 1, 16},
                                           ThumbRow{"VerticalAtLast", true, 15, 100, 54},
                                           ThumbRow{"VerticalMiddle", true, 15, 50, 33},
                                           ThumbRow{"VerticalBeforeStart", true, 15, 2, 16},
                                           ThumbRow{"HorizontalAtFirst", false, 15, 1, 16},
                                           ThumbRow{"HorizontalAtLastOnePixelFurther", false, 15, 100, 55},
                                           ThumbRow{"NoArrowsAtFirst", true, 0, 1, 1},
                                           ThumbRow{"NoArrowsAtLast", true, 0, 100, 69}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollBarTest, AnEmptyRangeAndANoTravelBarGiveTheirFallbacks) {
    makeVertical();
    // Minimum equal to maximum: the thumb rests at its lower bound.
    vbar.setRange(5, 5);
    vbar.position(5);
    EXPECT_FLOAT_EQ(vbar.thumbRect().y, 16);

    // A 60-pixel bar with 15-pixel arrows and a 30-pixel thumb has no travel: a drag
    // lands on the minimum.
    vbar.setRange(3, 50);
    vbar.position(20);
    vbar.setBarLength(60);
    // The rectangles are laid out anew after the length change, so the start read next belongs to
    // the shorter bar.
    vbar.layoutThumb();
    const float start = vbar.thumbRect().y;
    // The press is placed relative to the measured start, two pixels into the thumb, so that it
    // begins a drag and not a page step.
    send(vbar, WM_LBUTTONDOWN, 0, at(vbar, 5, static_cast<int>(start) + 2));
    ASSERT_EQ(vbar.repeatAction(), ScrollAction::ThumbDrag);
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 5, static_cast<int>(start) + 9));
    EXPECT_EQ(vbar.position(), 3);
    // One handler call, with the fallback position: with no travel, the distance dragged cannot be
    // turned into a position.
    EXPECT_EQ(reported(), (std::vector<std::intptr_t>{3}));
    send(vbar, WM_LBUTTONUP, 0, at(vbar, 5, 0));
}

TEST_F(ScrollBarTest, RangeRulesOfTheTwoBars) {
    makeVertical();
    makeHorizontal();
    // The vertical bar limits a position set by code at both ends. The horizontal one keeps 500,
    // and its thumb is laid out for 499 steps from the minimum, about 201 pixels of travel.
    EXPECT_EQ(vbar.position(500), 100);
    EXPECT_EQ(hbar.position(500), 500);
    EXPECT_GT(hbar.thumbRect().x, hbar.trackRect().w);  // laid out past the track's end
    EXPECT_EQ(vbar.position(-3), 1);

    // setRange stores without clamping; a line forward clamps only at the maximum.
    vbar.setRange(5, 100, {}, {}, 0);
    EXPECT_EQ(vbar.position(), 0);
    // From 0 the line forward goes to 1, still under the minimum. The line back would give 0 and
    // is raised to 5.
    EXPECT_EQ(vbar.performScrollAction(0, ScrollAction::LineForward), 0);
    EXPECT_EQ(vbar.position(), 1);
    EXPECT_EQ(vbar.performScrollAction(0, ScrollAction::LineBack), 1);
    EXPECT_EQ(vbar.position(), 5);
    vbar.position(99);
    // 99 plus the page step of 10 would be 109 and is cut to 100.
    EXPECT_EQ(vbar.performScrollAction(1, ScrollAction::Page), 0);  // at the maximum
    EXPECT_EQ(vbar.position(), 100);
}

TEST_F(ScrollBarTest, CodeSetPositionsNeverCallTheHandlerAndSuppressSkipsExactlyOneCall) {
    makeVertical();
    vbar.position(40);
    vbar.position(41, 0);
    EXPECT_TRUE(handler.calls.empty());

    // The third argument arms the suppression. The first line forward moves to 51 without a call
    // and uses the flag up; the second moves to 52 and is reported.
    vbar.position(50, 1, 1);
    vbar.performScrollAction(0, ScrollAction::LineForward);
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(vbar.suppressNextScrollEvent(), 0);
    vbar.performScrollAction(0, ScrollAction::LineForward);
    EXPECT_EQ(reported(), (std::vector<std::intptr_t>{52}));

    // Without a handler the flag waits for the first action that has one.
    vbar.suppressNextScrollEvent(1);
    vbar.setScrollHandler(0);
    vbar.performScrollAction(0, ScrollAction::LineForward);
    EXPECT_EQ(vbar.suppressNextScrollEvent(), 1);
    vbar.setScrollHandler(handler.handle);
    vbar.performScrollAction(0, ScrollAction::LineForward);
    vbar.performScrollAction(0, ScrollAction::LineForward);
    EXPECT_EQ(reported(), (std::vector<std::intptr_t>{52, 55}));
    EXPECT_EQ(handler.calls.back().at(0), window.raw());
    EXPECT_EQ(handler.calls.back().at(1), vbar.getIndex());
}

// Holding a part: the times (ms after the press) at which the handler ran, and what it saw.
struct RepeatRow {
    const char* name;
    // The press point, local to the bar. It decides which part is held and so which action
    // repeats.
    int pressX, pressY;
    int startPosition;
    // One position per handler call, the first from the press itself. The length has to match the
    // number of times the test expects.
    std::vector<std::intptr_t> positions;
};

// The fixture for the held-button table; the timing is the same in each row, only the part and the
// positions differ.
class HeldPress : public ScrollBarTest, public ::testing::WithParamInterface<RepeatRow> {};

TEST_P(HeldPress, ActsAtThePressAfter150MsThenEvery10MsUntilTheRelease) {
    const RepeatRow& row = GetParam();
    makeVertical();
    vbar.position(row.startPosition);
    std::vector<int> times;
    send(vbar, WM_LBUTTONDOWN, 0, at(vbar, row.pressX, row.pressY));
    // The press acts at once, before time advances, so its call is noted here as time 0.
    if (!handler.calls.empty()) times.push_back(0);
    // A time is noted when the handler has been called more often than times were noted. 195 ms
    // ends between two repeats: the delay of 150 is followed by four intervals of 10.
    tick(195, [&](int ms) {
        if (handler.calls.size() > times.size()) times.push_back(ms);
    });
    EXPECT_EQ(times, (std::vector<int>{0, 150, 160, 170, 180, 190}));
    EXPECT_EQ(reported(), row.positions);
    // Released outside the bar: the bar holds the capture, so the release still ends it.
    send(vbar, WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
    EXPECT_EQ(vbar.repeatTimer(), 0);
    // The release also gives back the cursor element that the press had claimed.
    EXPECT_EQ(hostRec().cursorElement, 0);
    // Long enough for five more repeats, had the timer kept running.
    tick(50);
    EXPECT_EQ(handler.calls.size(), times.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldPress,
    ::testing::Values(RepeatRow{"ForwardArrow", 7, 90, 50, {51, 52, 53, 54, 55, 56}},
                      RepeatRow{"BackArrow", 7, 5, 50, {49, 48, 47, 46, 45, 44}},
                      // At the bound the handler still runs with the unchanged position.
                      RepeatRow{"BackArrowAtTheMinimum", 7, 5, 1, {1, 1, 1, 1, 1, 1}},
                      // The page direction decided at the press holds, even as the thumb passes.
                      RepeatRow{"TrackBelowTheThumb", 0, 80, 1, {11, 21, 31, 41, 51, 61}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollBarTest, ATrackPressPagesTowardThePointAndAtTheExactThumbStartForward) {
    makeVertical();
    struct Row {
        // The exact start counts as forward: 33 pages from 50 to 60, while 32 pages back to 40.
        int y;
        int expected;
    };
    // Position 50 puts the thumb start at 33; x = 0 is track beside the thumb.
    for (const Row row : {Row{33, 60}, Row{32, 40}, Row{70, 60}, Row{20, 40}}) {
        // Set again for each row, because the press before it moved the thumb and the comparison
        // point with it.
        vbar.position(50);
        ASSERT_FLOAT_EQ(vbar.thumbRect().y, 33);
        ASSERT_EQ(vbar.hitTestPart(0, row.y), ScrollPart::Track);
        send(vbar, WM_LBUTTONDOWN, 0, at(vbar, 0, row.y));
        // Released at once, so one page step is made and the repeat delay is not reached.
        send(vbar, WM_LBUTTONUP, 0, at(vbar, 0, row.y));
        EXPECT_EQ(vbar.position(), row.expected) << "y " << row.y;
    }
}

TEST_F(ScrollBarTest, HitTestsUsePlainRectanglesInLocalAndHostCoordinates) {
    makeVertical();
    struct Row {
        int x, y;
        ScrollPart part;
    };
    // Edges belong to their part on all sides: 13,46 is still the thumb and 14,15 still the back
    // arrow. The smaller parts win over the track beneath them. Just below the forward arrow's
    // edge at 99, the point 7,100 is track, and 15 is past the bar's right edge.
    for (const Row row : {Row{7, 30, ScrollPart::Thumb}, Row{1, 16, ScrollPart::Thumb}, Row{13, 46, ScrollPart::Thumb},
                          Row{0, 30, ScrollPart::Track}, Row{7, 0, ScrollPart::BackArrow},
                          Row{14, 15, ScrollPart::BackArrow}, Row{7, 99, ScrollPart::ForwardArrow},
                          Row{7, 100, ScrollPart::Track}, Row{15, 30, ScrollPart::None},
                          Row{7, -1, ScrollPart::None}}) {
        EXPECT_EQ(vbar.hitTestPart(row.x, row.y), row.part) << row.x << "," << row.y;
        // The same points in host coordinates, shifted by the bar's place at 10,20.
        EXPECT_EQ(vbar.hitTestHostPoint(10 + row.x, 20 + row.y), row.part) << row.x << "," << row.y;
    }
}

TEST_F(ScrollBarTest, TheWheelStepsTheVerticalBarOnlyAndZeroScrollsForward) {
    makeVertical();
    makeHorizontal();
    // The empty arguments leave their values alone; the last one sets the wheel step to 3, so a
    // wheel move cannot be mistaken for a line step of 1.
    vbar.setRange({}, {}, {}, {}, {}, 3);
    struct Row {
        int delta;
        int expected;
    };
    // Only the sign of the delta counts, not its size: 1 moves as far as 120. Zero falls on the
    // forward side with the negative values.
    for (const Row row : {Row{120, 47}, Row{-120, 53}, Row{0, 53}, Row{1, 47}}) {
        vbar.position(50);
        // The delta travels in the high word of the first message argument, so MAKELPARAM is used
        // to build it.
        send(vbar, WM_MOUSEWHEEL, static_cast<platform::WPARAM>(MAKELPARAM(0, row.delta)), at(vbar, 5, 5));
        EXPECT_EQ(vbar.position(), row.expected) << "delta " << row.delta;
    }
    vbar.position(99);
    // 99 + 3 would be 102 and stops at the maximum. The point is 0 here, so the step does not
    // depend on the mouse being over the bar.
    send(vbar, WM_MOUSEWHEEL, static_cast<platform::WPARAM>(MAKELPARAM(0, -120)), 0);
    EXPECT_EQ(vbar.position(), 100);
    // Both bars share the handler, so the count is taken first to show that the horizontal bar
    // adds no call.
    const std::size_t calls = handler.calls.size();
    hbar.position(50);
    send(hbar, WM_MOUSEWHEEL, static_cast<platform::WPARAM>(MAKELPARAM(0, -120)), at(hbar, 5, 5));
    EXPECT_EQ(hbar.position(), 50);
    EXPECT_EQ(handler.calls.size(), calls);
}

TEST_F(ScrollBarTest, AThumbDragFollowsTheMouseAndSetsThePositionFromIt) {
    makeVertical();
    // The thumb starts at 16, so the press holds it 4 pixels below its start, and that offset is
    // kept through the drag.
    send(vbar, WM_LBUTTONDOWN, 0, at(vbar, 7, 20));
    EXPECT_EQ(vbar.repeatAction(), ScrollAction::ThumbDrag);
    EXPECT_EQ(hostRec().cursorElement, vbar.getIndex());
    // 20 pixels down: thumb start 36, position (36 - 15) x 100 / 40.
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 40));
    EXPECT_EQ(vbar.position(), 52);
    EXPECT_FLOAT_EQ(vbar.thumbRect().y, 36);
    // Far past the end: the thumb stops against the forward arrow.
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 400));
    EXPECT_FLOAT_EQ(vbar.thumbRect().y, 55);
    // The drag ends at 55, where (55 - 15) x 100 / 40 gives exactly 100. Setting position 100 by
    // code lays the vertical thumb out at 54.
    EXPECT_EQ(vbar.position(), 100);
    EXPECT_EQ(reported(), (std::vector<std::intptr_t>{52, 100}));
    send(vbar, WM_LBUTTONUP, 0, at(vbar, 7, 400));
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 20));
    EXPECT_EQ(vbar.position(), 100);  // no drag without the button
}

TEST_F(ScrollBarTest, DragStepsThatKeepThePositionLeaveTheThumbAtTheLastAppliedStep) {
    ScrollBarCreateArgs args;
    args.maximum = 10;
    args.position = 5;
    makeVertical(args);
    ASSERT_FLOAT_EQ(vbar.thumbRect().y, 31);  // 15 - 1 + floor(4 x 40 / 9)
    send(vbar, WM_LBUTTONDOWN, 0, at(vbar, 7, 31));
    // The drag works from the pixel and not from the old position: one pixel downwards gives 4.25,
    // cut to 4, although the bar stood at 5.
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 32));  // (32 - 15) x 10 / 40 = 4.25
    EXPECT_EQ(vbar.position(), 4);
    // 33 and 34 give 4.5 and 4.75, both cut to 4. The position is unchanged, so neither the thumb
    // is moved nor the handler called.
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 33));
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 34));
    EXPECT_FLOAT_EQ(vbar.thumbRect().y, 32);
    EXPECT_EQ(handler.calls.size(), 1u);
    // The thumb has moved as far as the mouse since the press.
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 35));
    EXPECT_FLOAT_EQ(vbar.thumbRect().y, 35);
    // (35 - 15) x 10 / 40 is 5, a new position, so this step is applied and the thumb jumps from
    // 32 to 35.
    EXPECT_EQ(vbar.position(), 5);
    send(vbar, WM_LBUTTONUP, 0, at(vbar, 7, 35));
}

TEST_F(ScrollBarTest, ARepeatStopsWhenItsCaptureIsTakenAway) {
    // Three ways to lose the mouse during a press. The first two change the window capture; the
    // third changes only the host's cursor element.
    const std::vector<std::pair<const char*, std::function<void()>>> takers = {
        {"another window", [this] { platform::SetCapture(plainWindow({0, 0, 20, 20})); }},
        {"released", [] { platform::ReleaseCapture(); }},
        {"another element", [this] { setCursorElement(window, 99); }},
    };
    makeVertical();
    for (const auto& [name, take] : takers) {
        handler.calls.clear();
        vbar.position(50);
        send(vbar, WM_LBUTTONDOWN, 0, at(vbar, 7, 90));
        // Covers the call at the press and those at 150 and 160 ms, which makes three.
        tick(165);
        ASSERT_EQ(handler.calls.size(), 3u) << name;
        take();
        // Time has to pass before the checks, as they describe the bar once further repeats would
        // have been due.
        tick(100);
        EXPECT_EQ(handler.calls.size(), 3u) << name;
        EXPECT_EQ(vbar.repeatTimer(), 0) << name;
        EXPECT_EQ(vbar.buttonDown(), 0) << name;
        EXPECT_EQ(vbar.repeatAction(), ScrollAction::None) << name;
        // The third taker leaves a foreign index behind; clearing it lets the next press start
        // from a free host.
        setCursorElement(window, 0);
    }
}

TEST_F(ScrollBarTest, LeavingStopsTheActionsButTheReleaseStillEndsThePress) {
    makeVertical();
    vbar.position(50);
    send(vbar, WM_LBUTTONDOWN, 0, at(vbar, 7, 90));
    send(vbar, WM_MOUSELEAVE);
    EXPECT_EQ(vbar.hotPart(), ScrollPart::None);
    tick(200);
    EXPECT_EQ(reported(), (std::vector<std::intptr_t>{51}));
    // The leave pauses the action but does not end the press: the timer is still set, and only the
    // release clears it.
    EXPECT_NE(vbar.repeatTimer(), 0);
    send(vbar, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(vbar.repeatTimer(), 0);
}

TEST_F(ScrollBarTest, HoverFollowsTheMouseAndTheReleaseCallsTheMouseUpHandler) {
    makeVertical();
    // Records two values, window and index; unlike the scroll handler it is not given a position.
    RecordingRoutine upHandler(0, 2);
    vbar.setMouseUpHandler(upHandler.handle);
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 30));
    EXPECT_EQ(vbar.hotPart(), ScrollPart::Thumb);
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 3));
    EXPECT_EQ(vbar.hotPart(), ScrollPart::BackArrow);
    send(vbar, WM_MOUSELEAVE);
    EXPECT_EQ(vbar.hotPart(), ScrollPart::None);
    // The bar is 14 across, so x 20 hits no part and starts no action. The release still reaches
    // the mouse-up handler, exactly once.
    send(vbar, WM_LBUTTONDOWN, 0, at(vbar, 20, 30));  // beside the bar: no part
    EXPECT_EQ(vbar.repeatAction(), ScrollAction::None);
    send(vbar, WM_LBUTTONUP, 0, at(vbar, 20, 30));
    ASSERT_EQ(upHandler.calls.size(), 1u);
    EXPECT_EQ(upHandler.calls[0], (std::vector<std::intptr_t>{window.raw(), vbar.getIndex()}));
}

TEST_F(ScrollBarTest, AVisibilityChangeIsPassedToTheParent) {
    TestElement parent;
    const int parentIndex = parent.create(window, 0, {0, 0, 200, 200});
    ASSERT_GT(parentIndex, 0);
    ScrollBarCreateArgs args;
    args.parentIndex = parentIndex;
    makeVertical(args);
    // Drops what creating the bar sent to the parent, so the counts below start at 0.
    parent.clearLog();
    // With a first argument of 0 the event stays with the bar; with 1 it is passed on.
    send(vbar, EVT_VISIBILITY_CHANGED, 0, 0);
    EXPECT_EQ(parent.countOf(EVT_VISIBILITY_CHANGED), 0);
    send(vbar, EVT_VISIBILITY_CHANGED, 1, 0);
    EXPECT_EQ(parent.countOf(EVT_VISIBILITY_CHANGED), 1);
}

TEST_F(ScrollBarTest, DestroyStopsARepeatAndResetsTheModelButKeepsTheLook) {
    ScrollBarCreateArgs args;
    args.roundedStyle = 0;
    args.arrowLength = 12;
    makeVertical(args);
    // With arrows of 12 the forward arrow starts at 87, so 95 is inside it and starts a repeat.
    send(vbar, WM_LBUTTONDOWN, 0, at(vbar, 7, 95));
    ASSERT_NE(vbar.repeatTimer(), 0);
    // Destroyed while the button is held and no release follows, so the bar has to stop its own
    // timer.
    vbar.destroyElement();
    EXPECT_EQ(vbar.repeatTimer(), 0);
    EXPECT_EQ(vbar.getMaximum(), 0);
    EXPECT_EQ(vbar.position(), 0);
    EXPECT_EQ(vbar.getArrowLength(), 12);
    EXPECT_EQ(vbar.roundedStyle(), 0);
    EXPECT_EQ(vbar.thumbRect(), platform::RectF{});
    tick(200);
    // The one call comes from the press; the 200 ms after the destruction add none.
    EXPECT_EQ(handler.calls.size(), 1u);
}

}  // namespace
}  // namespace sonivex::testing
