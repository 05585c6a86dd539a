// The built program's mini window on a private X server under openbox, opened as a user
// opens it (the title bar's mini item): each slot's note stands clear above its caption,
// a caption of two lines as well as one of one line, on the screen as the server shows it.
// The screen is saved in the build's artifacts/.
#include <fstream>

#include "program_desktop.h"
#include "support/InkRows.h"

namespace sonivex {
namespace {

using namespace launchtest;

constexpr const char* kProgramTitle = "SonivexV6.0";
constexpr int kMiniWidth = 362;
// The title bar's mini item in the main window; the mini window's slots, left to right, in
// it: faces of 40 x 45 on the dark bar.
constexpr int kMiniItemX = 586, kMiniItemY = 16;
constexpr int kBarLeft = 40, kBarTop = 25, kFirstSlotLeft = 34, kSlotPitch = 43, kSlotWidth = 40, kSlotHeight = 45;

class ProgramMiniWindowSlotsTest : public ProgramDesktop {
protected:
    // A program that ran before, its slots 2 and 3 holding sounds with a one-line caption
    // and a caption that takes two lines (file names are GBK in the settings file).
    void settingsWithSlots() {
        fs::create_directories(dataFolder());
        std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n"
                                                  << "[minilujian]\r\n2=C:\\音效\\掌声.mp3\r\n3=C:\\音效\\欢呼掌声.mp3\r\n";
    }
    // The mini window once it shows: the program's window of its width, in the frame the
    // window manager put it in.
    ::Window shownMini() {
        for (::Window frame : x11test::shownTopLevels(dpy_)) {
            const ::Window w = x11test::windowTitled(dpy_, kProgramTitle, frame);
            if (viewable(w) && onScreen(w).width() == kMiniWidth) return w;
        }
        return 0;
    }
    std::vector<std::uint32_t> slotFace(const Box& mini, int slot) {
        const int left = mini.left + kBarLeft + kFirstSlotLeft + kSlotPitch * (slot - 1);
        return sxtest::screenPixels(dpy_, left, mini.top + kBarTop, kSlotWidth, kSlotHeight);
    }
};

TEST_F(ProgramMiniWindowSlotsTest, EachSlotsNoteStandsClearAboveItsCaption) {
    settingsWithSlots();
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window never showed";
    const Box at = onScreen(main);
    pointerTo(at.left + kMiniItemX - 4, at.top + kMiniItemY);
    pause(200);
    clickAt(at.left + kMiniItemX, at.top + kMiniItemY);
    ::Window mini = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return (mini = shownMini()) != 0; }, 15000)) << "the mini window never showed";
    const Box place = onScreen(mini);
    pointerTo(place.left + 5, place.top + 5);  // away from the slots, which light up under it
    // The slots once they are drawn and stay as they are.
    std::vector<std::uint32_t> last;
    const bool settled = sxtest::waitFor([&] {
        std::vector<std::uint32_t> now = slotFace(place, 3);
        const bool drawn = sxtest::inkRuns(now, kSlotWidth, kSlotHeight, 0x58).size() >= 2;
        const bool same = drawn && now == last;
        last = std::move(now);
        if (!same) pause(100);
        return same;
    }, 10000);
    sxtest::saveScreenshot(dpy_, "program_mini_window_slots");
    ASSERT_TRUE(settled) << "the slots were never drawn";

    const struct {
        int slot;
        int lines;
    } rows[] = {{2, 1}, {3, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE("slot " + std::to_string(row.slot));
        const std::vector<sxtest::InkRun> runs = sxtest::inkRuns(slotFace(place, row.slot), kSlotWidth, kSlotHeight, 0x58);
        ASSERT_GE(runs.size(), 2u) << "the note and the caption share their rows";
        EXPECT_LT(runs[0].lightest, 0xB0) << "caption ink in the note's rows " << runs[0].top << "-" << runs[0].bottom;
        for (std::size_t k = 1; k < runs.size(); ++k)
            EXPECT_GE(runs[k].lightest, 0xB0) << "no caption ink in rows " << runs[k].top << "-" << runs[k].bottom;
        EXPECT_GE(runs.back().bottom - runs[1].top + 1, row.lines == 1 ? 6 : 20) << "the caption's lines do not all show";
    }
}

}  // namespace
}  // namespace sonivex
