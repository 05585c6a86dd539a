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

}  // namespace
}  // namespace sonivex
