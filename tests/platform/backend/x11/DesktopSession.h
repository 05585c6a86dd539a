// A private X server with a real window manager on it (openbox alone; xfwm4, mutter, kwin or
// marco with its compositor; the tiling i3), and the desktop tools the tests drive it with
// (wmctrl, xdotool, xprop, xclip, trayer). Each session runs its own processes in their own
// process group and ends them by that group.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/WaitFor.h"
#include "support/Xvfb.h"

namespace sxtest {

inline bool installed(const std::string& program) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (access((dir + program).c_str(), X_OK) == 0) return true;
    return false;
}

struct RunResult {
    int status = -1;
    std::string out;
};

// Runs a program on `display` (an argument vector, no shell) and collects its output.
inline RunResult runOn(const std::string& display, const std::vector<std::string>& argv, const std::string& input = "") {
    int out[2], in[2];
    RunResult r;
    if (pipe(out) != 0) return r;
    if (pipe(in) != 0) {
        close(out[0]), close(out[1]);
        return r;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0), dup2(out[1], 1);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in[0]), close(out[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) r.status = -1;
    close(in[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A program left running on `display` in a process group of its own.
class Background {
public:
    bool start(const std::string& display, const std::vector<std::string>& argv, const std::string& home) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0), dup2(null, 1), dup2(null, 2);
            setenv("DISPLAY", display.c_str(), 1);
            // Settings the desktop programs write stay in the session's own folder.
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus clients on the test server
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        if (pid_ > 0) setpgid(pid_, pid_);
        return pid_ > 0;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        const bool ended = waitFor([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 3000);
        // What is left of the group goes too: kwin, crashing on its way out, starts itself
        // again a second later, and would manage whichever test's server gets this display next.
        kill(-pid_, SIGKILL);
        if (!ended) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // The process group it runs in (its own, led by the program started).
    pid_t group() const { return pid_; }
    ~Background() { stop(); }

private:
    pid_t pid_ = -1;
};

struct WindowManager {
    const char* name;
    std::vector<std::string> command;  // "{config}" stands for the path of `config` written out
    bool compositor;  // whether it composites (and the test waits for that)
    const char* program = nullptr;  // what must be installed, where the command starts another
    std::string config = {};        // a configuration file's text, written for the session
};

// A window manager by its name in a test's report.
inline void PrintTo(const WindowManager& wm, std::ostream* out) { *out << wm.name; }

// The window managers of the common desktops, each as its desktop runs it. Those of GNOME,
// KDE and Xfce talk to their session bus, so each gets one of its own.
namespace desktops {
inline WindowManager openbox() { return {"openbox", {"openbox", "--sm-disable"}, false}; }
inline WindowManager xfwm4() {
    return {"xfwm4", {"dbus-run-session", "--", "xfwm4", "--compositor=on", "--sm-client-disable"}, true, "xfwm4"};
}
inline WindowManager mutter() {
    return {"mutter", {"dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"}, true, "mutter"};
}
inline WindowManager kwin() { return {"kwin", {"dbus-run-session", "--", "kwin_x11", "--replace"}, true, "kwin_x11"}; }
// MATE's, with its compositor asked for on the command line (its settings leave it off).
inline WindowManager marco() {
    return {"marco", {"dbus-run-session", "--", "marco", "--replace", "--composite", "--sm-disable"}, true, "marco"};
}
// i3 with no bar and no first-start wizard: a configuration of its own, marked as of i3's
// present form (else i3 converts it from the old one and adds a bar).
inline WindowManager i3() {
    return {"i3", {"i3", "-c", "{config}"}, false, "i3",
            "# i3 config file (v4)\nfont pango:monospace 8\nfocus_follows_mouse no\n"};
}
// Openbox alone and the managers of the common desktops with their compositors: the
// desktops a test of the board's stacking, shadow, menus and keys runs under.
inline std::vector<WindowManager> common() { return {openbox(), xfwm4(), mutter(), kwin(), marco()}; }
// Every manager the tests drive: those of the common desktops and i3, a tiling one.
inline std::vector<WindowManager> all() { return {openbox(), xfwm4(), mutter(), kwin(), marco(), i3()}; }
}  // namespace desktops

class DesktopSession {
public:
    // The screen's size and depth ("1024x800x24") for the next start, in place of 1024 x 768.
    void screen(const std::string& geometry) { xvfb_ = Xvfb(geometry); }
    // Starts the server and the window manager; on failure, why() says what is missing.
    bool start(const WindowManager& wm) { return startServer(wm) && startManager(wm) && managerReady(wm); }
    // Starts the server alone, where the window manager `wm` can run later (startManager).
    bool startServer(const WindowManager& wm) {
        for (const std::string& tool : {std::string("Xvfb"), wm.command.front(), std::string(wm.program ? wm.program : "Xvfb")})
            if (!installed(tool)) return fail(tool + " is not installed");
        char home[] = "/tmp/sx-desktop-XXXXXX";
        if (!mkdtemp(home)) return fail("no temporary folder");
        home_ = home;
        if (!xvfb_.start()) return fail("Xvfb did not start");
        probe_ = XOpenDisplay(xvfb_.display().c_str());
        return probe_ || fail("no connection to the server");
    }
    // Starts the window manager on the server, and returns at once, as a session's autostart
    // starts it beside its programs.
    bool startManager(const WindowManager& wm) {
        std::vector<std::string> command = wm.command;
        if (!wm.config.empty()) {
            const std::string path = home_ + "/wm.conf";
            if (!(std::ofstream(path) << wm.config)) return fail("the window manager's configuration could not be written");
            std::replace(command.begin(), command.end(), std::string("{config}"), path);
        }
        return wm_.start(xvfb_.display(), command, home_) || fail(std::string(wm.name) + " did not start");
    }
    // Whether the window manager started took the screen, with its compositor where it has
    // one, and manages windows.
    bool managerReady(const WindowManager& wm) {
        auto owned = [&](const char* selection) {
            return XGetSelectionOwner(probe_, XInternAtom(probe_, selection, False)) != 0;
        };
        // A manager that is still starting on a loaded machine is waited for, not skipped: one
        // that cannot start ends, and that ends the wait at once.
        if (!waitFor([&] { return owned("WM_S0") || !wm_.running(); }, 120000) || !owned("WM_S0"))
            return fail(std::string(wm.name) + " did not take the screen");
        const bool composited = !wm.compositor || (waitFor([&] { return owned("_NET_WM_CM_S0") || !wm_.running(); },
                                                           60000) &&
                                                   owned("_NET_WM_CM_S0"));
        if (!composited)
            return fail(std::string(wm.name) + " runs without its compositor here");
        // Owning the screen comes early in a window manager's start, and a window mapped
        // before it listens stays unmanaged: it is ready once it manages a fresh window.
        return managesAFreshWindow([&] { return wm_.running(); }) || fail(std::string(wm.name) + " manages no window");
    }

    // Whether the window manager, one that has just taken the screen (at the start or with
    // --replace), manages a fresh window within a minute, while `running` says it runs. A
    // window mapped before it listens stays unmanaged: fresh ones are tried until one is.
    bool managesAFreshWindow(const std::function<bool()>& running) {
        Atom wmState = XInternAtom(probe_, "WM_STATE", False);
        bool ready = false;
        for (int attempt = 0; attempt < 120 && !ready && running(); ++attempt) {
            ::Window trial = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(probe_, trial);
            ready = waitFor([&] {
                int count = 0;
                Atom* props = XListProperties(probe_, trial, &count);
                bool has = false;
                for (int i = 0; i < count; ++i) has = has || props[i] == wmState;
                if (props) XFree(props);
                return has;
            }, 500);
            XDestroyWindow(probe_, trial);
            XSync(probe_, False);
        }
        return ready;
    }

    void stop() {
        if (probe_) XCloseDisplay(probe_);
        probe_ = nullptr;
        wm_.stop();
        xvfb_.stop();
        std::error_code ignored;
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
        home_.clear();
    }
    ~DesktopSession() { stop(); }
    // The X server ends under its clients, as at a logout that ends it first or at its
    // crash: the probe's connection is closed before (the test's own Xlib would end the
    // test at its loss); every other client finds its connection gone.
    void endServer() {
        if (probe_) XCloseDisplay(probe_);
        probe_ = nullptr;
        xvfb_.stop();
    }

    // Whether the window manager has done all it was asked before now, within 30 s: it
    // answers one of two requests sent now, which it takes after those. Not every manager
    // answers each: the frame it would give a fresh window (_NET_REQUEST_FRAME_EXTENTS; not
    // kwin), and `client`, another program's window it manages, kept off the pagers
    // (_NET_WM_STATE_SKIP_PAGER, as a pager asks; not i3).
    bool managerCaughtUp(::Window client) {
        const ::Window fresh = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 10, 10, 0, 0, 0);
        const Atom skipPager = XInternAtom(probe_, "_NET_WM_STATE_SKIP_PAGER", False);
        auto ask = [&](::Window xw, const char* request, std::vector<long> data) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = xw;
            e.xclient.message_type = XInternAtom(probe_, request, False);
            e.xclient.format = 32;
            std::copy(data.begin(), data.end(), e.xclient.data.l);
            XSendEvent(probe_, DefaultRootWindow(probe_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        };
        ask(fresh, "_NET_REQUEST_FRAME_EXTENTS", {});
        ask(client, "_NET_WM_STATE", {1, static_cast<long>(skipPager), 0, 2});  // add, from a pager
        XSync(probe_, False);
        auto items = [&](::Window xw, const char* property) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            std::vector<unsigned long> out;
            if (XGetWindowProperty(probe_, xw, XInternAtom(probe_, property, False), 0, 64, False, AnyPropertyType,
                                   &type, &format, &count, &after, &data) == Success &&
                data && format == 32)
                out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
            if (data) XFree(data);
            return out;
        };
        const bool answered = waitFor([&] {
            const std::vector<unsigned long> states = items(client, "_NET_WM_STATE");
            return !items(fresh, "_NET_FRAME_EXTENTS").empty() ||
                   std::find(states.begin(), states.end(), skipPager) != states.end();
        }, 30000);
        XDestroyWindow(probe_, fresh);
        XSync(probe_, False);
        return answered;
    }

    const std::string& display() const { return xvfb_.display(); }
    // The window manager's process group: a test stops it to hold what is asked of it.
    pid_t managerGroup() const { return wm_.group(); }
    const std::string& why() const { return why_; }
    const std::string& home() const { return home_; }
    Display* probe() const { return probe_; }
    RunResult run(const std::vector<std::string>& argv, const std::string& input = "") const {
        return runOn(display(), argv, input);
    }

private:
    bool fail(const std::string& why) {
        why_ = why;
        return false;
    }

    Xvfb xvfb_{"1024x768x24"};
    Background wm_;
    Display* probe_ = nullptr;
    std::string home_, why_;
};

// Pixels (0xRRGGBB, row by row) saved as a PNG file under the build folder's artifacts/.
inline void savePicture(const std::string& name, int width, int height, const std::uint32_t* pixels) {
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + static_cast<std::size_t>(y) * width, width, reinterpret_cast<std::uint32_t*>(data + y * stride));
    cairo_surface_mark_dirty(png);
    // Beside the test program, which lives in the build folder, wherever it is run from.
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "artifacts";
    std::filesystem::create_directories(folder, ignored);
    cairo_surface_write_to_png(png, (folder / (name + ".png")).c_str());
    cairo_surface_destroy(png);
}

// A part of the screen as it looks now (0xRRGGBB, row by row); empty if it cannot be read.
inline std::vector<std::uint32_t> screenPixels(Display* dpy, int x, int y, int width, int height) {
    std::vector<std::uint32_t> out;
    XImage* shot = XGetImage(dpy, DefaultRootWindow(dpy), x, y, width, height, AllPlanes, ZPixmap);
    if (!shot) return out;
    out.resize(static_cast<std::size_t>(width) * height);
    const bool direct = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst;
    for (int row = 0; row < height; ++row) {
        std::uint32_t* to = out.data() + static_cast<std::size_t>(row) * width;
        if (direct) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(shot->data + static_cast<std::size_t>(row) * shot->bytes_per_line);
            for (int col = 0; col < width; ++col) to[col] = from[col] & 0xFFFFFF;
        } else {
            for (int col = 0; col < width; ++col) to[col] = static_cast<std::uint32_t>(XGetPixel(shot, col, row) & 0xFFFFFF);
        }
    }
    XDestroyImage(shot);
    return out;
}

// The screen as it looks now, saved as a PNG file under the build folder's artifacts/.
inline void saveScreenshot(Display* dpy, const std::string& name) {
    int width = DisplayWidth(dpy, DefaultScreen(dpy)), height = DisplayHeight(dpy, DefaultScreen(dpy));
    const std::vector<std::uint32_t> shot = screenPixels(dpy, 0, 0, width, height);
    if (!shot.empty()) savePicture(name, width, height, shot.data());
}

}  // namespace sxtest
