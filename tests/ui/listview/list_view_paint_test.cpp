// Painting: the background and frame, the header cells, the looks of report rows and
// icon tiles, and single rows drawn alone into the kept buffer; read back from snapshots
// of the element (straight ARGB) or from its buffer.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend/headless/Headless.h"
#include "ui/core/png_pixels.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/draw/draw_test_support.h"
#include "ui/listview/list_view_scene.h"
#include "ui/listview/listview_paint_tools.h"

namespace sonivex::testing {
namespace {

class ListViewPaintTest : public ListViewScene {
protected:
    PngPixels shot() { return decodePng(list.snapshot(nullptr, {}, {}, 1)); }
    static int green(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
    static int red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
};

TEST(ListViewColour, AnOutlineBrighterThanItsFillStaysWithinTheAlphaRange) {
    struct Row {
        const char* name;
        int alpha;
        std::uint32_t argb;
    };
    // 0x00BBGGRR in, 0xAARRGGBB out; an alpha above 255 (a look's outline at +20) stays opaque.
    for (const Row row : {Row{"opaque", 255, 0xFF3322EEu}, Row{"look outline above 255", 275, 0xFF3322EEu},
                          Row{"below 0", -5, 0x003322EEu}, Row{"half", 128, 0x803322EEu}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(listColour(0xEE2233, row.alpha).value, row.argb);
    }
}

TEST_F(ListViewPaintTest, TheBackgroundAndTheFrame) {
    struct Row {
        const char* name;
        std::int32_t colour;
        int bordered;
        std::uint32_t inside;
    };
    // A black frame does not show on black, so the black row has none.
    for (const Row row : {Row{"green, framed", 0x00FF00, 1, 0xFF00FF00u}, Row{"green, no frame", 0x00FF00, 0, 0xFF00FF00u},
                          Row{"black is painted as (1, 0, 0)", 0, 0, 0xFF010000u}}) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        ListModeArgs args;
        args.width = 100;
        args.height = 50;
        args.backColour = row.colour;
        args.backAlpha = 255;
        args.bordered = row.bordered;
        ASSERT_GT(makeIcons(args), 0);
        const PngPixels png = shot();
        ASSERT_EQ(png.width, 100);
        EXPECT_EQ(png.at(50, 25), row.inside);
        for (const auto& [x, y] : {std::pair{0, 25}, std::pair{99, 25}, std::pair{50, 0}, std::pair{50, 49}}) {
            if (row.bordered != 0) {
                EXPECT_NE(png.at(x, y), row.inside) << x << "," << y;
            } else {
                EXPECT_EQ(png.at(x, y), row.inside) << x << "," << y;
            }
        }
        // The inner white line lightens the second ring only.
        if (row.bordered != 0) {
            EXPECT_GT(red(png.at(1, 25)), 0);
        }
    }
}

TEST_F(ListViewPaintTest, TheHeaderShadesDownAndSeparatesOnlySeveralColumns) {
    ReportModeArgs args;
    args.firstColumnWidth = 60;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    for (int columns : {1, 2}) {
        SCOPED_TRACE(columns);
        list.destroyElement();
        ASSERT_GT(makeReport(args), 0);
        if (columns == 2) addColumns({50});
        list.redraw();
        const PngPixels png = shot();
        // Header cell 1 spans x 1..60, y 1..20; its separator stands at x = 1 + 60 - 2.
        const std::uint32_t top = png.at(30, 2), bottom = png.at(30, 19);
        EXPECT_GT(red(top), red(bottom)) << "the accent thickens downwards";
        const bool separated = png.at(59, 10) != png.at(30, 10);
        EXPECT_EQ(separated, columns == 2);
    }
}

TEST_F(ListViewPaintTest, ReportRowsShowTheirHotAndSelectedLooks) {
    ReportModeArgs args;
    args.firstColumnWidth = 150;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    args.height = 140;
    ASSERT_GT(makeReport(args), 0);
    addRows(4);
    list.selectItem(2);
    list.itemRecord(3)->hot = 1;
    list.itemRecord(2)->hot = 1;  // a selected row shows only the selected look
    list.redraw();
    PngPixels png = shot();
    // Rows at y 21, 47, 73, 99; look inside each at x 140 (clear of the text).
    const std::uint32_t plain = png.at(140, 34), selected = png.at(140, 60), hot = png.at(140, 86);
    EXPECT_EQ(plain, 0xFFFFFFFFu);
    EXPECT_NE(selected, plain);
    EXPECT_NE(hot, plain);
    EXPECT_LT(red(selected), red(hot)) << "the selected look is the stronger";
    EXPECT_EQ(png.at(140, 112), plain);
    // Without hot tracking the hot row looks plain.
    list.destroyElement();
    args.hotTracking = 0;
    ASSERT_GT(makeReport(args), 0);
    addRows(4);
    list.itemRecord(3)->hot = 1;
    list.redraw();
    png = shot();
    EXPECT_EQ(png.at(140, 86), plain);
}

TEST_F(ListViewPaintTest, AHotTileShowsOverAnOpaqueIdleColourAndAHiddenMarkIsNotDrawn) {
    ListModeArgs args;
    args.width = 260;
    args.height = 100;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    ASSERT_GT(makeIcons(args), 0);
    for (int i = 0; i < 3; ++i) {
        ItemArgs tile;
        tile.text = "音效";
        tile.markImage0 = fixtures::solidPng(8, 8, 0xFFFF0000);
        tile.markOffset = {60, 4};
        tile.markVisible = i == 2 ? 1 : 0;
        tile.redraw = 0;
        list.insertItem(tile);
    }
    list.setTileColours(0x808080, 255, 0, 0);
    list.itemRecord(1)->hot = 1;
    list.redraw();
    const PngPixels png = shot();
    // Tiles at x 10, 88, 166, y 4; a point inside each clear of the caption.
    const std::uint32_t hot = png.at(20, 10), idle = png.at(98, 10);
    EXPECT_EQ(idle, 0xFF808080u);
    EXPECT_NE(hot, idle);
    // The mark at (tile + 60, 4 + 4): drawn only on the third tile.
    EXPECT_NE(png.at(88 + 62, 10), 0xFFFF0000u);
    EXPECT_EQ(png.at(166 + 62, 10), 0xFFFF0000u);
}

TEST_F(ListViewPaintTest, ARowDrawnAloneChangesOnlyItsPartOfTheBuffer) {
    ReportModeArgs args;
    args.firstColumnWidth = 150;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    ASSERT_GT(makeReport(args), 0);
    addRows(2);
    const int index = list.getIndex();
    const std::uint32_t before1 = bufferPixel(index, 140, 34), before2 = bufferPixel(index, 140, 60);
    list.selectItem(2);
    platform::ShowWindow(window, platform::SW_SHOWNOACTIVATE);
    pump();
    platform::headless::takePresentedAreas(window);
    list.repaintRow(2);
    EXPECT_EQ(bufferPixel(index, 140, 34), before1);
    EXPECT_NE(bufferPixel(index, 140, 60), before2);
    // Only the row reaches the screen, not the element.
    const std::vector<platform::Rect> shown = platform::headless::takePresentedAreas(window);
    ASSERT_FALSE(shown.empty());
    const auto covers = [&](int x, int y) {
        return std::any_of(shown.begin(), shown.end(), [&](const platform::Rect& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
    };
    EXPECT_TRUE(covers(kLeft + 140, kTop + 60));
    EXPECT_FALSE(covers(kLeft + 140, kTop + 34)) << "the row above was not drawn";
    // Rows that are not there draw nothing.
    list.repaintRow(0);
    list.repaintRow(9);
    // A header cell drawn alone: its caption appears, the rows stay.
    std::vector<std::uint32_t> header;
    for (int x = 2; x < 60; ++x) header.push_back(bufferPixel(index, x, 10));
    list.setColumnHeader(1, "名称");
    std::vector<std::uint32_t> after;
    for (int x = 2; x < 60; ++x) after.push_back(bufferPixel(index, x, 10));
    EXPECT_NE(after, header);
    EXPECT_EQ(bufferPixel(index, 140, 34), before1);
}

TEST_F(ListViewPaintTest, TheDrawHookSeesEachPieceUnderItsContext) {
    ReportModeArgs args;
    args.firstColumnWidth = 100;
    ASSERT_GT(makeReport(args), 0);
    addColumns({50});
    addRows(1);
    list.itemRecord(1)->cells[0].text = "cell";
    std::vector<std::string> names;
    const std::intptr_t hook = platform::RegisterCallable(
        [&](const std::intptr_t* a, int) -> std::intptr_t {
            if (a[HOOK_CONTEXT_NAMES] == 0) return 0;
            const std::string name = reinterpret_cast<const char*>(a[HOOK_CONTEXT_NAMES]);
            if (names.empty() || names.back() != name) names.push_back(name);
            return 0;
        },
        17);
    list.setDrawHook(static_cast<DrawHook>(hook), 1);
    list.redraw();
    list.setDrawHook(0, 0);
    platform::ReleaseCallable(hook);
    for (const char* expected : {"列索引", "表项索引|列索引", "表项索引"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), std::string(expected)), names.end()) << expected;
    }
    EXPECT_TRUE(list.record()->drawContext.names.empty());
}

// What the desktop shows in the vertical bar's gutter of a 200 x 100 report (rows 26,
// header 20): its track and thumb when the rows do not fit, whatever the bar mode, and
// the list's white when they do. A press on the bar's forward arrow scrolls the rows.
TEST_F(ListViewPaintTest, ARowsOverflowShowsTheVerticalBarOnTheDesktop) {
    struct Row {
        const char* name;
        int rows;
        int vScrollMode;
        bool barSeen;
    };
    for (const Row row : {Row{"rows fit", 3, 0, false}, Row{"rows do not fit", 8, 0, true},
                          Row{"rows do not fit, bar kept", 8, 1, true}}) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        ReportModeArgs args;
        args.firstColumnWidth = 150;
        args.backColour = 0xFFFFFF;
        args.backAlpha = 255;
        args.vScrollMode = row.vScrollMode;
        ASSERT_GT(makeReport(args), 0);
        addRows(row.rows);
        pump();
        const platform::Surface* shown = platform::headless::shownPicture(window);
        ASSERT_NE(shown, nullptr);
        const platform::Rect bar = list.vScrollBar().getHostRect();
        int marked = 0;
        for (int y = kTop + 20; y < kTop + 80; ++y) {
            for (int x = kLeft + 186; x < kLeft + 198; ++x) marked += (shown->at(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        }
        EXPECT_EQ(marked > 0, row.barSeen) << marked;
        if (!row.barSeen) continue;
        ASSERT_EQ(list.state().firstVisibleItem, 1);
        const platform::Point arrow{(bar.left + bar.right) / 2, bar.bottom - 5};
        platform::Rect frame;
        platform::GetWindowRect(window, &frame);
        // Apart from the case before's click, so that this one is no double click.
        clock_->advance(platform::GetDoubleClickTime() + 1);
        platform::headless::click({frame.left + arrow.x, frame.top + arrow.y});
        pump();
        EXPECT_GT(list.vScrollBar().position(), 1);
    }
}

TEST_F(ListViewPaintTest, GridLinesAreDrawnUnderAClearedContext) {
    struct Row {
        const char* name;
        int gridLines;
        bool lastCellHasProgress;
    };
    // A hook that tells pieces apart by their context must not take a grid line for part
    // of the row's last cell, whether or not that cell draws a progress bar.
    for (const Row row : {Row{"horizontal, plain last cell", 1, false}, Row{"vertical, plain last cell", 2, false},
                          Row{"both, plain last cell", 3, false}, Row{"both, progress in the last cell", 3, true}}) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        ReportModeArgs args;
        args.firstColumnWidth = 80;
        args.gridLines = row.gridLines;
        ASSERT_GT(makeReport(args), 0);
        addColumns({50, 50});
        addRows(1);
        for (ListViewCell& cell : list.itemRecord(1)->cells) cell.text = "cell";
        if (row.lastCellHasProgress) {
            ASSERT_EQ(list.setProgressCellStyle(1, 3, ProgressStyleArgs{}), 1);
        }
        std::vector<std::string> lineContexts;
        RecordingHook hook;
        hook.inspect = [&](const DrawHookArgs& a) {
            if (static_cast<DrawOp>(a[HOOK_OPCODE]) != DrawOp::DRAW_OP_LINE) return;
            const char* names = reinterpret_cast<const char*>(a[HOOK_CONTEXT_NAMES]);
            lineContexts.emplace_back(names ? names : "");
        };
        list.setDrawHook(hook.routine(), 1);
        // The row drawn alone: only its own lines, none of the header's.
        list.repaintRow(1);
        list.setDrawHook(0, 0);
        ASSERT_FALSE(lineContexts.empty());
        for (const std::string& names : lineContexts) EXPECT_EQ(names, "");
    }
}

TEST_F(ListViewPaintTest, APaintOrRowAskedForDuringAPaintIsNotNested) {
    ReportModeArgs args;
    args.firstColumnWidth = 100;
    ASSERT_GT(makeReport(args), 0);
    addRows(2);
    int depth = 0, deepest = 0, calls = 0;
    const std::intptr_t hook = platform::RegisterCallable(
        [&](const std::intptr_t*, int) -> std::intptr_t {
            ++depth;
            deepest = std::max(deepest, depth);
            if (calls++ == 0) {
                list.paint(9);
                list.repaintRow(1);
                list.repaintHeaderCell(1);
                list.redraw();
            }
            --depth;
            return 0;
        },
        17);
    list.setDrawHook(static_cast<DrawHook>(hook), 1);
    list.paint(9);
    list.setDrawHook(0, 0);
    platform::ReleaseCallable(hook);
    EXPECT_GT(calls, 1);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(list.state().paintBusy, 0);
    EXPECT_EQ(list.state().rowPaintBusy, 0);
}

}  // namespace
}  // namespace sonivex::testing
