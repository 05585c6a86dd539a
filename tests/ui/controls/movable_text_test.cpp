// Movable text: dragging in the three modes, the bounds of a margin, the offsets, the
// veto and moved handlers, grabbing at the very corner, cursors, and what create keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "ui/controls/MovableText.h"
#include "ui/controls/control_scene.h"
#include "ui/core/WindowUtils.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// A drag is one left press followed by moves. The button stays down until a test calls release(),
// so a test can check the element or change a handler in mid-drag and then send more moves.
class MovableTextTest : public ControlScene {
protected:
    // Presses at a point of the element (its own coordinates), then drags the pointer
    // through host-client points.
    void drag(MovableTextElement& e, Point grab, const std::vector<Point>& to) {
        send(e, WM_LBUTTONDOWN, 0, at(e, grab.x, grab.y));
        for (Point p : to) send(e, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    void release(MovableTextElement& e) { send(e, WM_LBUTTONUP); }
};

TEST_F(MovableTextTest, DefaultsDragVerticallyWithTheNorthSouthCursor) {
    MovableTextElement e;
    ASSERT_GT(e.create({.host = window, .left = 30, .top = 40, .width = 100, .height = 1}), 0);
    RecordingRoutine moving(0, 4);
    e.setMovingHandler(moving.handle);
    EXPECT_EQ(e.moveCursor(), 7);
    send(e, WM_MOUSEHOVER);
    EXPECT_EQ(e.cursor(), loadStandardCursor(7));
    // Taken at the element's top edge: a grab offset of 0 stays taken for the whole drag.
    drag(e, {10, 0}, {{40, 40}, {95, 70}});
    // The pointer went 55 to the right as well, which a vertical drag ignores. With a grab offset
    // of 0, the pointer's y of 70 is the new top.
    EXPECT_EQ(e.left(), 30);
    EXPECT_EQ(e.top(), 70);
    send(e, WM_MOUSEMOVE, 0, MAKELPARAM(95, 75));
    EXPECT_EQ(e.top(), 75);
    // The moving handler gets 0 for the axis the drag does not change, not the element's real left
    // of 30.
    EXPECT_EQ(moving.calls.back(), (std::vector<std::intptr_t>{window.raw(), e.getIndex(), 0, 75}));
}

TEST_F(MovableTextTest, FreeDragKeepsTheGrabOffsetWithOrWithoutAParent) {
    TestElement parent;
    ASSERT_GT(parent.create(window, 0, {20, 30, 320, 230}), 0);
    // A parent index of 0 means the element sits directly on the host.
    for (int parentIndex : {0, parent.getIndex()}) {
        MovableTextElement e;
        ASSERT_GT(e.create({.host = window, .parentIndex = parentIndex, .left = 10, .top = 10, .width = 50,
                            .height = 20, .properties = {.moveMode = MOVE_FREE}}),
                  0);
        EXPECT_EQ(e.moveCursor(), 5);
        const int hostLeft = e.getHostLeft(), hostTop = e.getHostTop();
        // The first point is the spot of the press and moves nothing. The second is 30 right and
        // 20 down of it, so 10, 10 becomes 40, 30, counted from the parent even though the pointer
        // is in host coordinates.
        drag(e, {10, 3}, {{hostLeft + 10, hostTop + 3}, {hostLeft + 40, hostTop + 23}});
        EXPECT_EQ(e.left(), 40) << parentIndex;
        EXPECT_EQ(e.top(), 30) << parentIndex;
        release(e);
        e.destroyElement();
    }
}

TEST_F(MovableTextTest, AMarginKeepsTheElementInsideItsParent) {
    TestElement parent;
    ASSERT_GT(parent.create(window, 0, {0, 0, 200, 100}), 0);
    // With margin 1 the left may run from 1 to 200 - 50 = 150 and the top from 1 to 100 - 20 = 80.
    // Margin 11 lets the left go ten further, to 160. A move out of bounds is dropped whole, not
    // clamped: going to 0, 40 leaves the top at 20 too. Margin 0 sets no bounds.
    const struct {
        int margin, toLeft, toTop, left, top;
    } cases[] = {{1, 1, 1, 1, 1},      {1, 150, 80, 150, 80}, {1, 0, 40, 20, 20},   {1, 151, 40, 20, 20},
                 {1, 100, 81, 20, 20}, {11, 160, 40, 160, 40}, {11, 161, 40, 20, 20}, {0, 500, 300, 500, 300}};
    for (const auto& c : cases) {
        MovableTextElement e;
        ASSERT_GT(e.create({.host = window, .parentIndex = parent.getIndex(), .left = 20, .top = 20, .width = 50,
                            .height = 20, .properties = {.moveMode = MOVE_FREE, .margin = c.margin}}),
                  0);
        // Grab at the corner, then move the corner to the wanted place.
        drag(e, {0, 0}, {{20, 20}, {c.toLeft, c.toTop}});
        EXPECT_EQ(e.left(), c.left) << "margin " << c.margin << " to " << c.toLeft << "," << c.toTop;
        EXPECT_EQ(e.top(), c.top) << "margin " << c.margin << " to " << c.toLeft << "," << c.toTop;
        release(e);
        e.destroyElement();
    }
}

TEST_F(MovableTextTest, HorizontalOffsetVetoAndMovedHandler) {
    MovableTextElement e;
    ASSERT_GT(e.create({.host = window, .left = 10, .top = 10, .width = 40, .height = 10,
                        .properties = {.moveMode = MOVE_HORIZONTAL, .offsetX = 5}}),
              0);
    EXPECT_EQ(e.moveCursor(), 9);
    // An answer of 1 from the moving handler refuses the move.
    RecordingRoutine moving(1, 4), moved(0, 4);
    e.setMovingHandler(moving.handle);
    e.setMovedHandler(moved.handle);
    drag(e, {2, 2}, {{12, 12}, {60, 12}});
    EXPECT_EQ(e.left(), 10);  // vetoed
    // The handler hears the proposed place before the move happens: pointer 60, less the grab
    // offset 2, plus offsetX 5, is 63.
    EXPECT_EQ(moving.calls.back(), (std::vector<std::intptr_t>{window.raw(), e.getIndex(), 63, 0}));
    // A refused move does not end the drag, so the next one goes through without a new press.
    moving.result = 0;
    send(e, WM_MOUSEMOVE, 0, MAKELPARAM(60, 40));
    EXPECT_EQ(e.left(), 63);  // five right of where the pointer takes it
    EXPECT_EQ(e.top(), 10);
    release(e);
    // The moved handler is called once, at the release, with the real left and top. Its y is 10
    // where the moving handler got 0.
    EXPECT_EQ(moved.calls, (std::vector<std::vector<std::intptr_t>>{{window.raw(), e.getIndex(), 63, 10}}));
}

TEST_F(MovableTextTest, ImmovableElementStillReportsItsPlaceAtTheRelease) {
    MovableTextElement e;
    ASSERT_GT(e.create({.host = window, .left = 10, .top = 10, .width = 40, .height = 10,
                        .properties = {.movable = 0}}),
              0);
    RecordingRoutine moved(0, 4);
    e.setMovedHandler(moved.handle);
    drag(e, {2, 2}, {{80, 80}});
    release(e);
    EXPECT_EQ(e.top(), 10);
    // A call of the moved handler is therefore no proof that the element moved.
    EXPECT_EQ(moved.calls, (std::vector<std::vector<std::intptr_t>>{{window.raw(), e.getIndex(), 10, 10}}));
}

TEST_F(MovableTextTest, CreateIgnoresTheFontOfAnEmptyTextAndDrawsTheText) {
    MovableTextElement e;
    ASSERT_GT(e.create({.host = window, .width = 60, .height = 20,
                        .properties = {.backColor = ColorRef(0xFF0000), .backAlpha = 255, .text = "",
                                       .fontSize = 40}}),
              0);
    EXPECT_TRUE(e.text().empty());
    e.paint(9);
    EXPECT_EQ(bufferPixel(e.getIndex(), 30, 10), 0xFF0000FFu);  // COLORREF 0xFF0000 is blue
    e.setProperties({.text = "AB", .textRect = RectF{0, 0, 60, 20}, .fontFace = "DejaVu Sans", .fontSize = 18,
                     .textColor = ColorRef(0xFFFFFF), .textAlpha = 255});
    EXPECT_EQ(e.text(), u"AB");
    e.paint(9);
    // The blue background has no red in it, so a strong red channel marks the white glyphs. Asking
    // for more than ten such pixels leaves room for differences in glyph rendering.
    int whiteish = 0;
    for (int x = 0; x < 30; ++x) {
        for (int y = 0; y < 20; ++y) whiteish += (bufferPixel(e.getIndex(), x, y) & 0xFF0000) > 0x800000 ? 1 : 0;
    }
    EXPECT_GT(whiteish, 10);
}

}  // namespace
}  // namespace sonivex::testing
