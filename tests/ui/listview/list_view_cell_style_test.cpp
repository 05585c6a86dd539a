// The cell-button setters: which buttons a (column, item, button) choice reaches and
// what is repainted, the state images, the disabled and hidden states, docked roles and
// their bookkeeping when buttons go, and a busy item lock that keeps values unpainted.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ui/core/ItemLock.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/listview/list_view_cells_scene.h"

namespace sonivex::testing {
namespace {

// Each test starts from the same table and then calls one setter after another, checking the
// return value, the stored button records and, where it matters, the rows that reached the screen.
// presentedRows empties the record of presented areas as it reads it, so a bare call to it throws
// away earlier paints and the next call reports only what came in between. The setters name a
// button as column, item, button, while buttonAt and cell take the row first.
class ListViewCellStyleTest : public ListViewCellsScene {
protected:
    // Three rows with two buttons each in column 2, laid out.
    void makeButtons() {
        makeTable();
        for (int row = 1; row <= 3; ++row) {
            for (int b = 0; b < 2; ++b) {
                // quiet() turns the repaint off for the six adds. The first add in a cell fills
                // its blank slot and returns 1, the second returns 2, and a refusal would be -1.
                CellButtonArgs args = quiet();
                args.width = 30;
                ASSERT_GE(list.addCellButton(row, 2, args), 1);
            }
        }
        list.setCellButtonLayout(2, 0, 0, {}, {}, 1);  // side by side
        list.redraw();
        // Drains the paints of showing and laying out the table, so that a test begins with an
        // empty record.
        presentedRows();
    }
    std::vector<std::pair<int, int>> blueButtons() const {
        std::vector<std::pair<int, int>> out;
        for (int row = 1; row <= 3; ++row) {
            for (int b = 1; b <= 2; ++b) {
                // The buttons are added without a colour and start with the column's 0xFFFFFF, so
                // a match can only come from the setter under test.
                if (buttonAt(row, 2, b).fillColour == 0xFF0000) out.emplace_back(row, b);
            }
        }
        return out;
    }
    const std::string red = fixtures::solidPng(4, 4, 0xFFFF0000);
    const std::string blue = fixtures::solidPng(4, 4, 0xFF0000FF);
};

// One case: the arguments, the expected return value, the (row, button) pairs that must take the
// colour, and the rows that must be repainted.
struct Choice {
    const char* name;
    int column, item, button;
    int result;
    std::vector<std::pair<int, int>> changed;
    std::vector<int> repainted;
};

class ListViewButtonChoice : public ListViewCellStyleTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(ListViewButtonChoice, ReachesItsButtonsAndRepaintsTheirRows) {
    const Choice& c = GetParam();
    makeButtons();
    EXPECT_EQ(list.setCellButtonColours(c.column, c.item, c.button, 0xFF0000), c.result);
    EXPECT_EQ(blueButtons(), c.changed);
    EXPECT_EQ(presentedRows(), c.repainted);
}

// A 0 for item or button means all of them, but a single button needs its row: item 0 with button
// 3 is refused. The result tells whether the address was accepted, not whether something changed:
// button 9 of a two-button cell returns 1, yet colours and repaints nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, ListViewButtonChoice,
    ::testing::Values(Choice{"every_button", 2, 0, 0, 1, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}, {1, 2, 3}},
                      Choice{"one_row", 2, 2, 0, 1, {{2, 1}, {2, 2}}, {2}},
                      Choice{"one_button", 2, 2, 2, 1, {{2, 2}}, {2}},
                      Choice{"button_beyond_the_cell", 2, 2, 9, 1, {}, {}},
                      Choice{"column_0", 0, 2, 1, 0, {}, {}}, Choice{"column_beyond", 4, 2, 1, 0, {}, {}},
                      Choice{"button_without_its_row", 2, 0, 3, 0, {}, {}},
                      Choice{"row_beyond", 2, 9, 0, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewCellStyleTest, StateImagesNeedAFirstImageAndFillTheRest) {
    makeButtons();
    // The empty string stands where the first image belongs. The three good images after it do not
    // save the call, and the kind stays 0 as well.
    EXPECT_EQ(list.setCellButtonImages(2, 1, 1, 2, "", red, red, red), 0);
    EXPECT_EQ(buttonAt(1, 2, 1).kind, 0) << "nothing changed";
    // Only the first image is given here, so the other three states must fall back to it.
    EXPECT_EQ(list.setCellButtonImages(2, 1, 1, 2, red), 1);
    const ListViewCellButton& b = buttonAt(1, 2, 1);
    EXPECT_EQ(b.kind, 2);
    for (const std::string* image : {&b.normalImage, &b.hotImage, &b.pressedImage, &b.disabledImage}) {
        EXPECT_EQ(*image, red);
    }
    // Without a kind the images are not taken; the row is still repainted.
    presentedRows();
    EXPECT_EQ(list.setCellButtonImages(2, 1, 1, {}, blue, blue), 1);
    EXPECT_EQ(buttonAt(1, 2, 1).normalImage, red);
    EXPECT_EQ(presentedRows(), std::vector<int>{1});
}

// Row 3 carries the disabled checks, row 1 the hiding and row 2 the content, so one step does not
// disturb the next. The hot effect alone goes to all rows.
TEST_F(ListViewCellStyleTest, DisabledHiddenHotEffectAndContent) {
    makeButtons();
    CellButtonArgs withBadge = quiet();
    withBadge.badge = CellButtonBadge{};
    // A badge without a normal image is dropped when the button is added, and the badge query
    // would then answer -1 instead of 0 or 1.
    withBadge.badge->normalImage = red;
    ASSERT_EQ(list.addCellButton(3, 2, withBadge), 3);

    EXPECT_EQ(list.setCellButtonDisabled(2, 3, 3), 1);
    EXPECT_EQ(list.isCellButtonDisabled(2, 3, 3), 1);
    EXPECT_EQ(list.isCellButtonBadgeDisabled(2, 3, 3), 1) << "no value: the badge too";
    EXPECT_EQ(list.setCellButtonDisabled(2, 3, 3, 1), 1);
    EXPECT_EQ(list.isCellButtonBadgeDisabled(2, 3, 3), 0) << "a value without a badge value frees the badge";

    // Taken before the hiding and compared after a new layout. The buttons stand side by side, so
    // the second would shift if the layout left out the first.
    const platform::Rect second = list.getCellButtonRect(2, 1, 2);
    EXPECT_EQ(list.setCellButtonHidden(2, 1, 1), 1);
    EXPECT_EQ(buttonAt(1, 2, 1).hidden, 1);
    list.redraw();
    EXPECT_EQ(list.getCellButtonRect(2, 1, 2), second) << "a hidden button keeps its place";

    // Clears the paints of the hiding and the redraw; otherwise the empty check below would see
    // them.
    presentedRows();
    EXPECT_EQ(list.setCellButtonHotEffect(2, 0, 0, 0), 1);
    EXPECT_EQ(buttonAt(2, 2, 2).hotEffect, 0);
    EXPECT_TRUE(presentedRows().empty()) << "the hot effect never repaints";

    ASSERT_EQ(list.setCellButtonContent(2, 2, 1, std::string("播放"), red, 2), 1);
    const std::string grey = buttonAt(2, 2, 1).greyIcon;
    EXPECT_FALSE(grey.empty());
    // An omitted text keeps the old one, while an empty string given as the icon clears it. The
    // alignment is omitted too and stays 2.
    EXPECT_EQ(list.setCellButtonContent(2, 2, 1, {}, std::string()), 1);
    EXPECT_EQ(buttonAt(2, 2, 1).icon, "");
    EXPECT_EQ(buttonAt(2, 2, 1).greyIcon, grey) << "an empty icon keeps the grey copy";
    EXPECT_EQ(buttonAt(2, 2, 1).text, "播放");
    EXPECT_EQ(buttonAt(2, 2, 1).textAlign, 2);
}

// Placements 3 to 6 are docked roles. The cell's dockedButton field for a role holds the 1-based
// number of its button, or 0 when the role is free, and has to agree with that button's placement.
TEST_F(ListViewCellStyleTest, ADockedRoleGoesToTheFirstButtonOnly) {
    makeButtons();
    EXPECT_EQ(list.setCellButtonLayout(2, 1, 0, 3), 1);
    EXPECT_EQ(list.cell(1, 2)->dockedButton3, 1);
    EXPECT_EQ(buttonAt(1, 2, 1).placement, 3);
    EXPECT_EQ(buttonAt(1, 2, 2).placement, 0) << "the role was held by a laid-out button";
    EXPECT_EQ(list.dockedButton3Width(1, 1), 30);

    // Moving to another docked role frees the old one.
    ASSERT_EQ(list.setCellButtonLayout(2, 3, 1, 3), 1);
    ASSERT_EQ(list.setCellButtonLayout(2, 3, 1, 5), 1);
    EXPECT_EQ(list.cell(3, 2)->dockedButton5, 1);
    EXPECT_EQ(list.cell(3, 2)->dockedButton3, 0);

    // Another placement frees the role.
    ASSERT_EQ(list.setCellButtonLayout(2, 2, 2, 4), 1);
    ASSERT_EQ(list.cell(2, 2)->dockedButton4, 2);
    EXPECT_EQ(list.setCellButtonLayout(2, 2, 2, 1), 1);
    EXPECT_EQ(list.cell(2, 2)->dockedButton4, 0);
    EXPECT_EQ(buttonAt(2, 2, 2).placement, 1);

    // The holder's flow settings change for whole rows, not for a single button.
    const int gap = list.cell(3, 2)->buttonGap;
    // The call returns 1 although align 2 and gap 7 are not taken, so the test has to compare the
    // gap with the value saved before.
    EXPECT_EQ(list.setCellButtonLayout(2, 3, 1, {}, 2, {}, 7), 1);
    EXPECT_EQ(list.cell(3, 2)->buttonGap, gap);
    EXPECT_EQ(list.setCellButtonLayout(2, 3, 0, {}, 2, {}, 7), 1);
    EXPECT_EQ(list.cell(3, 2)->buttonGap, 7);
    EXPECT_EQ(list.cell(3, 2)->buttonAlign, 2);
}

TEST_F(ListViewCellStyleTest, DeletingButtonsKeepsTheDockedRolesOnTheirButtons) {
    makeButtons();
    CellButtonArgs third = quiet();
    // A width unlike the 30 of the others lets the role's width show which button holds it.
    third.width = 20;
    ASSERT_EQ(list.addCellButton(1, 2, third), 3);
    list.redraw();
    ASSERT_EQ(list.setCellButtonLayout(2, 1, 3, 6), 1);
    ASSERT_EQ(list.setCellButtonLayout(2, 1, 1, 3), 1);
    // Button 3 becomes button 2, so role 6 must change its number from 3 to 2, while role 3 stays
    // with button 1, which lies before the gap.
    EXPECT_EQ(list.deleteCellButton(2, 1, 2), 1);
    EXPECT_EQ(list.getCellButtonCount(2, 1), 2);
    EXPECT_EQ(list.cell(1, 2)->dockedButton6, 2) << "the third button moved down with its role";
    EXPECT_EQ(list.cell(1, 2)->dockedButton3, 1);
    EXPECT_EQ(list.dockedButton6Width(1, 1), 20);
    EXPECT_EQ(list.cell(1, 2)->buttonOffsets.size(), 2u);

    // Deleting the holder frees its role; the button that moves up to number 1 does not inherit
    // it.
    EXPECT_EQ(list.deleteCellButton(2, 1, 1), 1);
    EXPECT_EQ(list.cell(1, 2)->dockedButton3, 0);
    // Without a button number the call empties the cell. The count drops to 0, not to the 1 that
    // the blank slot of a fresh cell gives.
    EXPECT_EQ(list.deleteCellButton(2, 1), 1);
    EXPECT_EQ(list.getCellButtonCount(2, 1), 0);
    for (int role : {list.cell(1, 2)->dockedButton3, list.cell(1, 2)->dockedButton4, list.cell(1, 2)->dockedButton5,
                     list.cell(1, 2)->dockedButton6}) {
        EXPECT_EQ(role, 0);
    }
    EXPECT_EQ(list.deleteCellButton(2, 9), 0);
    EXPECT_EQ(list.deleteCellButton(4, 1), 0);
}

TEST_F(ListViewCellStyleTest, ABusyItemLockKeepsTheValuesButSkipsTheRepaint) {
    makeButtons();
    ItemLock lock;
    std::atomic<int> step{0};
    // The second thread takes the lock and keeps it until step is 2. The main thread waits for
    // step 1, so the lock is surely held when the list gets it.
    std::thread other([&] {
        lock.enter();
        step = 1;
        while (step != 2) std::this_thread::yield();
        lock.leave();
    });
    while (step != 1) std::this_thread::yield();
    list.setItemLock(&lock);
    // This call must return without waiting for the lock: the holder leaves only after step
    // becomes 2 further down, so a setter that blocked here would hang the test.
    EXPECT_EQ(list.setCellButtonColours(2, 2, 1, 0xFF0000), 1);
    EXPECT_EQ(buttonAt(2, 2, 1).fillColour, 0xFF0000);
    EXPECT_TRUE(presentedRows().empty());
    step = 2;
    // After the join the lock is certainly free, so the next setter can repaint its row.
    other.join();
    EXPECT_EQ(list.setCellButtonColours(2, 2, 1, 0x00FF00), 1);
    EXPECT_EQ(presentedRows(), std::vector<int>{2});
    // The list was given the address of a local object, so it has to let go of it before the test
    // returns.
    list.clearItemLock();
}

}  // namespace
}  // namespace sonivex::testing
