// Slider: layout of track and thumb, hit test, keys, wheel, track presses, dragging and
// the seek style, which handler hears what, the guarded degenerate ranges, and painting.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/messages.h"
#include "ui/controls/Slider.h"
#include "ui/controls/control_scene.h"
#include "ui/controls/face_recorder.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Drives a slider mostly through window messages and checks its position, its layout and what its
// two handlers hear. Keys and the wheel report to the step handler, track presses and drags to the
// position handler, and setting the position by code to neither, so tests often check that the
// other recorder stayed empty. Each test starts with a fresh slider and sets it up through make().
// The expected numbers mostly follow from the default layout: values 1 to 10 on a track from 5 to
// 95, with a 12-pixel thumb moving 9 pixels per value.
class SliderTest : public ControlScene {
protected:
    // The handlers are attached after creation, each with its own recorder, so a test can tell
    // which of them heard a change.
    void make(SliderCreateArgs args = {}) {
        ASSERT_GT(slider.create(onHost(args)), 0);
        slider.setStepChangedHandler(stepped.handle);
        slider.setPositionChangedHandler(moved.handle);
    }
    // A point along the axis of a horizontal slider, on the track's middle line.
    LPARAM onTrack(int x) { return at(slider, x, slider.trackRect().top + 2); }

    SliderElement slider;
    RecordingRoutine stepped, moved;
};

// Rectangles here are left, top, right, bottom. The thumb starts at 5 + (position - 1) * 9, so
// position 5 gives 41. Position 10 would give 86, but the thumb must end at the track's end, so it
// stops at 95 - 12 = 83.
TEST_F(SliderTest, DefaultsLayTrackAndThumbOut) {
    make();
    EXPECT_EQ(slider.trackRect(), (Rect{5, 6, 95, 10}));
    EXPECT_EQ(slider.thumbRect(), (Rect{5, 0, 17, 12}));
    const struct {
        int position, left;
    } cases[] = {{1, 5}, {5, 41}, {9, 77}, {10, 83}};
    for (const auto& c : cases) {
        slider.position(c.position);
        EXPECT_EQ(slider.thumbRect().left, c.left) << c.position;
    }
    EXPECT_TRUE(stepped.calls.empty());
    EXPECT_TRUE(moved.calls.empty());
}

TEST_F(SliderTest, VerticalSliderRunsAlongY) {
    make({.width = 16, .height = 100, .vertical = 1, .position = 5});
    // The track rectangle keeps its run along the axis in left and right even when vertical, while
    // the thumb rectangle is in real coordinates, with its run in top and bottom.
    EXPECT_EQ(slider.trackRect(), (Rect{5, 6, 95, 10}));
    EXPECT_EQ(slider.thumbRect(), (Rect{0, 41, 12, 53}));
    send(slider, WM_LBUTTONDOWN, 0, at(slider, 8, 90));  // after the thumb, on the band
    EXPECT_EQ(slider.position(), 10);
    send(slider, WM_LBUTTONUP);
    send(slider, WM_LBUTTONDOWN, 0, at(slider, 5, 88));  // on the thumb at the end
    send(slider, WM_MOUSEMOVE, 0, at(slider, 5, 50));
    EXPECT_EQ(slider.thumbRect().top, 50);
    // The thumb's top follows the mouse to 50, and (50 - 5) / 9 = 5 steps above the minimum is
    // position 6.
    EXPECT_EQ(slider.position(), 6);
    EXPECT_EQ(thirdValues(moved), (std::vector<std::intptr_t>{10, 6}));
}

// Setting a position limits it to the maximum only: 50 becomes 10, but -3 is kept although the
// minimum is 1. The thumb is still held at the track's start.
TEST_F(SliderTest, PositionByCodeLimitsOnlyToTheMaximum) {
    make();
    EXPECT_EQ(slider.position(50), 10);
    EXPECT_EQ(slider.position(-3), -3);
    EXPECT_EQ(slider.thumbRect().left, 5);
    EXPECT_TRUE(stepped.calls.empty() && moved.calls.empty());
}

// Arrow keys and the wheel move by 1, page keys by 5, and the results are held within 1 to 10. A
// key that changes nothing is reported all the same, hence the leading 1.
TEST_F(SliderTest, KeysAndWheelStepAndAlwaysTellTheStepHandler) {
    make();
    send(slider, WM_KEYDOWN, VK_LEFT);            // at the minimum: stays, still reported
    send(slider, WM_KEYDOWN, VK_RIGHT);           // 2
    send(slider, WM_KEYDOWN, VK_DOWN);            // 3
    send(slider, WM_MOUSEWHEEL, WPARAM(120) << 16);  // delta > 0 decreases: 2
    send(slider, WM_MOUSEWHEEL, 0);               // delta 0 increases: 3
    send(slider, WM_KEYDOWN, VK_NEXT);            // 8
    send(slider, WM_KEYDOWN, VK_NEXT);            // 10 (clamped)
    send(slider, WM_KEYDOWN, VK_PRIOR);           // 5
    EXPECT_EQ(thirdValues(stepped), (std::vector<std::intptr_t>{1, 2, 3, 2, 3, 8, 10, 5}));
    EXPECT_TRUE(moved.calls.empty());
    // The handler receives the host window first and the slider's index second, which lets one
    // routine serve several sliders; the position follows them.
    EXPECT_EQ(stepped.calls[0][0], window.raw());
    EXPECT_EQ(stepped.calls[0][1], slider.getIndex());
}

// From 5 a press after the thumb pages to 10, and one before it pages back to 5. The last press is
// at y 14, below the band that ends at 10, so it neither pages nor starts a drag, and the move
// after it goes unreported.
TEST_F(SliderTest, TrackPressesPageOncePerPressAndTellThePositionHandler) {
    make({.position = 5});
    send(slider, WM_LBUTTONDOWN, 0, onTrack(90));  // after the thumb
    send(slider, WM_LBUTTONUP, 0, onTrack(90));
    send(slider, WM_LBUTTONDOWN, 0, onTrack(10));  // before it
    send(slider, WM_LBUTTONUP, 0, onTrack(10));
    send(slider, WM_LBUTTONDOWN, 0, at(slider, 10, 14));  // beside the 4-pixel band
    send(slider, WM_MOUSEMOVE, 0, at(slider, 60, 14));
    EXPECT_EQ(thirdValues(moved), (std::vector<std::intptr_t>{10, 5}));
    EXPECT_TRUE(stepped.calls.empty());
    EXPECT_EQ(slider.position(), 5);
}

// Edges count as inside on all sides: 41 and 53 both hit the thumb, 5 and 95 both hit the track.
// One pixel further out, at 4, 96 or y 11, there is no part.
TEST_F(SliderTest, HitTestParts) {
    make({.position = 5});  // thumb 41..53
    const struct {
        int x, y, part;
    } cases[] = {{41, 0, SLIDER_PART_THUMB}, {53, 12, SLIDER_PART_THUMB}, {5, 8, SLIDER_PART_BEFORE},
                 {40, 6, SLIDER_PART_BEFORE}, {54, 10, SLIDER_PART_AFTER}, {95, 8, SLIDER_PART_AFTER},
                 {96, 8, SLIDER_PART_NONE},   {20, 11, SLIDER_PART_NONE}, {4, 8, SLIDER_PART_NONE}};
    for (const auto& c : cases) {
        const LPARAM p = at(slider, c.x, c.y);
        EXPECT_EQ(slider.hitTestPart(GET_X_LPARAM(p), GET_Y_LPARAM(p)), c.part) << c.x << "," << c.y;
    }
}

TEST_F(SliderTest, DraggingFollowsTheMouseAndReportsEveryMove) {
    make();
    send(slider, WM_LBUTTONDOWN, 0, at(slider, 8, 5));  // on the thumb
    // The thumb's leading edge goes to the mouse point, held within 5 to 83, while the position
    // comes from the point itself, rounded down. So 85 and 86 both show the thumb at 83, yet (85 -
    // 5) / 9 gives position 9 and (86 - 5) / 9 gives 10. The repeated 85 checks that a move
    // without a change is reported too.
    const struct {
        int x, lead, position;
    } moves[] = {{41, 41, 5}, {42, 42, 5}, {40, 40, 4}, {0, 5, 1}, {86, 83, 10}, {85, 83, 9}, {85, 83, 9}};
    std::vector<std::intptr_t> expected;
    for (const auto& m : moves) {
        send(slider, WM_MOUSEMOVE, 0, at(slider, m.x, 5));
        EXPECT_EQ(slider.thumbRect().left, m.lead) << m.x;
        EXPECT_EQ(slider.position(), m.position) << m.x;
        expected.push_back(m.position);
    }
    EXPECT_EQ(thirdValues(moved), expected);
    send(slider, WM_MOUSELEAVE);  // ends the drag
    send(slider, WM_MOUSEMOVE, 0, at(slider, 60, 5));
    EXPECT_EQ(moved.calls.size(), expected.size());
}

TEST_F(SliderTest, DragLandsOnTheValueWhoseThumbSitsThereForAnyRange) {
    make({.width = 173, .minimum = -3, .maximum = 17});
    // The range is chosen so that a step is not a whole number of pixels, which shows up any
    // mismatch in rounding between value and pixel. The maximum is left out because its thumb is
    // pushed back to fit: on the default slider it sits at 83, which reads as 9, not 10.
    for (int value = -3; value < 17; ++value) {
        slider.position(value);
        const int lead = slider.thumbRect().left;
        slider.dragThumb(at(slider, lead, 5));
        EXPECT_EQ(slider.position(), value) << "thumb of " << value << " at " << lead;
    }
}

// With the seek style a press goes straight to the value under the point instead of paging: (77 -
// 5) / 9 = 8 steps, so position 9. A page key brings no point to jump to and leaves the position
// alone.
TEST_F(SliderTest, SeekStylePressJumpsToThePressedPoint) {
    make({.position = 5, .seekStyle = 1});
    send(slider, WM_LBUTTONDOWN, 0, onTrack(77));
    EXPECT_EQ(slider.position(), 9);
    send(slider, WM_LBUTTONUP);
    send(slider, WM_LBUTTONDOWN, 0, onTrack(5));
    EXPECT_EQ(slider.position(), 1);
    EXPECT_EQ(thirdValues(moved), (std::vector<std::intptr_t>{9, 1}));
    send(slider, WM_KEYDOWN, VK_NEXT);  // no point: stays
    EXPECT_EQ(slider.position(), 1);
}

// Ranges such as 5..4 hold maximum - minimum + 1 = 0 values, and widths 8 and 10 leave no track
// between the 5-pixel margins. Neither allows a position to be worked out from a point, so the old
// one has to stay.
TEST_F(SliderTest, EmptyRangesAndShortTracksKeepThePosition) {
    const struct {
        int width, minimum, maximum, position, after;
    } cases[] = {{100, 5, 4, 5, 5}, {8, 1, 10, 3, 3}, {10, 1, 10, 3, 3}, {100, 1, 0, 1, 1}};
    for (const auto& c : cases) {
        SliderElement s;
        ASSERT_GT(s.create(onHost(SliderCreateArgs{.width = c.width, .minimum = c.minimum, .maximum = c.maximum,
                                                   .position = c.position, .seekStyle = 1})), 0);
        // Both methods are called directly, so the guards are reached even where a hit test would
        // find no track to press.
        s.dragThumb(at(s, 30, 5), 1);
        s.pageStep(0, s.getHostLeft() + 30, s.getHostTop() + 5, 1);
        EXPECT_EQ(s.position(), c.after) << c.width << " " << c.minimum << ".." << c.maximum;
    }
}

// A refused create returns 0 and leaves the object usable, as make() then succeeds on it. A second
// create answers the existing index and ignores the new arguments: the width stays 100, not 10.
TEST_F(SliderTest, CreateRefusesAForeignWindowAndAnswersTheIndexTwice) {
    SliderCreateArgs args;
    args.host = plainWindow({0, 0, 50, 50});
    EXPECT_EQ(slider.create(args), 0);
    make();
    const int index = slider.getIndex();
    EXPECT_EQ(slider.create(onHost(SliderCreateArgs{.width = 10})), index);
    EXPECT_EQ(slider.width(), 100);
}

// The circle grows from 10 to 12 around a fixed centre: at position 5, 42 + 5 and 41 + 6 both give
// x 47, and the centre's y stays 8.
TEST_F(SliderTest, VectorThumbCircleGrowsWhileHovered) {
    make();
    const struct {
        int position, hover;
        float x, y, d;
    } cases[] = {{1, 0, 5, 3, 10}, {5, 0, 42, 3, 10}, {5, 1, 41, 2, 12}, {10, 0, 86, 3, 10}};
    for (const auto& c : cases) {
        slider.position(c.position);
        send(slider, c.hover ? WM_MOUSEHOVER : WM_MOUSELEAVE);
        FaceRecorder recorder(100, 16);
        slider.draw(recorder.canvas());
        const std::vector<Primitive> fills = recorder.of(DrawOp::DRAW_OP_FILL_PATH);
        ASSERT_FALSE(fills.empty());
        // The thumb is painted after the track, so its circle is the last filled path.
        expectRect(fills.back().rect, c.x, c.y, c.d, c.d, "thumb circle");
    }
}

TEST_F(SliderTest, ImagesUseTheHoverSizes) {
    make();
    const std::string normal = fixtures::solidPng(8, 8, 0xFF0000FF), hover = fixtures::solidPng(14, 14, 0xFFFF0000);
    // Only the first set has a hover picture, so red in the last image drawn can come from nowhere
    // else. The colours tell the two apart: blue is normal, red is hovered.
    slider.setImages({normal, hover}, {normal}, {normal}, {});
    EXPECT_EQ(slider.useImages(), 1);
    for (int hovered : {0, 1}) {
        send(slider, hovered ? WM_MOUSEHOVER : WM_MOUSELEAVE);
        FaceRecorder recorder(100, 16);
        slider.draw(recorder.canvas());
        const std::vector<Primitive> images = recorder.of(DrawOp::DRAW_OP_IMAGE_RECT);
        ASSERT_FALSE(images.empty());
        EXPECT_EQ(firstPixel(images.back().imagePng), hovered ? 0xFFFF0000u : 0xFF0000FFu);
    }
}

TEST_F(SliderTest, SnapshotRequestGivesPngBytes) {
    make();
    // A PNG file begins with one non-text byte followed by the letters PNG, so the check starts at
    // the second byte.
    EXPECT_EQ(slider.snapshot(nullptr, {}, {}, 1).substr(1, 3), "PNG");
}

}  // namespace
}  // namespace sonivex::testing
