// The whole main window on the program's own X11 back end under openbox, playing through a
// private PulseAudio server (support/PulseServer.h): a click on a sound tile with the real
// pointer plays that sound to the chosen null sink, and a global hotkey typed on the real
// keyboard plays another; what reached the sink is recorded from its monitor. The
// screenshot is kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/core/SoundBoardFile.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/frame/MainForm.h"
#include "app/settings/StartupConfig.h"
#include "app/board/SoundTiles.h"
#include "app/start/MainFormEvents.h"
#include "app/main/MainWindowState.h"
#include "app/board/SoundStore.h"
#include "app/board/ListFiles.h"
#include "app/start/MainStartup.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/profile.h"
#include "platform/win/win.h"
#include "support/EnvVar.h"
#include "support/PulseServer.h"
#include "ui/containers/MessageDialog.h"
#include "ui/containers/openbox_suite.h"

#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;
using sxtest::PulseServer;

constexpr int kRate = PulseServer::kRate;
constexpr int kVolume = 80;  // the slider's position when none is saved

class SoundPlayX11 : public testing::OpenboxSuite {
protected:
    static void SetUpTestSuite() {
        sxtest::SuiteServer::start();
        server_ = sxtest::SuiteServer::server();
        started_ = sxtest::SuiteServer::started();
    }
    static void TearDownTestSuite() {
        sxtest::SuiteServer::stop();
        server_ = nullptr;
        OpenboxSuite::TearDownTestSuite();
    }

    void SetUp() override {
        if (!started_) GTEST_SKIP() << "no private sound server: " << server_->why();
        startDesktop(10, 10, 0xFFFFFF);
        if (IsSkipped() || HasFailure()) return;
        root_ = std::filesystem::temp_directory_path() / ("sx-sound-x11-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        runtime_ = std::make_unique<testutil::EnvVar>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        setRunDirectoryForTesting((root_ / "run").string());
        appLook() = AppLook{};
        initGlobals();
        buildMessageDialogs();
        startupConfig() = StartupConfig{};
        prepareRun();
        form_ = loadMainForm(&onMainWindowCreated, &handleMainFormEvent);
        ASSERT_TRUE(form_);
        ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(form_) != 0; }));
        SetForegroundWindow(form_);
        pumpUntil([] { return false; }, 300);
    }
    void TearDown() override {
        if (globalsBuilt()) {
            AudioDestroy(globals().playerEngine.handle());
            if (IsWindow(form_)) DestroyWindow(form_);
            pumpUntil([] { return false; }, 50);
            freeMessageDialogs();
            freeGlobals();
            releaseSingleInstance();
        }
        stopDesktop();
        startupConfig() = StartupConfig{};
        appLook() = AppLook{};
        setRunDirectoryForTesting("");
        runtime_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string run(const std::string& name) const { return (root_ / "run" / name).string(); }
    // A square wave at the sinks' own rate and layout, so that it reaches them unchanged.
    std::string sound(const std::string& name, std::int16_t level) const {
        const std::string path = run(name);
        platform::writeWholeFile(path, sxtest::wavBytes(kRate, 2, sxtest::squareWave(kRate / 2 * 2, level)));
        return path;
    }
    // The last run: the hotkeys on, the local sounds page shown, the sink chosen as output,
    // and one category of two sounds, the second with a hotkey.
    void prepareRun() {
        const std::string settings = run("qvdat.dll");
        const struct {
            const char* section;
            const char* key;
            const char* value;
        } keys[] = {{"rejian", "qiyong", "shi"},       {"dangqian", "shihoubaocun", "shi"},
                    {"daohan", "weizhi", "2"},          {"yinxia0", "fenlei", "1"},
                    {"shifou", "shouci", "2016"},      {"shengyin", "xuanzhetongdao", PulseServer::kAsciiDescription}};
        for (const auto& k : keys) WritePrivateProfileString(k.section, k.key, k.value, settings);
        loud_ = sound("loud.wav", 16384);
        soft_ = sound("soft.wav", 8192);
        ASSERT_TRUE(writeSoundBoardFile(soundBoardFilePath(),
                                        {{"默认音效(2)", {{"掌声", loud_}, {"笑声" + hotkeyTag("Ctrl + F9"), soft_}}}}));
    }

    // The middle of a tile of the board, on the screen.
    Point tileCentre(int row) const {
        const ListViewElement& board = globals().soundLists[0];
        Rect window;
        GetWindowRect(form_, &window);
        const Rect host = board.getHostRect();
        const Rect tile = board.itemRect(row);
        return {window.left + host.left + (tile.left + tile.right) / 2, window.top + host.top + (tile.top + tile.bottom) / 2};
    }
    void key(KeySym sym, bool down) {
        XTestFakeKeyEvent(probe(), XKeysymToKeycode(probe(), sym), down ? True : False, 0);
        XFlush(probe());
    }
    // What the sink got while `act` ran and the sound that it started, the file at `path`,
    // played to its end.
    sxtest::Span heard(const std::string& path, const std::function<void()>& act) {
        PulseServer::Recording recording(*server_, PulseServer::kAsciiSink);
        EXPECT_TRUE(recording.started());
        globals().values.playingFilePath.clear();
        act();
        EXPECT_TRUE(pumpUntil([&] { return globals().values.playingFilePath == path; }, 5000)) << "not started";
        EXPECT_TRUE(pumpUntil([] { return globals().playerEngine.state() != PLAYER_STATE_PLAYING; }, 5000));
        pumpUntil([] { return false; }, 150);
        return sxtest::soundSpan(recording.finish());
    }

    static inline PulseServer* server_ = nullptr;
    static inline bool started_ = false;
    std::filesystem::path root_;
    std::unique_ptr<testutil::EnvVar> runtime_;
    std::string loud_, soft_;
    Hwnd form_;
};

TEST_F(SoundPlayX11, ATileClickAndAGlobalHotkeyPlayTheirSoundsToTheSink) {
    AppGlobals& g = globals();
    ASSERT_EQ(g.soundLists[0].getItemCount(), 2);
    ASSERT_NE(g.hotkeyIds[1], 0) << "start-up registered the second sound's hotkey";

    const Point tile = tileCentre(1);
    const sxtest::Span click = heard(loud_, [&] { clickAt(tile); });
    EXPECT_GT(click.count, static_cast<std::size_t>(kRate / 2)) << "the sound reached the sink";
    EXPECT_NEAR(click.peak, 0.5f * kVolume / 100, 0.02f) << "the clicked tile's sound, at the slider's volume";
    screenshot("sound_play_x11_after_click");

    // The pointer leaves the window: the hotkey is typed while another place has it.
    pointerTo({900, 700});
    const sxtest::Span hotkey = heard(soft_, [&] {
        key(XK_Control_L, true);
        key(XK_F9, true);
        key(XK_F9, false);
        key(XK_Control_L, false);
    });
    EXPECT_GT(hotkey.count, static_cast<std::size_t>(kRate / 2));
    EXPECT_NEAR(hotkey.peak, 0.25f * kVolume / 100, 0.02f) << "the hotkey's sound, not the clicked one";
}

}  // namespace
}  // namespace sonivex
