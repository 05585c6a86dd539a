// The box that lists the sounds whose hotkeys the desktop refused, met as a streamer with a
// long board meets it: the built program on a private X server 800 pixels tall with
// openbox, its board one category of 61 tiles, the first with a hotkey and the 60 others
// with a combination that names no key, so that the start refuses 60 of them. The box stands inside the work area, its caption and its
// "确定" on the screen, and "确定" answers it. The same under i3, which gives no work area and
// places a floating window lower than asked (by its title bar), alone and with a panel at the
// screen's bottom (also stacked with i3's own bar), over neither of which the box may
// lie, and when i3 was kept from running for a while as the program started. Screenshots go
// to artifacts/ (program_refused_hotkeys_<desktop>_*.png).
#include "program_desktop.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <utility>

#include "app/core/SoundBoardFile.h"

namespace sonivex {
namespace {

using namespace launchtest;

const std::string kBoxTitle = reinterpret_cast<const char*>(u8"提示");
constexpr int kScreenHeight = 800;
constexpr int kTiles = 61;

// A desktop: its window manager, whether a panel (a dock that reserves its strip with
// _NET_WM_STRUT_PARTIAL) stands at the screen's bottom, whether the manager is kept from
// running for 3 s as the program starts, as a loaded machine keeps it (stopped), and whether
// the manager shows a bar of its own there too.
struct Desktop {
    const char* name;
    sxtest::WindowManager manager;
    bool panel;
    bool busyAtStart = false;
    bool itsBar = false;
};
void PrintTo(const Desktop& d, std::ostream* out) { *out << d.name; }

constexpr int kPanelHeight = 32;

// i3 with its own bar at the screen's bottom, which it stacks with a panel there, one above
// the other.
sxtest::WindowManager i3WithItsBar() {
    sxtest::WindowManager i3 = sxtest::desktops::i3();
    i3.config += "bar {\n    position bottom\n}\n";
    return i3;
}

class ProgramRefusedHotkeysTest : public ProgramDesktop, public ::testing::WithParamInterface<Desktop> {
protected:
    ProgramRefusedHotkeysTest() {
        desk_.screen("1024x" + std::to_string(kScreenHeight) + "x24");
        windowManager_ = GetParam().manager;
        trayAtStart_ = !GetParam().panel;
    }
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure() || !GetParam().panel) return;
        ASSERT_TRUE(panel_.start(desk_.display(),
                                 {"trayer", "--edge", "bottom", "--align", "left", "--widthtype", "percent", "--width",
                                  "100", "--height", std::to_string(kPanelHeight), "--SetDockType", "true",
                                  "--SetPartialStrut", "true", "--transparent", "false", "--expand", "false"},
                                 desk_.home()));
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(panelWindow()); }, 10000)) << "the panel never showed";
        // The desktop as its user has it, the manager's bar up beside the panel: the bar is a
        // program of its own, which a loaded machine may show after the program's box.
        if (GetParam().itsBar) {
            ASSERT_TRUE(sxtest::waitFor([&] { return docksAtTheBottom() == 2; }, 20000))
                << "the manager's bar never showed; " << desktopState();
        }
    }
    void TearDown() override {
        if (stopped_ > 0) ::kill(stopped_, SIGCONT);
        panel_.stop();
        ProgramDesktop::TearDown();
    }
    // The program started while i3 (by the process it names on the root, I3_PID) is stopped,
    // from before the start until 3 s after the program asked it to show its first window,
    // the one the program measures the manager's frame with: off the screen, 1 x 1.
    void startWhileTheManagerIsBusy() {
        const std::vector<unsigned long> pid = cardinals(DefaultRootWindow(dpy_), "I3_PID");
        ASSERT_EQ(pid.size(), 1u) << "i3 names no process";
        ASSERT_EQ(::kill(static_cast<pid_t>(pid[0]), SIGSTOP), 0);
        stopped_ = static_cast<pid_t>(pid[0]);
        startProgram();
        const auto probeAsked = [&] {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            bool found = false;
            if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count))
                for (unsigned i = 0; i < count && !found; ++i) {
                    int x = 0, y = 0;
                    unsigned width = 0, height = 0, border = 0, depth = 0;
                    found = XGetGeometry(dpy_, children[i], &root, &x, &y, &width, &height, &border, &depth) &&
                            x == -200 && y == -200 && width == 1 && height == 1;
                }
            if (children) XFree(children);
            return found;
        };
        ASSERT_TRUE(sxtest::waitFor(probeAsked, 30000)) << "the program asked for no window; " << desktopState();
        pause(3000);
        ::kill(std::exchange(stopped_, 0), SIGCONT);
    }
    std::vector<unsigned long> cardinals(::Window xw, const char* property) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        if (XGetWindowProperty(dpy_, xw, XInternAtom(dpy_, property, False), 0, 16, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 32)
            out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        if (data) XFree(data);
        return out;
    }
    ::Window panelWindow() { return x11test::windowTitled(dpy_, "panel"); }

    // The data of a program that ran before: the hotkeys on, and one category whose first
    // tile carries Ctrl + Alt + J and whose others a combination the desktop cannot give.
    void boardOfRefusedHotkeys() {
        ASSERT_FALSE(shippedSoundAs("tile.mp3").empty()) << "no shipped sound";
        std::ofstream(dataFolder() / "qvdat.dll")
            << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n[rejian]\r\nqiyong=shi\r\n";
        std::vector<SoundRecord> tiles;
        for (int n = 1; n <= kTiles; ++n)
            tiles.push_back({"音效" + std::to_string(n) + (n == 1 ? "【快捷键Ctrl + Alt + J】" : "【快捷键Ctrl + Alt + 无键】"),
                             (dataFolder() / "tile.mp3").string()});
        ASSERT_TRUE(writeSoundBoardFile((dataFolder() / "datlieb1.dll").string(), {{"默认音效(0)", {}}, {"铃声(1)", tiles}}));
    }

    // Whether the window, or a window inside it (a frame's client), is a dock.
    bool holdsADock(::Window xw, int depth = 0) {
        const std::vector<std::string> types = atomNames(xw, "_NET_WM_WINDOW_TYPE");
        if (std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DOCK") != types.end()) return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (depth < 2 && XQueryTree(dpy_, xw, &root, &parent, &children, &count))
            for (unsigned i = 0; i < count && !found; ++i) found = holdsADock(children[i], depth + 1);
        if (children) XFree(children);
        return found;
    }
    int docksAtTheBottom() {
        const int screenMiddle = DisplayHeight(dpy_, DefaultScreen(dpy_)) / 2;
        int docks = 0;
        for (::Window top : x11test::shownTopLevels(dpy_))
            if (onScreen(top).top >= screenMiddle && holdsADock(top)) ++docks;
        return docks;
    }
    // The work area the window manager gives (its _NET_WORKAREA), else the screen above the
    // docks at its bottom (the panel, and the manager's own bar).
    Box workArea() {
        Box area{0, 0, DisplayWidth(dpy_, DefaultScreen(dpy_)), DisplayHeight(dpy_, DefaultScreen(dpy_))};
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "_NET_WORKAREA", False), 0, 4, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && count >= 4 && format == 32) {
            const long* v = reinterpret_cast<long*>(data);
            area = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                    static_cast<int>(v[1] + v[3])};
        }
        else
            for (::Window top : x11test::shownTopLevels(dpy_))
                if (const Box at = onScreen(top); at.top >= area.bottom / 2 && holdsADock(top))
                    area.bottom = std::min(area.bottom, at.top);
        if (data) XFree(data);
        return area;
    }

    sxtest::Background panel_;
    pid_t stopped_ = 0;  // the window manager's process while the test holds it stopped
};

TEST_P(ProgramRefusedHotkeysTest, SixtyRefusedHotkeysAreListedInABoxInsideTheScreen) {
    boardOfRefusedHotkeys();
    if (HasFatalFailure()) return;
    if (GetParam().busyAtStart)
        ASSERT_NO_FATAL_FAILURE(startWhileTheManagerIsBusy());
    else
        startProgram();
    ASSERT_TRUE(waitForMainWindow()) << "the main window did not show; " << desktopState();
    ::Window box = 0;
    const bool shown = sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kBoxTitle)); }, 30000);
    sxtest::saveScreenshot(dpy_, std::string("program_refused_hotkeys_") + GetParam().name + (shown ? "_box" : "_missing"));
    ASSERT_TRUE(shown) << "the refused hotkeys were not told; " << desktopState();
    ASSERT_EQ(DisplayHeight(dpy_, DefaultScreen(dpy_)), kScreenHeight);

    // The box with the manager's frame, if it has one, once it stands where it was put.
    const Box at = placed(box);
    const Box frame = onScreen(topLevelOf(box));
    const Box area = workArea();
    EXPECT_GE(frame.top, area.top) << "the caption is off the screen; " << desktopState();
    EXPECT_LE(frame.bottom, area.bottom) << "the box's bottom is off the screen; " << desktopState();
    EXPECT_GE(frame.left, area.left);
    EXPECT_LE(frame.right, area.right);
    EXPECT_GT(at.height(), kScreenHeight / 2) << "the list was cut shorter than the screen holds";

    // "确定", at the right end of the bottom bar, is there to press, and answers the box.
    ASSERT_TRUE(clickOn(box, at.right - 50, at.bottom - 18)) << "确定 is covered; " << desktopState();
    EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000)) << "确定 did not answer the box";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramRefusedHotkeysTest,
                         ::testing::Values(Desktop{"openbox", sxtest::desktops::openbox(), false},
                                           Desktop{"i3", sxtest::desktops::i3(), false},
                                           Desktop{"i3_with_a_panel", sxtest::desktops::i3(), true},
                                           Desktop{"i3_with_a_panel_and_its_bar", i3WithItsBar(), true, false, true},
                                           Desktop{"i3_busy_at_start", sxtest::desktops::i3(), false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
