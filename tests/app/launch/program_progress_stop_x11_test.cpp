// The play strip's progress bar of the built program as a user meets it, on a private X
// server with openbox: a long sound started by a click on its tile, or by its hotkey, fills
// the bar as it plays; stopped by a second click or a second press, the bar shows empty
// again, as at the start. Screenshots go to artifacts/ (program_progress_stop_*.png).
#include "program_desktop.h"

#include <X11/keysym.h>

#include <fstream>
#include <functional>

#include "app/core/SoundBoardFile.h"
#include "platform/audio/audio_fixtures.h"

namespace sonivex {
namespace {

using namespace launchtest;

// The progress bar inside the main window, the board's first tile, and a point of the page
// beside the board where the pointer rests.
constexpr Box kBar{150, 496, 330, 506};
constexpr int kTileX = 140, kTileY = 88;
constexpr int kAwayX = 36, kAwayY = 470;

class ProgramProgressStopTest : public ProgramDesktop {
protected:
    // The data of a program that ran before: the hotkeys on, and a board whose one category
    // shows a sound of 30 s that carries Ctrl + Alt + K.
    void boardWithALongSound() {
        const fs::path sound = dataFolder() / "long.wav";
        fs::create_directories(dataFolder());
        std::ofstream(sound, std::ios::binary) << sxtest::wavBytes(8000, 1, sxtest::squareWave(8000 * 30, 8000));
        std::ofstream(dataFolder() / "qvdat.dll")
            << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n[rejian]\r\nqiyong=shi\r\n";
        const SoundRecord tile{"long【快捷键Ctrl + Alt + K】", sound.string()};
        ASSERT_TRUE(writeSoundBoardFile((dataFolder() / "datlieb1.dll").string(), {{"默认音效(0)", {}}, {"长(1)", {tile}}}));
    }
};

TEST_F(ProgramProgressStopTest, ASecondClickOrPressEmptiesTheBar) {
    ASSERT_NO_FATAL_FAILURE(boardWithALongSound());
    ::Window main = 0;
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(2, main, at));
    const std::vector<unsigned long> empty = pageArea(at, kBar);
    const struct {
        const char* name;
        std::function<void()> act;
    } ways[] = {
        {"click", [&] { clickAt(at.left + kTileX, at.top + kTileY); }},
        {"hotkey", [&] { pressKey(XK_k, {XK_Control_L, XK_Alt_L}); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.act();
        pointerTo(at.left + kAwayX, at.top + kAwayY);
        ASSERT_TRUE(sxtest::waitFor([&] { return pageArea(at, kBar) != empty; }, 30000))
            << "the bar never showed the sound; " << desktopState();
        sxtest::saveScreenshot(dpy_, std::string("program_progress_stop_") + way.name + "_playing");
        way.act();
        pointerTo(at.left + kAwayX, at.top + kAwayY);
        const bool emptied = sxtest::waitFor([&] { return pageArea(at, kBar) == empty; }, 15000);
        sxtest::saveScreenshot(dpy_, std::string("program_progress_stop_") + way.name + "_stopped");
        EXPECT_TRUE(emptied) << "the stopped sound left the bar filled";
    }
}

}  // namespace
}  // namespace sonivex
