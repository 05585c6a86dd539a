// The built program's mini window on a private X server under openbox, opened as a user
// opens it (the title bar's mini item), on the screen as the server shows it: each slot's
// note stands clear above its caption, of one line or two, and with no compositor the
// return button shows no black beside the bar. Screens are saved in the build's artifacts/.
#include <algorithm>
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
    // The program started with those slots and the mini window opened from the main
    // window's title bar, as a user opens it; where it shows (empty when it never does).
    Box openMiniWindow() {
        settingsWithSlots();
        startProgram();
        const ::Window main = waitForMainWindow();
        EXPECT_TRUE(main) << "the main window never showed";
        if (!main) return {};
        const Box at = onScreen(main);
        pointerTo(at.left + kMiniItemX - 4, at.top + kMiniItemY);
        pause(200);
        clickAt(at.left + kMiniItemX, at.top + kMiniItemY);
        ::Window mini = 0;
        EXPECT_TRUE(sxtest::waitFor([&] { return (mini = shownMini()) != 0; }, 15000)) << "the mini window never showed";
        return mini ? onScreen(mini) : Box{};
    }
    std::vector<std::uint32_t> slotFace(const Box& mini, int slot) {
        const int left = mini.left + kBarLeft + kFirstSlotLeft + kSlotPitch * (slot - 1);
        return sxtest::screenPixels(dpy_, left, mini.top + kBarTop, kSlotWidth, kSlotHeight);
    }
};

TEST_F(ProgramMiniWindowSlotsTest, EachSlotsNoteStandsClearAboveItsCaption) {
    const Box place = openMiniWindow();
    if (HasFailure()) return;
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

// Under openbox alone no compositor blends the window's clear pixels with what lies below,
// and a window takes presses only where it shows: the return button's face, which takes its
// presses everywhere, shows its own picture there, idle and lit, with no black strip beside
// the bar (another program's green window lies below).
TEST_F(ProgramMiniWindowSlotsTest, TheReturnButtonShowsNoBlackBesideTheBar) {
    const ::Window other = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1024, 300, 0, 0, 0x20CC20);
    XMapWindow(dpy_, other);
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(other); }, 10000));
    const Box place = openMiniWindow();
    if (HasFailure()) return;
    // Right of the bar to the window's edge: the part of the button's face no bar is under.
    const int left = place.left + kBarLeft + 300, width = kMiniWidth - kBarLeft - 300;
    const auto besideTheBar = [&] { return sxtest::screenPixels(dpy_, left, place.top + kBarTop, width, kSlotHeight); };
    const auto arrowShows = [&] {
        const std::vector<std::uint32_t> now = besideTheBar();
        return std::any_of(now.begin(), now.end(), [](std::uint32_t p) { return sxtest::darkestChannel(p) > 0xB0; });
    };
    const auto black = [](const std::vector<std::uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) {
            return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) < 0x18;
        });
    };
    const struct {
        const char* name;
        int pointerX, pointerY;  // in the window
        bool lights;             // the pointer on the button's face lights it
    } looks[] = {{"idle", 150, 150, false}, {"lit", kMiniWidth - 4, kBarTop + kSlotHeight - 4, true}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        const std::vector<std::uint32_t> before = besideTheBar();
        pointerTo(place.left + look.pointerX, place.top + look.pointerY);
        // The arrow shows; a new look once it has changed, then what the fade ends on.
        ASSERT_TRUE(sxtest::waitFor(arrowShows, 10000)) << "no return arrow";
        if (look.lights) {
            EXPECT_TRUE(sxtest::waitFor([&] { return besideTheBar() != before; }, 5000)) << "not lit";
        }
        std::vector<std::uint32_t> last;
        sxtest::waitFor([&] {
            std::vector<std::uint32_t> now = besideTheBar();
            const bool same = now == last;
            last = std::move(now);
            if (!same) pause(100);
            return same;
        }, 5000);
        sxtest::saveScreenshot(dpy_, std::string("program_mini_window_return_") + look.name);
        EXPECT_EQ(black(last), 0) << "black pixels beside the bar, of " << last.size();
    }
    XDestroyWindow(dpy_, other);
}

}  // namespace
}  // namespace sonivex
