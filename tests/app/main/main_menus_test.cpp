// The main menu's and the skin menu's commands on the whole main window, reached through
// the popup menus' item handler: the addresses handed to the browser (recorded by the
// trace seam), the main window brought back, the settings and about pages, the exit, and
// the skin colours with the colour dialog answered by the test.
#include "app/main/MainMenus.h"
#include "app/skin/PopupMenus.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/board/BoardCommands.h"
#include "app/windows/MiniWindow.h"
#include "app/main/Navigation.h"
#include "app/main/SkinColour.h"
#include "app/skin/SkinIcons.h"
#include "app/settings/StartupConfig.h"
#include "app/support/ColourAnswers.h"
#include "app/support/MainWindowScene.h"
#include "app/start/MainWindowEvents.h"
#include "platform/shell/dialogs.h"
#include "ui/draw/ColorMatrix.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::ColourAnswers;
using testing::MainWindowScene;

class MainMenusTest : public MainWindowScene {
protected:
    void SetUp() override {
        MainWindowScene::SetUp();
        if (HasFatalFailure()) return;
        setDialogProvider(&dialogs);
        ensureSettingsPanel();
        trace::clear();
    }
    void TearDown() override {
        setDialogProvider(nullptr);
        MainWindowScene::TearDown();
    }

    static void mainMenu(int position) { onMenuItem(popupMenu(MENU_MAIN).getWindow(), position); }
    static void skinMenu(int position) { onMenuItem(popupMenu(MENU_SKIN).getWindow(), position); }
    static std::vector<std::string> openedAddresses() { return trace::texts(trace::kOpenAddress); }
    bool miniWindowShown() const {
        const Hwnd mini = g().miniWindowFrame.getHwnd();
        return mini && IsWindowVisible(mini);
    }

    ColourAnswers dialogs;
};

TEST_F(MainMenusTest, TheLinkItemsOpenTheirAddressesAndTheSeparatorsNothing) {
    const StartupConfig& config = startupConfig();
    const std::string chat = "https://chat.sonivex.example/msgrd?v=3&uin=" + config.makerContact + "&site=qq&menu=yes";
    const struct {
        const char* name;
        int position;
        std::string helpUrl;
        std::vector<std::string> opened;
    } rows[] = {
        {"maker's site without a scheme", 1, "", {"http://" + config.makerSiteUrl}},
        {"help site without a scheme", 5, "", {"http://" + config.helpSiteUrl}},
        {"announced help address", 5, "https://help.example.org/v6", {"https://help.example.org/v6"}},
        {"feedback chat", 6, "", {chat}},
        {"first separator", 2, "", {}},
        {"second separator", 7, "", {}},
        {"no item", 0, "", {}},
        {"beyond the last item", 10, "", {}},
    };
    const int page = g().pageTabs[0].currentPage();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        g().values.helpUrl = row.helpUrl;
        trace::clear();
        mainMenu(row.position);
        pump();
        EXPECT_EQ(openedAddresses(), row.opened);
        EXPECT_TRUE(IsWindowVisible(form()));
        EXPECT_EQ(g().pageTabs[0].currentPage(), page);
        EXPECT_FALSE(miniWindowShown());
    }
}

// The click on the menu's first item reaches the command through the menu's own handler.
TEST_F(MainMenusTest, ClickingTheMakersItemOpensTheMakersSite) {
    PopupMenuElement& menu = popupMenu(MENU_MAIN);
    headless::mouseMove({400, 300});
    pump();
    menu.popup({}, {}, 1);
    pump();
    const Hwnd window = menu.getWindow();
    ASSERT_TRUE(IsWindowVisible(window));
    const Rect item = menu.itemRect(MAIN_MENU_MAKER_SITE);
    const Rect place = windowRect(window);
    const Point middle{place.left + (item.left + item.right) / 2, place.top + (item.top + item.bottom) / 2};
    headless::mouseMove(middle);
    pump();
    headless::click(middle);
    pump();
    EXPECT_EQ(openedAddresses(), std::vector<std::string>{"http://" + startupConfig().makerSiteUrl});
}

// "显示界面" from each state the main window can be in: it ends shown, not minimised, and
// never beside the mini window.
TEST_F(MainMenusTest, ShowWindowBringsTheMainWindowBackInPlaceOfTheMiniWindow) {
    const struct {
        const char* name;
        int show;  // how the main window is left before the command
        bool miniOpen;
    } rows[] = {
        {"hidden in the tray", SW_HIDE, false},
        {"minimised", SW_MINIMIZE, false},
        {"shown", SW_SHOW, false},
        {"hidden behind the mini window", SW_HIDE, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ShowWindow(form(), row.show);
        if (row.miniOpen) enterMiniMode();
        pump();
        ASSERT_EQ(miniWindowShown(), row.miniOpen);
        mainMenu(MAIN_MENU_SHOW_WINDOW);
        pump();
        EXPECT_TRUE(IsWindowVisible(form()));
        EXPECT_FALSE(IsIconic(form()));
        EXPECT_FALSE(miniWindowShown());
        EXPECT_FALSE(g().miniWindowFrame.isCreated()) << "the mini window is closed, not hidden";
    }
}

// "选项设置" and "关于我们" show the settings panel's two views with their navigation
// buttons checked, also from the mini window.
TEST_F(MainMenusTest, SettingsAndAboutShowTheirViewOfTheSettingsPanel) {
    const struct {
        const char* name;
        int position;
        int navButton;
        int panelPosition;  // 0: the top
    } rows[] = {
        {"settings", MAIN_MENU_SETTINGS, 4, 0},
        {"about", MAIN_MENU_ABOUT, 5, kSettingsPanelAboutView},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        restoreNavPage(3);
        ShowWindow(form(), SW_HIDE);
        enterMiniMode();
        pump();
        mainMenu(row.position);
        pump();
        EXPECT_TRUE(IsWindowVisible(form()));
        EXPECT_FALSE(g().miniWindowFrame.isCreated()) << "in place of the mini window";
        EXPECT_EQ(g().pageTabs[0].currentPage(), 5);
        for (int n = 1; n <= kNavButtonCount; ++n)
            EXPECT_EQ(g().navButtons[static_cast<std::size_t>(n - 1)].checked(), n == row.navButton ? 1 : 0) << n;
        EXPECT_EQ(g().mainPictures[11].visible(), 1) << "the footer band of the settings page";
        EXPECT_EQ(g().mainPictures[12].visible(), 0);
        const int position = g().settingsPanels[1].verticalPosition(0);
        if (row.panelPosition == 0) {
            EXPECT_LE(position, 1) << "-530 is held to the top";
        } else {
            EXPECT_EQ(position, row.panelPosition);
        }
    }
}

// "立即退出" saves what the exit saves and ends the process with code 0.
TEST_F(MainMenusTest, ExitNowSavesAndEndsTheProcessWithCodeZero) {
    const std::filesystem::path run(runDirectory());
    std::filesystem::remove(run / "datlieb1.dll");
    std::filesystem::remove(run / "datlieb2.dll");
    restoreNavPage(2);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        mainMenu(MAIN_MENU_EXIT);
        ::_exit(99);  // the command returned: no exit took place
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readSetting("dangqian", "zijia"), "2");
    EXPECT_EQ(readSetting("yinxiao", "mulu"), startupConfig().soundFolder);
    EXPECT_TRUE(std::filesystem::exists(run / "datlieb1.dll"));
    EXPECT_TRUE(std::filesystem::exists(run / "datlieb2.dll"));
}

// Each step of a sequence of skin choices: the keys, the colour, the checked item and the
// recoloured pictures. A cancelled dialog, also after an earlier custom colour, changes
// nothing at all.
TEST_F(MainMenusTest, SkinItemsWriteTheirKeysCheckTheirItemAndRecolour) {
    const ColorRef red(0x0000FF), green(0x00FF00);
    dialogs.answers = {red, std::nullopt, green, std::nullopt};
    const struct {
        const char* name;
        int position;
        const char* storedColour;
        const char* storedItem;
        ColorRef colour;
        int dialogsShown;
    } steps[] = {
        {"custom red", 2, "255", "2", red, 1},
        {"custom cancelled", 2, "255", "2", red, 2},
        {"default", 1, "15882309", "1", kDefaultSkinColour, 2},
        {"custom green", 2, "65280", "2", green, 3},
        {"default again", 1, "15882309", "1", kDefaultSkinColour, 3},
        {"custom cancelled after green", 2, "15882309", "1", kDefaultSkinColour, 4},
        {"no such item", 3, "15882309", "1", kDefaultSkinColour, 4},
    };
    // The navigation buttons are always in view: their pictures follow each pick at once.
    const SkinIconSource& home = kSkinIconSources[kFirstNavIcon];
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        skinMenu(step.position);
        pump();
        EXPECT_EQ(dialogs.shown, step.dialogsShown);
        EXPECT_EQ(readSetting("ysz", "zhi"), step.storedColour);
        EXPECT_EQ(readSetting("piflx", "zhi"), step.storedItem);
        EXPECT_EQ(appLook().skinColour, step.colour);
        const int item = std::string(step.storedItem) == "1" ? 1 : 2;
        EXPECT_EQ(popupMenu(MENU_SKIN).itemChecked(1), item == 1 ? 1 : 0);
        EXPECT_EQ(popupMenu(MENU_SKIN).itemChecked(2), item == 2 ? 1 : 0);
        if (!appAssetBytes(home.asset).empty()) {
            EXPECT_EQ(g().skinIcons[static_cast<std::size_t>(home.entry)],
                      tintedImageCopy(home.width, home.height, appAssetBytes(home.asset), step.colour, 1))
                << "the pictures are tinted in the colour chosen";
        }
    }
}

}  // namespace
}  // namespace sonivex
