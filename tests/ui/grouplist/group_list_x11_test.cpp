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
#include "ui/support/HostXvfbSuite.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

constexpr int kLeft = 100, kTop = 80, kWidth = 320, kHeight = 260;
constexpr int kListLeft = 10, kListTop = 10;

class GroupListX11 : public testing::HostXvfbSuite {
protected:
    void SetUp() override {
        HostXvfbSuite::SetUp();
        if (!x11Ready()) return;
        initUiLibrary();
        HostCreateArgs args;
        args.x = kLeft, args.y = kTop, args.width = kWidth, args.height = kHeight;
        args.backgroundColor = 0xF0F0F0;
        args.topmost = 1;
        window = host.create(args);
    }
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        freeUiLibrary();
        HostXvfbSuite::TearDown();
    }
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
    std::vector<std::uint32_t> composition() {
        const Hdc dc = renderChildren(window, RenderRequest{});
        const Surface* surface = dc ? GetDCSurface(dc) : nullptr;
        std::vector<std::uint32_t> pixels;
        if (surface && surface->width >= kWidth && surface->height >= kHeight)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) pixels.push_back(surface->row(y)[x] & 0xFFFFFF);
        if (dc) DeleteDC(dc);
        return pixels;
    }
    void settle() {
        int rounds = 0;
        pumpUntil([&] { return ++rounds > 20; });
    }
    // A left click at a point of the list, through the X server.
    void click(const GroupListElement& list, int x, int y) {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), kLeft + list.getHostLeft() + x, kTop + list.getHostTop() + y,
                             0);
        XTestFakeButtonEvent(probe, 1, True, 0);
        XTestFakeButtonEvent(probe, 1, False, 0);
        XFlush(probe);
        settle();
    }
    void clickHeader(const GroupListElement& list, int group) {
        const Rect& r = list.group(group)->headerRect;
        click(list, r.left + 60, (r.top + r.bottom) / 2);
    }
    // The screen matches the composition but for a few pixels (glyph edges that the two
    // paths may round apart); the screenshot is saved either way.
    void expectScreenShowsTheComposition(const char* name) {
        const std::vector<std::uint32_t> wanted = composition();
        ASSERT_EQ(wanted.size(), static_cast<std::size_t>(kWidth * kHeight));
        std::vector<std::uint32_t> shot;
        std::size_t differing = 0;
        pumpUntil([&] {
            shot = screenPixels(kLeft, kTop, kWidth, kHeight);
            if (shot.size() != wanted.size()) return false;
            differing = 0;
            for (std::size_t i = 0; i < shot.size(); ++i) differing += shot[i] != wanted[i] ? 1 : 0;
            return differing * 200 < shot.size();
        });
        savePixels(shot, kWidth, kHeight, name);
        EXPECT_LT(differing * 200, wanted.size()) << differing << " pixels differ";
    }

    HostWindow host;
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
