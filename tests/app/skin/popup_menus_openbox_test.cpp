// The sound board's popup menus on the program's own X11 back end under openbox: a right
// click on the tile list opens the sound menu at the pointer, its last item opens the
// category submenu beside it. The menus are made by that first click. The screenshot is kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/main/MainWindow.h"
#include "app/board/SoundPlayback.h"
#include "app/support/SoundBoardLists.h"
#include "app/skin/PopupMenus.h"
#include "app/start/MainWindowEvents.h"
#include "platform/win/win.h"
#include "ui/containers/openbox_suite.h"

namespace sonivex {
namespace {

using namespace platform;
using namespace testing;

class PopupMenusOpenbox : public OpenboxSuite {
protected:
    void SetUp() override {
        startDesktop(10, 10, 0xFFFFFF);
        if (IsSkipped() || HasFailure()) return;
        appLook() = AppLook{};
        initGlobals();
        HostCreateArgs args;
        args.x = 50, args.y = 50, args.width = 650, args.height = 520;
        args.backgroundColor = 0xF4F4F4;
        form_ = globals().mainFrame.create(args);
        ASSERT_TRUE(form_);
        SetForegroundWindow(form_);
        ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == form_; }));
        buildSoundBoardLists(form_);
        pumpUntil([] { return false; }, 200);
    }
    void TearDown() override {
        if (globalsBuilt()) freeGlobals();
        appLook() = AppLook{};
        stopDesktop();
    }
    Point screenPoint(int x, int y) {
        Rect r;
        GetWindowRect(form_, &r);
        return {r.left + x, r.top + y};
    }

    Hwnd form_;
};

TEST_F(PopupMenusOpenbox, ARightClickOnATileOpensTheSoundMenuAndItsSubmenu) {
    // The board's own right-press handler fills the move submenu with the categories and
    // opens the sound menu at the pointer.
    bindSoundPlaybackEvents();
    ASSERT_EQ(builtPopupMenu(MENU_SOUND_ITEM), nullptr);
    const Point tile = screenPoint(140, 90);
    pointerTo(tile);
    press(3);
    ASSERT_TRUE(pumpUntil([&] {
        const PopupMenuElement* shown = builtPopupMenu(MENU_SOUND_ITEM);
        return shown && IsWindowVisible(shown->getWindow()) != 0;
    }));
    PopupMenuElement& soundMenu = popupMenu(MENU_SOUND_ITEM);
    PopupMenuElement& moveMenu = popupMenu(MENU_MOVE_SOUND);
    Rect menu;
    GetWindowRect(soundMenu.getWindow(), &menu);
    EXPECT_EQ(menu.left, tile.x);
    EXPECT_EQ(menu.top, tile.y);
    EXPECT_EQ(menu.width(), 150);
    ASSERT_EQ(moveMenu.itemCount(), categoryList().getItemCount());
    for (int row = 1; row <= moveMenu.itemCount(); ++row)
        EXPECT_EQ(moveMenu.itemRecord(row).text, categoryList().getCellText(row));

    const Rect last = soundMenu.itemRect(7);
    pointerTo({menu.left + (last.left + last.right) / 2, menu.top + (last.top + last.bottom) / 2});
    EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(moveMenu.getWindow()) != 0; })) << "移动音效到 opens its submenu";
    screenshot("popup_menus_openbox_sound_menu");
    Rect sub;
    GetWindowRect(moveMenu.getWindow(), &sub);
    EXPECT_GE(sub.left, menu.right - 10) << "beside the sound menu";
}

}  // namespace
}  // namespace sonivex
