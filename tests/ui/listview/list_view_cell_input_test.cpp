// Cell buttons, badges, the clickable row icon and state marks under the mouse, and the
// tips that follow the mouse over rows, tiles and buttons. The buttons are put into the
// row records directly and laid out by the list view's own layout.
#include <gtest/gtest.h>

#include "ui/controls/host_control_scene.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/listview/list_view_input_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

class ListViewCellInputTest : public ListViewInputScene {
protected:
    // A 20 x 18 button in column 2 of row 3, optionally with an 8 x 8 badge at its
    // top-right corner; laid out by a redraw.
    ListViewCellButton& addButton(bool badge = false) {
        ListViewCellButton& b = list.itemRecord(3)->cells[0].buttons.edit()[0];
        b.present = 1;
        b.width = 20;
        b.height = 18;
        b.tip = "播放";
        if (badge) {
            b.hasBadge = 1;
            b.badge.width = b.badge.height = 8;
            b.badge.tip = "收藏";
        }
        list.redraw();
        return b;
    }
    LPARAM onButton() const {
        const Rect r = list.item(3)->cells[0].buttonRects[0];
        return at(list, r.left + 3, r.bottom - 3);
    }
    LPARAM onBadge() const {
        const Rect r = list.item(3)->cells[0].buttons[0].badgeRect;
        return at(list, r.left + 4, r.top + 4);
    }
};

TEST_F(ListViewCellInputTest, AButtonIsHotUnderTheMouseAndPressedByAClick) {
    makeList();
    ListViewCellButton& button = addButton();
    list.setCellButtonHandler(journal.routine("button", 5));
    list.setItemClickHandler(journal.routine("item", 4));
    move(onButton());
    EXPECT_EQ(list.state().hotButton, (CellButtonRef{3, 2, 1, 0}));
    EXPECT_EQ(button.hot, 1);
    EXPECT_EQ(list.cursor(), uiLibrary().handCursor);
    move(onRow(3));
    EXPECT_EQ(button.hot, 0);
    EXPECT_NE(list.cursor(), uiLibrary().handCursor);

    move(onButton());
    send(list, WM_LBUTTONDOWN, MK_LBUTTON, onButton());
    EXPECT_EQ(button.pressed, 1);
    EXPECT_EQ(list.state().pressedButton, (CellButtonRef{3, 2, 1, 0}));
    send(list, WM_LBUTTONUP, 0, onButton());
    EXPECT_EQ(button.pressed, 0);
    EXPECT_EQ(list.state().pressedButton, CellButtonRef{});
    // A press on a button is the button's: the row is neither clicked nor selected.
    EXPECT_EQ(journal.entries, std::vector<std::string>{"button 3 2 1"});
    EXPECT_TRUE(list.selectedItems().empty());

    button.disabled = 1;
    click(onButton());
    EXPECT_EQ(journal.entries.size(), 1u) << "a disabled button called its handler";
    button.disabled = 0;
    button.hidden = 1;
    click(onButton());
    EXPECT_EQ(list.selectedItems(), std::vector<int>{3}) << "a hidden button kept the click";
}

TEST_F(ListViewCellInputTest, ABadgePressKeepsItsLookUntilTheNextReleaseOrLeave) {
    makeList();
    ListViewCellButton& button = addButton(true);
    list.setCellButtonHandler(journal.routine("button", 5));
    list.setCellButtonHandler2(journal.routine("badge", 5));
    move(onBadge());
    EXPECT_EQ(list.state().hotButton, (CellButtonRef{3, 2, 1, 1}));
    EXPECT_EQ(button.badgeHot, 1);
    send(list, WM_LBUTTONDOWN, MK_LBUTTON, onBadge());
    send(list, WM_LBUTTONUP, 0, onBadge());
    EXPECT_EQ(journal.entries, std::vector<std::string>{"badge 3 2 1"});
    EXPECT_EQ(button.badgePressed, 1);
    EXPECT_EQ(list.state().pressedButton, (CellButtonRef{3, 2, 1, 0}));
    send(list, WM_MOUSELEAVE);
    EXPECT_EQ(button.badgePressed, 0);
    EXPECT_EQ(list.state().pressedButton, CellButtonRef{});
    button.badgeDisabled = 1;
    click(onBadge());
    EXPECT_EQ(journal.entries.size(), 1u) << "a disabled badge called its handler";
}

TEST_F(ListViewCellInputTest, TheClickableIconTakesThePressInsteadOfTheRow) {
    makeList();
    list.setIconClickHandler(journal.routine("icon", 3));
    list.setItemClickHandler(journal.routine("item", 4));
    // The row painter notes where it drew the row's icon.
    ItemChange icon;
    icon.icon = fixtures::solidPng(16, 16, 0xFF2080D0);
    list.setItem(2, icon);
    list.redraw();
    const auto& r = list.item(2)->iconRect;
    ASSERT_LT(r[0], r[2]);
    const LPARAM onIcon = at(list, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    click(onIcon);
    EXPECT_EQ(journal.entries, std::vector<std::string>{"item 2 1"}) << "an icon that is not clickable";
    journal.entries.clear();
    ASSERT_EQ(list.setIconClickable(), 1);
    click(onIcon);
    EXPECT_EQ(journal.entries, std::vector<std::string>{"icon 2"});
    EXPECT_EQ(list.cursor(), uiLibrary().handCursor);
}

TEST_F(ListViewCellInputTest, AStateMarkIsHoveredPressedAndReleasedInIconLists) {
    ASSERT_GT(makeIcons(), 0);
    addRows(3);
    ListViewItem& tile = *list.itemRecord(2);
    tile.markSize = {10, 10};
    tile.markOffset = {4, 4};
    list.setMarkClickHandler(journal.routine("mark", 3));
    const RectF r = list.getItemRect(2);
    const LPARAM onMark = at(list, static_cast<int>(r.x) + 8, static_cast<int>(r.y) + 8);
    const LPARAM offMark = at(list, static_cast<int>(r.x) + 40, static_cast<int>(r.y) + 40);
    move(offMark);
    EXPECT_EQ(tile.markState, 0);
    move(onMark);
    EXPECT_EQ(tile.markState, 1);
    send(list, WM_LBUTTONDOWN, MK_LBUTTON, onMark);
    EXPECT_EQ(tile.markState, 2);
    EXPECT_EQ(journal.entries, std::vector<std::string>{"mark 2"});
    send(list, WM_LBUTTONUP, 0, onMark);
    EXPECT_EQ(tile.markState, 1);
}

// Tips on a shown host: a tile's data under the mouse, a report row's data on its own
// tool, and a cell button's tip over the button.
class ListViewTipTest : public HostControlScene {
protected:
    // Rows or tiles whose data texts are the tips.
    void addDataRows(std::initializer_list<const char*> tips) {
        for (const char* data : tips) {
            ItemArgs item;
            item.text = "t";
            item.data = data;
            list.insertItem(item);
        }
    }
    ListViewElement list;
};

TEST_F(ListViewTipTest, TipsReachTheRowsTilesAndButtonsUnderTheMouse) {
    ListModeArgs icons;
    icons.width = 280, icons.height = 180;
    ASSERT_GT(list.createListMode(window, icons), 0);
    addDataRows({"欢呼.mp3", "掌声.mp3"});
    const Hwnd tip = list.tooltip().getWindow();
    ASSERT_TRUE(IsWindow(tip));
    const RectF second = list.getItemRect(2);
    hover({list.getHostLeft() + static_cast<int>(second.x) + 30, list.getHostTop() + static_cast<int>(second.y) + 30});
    EXPECT_EQ(GetTooltipShownText(tip), "掌声.mp3");
    leaveHost();
    list.destroyElement();

    ReportModeArgs report;
    report.width = 280, report.height = 180, report.firstColumnWidth = 120;
    ASSERT_GT(list.createReportMode(window, report), 0);
    ColumnArgs column;
    column.width = 100;
    list.insertColumn(column);
    for (const char* data : {"一.mp3", "二.mp3", "三.mp3"}) {
        ItemArgs row;
        row.text = "r";
        row.data = data;
        list.insertItem(row);
    }
    ListViewCellButton& b = list.itemRecord(1)->cells[0].buttons.edit()[0];
    b.present = 1, b.width = 20, b.height = 18, b.tip = "播放";
    list.redraw();
    const Hwnd reportTip = list.tooltip().getWindow();
    const RectF row3 = list.getItemRect(3);
    hover({list.getHostLeft() + 30, list.getHostTop() + static_cast<int>(row3.y) + 10});
    EXPECT_EQ(GetTooltipShownText(reportTip), "三.mp3");
    leaveHost();
    const Rect button = list.item(1)->cells[0].buttonRects[0];
    hover({list.getHostLeft() + button.left + 5, list.getHostTop() + button.top + 5});
    EXPECT_EQ(GetTooltipShownText(reportTip), "播放");
    leaveHost();
}

// A row or tile that goes takes its tip with it: the tip shown over it goes at once, and
// the mouse resting on its place afterwards shows no tip of it.
TEST_F(ListViewTipTest, ADeletedRowsTipGoesWithIt) {
    struct Row {
        const char* name;
        bool report;
        int hovered;  // the row under the mouse, deleted while its tip shows
    };
    for (const Row row : {Row{"the last tile", false, 2}, Row{"a tile before another", false, 1},
                          Row{"a report row", true, 2}}) {
        SCOPED_TRACE(row.name);
        list.destroyElement();
        if (row.report) {
            ReportModeArgs report;
            report.width = 280, report.height = 180, report.firstColumnWidth = 220;
            ASSERT_GT(list.createReportMode(window, report), 0);
        } else {
            ListModeArgs icons;
            icons.width = 280, icons.height = 180;
            ASSERT_GT(list.createListMode(window, icons), 0);
        }
        addDataRows({"欢呼.mp3", "掌声.mp3"});
        const Hwnd tip = list.tooltip().getWindow();
        const RectF place = list.getItemRect(row.hovered);
        const Point spot{list.getHostLeft() + static_cast<int>(place.x) + 10,
                         list.getHostTop() + static_cast<int>(place.y) + 10};
        hover(spot);
        ASSERT_TRUE(IsWindowVisible(tip));
        const std::string deleted = GetTooltipShownText(tip);
        list.deleteItem(row.hovered);
        EXPECT_FALSE(IsWindowVisible(tip)) << "the tip shown over it";
        hover({spot.x + 1, spot.y});
        EXPECT_NE(GetTooltipShownText(tip), deleted) << "the tip over its place afterwards";
        leaveHost();
    }
}

}  // namespace
}  // namespace sonivex::testing
