// Nothing the user did is lost, however the program ends, driven from outside on a private X
// server with openbox and a tray: the very first start killed once its window shows leaves
// its board; drops killed with SIGKILL at random moments are all in the category file but
// for the last second; SIGTERM, SIGHUP and SIGINT end it through its exit road (code 0,
// files written); the window manager's close (wmctrl -c) saves and exits, or with the
// close-to-tray switch hides the window to the tray (also under xfwm4 with its compositor);
// without a tray the close minimises, a tray started later takes the icon, and a second start
// shows the first one's window; the tray menu opens at the icon. Screenshots go to
// artifacts/ (program_persist_*.png).
#include "program_desktop.h"

#include <fstream>
#include <iterator>
#include <random>

#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/codepage.h"
#include "support/XdndSource.h"

namespace sonivex {
namespace {

using namespace launchtest;
using Clock = std::chrono::steady_clock;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProgramPersistenceTest : public ProgramDesktop {
protected:
    std::string boardFile() const { return fileText(dataFolder() / "datlieb1.dll"); }
    std::string settingsFile() const { return fileText(dataFolder() / "qvdat.dll"); }
    // The settings file of a program not started yet, with the close-to-tray switch on.
    void closeToTrayOn() {
        fs::create_directories(dataFolder());
        std::ofstream(dataFolder() / "qvdat.dll", std::ios::app) << "[chuangkou]\r\nzzhijieguanbi=zhen\r\n";
    }
    // A file to drop, of a name of its own.
    fs::path soundToDrop(int n) {
        const fs::path path = root_ / "drops" / ("drop" + std::to_string(n) + ".mp3");
        fs::create_directories(path.parent_path());
        // A short sound: a file that plays nothing is refused.
        std::ofstream(path, std::ios::binary) << sxtest::wavBytes(8000, 1, sxtest::squareWave(800, 8192));
        return path;
    }
    // Drops the file on the board; true once the program said it took it.
    testing::AssertionResult dropOnBoard(const Box& main, const fs::path& file) {
        return sxtest::dropFile(dpy_, main.left + 300, main.top + 300, file.string());
    }
    int killAndWait(int signal) {
        ::kill(pid_, signal);
        return waitForExit(15000);
    }
    // The program's icon once the tray shows it where it stays: a tray lays its icons out
    // again as it sizes itself to them, and a click at a place read before that misses.
    ::Window trayIcon() {
        ::Window tray = 0;
        sxtest::waitFor([&] { return viewable(tray = x11test::windowTitled(dpy_, "Sonivex")); }, 10000);
        if (!viewable(tray)) return 0;
        Box last{};
        int same = 0;
        const bool settled = sxtest::waitFor([&] {
            const Box now = onScreen(tray);
            same = now == last && now.width() > 0 ? same + 1 : 0;
            last = now;
            if (same < 2) pause(100);
            return same >= 2;
        }, 10000);
        return settled ? tray : 0;
    }
    // wmctrl -c: without the close-to-tray switch the program saves and exits with code 0; with
    // it the window hides and the tray icon brings it back.
    void closeThroughTheWindowManager();
    // A click in the middle of the window, pressed once the server has the pointer over it.
    void clickMiddle(::Window w, unsigned which = 1) {
        const Box b = onScreen(w);
        pointerTo((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        EXPECT_TRUE(sxtest::waitFor([&] { return pointerOver(w); }, 5000)) << "the pointer never got over the window";
        button(true, which);
        pause(40);
        button(false, which);
    }
    bool pointerOver(::Window w) {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = -1, y = -1;
        unsigned mask = 0;
        XWindowAttributes attrs{};
        return XQueryPointer(dpy_, w, &root, &child, &rootX, &rootY, &x, &y, &mask) &&
               XGetWindowAttributes(dpy_, w, &attrs) && x >= 0 && y >= 0 && x < attrs.width && y < attrs.height;
    }
};

// The first start killed once its window shows leaves the category file with its sounds; the
// next starts keep every drop but those of the last second before a SIGKILL, and every one
// before SIGTERM, SIGHUP or SIGINT, which end the program with code 0.
TEST_F(ProgramPersistenceTest, KillsAndEndingSignalsLoseNothingButTheLastSecond) {
    startProgram();
    ASSERT_TRUE(waitForMainWindow()) << "the main window did not show";
    ASSERT_NE(killAndWait(SIGKILL), -1);
    const std::string firstBoard = boardFile();
    EXPECT_NE(firstBoard.find("{"), std::string::npos) << "the first start wrote no category file";
    EXPECT_NE(firstBoard.find(".mp3"), std::string::npos) << "the first start's board holds no sound";

    std::mt19937 random(std::random_device{}());
    int dropped = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("SIGKILL round " + std::to_string(round));
        startProgram();
        const ::Window main = waitForMainWindow();
        ASSERT_TRUE(main);
        ASSERT_FALSE(settledPage(onScreen(main)).empty());
        const int drops = 3 + static_cast<int>(random() % 4);
        std::vector<std::pair<std::string, Clock::time_point>> done;
        for (int n = 0; n < drops; ++n) {
            const fs::path file = soundToDrop(++dropped);
            ASSERT_TRUE(dropOnBoard(onScreen(main), file)) << "drop " << dropped;
            done.emplace_back(file.string(), Clock::now());
            pause(static_cast<int>(random() % 700));
        }
        pause(static_cast<int>(random() % 1500));
        const Clock::time_point killed = Clock::now();
        ASSERT_NE(killAndWait(SIGKILL), -1);
        const std::string board = boardFile();
        for (const auto& [path, at] : done) {
            if (killed - at < std::chrono::seconds(1)) continue;
            EXPECT_NE(board.find(path), std::string::npos)
                << path << " dropped " << std::chrono::duration_cast<std::chrono::milliseconds>(killed - at).count()
                << " ms before the kill is lost";
        }
    }

    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        startProgram();
        const ::Window main = waitForMainWindow();
        ASSERT_TRUE(main);
        ASSERT_FALSE(settledPage(onScreen(main)).empty());
        const fs::path file = soundToDrop(++dropped);
        ASSERT_TRUE(dropOnBoard(onScreen(main), file));
        const int status = killAndWait(signal);
        ASSERT_NE(status, -1) << "the signal did not end the program";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the program";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(boardFile().find(file.string()), std::string::npos) << "the drop before the signal is lost";
        EXPECT_NE(settingsFile().find("[dangqian]"), std::string::npos) << "the exit's settings were not written";
    }
}

// A category another program added to the category file while the board ran (a copy
// restored from a backup, a sync tool, the user's editor) is still there after SIGTERM:
// nothing changed on the board, so its exit writes nothing over it.
TEST_F(ProgramPersistenceTest, ACategoryAddedFromOutsideIsKeptAtAnEndingSignal) {
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main);
    ASSERT_FALSE(settledPage(onScreen(main)).empty());
    ASSERT_TRUE(sxtest::waitFor([&] { return boardFile().find(".mp3") != std::string::npos; }, 10000))
        << "the first start wrote no board";
    const std::string outside = platform::utf8ToGbk(reinterpret_cast<const char*>(u8"{外部添加\r\n}\r\n"));
    std::ofstream(dataFolder() / "datlieb1.dll", std::ios::binary | std::ios::app) << outside;
    const int status = killAndWait(SIGTERM);
    ASSERT_NE(status, -1) << "the signal did not end the program";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the program";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(boardFile().find(outside), std::string::npos) << "the exit wrote over the category added from outside";
}

// A setting another program changed while the board runs, and the user changed too on the
// settings page: the board's value is written, after the file as the other program left it
// was kept beside it, which a box tells; the ending signal after it keeps both.
TEST_F(ProgramPersistenceTest, ASettingChangedFromOutsideAndOnTheSettingsPageIsKeptBesideTheFile) {
    constexpr Box kRestorePageSwitch{314, 154, 332, 172};  // "退出时保存左侧导航位置"
    ::Window main = 0;
    Box at;
    startOnPage(4, main, at);
    if (HasFatalFailure()) return;
    // The board saves the page it shows a moment after it came (with the other values its exit
    // writes): a save that landed after the other program's would be merged into that
    // program's version, and kept with it beside the file.
    ASSERT_TRUE(sxtest::waitFor([&] { return settingsFile().find("zijia=") != std::string::npos; }, 10000))
        << "the board never saved the page it shows: " << settingsFile();
    std::string outside = settingsFile();
    ASSERT_EQ(outside.find("shihoubaocun=fou"), std::string::npos) << outside;
    if (const auto key = outside.find("shihoubaocun="); key != std::string::npos) {
        outside.replace(key, outside.find("\r\n", key) - key, "shihoubaocun=fou");
    } else if (const auto section = outside.find("[dangqian]\r\n"); section != std::string::npos) {
        outside.insert(section + 12, "shihoubaocun=fou\r\n");
    } else {
        outside += "[dangqian]\r\nshihoubaocun=fou\r\n";
    }
    std::ofstream(dataFolder() / "qvdat.dll", std::ios::binary | std::ios::trunc) << outside;

    const std::vector<unsigned long> switchOff = pageArea(at, kRestorePageSwitch);
    const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
    ASSERT_TRUE(clickOn(main, at.left + kRestorePageSwitch.left + 8, at.top + kRestorePageSwitch.top + 8));
    pointerTo(at.left + kNavCentreX, at.top + kPageBottom - 11);
    EXPECT_TRUE(sxtest::waitFor([&] { return pageArea(at, kRestorePageSwitch) != switchOff; }, 10000))
        << "the switch did not turn";
    const ::Window box = newWindow(before, 15000);
    EXPECT_TRUE(box) << "no box told of the kept file";
    sxtest::saveScreenshot(dpy_, "program_persist_setting_kept");
    // The box, with its two whole paths, stands over the board, its lines wrapped.
    if (box) {
        const Box place = placed(box);
        EXPECT_GE(place.left, at.left) << "the box stands left of the board; " << desktopState();
        EXPECT_LE(place.right, at.right) << "the box stands right of the board; " << desktopState();
    }

    const int status = killAndWait(SIGTERM);
    ASSERT_NE(status, -1) << "the signal did not end the program";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the program";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(settingsFile().find("shihoubaocun=shi"), std::string::npos) << settingsFile();
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dataFolder()))
        if (entry.path().filename().string().starts_with("qvdat.dll.outside-")) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u) << "the other program's file was not kept once";
    EXPECT_EQ(fileText(kept[0]), outside);
}

// wmctrl -c (the window manager's close) ends the program as the title bar's close does; with
// the close-to-tray switch on it hides the window, and the tray icon brings it back.
TEST_F(ProgramPersistenceTest, TheWindowManagersCloseSavesAndExitsOrHidesToTheTray) { closeThroughTheWindowManager(); }

// The same under xfwm4 with its compositor.
class ProgramUnderXfwm4Test : public ProgramPersistenceTest {
protected:
    ProgramUnderXfwm4Test() {
        windowManager_ = {"xfwm4", {"dbus-run-session", "--", "xfwm4", "--compositor=on", "--sm-client-disable"}, true};
    }
};

TEST_F(ProgramUnderXfwm4Test, TheWindowManagersCloseSavesAndExitsOrHidesToTheTray) { closeThroughTheWindowManager(); }

void ProgramPersistenceTest::closeThroughTheWindowManager() {
    startProgram();
    ::Window main = waitForMainWindow();
    ASSERT_TRUE(main);
    ASSERT_FALSE(settledPage(onScreen(main)).empty());
    const fs::path file = soundToDrop(1);
    ASSERT_TRUE(dropOnBoard(onScreen(main), file));
    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    int status = waitForExit(15000);
    ASSERT_NE(status, -1) << "wmctrl -c did not end the program";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(boardFile().find(file.string()), std::string::npos) << "the close did not save";

    closeToTrayOn();
    startProgram();
    ASSERT_TRUE(main = waitForMainWindow());
    const ::Window icon = trayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(main); }, 10000)) << "the window did not hide";
    pause(500);
    EXPECT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "the program ended";
    sxtest::saveScreenshot(dpy_, "program_persist_hidden_to_tray");
    clickMiddle(icon);
    EXPECT_TRUE(sxtest::waitFor([&] { return viewable(main) && !iconic(main); }, 10000))
        << "the tray icon did not bring the window back";
}

// Without a tray the close-to-tray switch minimises instead of hiding (nothing could bring a
// hidden window back); the icon docks into a tray started later, and brings the window back;
// a second start while the first runs shows the first one's window and ends.
class ProgramWithoutTrayTest : public ProgramPersistenceTest {
protected:
    ProgramWithoutTrayTest() { trayAtStart_ = false; }
};

TEST_F(ProgramWithoutTrayTest, ClosingMinimisesALaterTrayTakesTheIconAndASecondStartShowsTheWindow) {
    closeToTrayOn();
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main);
    ASSERT_FALSE(settledPage(onScreen(main)).empty());
    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    EXPECT_TRUE(sxtest::waitFor([&] { return iconic(main); }, 10000)) << "the window was not minimised";
    int status = 0;
    EXPECT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "the program ended";
    sxtest::saveScreenshot(dpy_, "program_persist_no_tray_minimised");

    startTray();
    const ::Window icon = trayIcon();
    ASSERT_TRUE(icon) << "the icon did not dock into the tray started later";
    clickMiddle(icon);
    EXPECT_TRUE(sxtest::waitFor([&] { return viewable(main) && !iconic(main); }, 10000))
        << "the tray icon did not restore the minimised window";

    // With the tray the close hides the window; a second start brings it back and ends.
    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(main); }, 10000)) << "the window did not hide";
    const pid_t first = pid_;
    startProgram();
    const int secondStatus = waitForExit(20000);
    pid_ = first;
    ASSERT_NE(secondStatus, -1) << "the second start did not end";
    EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);
    EXPECT_TRUE(sxtest::waitFor([&] { return viewable(main) && !iconic(main); }, 10000))
        << "the second start did not bring the first one's window back";
    sxtest::saveScreenshot(dpy_, "program_persist_second_start");
}

// The tray icon's menu opens at the icon, wherever the pointer was over the board before it
// went out to the desktop.
TEST_F(ProgramPersistenceTest, TheTrayMenuOpensAtTheIcon) {
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main);
    const Box at = onScreen(main);
    ASSERT_FALSE(settledPage(at).empty());
    const ::Window icon = trayIcon();
    ASSERT_TRUE(icon);
    const Box place = onScreen(icon);
    const int x = (place.left + place.right) / 2, y = (place.top + place.bottom) / 2;
    ::Window root = DefaultRootWindow(dpy_);
    {
        // Over the board far from the icon, then out over the desktop, then to the icon.
        pointerTo(at.left + 40, at.bottom - 30);
        pause(300);
        pointerTo(at.left + 20, at.bottom + 60);
        pause(300);
        std::vector<::Window> before;
        ::Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(dpy_, root, &rootReturn, &parent, &children, &count))
            for (unsigned i = 0; i < count; ++i)
                if (viewable(children[i])) before.push_back(children[i]);
        if (children) XFree(children);
        clickAt(x, y, 3);
        ::Window menu = 0;
        ASSERT_TRUE(sxtest::waitFor([&] {
            children = nullptr;
            if (!XQueryTree(dpy_, root, &rootReturn, &parent, &children, &count)) return false;
            for (unsigned i = 0; i < count && !menu; ++i)
                if (viewable(children[i]) && std::find(before.begin(), before.end(), children[i]) == before.end())
                    menu = children[i];
            if (children) XFree(children);
            return menu != 0;
        }, 5000)) << "no tray menu";
        pause(200);
        const Box opened = onScreen(menu);
        sxtest::saveScreenshot(dpy_, "program_persist_tray_menu");
        // Kept on the screen, the menu stands beside the click.
        EXPECT_LE(std::abs(opened.right - x) < std::abs(opened.left - x) ? std::abs(opened.right - x)
                                                                         : std::abs(opened.left - x),
                  40) << "menu at " << opened.left << "," << opened.top << ", click at " << x << "," << y;
        EXPECT_LE(std::abs(opened.top - y), 60) << "menu at " << opened.left << "," << opened.top;
    }
}

}  // namespace
}  // namespace sonivex
