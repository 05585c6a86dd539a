// The mini window of the whole program on its own X11 back end under openbox, playing
// through a private PulseAudio server: the title bar's mini item hides the main window and
// shows the mini window at the top of the screen, a click on a slot plays its sound into a
// null sink (recorded from the sink's monitor), and "返回" brings the main window back.
// Screenshots are kept in the build folder's artifacts/.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/core/SoundBoardFile.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/frame/MainForm.h"
#include "app/start/MainStartup.h"
#include "app/settings/StartupConfig.h"
#include "app/windows/MiniWindow.h"
#include "app/start/MainFormEvents.h"
#include "platform/audio/AudioEngine.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/profile.h"
#include "platform/trace.h"
#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"
#include "ui/containers/openbox_suite.h"

#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/audio_fixtures.h"
#include "support/EnvVar.h"
#include "support/PulseServer.h"

namespace sonivex {
namespace {

using namespace platform;
using sxtest::PulseServer;

constexpr int kRate = PulseServer::kRate;

class MiniWindowX11 : public testing::OpenboxSuite {
protected:
    static void SetUpTestSuite() { sxtest::SuiteServer::start(); }
    static void TearDownTestSuite() {
        sxtest::SuiteServer::stop();
        OpenboxSuite::TearDownTestSuite();
    }

    void SetUp() override {
        if (!sxtest::SuiteServer::started())
            GTEST_SKIP() << "no private sound server: " << sxtest::SuiteServer::server()->why();
        startDesktop(10, 10, 0xFFFFFF);
        if (IsSkipped() || HasFailure()) return;
        root_ = std::filesystem::temp_directory_path() / ("sx-mini-x11-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        runtime_ = std::make_unique<testutil::EnvVar>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        setRunDirectoryForTesting((root_ / "run").string());
        // Tray, autostart and addresses are recorded, not done; sound and windows are real.
        trace_ = std::make_unique<trace::Scope>();
        initGlobals();
        buildMessageDialogs();
        startupConfig() = StartupConfig{};
        appLook() = AppLook{};
        built_ = true;
    }
    void TearDown() override {
        if (built_) {
            AudioDestroy(globals().playerEngine.handle());
            for (HostWindow* host : {&globals().miniWindowFrame})
                if (host->isCreated()) DestroyWindow(host->getHwnd());
            if (IsWindow(form_)) DestroyWindow(form_);
            pumpUntil([] { return false; }, 100);
            freeMessageDialogs();
            freeGlobals();
            releaseSingleInstance();
            startupConfig() = StartupConfig{};
            appLook() = AppLook{};
            trace_.reset();
            setRunDirectoryForTesting("");
            runtime_.reset();
        }
        stopDesktop();
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }

    void writeSetting(const char* section, const char* key, const std::string& value) const {
        WritePrivateProfileString(section, key, value, (root_ / "run").string() + "\\qvdat.dll");
    }
    // The program's main window as it starts, shown and active.
    void startMainWindow() {
        form_ = loadMainForm(&onMainWindowCreated, &handleMainFormEvent);
        ASSERT_TRUE(form_);
        ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(form_) != 0; }));
        SetForegroundWindow(form_);
        pumpUntil([&] { return GetForegroundWindow() == form_; });
        pumpUntil([] { return false; }, 300);
    }
    static Point middleOf(Hwnd window, const ComponentBase& element) {
        Rect w;
        GetWindowRect(window, &w);
        const Rect r = element.getHostRect();
        return {w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    }
    static bool plays() { return globals().playerEngine.state() == PLAYER_STATE_PLAYING; }

    std::filesystem::path root_;
    std::unique_ptr<testutil::EnvVar> runtime_;
    std::unique_ptr<trace::Scope> trace_;
    sxtest::TempFolder folder_;
    bool built_ = false;
    Hwnd form_;
};

TEST_F(MiniWindowX11, TheMiniWindowPlaysASlotIntoTheSinkAndHandsBack) {
    // A quarter of a second at half scale, on the sink the settings name; no volume is
    // saved, so the slot plays at 80.
    const std::string sound =
        folder_.write("slot.wav", sxtest::wavBytes(kRate, 2, sxtest::squareWave(kRate / 4 * 2, 16384)));
    writeSetting("shifou", "shouci", "2016");  // not a first run: the slots keep what is written here
    writeSetting("minilujian", "1", sound);
    writeSetting("shengyin", "xuanzhetongdao", PulseServer::kAsciiDescription);
    // One category holding the sound, for the slot chooser.
    ASSERT_TRUE(writeSoundBoardFile((root_ / "run").string() + std::string(kSoundBoardFileName),
                                    {{"默认音效(1)", {{"响声", sound}}}}));
    startMainWindow();
    AppGlobals& g = globals();

    // The title bar's mini item, clicked.
    const Rect bar = g.titleBarToolbar.getHostRect();
    const Rect item = g.titleBarToolbar.itemRect(3);
    Rect main;
    GetWindowRect(form_, &main);
    clickAt({main.left + bar.left + (item.left + item.right) / 2, main.top + bar.top + (item.top + item.bottom) / 2});
    const Hwnd mini = g.miniWindowFrame.getHwnd();
    ASSERT_TRUE(pumpUntil([&] { return mini && IsWindowVisible(mini) != 0; })) << "the mini window shows";
    EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(form_) == 0; })) << "in place of the main window";
    Rect place;
    GetWindowRect(mini, &place);
    EXPECT_EQ(place.left, (GetSystemMetrics(SM_CXSCREEN) - kMiniWindowCentringWidth) / 2);
    EXPECT_EQ(place.top, kMiniWindowTop);
    EXPECT_EQ(place.width(), kMiniWindowWidth);
    EXPECT_EQ(g.miniSlotSwitches[0].caption(), "slot");
    screenshot("mini_window_x11_shown");

    {
        PulseServer::Recording recording(*sxtest::SuiteServer::server(), PulseServer::kAsciiSink);
        ASSERT_TRUE(recording.started());
        clickAt(middleOf(mini, g.miniSlotSwitches[0]));
        EXPECT_EQ(g.values.playingFilePath, sound);
        EXPECT_TRUE(pumpUntil([] { return globals().miniSlotSwitches[0].checked() == 1; }, 1000)) << "the slot is lit";
        screenshot("mini_window_x11_playing");
        ASSERT_TRUE(pumpUntil([] { return !plays(); }));
        pumpUntil([] { return false; }, 150);  // the last samples reach the recorder
        const auto span = sxtest::soundSpan(recording.finish());
        EXPECT_EQ(span.count, static_cast<std::size_t>(kRate / 4 * 2)) << "the whole sound reached the sink";
        EXPECT_NEAR(span.peak, 0.5f * 0.8f, 0.01f) << "at the volume of an empty setting";
    }

    // A right click on the second slot drops the chooser down below the bar; a click on
    // the sound's line gives the slot that sound.
    pointerTo(middleOf(mini, g.miniSlotSwitches[1]));
    press(3);
    ComboBoxElement& chooser = g.miniSoundCombo;
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(chooser.dropHost().getHwnd()) != 0; })) << "the chooser";
    ASSERT_EQ(chooser.itemCount(), 2);
    Rect list;
    GetWindowRect(chooser.dropHost().getHwnd(), &list);
    EXPECT_GE(list.top, place.top + 48) << "below the bar";
    screenshot("mini_window_x11_chooser");
    clickAt({list.left + list.width() / 2, list.top + 32 + 16});
    EXPECT_TRUE(pumpUntil([&] { return g.miniSlotSwitches[1].caption() == "slot"; })) << "the slot takes the sound";
    EXPECT_EQ(GetPrivateProfileString("minilujian", "2", "", (root_ / "run").string() + "\\qvdat.dll"), sound);

    clickAt(middleOf(mini, g.miniButtons[0]));
    EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(form_) != 0; })) << "返回 shows the main window";
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(mini); })) << "and closes the mini window";
    EXPECT_FALSE(g.miniWindowFrame.isCreated());
    screenshot("mini_window_x11_returned");
}

}  // namespace
}  // namespace sonivex
