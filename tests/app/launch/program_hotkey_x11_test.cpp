// A sound hotkey of the built program pressed while its main window's first picture is
// still being put on the screen: the sound is heard before that picture is done. The
// program (with the tests' hooks) holds its main thread at its first picture, its other
// threads running on, until the test lets it go (SX_FIRST_PICTURE_GATE,
// platform/win/FirstPicture.h), so the press lands during the first picture whatever the
// machine's load; the sound goes to a null sink
// of a private PulseAudio server, or of PipeWire's PulseAudio service, whose monitor is
// listened to. A program the board starts does not inherit that gate.
//
// A chord of the keypad's arrows set in the hotkey box plays as the box shows it: from keypad
// 2 with Shift under NumLock, which the box shows as the arrow's chord, and from keypad 2
// without NumLock, while another program has the keyboard.
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "../bench/support/live_monitor.h"
#include "app/core/SoundBoardFile.h"
#include "program_hotkey_box.h"
#include "program_sound_server.h"
#include "support/PulseSuite.h"

// After the tests' headers: X defines None, which gtest names.
#include <X11/XKBlib.h>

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
    this->gateFirstPictureAt(gate.path());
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

class ProgramKeypadHotkeyTest : public HotkeyBoxOn<ProgramOnSoundServer> {
protected:
    void numLock(bool on) {
        XkbLockModifiers(dpy_, XkbUseCoreKbd, Mod2Mask, on ? Mod2Mask : 0);
        XSync(dpy_, False);
    }
    // The field once it has stayed the same for 300 ms.
    std::vector<unsigned long> settledField() {
        std::vector<unsigned long> last = field();
        sxtest::waitFor([&] {
            pause(300);
            std::vector<unsigned long> now = field();
            return std::exchange(last, now) == now;
        }, 10000);
        return last;
    }
    void shot(const std::string& step) { sxtest::saveScreenshot(dpy_, "program_hotkey_keypad_" + step); }
};

TEST_F(ProgramKeypadHotkeyTest, AKeypadArrowChordTheBoxShowsPlaysFromAnotherProgram) {
    realprogram::LiveMonitor monitor(PulseServer::kChineseSink);
    ASSERT_TRUE(sxtest::waitFor([&] { return monitor.flowing(); })) << "the sink's monitor delivers nothing";
    numLock(false);
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_, "pulseaudio"));
    const ::Window box = openHotkeyBox();
    ASSERT_TRUE(box) << "no hotkey box; " << desktopState();

    // What the box shows for the arrow key's Ctrl+Shift+Down, then, after another chord,
    // for Ctrl+Shift+keypad 2 under NumLock: the same.
    const std::vector<unsigned long> empty = field();
    pressKey(XK_Down, {XK_Control_L, XK_Shift_L});
    ASSERT_TRUE(fieldShowsNew(empty)) << "the arrow's chord never showed";
    const std::vector<unsigned long> arrow = settledField();
    pressKey(XK_a, {XK_Control_L, XK_Shift_L});
    ASSERT_TRUE(fieldShowsNew(arrow)) << "Ctrl+Shift+A never showed";
    numLock(true);
    pressKey(XK_KP_Down, {XK_Control_L, XK_Shift_L});
    EXPECT_TRUE(sxtest::waitFor([&] { return field() == arrow; }, 10000))
        << "Ctrl+Shift+keypad 2 under NumLock shows another chord than the arrow's";
    shot("box");
    pressKey(XK_Return);
    ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000)) << "the box did not answer";

    // Another program has the keyboard.
    const ::Window other = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 700, 600, 200, 100, 0, 0, 0xFFFFFF);
    XMapRaised(dpy_, other);
    XSync(dpy_, False);
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(other); }, 10000));
    XSetInputFocus(dpy_, other, RevertToParent, CurrentTime);
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(other); }, 10000)) << desktopState();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "keypad 2 with Shift under NumLock" : "keypad 2 without NumLock");
        ASSERT_TRUE(monitor.quietFor(500, 60000)) << "the sink never fell silent";
        numLock(on);
        monitor.arm();
        const auto pressed = realprogram::LiveMonitor::Clock::now();
        pressKey(XK_KP_Down, {XK_Control_L, XK_Shift_L});
        EXPECT_GE(monitor.heardAfter(pressed, 30000), 0) << "nothing was heard";
    }
    numLock(false);
    shot("played");
}

// The skin button on the title bar, and its menu's item that opens the colour dialog.
constexpr int kSkinButtonX = 544, kSkinButtonY = 16;
constexpr int kSkinMenuItems = 2, kCustomSkinItem = 2, kMenuItemHeight = 30;

// A program the board starts gets nothing of the gate the board was started with: the gate
// still holds the board's first picture, and the colour dialog, a stand-in for zenity on
// the board's path that writes down its environment and is cancelled, finds no gate in it
// (a browser or the new version after an update that did would stop at its own first
// picture for good).
class FirstPictureGateTest : public ProgramDesktop {
protected:
    // The skin menu opened from the title bar of a main window that has the keyboard; 0 when
    // none came.
    ::Window openSkinMenu(::Window main, const Box& at) {
        const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
        if (!clickOn(main, at.left + kSkinButtonX, at.top + kSkinButtonY)) return 0;
        ::Window menu = 0;
        sxtest::waitFor([&] {
            for (::Window w : x11test::shownTopLevels(dpy_))
                if (std::find(before.begin(), before.end(), w) == before.end() &&
                    onScreen(w).height() >= kSkinMenuItems * kMenuItemHeight)
                    return (menu = w) != 0;
            return false;
        }, 15000);
        return menu;
    }
};

TEST_F(FirstPictureGateTest, NoProgramTheBoardStartsInheritsIt) {
    const fs::path bin = root_ / "bin", childEnvironment = root_ / "child-environment";
    fs::create_directories(bin);
    std::ofstream(bin / "zenity") << "#!/bin/sh\nenv >'" << childEnvironment.string() << ".part' && mv '"
                                  << childEnvironment.string() << ".part' '" << childEnvironment.string()
                                  << "'\nexit 1\n";
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string programPath = bin.string() + ":" + (path ? path : "/usr/bin:/bin");
    FirstPictureGate gate(root_ / "first-picture-gate");
    programEnvironment_ = {{"PATH", programPath}};
    gateFirstPictureAt(gate.path());
    startProgram();
    ASSERT_TRUE(gate.reached(60000)) << "the program never stopped at its gate";
    gate.open();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(main); }, 10000)) << desktopState();
    const Box at = placed(main);
    ASSERT_FALSE(settledPage(at).empty()) << "the home page never settled";

    const ::Window menu = openSkinMenu(main, at);
    ASSERT_TRUE(menu) << "no skin menu; " << desktopState();
    const Box items = onScreen(menu);
    const int itemY = items.top + (items.height() - kSkinMenuItems * kMenuItemHeight) / 2 +
                      (kCustomSkinItem - 1) * kMenuItemHeight + kMenuItemHeight / 2;
    // Rested on first, so that the menu takes the item as hot, as a hand does.
    pointerTo((items.left + items.right) / 2, itemY - 4);
    pause(300);
    clickAt((items.left + items.right) / 2, itemY);

    ASSERT_TRUE(sxtest::waitFor([&] { return fs::exists(childEnvironment); }, 30000))
        << "the colour dialog was not started";
    std::ifstream written(childEnvironment);
    std::set<std::string> names;
    for (std::string line; std::getline(written, line);) names.insert(line.substr(0, line.find('=')));
    EXPECT_TRUE(names.contains("DISPLAY")) << "the child got the board's environment";
    EXPECT_FALSE(names.contains("SX_FIRST_PICTURE_GATE"));
}

// The release program has no gate: started with the variable naming a FIFO, it answers a
// click on its title bar with the skin menu, and never opened the FIFO.
TEST_F(FirstPictureGateTest, TheReleaseProgramHasNone) {
    FirstPictureGate gate(root_ / "first-picture-gate");
    programEnvironment_.push_back({"SX_FIRST_PICTURE_GATE", gate.path().string()});
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(main); }, 10000)) << desktopState();
    EXPECT_TRUE(openSkinMenu(main, placed(main))) << "the program does not answer; " << desktopState();
    EXPECT_FALSE(gate.reached(0)) << "the release program stopped at the tests' gate";
}

}  // namespace
}  // namespace sonivex
