// A report of Chinese rows and an icon list on hosts of the program's own X11 back end,
// under an Xvfb the test starts itself: a row and a tile are selected and made hot the way
// the list view's input does it (the flag set, the row drawn alone), the pointer is moved
// over them with XTest, and the screen must show what the host composes from the list
// view's buffers. The screenshots are kept as PNGs in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/listview/ListViewElement.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/support/HostXvfbSuite.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

constexpr int kLeft = 100, kTop = 80, kWidth = 320, kHeight = 220;

class ListViewX11 : public testing::HostXvfbSuite {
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
        list.destroy();
        if (IsWindow(window)) DestroyWindow(window);
        freeUiLibrary();
        HostXvfbSuite::TearDown();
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
    void pointer(int x, int y) {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), kLeft + x, kTop + y, 0);
        XFlush(probe);
        int rounds = 0;
        pumpUntil([&] { return ++rounds > 20; });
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
    ListViewElement list;
};

TEST_F(ListViewX11, AReportOfChineseRowsShowsItsSelectedAndHotRows) {
    ASSERT_TRUE(window);
    ReportModeArgs args;
    args.left = 10, args.top = 10, args.width = 300, args.height = 200;
    args.firstColumnWidth = 160;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    ASSERT_GT(list.createReportMode(window, args), 0);
    list.setColumnHeader(1, "音效名称", {}, 0);
    ColumnArgs column;
    column.width = 120;
    column.headerText = "时长";
    list.insertColumn(column);
    const char* names[] = {"欢呼声", "掌声雷动", "笑声", "口哨", "鼓点", "惊讶"};
    for (const char* name : names) {
        ItemArgs row;
        row.text = name;
        row.redraw = 0;
        const int index = list.insertItem(row);
        list.itemRecord(index)->cells[0].text = std::to_string(index) + " 秒";
    }
    list.redraw();
    pointer(100, 90);
    list.selectItem(2);
    list.repaintRow(2);
    list.itemRecord(3)->hot = 1;
    list.repaintRow(3);
    expectScreenShowsTheComposition("list_view_report.png");
}

TEST_F(ListViewX11, AnIconListShowsItsSelectedAndHotTiles) {
    ASSERT_TRUE(window);
    ListModeArgs args;
    args.left = 10, args.top = 10, args.width = 300, args.height = 200;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    ASSERT_GT(list.createListMode(window, args), 0);
    for (const char* name : {"欢呼", "掌声", "笑声", "口哨", "鼓点", "惊讶"}) {
        ItemArgs tile;
        tile.text = name;
        tile.icon = fixtures::solidPng(40, 40, 0xFF2080D0);
        tile.redraw = 0;
        list.insertItem(tile);
    }
    list.redraw();
    pointer(60, 40);
    list.selectItem(1);
    list.repaintRow(1);
    list.itemRecord(2)->hot = 1;
    list.repaintRow(2);
    expectScreenShowsTheComposition("list_view_icons.png");
}

}  // namespace
}  // namespace sonivex
