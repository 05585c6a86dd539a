// The group list's life: construction, creation with its defaults, its scroll bar, tip
// window and expander images, a create that fails or comes twice, and the reset when the
// host lets the element go.
#include <gtest/gtest.h>

#include "platform/win/win.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/png_pixels.h"
#include "ui/grouplist/group_list_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

class GroupListCreateTest : public GroupListScene {};

TEST_F(GroupListCreateTest, ABuiltGroupListIsEmptyAndDetached) {
    GroupListElement fresh;
    EXPECT_EQ(fresh.getGroupCount(), 0);
    EXPECT_EQ(fresh.getColumnCount(), 0);
    for (int g : {-1, 0, 1, 5}) EXPECT_EQ(fresh.getItemCount(g), 0) << g;
    EXPECT_FALSE(fresh.state().hostWindow);
    EXPECT_EQ(fresh.state().hotButton, GroupListButtonRef{});
    EXPECT_EQ(fresh.state().pressedButton, GroupListButtonRef{});
    EXPECT_FALSE(fresh.tooltip().getWindow());
    EXPECT_FALSE(fresh.scrollBar().isCreated());
    // The initialiser empties a filled model and touches nothing else.
    fresh.insertGroup("a", 1, {}, 0);
    fresh.insertItem(1, {.text = "x", .redraw = 0});
    fresh.initGroupListElement();
    EXPECT_EQ(fresh.getGroupCount(), 0);
    EXPECT_EQ(fresh.item(1, 1), nullptr);
}

TEST_F(GroupListCreateTest, CreateTakesItsDefaults) {
    const int index = make();
    ASSERT_GT(index, 0);
    const GroupListState& s = list.state();
    EXPECT_EQ(getElementClassCode(window, index), CLASS_GROUP_LIST);
    EXPECT_EQ(s.hostWindow, window);
    EXPECT_EQ(list.getHostRect(), (Rect{kLeft, kTop, kLeft + 200, kTop + 100}));
    // The content area is inset by 3 on every side.
    EXPECT_EQ(s.contentLeft, 3);
    EXPECT_EQ(s.contentTop, 3);
    EXPECT_EQ(s.contentWidth, 194);
    EXPECT_EQ(s.contentHeight, 94);
    // A hidden 12-pixel bar along the right edge, with arrows of 15.
    VScrollBarElement& bar = list.scrollBar();
    EXPECT_EQ(bar.getLocalRect().left, 186);
    EXPECT_EQ(bar.getLocalRect().top, 2);
    EXPECT_EQ(bar.width(), 12);
    EXPECT_EQ(bar.height(), 96);
    EXPECT_EQ(bar.getArrowLength(), 15);
    EXPECT_EQ(bar.visible(), 0);
    EXPECT_EQ(s.scrollBarWidth, 12);
    EXPECT_EQ(s.groupHeaderHeight, 26);
    EXPECT_EQ(s.itemHeight, 26);
    EXPECT_EQ(s.drawOption, 1);
    EXPECT_EQ(s.secondaryTextColour, 0x808080);
    EXPECT_EQ(s.textColour, 0);
    EXPECT_EQ(s.selectedColour, 0xDDCA22);
    EXPECT_EQ(s.selectedAlpha, 120);
    EXPECT_EQ(s.hotColour, 0xDDCA22);
    EXPECT_EQ(s.hotAlpha, 60);
    EXPECT_EQ(s.fontFace, list.getFont().face);
    EXPECT_EQ(s.fontSize, list.getFont().size);
    EXPECT_NE(s.scrollThunk, 0);
    // One column that takes the column space: the 194-pixel row less 2.
    ASSERT_EQ(list.getColumnCount(), 1);
    EXPECT_EQ(list.column(1)->autoWidth, 1);
    EXPECT_EQ(list.column(1)->width, 192);
    EXPECT_TRUE(IsWindow(list.tooltip().getWindow()));
    EXPECT_EQ(list.tooltip().getToolCount(), 1);
}

TEST_F(GroupListCreateTest, CreateArgumentsReachTheirMembers) {
    GroupListCreateArgs args;
    args.width = 300;
    args.height = 150;
    args.groupHeaderHeight = 30;
    args.itemHeight = 20;
    args.secondaryTextColour = 0x123456;
    args.drawOption = 0;
    args.scrollBarWidth = 16;
    args.scrollBarArrows = 0;
    ASSERT_GT(make(args), 0);
    const GroupListState& s = list.state();
    EXPECT_EQ(s.contentWidth, 294);
    EXPECT_EQ(s.contentHeight, 144);
    EXPECT_EQ(s.groupHeaderHeight, 30);
    EXPECT_EQ(s.itemHeight, 20);
    EXPECT_EQ(s.secondaryTextColour, 0x123456);
    EXPECT_EQ(s.drawOption, 0);
    EXPECT_EQ(list.scrollBar().getLocalRect().left, 300 - 16 - 2);
    EXPECT_EQ(list.scrollBar().height(), 146);
    EXPECT_EQ(list.scrollBar().getArrowLength(), 0);
}

TEST_F(GroupListCreateTest, TheExpanderImagesAreTheChevronAndItsQuarterTurn) {
    ASSERT_GT(make(), 0);
    const std::string& chevron = uiLibrary().images.chevronDown;
    ASSERT_FALSE(chevron.empty());
    EXPECT_EQ(list.state().expandedImage, chevron);
    const PngPixels down = decodePng(chevron);
    const PngPixels turned = decodePng(list.state().collapsedImage);
    ASSERT_EQ(turned.width, down.height);
    ASSERT_EQ(turned.height, down.width);
    // Turned by 270 degrees clockwise: the down chevron points right.
    int differing = 0;
    for (int y = 0; y < turned.height; ++y) {
        for (int x = 0; x < turned.width; ++x) {
            EXPECT_EQ(turned.at(x, y), down.at(down.width - 1 - y, x)) << x << "," << y;
            differing += turned.at(x, y) != down.at(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 0);
}

TEST_F(GroupListCreateTest, ASecondCreateIsRefusedAndAFailedOneLeavesNothingBuilt) {
    // Not a host: refused, with no tip window or scroll bar, and a later create works.
    EXPECT_EQ(list.create(Hwnd()), 0);
    EXPECT_FALSE(list.state().hostWindow);
    EXPECT_FALSE(list.tooltip().getWindow());
    EXPECT_FALSE(list.scrollBar().isCreated());
    EXPECT_EQ(list.getColumnCount(), 0);
    const int index = make();
    ASSERT_GT(index, 0);
    list.insertGroup("kept", 1, {}, 0);
    GroupListCreateArgs other;
    other.width = 50;
    EXPECT_EQ(make(other), 0);
    EXPECT_EQ(list.getIndex(), index);
    EXPECT_EQ(list.width(), 200);
    EXPECT_EQ(list.getGroupCount(), 1);
}

TEST_F(GroupListCreateTest, TeardownResetsTheElementAndAllowsANewCreate) {
    ASSERT_GT(make(), 0);
    fill(2, 3);
    const Hwnd tip = list.tooltip().getWindow();
    send(list, WM_MOUSEMOVE, 0, over(1, 1));
    list.setClickHandler(99);
    list.setSeparatorLine(1, 0x123456, 200);
    list.setTextFont({.face = "微软雅黑", .size = 20, .glowColour = 0x10});
    list.animatedRowRepaint(1);
    const GroupListState before = list.state();
    list.destroyElement();
    const GroupListState& s = list.state();
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_FALSE(s.hostWindow);
    EXPECT_EQ(list.getGroupCount(), 0);
    EXPECT_EQ(list.getColumnCount(), 0);
    // Back to a list never created: handlers, indexes, colours and switches are 0 ...
    EXPECT_EQ(s.clickHandler, 0);
    EXPECT_EQ(s.scrollThunk, 0);
    EXPECT_EQ(s.hotGroup, 0);
    EXPECT_EQ(s.selectedColour, 0);
    EXPECT_EQ(s.groupHeaderHeight, 0);
    EXPECT_EQ(s.separatorShown, 0);
    EXPECT_EQ(s.separatorColour, 0);
    EXPECT_EQ(s.contentLeft, 0);
    EXPECT_TRUE(s.collapsedImage.empty());
    // ... but for the text style's defaults ...
    EXPECT_EQ(s.fontFace, "宋体");
    EXPECT_EQ(s.fontSize, 12);
    EXPECT_EQ(s.fontGlowColour, 0xFFFFFF);
    EXPECT_EQ(s.secondaryTextColour, 0x808080);
    EXPECT_EQ(s.separatorAlpha, 254);
    // ... and what sizes and scrolls the rows, with the scroll bar itself.
    EXPECT_EQ(s.contentWidth, before.contentWidth);
    EXPECT_EQ(s.contentHeight, before.contentHeight);
    EXPECT_EQ(s.scrollBarWidth, before.scrollBarWidth);
    EXPECT_EQ(s.layoutValid, before.layoutValid);
    EXPECT_EQ(s.animationMode, 1);
    ASSERT_GT(make(), 0);
    EXPECT_EQ(list.getColumnCount(), 1);
}

}  // namespace
}  // namespace sonivex::testing
