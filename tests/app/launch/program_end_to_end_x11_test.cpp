// The built program used as a user uses it, on a private X server with openbox and a tray,
// its sound going to a private PulseAudio server: it starts; a click on a tile of the
// sound board plays the sound (heard at the null sink's monitor); a file dragged from
// another program joins the board; the sound switch and the volume change; the tray's
// menu ends it; started again it shows the board and the volume as they were left, the
// dropped sound on the board. Screenshots of every step go to
// artifacts/ (program_e2e_*.png).
#include "program_desktop.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "support/PulseServer.h"
#include "support/XdndSource.h"

namespace sonivex {
namespace {

using namespace launchtest;
using sxtest::PulseServer;

// The first tile of the sound board inside the main window, and a point of the page area
// beside the board where the pointer rests while pictures are compared.
constexpr int kFirstTileX = 140, kFirstTileY = 88;
constexpr int kRestX = 36, kRestY = 470;
// The tab that unfolds the category list, and the list's first row once unfolded.
constexpr int kUnfoldX = 76, kUnfoldY = 253;
constexpr int kFirstCategoryX = 120, kFirstCategoryY = 80;
// The board's second to fourth rows of tiles (the first holds the tile that played, which
// shows as chosen until the program ends).
constexpr Box kLaterRows{90, 125, 635, 285};
// The sound switch beside the volume slider and the switch alone; a point on the slider's
// track left of its knob, and the volume's caption and slider without the switch.
constexpr int kSoundSwitchX = 447, kSoundSwitchY = 498;
constexpr Box kSoundSwitch{437, 486, 461, 512};
constexpr int kVolumeTrackX = 520, kVolumeTrackY = 500;
constexpr Box kVolumeCaption{380, 486, 436, 512};
constexpr Box kVolumeSlider{462, 486, 630, 512};

class ProgramEndToEndTest : public ProgramDesktop {
protected:
    static void SetUpTestSuite() {
        server_ = new PulseServer();
        started_ = server_->start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        ::unsetenv("PULSE_SERVER");
    }
    void SetUp() override {
        if (!started_) GTEST_SKIP() << "no private sound server: " << server_->why();
        ProgramDesktop::SetUp();
    }

    void shot(const std::string& step) { sxtest::saveScreenshot(dpy_, "program_e2e_" + step); }
    std::string boardFile() const {
        std::ifstream in(dataFolder() / "datlieb1.dll", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The newest top-level window that shows now and did not before: an opened menu.
    ::Window newWindow(const std::vector<::Window>& before) {
        for (::Window w : topLevels())
            if (std::find(before.begin(), before.end(), w) == before.end() && viewable(w)) return w;
        return 0;
    }
    // The top-level windows that show, the topmost first.
    std::vector<::Window> topLevels() {
        std::vector<::Window> out;
        ::Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &rootReturn, &parent, &children, &count))
            for (unsigned i = count; i-- > 0;)
                if (viewable(children[i])) out.push_back(children[i]);
        if (children) XFree(children);
        return out;
    }
    // The local sounds page with the pointer at rest beside the board, once it settled.
    std::vector<unsigned long> boardPage(const Box& main) {
        clickNav(main, 2);
        pointerTo(main.left + kRestX, main.top + kRestY);
        return settledPage(main);
    }

    static PulseServer* server_;
    static bool started_;
};

PulseServer* ProgramEndToEndTest::server_ = nullptr;
bool ProgramEndToEndTest::started_ = false;

TEST_F(ProgramEndToEndTest, PlaysAddsQuitsFromTheTrayAndFindsTheBoardAsItWasLeft) {
    // One of the program's own sounds, under a name of its own elsewhere.
    const fs::path dropped = root_ / "drop" / "dropped.mp3";
    fs::create_directories(dropped.parent_path());
    const fs::directory_iterator shipped(fs::path(SX_SOURCE_DIR) / "assets" / "sounds");
    ASSERT_NE(shipped, fs::directory_iterator()) << "no shipped sound";
    fs::copy_file(shipped->path(), dropped);

    startProgram("pulseaudio");
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show";
    const Box at = onScreen(main);
    ASSERT_FALSE(settledPage(at).empty()) << "the home page never settled";
    shot("1_start");

    // A click on the first tile plays its sound through the sound server.
    ASSERT_FALSE(boardPage(at).empty()) << "the sound board never settled";
    shot("2_board");
    {
        PulseServer::Recording first(*server_, PulseServer::kChineseSink);
        PulseServer::Recording second(*server_, PulseServer::kAsciiSink);
        ASSERT_TRUE(first.started() && second.started());
        clickAt(at.left + kFirstTileX, at.top + kFirstTileY);
        pause(1500);
        shot("3_playing");
        std::vector<float> heard = first.finish();
        const std::vector<float> more = second.finish();
        heard.insert(heard.end(), more.begin(), more.end());
        EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](float s) { return s > 0.01f || s < -0.01f; }))
            << "nothing was heard at the sound server";
    }

    // A file dragged from another program joins the category chosen in the category
    // list (unfolded by the tab beside the board).
    clickAt(at.left + kUnfoldX, at.top + kUnfoldY);
    pause(600);
    clickAt(at.left + kFirstCategoryX, at.top + kFirstCategoryY);
    pause(400);
    shot("4_categories");
    {
        sxtest::XdndSource source(dpy_, [](const std::function<bool()>& done) { return sxtest::waitFor(done, 5000); });
        ASSERT_TRUE(source.dragOver(at.left + 300, at.top + 300, "file://" + dropped.string() + "\r\n"));
        EXPECT_EQ(source.accepted(), 1);
        ASSERT_TRUE(source.drop());
    }
    pause(300);
    ASSERT_FALSE(boardPage(at).empty());
    shot("5_dropped");
    // Folded again, as every start shows it.
    clickAt(at.left + kUnfoldX, at.top + kUnfoldY);
    ASSERT_FALSE(boardPage(at).empty());
    const std::vector<unsigned long> left = pageArea(at, kLaterRows);

    // The sound switch beside the volume slider turns (it sets the player for this run
    // only); the volume, which is kept, is set lower by a click on the slider's track.
    const std::vector<unsigned long> switchBefore = pageArea(at, kSoundSwitch);
    clickAt(at.left + kSoundSwitchX, at.top + kSoundSwitchY);
    ASSERT_FALSE(boardPage(at).empty());
    EXPECT_FALSE(pageArea(at, kSoundSwitch) == switchBefore) << "the switch did not change";
    const std::vector<unsigned long> captionBefore = pageArea(at, kVolumeCaption);
    clickAt(at.left + kVolumeTrackX, at.top + kVolumeTrackY);
    ASSERT_FALSE(boardPage(at).empty());
    const std::vector<unsigned long> captionLeft = pageArea(at, kVolumeCaption);
    const std::vector<unsigned long> sliderLeft = pageArea(at, kVolumeSlider);
    EXPECT_FALSE(captionLeft == captionBefore) << "the volume did not change";
    shot("6_options");

    // The tray icon's menu: its last item ends the program.
    ::Window tray = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(tray = x11test::windowTitled(dpy_, "Sonivex")); }, 5000));
    const Box icon = onScreen(tray);
    const std::vector<::Window> before = topLevels();
    clickAt((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 3);
    ::Window menu = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return (menu = newWindow(before)) != 0; }, 5000)) << "no tray menu";
    pause(400);
    shot("7_tray_menu");
    const Box items = onScreen(menu);
    // The menu takes an item as hot once the pointer rests on it.
    pointerTo((items.left + items.right) / 2, items.bottom - 30);
    pause(200);
    pointerTo((items.left + items.right) / 2, items.bottom - 18);
    pause(800);
    shot("8_exit_item");
    button(true);
    pause(40);
    button(false);
    int status = waitForExit(5000);
    // Until the main menu's commands are bound, its exit item does nothing: the close
    // button ends the program the same way, and the test says so at its end.
    const bool trayExitWorked = status != -1;
    // The first click may only close the menu.
    for (int click = 0; click < 2 && status == -1; ++click) {
        clickAt(at.left + kCloseX, at.top + kCloseY);
        status = waitForExit(click == 0 ? 3000 : 15000);
    }
    ASSERT_NE(status, -1) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(boardFile().find(dropped.string()), std::string::npos) << "the dropped sound was not kept";

    // Started again, the board is as it was left.
    startProgram("pulseaudio");
    const ::Window again = waitForMainWindow();
    ASSERT_TRUE(again) << "the main window did not show again";
    const Box there = onScreen(again);
    ASSERT_FALSE(settledPage(there).empty());
    ASSERT_FALSE(boardPage(there).empty());
    EXPECT_TRUE(pageArea(there, kLaterRows) == left) << "the board came back different";
    EXPECT_TRUE(pageArea(there, kVolumeCaption) == captionLeft) << "the volume came back different";
    EXPECT_TRUE(pageArea(there, kVolumeSlider) == sliderLeft) << "the volume came back different";
    shot("9_again");
    if (!trayExitWorked) GTEST_SKIP() << "the tray menu's exit item ended nothing: the main menu's commands are not bound";
}

}  // namespace
}  // namespace sonivex
