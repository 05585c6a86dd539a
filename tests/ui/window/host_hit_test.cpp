// Which element takes the mouse at a point of a host.
#include <gtest/gtest.h>

#include <functional>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/PaintedElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::PaintedElement;

// A framed 300 x 200 host at (100, 100) with resizing edges: A at (10, 10)-(110, 110)
// holding B at (20, 20)-(60, 60) and C partly outside it; D beside A, reaching the host's edges.
class HostHitTest : public testing::HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        HostCreateArgs args;
        args.x = 100, args.y = 100, args.width = 300, args.height = 200;
        args.frameBorder = 1;  // border width 2
        args.edgeResizing = 1;
        window = host.create(args);
        ASSERT_TRUE(window);
        ASSERT_EQ(a.create(window, 0, {10, 10, 110, 110}), 1);
        // Child rectangles are relative to their parent: A's corner (10, 10) plus (10, 10) puts B
        // at (20, 20) in the host.
        ASSERT_EQ(b.create(window, 1, {10, 10, 50, 50}), 2);
        // In the host C spans (90, 90)-(150, 150) but A ends at 110, so (100, 100) finds C while
        // (130, 130) finds nothing.
        ASSERT_EQ(c.create(window, 1, {80, 80, 140, 140}), 3);
        // D covers the top frame and both right corners, so a 0 there comes from the host's own
        // frame or resizing rule, not from a gap between elements.
        ASSERT_EQ(d.create(window, 0, {150, 0, 299, 199}), 4);
    }

public:
    HostRecord& hostRec() { return *hostTable().recordOfWindow(window); }
    ElementRecord& rec(int i) { return *hostRec().element(i); }
    // Takes host coordinates. The two 100s repeat the host position from SetUp and must change
    // with it; the pump gets the move processed before the test goes on.
    void cursorAt(int x, int y) {
        headless::mouseMove({100 + x, 100 + y});
        pump();
    }

    HostWindow host;
    Hwnd window;
    PaintedElement a, b, c, d;
};

// One row of the table: a null setup leaves the fixture as built, and expected is an element
// index, or 0 when no element takes the point.
struct HitCase {
    const char* name;
    std::function<void(HostHitTest&)> setup;
    int x, y;
    int expected;
};

TEST_F(HostHitTest, ThePointDecidesByOrderFrameCornersAncestorsAndStates) {
    const HitCase cases[] = {
        {"the topmost child", nullptr, 40, 40, 2},
        {"the parent around it", nullptr, 15, 80, 1},
        {"left and top edges count", nullptr, 20, 20, 2},
        {"a child outside its parent's rectangle", nullptr, 130, 130, 0},
        {"the part of a child inside its parent", nullptr, 100, 100, 3},
        {"a disabled parent shuts out its child", [](HostHitTest& t) { t.rec(1).disabled = 1; }, 40, 40, 0},
        {"a hidden element", [](HostHitTest& t) { t.rec(2).shown = 0; }, 40, 40, 1},
        {"the host's frame", nullptr, 152, 2, 0},
        {"just inside the frame", nullptr, 152, 4, 4},
        {"a bottom corner belongs to resizing", nullptr, 296, 196, 0},
        {"a top corner does not", nullptr, 296, 4, 4},
        {"a mouse-transparent element", [](HostHitTest& t) { t.b.optionPair(0, 1); }, 40, 40, 1},
        {"a zero entry hides nothing below it",
         [](HostHitTest& t) { t.hostRec().zOrder.push_back(0); }, 40, 40, 2},
        {"a state frame shifts the area right and down",
         [](HostHitTest& t) { t.rec(4).stateStyle.size = 5; }, 152, 12, 0},
        {"inside the shifted area", [](HostHitTest& t) { t.rec(4).stateStyle.size = 5; }, 156, 16, 4},
    };
    for (const HitCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so order and records are saved here and put back below. If A
        // stayed disabled, for example, the hidden-element row would find 0 instead of 1.
        const std::vector<int> savedOrder = hostRec().zOrder;
        std::vector<ElementRecord> records;
        for (int i = 1; i <= 4; ++i) records.push_back(rec(i));
        if (row.setup) row.setup(*this);
        // EXPECT rather than ASSERT, because a failing row must still reach the restoring lines.
        EXPECT_EQ(host.elementAtPoint(row.x, row.y), row.expected);
        hostRec().zOrder = savedOrder;
        for (int i = 1; i <= 4; ++i) rec(i) = records[static_cast<std::size_t>(i - 1)];
        b.optionPair(0, 0);
    }
}

TEST_F(HostHitTest, TheTopListGoesFirstByTheRealCursor) {
    hostRec().topList = {2};
    cursorAt(30, 30);  // over B
    EXPECT_EQ(host.elementAtPoint(200, 100), 2);  // the point given is D's, the cursor B's
    // Here the cursor is over no element, so the top list yields nothing and the given point
    // decides: D.
    cursorAt(5, 150);
    EXPECT_EQ(host.elementAtPoint(200, 100), 4);
}

TEST_F(HostHitTest, PixelHitTestingLetsTheMousePassWhereNothingIsDrawn) {
    // Both colours have zero red, green and blue and differ only in alpha, so the answers below
    // turn on alpha, not on blackness.
    PaintedElement clear(0), black(0xFF000000);
    ASSERT_EQ(clear.create(window, 0, {160, 20, 200, 60}), 5);
    ASSERT_EQ(black.create(window, 0, {160, 100, 200, 140}), 6);
    for (PaintedElement* e : {&clear, &black}) {
        e->paint(0);
        e->handleMessage(window, EVT_PIXEL_HIT_TEST, 1, 0);  // pixel testing on
    }
    // Cursor and tested point are kept equal, so the expectation holds whichever of them the pixel
    // test reads.
    cursorAt(170, 30);
    EXPECT_EQ(host.elementAtPoint(170, 30), 4);  // through the empty pixels to D
    cursorAt(170, 110);
    EXPECT_EQ(host.elementAtPoint(170, 110), 6);  // opaque black takes the mouse
}

}  // namespace
}  // namespace sonivex
