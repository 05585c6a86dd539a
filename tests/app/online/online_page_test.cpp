// The online sounds page as the main window's build leaves it: the status line, the
// result list with its five columns, the pager and the two rules, and the page drawn with
// two result rows.
#include <gtest/gtest.h>

#include <string>

#include "app/frame/AppAssets.h"
#include "app/support/PagesScene.h"
#include "ui/draw/GdiImage.h"

namespace sonivex {
namespace {

using namespace platform;

// Checks the online page at three levels: the placement and settings the build leaves, the cell
// geometry once rows exist, and the pixels finally drawn. The tests share the global elements, and
// rows are put straight into the result list, so no search or network is involved. Tests that
// depend on the shown page switch to page 3 first, and those that measure or read pixels redraw
// and pump messages before looking.
class OnlinePageTest : public testing::PagesScene {
protected:
    static ListViewElement& results() { return globals().soundLists[1]; }
    // A result row as the search lists it: number, title, address, a progress cell and
    // three row buttons.
    static void addResult(int number, bool withButtons = true) {
        ItemArgs row;
        row.text = std::to_string(number);
        // The row has to exist before its cells can be set; the returned number addresses it in
        // the calls below. Its own text fills column 1, which is why the title goes to column 2.
        const int r = results().insertItem(row);
        CellChange title;
        title.column = 2, title.text = "掌声" + std::to_string(number);
        results().setCell(r, title);
        CellChange address;
        address.column = 3, address.text = "http://sounds.example/" + std::to_string(number) + ".mp3";
        results().setCell(r, address);
        ProgressStyleArgs progress;
        progress.width = 90, progress.height = 15;
        results().setProgressCellStyle(r, 4, progress);
        // Leaves column 5 empty, which the drawing test needs because it expects plain white
        // there.
        if (!withButtons) return;
        // The order matters: buttons are later looked up by position, 1 to 3.
        for (const char* caption : {"播放", "修改", "收藏"}) {
            CellButtonArgs button;
            button.text = caption;
            button.width = 20, button.height = 20;
            results().addCellButton(r, 5, button);
        }
    }
};

TEST_F(OnlinePageTest, EveryElementStandsInItsParentAtItsPlace) {
    AppGlobals& g = globals();
    const ElementBase* strip = &g.mainPictures[12];
    const ElementBase* page = &g.mainPictures[6];
    // Has to be read before showPage(3), which brings the strip into view.
    EXPECT_EQ(g.mainPictures[12].getVisibleFlag(), 0) << "the status strip shows with its page only";
    showPage(3);
    // Rectangles are left, top, right, bottom within the parent: the list at {10, 5, 570, 361} is
    // 560 wide and 356 high. The number buttons are 25 wide with gaps of 5, but their indices in
    // mainButtons are not consecutive (3, 4, 7, 9, 10, 15), so a page number cannot be turned into
    // an index by adding a constant.
    const testing::Placed rows[] = {
        {"status line", g.mainLabels[4], strip, {24, 10, 544, 34}, 1, "状态提示:准备就绪,可以输入关键词搜索"},
        {"hint icon", g.mainButtons[8], strip, {8, 14, 30, 36}, 1, ""},
        {"resultList", results(), page, {10, 5, 570, 361}, 1, {}},
        {"上一页", g.mainButtons[2], page, {110, 373, 170, 398}, 1, "上一页"},
        {"page 1", g.mainButtons[3], page, {175, 373, 200, 398}, 1, "1"},
        {"page 2", g.mainButtons[4], page, {205, 373, 230, 398}, 1, "2"},
        {"page 3", g.mainButtons[7], page, {235, 373, 260, 398}, 1, "3"},
        {"page 4", g.mainButtons[9], page, {265, 373, 290, 398}, 1, "4"},
        {"page 5", g.mainButtons[10], page, {295, 373, 320, 398}, 1, "5"},
        {"page 6", g.mainButtons[15], page, {325, 373, 350, 398}, 1, "6"},
        {"page chooser", g.mainCombos[1], page, {355, 373, 405, 398}, 1, {}},
        {"下一页", g.mainButtons[16], page, {410, 373, 470, 398}, 1, "下一页"},
        {"rule under the top bar", g.mainPictures[0], &g.mainPictures[2], {0, 63, 580, 64}, 1, {}},
        {"rule above the strips", g.mainPictures[14], nullptr, {70, 479, 650, 480}, 1, {}},
    };
    for (const testing::Placed& row : rows) testing::expectPlaced(row);
    EXPECT_EQ(g.mainButtons[8].tooltipText(), "");
}

// Reads what the build alone has set, so the page is not shown and no rows are added.
TEST_F(OnlinePageTest, ThePageChooserStartsEmpty) {
    const ComboBoxElement& chooser = globals().mainCombos[1];
    EXPECT_EQ(chooser.itemCount(), 0);
    EXPECT_EQ(chooser.maxListHeight(), 260);
    EXPECT_EQ(chooser.listOnly(), 1);
    EXPECT_EQ(chooser.getCaptionText(), "");
}

TEST_F(OnlinePageTest, PagerButtonsCarryTheirPictures) {
    AppGlobals& g = globals();
    // Sizes here are those of the picture files, not of the buttons: pager_button.png is 66 by 28,
    // while the button that carries it is 60 by 25.
    const struct {
        const char* file;
        const ButtonElement& button;
        int width, height;
    } faces[] = {{"status_hint.png", g.mainButtons[8], 16, 16},
                 {"pager_button.png", g.mainButtons[2], 66, 28},
                 {"page_number.gif", g.mainButtons[10], 28, 28},
                 {"pager_button.png", g.mainButtons[16], 66, 28}};
    for (const auto& face : faces) {
        SCOPED_TRACE(face.file);
        const ButtonStateImages images = face.button.getStateImages();
        EXPECT_EQ(images.normal, appAssetBytes(face.file));
        EXPECT_EQ(images.hover, images.normal);
        EXPECT_EQ(images.pressed, images.normal);
    }
    // A separate loop, because the skip ends the whole test at the first missing picture. The byte
    // comparisons above have by then run for all four buttons, and they also hold when a file is
    // empty.
    for (const auto& face : faces) {
        if (appAssetBytes(face.file).empty()) GTEST_SKIP() << face.file << " not drawn yet";
        GdiImage picture;
        ASSERT_EQ(picture.loadFromBytes(face.button.getStateImages().normal), 0);
        EXPECT_EQ(picture.width(), face.width) << face.file;
        EXPECT_EQ(picture.height(), face.height) << face.file;
    }
}

TEST_F(OnlinePageTest, TheResultListHasFiveColumnsAndNoHeader) {
    const struct {
        const char* header;
        int width;
    } columns[] = {{"音效序号", 40}, {"音效标题", 300}, {"音效地址", 0}, {"下载进度条", 105}, {"右侧附加钮", 110}};
    ASSERT_EQ(results().getColumnCount(), 5);
    // The list counts columns from 1 and the table from 0, hence c - 1.
    for (int c = 1; c <= 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(results().getColumnHeaderText(c), columns[c - 1].header);
        EXPECT_EQ(results().getColumnWidth(c), columns[c - 1].width);
    }
    const ListViewState& list = results().state();
    EXPECT_EQ(list.displayMode, kReportMode);
    EXPECT_EQ(list.rowHeight, 50);
    EXPECT_EQ(list.headerVisible, 0);
    EXPECT_EQ(list.headerHeight, 0);
    EXPECT_EQ(list.multiSelect, 0);
    EXPECT_EQ(list.backColour, 0xFFFFFF);
    EXPECT_EQ(list.gridColour, 0xC0C0C0);
    EXPECT_EQ(results().getItemCount(), 0);
}

// The address column never takes room, however wide the list is; the row buttons stay in
// the fifth column.
TEST_F(OnlinePageTest, TheAddressColumnNeverShows) {
    showPage(3);
    addResult(1);
    addResult(2);
    // 560 is the built width; 900 leaves 345 pixels beyond the columns' 555, none of which may go
    // to the address.
    for (int width : {560, 900}) {
        SCOPED_TRACE(width);
        results().width(width);
        results().redraw();
        // Lets the pending messages of the resize be handled before the cells are measured.
        pump();
        for (int row = 1; row <= 2; ++row) {
            const RectF title = results().getCellRect(row, 2);
            const RectF address = results().getCellRect(row, 3);
            const RectF progress = results().getCellRect(row, 4);
            const RectF buttons = results().getCellRect(row, 5);
            EXPECT_EQ(address.w, 0);
            EXPECT_EQ(progress.x, title.x + title.w) << "the progress cell follows the title";
            // Zero width hides the address but must not lose it; the text stays readable from the
            // cell.
            EXPECT_EQ(results().getCellText(row, 3), "http://sounds.example/" + std::to_string(row) + ".mp3");
            for (int b = 1; b <= 3; ++b) {
                // Takes the column before the row, the reverse of getCellRect.
                const Rect r = results().getCellButtonRect(5, row, b);
                EXPECT_GE(r.left, static_cast<int>(buttons.x)) << "button " << b;
                EXPECT_LE(r.right, static_cast<int>(buttons.x + buttons.w)) << "button " << b;
            }
        }
    }
}

TEST_F(OnlinePageTest, ThePageDrawsItsRulesAndRows) {
    showPage(3);
    // Rows without buttons, so that whatever appears over the last column can only be stray
    // drawing.
    addResult(1, false);
    addResult(2, false);
    results().redraw();
    pump();
    // Saved ahead of the checks, so the picture exists even when one of them fails.
    saveShot("online_page.png");
    EXPECT_EQ(shownPixel(300, 63), 0xECECECu) << "the rule under the top bar";
    EXPECT_EQ(shownPixel(300, 479), 0xECECECu) << "the rule above the bottom strips";
    EXPECT_EQ(shownPixel(300, 62), 0xFFFFFFu);
    // A grey grid line closes each row of 50 pixels; the list starts at (80, 69).
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row + 1);
        // Row 1 covers y 69 to 118 and its line is at 119; row 2 ends with the line at 169. The
        // pixel just above each line must still be white.
        EXPECT_EQ(shownPixel(300, 69 + 50 * row + 49), 0xFFFFFFu);
        const std::uint32_t line = shownPixel(300, 69 + 50 * row + 50);
        // Asks only for something darker than white, not for the exact grid colour 0xC0C0C0.
        EXPECT_LT(line & 0xFF, 0xFFu);
        EXPECT_EQ(line, shownPixel(500, 69 + 50 * row + 50)) << "grey all along";
    }
    // Right of the progress bar, over the last column, the address text of the hidden
    // column would run on: nothing is drawn there.
    for (int x = 80 + 340 + 99; x < 80 + 555; ++x) {
        for (int y = 69 + 20; y < 69 + 48; ++y) {
            // Stops at the first wrong pixel; the area has 116 * 28 = 3248 of them, and each could
            // otherwise report a failure.
            ASSERT_EQ(shownPixel(x, y), 0xFFFFFFu) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace sonivex
