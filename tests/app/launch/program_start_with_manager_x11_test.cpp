// The built program started beside its window manager, as a session's autostart starts both
// (the board's own start-with-the-system switch writes such an entry): its window shows however
// the manager's start meets its own, also where the manager drops the map asked of it while
// it starts; a second start shows a board that is not on screen, minimised by the manager or by
// the board's own face (under mutter too, which keeps an icon mapped), or out of view with
// nothing to bring it back; and a start whose X server ends before its window exists ends
// with an error, not as a success. A manager still starting is played by the test itself where
// the moment matters: it holds the screen and takes every map asked of it to nowhere, as
// openbox does from taking the screen until it listens. Screenshots go to artifacts/
// (program_start_with_manager_*.png).
#include "program_desktop.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace launchtest;

const std::string kTitle = "SonivexV6.0";
// The minimise button of the main window's title bar, inside the window.
constexpr int kMinimiseX = 607, kMinimiseY = 16;
// A point of the main window's top bar where it is plain white.
constexpr int kTopBarX = 300, kTopBarY = 40;

// A window manager in the midst of its start: it holds the manager's selection and the root's
// redirection, and takes the maps asked of it nowhere; letGo() ends it, as if it had never run.
class StartingManager {
public:
    // `workArea`: whether it has published the work area yet (a board that finds none measures
    // the manager's frame with a window of its own, first of all).
    StartingManager(const std::string& display, bool workArea) : dpy_(XOpenDisplay(display.c_str())) {
        if (!dpy_) return;
        const ::Window root = DefaultRootWindow(dpy_);
        owner_ = XCreateSimpleWindow(dpy_, root, -10, -10, 1, 1, 0, 0, 0);
        XSetSelectionOwner(dpy_, XInternAtom(dpy_, "WM_S0", False), owner_, CurrentTime);
        XSelectInput(dpy_, root, SubstructureRedirectMask);
        if (workArea) {
            const long area[4] = {0, 0, DisplayWidth(dpy_, 0), DisplayHeight(dpy_, 0)};
            XChangeProperty(dpy_, root, XInternAtom(dpy_, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(area), 4);
        }
        XSync(dpy_, False);
    }
    ~StartingManager() { letGo(); }
    StartingManager(const StartingManager&) = delete;
    StartingManager& operator=(const StartingManager&) = delete;

    bool holdsTheScreen() {
        return dpy_ && XGetSelectionOwner(dpy_, XInternAtom(dpy_, "WM_S0", False)) == owner_;
    }
    // Whether a map of a window that `wanted` says is the one was asked of it within limitMs;
    // every map asked until then goes nowhere.
    bool mapAsked(const std::function<bool(::Window)>& wanted, int limitMs) {
        return sxtest::waitWithin([&] {
            while (dpy_ && XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == MapRequest && wanted(e.xmaprequest.window)) return true;
            }
            return false;
        }, std::chrono::milliseconds(limitMs));
    }
    // The manager gone, and what it published with it.
    void letGo() {
        if (!dpy_) return;
        XDeleteProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "_NET_WORKAREA", False));
        XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }

private:
    Display* dpy_;
    ::Window owner_ = 0;
};

class ProgramStartWithManagerTest : public ProgramDesktop {
protected:
    ProgramStartWithManagerTest() {
        managerAtStart_ = false;
        trayAtStart_ = false;
    }

    bool hidden(::Window xw) {
        const std::vector<std::string> states = atomNames(xw, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), "_NET_WM_STATE_HIDDEN") != states.end();
    }
    // On screen as the manager has it: in view, managed as a window that shows, no icon.
    bool onScreenManaged(::Window xw) {
        return viewable(xw) && x11test::wmState(dpy_, xw) == NormalState && !hidden(xw);
    }
    // Whether the screen shows the main window's top bar (white beside its title bar's buttons).
    bool topBarShown(::Window main) {
        const Box at = onScreen(main);
        return x11test::pixelAt(dpy_, at.left + kTopBarX, at.top + kTopBarY) == 0xFFFFFF;
    }
    // The board's main window, made or not; 0 when the board made none within limitMs.
    ::Window mainWindowMade(int limitMs) {
        ::Window main = 0;
        sxtest::waitWithin([&] { return (main = x11test::windowTitled(dpy_, kTitle)) != 0; },
                           std::chrono::milliseconds(limitMs));
        return main;
    }
    // The main window once it is on screen, managed; 0 when that does not come within limitMs.
    ::Window shownManaged(int limitMs) {
        ::Window main = 0;
        const bool shown = sxtest::waitWithin([&] {
            main = x11test::windowTitled(dpy_, kTitle);
            return main && onScreenManaged(main);
        }, std::chrono::milliseconds(limitMs));
        return shown ? main : 0;
    }
    // Whether the window is the board's main window (read over the test's own connection).
    bool isMainWindow(::Window xw) {
        char* name = nullptr;
        const bool main = XFetchName(dpy_, xw, &name) && name && kTitle == name;
        if (name) XFree(name);
        return main;
    }
    // The session ended and a new one begun: a new server with nothing on it, the program's
    // folders made anew.
    void newSession() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        desk_.stop();
        ASSERT_TRUE(desk_.startServer(windowManager_)) << desk_.why();
        dpy_ = desk_.probe();
        root_ = fs::path(desk_.home()) / "program";
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    static std::string fileText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// The reporter's case: the server up, then the manager and the board started at once, four
// sessions in a row; the board's window shows in each. (Openbox drops a map asked of it between
// taking the screen and listening, which most such starts met.)
TEST_F(ProgramStartWithManagerTest, TheBoardStartedWithOpenboxShowsItsWindowSessionAfterSession) {
    for (int session = 1; session <= 4; ++session) {
        if (session > 1) {
            ASSERT_NO_FATAL_FAILURE(newSession());
        }
        ASSERT_TRUE(desk_.startManager(windowManager_)) << desk_.why();
        startProgram();
        const ::Window main = shownManaged(60000);
        sxtest::saveScreenshot(dpy_, "program_start_with_manager_openbox_" + std::to_string(session));
        ASSERT_NE(main, 0u) << "session " << session << ": the board's window never showed; " << desktopState();
    }
}

// The manager drops the board's map as it starts, and then starts for good: the board's window
// shows, under each manager.
class ProgramMapDroppedByAStartingManager : public UnderWindowManager<ProgramStartWithManagerTest> {};

TEST_P(ProgramMapDroppedByAStartingManager, TheBoardsWindowShowsOnceTheManagerRuns) {
    {
        StartingManager starting(desk_.display(), true);
        ASSERT_TRUE(starting.holdsTheScreen());
        startProgram();
        ASSERT_TRUE(starting.mapAsked([&](::Window xw) { return isMainWindow(xw); }, 60000))
            << "the board asked for no map of its window; " << desktopState();
    }
    ASSERT_TRUE(desk_.startManager(windowManager_)) << desk_.why();
    ASSERT_TRUE(desk_.managerReady(windowManager_)) << desk_.why();
    const ::Window main = shownManaged(30000);
    sxtest::saveScreenshot(dpy_, std::string("program_start_with_manager_dropped_") + windowManager_.name);
    ASSERT_NE(main, 0u) << "the board's window never showed; " << desktopState();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramMapDroppedByAStartingManager, ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

// The board's window out of view with nothing left to bring it back (another program unmapped
// it, on a desktop without a manager): a second start shows it.
TEST_F(ProgramStartWithManagerTest, ASecondStartShowsABoardThatIsNotOnScreen) {
    startProgram();
    ::Window main = 0;
    ASSERT_TRUE(sxtest::waitWithin([&] { return viewable(main = x11test::windowTitled(dpy_, kTitle)); },
                                   std::chrono::seconds(30)))
        << "the board's window never showed; " << desktopState();
    XUnmapWindow(dpy_, main);
    XSync(dpy_, False);
    ASSERT_FALSE(viewable(main));
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_TRUE(sxtest::waitWithin([&] { return viewable(main); }, std::chrono::seconds(10)))
        << "the second start left the board out of view; " << desktopState();
    sxtest::saveScreenshot(dpy_, "program_start_with_manager_second_start");
}

// The server ends while the board starts, before its window exists (the manager's frame being
// measured): the start failed, and says so with its exit code and on the standard error.
TEST_F(ProgramStartWithManagerTest, AStartWhoseServerEndsBeforeItsWindowExistsFails) {
    programErrors_ = root_ / "errors.txt";
    StartingManager starting(desk_.display(), false);
    ASSERT_TRUE(starting.holdsTheScreen());
    startProgram();
    ASSERT_TRUE(starting.mapAsked([](::Window) { return true; }, 60000))
        << "the board asked for no map; " << desktopState();
    // Held meanwhile: with the manager gone, a map asked again would go through at once.
    ASSERT_TRUE(stopBoard()) << "the board was never stopped outside a grab of the server";
    const bool windowMade = mainWindowMade(0) != 0;
    starting.letGo();
    desk_.endServer();
    dpy_ = nullptr;
    ::kill(pid_, SIGCONT);
    ASSERT_FALSE(windowMade) << "the board's window existed already: the test shows nothing";
    const int status = waitForExit(10000);
    ASSERT_NE(status, -1) << "the program still runs after its X server ended";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 0) << "a failed start ended as a success";
    EXPECT_NE(fileText(programErrors_).find("not started"), std::string::npos)
        << "the start did not say why it ended: " << fileText(programErrors_);
}

// A minimised board brought back by a second start, under each manager that minimises: the
// board minimised by the manager and by its own title bar's button.
class ProgramMinimisedBroughtBack : public UnderWindowManager<ProgramStartWithManagerTest> {
protected:
    ProgramMinimisedBroughtBack() { managerAtStart_ = true; }
};

TEST_P(ProgramMinimisedBroughtBack, ASecondStartBringsTheBoardBack) {
    enum By { TheManager, ItsOwnButton };
    const struct {
        const char* name;
        By by;
    } rows[] = {{"minimised by the manager", TheManager}, {"minimised by its own button", ItsOwnButton}};
    startProgram();
    const ::Window main = shownManaged(60000);
    ASSERT_NE(main, 0u) << "the board's window never showed; " << desktopState();
    ASSERT_TRUE(sxtest::waitWithin([&] { return topBarShown(main); }, std::chrono::seconds(10)))
        << "the board's window was never drawn; " << desktopState();
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(main); }, 10000))
        << "the board never took the keyboard focus; " << desktopState();
    for (const auto& row : rows) {
        const Box at = placed(main);
        if (row.by == TheManager) {
            XIconifyWindow(dpy_, main, DefaultScreen(dpy_));
            XFlush(dpy_);
        } else {
            ASSERT_FALSE(settledPage(at).empty()) << row.name << ": the board never settled";
            ASSERT_TRUE(clickOn(main, at.left + kMinimiseX, at.top + kMinimiseY)) << row.name << "; " << desktopState();
        }
        if (!sxtest::waitWithin([&] { return iconic(main); }, std::chrono::seconds(10)))
            GTEST_SKIP() << windowManager_.name << " minimises no window";
        ASSERT_NO_FATAL_FAILURE(startAgain()) << row.name;
        EXPECT_TRUE(sxtest::waitWithin([&] { return onScreenManaged(main) && topBarShown(main); },
                                       std::chrono::seconds(10)))
            << row.name << ": the second start left the board minimised; " << desktopState();
        sxtest::saveScreenshot(dpy_, std::string("program_start_with_manager_back_") + windowManager_.name + "_" +
                                         std::to_string(&row - rows));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramMinimisedBroughtBack, ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
