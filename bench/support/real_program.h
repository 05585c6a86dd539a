// The built program as a user starts it, for benchmarks that watch it from outside: a
// private X server with openbox and a tray (trayer), a private PulseAudio server with
// null sinks, the program started from the source folder as ./run.sh starts it, in a data
// home of its own, driven through XTest. The program is the one of the same build folder
// (bin/sonivex beside bench/); run the benchmarks from the build folder.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_fixtures.h"
#include "support/PulseServer.h"

namespace realprogram {

namespace fs = std::filesystem;

// The main window's title, and the navigation buttons down its left strip (1 to 5).
inline constexpr const char* kMainTitle = "SonivexV6.0";
inline constexpr int kNavCentreX = 36, kFirstNavCentreY = 110, kNavPitch = 65, kPages = 5;
// The first tile of the folded board on the local sounds page (page 2).
inline constexpr int kLocalPage = 2, kFirstTileX = 140, kFirstTileY = 88, kTileColumnPitch = 139;
// The close button; the sound menu's hotkey item; the input box's title (UTF-8), its
// text field and its "确定".
inline constexpr int kCloseX = 639, kCloseY = 16;
inline constexpr int kSoundMenuItems = 7, kHotkeyItem = 5;
inline const std::string kInputBoxTitle = reinterpret_cast<const char*>(u8"Sonivex输入框");
inline constexpr int kInputFieldX = 200, kInputFieldY = 89, kInputOkX = 290, kInputOkY = 140;

// The source folder, which the program is started from (as ./run.sh starts it).
inline fs::path sourceFolder() { return SX_SOURCE_DIR; }

// The program of this build folder, or the one SX_PROGRAM names (another build, to compare).
inline fs::path programPath() {
    if (const char* other = std::getenv("SX_PROGRAM"); other && *other) return other;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "sonivex";
}

// Processor time (user and system) of a process so far, in clock ticks; -1 when gone.
inline long cpuTicks(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1;
    char text[1024] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    // The fields after the command's closing parenthesis; utime and stime are the 14th
    // and 15th of the line.
    const char* rest = std::strrchr(text, ')');
    if (n == 0 || !rest) return -1;
    long utime = 0, stime = 0;
    if (std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2) return -1;
    return utime + stime;
}

// Times the process's threads were switched out so far (voluntary and not): each wake-up
// of a sleeping thread ends in one; -1 when the process is gone.
inline long contextSwitches(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    long total = 0;
    bool any = false;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        FILE* f = std::fopen((task.path() / "status").c_str(), "r");
        if (!f) continue;
        char line[256];
        long n = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1 ||
                std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &n) == 1)
                total += n, any = true;
        std::fclose(f);
    }
    return any ? total : -1;
}

// A positive whole number from the environment, else the fallback.
inline int fromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class RealProgram {
public:
    RealProgram() = default;
    ~RealProgram() { stop(); }
    RealProgram(const RealProgram&) = delete;
    RealProgram& operator=(const RealProgram&) = delete;

    // The desktop, the sound server and the program up to its main window; false with the
    // reason in why() when something of it cannot run here.
    bool start() {
        if (!startDesktop()) return false;
        return startProgram();
    }
    // The program again, in the same data home, on the same desktop.
    bool startProgram() {
        const fs::path root = fs::path(desk_.home()) / "program";
        // Everything made before the fork: the child of a threaded process only calls the system.
        const std::string source = sourceFolder().string(), assets = (sourceFolder() / "assets").string();
        const std::string program = programPath().string(), data = (root / "data").string();
        const std::string runtime = (root / "runtime").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(source.c_str()) != 0) ::_exit(126);
            ::setenv("DISPLAY", desk_.display().c_str(), 1);
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::setenv("SX_ASSETS", assets.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0) return fail("no process");
        ::Window found = 0;
        if (!sxtest::waitFor([&] { return viewable(found = x11test::windowTitled(dpy_, kMainTitle)); }, 30000))
            return fail("the main window did not show");
        mainWindow_ = found;
        return true;
    }

private:
    bool startDesktop() {
        if (!fs::exists(programPath())) return fail("the program is not built: " + programPath().string());
        if (!sxtest::installed("trayer")) return fail("trayer is not installed");
        if (!pulse_.start()) return fail("no private sound server: " + pulse_.why());
        if (!desk_.start({"openbox", {"openbox", "--sm-disable"}, false})) return fail(desk_.why());
        dpy_ = desk_.probe();
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (!tray_.start(desk_.display(),
                         {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                          "--expand", "false", "--transparent", "false", "--SetDockType", "true"},
                         desk_.home()))
            return fail("trayer did not start");
        const Atom traySelection = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_S0", False);
        if (!sxtest::waitFor([&] { return XGetSelectionOwner(dpy_, traySelection) != 0; }, 10000))
            return fail("trayer took no tray selection");
        const fs::path root = fs::path(desk_.home()) / "program";
        fs::create_directories(root / "runtime");
        fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        return true;
    }

public:
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        tray_.stop();
        desk_.stop();
        pulse_.stop();
    }

    const std::string& why() const { return why_; }
    pid_t pid() const { return pid_; }
    sxtest::PulseServer& pulse() { return pulse_; }
    Display* display() const { return dpy_; }
    ::Window mainWindow() const { return mainWindow_; }

    void pointerTo(int x, int y) {
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, 0);
        XFlush(dpy_);
    }
    // A left click at a point of the main window.
    void clickAt(int x, int y) { clickRoot(mainBox().left + x, mainBox().top + y); }
    void showPage(int n) { clickAt(kNavCentreX, kFirstNavCentreY + (n - 1) * kNavPitch); }
    // The board's tile n (from 0) gets the hotkey typed by `press` through its sound menu
    // and the input box; true once the box came and went.
    bool setTileHotkey(int n, const std::function<void()>& press) {
        const int x = kFirstTileX + n * kTileColumnPitch, y = kFirstTileY;
        const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
        const platform::Rect main = mainBox();
        pointerTo(main.left + x - 5, main.top + y - 3);
        pause(250);
        clickRoot(main.left + x, main.top + y, 3);
        ::Window menu = 0;
        if (!sxtest::waitFor([&] { return (menu = newWindow(before)) != 0; }, 5000)) {
            sxtest::saveScreenshot(dpy_, "bench_no_sound_menu");
            return fail("no sound menu");
        }
        const platform::Rect at = x11test::onScreen(dpy_, menu);
        const int itemHeight = 30, top = at.top + (at.height() - kSoundMenuItems * itemHeight) / 2;
        const int itemX = (at.left + at.right) / 2, itemY = top + (kHotkeyItem - 1) * itemHeight + itemHeight / 2;
        pointerTo(itemX - 10, itemY - 5);
        pause(200);
        pointerTo(itemX, itemY);
        pause(500);
        clickRoot(itemX, itemY);
        ::Window box = 0;
        if (!sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kInputBoxTitle)); }, 5000))
            return fail("no input box");
        const platform::Rect boxAt = x11test::onScreen(dpy_, box);
        pause(300);
        clickRoot(boxAt.left + kInputFieldX, boxAt.top + kInputFieldY);
        pause(200);
        press();
        pause(300);
        clickRoot(boxAt.left + kInputOkX, boxAt.top + kInputOkY);
        return sxtest::waitFor([&] { return !viewable(box); }, 5000) || fail("the input box stays");
    }
    // The close button: the program saves and ends; true once it ended.
    bool closeProgram() {
        clickAt(kCloseX, kCloseY);
        const bool ended = sxtest::waitFor([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 10000);
        if (ended) pid_ = -1;
        return ended;
    }
    // The pointer away from every window of the program.
    void pointerAway() { pointerTo(mainBox().right + 200, mainBox().bottom + 150); }
    // Keys held down in order, then let go in reverse.
    void pressKeys(const std::vector<KeySym>& keys) {
        for (KeySym k : keys) XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, k), True, 0);
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, *k), False, 0);
        XFlush(dpy_);
    }

private:
    // Where the main window is now (the window manager may move it after it shows).
    platform::Rect mainBox() const { return x11test::onScreen(dpy_, mainWindow_); }
    void clickRoot(int x, int y, unsigned which = 1) {
        pointerTo(x, y);
        pause(60);
        XTestFakeButtonEvent(dpy_, which, True, 0);
        XFlush(dpy_);
        pause(40);
        XTestFakeButtonEvent(dpy_, which, False, 0);
        XFlush(dpy_);
    }
    // A new top-level window tall enough to be the sound menu (not a tooltip).
    ::Window newWindow(const std::vector<::Window>& before) {
        for (::Window w : x11test::shownTopLevels(dpy_))
            if (std::find(before.begin(), before.end(), w) == before.end() &&
                x11test::onScreen(dpy_, w).height() >= kSoundMenuItems * 30)
                return w;
        return 0;
    }
    bool viewable(::Window xw) { return x11test::viewable(dpy_, xw); }
    bool fail(const std::string& why) {
        why_ = why;
        return false;
    }

    sxtest::PulseServer pulse_;
    sxtest::DesktopSession desk_;
    sxtest::Background tray_;
    Display* dpy_ = nullptr;
    pid_t pid_ = -1;
    ::Window mainWindow_ = 0;
    std::string why_;
};

}  // namespace realprogram
