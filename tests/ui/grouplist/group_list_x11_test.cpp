// A group list of Chinese sound categories on a host of the program's own X11 back end,
// under an Xvfb the test starts itself: XTest clicks on the headers expand and collapse
// the groups, in the list look and in the tile look, and the screen must show what the
// host composes from the group list's buffers. The screenshots are kept as PNGs in the
// build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/grouplist/GroupListElement.h"
#include "ui/support/HostX11Scene.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

constexpr int kListLeft = 10, kListTop = 10;

class GroupListX11 : public testing::HostX11Scene {
protected:
    GroupListX11() : HostX11Scene(320, 260) {}
    // Three categories of sounds, the first expanded.
    void fill(GroupListElement& list) {
        const char* groups[] = {"常用音效", "搞笑", "掌声欢呼"};
        const char* sounds[] = {"欢呼声", "掌声雷动", "笑声"};
        const std::string icon = fixtures::solidPng(16, 16, 0xFF2080E0);
        for (int g = 0; g < 3; ++g) {
            list.insertGroup(groups[g], g == 0 ? 1 : 0, {}, 0);
            for (const char* sound : sounds) {
                list.insertItem(g + 1, {.text = sound, .image = icon, .dataText = "C:\\音效\\a.mp3", .redraw = 0});
            }
        }
        list.redraw();
    }
    // A left click at a point of the list, through the X server.
    void click(const GroupListElement& list, int x, int y) { clickAt(list.getHostLeft() + x, list.getHostTop() + y); }
    void clickHeader(const GroupListElement& list, int group) {
        const Rect& r = list.group(group)->headerRect;
        click(list, r.left + 60, (r.top + r.bottom) / 2);
    }
};

TEST_F(GroupListX11, ClicksOnChineseHeadersExpandAndCollapseTheirGroups) {
    ASSERT_TRUE(window);
    GroupListElement list;
    ASSERT_GT(list.create(window, {.left = kListLeft, .top = kListTop, .width = 300, .height = 240, .colour1 = 0xFFFFFF,
                                   .colour2 = 255}),
              0);
    fill(list);
    settle();
    clickHeader(list, 2);
    EXPECT_EQ(list.group(2)->expanded, 1);
    EXPECT_EQ(list.state().selectedGroup, 2);
    clickHeader(list, 1);
    EXPECT_EQ(list.group(1)->expanded, 0);
    // A press on an item selects it.
    const Rect& item = list.item(2, 2)->itemRect;
    click(list, item.left + 60, (item.top + item.bottom) / 2);
    EXPECT_EQ(list.state().selectedGroup, 2);
    EXPECT_EQ(list.state().selectedItem, 2);
    expectScreenShowsTheComposition("group_list_rows.png");
}

TEST_F(GroupListX11, TheTileLookExpandsByClicksToo) {
    ASSERT_TRUE(window);
    GroupListElement list;
    ASSERT_GT(list.create(window, {.left = kListLeft, .top = kListTop, .width = 300, .height = 240, .itemHeight = 56,
                                   .colour1 = 0xFFFFFF, .colour2 = 255, .painterWord = 1}),
              0);
    fill(list);
    settle();
    clickHeader(list, 1);
    EXPECT_EQ(list.group(1)->expanded, 0);
    clickHeader(list, 3);
    EXPECT_EQ(list.group(3)->expanded, 1);
    const Rect& tile = list.item(3, 1)->itemRect;
    click(list, (tile.left + tile.right) / 2, (tile.top + tile.bottom) / 2);
    EXPECT_EQ(list.state().selectedItem, 1);
    expectScreenShowsTheComposition("group_list_tiles.png");
}

}  // namespace
}  // namespace sonivex
