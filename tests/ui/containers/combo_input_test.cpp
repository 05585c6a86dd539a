// The combo box's field: the layout of icon, edit and button, the hit test, the mouse over
// the button, the mouse lock, and the picture (arrow, grey arrow, icon, caption).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "combo_scene.h"
#include "ui/draw/draw_fixtures.h"

namespace sonivex {
namespace {

using namespace platform;
using fixtures::solidPng;
using testing::ComboScene;

// The picture is judged from the owner window's composed surface, not from the element's own data.
// Points are given relative to the combo and moved by its host rectangle, so the helpers work
// wherever the field lies.
class ComboInput : public ComboScene {
protected:
    // The owner's composed pixel at a point of the combo box.
    std::uint32_t pixel(int x, int y) {
        // Each reading redraws the owner and handles its messages first, so a change made just
        // before is in the surface. The mask drops the top byte and leaves 0xRRGGBB.
        ownerHost.redraw();
        pump();
        const Surface* shown = GetWindowSurface(owner);
        EXPECT_NE(shown, nullptr);
        const Rect r = combo.getHostRect();
        return shown ? shown->at(r.left + x, r.top + y) & 0xFFFFFF : 0;
    }
    static int channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
    // Blue must exceed red by more than 40. Pure blue passes (255 against 0); white and every grey
    // fail, since their channels are equal.
    static bool bluish(std::uint32_t p) { return channel(p, 0) > channel(p, 16) + 40; }
    // Bluish pixels of one row of the button.
    int blueInRow(int y) {
        const Rect b = combo.buttonRect();
        int count = 0;
        // The right edge is included, as in the hit test: 102 to 117 are 16 columns.
        for (int x = b.left; x <= b.right; ++x) count += bluish(pixel(x, y)) ? 1 : 0;
        return count;
    }
    // The darkest channel over the edit rectangle (the ink of the caption).
    int darkestInEdit() {
        ownerHost.redraw();
        pump();
        const Surface* shown = GetWindowSurface(owner);
        const Rect e = combo.editRect(), r = combo.getHostRect();
        int least = 255;
        for (int y = e.top; y < e.bottom; ++y)
            for (int x = e.left; x < e.right; ++x) {
                const std::uint32_t p = shown->at(r.left + x, r.top + y);
                // The least of the three channels over all pixels. It stays at 255 for an empty
                // rectangle, and one dark pixel is enough to lower it.
                least = std::min({least, channel(p, 0), channel(p, 8), channel(p, 16)});
            }
        return least;
    }
};

TEST_F(ComboInput, TheFieldIsLaidOutFromTheBorderAndTheButton) {
    struct Row {
        const char* name;
        int width, height, buttonWidth;
        bool icon;
        Rect iconRect, editRect, buttonRect;
    };
    // The button's right edge lies 3 pixels inside the field and the edit ends 2 before the
    // button. The plain button is 15 x 16 and centred in height: (22 - 16) / 2 = 3, and (30 - 16)
    // / 2 = 7. An icon takes an 18-pixel square at the left and moves the edit's start from 2 to
    // 22.
    const Row rows[] = {
        {"the default field", 120, 22, 0, false, {}, {2, 2, 100, 20}, {102, 3, 117, 19}},
        {"resized to 200 x 30", 200, 30, 0, false, {}, {2, 2, 180, 28}, {182, 7, 197, 23}},
        {"an icon at the left", 120, 22, 0, true, {2, 2, 20, 20}, {22, 2, 100, 20}, {102, 3, 117, 19}},
        {"a wider skinned button", 120, 22, 20, false, {}, {2, 2, 96, 20}, {98, 1, 117, 21}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ComboBoxElement box;
        ComboCreateArgs args;
        args.buttonWidth = row.buttonWidth;
        if (row.icon) args.icon = solidPng(16, 16, 0xFFFF0000);
        ASSERT_GT(box.create(owner, args), 0);
        box.move({}, {}, row.width, row.height);  // a size change reaches the element as WM_SIZE
        EXPECT_EQ(box.iconRect(), row.iconRect);
        EXPECT_EQ(box.editRect(), row.editRect);
        EXPECT_EQ(box.buttonRect(), row.buttonRect);
        // The edit is an element of its own, so its rectangle must follow the layout the combo
        // worked out.
        EXPECT_EQ(box.edit().getLocalRect(), (Rect{row.editRect.left, row.editRect.top, row.editRect.right,
                                                   row.editRect.bottom}));
        box.destroyElement();
    }
}

TEST_F(ComboInput, HitTestTakesHostPointsAndEdgesCountInside) {
    make();
    const Rect r = combo.getHostRect();
    struct Row {
        int x, y, part;
    };
    // The button's corner (117, 19) still counts as inside and 118 does not. Without an icon its
    // rectangle is empty at the origin, and because edges count, the single point (0, 0) reports
    // the icon while (1, 0) reports nothing.
    const Row rows[] = {{102, 3, COMBO_PART_BUTTON}, {117, 19, COMBO_PART_BUTTON}, {118, 10, COMBO_PART_NONE},
                        {50, 10, COMBO_PART_NONE},   {0, 0, COMBO_PART_ICON},     {1, 0, COMBO_PART_NONE}};
    for (const Row& row : rows) {
        EXPECT_EQ(combo.hitTest(r.left + row.x, r.top + row.y), row.part) << row.x << "," << row.y;
    }
}

TEST_F(ComboInput, TheMouseMakesTheButtonHotAndALeaveClearsIt) {
    make({}, [] {
        ComboCreateArgs a;
        a.icon = solidPng(16, 16, 0xFFFF0000);
        return a;
    }());
    hoverAt(arrow());
    EXPECT_EQ(combo.hotPart(), COMBO_PART_BUTTON);
    EXPECT_EQ(combo.buttonHot(), 1);
    EXPECT_EQ(combo.mouseOver(), 1);
    hoverAt(at(50, 10));
    EXPECT_EQ(combo.hotPart(), COMBO_PART_NONE);
    EXPECT_EQ(combo.buttonHot(), 0);
    // Inside the icon's rectangle, 2 to 20 both ways. This leaves the icon as the hot part for the
    // leave checked next.
    hoverAt(at(8, 8));
    EXPECT_EQ(combo.hotPart(), COMBO_PART_ICON);
    hoverAt({100 + 400, 100 + 300});  // away over the owner
    EXPECT_EQ(combo.mouseOver(), 0);
    EXPECT_EQ(combo.hotPart(), COMBO_PART_ICON) << "a leave clears the button's hot part only";
    hoverAt(arrow());
    EXPECT_EQ(combo.buttonHot(), 1);
}

TEST_F(ComboInput, ALockedMouseOpensNothingButAReleaseStillClearsTheMark) {
    make({"a"});
    combo.hideDropDown();  // marks the list as just closed
    finishClose();
    ASSERT_EQ(combo.justClosed(), 1);
    combo.setMouseLocked(1);
    // The press is ignored under the lock, but the release that follows still clears the
    // just-closed mark.
    clickAt(arrow());
    EXPECT_EQ(combo.dropOpen(), 0);
    EXPECT_EQ(combo.buttonPressed(), 0);
    EXPECT_EQ(combo.justClosed(), 0);
    combo.setMouseLocked(0);
    // Long enough that the next click does not pair with the last one as a double click.
    settle(600);
    clickAt(arrow());
    EXPECT_EQ(combo.dropOpen(), 1);
}

TEST_F(ComboInput, TheArrowPointsDownAndUpWhileTheListIsOpen) {
    make({"a"});
    const Rect b = combo.buttonRect();
    // The 11 x 6 arrow sits centred in the 15 x 16 button: rows 8 to 13.
    const int top = b.top + 5, bottom = b.top + 10;
    EXPECT_GT(blueInRow(top), blueInRow(bottom)) << "down: wide at the top";
    // The lower row still belongs to the arrow, so the comparison above is between its wide side
    // and its tip, not against empty background.
    EXPECT_GT(blueInRow(bottom), 0);
    combo.showDropDown();
    pump();
    // Paints the combo itself in its open state; `blueInRow` only redraws the owner and reads the
    // result.
    combo.paint(9);
    EXPECT_LT(blueInRow(top), blueInRow(bottom)) << "open: wide at the bottom";
}

TEST_F(ComboInput, ADisabledFieldDrawsTheGreyArrowAndGreyCaption) {
    ComboCreateArgs args;
    // With no edit in a list-only box, the caption measured below is the one the field draws
    // itself.
    args.listOnly = 1;
    args.text = "选项";
    make({}, args);
    EXPECT_LT(darkestInEdit(), 0x40) << "black caption";
    EXPECT_TRUE(combo.greyArrow().empty());
    combo.disabled(1);
    combo.paint(9);
    EXPECT_FALSE(combo.greyArrow().empty()) << "made on the first disabled paint";
    const Rect b = combo.buttonRect();
    EXPECT_EQ(blueInRow(b.top + 5), 0);
    const int ink = darkestInEdit();
    // This is the darkest channel found, so a value of 0x60 or more means no black text is left,
    // and one below 0xC0 means the caption is still drawn.
    EXPECT_GE(ink, 0x60);
    EXPECT_LT(ink, 0xC0);
}

TEST_F(ComboInput, AWideIconIsDrawnSquareInItsRectangle) {
    ComboCreateArgs args;
    args.icon = solidPng(48, 32, 0xFFFF0000);
    make({}, args);
    ASSERT_EQ(combo.iconRect(), (Rect{2, 2, 20, 20}));
    // The rectangle's first and last inner pixels are red and the ones just past its right and
    // bottom edges are not: a 48 x 32 picture fills the 18 x 18 square and no more.
    EXPECT_EQ(pixel(2, 2), 0xFF0000u);
    EXPECT_EQ(pixel(19, 19), 0xFF0000u);
    EXPECT_NE(pixel(20, 10), 0xFF0000u);
    EXPECT_NE(pixel(10, 20), 0xFF0000u);
}

}  // namespace
}  // namespace sonivex
