// The whole main window on the program's own X11 back end under openbox, built as the
// program builds it, driven through XTest and read back from outside with xprop and
// wmctrl: the settings page scrolled by the wheel and its switches toggled, always-on-top
// followed by the window manager's state, the dock auto-hide moving the real window into
// the screen edge and out again, and a new skin colour repainting the window. The
// screenshots are kept in the build folder's artifacts/ (window_behaviour_*.png).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/frame/MainForm.h"
#include "app/start/MainStartup.h"
#include "app/settings/StartupConfig.h"
#include "app/settings/OptionSwitches.h"
#include "app/main/SkinColour.h"
#include "app/start/MainFormEvents.h"
#include "platform/audio/AudioEngine.h"
#include "platform/kernel/folders.h"
#include "platform/trace.h"
#include "platform/win/win.h"
#include "support/EnvVar.h"
#include "ui/containers/MessageDialog.h"

#include "platform/backend/x11/x11_fixtures.h"
#include "ui/containers/openbox_suite.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace sonivex {
namespace {

namespace fs = std::filesystem;
using platform::Point;
using platform::Rect;

constexpr const char* kTitle = "SonivexV6.0";

class WindowBehaviourX11 : public testing::OpenboxSuite {
protected:
    void SetUp() override {
        startDesktop(1, 1, 0xFFFFFF);
        if (IsSkipped() || HasFailure()) return;
        for (const char* tool : {"xprop", "wmctrl"})
            if (!sxtest::installed(tool)) GTEST_SKIP() << tool << " is not installed";
        root_ = fs::temp_directory_path() / ("sx-window-x11-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "run");
        fs::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        runtime_ = std::make_unique<testutil::EnvVar>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        platform::setRunDirectoryForTesting((root_ / "run").string());
        // The tray icon and the autostart entry are recorded rather than made.
        trace_ = std::make_unique<platform::trace::Scope>();
        initGlobals();
        buildMessageDialogs();
        startupConfig() = StartupConfig{};
        form_ = loadMainForm(&onMainWindowCreated, &handleMainFormEvent);
        ASSERT_TRUE(form_);
        ASSERT_TRUE(pumpUntil([&] { return platform::IsWindowVisible(form_) != 0; }));
        ASSERT_TRUE(pumpUntil([&] { return platform::GetForegroundWindow() == form_; }));
        client_ = x11test::windowTitled(probe(), kTitle);
        ASSERT_NE(client_, 0u) << "no X window titled " << kTitle;
        settle(300);
    }

    void TearDown() override {
        if (form_) {
            setDockTimer(0);
            platform::AudioDestroy(globals().playerEngine.handle());
            platform::DestroyWindow(form_);
            settle(100);
        }
        if (globalsBuilt()) {
            freeMessageDialogs();
            freeGlobals();
        }
        releaseSingleInstance();
        startupConfig() = StartupConfig{};
        trace_.reset();
        platform::setRunDirectoryForTesting("");
        runtime_.reset();
        stopDesktop();
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }

    static void settle(int ms) { pumpUntil([] { return false; }, ms); }

    Rect windowRect() const {
        Rect r;
        platform::GetWindowRect(form_, &r);
        return r;
    }
    // The middle of an element of the main window, on the screen.
    Point middleOf(ComponentBase& element) const {
        const Rect r = element.getHostRect();
        const Rect w = windowRect();
        return {w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    }
    void click(ComponentBase& element) { clickAt(middleOf(element)); }
    void shot(const std::string& name) { screenshot("window_behaviour_" + name); }

    // What the window manager holds of the window, read from outside.
    std::string netWmState() {
        std::ostringstream id;
        id << "0x" << std::hex << client_;
        return sxtest::runOn(session()->display(), {"xprop", "-id", id.str(), "_NET_WM_STATE"}).out;
    }
    // The window's left and top as wmctrl lists them; {-100000, -100000} when not listed.
    Point wmctrlPlace() {
        std::istringstream lines(sxtest::runOn(session()->display(), {"wmctrl", "-l", "-G"}).out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find(kTitle) == std::string::npos) continue;
            std::istringstream fields(line);
            std::string id, desktop;
            Point p;
            fields >> id >> desktop >> p.x >> p.y;
            return p;
        }
        return {-100000, -100000};
    }

    // Pixels of a screen rectangle within 24 of the colour in each channel.
    int pixelsNear(const Rect& r, platform::ColorRef colour) {
        XImage* image = XGetImage(probe(), DefaultRootWindow(probe()), r.left, r.top, static_cast<unsigned>(r.width()),
                                 static_cast<unsigned>(r.height()), AllPlanes, ZPixmap);
        if (!image) return -1;
        const int red = static_cast<int>(colour.value & 0xFF), green = static_cast<int>((colour.value >> 8) & 0xFF),
                  blue = static_cast<int>((colour.value >> 16) & 0xFF);
        int count = 0;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const int r8 = static_cast<int>((p >> 16) & 0xFF), g8 = static_cast<int>((p >> 8) & 0xFF),
                          b8 = static_cast<int>(p & 0xFF);
                if (std::abs(r8 - red) <= 24 && std::abs(g8 - green) <= 24 && std::abs(b8 - blue) <= 24) ++count;
            }
        XDestroyImage(image);
        return count;
    }
    Rect onScreen(ComponentBase& element) const {
        const Rect r = element.getHostRect();
        const Rect w = windowRect();
        return {w.left + r.left, w.top + r.top, w.left + r.right, w.top + r.bottom};
    }

    fs::path root_;
    std::unique_ptr<testutil::EnvVar> runtime_;
    std::unique_ptr<platform::trace::Scope> trace_;
    platform::Hwnd form_;
    ::Window client_ = 0;
};

// The settings page scrolled down by the wheel until "窗口总在最前面" shows, then that switch
// clicked on and off: the window manager's state follows, as xprop reads it.
TEST_F(WindowBehaviourX11, TheTopmostSwitchIsFollowedByTheWindowManager) {
    AppGlobals& g = globals();
    click(g.navButtons[3]);
    ScrollPanelElement& panel = g.settingsPanels[1];
    const int top = panel.verticalBar().position();
    pointerTo(middleOf(panel));
    for (int step = 0; step < 6; ++step) press(5);
    EXPECT_GT(panel.verticalBar().position(), top) << "the wheel scrolls the panel";
    SwitchElement& topmost = g.optionSwitches[8];
    const Rect view = onScreen(panel), at = onScreen(topmost);
    ASSERT_GE(at.top, view.top);
    ASSERT_LE(at.bottom, view.bottom) << "the switch is in view";
    EXPECT_EQ(netWmState().find("_NET_WM_STATE_ABOVE"), std::string::npos);

    click(topmost);
    EXPECT_EQ(topmost.checked(), 1);
    EXPECT_TRUE(sxtest::waitFor([&] { return netWmState().find("_NET_WM_STATE_ABOVE") != std::string::npos; }, 3000))
        << netWmState();
    shot("settings_scrolled_topmost_on");

    click(topmost);
    EXPECT_EQ(topmost.checked(), 0);
    EXPECT_TRUE(sxtest::waitFor([&] { return netWmState().find("_NET_WM_STATE_ABOVE") == std::string::npos; }, 3000))
        << netWmState();

    // The about view of the same panel, for the eye.
    click(g.navButtons[4]);
    shot("about_view");
}

// With the dock switch on, the window put against the left edge of the screen slides in
// when the pointer leaves it and comes back when the pointer touches what is left of it;
// wmctrl sees the same places. The window manager has the last word: openbox keeps a
// tenth of a window on the screen where the program asks for two pixels, and the program
// follows its answer. Turned off, the dock leaves the window be.
TEST_F(WindowBehaviourX11, TheDockHidesAndShowsTheRealWindow) {
    AppGlobals& g = globals();
    click(g.navButtons[3]);
    ScrollPanelElement& panel = g.settingsPanels[1];
    pointerTo(middleOf(panel));
    for (int step = 0; step < 6; ++step) press(5);
    click(g.optionSwitches[7]);
    ASSERT_EQ(g.optionSwitches[7].checked(), 1);
    EXPECT_EQ(dockTimerPeriod(), kDockTimerMs);

    const int width = windowRect().width();
    const int mostLeftShowing = std::max(kDockVisibleEdge, width / 10);
    platform::SetWindowPos(form_, platform::Hwnd(), 0, 120, 0, 0, platform::SWP_NOSIZE | platform::SWP_NOZORDER);
    ASSERT_TRUE(pumpUntil([&] { return windowRect().left == 0 && wmctrlPlace().x == 0; })) << windowRect().left;
    pointerTo({900, 700});
    Point placed{};
    EXPECT_TRUE(pumpUntil([&] {
        placed = wmctrlPlace();
        return placed.x < 0 && placed.x + width <= mostLeftShowing && windowRect().left == placed.x;
    })) << "window manager " << placed.x << ", program " << windowRect().left;
    EXPECT_EQ(placed.y, 120) << "only one coordinate moves";
    shot("dock_hidden_left");
    // The answer stands: the window is not asked in again and again, which would make it
    // and its shadow jump there and back on every tick of the dock.
    int elsewhere = 0;
    for (int look = 0; look < 100; ++look) {
        settle(10);
        if (windowRect().left != placed.x) ++elsewhere;
    }
    EXPECT_EQ(elsewhere, 0) << "of 100 looks over ten ticks";

    pointerTo({1, 300});
    EXPECT_TRUE(pumpUntil([&] { return windowRect().left == 0 && wmctrlPlace().x == 0; }))
        << "window manager " << wmctrlPlace().x << ", program " << windowRect().left;
    EXPECT_EQ(windowRect().top, 120);
    shot("dock_shown_left");

    click(g.optionSwitches[7]);
    EXPECT_EQ(dockTimerPeriod(), 0);
    pointerTo({900, 700});
    settle(400);
    EXPECT_EQ(windowRect().left, 0) << "the dock is off";
    EXPECT_EQ(wmctrlPlace().x, 0);
}

// A skin colour chosen (as the skin menu sets it) repaints the window in it: the maker's
// link in the footer, hovered, is drawn in the new colour where it was drawn in the old.
TEST_F(WindowBehaviourX11, ANewSkinColourRepaintsTheWindow) {
    AppGlobals& g = globals();
    click(g.navButtons[3]);
    LinkLabelElement& maker = g.linkLabels[0];
    const Rect link = onScreen(maker);
    const platform::ColorRef before = appLook().skinColour, after(0x30C040);
    const Point away{link.left - 40, link.top - 40};
    const Point over{link.left + 10, (link.top + link.bottom) / 2};

    pointerTo(over);
    EXPECT_TRUE(pumpUntil([&] { return pixelsNear(link, before) > 0; })) << "hovered in the old colour";
    EXPECT_EQ(pixelsNear(link, after), 0);
    shot("skin_before");

    appLook().skinColour = after;
    applySkinColour();
    pointerTo(away);
    pointerTo(over);
    EXPECT_TRUE(pumpUntil([&] { return pixelsNear(link, after) > 0; })) << "hovered in the new colour";
    EXPECT_EQ(pixelsNear(link, before), 0);
    shot("skin_after");
}

}  // namespace
}  // namespace sonivex
