// The built program as a user starts it, on a private X server with openbox and a tray
// (trayer): started from the source folder as ./run.sh starts it, in a data home of the
// test's own, with the pointer driven through XTest. A test may run another window manager
// instead (sxtest::desktops: xfwm4, mutter, kwin, marco, i3) by setting windowManager_
// before SetUp.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_fixtures.h"
#include "support/ProcessTable.h"

namespace sonivex::launchtest {

namespace fs = std::filesystem;
using Box = platform::Rect;

// The main window's page area inside itself.
constexpr int kPageLeft = 70, kPageTop = 64, kPageRight = 650, kPageBottom = 481;
// The navigation buttons down the left strip, 1 to 5.
constexpr int kNavCentreX = 36, kFirstNavCentreY = 110, kNavPitch = 65, kNavButtons = 5;
// The close button at the top bar's right end.
constexpr int kCloseX = 639, kCloseY = 16;
// A point of the home page's band, inside the main window, where its banner is plain blue.
constexpr int kBandPointX = 120, kBandPointY = 250;

// Another program: its own connection and one window, white unless told, where it asks to be.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}
    ~OtherProgram() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    ::Window open(const Box& at, unsigned long colour = 0xFFFFFF) {
        if (!dpy_) return 0;
        xw_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), at.left, at.top, static_cast<unsigned>(at.width()),
                                  static_cast<unsigned>(at.height()), 0, 0, colour);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = at.left, hints.y = at.top, hints.width = at.width(), hints.height = at.height();
        XSetWMNormalHints(dpy_, xw_, &hints);
        XStoreName(dpy_, xw_, "other-program");
        XMapRaised(dpy_, xw_);
        XSync(dpy_, False);
        return xw_;
    }

private:
    Display* dpy_;
    ::Window xw_ = 0;
};

class ProgramDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's windows come and go while the test looks at them: a window that is
        // gone by the time it is asked about is not there, not a reason to end the test.
        previousErrorHandler_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (!sxtest::installed("trayer")) GTEST_SKIP() << "trayer is not installed";
        if (!(managerAtStart_ ? desk_.start(windowManager_) : desk_.startServer(windowManager_)))
            GTEST_SKIP() << desk_.why();
        dpy_ = desk_.probe();
        if (trayAtStart_) startTray();
        if (HasFatalFailure()) return;
        root_ = fs::path(desk_.home()) / "program";
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        if (pid_ > 0) {
            // With what the program started itself: a dialog, a browser, a child between
            // fork and exec.
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        tray_.stop();
        desk_.stop();
        XSetErrorHandler(previousErrorHandler_);
    }

    // The tray (trayer at the top right), once it holds the tray selection.
    void startTray() {
        ASSERT_TRUE(tray_.start(desk_.display(),
                                {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                                 "32", "--expand", "false", "--transparent", "false", "--SetDockType", "true"},
                                desk_.home()));
        const Atom traySelection = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_S0", False);
        ASSERT_TRUE(sxtest::waitFor([&] { return XGetSelectionOwner(dpy_, traySelection) != 0; }, 10000))
            << "trayer took no tray selection";
    }

    // As ./run.sh: from the source folder, the release build's program; the data home and
    // run-time folder the test's, the assets named; sound through the given SDL driver.
    void startProgram(const char* audioDriver = "dummy") {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);  // the test ends the program's process group
            if (::chdir(SX_SOURCE_DIR) != 0) ::_exit(126);
            ::setenv("DISPLAY", desk_.display().c_str(), 1);
            ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
            ::setenv("SX_ASSETS", SX_SOURCE_DIR "/assets", 1);
            ::setenv("SDL_AUDIODRIVER", audioDriver, 1);
            for (const auto& [name, value] : programEnvironment_) ::setenv(name.c_str(), value.c_str(), 1);
            for (const std::string& name : programUnset_) ::unsetenv(name.c_str());
            if (!programErrors_.empty()) {
                const int errors = ::open(programErrors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0) ::_exit(125);
            }
            if (inTheChild_) inTheChild_();
            ::execl(programPath_.c_str(), programPath_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid_, 0);
        ::setpgid(pid_, pid_);
    }
    // The process's wait status once it ended within limitMs, else -1.
    int waitForExit(int limitMs) {
        int status = -1;
        if (!sxtest::waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limitMs)) return -1;
        pid_ = -1;
        return status;
    }
    // A second start while the board runs: it calls the board and ends with code 0 within
    // 30 s; the board stays the process the test holds.
    void startAgain() {
        const pid_t board = pid_;
        startProgram();
        const int status = waitForExit(30000);
        pid_ = board;
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    }
    // The program's data folder.
    fs::path dataFolder() const { return root_ / "data" / "sonivex"; }
    // The first of the program's own sounds (by name) copied into its data folder as `name`;
    // the copy's path, empty when the program has none.
    fs::path shippedSoundAs(const std::string& name) const {
        fs::path sound;
        for (const auto& entry : fs::directory_iterator(fs::path(SX_SOURCE_DIR) / "assets" / "sounds"))
            if (entry.path().extension() == ".mp3" && (sound.empty() || entry.path() < sound)) sound = entry.path();
        if (sound.empty()) return {};
        fs::create_directories(dataFolder());
        fs::copy_file(sound, dataFolder() / name);
        return dataFolder() / name;
    }

    Box onScreen(::Window xw) { return x11test::onScreen(dpy_, xw); }
    bool viewable(::Window xw) {
        XWindowAttributes attrs{};
        return xw && XGetWindowAttributes(dpy_, xw, &attrs) && attrs.map_state == IsViewable;
    }
    // The main window once it shows: waited for while the program runs, as a start under the
    // sanitizers on a loaded machine may take long over it.
    ::Window waitForMainWindow() {
        ::Window main = 0;
        sxtest::waitFor([&] { return viewable(main = x11test::windowTitled(dpy_, "SonivexV6.0")) || programEnded(); },
                        120000);
        return viewable(main) ? main : 0;
    }
    // Where a window just shown stands once the window manager has put it where the program
    // asked (the place in its WM_NORMAL_HINTS): some managers (kwin) map a dialog at the
    // screen's corner and move it a moment later. Where it stands after 5 s otherwise.
    Box placed(::Window xw) {
        XSizeHints hints{};
        long supplied = 0;
        const bool asked = XGetWMNormalHints(dpy_, xw, &hints, &supplied) && (hints.flags & (USPosition | PPosition));
        Box at = onScreen(xw);
        if (asked)
            sxtest::waitFor([&] {
                at = onScreen(xw);
                return at.left == hints.x && at.top == hints.y;
            }, 5000);
        return at;
    }
    // The root's child that holds the window: the window manager's frame, or the window
    // itself where it has none; 0 when the window is gone.
    ::Window topLevelOf(::Window xw) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        for (int depth = 0; depth < 8 && xw; ++depth) {
            if (!XQueryTree(dpy_, xw, &root, &parent, &children, &count)) return 0;
            if (children) XFree(children);
            if (parent == root) return xw;
            xw = parent;
        }
        return 0;
    }
    // The root's child that a press at a root point goes to (input shapes count: a window
    // that lets presses through is not it).
    ::Window topLevelAt(int x, int y) {
        ::Window child = 0;
        int ignoredX = 0, ignoredY = 0;
        const ::Window root = DefaultRootWindow(dpy_);
        XTranslateCoordinates(dpy_, root, root, x, y, &ignoredX, &ignoredY, &child);
        return child;
    }
    // The window that has the keyboard's focus.
    ::Window inputFocus() { return x11test::inputFocus(dpy_); }
    // Whether the focus is on the window or on one of its own windows: keys typed now reach it.
    bool focusWithin(::Window xw) {
        ::Window at = inputFocus(), root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        for (int depth = 0; depth < 8 && at > PointerRoot; ++depth) {
            if (at == xw) return true;
            if (!XQueryTree(dpy_, at, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            at = parent;
        }
        return false;
    }
    // `xw`, another program's window, activated as a task bar activates it (xdotool
    // windowactivate), once the window manager has taken that in: the keyboard there, the
    // manager naming it active and done with the request. A loaded manager sets the focus
    // first and takes the rest in later: kwin then had no click grab on the window that lost
    // the keyboard yet, and held the activation a click on that window asked for as older
    // than this one. A window active already (mapped a moment before) looks activated at
    // once: mutter carried out the request after the click that came next, and took the
    // keyboard back from the window clicked.
    bool activateOther(::Window xw) {
        runTool({"xdotool", "windowactivate", std::to_string(xw)});
        const Atom active = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
        return desk_.managerCaughtUp(xw) && sxtest::waitFor([&] {
            return focusWithin(xw) && x11test::firstItem(dpy_, DefaultRootWindow(dpy_), active, XA_WINDOW) ==
                                          static_cast<long>(xw);
        }, 10000);
    }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void pointerTo(int x, int y) {
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, 0);
        XFlush(dpy_);
    }
    void button(bool down, unsigned which = 1) {
        XTestFakeButtonEvent(dpy_, which, down ? True : False, 0);
        XFlush(dpy_);
    }
    void clickAt(int x, int y, unsigned which = 1) {
        pointerTo(x, y);
        pause(60);
        button(true, which);
        pause(40);
        button(false, which);
    }
    // A key pressed and let go through XTest, with the modifiers (keysyms) held around it.
    void pressKey(KeySym key, const std::vector<KeySym>& modifiers = {}) {
        for (KeySym m : modifiers) XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, m), True, 0);
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, key), True, 0);
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, key), False, 0);
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
            XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, *m), False, 0);
        XFlush(dpy_);
        pause(60);
    }
    // Lower-case letters and digits typed one key at a time.
    void typeText(const std::string& text) {
        for (char c : text) pressKey(XStringToKeysym(std::string(1, c).c_str()));
    }
    // A click at a root point on the window `target`, once a press there would reach it:
    // nothing else of ours or of the window manager's (a window mapped over it, which the
    // program is still to put back below it) stands at the point. False, with no click, when
    // that does not come within 10 s.
    bool clickOn(::Window target, int x, int y, unsigned which = 1) {
        pointerTo(x, y);
        if (!sxtest::waitFor([&] { return topLevelAt(x, y) == topLevelOf(target); }, 10000)) return false;
        button(true, which);
        button(false, which);
        return true;
    }
    void clickNav(const Box& main, int n) {
        clickAt(main.left + kNavCentreX, main.top + kFirstNavCentreY + (n - 1) * kNavPitch);
    }
    // The screen pixels of a part of the main window (every second one each way), by
    // default its page area.
    std::vector<unsigned long> pageArea(const Box& main, const Box& part = {kPageLeft, kPageTop, kPageRight, kPageBottom}) {
        std::vector<unsigned long> out;
        XImage* shot = XGetImage(dpy_, DefaultRootWindow(dpy_), main.left + part.left, main.top + part.top,
                                 part.width(), part.height(), AllPlanes, ZPixmap);
        if (!shot) return out;
        for (int y = 0; y < part.height(); y += 2)
            for (int x = 0; x < part.width(); x += 2) out.push_back(XGetPixel(shot, x, y) & 0xFFFFFF);
        XDestroyImage(shot);
        return out;
    }
    // The screen's pixels across the middle row of window `xw` where they are its own picture
    // (a compositor puts it there a while after the window maps); empty where they are not.
    std::vector<unsigned long> ownRowShown(::Window xw) {
        const Box at = onScreen(xw);
        std::vector<unsigned long> row;
        if (at.width() <= 0 || at.height() <= 0) return row;
        XImage* own = XGetImage(dpy_, xw, 0, at.height() / 2, at.width(), 1, AllPlanes, ZPixmap);
        XImage* shown = XGetImage(dpy_, DefaultRootWindow(dpy_), at.left, at.top + at.height() / 2, at.width(), 1,
                                  AllPlanes, ZPixmap);
        for (int x = 0; own && shown && x < at.width(); ++x) row.push_back(XGetPixel(shown, x, 0) & 0xFFFFFF);
        for (int x = 0; own && shown && x < at.width(); ++x)
            if ((XGetPixel(own, x, 0) & 0xFFFFFF) != row[x]) row.clear();
        if (own) XDestroyImage(own);
        if (shown) XDestroyImage(shown);
        return row;
    }
    // Whether the screen comes to show window `xw` drawn to the end, its own fade over: its
    // own picture across its middle row, the same in three looks 100 ms apart, within 10 s.
    bool settledOnScreen(::Window xw) {
        std::vector<unsigned long> last;
        int same = 0;
        return sxtest::waitFor([&] {
            std::vector<unsigned long> now = ownRowShown(xw);
            same = !now.empty() && now == last ? same + 1 : 0;
            last = std::move(now);
            if (same < 2) pause(100);
            return same >= 2;
        }, 10000);
    }
    // Whether the home page's band (its blue banner) shows: a point of it below the counter.
    bool bandShown(const Box& main) {
        const std::vector<unsigned long> point = pageArea(main, {kBandPointX, kBandPointY, kBandPointX + 1, kBandPointY + 1});
        if (point.empty()) return false;
        const unsigned long red = point[0] >> 16 & 0xFF, green = point[0] >> 8 & 0xFF, blue = point[0] & 0xFF;
        return blue > red + 60 && blue > green + 40;
    }
    // A top-level window that shows now and was not among `before`; 0 when none came.
    ::Window newWindow(const std::vector<::Window>& before, int limitMs = 5000) {
        ::Window found = 0;
        sxtest::waitFor([&] {
            for (::Window w : x11test::shownTopLevels(dpy_))
                if (std::find(before.begin(), before.end(), w) == before.end()) return (found = w) != 0;
            return false;
        }, limitMs);
        return found;
    }
    // The menu that a right click on window `target` at a root point opens: a new window at
    // least minHeight high; 0 when none came within 15 s or when the point stayed covered.
    // The pointer comes onto the point first, as a hand's does: under xfwm4 a press that
    // comes a moment after the pointer (from a click outside that closed the last menus)
    // reaches no window of the program at times. The menu, not the first new window: on a
    // loaded machine another of the program's windows may come and go at the click first;
    // the first menu is built at the click, and under the sanitizers it takes seconds.
    ::Window rightClickMenu(::Window target, int x, int y, int minHeight) { return menuAt(target, x, y, minHeight, 3); }
    // The menu that a click of button `which` opens there (a menu button's, with 1).
    ::Window menuAt(::Window target, int x, int y, int minHeight, unsigned which) {
        const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
        pointerTo(x - 5, y - 3);
        pause(250);
        if (!clickOn(target, x, y, which)) return 0;
        return menuAmong(before, minHeight);
    }
    // A menu shown since the top-level windows were `before`: a new window at least minHeight
    // high; 0 when none came within 15 s.
    ::Window menuAmong(const std::vector<::Window>& before, int minHeight) {
        ::Window menu = 0;
        sxtest::waitFor([&] {
            for (::Window w : x11test::shownTopLevels(dpy_))
                if (std::find(before.begin(), before.end(), w) == before.end() && onScreen(w).height() >= minHeight)
                    return (menu = w) != 0;
            return false;
        }, 15000);
        return menu;
    }
    // The page area once the show's fade is over: drawn (not all black) and the same in
    // three looks 100 ms apart; empty when it never settles.
    std::vector<unsigned long> settledPage(const Box& main) {
        std::vector<unsigned long> last;
        int same = 0;
        const bool settled = sxtest::waitFor([&] {
            std::vector<unsigned long> now = pageArea(main);
            const bool drawn = std::any_of(now.begin(), now.end(), [](unsigned long p) { return p != 0; });
            same = drawn && now == last ? same + 1 : 0;
            last = std::move(now);
            if (same < 2) pause(100);
            return same >= 2;
        }, 10000);
        return settled ? last : std::vector<unsigned long>{};
    }
    // The page area settled after it changed from `from` (a click's effect, which a loaded
    // machine or a sanitizer's build may show late); the settled area as it is when it never
    // changes.
    std::vector<unsigned long> settledPageAfter(const Box& main, const std::vector<unsigned long>& from) {
        sxtest::waitFor([&] { return pageArea(main) != from; }, 10000);
        return settledPage(main);
    }
    // The page area settled once `holds` is true of the screen: the effect of what the user
    // just did, which the program may take and draw late on a loaded machine, not the page
    // as it stood before it; empty when that does not come within a minute.
    std::vector<unsigned long> settledPageWhen(const Box& main, const std::function<bool()>& holds) {
        std::vector<unsigned long> page;
        const bool held = sxtest::waitWithin([&] { return !(page = settledPage(main)).empty() && holds(); },
                                             std::chrono::minutes(1));
        return held ? page : std::vector<unsigned long>{};
    }

    // The program started: its main window shown and active, in the place it asked for, on
    // its first page (the home page's band drawn); then the page of navigation button
    // `page` clicked, shown and settled. A click before the window is active and in its
    // place, or while a window mapped with it still covers it, is not the program's to take.
    void startOnPage(int page, ::Window& main, Box& at, const char* audioDriver = "dummy") {
        startProgram(audioDriver);
        main = waitForMainWindow();
        ASSERT_TRUE(main) << "the main window never showed; " << desktopState();
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(main); }, 10000))
            << "the board never took the keyboard focus; " << desktopState();
        at = placed(main);
        ASSERT_TRUE(sxtest::waitFor([&] { return bandShown(at); }, 10000)) << "the home page never showed";
        const std::vector<unsigned long> home = settledPage(at);
        ASSERT_FALSE(home.empty()) << "the home page never settled";
        if (page == 1) return;
        ASSERT_TRUE(clickOn(main, at.left + kNavCentreX, at.top + kFirstNavCentreY + (page - 1) * kNavPitch))
            << "the navigation button is covered; " << desktopState();
        pointerTo(at.left + kNavCentreX, at.top + kPageBottom - 11);  // off the page, below the buttons
        // The page once it has come and settled, however late the program takes the click:
        // the first change after the click may be the home page's own (the end of the show's
        // fade, the band's browser shown a moment after the start), and on a loaded machine the
        // home page settles again before the click is taken.
        std::vector<unsigned long> shown;
        const bool came = sxtest::waitFor([&] {
            if (bandShown(at)) return false;
            shown = settledPage(at);
            return !shown.empty() && shown != home && !bandShown(at);
        }, 60000);
        if (!came) sxtest::saveScreenshot(dpy_, "program_page_" + std::to_string(page) + "_not_shown");
        ASSERT_TRUE(came) << "page " << page << " did not show";
    }

    // Whether the window manager shows the window as an icon (its WM_STATE is Iconic).
    bool iconic(::Window xw) { return x11test::wmState(dpy_, xw) == IconicState; }
    // The atoms of a window's list property (_NET_WM_STATE, _NET_WM_WINDOW_TYPE), by name.
    std::vector<std::string> atomNames(::Window xw, const char* property) {
        std::vector<std::string> names;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, xw, XInternAtom(dpy_, property, False), 0, 64, False, XA_ATOM, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 32)
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(dpy_, static_cast<Atom>(reinterpret_cast<long*>(data)[i]));
                names.emplace_back(name ? name : "");
                if (name) XFree(name);
            }
        if (data) XFree(data);
        return names;
    }
    // The desktop as the server has it, for a failure's report: the window with the keyboard
    // focus, and the root's children that show, the topmost first (override-redirect or
    // managed, place, the name of the client window inside).
    std::string desktopState() {
        std::string out = programState() + "; focus " + std::to_string(inputFocus()) + "; " + pointerState() +
                          "; top first:";
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &rootReturn, &parent, &children, &count)) return out;
        for (unsigned i = count; i-- > 0;) {
            XWindowAttributes attrs{};
            if (!XGetWindowAttributes(dpy_, children[i], &attrs) || attrs.map_state != IsViewable) continue;
            const Box at = onScreen(children[i]);
            out += "\n  " + std::to_string(children[i]) + (attrs.override_redirect ? " override " : " managed ") +
                   std::to_string(at.left) + "," + std::to_string(at.top) + " " + std::to_string(at.width()) + "x" +
                   std::to_string(at.height()) + " " + clientName(children[i]);
        }
        if (children) XFree(children);
        return out;
    }
    // Where the pointer is, the window under it, and whether another client holds it grabbed
    // (a press then goes to that client, whatever window is under the pointer).
    std::string pointerState() {
        ::Window rootReturn = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(dpy_, DefaultRootWindow(dpy_), &rootReturn, &child, &x, &y, &wx, &wy, &mask);
        const int grab = XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, 0, GrabModeAsync, GrabModeAsync, None,
                                      None, CurrentTime);
        if (grab == GrabSuccess) XUngrabPointer(dpy_, CurrentTime);
        XSync(dpy_, False);
        return "pointer " + std::to_string(x) + "," + std::to_string(y) + " over " + std::to_string(child) +
               (grab == AlreadyGrabbed ? " grabbed by another client" : grab == GrabFrozen ? " frozen" : "");
    }
    // Whether the program started still runs, and how it ended when it does not; the ended
    // process is left for waitForExit to collect.
    std::string programState() {
        if (pid_ <= 0) return "no program";
        siginfo_t info{};
        if (!programEnded(&info)) return "the program runs";
        if (info.si_code == CLD_EXITED) return "the program ended with code " + std::to_string(info.si_status);
        return "the program was ended by signal " + std::to_string(info.si_status);
    }
    // The program started stopped where it holds nothing of the server's: stopped inside a
    // grab of the server (it holds one for a moment as it activates a window), it would hold
    // every other client, the window manager and this test among them, until it runs again;
    // it runs on a moment and is stopped anew then. False when it was never stopped outside
    // a grab.
    bool stopBoard() {
        for (int tries = 0; tries < 20; ++tries) {
            if (::kill(pid_, SIGSTOP) != 0) return false;
            const bool stopped = sxtest::waitFor([&] { return sxtest::processStopped(pid_); }, 5000);
            if (stopped && runTool({"timeout", "3", "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}) == 0) return true;
            ::kill(pid_, SIGCONT);
            pause(50);
        }
        return false;
    }
    // Whether the program started has ended (`how`: its end), left for waitForExit to collect.
    bool programEnded(siginfo_t* how = nullptr) {
        siginfo_t info{};
        const bool ended = pid_ > 0 &&
                           ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                           info.si_pid == pid_;
        if (how) *how = info;
        return ended;
    }
    // The WM_NAME of the window or of the first window inside it that has one.
    std::string clientName(::Window xw, int depth = 0) {
        char* name = nullptr;
        if (XFetchName(dpy_, xw, &name) && name) {
            std::string found = std::to_string(xw) + " \"" + name + "\"";
            XFree(name);
            return found;
        }
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::string found;
        if (depth < 3 && XQueryTree(dpy_, xw, &rootReturn, &parent, &children, &count))
            for (unsigned i = 0; i < count && found.empty(); ++i) found = clientName(children[i], depth + 1);
        if (children) XFree(children);
        return found;
    }
    // A desktop tool run on the test's server; its exit status.
    int runTool(const std::vector<std::string>& argv) { return sxtest::runOn(desk_.display(), argv).status; }

    // The next start runs the program with the tests' hooks (program_seams.cpp), its large
    // saves' writer held while `hold` exists; it makes `hold` + ".held" once it waits.
    void holdLargeSavesWhile(const fs::path& hold) { withHook("SONIVEX_SAVE_HOLD", hold.string()); }
    // The same program, its autosave `ms` after a change rather than half a second.
    void delayAutosavesBy(int ms) { withHook("SONIVEX_AUTOSAVE_DELAY_MS", std::to_string(ms)); }
    // The same program, stopped (SIGSTOP) as it begins to wait for each dialog it started.
    void stopAtEachDialog() { withHook("SONIVEX_STOP_AT_DIALOG", "1"); }
    // The same program, its first picture held at a FIFO (platform/win/FirstPicture.h).
    void gateFirstPictureAt(const fs::path& fifo) { withHook("SX_FIRST_PICTURE_GATE", fifo.string()); }
    void withHook(const char* variable, const std::string& value) {
        programPath_ = SX_SEAMED_PROGRAM_PATH;
        programEnvironment_.push_back({variable, value});
    }

    // Variables the program is started with besides the data home's.
    std::vector<std::pair<std::string, std::string>> programEnvironment_;
    // Variables the program is started without (a start from a shell that has none).
    std::vector<std::string> programUnset_;
    // Where the program's standard error goes, when set (a file written anew at each start).
    fs::path programErrors_;
    // Run in the started process just before the program is executed (a namespace of its own).
    std::function<void()> inTheChild_;
    // The program started: the built one, or a link to it in a folder of the test's own for a
    // test that reads or writes files beside it (which every other test's program shares).
    std::string programPath_ = SX_PROGRAM_PATH;
    XErrorHandler previousErrorHandler_ = nullptr;
    sxtest::DesktopSession desk_;
    sxtest::Background tray_;
    bool trayAtStart_ = true;  // a fixture that starts without a tray sets it false
    // A fixture that starts the window manager itself (desk_.startManager) sets it false.
    bool managerAtStart_ = true;
    // The window manager the desktop runs; a test may choose another before SetUp.
    sxtest::WindowManager windowManager_ = sxtest::desktops::openbox();
    Display* dpy_ = nullptr;
    fs::path root_;
    pid_t pid_ = -1;
};

// A launch test run under each window manager of its parameter (sxtest::desktops).
template <class Base>
class UnderWindowManager : public Base, public ::testing::WithParamInterface<sxtest::WindowManager> {
protected:
    UnderWindowManager() { this->windowManager_ = this->GetParam(); }
};

}  // namespace sonivex::launchtest
