// A sound hotkey of the built program pressed while its main window's first picture is
// still being put on the screen: the sound is heard before that picture is done. The test
// stops the program's main thread (ptrace) from the moment the window shows until the sound
// is heard, so the program cannot finish the picture meanwhile, whatever the machine's
// load, while its other threads run on; the sound goes to a null sink of a private
// PulseAudio server, or of PipeWire's PulseAudio service, whose monitor is listened to.
#include <X11/keysym.h>
#include <sys/ptrace.h>

#include <fstream>

#include "../bench/support/live_monitor.h"
#include "app/core/SoundBoardFile.h"
#include "program_sound_server.h"
#include "support/PulseSuite.h"

namespace sonivex {
namespace {

using namespace launchtest;
using sxtest::PulseServer;

// Stops a process's main thread where it is, its other threads running on, until it goes.
class MainThreadStopped {
public:
    explicit MainThreadStopped(pid_t pid) : tid_(pid) {
        int status = 0;
        stopped_ = ::ptrace(PTRACE_SEIZE, tid_, nullptr, nullptr) == 0 &&
                   ::ptrace(PTRACE_INTERRUPT, tid_, nullptr, nullptr) == 0 && ::waitpid(tid_, &status, __WALL) == tid_;
    }
    ~MainThreadStopped() { ::ptrace(PTRACE_DETACH, tid_, nullptr, nullptr); }
    MainThreadStopped(const MainThreadStopped&) = delete;
    MainThreadStopped& operator=(const MainThreadStopped&) = delete;
    bool stopped() const { return stopped_; }

private:
    pid_t tid_;
    bool stopped_ = false;
};

template <class On>
class ProgramHotkeyTest : public ProgramOnServer<On> {
protected:
    using Base = ProgramOnServer<On>;
    using Base::dataFolder;

    void shot(const std::string& step) {
        sxtest::saveScreenshot(this->dpy_, std::string("program_hotkey_") + PulseServer::kindName(On::kKind) +
                                               "_first_picture_" + step);
    }

    // The data of a program that ran before: its board shows one category whose tile carries
    // the hotkey Ctrl + Alt + J, and the hotkeys are on.
    void boardWithAHotkey() {
        fs::create_directories(dataFolder());
        fs::path sound;
        for (const auto& entry : fs::directory_iterator(fs::path(SX_SOURCE_DIR) / "assets" / "sounds"))
            if (entry.path().extension() == ".mp3" && (sound.empty() || entry.path() < sound)) sound = entry.path();
        ASSERT_FALSE(sound.empty()) << "no shipped sound";
        fs::copy_file(sound, dataFolder() / "hotkey.mp3");
        std::ofstream(dataFolder() / "qvdat.dll")
            << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n[rejian]\r\nqiyong=shi\r\n";
        const SoundRecord tile{"tile【快捷键Ctrl + Alt + J】", (dataFolder() / "hotkey.mp3").string()};
        ASSERT_TRUE(writeSoundBoardFile((dataFolder() / "datlieb1.dll").string(), {{"默认音效(0)", {}}, {"铃声(1)", {tile}}}));
    }
};

TYPED_TEST_SUITE(ProgramHotkeyTest, sxtest::BothServers, sxtest::ServerKindNames);

TYPED_TEST(ProgramHotkeyTest, APressDuringTheFirstPictureIsHeardBeforeThePictureIsDone) {
    this->boardWithAHotkey();
    if (this->HasFatalFailure()) return;
    realprogram::LiveMonitor monitor(PulseServer::kChineseSink);
    ASSERT_TRUE(sxtest::waitFor([&] { return monitor.flowing(); })) << "the sink's monitor delivers nothing";
    this->startProgram("pulseaudio");
    const ::Window main = this->waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    const Box at = this->onScreen(main);
    double heard = -1;
    std::vector<unsigned long> held;
    {
        // The window shows its first picture's first steps; the thread that puts them
        // stops here.
        const MainThreadStopped busy(this->pid_);
        ASSERT_TRUE(busy.stopped()) << "the program's main thread could not be stopped";
        held = this->pageArea(at);
        monitor.arm();
        const auto pressed = realprogram::LiveMonitor::Clock::now();
        this->pressKey(XK_j, {XK_Control_L, XK_Alt_L});
        heard = monitor.heardAfter(pressed, 5000);
        this->shot("held");
    }
    EXPECT_GE(heard, 0) << "nothing was heard while the first picture was held";
    // The picture held was not the last: it moves on once the thread runs again.
    EXPECT_TRUE(sxtest::waitFor([&] { return this->pageArea(at) != held; }, 15000))
        << "the first picture was already done when the key was pressed";
    this->settledPage(at);
    this->shot("done");
}

}  // namespace
}  // namespace sonivex
