// The board's dialogs (other programs' windows: zenity's) opened as a user opens them, from
// the board's own menu, its title bar's skin menu and its settings page, through the built
// program on a private X server: a board that ran before, and the way to each of its dialogs.
#pragma once

#include <fstream>

#include "app/core/SoundBoardFile.h"
#include "program_desktop.h"

namespace sonivex::launchtest {

class BoardDialogsDesktop : public ProgramDesktop {
protected:
    static constexpr int kLocalPage = 2;
    // The board's own menu ("添加音效" first) and the height of its items.
    static constexpr int kSoundListMenuItems = 5, kMenuItemHeight = 30;
    // The title bar's skin button; its menu's item that opens the colour dialog.
    static constexpr int kSkinButtonX = 544, kSkinButtonY = 16, kSkinMenuItems = 2, kCustomSkinItem = 2;
    // The settings page's button "浏览.." beside the download folder, inside the main window.
    static constexpr int kSettingsPage = 4, kBrowseFolderX = 554, kBrowseFolderY = 398;

    // A board that ran before with "窗口总在最前面" switched on (unless `onTop` is false), one
    // sound on its local page.
    void alwaysOnTopBoard(bool onTop = true) {
        const fs::path data = dataFolder();
        fs::create_directories(data);
        std::ofstream(data / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n"
                                          << (onTop ? "[chuangkou]\r\nzuiqian=zhen\r\n" : "");
        const SoundRecord tile{"one", (data / "one.mp3").string()};
        ASSERT_TRUE(writeSoundBoardFile((data / "datlieb1.dll").string(), {{"默认音效(0)", {}}, {"铃声(1)", {tile}}}));
    }
    // The client window titled `title` once it shows; 0 when none came within 20 s.
    ::Window dialogTitled(const std::string& title) {
        ::Window found = 0;
        sxtest::waitFor([&] { return viewable(found = x11test::windowTitled(dpy_, title)); }, 20000);
        return viewable(found) ? found : 0;
    }
    // Rests the pointer on item `item` of a menu of `count` items, so that the menu takes it
    // as hot, as a hand does, and clicks it.
    void chooseMenuItem(::Window menu, int item, int count) {
        const Box at = onScreen(menu);
        const int x = (at.left + at.right) / 2,
                  y = at.top + (at.height() - count * kMenuItemHeight) / 2 + (item - 1) * kMenuItemHeight +
                      kMenuItemHeight / 2;
        pointerTo(x - 10, y - 5);
        pause(300);
        EXPECT_TRUE(clickOn(menu, x, y)) << desktopState();
    }
    // Item `item` of the board's own menu, under a right click beside the board's one tile.
    void chooseSoundListItem(::Window main, const Box& at, int item) {
        const ::Window menu = rightClickMenu(main, at.left + 400, at.top + 380, kSoundListMenuItems * kMenuItemHeight);
        ASSERT_TRUE(menu) << "no menu under the right click; " << desktopState();
        chooseMenuItem(menu, item, kSoundListMenuItems);
    }

public:
    // The ways the dialogs open that the board's own menu does not: a row of boardDialogs().
    // "自定义皮肤" of the title bar's skin menu.
    void chooseCustomSkin(::Window main, const Box& at) {
        const ::Window menu =
            menuAt(main, at.left + kSkinButtonX, at.top + kSkinButtonY, kSkinMenuItems * kMenuItemHeight, 1);
        ASSERT_TRUE(menu) << "no skin menu; " << desktopState();
        chooseMenuItem(menu, kCustomSkinItem, kSkinMenuItems);
    }
    // The settings page's "浏览.." beside the download folder.
    void browseDownloadFolder(::Window main, const Box& at) {
        const std::vector<unsigned long> board = pageArea(at);
        clickNav(at, kSettingsPage);
        pointerTo(at.left + kNavCentreX, at.top + kPageBottom - 11);
        ASSERT_FALSE(settledPageWhen(at, [&] { return pageArea(at) != board; }).empty())
            << "the settings page never showed";
        ASSERT_TRUE(clickOn(main, at.left + kBrowseFolderX, at.top + kBrowseFolderY)) << desktopState();
    }

    // The dialog of a row opened from the board on its local page, its window once it shows
    // (0 when it did not).
    struct BoardDialog;
    ::Window openBoardDialog(const BoardDialog& row, ::Window main, const Box& at);
};

struct BoardDialogsDesktop::BoardDialog {
    const char* name;  // for the screenshots
    const char8_t* title;
    const char* kind;  // zenity's dialog
    void (BoardDialogsDesktop::*open)(::Window main, const Box& at);
    int item = 0;  // of the board's menu, for those opened from it
};

// Every dialog the board opens, in the order a test opens them on one board.
inline const std::vector<BoardDialogsDesktop::BoardDialog>& boardDialogs() {
    using Desk = BoardDialogsDesktop;
    static const std::vector<Desk::BoardDialog> dialogs = {
        {"add_sound", u8"请选择音效文件-支持多选和单选", "--file-selection", nullptr, 1},
        {"import_list", u8"打开", "--file-selection", nullptr, 4},
        {"export_list", u8"另存为", "--file-selection", nullptr, 5},
        {"skin_colour", u8"颜色", "--color-selection", &Desk::chooseCustomSkin},
        {"download_folder", u8"选择音效保存位置", "--file-selection", &Desk::browseDownloadFolder},
    };
    return dialogs;
}

inline ::Window BoardDialogsDesktop::openBoardDialog(const BoardDialog& row, ::Window main, const Box& at) {
    if (row.open) {
        (this->*row.open)(main, at);
    } else {
        chooseSoundListItem(main, at, row.item);
    }
    return HasFatalFailure() ? 0 : dialogTitled(reinterpret_cast<const char*>(row.title));
}

}  // namespace sonivex::launchtest
