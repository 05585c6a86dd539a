// The main window's form events in the whole main window: the clicks on the program's
// tray icon and files dropped anywhere on the window.
#include <gtest/gtest.h>

#include "app/windows/TrayIcon.h"
#include "app/skin/PopupMenus.h"
#include "app/start/MainFormEvents.h"
#include "app/support/MainWindowScene.h"
#include "app/support/SoundBoardLists.h"

namespace sonivex {
namespace {

using namespace platform;
using namespace testing;

class MainFormEventsTest : public testing::MainWindowScene {
protected:
    // The last run left the default category current.
    void prepare() override { writeSetting("yinxia0", "fenlei", "1"); }
};

TEST_F(MainFormEventsTest, TheTrayIconShowsAndHidesTheWindowAndOpensTheMainMenu) {
    ASSERT_TRUE(IsWindowVisible(form()));
    headless::trayClick(kTrayLeftClick, form());
    pump();
    EXPECT_FALSE(IsWindowVisible(form())) << "a click hides the shown window";
    headless::trayClick(kTrayLeftClick, form());
    pump();
    EXPECT_TRUE(IsWindowVisible(form())) << "and shows the hidden one";

    const Point mouse{900, 700};
    headless::mouseMove(mouse);
    pump();
    headless::trayClick(kTrayRightClick, form());
    pump();
    const Hwnd menu = popupMenu(MENU_MAIN).getWindow();
    ASSERT_TRUE(IsWindowVisible(menu));
    const Rect r = windowRect(menu);
    EXPECT_LE(r.right, 1024) << "inside the work area";
    EXPECT_LE(r.bottom, 738);
    EXPECT_EQ(r.left, mouse.x - r.width()) << "to the left of the mouse at the screen's edge";
}

// Start-up leaves the default category current with the shipped sounds in it.
TEST_F(MainFormEventsTest, FilesDroppedAnywhereOnTheWindowJoinTheCurrentCategory) {
    ASSERT_EQ(g().values.currentCategory, 1);
    const int before = soundList().getItemCount();
    ASSERT_GT(before, 0);
    const std::string title = "默认音效(" + std::to_string(before + 1) + ")";
    const Rect r = windowRect(form());
    headless::dropFiles({r.left + 35, r.top + 400}, {"C:\\下载\\鼓声.MP3", "C:\\下载\\说明.txt"});
    pump();
    ASSERT_EQ(soundList().getItemCount(), before + 1) << "dropped on the left strip, far from the list";
    EXPECT_EQ(soundList().getCellTip(before + 1), "C:\\下载\\鼓声.MP3");
    EXPECT_EQ(soundStore().getItemCount(1), before + 1);
    EXPECT_EQ(categoryList().getCellText(1), title);
    EXPECT_EQ(soundStore().groupCaption(1), title);
}

}  // namespace
}  // namespace sonivex
