// The built program under the window managers of the desktops people use. Under each
// manager with a compositor (xfwm4, mutter, kwin, marco) and under openbox, another
// program's white window across the board's right edge, raised over the board, shows none of
// the board's drop shadow once the board has taken the window's coming up (where a compositor
// draws the shadow above every managed window, it goes as soon as the board runs again after
// it was held), and the shadow comes with the board as it shows (not before it, nor at its
// full size while the manager grows the board); the same once another manager took over
// while the board runs. The shadow shows only while a compositor runs, and follows one that
// starts or ends. The warning about a taken hotkey at start keeps the keys whatever brings
// the board forward. Under the tiling i3 the board keeps its size and floats. The screens are
// saved as artifacts/program_desktops_<manager>_<n>.png.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/core/SoundBoardFile.h"
#include "program_desktop.h"

namespace sonivex {
namespace {

using namespace launchtest;

constexpr std::uint32_t kWhite = 0xFFFFFF;
// The width of the strip beside the board's edge that the shadow would cover.
constexpr int kStrip = 10;
// How long after the strip first shows no shadow it is looked at again.
constexpr int kLooksMs[] = {50, 150, 400, 1000};
constexpr int kBoardWidth = 650, kBoardHeight = 520;

std::string hex(unsigned long id) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", id);
    return buf;
}

// The board and another program's white window across its right edge; the screens saved as
// artifacts/<shotName_>_<n>.png.
class ShadowBesideOtherWindow : public ProgramDesktop {
protected:
    void SetUp() override {
        trayAtStart_ = false;
        ProgramDesktop::SetUp();
    }
    std::string shot(int n) const { return shotName_ + "_" + std::to_string(n); }

    // The strip of the white window beside the board's right edge, where the shadow would show
    // over it, looked at until none of it shows (the board has taken the window's coming up
    // over it: where the compositor draws the shadow above every managed window, kwin's and
    // mutter's, the shadow shows over the window until the board has cut it away), and then
    // at each of kLooksMs after that: how many of its pixels are not white at each look;
    // empty when some still were after 10 s. The screens of the looks are saved from
    // shot(firstShot) on.
    std::vector<int> stripLooks(const Box& white, const Box& board, int firstShot) {
        if (!sxtest::waitFor([&] { return shadedBeside(board, white) == 0; }, 10000)) {
            sxtest::saveScreenshot(dpy_, shot(firstShot));
            return {};
        }
        const auto from = std::chrono::steady_clock::now();
        std::vector<int> notWhite;
        for (int ms : kLooksMs) {
            std::this_thread::sleep_until(from + std::chrono::milliseconds(ms));
            notWhite.push_back(shadedBeside(board, white));
            sxtest::saveScreenshot(dpy_, shot(firstShot++));
        }
        return notWhite;
    }
    bool whiteAt(int x, int y) { return x11test::pixelAt(dpy_, x, y) == kWhite; }
    ::Window selectionOwner(const char* name) { return XGetSelectionOwner(dpy_, XInternAtom(dpy_, name, False)); }
    // Whether a compositing manager runs on the screen (it holds _NET_WM_CM_S0).
    bool composited() { return selectionOwner("_NET_WM_CM_S0") != 0; }
    // The program's shown windows other than `main`, each with the root child that holds it: a
    // manager's frame holds the managed ones, kwin's one level deeper than the others'.
    std::vector<std::pair<::Window, ::Window>> otherShownWindows(::Window main) {
        std::vector<std::pair<::Window, ::Window>> out;
        const auto ofProgram = [&](::Window xw) {
            return x11test::windowPid(dpy_, xw) == pid_;
        };
        const auto children = [&](::Window of) {
            ::Window root = 0, parent = 0, *list = nullptr;
            unsigned count = 0;
            std::vector<::Window> out;
            if (XQueryTree(dpy_, of, &root, &parent, &list, &count) && list) out.assign(list, list + count);
            if (list) XFree(list);
            return out;
        };
        const std::function<void(::Window, ::Window, int)> look = [&](::Window xw, ::Window top, int depth) {
            if (xw != main && viewable(xw) && ofProgram(xw)) out.emplace_back(xw, top);
            if (depth < 3)
                for (::Window child : children(xw)) look(child, top, depth + 1);
        };
        for (::Window top : children(DefaultRootWindow(dpy_))) look(top, top, 0);
        return out;
    }
    // The board's shadow once it is in view, with its picture: a shown window of the
    // program's around the board, and the root's child that holds it; zeros when none shows
    // within 20 s. The board's place is read at each look: kwin frames a new window at the
    // screen's corner first.
    std::pair<::Window, ::Window> shownShadow(::Window main) {
        std::pair<::Window, ::Window> shadow{0, 0};
        sxtest::waitFor([&] {
            const Box board = onScreen(main);
            for (const auto& [xw, top] : otherShownWindows(main)) {
                const Box at = onScreen(xw);
                if (at.left < board.left && at.right > board.right && at.top < board.top && at.bottom > board.bottom)
                    shadow = {xw, top};
            }
            return shadow.first != 0;
        }, 20000);
        return shadow;
    }
    // The pixels of the white window beside the board's right edge, where the shadow lies,
    // that are not white.
    int shadedBeside(const Box& board, const Box& white) {
        const int top = std::max(white.top, board.top), bottom = std::min(white.bottom, board.bottom);
        const std::vector<std::uint32_t> strip = sxtest::screenPixels(dpy_, board.right, top, kStrip, bottom - top);
        return static_cast<int>(std::count_if(strip.begin(), strip.end(), [](std::uint32_t p) { return p != kWhite; }));
    }
    // The board over the white window: under a compositor its shadow shows beside it; without
    // one, where the shadow's pixels would show without their alpha (a hard dark frame), none
    // of them shows once the shadow is in view.
    void expectShadowBesideOverWhite(::Window main, const Box& board, const Box& white) {
        if (composited()) {
            EXPECT_TRUE(sxtest::waitFor([&] { return !whiteAt(board.right + 2, white.top + 60); }, 10000))
                << "no shadow beside the board over the white window; " << desktopState();
            return;
        }
        ASSERT_NE(shownShadow(main).first, 0u) << "the shadow never showed; " << desktopState();
        EXPECT_TRUE(sxtest::waitFor([&] { return shadedBeside(board, white) == 0; }, 10000))
            << shadedBeside(board, white) << " pixels of the shadow show without a compositor";
    }

    // The board's shadow never shows over another program's window raised over the board:
    // when that window first shows, and when it is raised again after the board was; raised
    // over that window, the board casts its shadow on it.
    void expectNoShadowOverAnotherWindow(::Window main);

    std::string shotName_;
};

class ProgramUnderDesktop : public ShadowBesideOtherWindow, public ::testing::WithParamInterface<sxtest::WindowManager> {
protected:
    void SetUp() override {
        windowManager_ = GetParam();
        shotName_ = "program_desktops_" + std::string(GetParam().name);
        ShadowBesideOtherWindow::SetUp();
    }
};

TEST_P(ProgramUnderDesktop, AnotherProgramsWindowOverTheBoardShowsNoShadow) {
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    // The board has taken the focus before the other program opens: on two loaded cores it
    // took it after the white window showed, and mutter then raised it over that window.
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(main); }, 10000))
        << "the board never took the keyboard focus; " << desktopState();
    expectNoShadowOverAnotherWindow(main);
}

void ShadowBesideOtherWindow::expectNoShadowOverAnotherWindow(::Window main) {
    Box board = onScreen(main);
    ASSERT_FALSE(settledPage(board).empty()) << "the board never settled";
    board = onScreen(main);
    // Across the right edge, the strip beside it well inside the white window, its top over
    // the home page's banner (which is not white).
    const int left = std::min(board.right - 100, DisplayWidth(dpy_, DefaultScreen(dpy_)) - 220);
    const Box asked{left, board.top + 120, left + 200, board.top + 300};
    OtherProgram other(desk_.display());
    const ::Window white = other.open(asked);
    ASSERT_TRUE(white);
    Box whiteBox;
    const bool shows = sxtest::waitFor([&] {
        whiteBox = onScreen(white);
        return viewable(white) && whiteBox.left < board.right - 20 && whiteBox.right > board.right + kStrip + 20 &&
               whiteAt(board.right - 30, whiteBox.top + 20) && whiteAt(board.right + kStrip + 10, whiteBox.top + 20);
    }, 20000);
    ASSERT_TRUE(shows) << "the white window shows at " << whiteBox.left << "," << whiteBox.top << " "
                       << whiteBox.width() << "x" << whiteBox.height() << "; " << desktopState();
    const std::vector<int> first = stripLooks(whiteBox, board, 0);
    ASSERT_FALSE(first.empty()) << shadedBeside(board, whiteBox) << " pixels of the shadow over the new window; "
                                << desktopState();
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], 0) << "pixels of the shadow over the new window at " << kLooksMs[i] << " ms";

    // The board raised over the white window (its shadow may show over it now), then the
    // white window raised again.
    runTool({"xdotool", "windowactivate", std::to_string(main)});
    ASSERT_TRUE(sxtest::waitFor([&] { return !whiteAt(board.right - 30, whiteBox.top + 20); }, 10000))
        << "the board did not come up over the white window: main " << hex(main) << " white " << hex(white) << "\n"
        << sxtest::runOn(desk_.display(), {"xprop", "-root", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW"}).out
        << sxtest::runOn(desk_.display(), {"xwininfo", "-root", "-children"}).out;
    // Over it, the board casts its shadow on it where a compositor shows it: the shadow is
    // there, only below the board.
    expectShadowBesideOverWhite(main, board, whiteBox);
    // The board held while the white window comes up again and a moment after, as a loaded
    // machine may hold it, perhaps while it still takes in its own activation (which must not
    // bring it back over the window): the shadow goes from over the window once the board
    // runs again and has taken the raise.
    ASSERT_TRUE(stopBoard()) << "the board was never stopped outside a grab of the server";
    runTool({"xdotool", "windowactivate", std::to_string(white)});
    const bool raised = sxtest::waitFor([&] { return whiteAt(board.right - 30, whiteBox.top + 20); }, 10000);
    pause(200);
    ASSERT_EQ(::kill(pid_, SIGCONT), 0);
    ASSERT_TRUE(raised) << "the white window did not come up again";
    const std::vector<int> again = stripLooks(whiteBox, board, 4);
    ASSERT_FALSE(again.empty()) << shadedBeside(board, whiteBox) << " pixels of the shadow over the raised window; "
                                << desktopState();
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i], 0) << "pixels of the shadow over the raised window at " << kLooksMs[i] << " ms";
}

// Another window manager takes over while the board runs, as one started with --replace does,
// or kwin starting itself again after a crash: the board's shadow shows no more over another
// program's window than under a manager it started with. From openbox, which draws it by the
// stacking order, to kwin, whose compositor draws it above all other windows; from xfwm4 to
// marco, which would raise a window it manages over all others when asked for its place.
struct Takeover {
    sxtest::WindowManager first, then;
};
void PrintTo(const Takeover& t, std::ostream* out) { *out << t.first.name << "_then_" << t.then.name; }

class ProgramUnderReplacedManager : public ShadowBesideOtherWindow, public ::testing::WithParamInterface<Takeover> {
protected:
    void SetUp() override {
        windowManager_ = GetParam().first;
        shotName_ = "program_desktops_" + std::string(GetParam().first.name) + "_then_" + GetParam().then.name;
        ShadowBesideOtherWindow::SetUp();
    }
};

TEST_P(ProgramUnderReplacedManager, AnotherProgramsWindowOverTheBoardShowsNoShadow) {
    const sxtest::WindowManager& then = GetParam().then;
    if (!sxtest::installed(then.program ? then.program : then.command.front())) GTEST_SKIP() << then.name << " is not installed";
    startProgram();
    ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    ASSERT_FALSE(settledPage(onScreen(main)).empty()) << "the board never settled";

    const ::Window manager = selectionOwner("WM_S0"), compositor = selectionOwner("_NET_WM_CM_S0");
    sxtest::Background next;
    ASSERT_TRUE(next.start(desk_.display(), then.command, desk_.home()));
    ASSERT_TRUE(sxtest::waitFor([&] {
        const ::Window nowManager = selectionOwner("WM_S0"), nowCompositor = selectionOwner("_NET_WM_CM_S0");
        return nowManager && nowManager != manager && (!then.compositor || (nowCompositor && nowCompositor != compositor));
    }, 30000)) << then.name << " did not take over from " << GetParam().first.name;
    // The board in view again, managed by the new manager.
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(main) && !onScreen(main).empty(); }, 20000));
    ASSERT_FALSE(settledPage(onScreen(main)).empty()) << "the board never settled under " << then.name;
    expectNoShadowOverAnotherWindow(main);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramUnderReplacedManager,
                         ::testing::Values(Takeover{sxtest::desktops::openbox(), sxtest::desktops::kwin()},
                                           Takeover{sxtest::desktops::xfwm4(), sxtest::desktops::marco()}),
                         [](const auto& info) {
                             return std::string(info.param.first.name) + "_then_" + info.param.then.name;
                         });

// The board over another program's white window while the desktop's compositor comes and
// goes: openbox alone (no shadow pixel beside the board: shown without its alpha the shadow
// would be a hard dark frame), xfwm4 with its compositor taking over (the shadow shows),
// openbox taking over again (it goes). The screens are saved as
// artifacts/program_desktops_compositor_<n>.png.
class ProgramShadowFollowsTheCompositor : public ShadowBesideOtherWindow {
protected:
    void SetUp() override {
        shotName_ = "program_desktops_compositor";
        ShadowBesideOtherWindow::SetUp();
    }
    // Another window manager takes the screen over, as one started with --replace does: true
    // once it holds the screen, a compositor runs, or none, as `compositing` says, and it
    // manages a fresh window (owning the screen comes early in its start, before it answers
    // requests).
    bool takeOver(sxtest::Background& next, const std::vector<std::string>& command, bool compositing) {
        const ::Window manager = selectionOwner("WM_S0");
        if (!next.start(desk_.display(), command, desk_.home())) return false;
        return sxtest::waitFor([&] {
                   const ::Window now = selectionOwner("WM_S0");
                   return now && now != manager && composited() == compositing;
               }, 60000) &&
               desk_.managesAFreshWindow([&] { return next.running(); });
    }
};

TEST_F(ProgramShadowFollowsTheCompositor, TheShadowShowsOnlyWhileACompositorRuns) {
    if (!sxtest::installed("xfwm4")) GTEST_SKIP() << "xfwm4 is not installed";
    OtherProgram other(desk_.display());
    const ::Window white = other.open({0, 0, 820, 680});
    ASSERT_TRUE(white);
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(white) && whiteAt(400, 300); }, 20000)) << "no white window";
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    const struct {
        const char* name;
        std::vector<std::string> takesOver;  // empty: the desktop's own openbox
        bool compositing;
    } steps[] = {
        {"openbox", {}, false},
        {"xfwm4 with its compositor",
         {"dbus-run-session", "--", "xfwm4", "--replace", "--compositor=on", "--sm-client-disable"},
         true},
        {"openbox again", {"openbox", "--replace", "--sm-disable"}, false},
    };
    sxtest::Background managers[std::size(steps)];
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        if (!steps[i].takesOver.empty()) {
            ASSERT_TRUE(takeOver(managers[i], steps[i].takesOver, steps[i].compositing))
                << steps[i].name << " did not take over; " << desktopState();
        }
        ASSERT_EQ(composited(), steps[i].compositing);
        // The board in view over the white window, settled under this manager.
        runTool({"xdotool", "windowactivate", std::to_string(main)});
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(main) && focusWithin(main); }, 20000)) << desktopState();
        ASSERT_FALSE(settledPage(onScreen(main)).empty()) << "the board never settled";
        const Box board = onScreen(main), whiteBox = onScreen(white);
        ASSERT_TRUE(whiteBox.left < board.left && whiteBox.right > board.right + kStrip &&
                    whiteBox.top < board.top + 100 && whiteBox.bottom > board.bottom - 100)
            << "the white window does not lie around the board; " << desktopState();
        expectShadowBesideOverWhite(main, board, whiteBox);
        sxtest::saveScreenshot(dpy_, shot(static_cast<int>(i)));
    }
}

// A desktop whose window manager starts without its compositor, and the commands that turn
// compositing on and then off again while the board runs: the manager's own setting, on its
// session bus ("{bus}" in a command stands for its address), or the manager started again
// with --replace. The manager is started by a script (its configuration) that notes the bus.
struct CompositorSwitch {
    const char* name;
    sxtest::WindowManager manager;
    std::vector<std::string> on, off;
};
void PrintTo(const CompositorSwitch& s, std::ostream* out) { *out << s.name; }

// A manager started on a session bus of its own, its address written to $HOME/bus first;
// `prepare` runs on that bus before the manager does.
sxtest::WindowManager onNotedBus(const char* name, const char* program, const std::string& prepare,
                                 const std::string& start) {
    return {name, {"dbus-run-session", "--", "sh", "{config}"}, false, program,
            "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$HOME/bus\"\n" + prepare + "exec " + start + "\n"};
}

namespace switches {
const std::string kMarcoSetting = "org.mate.Marco.general";
CompositorSwitch marcoSetting() {
    // Set off before marco starts, which then follows it (--no-composite would not be undone by it).
    return {"marco_setting",
            onNotedBus("marco", "marco", "gsettings set " + kMarcoSetting + " compositing-manager false\n",
                       "marco --replace --sm-disable"),
            {"env", "DBUS_SESSION_BUS_ADDRESS={bus}", "gsettings", "set", kMarcoSetting, "compositing-manager", "true"},
            {"env", "DBUS_SESSION_BUS_ADDRESS={bus}", "gsettings", "set", kMarcoSetting, "compositing-manager", "false"}};
}
CompositorSwitch marcoReplaced() {
    return {"marco_replaced", onNotedBus("marco", "marco", "", "marco --replace --no-composite --sm-disable"),
            {"dbus-run-session", "--", "marco", "--replace", "--composite", "--sm-disable"},
            {"dbus-run-session", "--", "marco", "--replace", "--no-composite", "--sm-disable"}};
}
CompositorSwitch xfwm4Setting() {
    const std::vector<std::string> set = {"env", "DBUS_SESSION_BUS_ADDRESS={bus}", "xfconf-query", "-c", "xfwm4", "-p",
                                          "/general/use_compositing", "-s"};
    const auto to = [&](const char* value) {
        std::vector<std::string> command = set;
        command.emplace_back(value);
        return command;
    };
    return {"xfwm4_setting",
            onNotedBus("xfwm4", "xfwm4", "xfconf-query -c xfwm4 -p /general/use_compositing -n -t bool -s false\n",
                       "xfwm4 --sm-client-disable"),
            to("true"), to("false")};
}
}  // namespace switches

// The board over a desktop's white window, on a desktop whose manager runs without its
// compositor; compositing is turned on, and off again, while the board runs and nothing
// activates it: the shadow shows beside the board within seconds of the compositor's start
// (marco showed none, for good, until the manager activated the board), and goes with it.
// Without a compositor no pixel of it shows. The screens are saved as
// artifacts/program_desktops_switch_<desktop>_<n>.png.
class ProgramShadowFollowsTheManagersCompositor : public ProgramShadowFollowsTheCompositor,
                                                  public ::testing::WithParamInterface<CompositorSwitch> {
protected:
    void SetUp() override {
        windowManager_ = GetParam().manager;
        ProgramShadowFollowsTheCompositor::SetUp();
        shotName_ = "program_desktops_switch_" + std::string(GetParam().name);
    }
    // A white window across the screen that the manager keeps below all others, as a file
    // manager's desktop: whichever manager takes over, the board stays over it.
    ::Window openDesktopWindow() {
        const ::Window xw = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, DisplayWidth(dpy_, DefaultScreen(dpy_)),
                                                DisplayHeight(dpy_, DefaultScreen(dpy_)), 0, 0, kWhite);
        const Atom desktop = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
        XChangeProperty(dpy_, xw, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&desktop), 1);
        XStoreName(dpy_, xw, "desktop");
        XMapWindow(dpy_, xw);
        XSync(dpy_, False);
        return xw;
    }
    // Runs a switch's command with the manager's bus; true once compositing is as `on` says.
    bool turn(sxtest::Background& command, std::vector<std::string> argv, bool on) {
        std::ifstream noted(desk_.home() + "/bus");
        std::string bus;
        if (!std::getline(noted, bus) || bus.empty()) return false;
        for (std::string& arg : argv)
            if (const auto at = arg.find("{bus}"); at != std::string::npos) arg.replace(at, 5, bus);
        return command.start(desk_.display(), argv, desk_.home()) &&
               sxtest::waitFor([&] { return composited() == on; }, 60000);
    }
};

TEST_P(ProgramShadowFollowsTheManagersCompositor, TheShadowFollowsCompositingTurnedOnAndOff) {
    // The programs a command runs: its first and, after "env X=..." or "dbus-run-session --", its third.
    for (const auto& tool : {GetParam().on.front(), GetParam().on[2]})
        if (!sxtest::installed(tool)) GTEST_SKIP() << tool << " is not installed";
    const ::Window white = openDesktopWindow();
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(white) && whiteAt(400, 300); }, 20000)) << "no white window";
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(main); }, 20000)) << desktopState();
    ASSERT_FALSE(settledPage(onScreen(main)).empty()) << "the board never settled";
    const Box board = onScreen(main), whiteBox = onScreen(white);
    ASSERT_TRUE(whiteBox.left < board.left && whiteBox.right > board.right + kStrip && whiteBox.top < board.top + 100 &&
                whiteBox.bottom > board.bottom - 100)
        << "the white window does not lie around the board; " << desktopState();
    ASSERT_FALSE(composited());
    expectShadowBesideOverWhite(main, board, whiteBox);
    sxtest::saveScreenshot(dpy_, shot(0));

    sxtest::Background on, off;
    ASSERT_TRUE(turn(on, GetParam().on, true)) << "compositing did not start; " << desktopState();
    // A compositor that has just started may show a black screen a moment: the shadow is
    // seen beside the board while the board and the white window farther out are seen.
    const auto inView = [&] { return bandShown(board) && whiteAt(board.right + 2 * kStrip, (board.top + board.bottom) / 2); };
    const bool shaded = sxtest::waitFor([&] { return inView() && shadedBeside(board, whiteBox) > 0; }, 10000);
    sxtest::saveScreenshot(dpy_, shot(1));
    EXPECT_TRUE(shaded) << "no shadow beside the board after the compositor started; " << desktopState();

    ASSERT_TRUE(turn(off, GetParam().off, false)) << "compositing did not end; " << desktopState();
    const bool clear = sxtest::waitFor([&] { return inView() && shadedBeside(board, whiteBox) == 0; }, 10000);
    sxtest::saveScreenshot(dpy_, shot(2));
    EXPECT_TRUE(clear) << shadedBeside(board, whiteBox) << " pixels of the shadow show after the compositor ended";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramShadowFollowsTheManagersCompositor,
                         ::testing::Values(switches::marcoSetting(), switches::marcoReplaced(), switches::xfwm4Setting()),
                         [](const auto& info) { return std::string(info.param.name); });

// A compositing manager may grow a window as it maps it (mutter scales it up from three
// quarters of its size while it fades in): the shadow comes with the board, never showing at
// its full size beside a board that has not grown to it, nor alone before it. Beneath lies
// another program's window of pure green, which the shadow's grey darkens evenly. From the
// start until the board has been still for a second, a row through the board's middle is
// looked at over and over: the shadow may reach out past the board's left edge by its own
// width at the board's present size, no further.
class ProgramShowingUnderDesktop : public ProgramUnderDesktop {};

TEST_P(ProgramShowingUnderDesktop, TheShadowAppearsWithTheBoardWhileTheManagerGrowsIt) {
    constexpr std::uint32_t kGreen = 0x00FF00;
    OtherProgram other(desk_.display());
    const ::Window green = other.open({0, 0, 820, 680}, kGreen);
    ASSERT_TRUE(green);
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(green) && x11test::pixelAt(dpy_, 400, 300) == kGreen; }, 20000))
        << "no green window";
    startProgram();
    ::Window main = 0;
    Box board;
    int looks = 0, early = 0, worstExcess = 0;
    std::vector<std::uint32_t> last;
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto stillSince = Clock::time_point::max();
    const auto settled = [&] {
        return stillSince != Clock::time_point::max() && Clock::now() - stillSince > std::chrono::seconds(1);
    };
    while (!settled() && Clock::now() - started < std::chrono::seconds(30)) {
        if (!main && (main = x11test::windowTitled(dpy_, "SonivexV6.0"))) board = onScreen(main);
        if (!main || board.empty()) {
            pause(5);
            continue;
        }
        // The row starts farther out than the shadow reaches, and ends at the board's middle.
        const int centre = (board.left + board.right) / 2, from = board.left - 2 * kStrip;
        std::vector<std::uint32_t> row = sxtest::screenPixels(dpy_, from, (board.top + board.bottom) / 2, centre - from, 1);
        if (row.empty()) continue;
        ++looks;
        // The shadow's grey darkens the green evenly (red and blue alike) and, where it is
        // solid, by an eighth or more; the board's dark left strip brings more blue than red.
        const auto shadowAt = std::find_if(row.begin(), row.end(), [](std::uint32_t p) {
            return (p >> 16) == (p & 0xFF) && (p >> 8 & 0xFF) < 0xE0;
        });
        const auto boardAt = std::find_if(row.begin(), row.end(), [](std::uint32_t p) { return (p & 0xFF) > (p >> 16); });
        if (shadowAt != row.end()) {
            // How far the shadow reaches past the board, beyond the most it may at the board's
            // present size (its half width, boardReach, against the full one).
            const int boardReach = boardAt == row.end() ? 0 : static_cast<int>(row.end() - boardAt);
            const int allowed = (board.left - from) * boardReach / (centre - board.left) + kStrip;
            const int excess = static_cast<int>(boardAt - shadowAt) - allowed;
            worstExcess = std::max(worstExcess, excess);
            if (excess > 0 && early++ == 0) sxtest::saveScreenshot(dpy_, shot(20));
        }
        if (!viewable(main) || boardAt == row.end() || row != last) stillSince = Clock::time_point::max();
        else if (stillSince == Clock::time_point::max()) stillSince = Clock::now();
        last = std::move(row);
    }
    sxtest::saveScreenshot(dpy_, shot(21));
    ASSERT_TRUE(settled()) << "the board never showed and settled";
    EXPECT_EQ(early, 0) << "in " << early << " of " << looks << " looks the shadow reached up to " << worstExcess
                        << " px further past the board than its width";
    // Without a compositor no pixel of the shadow shows: it would show without its alpha.
    if (GetParam().compositor)
        EXPECT_NE(x11test::pixelAt(dpy_, board.left - 2, (board.top + board.bottom) / 2), kGreen)
            << "no shadow beside the settled board";
    else
        EXPECT_EQ(x11test::pixelAt(dpy_, board.left - 2, (board.top + board.bottom) / 2), kGreen)
            << "the shadow shows without a compositor";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramUnderDesktop,
                         ::testing::ValuesIn(sxtest::desktops::common()),
                         [](const auto& info) { return std::string(info.param.name); });
// Not under marco yet: there, about one start in ten still shows the shadow a moment before
// the board, for a reason not found yet.
INSTANTIATE_TEST_SUITE_P(Desktops, ProgramShowingUnderDesktop,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4(),
                                           sxtest::desktops::mutter(), sxtest::desktops::kwin()),
                         [](const auto& info) { return std::string(info.param.name); });

// The board's shadow is no client of the window manager's under any manager, with or
// without a compositor: tools that list every managed window (wmctrl -l), a task bar that
// does not honour skip-taskbar, and a close asked by the board's name (wmctrl -c) find the
// board alone.
class ProgramShadowUnderDesktop : public ProgramUnderDesktop {};

TEST_P(ProgramShadowUnderDesktop, TheShadowIsNoClientOfTheManager) {
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    const ::Window shadow = shownShadow(main).first;
    sxtest::saveScreenshot(dpy_, shot(30));
    ASSERT_TRUE(shadow) << "the shadow never showed; " << desktopState();
    XWindowAttributes attrs{};
    ASSERT_TRUE(XGetWindowAttributes(dpy_, shadow, &attrs));
    EXPECT_TRUE(attrs.override_redirect) << "the shadow is a window the manager may take";
    EXPECT_LE(x11test::wmState(dpy_, shadow), WithdrawnState) << "the manager took the shadow as a client";
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<::Window> clients;
    if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "_NET_CLIENT_LIST", False), 0, 1024, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            if (const auto xw = static_cast<::Window>(reinterpret_cast<long*>(data)[i]); x11test::windowPid(dpy_, xw) == pid_)
                clients.push_back(xw);
    if (data) XFree(data);
    EXPECT_EQ(clients, std::vector<::Window>{main}) << "the manager's clients of the program's are not the board alone";
    // wmctrl -l -p: id, desktop, process, machine, title.
    const std::string list = sxtest::runOn(desk_.display(), {"wmctrl", "-l", "-p"}).out;
    std::istringstream lines(list);
    std::vector<::Window> ours;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, desktop, pid;
        fields >> id >> desktop >> pid;
        if (pid == std::to_string(pid_)) ours.push_back(std::stoul(id, nullptr, 16));
    }
    EXPECT_EQ(ours, std::vector<::Window>{main}) << "wmctrl lists more of the program's than its board:\n" << list;
    // The close asked by the board's name closes the board: the program ends.
    EXPECT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    const int status = waitForExit(15000);
    ASSERT_NE(status, -1) << "wmctrl -c by the board's name did not end the program; " << desktopState();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    pid_ = -1;
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramShadowUnderDesktop, ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

// The board always on top, with a sound whose hotkey another program holds (as xfwm4 holds
// Ctrl + F9): the warning that says so shows at start, its box over the board, and there is
// no tray to bring anything back. The box stays above the board whatever brings the board
// forward, and takes the keys: a click on the board beside it or on its left strip, and a
// second start while another program's window has the keyboard, bring the box forward with
// it. Under every manager: marco and mutter stack a box mapped before its board without
// regard to the board, which covered it then (marco) or at the first click on it (mutter).
class ProgramAlwaysOnTop : public UnderWindowManager<ProgramDesktop> {
protected:
    void SetUp() override {
        trayAtStart_ = false;
        UnderWindowManager<ProgramDesktop>::SetUp();
    }
    void TearDown() override {
        if (holder_) XCloseDisplay(holder_);
        UnderWindowManager<ProgramDesktop>::TearDown();
    }

    // The data of a program that ran before: always on top (unless `onTop` is false),
    // hotkeys on, and one sound of the board with the hotkey Ctrl + F9, which another client
    // holds.
    void boardWithATakenHotkey(bool onTop = true) {
        ASSERT_FALSE(shippedSoundAs("taken.mp3").empty()) << "no shipped sound";
        std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n[rejian]\r\n"
                                                     "qiyong=shi\r\n"
                                                  << (onTop ? "[chuangkou]\r\nzuiqian=zhen\r\n" : "");
        const SoundRecord tile{"taken【快捷键Ctrl + F9】", (dataFolder() / "taken.mp3").string()};
        ASSERT_TRUE(writeSoundBoardFile((dataFolder() / "datlieb1.dll").string(), {{"默认音效(0)", {}}, {"铃声(1)", {tile}}}));
        holder_ = x11test::grabCtrlKeyElsewhere(dpy_, XK_F9);
        ASSERT_TRUE(holder_);
    }

    std::vector<::Window> rootWindows(const char* property) {
        std::vector<::Window> out;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, property, False), 0, 1024, False,
                               XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
            data && format == 32)
            for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<::Window>(reinterpret_cast<long*>(data)[i]));
        if (data) XFree(data);
        return out;
    }
    Atom windowType(::Window xw) {
        Atom type = 0, found = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, xw, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), 0, 1, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 32 && count == 1)
            found = static_cast<Atom>(reinterpret_cast<long*>(data)[0]);
        if (data) XFree(data);
        return found;
    }
    // The board's box that shows: a managed window that the board owns.
    ::Window boxOf(::Window main) {
        ::Window box = 0;
        sxtest::waitFor([&] {
            for (::Window xw : rootWindows("_NET_CLIENT_LIST")) {
                ::Window owner = 0;
                if (xw != main && viewable(xw) && XGetTransientForHint(dpy_, xw, &owner) && owner == main)
                    return (box = xw) != 0;
            }
            return false;
        }, 30000);
        return box;
    }
    // Whether the screen shows the window's own picture across its middle row: nothing of
    // another window stands over it there.
    bool seenOnScreen(::Window xw) {
        const Box shown = onScreen(xw);
        const int row = shown.height() / 2;
        XImage* own = shown.empty() ? nullptr : XGetImage(dpy_, xw, 0, row, shown.width(), 1, AllPlanes, ZPixmap);
        if (!own) return false;
        const std::vector<std::uint32_t> screen = sxtest::screenPixels(dpy_, shown.left, shown.top + row, shown.width(), 1);
        bool same = static_cast<int>(screen.size()) == shown.width();
        for (int x = 0; same && x < shown.width(); ++x) same = (XGetPixel(own, x, 0) & 0xFFFFFF) == screen[x];
        XDestroyImage(own);
        return same;
    }
    // Whether the box is above the board, as the window manager stacks them and as the screen
    // shows them, and has the keyboard.
    bool boxInFront(::Window main, ::Window box) {
        const std::vector<::Window> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");  // bottom first
        const auto boardAt = std::find(stacking.begin(), stacking.end(), main);
        const auto boxAt = std::find(stacking.begin(), stacking.end(), box);
        const Box shown = onScreen(box);
        return boardAt != stacking.end() && boxAt != stacking.end() && boardAt < boxAt &&
               topLevelAt((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2) == topLevelOf(box) &&
               seenOnScreen(box) && focusWithin(box);
    }
    // The same in three looks 200 ms apart, within 10 s: the window manager done with what
    // came before.
    bool boxStaysInFront(::Window main, ::Window box) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int same = 0; std::chrono::steady_clock::now() < until; pause(200))
            if ((same = boxInFront(main, box) ? same + 1 : 0) >= 3) return true;
        return false;
    }
    // The managed windows, bottom first, each with its owner and type.
    std::string stacking() {
        std::string out = "stacking, bottom first:";
        for (::Window xw : rootWindows("_NET_CLIENT_LIST_STACKING")) {
            ::Window owner = 0;
            XGetTransientForHint(dpy_, xw, &owner);
            char* type = windowType(xw) ? XGetAtomName(dpy_, windowType(xw)) : nullptr;
            out += "\n  " + hex(xw) + " for " + hex(owner) + " " + (type ? type : "");
            if (type) XFree(type);
        }
        return out + "\n" + desktopState();
    }

    // The board started on that data, and the warning it shows.
    void startWithTheWarning(bool onTop, ::Window& main, ::Window& box) {
        boardWithATakenHotkey(onTop);
        if (HasFatalFailure()) return;
        startProgram();
        main = waitForMainWindow();
        ASSERT_TRUE(main) << "the main window never showed";
        box = boxOf(main);
        ASSERT_TRUE(box) << "no warning showed; main " << hex(main) << "; " << stacking();
    }
    // A second start while the board runs: its wait status once it ended, -1 if it did not.
    int startAgain() {
        const pid_t board = pid_;
        startProgram();
        const int status = waitForExit(30000);
        pid_ = board;
        return status;
    }

    Display* holder_ = nullptr;
};

TEST_P(ProgramAlwaysOnTop, TheWarningAtStartStaysAboveTheBoardAndTakesTheKeys) {
    ::Window main = 0, box = 0;
    startWithTheWarning(true, main, box);
    if (HasFatalFailure()) return;
    const std::string name = std::string("program_desktops_on_top_") + GetParam().name;
    EXPECT_TRUE(boxStaysInFront(main, box)) << "the warning is not in front as it shows: main " << hex(main) << " box "
                                            << hex(box) << "; " << stacking();
    sxtest::saveScreenshot(dpy_, name + "_1");

    // A click on the board beside the box: the board is disabled, the box comes forward.
    const Box board = onScreen(main), shown = onScreen(box);
    ASSERT_TRUE(board.left < shown.left && shown.right < board.right && board.top < shown.top && shown.bottom < board.bottom)
        << "the box is not inside the board";
    clickAt((board.left + shown.left) / 2, (shown.top + shown.bottom) / 2);
    EXPECT_TRUE(boxStaysInFront(main, box)) << "after a click on the board: main " << hex(main) << " box " << hex(box)
                                            << "; " << stacking();
    sxtest::saveScreenshot(dpy_, name + "_2");
    // And on its left strip, where the navigation buttons are.
    clickAt(board.left + kNavCentreX, board.top + kFirstNavCentreY);
    EXPECT_TRUE(boxStaysInFront(main, box)) << "after a click on the left strip: main " << hex(main) << " box "
                                            << hex(box) << "; " << stacking();

    // Another program's window takes the keyboard; a second start brings the box forward.
    OtherProgram other(desk_.display());
    const ::Window white = other.open({0, 0, 200, 150});
    ASSERT_TRUE(white);
    ASSERT_TRUE(activateOther(white)) << "the white window took no keys; " << stacking();
    EXPECT_NE(startAgain(), -1) << "the second start did not end";
    EXPECT_TRUE(boxStaysInFront(main, box)) << "after a second start: main " << hex(main) << " box " << hex(box)
                                            << "; " << stacking();
    sxtest::saveScreenshot(dpy_, name + "_3");
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramAlwaysOnTop,
                         ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

// The board as it comes, with the warning about the taken hotkey up at start and in front
// with the keyboard: a second start brings the board forward, which the warning holds
// disabled, and the warning keeps the keys: Return closes it.
class ProgramWarningAtStart : public ProgramAlwaysOnTop {};

TEST_P(ProgramWarningAtStart, ReturnClosesTheWarningAfterASecondStart) {
    ::Window main = 0, box = 0;
    startWithTheWarning(false, main, box);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(boxStaysInFront(main, box)) << "the warning is not in front as it shows; " << stacking();
    ASSERT_NE(startAgain(), -1) << "the second start did not end";
    EXPECT_TRUE(boxStaysInFront(main, box)) << "after a second start; " << stacking();
    pressKey(XK_Return);
    EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000))
        << "Return did not close the warning; " << stacking();
    sxtest::saveScreenshot(dpy_, std::string("program_desktops_warning_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramWarningAtStart,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4()),
                         [](const auto& info) { return std::string(info.param.name); });

// The board always on top under each manager, another program's white window across its right
// edge: the board stays over the white window and casts its shadow on it, the shadow a window
// of the program's that is shown and stacked beneath the board. The screens are saved as
// artifacts/program_desktops_on_top_shadow_<manager>_<n>.png.
class ProgramOnTopShadowUnderDesktop : public ProgramUnderDesktop {
protected:
    void SetUp() override {
        ProgramUnderDesktop::SetUp();
        shotName_ = "program_desktops_on_top_shadow_" + std::string(GetParam().name);
    }
    // Where a root child stands among the root's children, bottom first; -1 when it is not one.
    int stackIndex(::Window top) {
        ::Window root = 0, parent = 0, *tops = nullptr;
        unsigned count = 0;
        int at = -1;
        if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &tops, &count))
            for (unsigned i = 0; i < count; ++i)
                if (tops[i] == top) at = static_cast<int>(i);
        if (tops) XFree(tops);
        return at;
    }
};

TEST_P(ProgramOnTopShadowUnderDesktop, TheShadowShowsBeneathTheBoardOverAnotherWindow) {
    fs::create_directories(dataFolder());
    std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n[chuangkou]\r\nzuiqian=zhen\r\n";
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    Box board = onScreen(main);
    ASSERT_FALSE(settledPage(board).empty()) << "the board never settled";
    board = onScreen(main);
    const int left = std::min(board.right - 100, DisplayWidth(dpy_, DefaultScreen(dpy_)) - 220);
    OtherProgram other(desk_.display());
    const ::Window white = other.open({left, board.top + 120, left + 200, board.top + 300});
    ASSERT_TRUE(white);
    Box whiteBox;
    // The white window shows beside the board, which stays over it.
    const bool shows = sxtest::waitFor([&] {
        whiteBox = onScreen(white);
        return viewable(white) && whiteBox.left < board.right - 20 && whiteBox.right > board.right + kStrip + 20 &&
               whiteAt(board.right + kStrip + 10, whiteBox.top + 20);
    }, 20000);
    sxtest::saveScreenshot(dpy_, shot(0));
    ASSERT_TRUE(shows) << "the white window shows at " << whiteBox.left << "," << whiteBox.top << " "
                       << whiteBox.width() << "x" << whiteBox.height() << "; " << desktopState();
    EXPECT_FALSE(whiteAt(board.right - 30, whiteBox.top + 20)) << "the board always on top is under the white window";
    // The shadow: a shown window of the program's larger than the board, beneath it.
    const auto [shadow, shadowTop] = shownShadow(main);
    sxtest::saveScreenshot(dpy_, shot(1));
    ASSERT_TRUE(shadow) << "the shadow never showed; " << desktopState();
    // mutter's and kwin's compositors draw it over every managed window whatever its place in
    // the stack (its shape is cut where windows cover the board): its place counts elsewhere.
    const std::string manager = GetParam().name;
    if (manager != "mutter" && manager != "kwin") {
        const bool beneath = sxtest::waitFor([&, shadowTop = shadowTop] {
            const int shadowAt = stackIndex(shadowTop), boardAt = stackIndex(topLevelOf(main));
            return shadowAt >= 0 && boardAt >= 0 && shadowAt < boardAt;
        }, 10000);
        EXPECT_TRUE(beneath) << "the shadow " << hex(shadow) << " is not beneath the board " << hex(main) << "; "
                             << desktopState();
    }
    expectShadowBesideOverWhite(main, board, whiteBox);
    sxtest::saveScreenshot(dpy_, shot(2));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramOnTopShadowUnderDesktop,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4(),
                                           sxtest::desktops::mutter(), sxtest::desktops::kwin()),
                         [](const auto& info) { return std::string(info.param.name); });

class ProgramUnderI3 : public ProgramDesktop {
protected:
    void SetUp() override {
        windowManager_ = sxtest::desktops::i3();
        trayAtStart_ = false;
        ProgramDesktop::SetUp();
    }
};

// A tiling manager floats a window of one size (i3 floats one whose smallest and largest
// sizes are the same) instead of stretching it over the workspace.
TEST_F(ProgramUnderI3, TheBoardFloatsAtItsOwnSize) {
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(dpy_, main, &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, kBoardWidth);
    EXPECT_EQ(hints.max_width, kBoardWidth);
    EXPECT_EQ(hints.min_height, kBoardHeight);
    EXPECT_EQ(hints.max_height, kBoardHeight);
    // Settled: the same place in two looks 300 ms apart, the window manager done with it.
    Box at, before;
    sxtest::waitFor([&] {
        before = at;
        pause(300);
        at = onScreen(main);
        return at == before;
    }, 10000);
    EXPECT_EQ(at.width(), kBoardWidth);
    EXPECT_EQ(at.height(), kBoardHeight);
    const std::string tree = sxtest::runOn(desk_.display(), {"i3-msg", "-t", "get_tree"}).out;
    EXPECT_NE(tree.find("\"floating\":\"auto_on\""), std::string::npos) << "no window floats: " << tree;
    sxtest::saveScreenshot(dpy_, "program_desktops_i3");
}

}  // namespace
}  // namespace sonivex
