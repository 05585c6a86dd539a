// The spin button: halves, hit tests in host coordinates, the 200 ms repeat, the two looks,
// and the tinted image drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/SpinButton.h"
#include "ui/controls/control_scene.h"
#include "ui/core/HostTable.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/draw_test_support.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Drives a spin button with window messages and a stepped clock, and reads back its handler calls,
// draw opcodes and pixels. A move tells the button which half is under the pointer, a press steps
// by that half and starts the timer, and a tick steps again by the half then under the pointer. A
// test must therefore send the move before the press, or no step comes. The last test needs no
// button and calls the tinted image drawing directly.
class SpinButtonTest : public ControlScene {
protected:
    // A spin button at (10, 20) of the host.
    void make(const SpinButtonCreateArgs& args = {}) {
        ASSERT_GT(spin.create(onHost(args)), 0);
        spin.setStepHandler(steps.handle);
    }
    // A recorded call is {window, element index, step}; this keeps the third, -1 for the first
    // half and 1 for the second.
    std::vector<std::intptr_t> stepsSeen() const { return thirdValues(steps); }

    SpinButtonElement spin;
    RecordingRoutine steps{0, 3};
};

TEST_F(SpinButtonTest, HalvesFromSizeGapAndFixedHalfSize) {
    struct Row {
        const char* name;
        int width, height, vertical, fixed, gap;
        Rect first, second;
    };
    // The expected halves follow (size - gap) / 2 - 1 in whole numbers, with the second a gap
    // later: 25 high with gap 2 gives 11 - 1 = 10, then 12. In a vertical button a fixed 8 is
    // measured from both ends instead, 0 to 8 and 25 - 8 = 17 to 25.
    const Row rows[] = {
        {"VerticalDefault", 60, 25, 1, 0, 2, {0, 0, 60, 10}, {0, 12, 60, 25}},
        {"VerticalFixedEight", 60, 25, 1, 8, 2, {0, 0, 60, 8}, {0, 17, 60, 25}},
        {"VerticalNoGap", 60, 25, 1, 0, 0, {0, 0, 60, 11}, {0, 11, 60, 25}},
        {"HorizontalIgnoresFixed", 60, 25, 0, 8, 2, {0, 0, 28, 25}, {30, 0, 60, 25}},
        {"TextBoxSpin", 16, 20, 1, 0, 2, {0, 0, 16, 8}, {0, 10, 16, 20}},
    };
    for (const Row& row : rows) {
        SpinButtonElement s;
        ASSERT_GT(s.create({.host = window, .width = row.width, .height = row.height, .vertical = row.vertical}), 0);
        s.setFixedHalfSize(row.fixed);
        s.gap(row.gap);
        // Both settings are stored until a layout, so without this call the halves would still be
        // those made at creation.
        s.layout();
        EXPECT_EQ(s.halfRect(0), row.first) << row.name;
        EXPECT_EQ(s.halfRect(1), row.second) << row.name;
    }
}

TEST_F(SpinButtonTest, GapAndFixedSizeWaitForTheNextResize) {
    make({.vertical = 1});
    spin.setFixedHalfSize(8);
    spin.gap(6);
    EXPECT_EQ(spin.halfRect(0), (Rect{0, 0, 60, 10}));
    spin.height(26);  // WM_SIZE lays the halves out anew
    EXPECT_EQ(spin.halfRect(0), (Rect{0, 0, 60, 8}));
    // Fixed halves hang on the outer edges: 26 - 8 = 18. The gap of 6 has no say here, or the top
    // would be 8 + 6 = 14.
    EXPECT_EQ(spin.halfRect(1), (Rect{0, 18, 60, 26}));
}

TEST_F(SpinButtonTest, CreateOnAWindowThatIsNoHostStillLaysOutTheHalves) {
    SpinButtonElement s;
    EXPECT_EQ(s.create({.host = plainWindow({0, 0, 50, 50}), .vertical = 1}), 0);
    EXPECT_EQ(s.gap(), 2);
    EXPECT_EQ(s.getIndex(), 0);
}

TEST_F(SpinButtonTest, HitTestTakesHostPointsAgainstElementHalvesWithInclusiveEdges) {
    make({.vertical = 1});
    struct Row {
        int x, y, part;
    };
    // The halves end at 10 and start at 12, and both edges count as inside, so row 11 alone is
    // left of the gap. At the far side 60 and 25 still hit while 61 and 26 miss.
    for (const Row row : {Row{30, 0, 1}, Row{30, 10, 1}, Row{30, 11, 0}, Row{30, 12, 2}, Row{30, 25, 2},
                          Row{60, 25, 2}, Row{30, 26, 0}, Row{61, 5, 0}, Row{-1, 5, 0}}) {
        EXPECT_EQ(spin.hitTest(10 + row.x, 20 + row.y), row.part) << row.x << "," << row.y;
    }
}

TEST_F(SpinButtonTest, HoldingTheSecondHalfStepsAtThePressAndEvery200Ms) {
    make({.vertical = 1});
    send(spin, WM_MOUSEMOVE, 0, at(spin, 30, 20));
    ASSERT_EQ(spin.hoverPart(), 2);
    std::vector<int> times;
    send(spin, WM_LBUTTONDOWN, 0, at(spin, 30, 20));
    // A step made by the press itself is time 0. It is noted before the clock runs, since the
    // callback finds a new step by comparing the two counts.
    if (!steps.calls.empty()) times.push_back(0);
    tick(650, [&](int ms) {
        if (steps.calls.size() > times.size()) times.push_back(ms);
    });
    EXPECT_EQ(times, (std::vector<int>{0, 200, 400, 600}));
    EXPECT_EQ(stepsSeen(), (std::vector<std::intptr_t>{1, 1, 1, 1}));
    EXPECT_EQ(steps.calls[0], (std::vector<std::intptr_t>{window.raw(), spin.getIndex(), 1}));
    send(spin, WM_LBUTTONUP, 0, at(spin, 30, 20));
    EXPECT_EQ(spin.pressed(), 0);
    tick(400);
    EXPECT_EQ(steps.calls.size(), 4u);
}

TEST_F(SpinButtonTest, SlidingToTheOtherHalfTurnsTheStepAndTheGapStepsNothing) {
    make({.vertical = 1});
    send(spin, WM_MOUSEMOVE, 0, at(spin, 30, 3));
    send(spin, WM_LBUTTONDOWN, 0, at(spin, 30, 3));
    send(spin, WM_MOUSEMOVE, 0, at(spin, 30, 20));
    tick(200);
    send(spin, WM_MOUSEMOVE, 0, at(spin, 30, 11));
    tick(200);
    // The press gave -1 and the first tick 1, by the half under the pointer at that moment and not
    // the pressed one; the moves themselves step nothing.
    EXPECT_EQ(stepsSeen(), (std::vector<std::intptr_t>{-1, 1}));
    send(spin, WM_LBUTTONUP, 0, at(spin, 30, 11));
}

TEST_F(SpinButtonTest, LeavingWhileHeldEndsTheRepeatForGood) {
    make({.vertical = 1});
    send(spin, WM_MOUSEHOVER);
    send(spin, WM_MOUSEMOVE, 0, at(spin, 30, 3));
    send(spin, WM_LBUTTONDOWN, 0, at(spin, 30, 3));
    send(spin, WM_MOUSELEAVE);
    EXPECT_EQ(spin.pressed(), 0);
    EXPECT_EQ(spin.hovered(), 0);
    EXPECT_EQ(spin.timerId(), 0);
    send(spin, WM_MOUSEMOVE, 0, at(spin, 30, 3));
    tick(500);
    EXPECT_EQ(stepsSeen(), (std::vector<std::intptr_t>{-1}));
}

TEST_F(SpinButtonTest, AHeldPressHoldsTheCaptureAndStopsWhenItIsTakenAway) {
    const std::vector<std::pair<const char*, std::function<void()>>> takers = {
        {"another window", [this] { SetCapture(plainWindow({0, 0, 20, 20})); }},
        {"released", [] { ReleaseCapture(); }},
        {"another element", [this] { setCursorElement(window, 99); }},
    };
    make({.vertical = 1});
    // One move serves all three rounds. The presses below still step at once, so the half under
    // the pointer outlives the loss of capture.
    send(spin, WM_MOUSEMOVE, 0, at(spin, 30, 20));
    for (const auto& [name, take] : takers) {
        steps.calls.clear();
        send(spin, WM_LBUTTONDOWN, 0, at(spin, 30, 20));
        EXPECT_EQ(hostTable().recordOfWindow(window)->cursorElement, spin.getIndex()) << name;
        EXPECT_EQ(GetCapture(), window) << name;
        tick(250);
        ASSERT_EQ(steps.calls.size(), 2u) << name;
        take();
        tick(400);
        EXPECT_EQ(steps.calls.size(), 2u) << name;
        EXPECT_EQ(spin.timerId(), 0) << name;
        EXPECT_EQ(spin.pressed(), 0) << name;
        setCursorElement(window, 0);
    }
    // The release gives both back.
    send(spin, WM_LBUTTONDOWN, 0, at(spin, 30, 20));
    send(spin, WM_LBUTTONUP, 0, at(spin, 30, 20));
    EXPECT_EQ(hostTable().recordOfWindow(window)->cursorElement, 0);
    EXPECT_NE(GetCapture(), window);
}

TEST_F(SpinButtonTest, APressBeforeAnyMoveStepsNothingAndDestroyStopsTheTimer) {
    make({.vertical = 1});
    // The press does no hit test of its own: (30, 3) is in the first half, yet with no move before
    // it no half is known. The timer starts regardless.
    send(spin, WM_LBUTTONDOWN, 0, at(spin, 30, 3));
    EXPECT_TRUE(steps.calls.empty());
    EXPECT_NE(spin.timerId(), 0);
    spin.destroyElement();
    EXPECT_EQ(spin.timerId(), 0);
    EXPECT_EQ(spin.halfRect(1), (Rect{0, 12, 60, 25}));  // reset keeps the halves
    tick(500);
    EXPECT_TRUE(steps.calls.empty());
}

TEST_F(SpinButtonTest, TheFlatLookDrawsOnlyTheTwoArrowsAndTheBoxedLookShadedBoxes) {
    make({.vertical = 1});
    RecordingHook hook;
    spin.setDrawHook(hook.routine(), 1);
    // Hands over the opcodes since the last call and empties the record, so a list holds one
    // action's drawing without the end-of-paint marks.
    auto drawn = [&] {
        std::vector<DrawOp> ops = hook.opcodes();
        ops.erase(std::remove(ops.begin(), ops.end(), DrawOp::DRAW_OP_END_PAINT), ops.end());
        hook.calls.clear();
        return ops;
    };
    spin.paint(9);
    const std::vector<DrawOp> boxed = drawn();
    const std::vector<DrawOp> boxHalf = {DrawOp::DRAW_OP_FILL_RECTANGLE, DrawOp::DRAW_OP_FILL_RECTANGLE,
                                         DrawOp::DRAW_OP_RECTANGLE, DrawOp::DRAW_OP_IMAGE_SCALED};
    std::vector<DrawOp> twoHalves = boxHalf;
    twoHalves.insert(twoHalves.end(), boxHalf.begin(), boxHalf.end());
    EXPECT_EQ(boxed, twoHalves);
    // Boxed: the upper half's box is white over the box colour.
    EXPECT_GT(bufferPixel(spin.getIndex(), 2, 2) >> 24, 0u);

    spin.style(1);
    EXPECT_EQ(drawn(), (std::vector<DrawOp>{DrawOp::DRAW_OP_IMAGE_SCALED, DrawOp::DRAW_OP_IMAGE_SCALED}));
    EXPECT_EQ(bufferPixel(spin.getIndex(), 2, 2), 0u);
    // Over a half while hovered, its arrow goes through the colour matrix.
    send(spin, WM_MOUSEHOVER);
    // Throws away whatever the hover drew, so the next list is the move's paint alone.
    drawn();
    send(spin, WM_MOUSEMOVE, 0, at(spin, 30, 3));
    EXPECT_EQ(drawn(), (std::vector<DrawOp>{DrawOp::DRAW_OP_IMAGE_RECTS, DrawOp::DRAW_OP_IMAGE_SCALED}));
}

TEST_F(SpinButtonTest, TheColourMatrixAddsAlphaToTheChosenComponents) {
    struct Row {
        const char* name;
        std::optional<int> mode;
        std::uint32_t expected;
    };
    // The source pixel is opaque blue, so adding its full alpha to red gives FF in mode 16, and
    // 0.8 x 255 = 204 = CC with no mode. In mode 18 the blue is full already and stays clamped at
    // FF.
    const Row rows[] = {
        {"RedMode16", 16, 0xFFFF00FF},  {"GreenMode17", 17, 0xFF00FFFF}, {"BlueMode18", 18, 0xFF0000FF},
        {"PinkOtherMode", 5, 0xFFFF4DFF}, {"NoModeRedAt08", std::nullopt, 0xFFCC00FF},
    };
    GpBitmap* blue = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &blue), GpStatus::Ok);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) GdipBitmapSetPixel(blue, x, y, Argb(0xFF0000FF));
    }
    for (const Row& row : rows) {
        MemorySurface surface(10, 10);
        Canvas canvas;
        ASSERT_TRUE(canvas.beginOnDc(surface.dc()));
        drawImageCentredWithMatrix(canvas, blue, 0, 0, 10, 10, true, row.mode);
        canvas.end();
        // Centred: the 2 x 2 image lands at (4, 4).
        EXPECT_EQ(surface.at(4, 4), row.expected) << row.name;
        EXPECT_EQ(surface.at(3, 3), 0u) << row.name;
    }
    MemorySurface plain(10, 10);
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(plain.dc()));
    // The flag is off, so mode 16 must be ignored and the blue stays. (5, 5) is the image's far
    // corner: it starts at (10 - 2) / 2 = 4 and is two pixels wide.
    drawImageCentredWithMatrix(canvas, blue, 0, 0, 10, 10, false, 16);
    canvas.end();
    EXPECT_EQ(plain.at(5, 5), 0xFF0000FFu);
    GdipDisposeImage(blue);
}

}  // namespace
}  // namespace sonivex::testing
