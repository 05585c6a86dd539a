// The toolbar element: item layout in rows and columns, the item operations and their
// answers for missing items, the inclusive hit test, the looks drawn into the buffer, the
// hover fade and the single tooltip tool, clicks reported at release, check mode, the
// snapshot, and teardown.
#include "ui/controls/ToolbarElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_control_scene.h"
#include "platform/win/win.h"
#include "ui/core/WindowUtils.h"
#include "ui/core/png_pixels.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/draw/draw_test_support.h"
#include "ui/support/TestElement.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::pixelOf;
using testing::RecordingRoutine;

// Builds toolbars on a real host window, moves and clicks a simulated mouse over them, and reads
// the results from their state and from pixels of their buffer. Each look is one opaque ARGB
// colour, so a single pixel in the middle of an item tells which frame was drawn, and a colour
// that is neither end shows a fade under way. Item rectangles are relative to the toolbar, while
// mouse points and the hit test use host coordinates. Painting and fades need messages and time,
// so the tests pump or wait before they compare.
constexpr std::uint32_t kNormal = 0xFFC02020, kHover = 0xFF20C020, kPressed = 0xFF2020C0, kDisabled = 0xFF808080;
constexpr std::uint32_t kOther = 0xFFE0E040;

// Frames 1-4: the four looks of an item, 28 x 28; frame 5 another normal look, 20 x 16.
ImageList looks() {
    ImageList list;
    // The order matters: frames are numbered from 1 as they are appended, and fourLooks refers to
    // them by number.
    for (std::uint32_t c : {kNormal, kHover, kPressed, kDisabled}) list.appendFrame(fixtures::solidPng(28, 28, c));
    list.appendFrame(fixtures::solidPng(20, 16, kOther));
    return list;
}

ToolbarItemArgs fourLooks(const std::string& tip = {}) {
    ToolbarItemArgs args;
    // The normal frame is missing here because addItem takes it as its first argument.
    args.hoverImage = 2, args.pressedImage = 3, args.disabledImage = 4;
    args.tipText = tip;
    return args;
}

class ToolbarTest : public testing::HostControlScene {
protected:
    // A 100 x 40 row at (10, 10) with three items two pixels apart: items at host x
    // 10-38, 40-68 and 70-98, y 16-44.
    int threeItems(ToolbarElement& bar, int checkMode = 0) {
        ToolbarCreateArgs place;
        place.left = 10, place.top = 10, place.width = 100, place.height = 40;
        place.itemSpacing = 2;
        place.checkMode = checkMode;
        const int index = bar.create(window, looks(), place);
        EXPECT_GT(index, 0);
        for (const char* tip : {"one", "two", "three"}) bar.addItem(1, fourLooks(tip));
        // Handles the waiting messages so that the toolbar is painted before a test reads its
        // buffer.
        pump();
        return index;
    }
    // The colour the buffer shows in the middle of item n.
    std::uint32_t shown(ToolbarElement& bar, int item) {
        // The buffer has the toolbar's own origin, so the item's rectangle is used without the
        // toolbar's place on the host.
        const Rect r = bar.itemRect(item);
        return pixelOf(bufferOf(bar.getIndex()), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static Point centre(ToolbarElement& bar, int item) {
        const Rect r = bar.itemRect(item);
        // Adds the toolbar's place on the host, since the mouse works in host coordinates. Item 1
        // of the usual row gives 10 + 14 = 24 across and 10 + 20 = 30 down.
        return {bar.getHostLeft() + (r.left + r.right) / 2, bar.getHostTop() + (r.top + r.bottom) / 2};
    }
    // Gives an empty text while no tip is showing, which the tests use to see that a tip is gone.
    std::string tipShown(const ToolbarElement& bar) { return GetTooltipShownText(bar.tooltip().getWindow()); }
};

TEST_F(ToolbarTest, ItemsLineUpInARowOrAColumnCentredAcrossIt) {
    struct Row {
        const char* name;
        int vertical;
        int width, height;
        // Across the row an item starts at half the spare room: (40 - 28) / 2 = 6. With 27 for a
        // 28-pixel item, -1 / 2 gives 0, and with 25, -3 / 2 gives -1. Along the row each item
        // starts 28 + 2 = 30 after the one before.
        std::vector<Rect> expected;
    };
    const Row rows[] = {
        {"row", 0, 100, 40, {{0, 6, 28, 34}, {30, 6, 58, 34}, {60, 6, 88, 34}}},
        {"column", 1, 40, 100, {{6, 0, 34, 28}, {6, 30, 34, 58}, {6, 60, 34, 88}}},
        // Items beyond the element's size lie outside it; halving truncates toward zero.
        {"row too small", 0, 50, 27, {{0, 0, 28, 28}, {30, 0, 58, 28}, {60, 0, 88, 28}}},
        {"column too narrow", 1, 25, 40, {{-1, 0, 27, 28}, {-1, 30, 27, 58}, {-1, 60, 27, 88}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ToolbarElement bar;
        ToolbarCreateArgs place;
        place.width = row.width, place.height = row.height;
        place.itemSpacing = 2;
        place.vertical = row.vertical;
        ASSERT_GT(bar.create(window, looks(), place), 0);
        for (int i = 0; i < 3; ++i) bar.addItem(1);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(bar.itemRect(i), row.expected[static_cast<std::size_t>(i - 1)]);
        // Items count from 1, so 0 and 4 are both missing here and answer with an empty rectangle.
        EXPECT_EQ(bar.itemRect(0), Rect{});
        EXPECT_EQ(bar.itemRect(4), Rect{});
        bar.destroyElement();
    }
}

TEST_F(ToolbarTest, CreateTakesTheImagesSizeAndTheToolbarDefaults) {
    ToolbarElement bar;
    const int index = bar.create(window, looks());
    ASSERT_GT(index, 0);
    EXPECT_EQ(getElementClassCode(window, index), CLASS_TOOLBAR);
    // With no size given, the bar is as wide as all frames side by side, 4 * 28 + 20 = 132, and as
    // high as the tallest one.
    EXPECT_EQ(bar.getHostRect(), (Rect{0, 0, looks().totalWidth(), 28}));
    const FontSpec font = bar.getFont();
    EXPECT_EQ(font.face, "宋体");
    EXPECT_EQ(font.size, 12);
    EXPECT_EQ(font.colour, 0);
    EXPECT_EQ(font.glowColour, 0xFFFFFF);
    EXPECT_TRUE(IsWindow(bar.tooltip().getWindow()));
    // One tool serves the whole bar and is moved to the item under the mouse, so this count does
    // not depend on the items.
    EXPECT_EQ(bar.tooltip().getToolCount(), 1);
    EXPECT_EQ(bar.itemSkin().isSet(), 0);
    // A second create answers with the existing index, and the empty image list passed here does
    // not replace the five frames.
    EXPECT_EQ(bar.create(window, ImageList{}), index);  // created already: nothing changes
    EXPECT_EQ(bar.imageList().frameCount(), 5);

    ToolbarElement stray;
    // A plain window is no host, so create answers 0 and no tip window is left behind.
    EXPECT_EQ(stray.create(plainWindow({0, 0, 50, 50}), looks()), 0);
    EXPECT_FALSE(stray.tooltip().getWindow());
}

TEST_F(ToolbarTest, AddItemInsertsAppendsOrRefusesByPosition) {
    ToolbarElement bar;
    ASSERT_GT(bar.create(window, looks()), 0);
    ToolbarItemArgs a = fourLooks("a"), b = fourLooks("b");
    a.checked = 1;  // no check mode: not kept
    a.value = 7;
    EXPECT_EQ(bar.addItem(1, a), 1);
    // Without a position the item is appended, and the answer is the place it got.
    EXPECT_EQ(bar.addItem(5, b), 2);
    const ToolbarItem* first = bar.item(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, (ToolbarItem{0, 0, 28, 28, "", "a", 1, 2, 3, 4, 7}));
    // A size not given is the normal frame's; frames not given are the normal one.
    EXPECT_EQ(*bar.item(2), (ToolbarItem{0, 0, 20, 16, "", "b", 5, 2, 3, 4, 0}));

    ToolbarItemArgs front;
    front.position = 1;
    front.tipText = "front";
    // Inserting at position 1 moves the others up by one, so the numbers a caller kept for "a" and
    // "b" now mean other items.
    EXPECT_EQ(bar.addItem(5, front), 1);
    EXPECT_EQ(bar.itemTipText(1), "front");
    EXPECT_EQ(bar.itemTipText(2), "a");
    EXPECT_EQ(bar.itemTipText(3), "b");
    EXPECT_EQ(bar.item(1)->hoverImage, 5);
    front.position = 0;
    // Position 0 is refused and adds nothing, while a position past the end, such as 99, appends
    // the item as number 4.
    EXPECT_EQ(bar.addItem(1, front), 0);
    front.position = 99;
    front.tipText = "end";
    EXPECT_EQ(bar.addItem(1, front), 4);
    EXPECT_EQ(bar.itemCount(), 4);
    // The default spacing is 0, so the left edge is the sum of the widths before it: "front" 20,
    // "a" 28 and "b" 20.
    EXPECT_EQ(bar.itemRect(4).left, 20 + 28 + 20);
}

TEST_F(ToolbarTest, ItemOperationsAnswerZeroForAMissingItemAndChangeNothing) {
    ToolbarElement bar;
    threeItems(bar);
    // Covers the number just below the first item, a negative one, and the one just past the last
    // of the three.
    for (int missing : {0, -1, 4}) {
        SCOPED_TRACE(missing);
        ToolbarItemChange change;
        change.tipText = std::string("x");
        EXPECT_EQ(bar.setItem(missing, change), 0);
        EXPECT_EQ(bar.setItemDisabled(missing), 0);
        EXPECT_EQ(bar.removeItem(missing), 0);
        EXPECT_EQ(bar.setItemValue(missing, 5), 0);
        EXPECT_EQ(bar.itemValue(missing), 0);
        EXPECT_EQ(bar.itemTipText(missing), "");
        EXPECT_EQ(bar.item(missing), nullptr);
    }
    EXPECT_EQ(bar.itemCount(), 3);

    EXPECT_EQ(bar.setItemValue(2, -9), 1);
    EXPECT_EQ(bar.itemValue(2), -9);
    ToolbarItemChange change;
    // Only the fields set in the change are applied; the tip text is not set and stays "two".
    change.normalImage = 5;
    change.text = std::string("go");
    EXPECT_EQ(bar.setItem(2, change), 1);
    EXPECT_EQ(bar.item(2)->normalImage, 5);
    EXPECT_EQ(bar.item(2)->text, "go");
    EXPECT_EQ(bar.item(2)->tipText, "two");
    EXPECT_EQ(bar.item(2)->width, 28);  // sizes are not recomputed
    // The new frame at its own size from the item's corner, the text over it.
    const Rect second = bar.itemRect(2);
    EXPECT_EQ(pixelOf(bufferOf(bar.getIndex()), second.left + 1, second.top + 1), kOther);
    // The middle of the item, 14 pixels in from its corner, still lies inside the 20 x 16 frame,
    // so another colour there comes from the text.
    EXPECT_NE(shown(bar, 2), kOther);

    // Other images: the items keep their sizes and show the new frames.
    ImageList others;
    others.appendFrame(fixtures::solidPng(10, 10, kOther));
    EXPECT_EQ(bar.imageList(&others).frameCount(), 1);
    EXPECT_EQ(bar.item(1)->width, 28);
    EXPECT_EQ(pixelOf(bufferOf(bar.getIndex()), bar.itemRect(1).left + 1, bar.itemRect(1).top + 1), kOther);
    // The new frame is 10 x 10 and is not stretched to the item's 28 x 28, so a point 12 pixels in
    // from the corner stays transparent.
    EXPECT_EQ(pixelOf(bufferOf(bar.getIndex()), bar.itemRect(1).left + 12, bar.itemRect(1).top + 12) >> 24, 0u);

    EXPECT_EQ(bar.removeItem(1), 1);
    EXPECT_EQ(bar.itemCount(), 2);
    EXPECT_EQ(bar.itemTipText(1), "two");
    // The remaining items close up: "two" takes the left edge of the removed item.
    EXPECT_EQ(bar.itemRect(1), (Rect{0, 6, 28, 34}));
}

TEST_F(ToolbarTest, TheHitTestTakesEveryEdgeAndSkipsDisabledItems) {
    ToolbarElement bar;
    threeItems(bar);
    bar.setItemDisabled(3);
    struct Row {
        const char* name;
        int x, y;
        int item;
    };
    // Both edges belong to an item: item 1 covers 10 to 38 and item 2 starts at 40, so a spacing
    // of 2 leaves just one column, 39, that hits nothing.
    const Row rows[] = {
        {"left edge of item 1", 10, 30, 1},   {"right edge of item 1", 38, 30, 1},
        {"gap", 39, 30, 0},                   {"top edge of item 2", 50, 16, 2},
        {"bottom edge of item 2", 50, 44, 2}, {"below item 2", 50, 45, 0},
        {"on a disabled item", 80, 30, 0},    {"left of the toolbar", 9, 30, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bar.hitTest(row.x, row.y), row.item);
    }
    bar.setItemDisabled(3, 0);
    EXPECT_EQ(bar.hitTest(80, 30), 3);
}

TEST_F(ToolbarTest, APaintDrawsEachItemInItsLook) {
    ToolbarElement bar;
    // Check mode must be on here, or the checked state set below would not be kept.
    threeItems(bar, 1);
    bar.setItemDisabled(2);
    bar.setItemChecked(3, 1);
    EXPECT_EQ(shown(bar, 1), kNormal);
    EXPECT_EQ(shown(bar, 2), kDisabled);
    EXPECT_EQ(shown(bar, 3), kPressed);  // checked: the pressed frame
    // Between the items nothing is drawn.
    const Rect gap{bar.itemRect(1).right, 10, bar.itemRect(2).left, 20};
    // Item 1 ends at 28 and item 2 starts at 30, so this reads column 29, the one between them.
    EXPECT_EQ(pixelOf(bufferOf(bar.getIndex()), gap.left + 1, 20) >> 24, 0u);
    EXPECT_EQ(bar.itemSkin().isSet(), 0);  // the scratch skin is cleared after each item
}

// A bar built on a host not yet shown is drawn by the host's first paint, once, with
// all its items; adding an item does not draw the bar before that.
TEST_F(ToolbarTest, ABarBuiltBeforeItsHostIsShownIsDrawnAtTheFirstShow) {
    HostWindow hidden;
    const Hwnd later = hidden.create({0, 0, 300, 200}, "later", false);
    ASSERT_TRUE(later);
    ToolbarElement bar;
    ToolbarCreateArgs place;
    place.left = 10, place.top = 10, place.width = 100, place.height = 40;
    place.itemSpacing = 2;
    ASSERT_GT(bar.create(later, looks(), place), 0);
    int itemDraws = 0;
    testing::RecordingHook hook;
    hook.inspect = [&](const DrawHookArgs& a) {
        // Counts the end-of-paint operation, which the hook reports for drawing, so zero means
        // that no item was drawn yet.
        if (a[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_END_PAINT)) ++itemDraws;
    };
    bar.setDrawHook(hook.routine(), 1);
    for (int n = 0; n < 3; ++n) bar.addItem(1, fourLooks());
    // The host is still hidden at this point; the items are stored but nothing has been drawn for
    // them.
    EXPECT_EQ(itemDraws, 0);
    ShowWindow(later, SW_SHOWNORMAL);
    pump();
    EXPECT_GT(itemDraws, 0);
    const Hdc buffer = hostTable().recordOfWindow(later)->element(bar.getIndex())->bufferDc;
    for (int item = 1; item <= 3; ++item) {
        const Rect r = bar.itemRect(item);
        EXPECT_EQ(pixelOf(buffer, (r.left + r.right) / 2, (r.top + r.bottom) / 2), kNormal) << item;
    }
}

TEST_F(ToolbarTest, TheDrawHookIsToldWhichItemIsDrawn) {
    ToolbarElement bar;
    threeItems(bar);
    testing::RecordingHook hook;
    std::vector<std::intptr_t> items;
    std::vector<std::string> names;
    hook.inspect = [&](const DrawHookArgs& a) {
        if (a[HOOK_OPCODE] == static_cast<std::intptr_t>(DrawOp::DRAW_OP_END_PAINT)) return;
        // One item can cause several draw operations in a row, so a number is stored only when it
        // differs from the last one. That leaves the order in which the items were drawn.
        if (items.empty() || items.back() != a[HOOK_CONTEXT0]) items.push_back(a[HOOK_CONTEXT0]);
        names.emplace_back(a[HOOK_CONTEXT_NAMES] ? reinterpret_cast<const char*>(a[HOOK_CONTEXT_NAMES]) : "");
    };
    bar.setDrawHook(hook.routine(), 1);
    bar.paint(9);
    EXPECT_EQ(items, (std::vector<std::intptr_t>{1, 2, 3}));
    ASSERT_FALSE(names.empty());
    for (const std::string& n : names) EXPECT_EQ(n, "按钮索引");
    // Between paints the context is empty again.
    EXPECT_TRUE(hostTable().recordOfWindow(window)->element(bar.getIndex())->drawContext.names.empty());
}

TEST_F(ToolbarTest, HoverFadesInAndOutAndTheTipFollowsTheItem) {
    ToolbarElement bar;
    threeItems(bar);
    hover(centre(bar, 1));
    EXPECT_EQ(bar.hoverItem(), 1);
    EXPECT_EQ(shown(bar, 1), kHover);
    EXPECT_EQ(tipShown(bar), "one");

    // Moves the mouse without the longer wait, so that the very start of the fade can be seen:
    // item 1 is leaving its hover look while item 2 enters it.
    headless::mouseMove(centre(bar, 2));
    wait(1);
    EXPECT_EQ(bar.hoverItem(), 2);
    EXPECT_EQ(bar.pointedItem(), 2);
    // Both looks are on their way: neither is reached on the first frame.
    EXPECT_NE(shown(bar, 1), kNormal);
    EXPECT_NE(shown(bar, 1), kHover);
    EXPECT_NE(shown(bar, 2), kNormal);
    EXPECT_NE(shown(bar, 2), kHover);
    // Long enough for both fades to run out, after which each item must show its plain frame
    // colour exactly.
    wait(600);
    EXPECT_EQ(shown(bar, 1), kNormal);
    EXPECT_EQ(shown(bar, 2), kHover);
    // The single tool now covers item 2 with its text.
    hover({centre(bar, 2).x + 3, centre(bar, 2).y});
    EXPECT_EQ(tipShown(bar), "two");
    // This point is 100 down the host, below the toolbar, which ends at 50, so no item is under
    // it.
    hover({centre(bar, 1).x + 60, 100});
    EXPECT_EQ(tipShown(bar), "");

    leaveHost();
    wait(600);
    EXPECT_EQ(bar.hoverItem(), 0);
    EXPECT_EQ(shown(bar, 2), kNormal);
    EXPECT_EQ(tipShown(bar), "");
    // With both fades over the timer must be gone, not left running with nothing to animate.
    EXPECT_EQ(bar.animationTimer(), 0);

    // A hidden toolbar shows no tip where its item was.
    hover(centre(bar, 1));
    EXPECT_EQ(tipShown(bar), "one");
    bar.visible(0);
    // The mouse moves by two pixels within the item's old area, so a tool left behind would have
    // its chance to show "one" again.
    hover({centre(bar, 1).x + 2, centre(bar, 1).y});
    EXPECT_EQ(tipShown(bar), "");
}

TEST_F(ToolbarTest, LeavingAfterTheParentWindowChangedSizeRedrawsAtOnce) {
    const Hwnd owner = plainWindow({400, 300, 700, 500});
    HostWindow child;
    HostCreateArgs args;
    args.owner = owner;
    args.x = 0, args.y = 0, args.width = 200, args.height = 100;
    args.backgroundColor = 0x303030;
    const Hwnd w = child.create(args);
    ASSERT_TRUE(w);
    ToolbarElement bar;
    ToolbarCreateArgs place;
    place.left = 10, place.top = 10, place.width = 100, place.height = 40;
    ASSERT_GT(bar.create(w, looks(), place), 0);
    bar.addItem(1, fourLooks());
    pump();
    // The size of the host's parent is remembered by the toolbar: 700 - 400 = 300 wide and 500 -
    // 300 = 200 high.
    EXPECT_EQ(bar.hoverParentWidth(), 300);
    EXPECT_EQ(bar.hoverParentHeight(), 200);
    hover({30, 30});
    ASSERT_EQ(bar.hoverItem(), 1);

    // Only the width changes, from 300 to 350, and that is enough for the toolbar to take the
    // parent as resized.
    MoveWindow(owner, 400, 300, 350, 200, 1);
    // The leave message is sent straight to the element, so the pixel below is read without any
    // time for a fade.
    sendElementEvent(bar.getIndex(), w, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(bar.hoverItem(), 0);
    EXPECT_EQ(bar.findRunningAnimation(1), 0);  // no fade
    EXPECT_EQ(pixelOf(hostTable().recordOfWindow(w)->element(bar.getIndex())->bufferDc, 14, 20), kNormal);
}

TEST_F(ToolbarTest, PressShowsThePressedLookAndTheReleaseReportsTheItemUnderTheMouse) {
    ToolbarElement bar;
    const int index = threeItems(bar);
    // Item 3 is disabled so that a release over it can be tried; the hit test skips it and the
    // report says 0.
    bar.setItemDisabled(3);
    RecordingRoutine clicked(0, 3);
    bar.setItemClickHandler(clicked.handle);
    struct Row {
        const char* name;
        Point down, up;
        std::intptr_t reported;
    };
    // The item under the mouse at the release is what counts, not the pressed one. A release over
    // no item is still reported, with item 0.
    const Row rows[] = {
        {"press and release on item 1", centre(bar, 1), centre(bar, 1), 1},
        {"press on item 1, release on item 2", centre(bar, 1), centre(bar, 2), 2},
        {"release over the gap", centre(bar, 1), {39, 30}, 0},
        {"release over a disabled item", centre(bar, 2), centre(bar, 3), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row expects exactly one report, so the calls of the row before are cleared first.
        clicked.calls.clear();
        headless::mouseMove(row.down);
        headless::mouseDown(row.down);
        wait(1);
        const int pressed = bar.hitTest(row.down.x, row.down.y);
        EXPECT_EQ(bar.pressedItem(), pressed);
        EXPECT_EQ(shown(bar, pressed), kPressed);  // at once, no fade
        headless::mouseMove(row.up);
        headless::mouseUp(row.up);
        wait(1);
        // The handler gets the host window, the index of the toolbar and the item number.
        EXPECT_EQ(clicked.calls, (std::vector<std::vector<std::intptr_t>>{{window.raw(), index, row.reported}}));
        EXPECT_EQ(bar.pressedItem(), 0);
        if (row.reported != 0) {
            EXPECT_EQ(shown(bar, static_cast<int>(row.reported)), kHover);
        }
        wait(GetDoubleClickTime() + 100);  // the next press is no double click
    }
}

TEST_F(ToolbarTest, CheckModeKeepsOneItemSelected) {
    ToolbarElement bar;
    threeItems(bar, 1);
    headless::click(centre(bar, 3));
    // Waits for the fade to end, since the pressed and normal colours are compared exactly.
    wait(600);
    EXPECT_EQ(bar.isItemChecked(1), 0);
    EXPECT_EQ(bar.isItemChecked(2), 0);
    EXPECT_EQ(bar.isItemChecked(3), 1);
    EXPECT_EQ(shown(bar, 3), kPressed);
    headless::click(centre(bar, 1));
    wait(600);
    EXPECT_EQ(bar.isItemChecked(1), 1);
    EXPECT_EQ(bar.isItemChecked(3), 0);
    EXPECT_EQ(shown(bar, 3), kNormal);

    // Unchecking one exclusively checks all the others.
    EXPECT_EQ(bar.setItemChecked(2, 0, 1), 1);
    EXPECT_EQ(bar.isItemChecked(1), 1);
    EXPECT_EQ(bar.isItemChecked(2), 0);
    EXPECT_EQ(bar.isItemChecked(3), 1);
    // With a number just that item is unchecked; without one, as further down, all of them are. A
    // missing item answers 0.
    EXPECT_EQ(bar.uncheckItems(1), 1);
    EXPECT_EQ(bar.isItemChecked(1), 0);
    EXPECT_EQ(shown(bar, 1), kNormal);
    EXPECT_EQ(bar.uncheckItems(9), 0);
    EXPECT_EQ(bar.uncheckItems(), 1);
    EXPECT_EQ(bar.isItemChecked(3), 0);
    EXPECT_EQ(shown(bar, 3), kNormal);
    EXPECT_EQ(bar.setItemChecked(4, 1), 0);

    // Without check mode nothing is kept.
    ToolbarElement plain;
    ToolbarCreateArgs place;
    place.top = 100;
    plain.create(window, looks(), place);
    plain.addItem(1, fourLooks());
    // The item exists, so the 0 comes from check mode being off, and the item's own field stays 0
    // as well.
    EXPECT_EQ(plain.setItemChecked(1, 1), 0);
    EXPECT_EQ(plain.isItemChecked(1), 0);
    EXPECT_EQ(plain.uncheckItems(), 0);
    EXPECT_EQ(plain.item(1)->checked, 0);
}

TEST_F(ToolbarTest, ASnapshotHoldsEveryItemAtItsPlace) {
    ToolbarElement bar;
    threeItems(bar);
    ToolbarItemChange change;
    change.normalImage = 5;
    bar.setItem(3, change);
    const testing::PngPixels picture = testing::decodePng(bar.snapshot(nullptr, {}, {}, 1));
    ASSERT_EQ(picture.width, 100);
    ASSERT_EQ(picture.height, 40);
    EXPECT_EQ(picture.at(14, 20), kNormal);
    EXPECT_EQ(picture.at(44, 20), kNormal);
    // Item 3 starts at (60, 6) and its new frame is 20 x 16, so it covers 60 to 80 across and 6 to
    // 22 down; the point (74, 20) is still inside it.
    EXPECT_EQ(picture.at(74, 20), kOther);
    EXPECT_EQ(picture.alpha(29, 20), 0u);  // the gap
    EXPECT_EQ(bar.cachedBitmap(), std::string(1, '\0'));
}

TEST_F(ToolbarTest, DestroyReturnsTheToolbarToItsBuiltStateAndItsTipWindowGoesOnce) {
    ToolbarElement bar;
    threeItems(bar, 1);
    RecordingRoutine clicked(0, 3);
    bar.setItemClickHandler(clicked.handle);
    hover(centre(bar, 1));
    // The handle is copied before the teardown because the toolbar forgets it, and the test still
    // has to ask whether that window is gone.
    const Hwnd tip = bar.tooltip().getWindow();
    ASSERT_TRUE(IsWindow(tip));
    bar.destroyElement();
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_FALSE(bar.tooltip().getWindow());  // forgotten: never destroyed again
    EXPECT_EQ(bar.isCreated(), 0);
    EXPECT_EQ(bar.itemCount(), 0);
    EXPECT_EQ(bar.itemRect(1), Rect{});
    EXPECT_EQ(bar.imageList().frameCount(), 0);
    // The hovered, pointed and pressed items, the check mode and the spacing must all be back at
    // 0; they are compared as one sum.
    EXPECT_EQ(bar.hoverItem() + bar.pointedItem() + bar.pressedItem() + bar.checkMode() + bar.itemSpacing(), 0);
    EXPECT_EQ(bar.itemClickHandler(), 0);
    EXPECT_EQ(bar.animationTimer(), 0);

    // It can be made again, with a tip window of its own.
    ASSERT_GT(bar.create(window, looks()), 0);
    EXPECT_TRUE(IsWindow(bar.tooltip().getWindow()));
    EXPECT_NE(bar.tooltip().getWindow(), tip);
}

}  // namespace
}  // namespace sonivex
