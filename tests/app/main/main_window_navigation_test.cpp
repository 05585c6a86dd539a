// Moving about the main window: the navigation buttons' pages, footer bands and the page
// remembered in the settings file; the title bar's commands and the exit they lead to.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "app/core/ProgramEntry.h"
#include "app/skin/PopupMenus.h"
#include "app/frame/AppAssets.h"
#include "app/main/Navigation.h"
#include "app/windows/ExitSave.h"
#include "app/settings/StartupConfig.h"
#include "app/main/MainWindow.h"
#include "app/support/MainWindowScene.h"
#include "app/start/MainWindowEvents.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::MainWindowScene;

// The main window with what navigation works on: where the screens that own the navigation
// buttons, the footer bands, the settings panel and the skin menu have not built them yet,
// stand-ins of the same kind take their places.
class NavigationTest : public MainWindowScene {
protected:
    void SetUp() override {
        MainWindowScene::SetUp();
        if (HasFatalFailure()) return;
        for (int n = 0; n < kNavButtonCount; ++n) {
            RadioButtonElement& button = g().navButtons[static_cast<std::size_t>(n)];
            if (button.isCreated()) continue;
            RadioCommonArgs args;
            args.host = form();
            args.top = 85 + 65 * n;
            args.width = 70;
            args.height = 50;
            button.createStandard(args);
        }
        for (int band : kFooterBands) {
            PictureElement& picture = g().mainPictures[static_cast<std::size_t>(band)];
            if (picture.isCreated()) continue;
            PictureCreateArgs args;
            args.left = 70, args.top = 480, args.width = 580, args.height = 40;
            picture.create(form(), args);
        }
        ensureSettingsPanel();
        bindMainWindowEvents();
        pump();
    }
};

struct NavCase {
    const char* name;
    int button;
    int page;
    int footerBand;
    int panelPosition;  // -1: not checked, 0: the top
};

class NavigationButtons : public NavigationTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(NavigationButtons, AButtonShowsItsPageAndBandAndIsRemembered) {
    const NavCase& row = GetParam();
    // Start from another page, so that every row changes something.
    const int other = row.button == 3 ? 2 : 3;
    clickElement(g().navButtons[static_cast<std::size_t>(other - 1)]);
    ASSERT_EQ(readSetting("daohan", "weizhi"), std::to_string(other));

    clickElement(g().navButtons[static_cast<std::size_t>(row.button - 1)]);
    EXPECT_EQ(g().pageTabs[0].currentPage(), row.page);
    for (int band : kFooterBands)
        EXPECT_EQ(g().mainPictures[static_cast<std::size_t>(band)].visible(), band == row.footerBand ? 1 : 0)
            << "footer band " << band;
    for (int n = 1; n <= kNavButtonCount; ++n)
        EXPECT_EQ(g().navButtons[static_cast<std::size_t>(n - 1)].checked(), n == row.button ? 1 : 0) << "button " << n;
    EXPECT_EQ(readSetting("daohan", "weizhi"), std::to_string(row.button));
    if (row.panelPosition == 0) {
        EXPECT_LE(g().settingsPanels[1].verticalPosition(0), 1) << "the top: the bar's first position";
    } else if (row.panelPosition > 0) {
        EXPECT_EQ(g().settingsPanels[1].verticalPosition(0), row.panelPosition);
    }
}

const NavCase kNavCases[] = {
    {"Home", 1, 1, 11, -1},
    {"LocalSounds", 2, 2, 4, -1},
    {"OnlineSounds", 3, 3, 12, -1},
    {"SettingsAtTheTop", 4, 5, 11, 0},
    {"About", 5, 5, 11, 601},
};
INSTANTIATE_TEST_SUITE_P(Nav, NavigationButtons, ::testing::ValuesIn(kNavCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, AnIndexOfNoNavigationButtonChangesNothing) {
    const int page = g().pageTabs[0].currentPage();
    onSettingsChanged(form(), 0);
    onSettingsChanged(form(), g().mainPictures[1].getIndex());
    EXPECT_EQ(g().pageTabs[0].currentPage(), page);
    EXPECT_EQ(readSetting("daohan", "weizhi"), "");
}

TEST_F(NavigationTest, TheRestoreChecksTheButtonOfTheSavedPage) {
    restoreNavPage(5);
    EXPECT_EQ(g().navButtons[4].checked(), 1);
    EXPECT_EQ(g().navButtons[0].checked(), 0);
    EXPECT_EQ(g().pageTabs[0].currentPage(), 5);
    EXPECT_EQ(g().settingsPanels[1].verticalPosition(0), 601);
    EXPECT_EQ(readSetting("daohan", "weizhi"), "") << "a restore writes nothing back";
    restoreNavPage(0);
    restoreNavPage(6);
    EXPECT_EQ(g().pageTabs[0].currentPage(), 5) << "numbers outside 1..5 are ignored";
}

TEST_F(NavigationTest, TheSeparatorAndUnknownItemsDoNothingAndMinimiseMinimises) {
    for (int item : {0, 2, 6}) {
        onTitleBarCommand(form(), g().titleBarToolbar.getIndex(), item);
        pump();
        EXPECT_TRUE(IsWindowVisible(form())) << "item " << item;
        EXPECT_FALSE(IsIconic(form())) << "item " << item;
    }
    onTitleBarCommand(form(), g().titleBarToolbar.getIndex(), 4);
    pump();
    EXPECT_TRUE(IsIconic(form()));
}

TEST_F(NavigationTest, TheSkinItemPopsTheSkinMenuUpAtTheMouse) {
    headless::mouseMove(screenPoint(480, 20));
    pump();
    onTitleBarCommand(form(), g().titleBarToolbar.getIndex(), 1);
    pump();
    const Hwnd menu = popupMenu(MENU_SKIN).getWindow();
    ASSERT_TRUE(IsWindowVisible(menu));
    const Rect r = windowRect(menu);
    EXPECT_LE(std::abs(r.left - screenPoint(480, 20).x), 2);
}

// With the close option on, closing only hides the window: the program stays in the tray.
TEST_F(NavigationTest, ClosingWithTheTrayOptionHidesTheWindowOnly) {
    writeSetting("chuangkou", "zzhijieguanbi", "zhen");
    onTitleBarCommand(form(), g().titleBarToolbar.getIndex(), 5);
    pump();
    EXPECT_FALSE(IsWindowVisible(form()));
    EXPECT_EQ(TrayIcons().size(), 1u);
    EXPECT_EQ(readSetting("dangqian", "zijia"), "") << "nothing is saved";
}

// Otherwise the close item saves and ends the process with exit code 0 at once.
TEST_F(NavigationTest, ClosingSavesAndEndsTheProcessWithCodeZero) {
    for (const char* option : {"", "jia"}) {
        writeSetting("chuangkou", "zzhijieguanbi", option);
        writeSetting("dangqian", "zijia", "");
        restoreNavPage(3);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            onTitleBarCommand(form(), g().titleBarToolbar.getIndex(), 5);
            ::_exit(99);  // the command returned: no exit took place
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "option \"" << option << "\"";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "option \"" << option << "\"";
        EXPECT_EQ(readSetting("yinxia0", "fenlei"), "1") << "the default category the first start shows";
        EXPECT_EQ(readSetting("dangqian", "zijia"), "3") << "the page shown at exit";
        EXPECT_EQ(readSetting("yinxiao", "mulu"), startupConfig().soundFolder);
    }
}

TEST_F(NavigationTest, TheExitRemovesTheTrayIconBeforeItSaves) {
    saveBeforeExit();
    EXPECT_TRUE(TrayIcons().empty());
    EXPECT_EQ(trace::texts("tray-remove"), (std::vector<std::string>{"Sonivex"}));
}

// The title bar's items reach the command through the toolbar's click.
TEST_F(NavigationTest, ClickingTheMinimiseItemMinimises) {
    if (appAssetBytes("title_bar_strip.png").empty()) GTEST_SKIP() << "title_bar_strip.png is not shipped yet";
    const Rect item = g().titleBarToolbar.itemRect(4);
    const Rect bar = g().titleBarToolbar.getHostRect();
    clickAt(screenPoint(bar.left + (item.left + item.right) / 2, bar.top + (item.top + item.bottom) / 2));
    EXPECT_TRUE(IsIconic(form()));
}

// The window system's own close (the window manager's close button) ends the message loop;
// the program then ends by itself through its exit routines.
TEST_F(NavigationTest, TheWindowSystemsCloseEndsTheLoopAndTheExitRoutinesRun) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installStartupServices();
        PostMessage(form(), WM_CLOSE, 0, 0);
        startupServices().runMessageLoop();
        const int code = IsWindow(form()) ? 98 : 0;
        exitRoutine();
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The window manager's close (its button, Alt+F4, a task bar: SC_CLOSE posted to the window)
// does what the title bar's close does. With the tray option on, the window hides while a tray
// holds the icon, and is minimised when none does (a hidden window could not come back).
TEST_F(NavigationTest, TheWindowManagersCloseActsAsTheTitleBarsClose) {
    writeSetting("chuangkou", "zzhijieguanbi", "zhen");
    PostMessage(form(), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
    EXPECT_FALSE(IsWindowVisible(form())) << "with a tray: hidden";
    EXPECT_EQ(TrayIcons().size(), 1u);

    ShowWindow(form(), SW_SHOWNORMAL);
    headless::setTrayPresent(false);
    for (auto close : {+[](Hwnd w) { PostMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0); },
                       +[](Hwnd w) { onTitleBarCommand(w, globals().titleBarToolbar.getIndex(), 5); }}) {
        ShowWindow(form(), SW_SHOWNORMAL);
        pump();
        close(form());
        pump();
        EXPECT_TRUE(IsWindowVisible(form())) << "without a tray: still on the task bar";
        EXPECT_TRUE(IsIconic(form())) << "without a tray: minimised";
    }

    writeSetting("chuangkou", "zzhijieguanbi", "jia");
    writeSetting("dangqian", "zijia", "");
    restoreNavPage(3);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PostMessage(form(), WM_SYSCOMMAND, SC_CLOSE, 0);
        pump();
        ::_exit(99);  // the close did not end the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readSetting("dangqian", "zijia"), "3") << "the exit's settings were not written";
}

// SIGTERM, SIGHUP and SIGINT end the program through its exit road: files written, code 0.
TEST_F(NavigationTest, AnEndingSignalSavesAndEndsWithCodeZero) {
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(number);
        std::filesystem::remove(runDirectory() + "/datlieb1.dll");
        writeSetting("dangqian", "zijia", "");
        restoreNavPage(3);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::raise(number);
            for (int n = 0; n < 100; ++n) pump();
            ::_exit(99);  // the signal did not end the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(readSetting("dangqian", "zijia"), "3");
        EXPECT_TRUE(std::filesystem::exists(runDirectory() + "/datlieb1.dll"));
    }
}

}  // namespace
}  // namespace sonivex
