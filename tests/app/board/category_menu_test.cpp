// The category menu on the whole main window: a right click on a row of the category list
// marks that row, the one the menu's "本分类" means, as a right click on a tile marks the
// tile, while the menu and its command's question show; the board goes on showing the
// category it showed, which is the marked one again once the menu is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/board/LocalPage.h"
#include "app/main/Navigation.h"
#include "board_commands_scene.h"
#include "platform/backend/headless/Headless.h"

namespace sonivex {
namespace {

using namespace platform;

class CategoryMenuTest : public testing::BoardCommandsTest {
protected:
    // The middle of a row of the category list on the screen.
    Point middleOfRow(int row) { return middleOfItem(categories(), row); }
    // The rows of the list that are marked.
    static std::vector<int> markedRows() {
        std::vector<int> marked;
        for (int row = 1; row <= categories().getItemCount(); ++row)
            if (categories().isItemSelected(row)) marked.push_back(row);
        return marked;
    }
    // The list's pixels as the screen shows them.
    std::vector<std::uint32_t> listPixels() {
        std::vector<std::uint32_t> out;
        const Surface* picture = headless::shownPicture(g().mainFrame.getHwnd());
        if (!picture) return out;
        const Rect place = categories().getHostRect();
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x) out.push_back(picture->at(x, y));
        return out;
    }
    // What is left to run once the input has been taken has run: the timers due next (a
    // timer waits 10 ms at least).
    void settle() {
        pump();
        clock_->advance(10);
        pump();
    }
    void rightClickRow(int row) {
        const Point at = middleOfRow(row);
        headless::mouseMove(at);  // onto the row first, as a hand does
        pump();
        headless::click(at, 2);
        pump();
    }
};

TEST_F(CategoryMenuTest, TheRightClickedRowIsTheMarkedOne) {
    restoreNavPage(2);
    showCategoryList(true);
    addCategory("铃声", {{"叮", "/s/叮.mp3"}});
    addCategory("笑声", {{"哈哈", "/s/哈哈.mp3"}});
    showCategory(3);
    pump();
    ASSERT_EQ(markedRows(), std::vector<int>{3});
    // The list as it looks with the shown category's row marked, and with the second row
    // marked, the mouse away from it.
    const Point away = screenPoint(categories().getHostRect().right + 200, categories().getHostRect().bottom - 5);
    headless::mouseMove(away);
    pump();
    const std::vector<std::uint32_t> shownMarked = listPixels();
    categories().deselectAll();
    categories().selectItem(2);
    pump();
    const std::vector<std::uint32_t> secondMarked = listPixels();
    categories().deselectAll();
    categories().selectItem(3);
    pump();

    // Each way the menu can end with nothing done: closed by Esc or another window taking
    // over (without its closing handler, as for a box of the program), or 删除分类 chosen
    // as a click chooses it (the menu hides, then the command runs) and answered 否.
    std::vector<int> markedWhileAsked;
    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"Esc", [] { PostMessage(popupMenu(MENU_CATEGORY).getWindow(), WM_KEYUP, VK_ESCAPE, 0); }},
        {"closed", [] { popupMenu(MENU_CATEGORY).hide(1); }},
        {"删除分类, 否",
         [&] {
             after(20, [&] { markedWhileAsked = markedRows(); });
             answerQuestion(2);
             popupMenu(MENU_CATEGORY).hide();
             command(MENU_CATEGORY, 1);
             EXPECT_EQ(questions, std::vector<std::string>{"确定要删除本分类下所有音效吗？"});
             EXPECT_EQ(markedWhileAsked, std::vector<int>{2}) << "the mark left the row while the question asked";
         }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        rightClickRow(2);
        const PopupMenuElement* menu = builtPopupMenu(MENU_CATEGORY);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(IsWindowVisible(menu->getWindow())) << "no category menu";
        EXPECT_EQ(g().values.selectedCategoryRow, 2) << "the menu acts on another row";
        EXPECT_EQ(markedRows(), std::vector<int>{2}) << "the row the menu acts on is not the marked one";
        headless::mouseMove(away);
        pump();
        EXPECT_TRUE(listPixels() == secondMarked) << "the list does not show the row the menu acts on marked";
        EXPECT_EQ(g().values.currentCategory, 3) << "a right click changed the shown category";
        ending.end();
        settle();
        EXPECT_FALSE(IsWindowVisible(menu->getWindow())) << "the menu stayed";
        EXPECT_EQ(markedRows(), std::vector<int>{3}) << "the mark did not go back to the shown category";
        EXPECT_TRUE(listPixels() == shownMarked) << "the list does not show the shown category marked";
        EXPECT_EQ(g().values.currentCategory, 3);
        EXPECT_EQ(categoryTitles().size(), 3u);
    }

    // A right click on another row while the menu shows: the menu closes and opens again on
    // that row, which stays the marked one (what closed the first menu gives nothing back).
    rightClickRow(2);
    headless::mouseMove(middleOfRow(1));
    pump();
    popupMenu(MENU_CATEGORY).hide(1);
    headless::click(middleOfRow(1), 2);  // taken before what the hiding left to run after it
    pump();
    settle();
    EXPECT_TRUE(IsWindowVisible(popupMenu(MENU_CATEGORY).getWindow()));
    EXPECT_EQ(markedRows(), std::vector<int>{1}) << "the first menu's end took the mark from the second's row";
    popupMenu(MENU_CATEGORY).hide(1);
    settle();
    EXPECT_EQ(markedRows(), std::vector<int>{3});

    // 删除分类 answered 是: the marked row goes, and the shown category is marked again.
    rightClickRow(2);
    markedWhileAsked.clear();
    after(20, [&] { markedWhileAsked = markedRows(); });
    answerQuestion(1);
    popupMenu(MENU_CATEGORY).hide();
    command(MENU_CATEGORY, 1);
    pump();
    EXPECT_EQ(markedWhileAsked, std::vector<int>{2}) << "the mark left the row while the question asked";
    EXPECT_EQ(categoryTitles().size(), 2u);
    EXPECT_EQ(g().values.currentCategory, 2) << "the shown category moved up a row";
    EXPECT_EQ(markedRows(), std::vector<int>{2});
}

// The commands met one after the other as a user met them: 移动全部, 删除分类 from the list's
// empty part (refused: no row), 重命名 whose box lost the keyboard to another window, one
// asked again from the board while the first one's box waits, and ones whose box went off
// the screen (made an icon, or hidden, its window kept) before it was answered. Each command
// ends with the category on show marked alone and renames only its own row, and a click on
// another category then marks that one alone.
TEST_F(CategoryMenuTest, AfterEveryCommandAClickMarksOneRow) {
    restoreNavPage(2);
    showCategoryList(true);
    addCategory("铃声", {{"叮", "/s/叮.mp3"}});
    addCategory("笑声", {{"哈哈", "/s/哈哈.mp3"}});
    addCategory("掌声", {});
    showCategory(2);
    pump();
    HostWindow otherProgram;  // a window that takes the keyboard from the box
    const Hwnd other = otherProgram.create(Rect{700, 500, 800, 580}, "other", true, Hwnd());
    ASSERT_TRUE(other);
    const auto loseTheFocus = [&] { SetForegroundWindow(other); pump(); };
    const auto boxShows = [] { return IsWindowVisible(g().inputBoxFrame.getHwnd()) != 0; };
    const auto rename = [&](int row, std::function<void()> meanwhile = {}) {
        rightClickRow(row);
        popupMenu(MENU_CATEGORY).hide();
        if (meanwhile) after(30, meanwhile);
        command(MENU_CATEGORY, 4);
    };
    bool askedAgainWaited = false, secondReturned = false, waitedOnAHiddenBox = false;
    // What the test does should a command go on waiting on a box off the screen: it closes it.
    const auto closeTheBoxShouldTheCommandWait = [&] {
        after(2000, [&] {
            if (!IsWindow(g().inputBoxFrame.getHwnd())) return;
            waitedOnAHiddenBox = true;
            g().inputBoxFrame.closeNow();
        });
    };
    const struct {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> titles;  // the rows' titles afterwards
    } commands[] = {
        {"移动全部",
         [&] {
             rightClickRow(3);
             popupMenu(MENU_CATEGORY).hide();
             command(MENU_MOVE_ALL, 4);
         },
         {"铃声(1)", "笑声(空)", "掌声(1)"}},
        {"删除分类 from the empty part",
         [&] {
             const Rect place = categories().getHostRect();
             const Point empty = screenPoint(place.left + 20, place.bottom - 5);
             headless::mouseMove(empty);
             pump();
             headless::click(empty, 2);
             pump();
             answerQuestion(1);
             popupMenu(MENU_CATEGORY).hide();
             command(MENU_CATEGORY, 1);
         },
         {"铃声(1)", "笑声(空)", "掌声(1)"}},
        {"重命名, the box losing the keyboard",
         [&] {
             answerInput("新名", loseTheFocus);
             rename(3);
         },
         {"铃声(1)", "新名(空)", "掌声(1)"}},
        {"重命名 asked again while the first one's box waits",
         [&] {
             rename(4, [&] {
                 loseTheFocus();
                 // Should the second question wait on the box, the test answers it there.
                 after(2000, [&] {
                     if (secondReturned || !boxShows()) return;
                     askedAgainWaited = true;
                     g().inputBoxEdit.caption("三名");
                     clickIn(g().inputBoxFrame.getHwnd(), g().inputBoxButtons[0]);
                 });
                 rename(3);
                 secondReturned = true;
                 if (!boxShows()) askedAgainWaited = true;
                 // The first box answered once the second question is done with.
                 g().inputBoxEdit.caption("四名");
                 clickIn(g().inputBoxFrame.getHwnd(), g().inputBoxButtons[0]);
             });
         },
         {"铃声(1)", "新名(空)", "四名(1)"}},
        {"重命名 whose box was made an icon",
         [&] {
             rename(3, [&] {
                 ShowWindow(g().inputBoxFrame.getHwnd(), SW_MINIMIZE);
                 closeTheBoxShouldTheCommandWait();
             });
         },
         {"铃声(1)", "新名(空)", "四名(1)"}},
        {"重命名 whose box went off the screen",
         [&] {
             rename(3, [&] {
                 ShowWindow(g().inputBoxFrame.getHwnd(), SW_HIDE);
                 closeTheBoxShouldTheCommandWait();
             });
         },
         {"铃声(1)", "新名(空)", "四名(1)"}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        c.run();
        settle();
        std::vector<std::string> titles = categoryTitles();
        titles.erase(titles.begin());  // the default category's count is the shipped sounds'
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(markedRows(), std::vector<int>{g().values.currentCategory}) << "after the command";
    }
    EXPECT_FALSE(askedAgainWaited) << "the second question waited on the first one's box and took its answer";
    EXPECT_FALSE(waitedOnAHiddenBox) << "the command waited on a box that was gone from the screen";
    SetForegroundWindow(form());
    headless::click(middleOfRow(3));
    pump();
    settle();
    EXPECT_EQ(g().values.currentCategory, 3);
    EXPECT_EQ(markedRows(), std::vector<int>{3}) << "the click left another row marked";
    otherProgram.closeNow();
}

}  // namespace
}  // namespace sonivex
