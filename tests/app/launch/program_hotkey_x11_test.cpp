// A sound hotkey of the built program pressed while its main window's first picture is
// still being put on the screen: the sound is heard before that picture is done. The
// program holds its main thread at its first picture, its other threads running on, until
// the test lets it go (SX_FIRST_PICTURE_GATE, platform/win/FirstPicture.h), so the press
// lands during the first picture whatever the machine's load; the sound goes to a null sink
// of a private PulseAudio server, or of PipeWire's PulseAudio service, whose monitor is
// listened to.
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "../bench/support/live_monitor.h"
#include "app/core/SoundBoardFile.h"
#include "program_sound_server.h"
#include "support/PulseSuite.h"

namespace sonivex {
namespace {

using namespace launchtest;
using sxtest::PulseServer;

// The program's first-picture gate: a FIFO the program opens as its first picture has
// gone out, and waits on until the test lets it go.
class FirstPictureGate {
public:
    explicit FirstPictureGate(fs::path path) : path_(std::move(path)) { ::mkfifo(path_.c_str(), 0600); }
    ~FirstPictureGate() { open(); }
    FirstPictureGate(const FirstPictureGate&) = delete;
    FirstPictureGate& operator=(const FirstPictureGate&) = delete;
    const fs::path& path() const { return path_; }
    // Whether the program came to the gate within limitMs: opening the FIFO for writing
    // succeeds only while it is open for reading.
    bool reached(int limitMs) {
        return sxtest::waitFor([&] { return (writer_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
                               limitMs);
    }
    // Lets the program go on (closing the FIFO does, too).
    void open() {
        if (writer_ < 0) return;
        if (::write(writer_, "g", 1) != 1) ADD_FAILURE() << "the gate could not be opened";
        ::close(writer_);
        writer_ = -1;
    }

private:
    fs::path path_;
    int writer_ = -1;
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
        ASSERT_FALSE(this->shippedSoundAs("hotkey.mp3").empty()) << "no shipped sound";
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
    FirstPictureGate gate(this->root_ / "first-picture-gate");
    this->programEnvironment_.emplace_back("SX_FIRST_PICTURE_GATE", gate.path().string());
    this->startProgram("pulseaudio");
    ASSERT_TRUE(gate.reached(60000)) << "the program never put out its first picture";
    const ::Window main = this->waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show with its first picture";
    const Box at = this->onScreen(main);
    const std::vector<unsigned long> held = this->pageArea(at);
    monitor.arm();
    const auto pressed = realprogram::LiveMonitor::Clock::now();
    this->pressKey(XK_j, {XK_Control_L, XK_Alt_L});
    const double heard = monitor.heardAfter(pressed, 5000);
    this->shot("held");
    gate.open();
    EXPECT_GE(heard, 0) << "nothing was heard while the first picture was held";
    // The picture held was not the last: it moves on once the thread runs again.
    EXPECT_TRUE(sxtest::waitFor([&] { return this->pageArea(at) != held; }, 15000))
        << "the first picture was already done when the key was pressed";
    this->settledPage(at);
    this->shot("done");
}

}  // namespace
}  // namespace sonivex
