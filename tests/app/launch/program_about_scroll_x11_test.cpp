// The built program's settings and about page as a user scrolls it: a wheel notch over a
// line of text and a click on the scroll bar's arrow each move the page by one row of the
// about section (28 pixels), read from the screen, also while another program has the
// keyboard. Screenshots go to artifacts/
// (program_about_*.png).
#include "program_desktop.h"

namespace sonivex {
namespace {

using namespace launchtest;

// The scroll panel inside the page area, without its scroll bar (the bar's thumb moves).
constexpr Box kPanel{kPageLeft + 5, kPageTop + 5, kPageLeft + 5 + 545, kPageTop + 5 + 405};
// The panel's vertical bar: its middle and its arrows' middles, in the main window.
constexpr int kBarX = kPageLeft + 5 + 562 - 6, kUpArrowY = kPageTop + 5 + 8, kDownArrowY = kPageTop + 5 + 405 - 8;
constexpr int kRow = 28;

class ProgramAboutScrollTest : public ProgramDesktop {
protected:
    // The panel's pixels, every one, row after row.
    std::vector<unsigned long> panel(const Box& main) {
        std::vector<unsigned long> out;
        XImage* shot = XGetImage(dpy_, DefaultRootWindow(dpy_), main.left + kPanel.left, main.top + kPanel.top,
                                 kPanel.width(), kPanel.height(), AllPlanes, ZPixmap);
        if (!shot) return out;
        for (int y = 0; y < kPanel.height(); ++y)
            for (int x = 0; x < kPanel.width(); ++x) out.push_back(XGetPixel(shot, x, y) & 0xFFFFFF);
        XDestroyImage(shot);
        return out;
    }
    // How far the picture moved up from `before` to `after` (negative: down); 0 when it
    // did not move or did not move as a whole.
    static int shift(const std::vector<unsigned long>& before, const std::vector<unsigned long>& after) {
        const int w = kPanel.width(), h = kPanel.height();
        if (before.size() != after.size() || before.empty() || before == after) return 0;
        for (int s = -100; s <= 100; ++s) {
            if (s == 0) continue;
            bool same = true;
            for (int y = std::max(0, -s); y < std::min(h, h - s) && same; ++y)
                same = std::equal(after.begin() + y * w, after.begin() + (y + 1) * w, before.begin() + (y + s) * w);
            if (same) return s;
        }
        return 0;
    }
    // The panel once it stopped changing.
    std::vector<unsigned long> settled(const Box& main) {
        std::vector<unsigned long> last;
        int same = 0;
        sxtest::waitFor([&] {
            std::vector<unsigned long> now = panel(main);
            same = now == last ? same + 1 : 0;
            last = std::move(now);
            if (same < 2) pause(100);
            return same >= 2;
        }, 10000);
        return last;
    }
};

TEST_F(ProgramAboutScrollTest, TheWheelOverTextAndTheArrowScrollByARow) {
    ::Window main = 0;
    Box at;
    startOnPage(5, main, at);
    if (HasFatalFailure()) return;
    std::vector<unsigned long> before = settled(at);
    sxtest::saveScreenshot(dpy_, "program_about_opened");

    const struct {
        const char* name;
        int x, y;          // in the main window
        unsigned button;   // 4: wheel up, 5: wheel down, 1: a click
        int moved;         // how far the picture moves up
    } steps[] = {
        {"wheel up over a line of text", kPageLeft + 60, kPageTop + 250, 4, -kRow},
        {"wheel down over a line of text", kPageLeft + 60, kPageTop + 250, 5, kRow},
        {"the up arrow", kBarX, kUpArrowY, 1, -kRow},
        {"the down arrow", kBarX, kDownArrowY, 1, kRow},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(clickOn(main, at.left + step.x, at.top + step.y, step.button))
            << "the page is covered; " << desktopState();
        pointerTo(at.left + 5, at.top + 300);  // off the page, so that no hover look stays
        sxtest::waitFor([&] { return panel(at) != before; }, 10000);
        const std::vector<unsigned long> after = settled(at);
        EXPECT_EQ(shift(before, after), step.moved);
        before = after;
    }
    sxtest::saveScreenshot(dpy_, "program_about_scrolled");
}

// Another program has the keyboard, its window beside the board: three wheel notches up over
// a line of text scroll the page by three rows, with no click into the board first, and the
// keyboard stays with the other program.
TEST_F(ProgramAboutScrollTest, TheWheelScrollsThePageWhileAnotherProgramHasTheKeyboard) {
    ::Window main = 0;
    Box at;
    startOnPage(5, main, at);
    if (HasFatalFailure()) return;
    OtherProgram other(desk_.display());
    const ::Window white = other.open({at.right + 20, at.top, at.right + 220, at.top + 150});
    ASSERT_TRUE(white);
    ASSERT_TRUE(activateOther(white) && viewable(white)) << "the other program took no keys; " << desktopState();
    const std::vector<unsigned long> before = settled(at);
    const int x = at.left + kPageLeft + 60, y = at.top + kPageTop + 250;
    pointerTo(x, y);
    ASSERT_TRUE(sxtest::waitFor([&] { return topLevelAt(x, y) == topLevelOf(main); }, 10000))
        << "the page is covered; " << desktopState();
    // Up: the page opens on the about section, at the panel's end.
    for (int notch = 0; notch < 3; ++notch) {
        button(true, 4);
        button(false, 4);
    }
    pointerTo(at.left + 5, at.top + 300);  // off the page, so that no hover look stays
    sxtest::waitFor([&] { return shift(before, panel(at)) == -3 * kRow; }, 10000);
    EXPECT_EQ(shift(before, settled(at)), -3 * kRow) << "the page did not scroll by three rows";
    EXPECT_TRUE(focusWithin(white)) << "the wheel took the keyboard from the other program; " << desktopState();
    sxtest::saveScreenshot(dpy_, "program_about_scrolled_unfocused");
}

}  // namespace
}  // namespace sonivex
