// A right click on the board while another program has the keyboard, as a user meets it on a
// private X server of 1280 x 800 under each window manager the tests drive, i3 among them:
// the manager hands the keyboard to the board for the click, and the menu the click opened
// stays open, ten times in a row, a tile's menu and a category's. Screenshots go to
// artifacts/ (program_menu_from_other_<manager>_<step>.png).
#include "program_desktop.h"

#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace launchtest;

constexpr int kLocalPage = 2;
// The first tile of the folded board, inside the main window; the tab that unfolds the
// category list and a point of its first row.
constexpr int kTileX = 150, kTileY = 100;
constexpr int kUnfoldX = 76, kUnfoldY = 253;
constexpr int kCategoryX = 120, kCategoryY = 84;
// The menus' item height and the fewest items of the two menus (the category menu's).
constexpr int kItemHeight = 30, kMenuItemsAtLeast = 4;
constexpr int kRounds = 10;

class ProgramMenuFromOtherProgram : public UnderWindowManager<ProgramDesktop> {
protected:
    void SetUp() override {
        desk_.screen("1280x800x24");
        UnderWindowManager<ProgramDesktop>::SetUp();
    }
    void shot(const std::string& step) {
        sxtest::saveScreenshot(dpy_, std::string("program_menu_from_other_") + GetParam().name + "_" + step);
    }
    // Whether the menu is still open once the program has taken in all that the click set off
    // among the windows: the keyboard with the board, the manager done with what it was
    // asked, and then the pointer on the menu's first item drawn as hot, an input that
    // reaches the program after every focus change the click brought.
    bool staysOpen(::Window menu) {
        if (!sxtest::waitFor([&] { return focusWithin(main_) || !viewable(menu); }, 10000)) return false;
        if (!desk_.managerCaughtUp(other_) || !viewable(menu)) return false;
        const Box place = onScreen(menu);
        const int x = (place.left + place.right) / 2, y = place.top + kItemHeight;
        const Box item{place.left + 4, y - 8, place.right - 4, y + 8};
        const std::vector<unsigned long> before = pageArea({}, item);
        pointerTo(x, y);
        sxtest::waitFor([&] { return !viewable(menu) || pageArea({}, item) != before; }, 10000);
        return viewable(menu);
    }
    // Ten rounds of: the other program activated, then a right click at a point of the main
    // window; each menu must stay open until Esc closes it.
    void rightClicksFromOtherProgram(const char* what, int x, int y) {
        for (int round = 1; round <= kRounds; ++round) {
            SCOPED_TRACE(std::string(what) + ", round " + std::to_string(round));
            ASSERT_TRUE(activateOther(other_)) << "the other program took no keys; " << desktopState();
            const ::Window menu = rightClickMenu(main_, at_.left + x, at_.top + y, kMenuItemsAtLeast * kItemHeight);
            ASSERT_TRUE(menu) << "no menu came; " << desktopState();
            const bool open = staysOpen(menu);
            shot(std::string(what) + "_" + std::to_string(round));
            ASSERT_TRUE(open) << "the menu closed by itself; " << desktopState();
            pressKey(XK_Escape);
            ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(menu); }, 10000)) << "Esc left the menu open";
        }
    }

    ::Window main_ = 0, other_ = 0;
    Box at_;
};

TEST_P(ProgramMenuFromOtherProgram, ARightClickOpensTheMenuEveryTime) {
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    // Another program's window beside the board, on the wider side (a tiling manager tiles
    // it as it will).
    OtherProgram other(desk_.display());
    const int screenWidth = DisplayWidth(dpy_, DefaultScreen(dpy_));
    const Box beside = at_.left > screenWidth - at_.right ? Box{0, at_.top, at_.left - 10, at_.top + 200}
                                                          : Box{at_.right + 10, at_.top, screenWidth, at_.top + 200};
    other_ = other.open(beside);
    ASSERT_TRUE(other_);
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(other_); }, 10000));
    at_ = onScreen(main_);
    ASSERT_NO_FATAL_FAILURE(rightClicksFromOtherProgram("tile", kTileX, kTileY));
    const std::vector<unsigned long> folded = settledPage(at_);
    clickAt(at_.left + kUnfoldX, at_.top + kUnfoldY);
    ASSERT_FALSE(settledPageAfter(at_, folded).empty()) << "the category list never settled";
    ASSERT_NO_FATAL_FAILURE(rightClicksFromOtherProgram("category", kCategoryX, kCategoryY));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramMenuFromOtherProgram, ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
