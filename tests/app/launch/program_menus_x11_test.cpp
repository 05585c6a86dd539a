// The built program's popup menus and message box as a user meets them, on a private X
// server (openbox, and xfwm4 with its compositor): the move menus open their submenu every
// time, however the last one was closed; the first menu after a start leaves the board in
// its place above another program's window, also under mutter, kwin and marco; the tray menu at a tray along the bottom stays
// on the screen above the icon; a message box opened from a menu has the keyboard focus and
// Space answers it, the keypad's Space too. Screenshots go to artifacts/
// (program_menus_<step>.png).
#include "program_desktop.h"

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sonivex {
namespace {

using namespace launchtest;

// The first tile of the folded board inside the main window; the tab that unfolds the
// category list and its first row.
constexpr int kTileX = 140, kTileY = 88;
constexpr int kUnfoldX = 76, kUnfoldY = 253;
constexpr int kCategoryX = 120, kCategoryY = 84;
// The menus' items (1-based), their counts and height.
constexpr int kSoundMenuItems = 7, kMoveSoundItem = 7;
constexpr int kCategoryMenuItems = 4, kDeleteCategoryItem = 1, kMoveAllItem = 3;
constexpr int kItemHeight = 30;
// The fewest items of a menu a right click opens.
constexpr int kMenuItemsAtLeast = std::min(kSoundMenuItems, kCategoryMenuItems);
// The message box's title as the window system has it (UTF-8).
const std::string kBoxTitle = reinterpret_cast<const char*>(u8"提示");
// The board's own page of sounds among the navigation buttons.
constexpr int kLocalPage = 2;

class ProgramMenusTest : public UnderWindowManager<ProgramDesktop> {
protected:
    void shot(const std::string& step) {
        sxtest::saveScreenshot(dpy_, std::string("program_menus_") + windowManager_.name + "_" + step);
    }
    // The program started on its local page (startOnPage).
    void startOnLocalPage(Box& at) { startOnPage(kLocalPage, main_, at); }
    // The menu that a right click at a point of the main window opens; 0 when none came or
    // when the point stayed covered.
    ::Window rightClickMenu(const Box& main, int x, int y) {
        return ProgramDesktop::rightClickMenu(main_, main.left + x, main.top + y, kMenuItemsAtLeast * kItemHeight);
    }
    // The centre of item `item` of a menu of `count` items.
    std::pair<int, int> itemCentre(::Window menu, int item, int count) {
        const Box at = onScreen(menu);
        const int top = at.top + (at.height() - count * kItemHeight) / 2;
        return {(at.left + at.right) / 2, top + (item - 1) * kItemHeight + kItemHeight / 2};
    }
    // The submenu that resting the pointer on the opener brings (0 when none came in 3 s).
    ::Window hoverForSubmenu(::Window menu, int item, int count) {
        const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
        const auto [x, y] = itemCentre(menu, item, count);
        pointerTo(x - 10, y - 5);
        pause(150);
        pointerTo(x, y);
        return newWindow(before, 3000);
    }
    bool gone(::Window w) {
        return sxtest::waitFor([&] { return !viewable(w); }, 3000);
    }
    // The place of the window's top-level window (its frame) in the stacking order, the
    // bottom first; -1 when it is not there.
    int stackPlace(::Window xw) {
        xw = topLevelOf(xw);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        int place = -1;
        if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) return -1;
        for (unsigned i = 0; i < count; ++i)
            if (xw && children[i] == xw) place = static_cast<int>(i);
        if (children) XFree(children);
        return place;
    }

    ::Window main_ = 0;  // the main window, once started
};

// Each way a move menu's last showing can end, then the submenu asked for again: it opens
// on a hover, and a click on its item keeps it open.
TEST_P(ProgramMenusTest, TheMoveMenusOpenTheirSubmenuEveryTime) {
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnLocalPage(at));
    const std::vector<std::pair<const char*, std::function<void(::Window menu, ::Window sub)>>> endings = {
        {"picked", [&](::Window, ::Window sub) {
             const auto [x, y] = itemCentre(sub, 1, onScreen(sub).height() / kItemHeight);
             pointerTo(x, y - 4);
             pause(200);
             clickAt(x, y);
         }},
        {"esc", [&](::Window, ::Window) { pressKey(XK_Escape); }},
        {"outside", [&](::Window, ::Window) { clickAt(at.right + 150, at.bottom + 100); }},
        {"clicked_opener", [&](::Window menu, ::Window sub) {
             const auto [x, y] = itemCentre(menu, kMoveSoundItem, kSoundMenuItems);
             clickAt(x, y);
             pause(300);
             EXPECT_TRUE(viewable(menu) && viewable(sub)) << "a click on the opener closed the menu";
             pressKey(XK_Escape);
         }},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& [ending, end] : endings) {
            const ::Window menu = rightClickMenu(at, kTileX, kTileY);
            ASSERT_TRUE(menu) << ending << ": no sound menu; " << desktopState();
            const ::Window sub = hoverForSubmenu(menu, kMoveSoundItem, kSoundMenuItems);
            shot(std::string("move_sound_") + ending + "_" + std::to_string(round));
            ASSERT_TRUE(sub) << "round " << round << ", before ending by " << ending << ": no submenu in menu " << menu
                             << "; " << desktopState();
            end(menu, sub);
            EXPECT_TRUE(gone(menu) && gone(sub)) << ending << ": the menus stayed";
        }
    }
    // The category menu's "移动全部", twice, the first closed by Esc.
    clickAt(at.left + kUnfoldX, at.top + kUnfoldY);
    pause(600);
    for (int round = 0; round < 2; ++round) {
        const ::Window menu = rightClickMenu(at, kCategoryX, kCategoryY);
        ASSERT_TRUE(menu) << "no category menu";
        const ::Window sub = hoverForSubmenu(menu, kMoveAllItem, kCategoryMenuItems);
        shot("move_all_" + std::to_string(round));
        ASSERT_TRUE(sub) << "round " << round << ": no submenu of 移动全部";
        pressKey(XK_Escape);
        EXPECT_TRUE(gone(menu) && gone(sub));
    }
}

// Another program's window beneath the board and across its edge: the first menu after a
// start shows over the board, and the board stays above that window, also after Esc. Under
// the window managers of the common desktops too, with their compositors.
class ProgramFirstMenuTest : public ProgramMenusTest {};

TEST_P(ProgramFirstMenuTest, TheFirstMenuLeavesTheBoardAboveTheWindowBeneath) {
    const ::Window other = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 700, 500, 0, 0, 0xF0F0F0);
    XStoreName(dpy_, other, "other program");
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = 100, hints.y = 80, hints.width = 700, hints.height = 500;
    XSetWMNormalHints(dpy_, other, &hints);
    XMapWindow(dpy_, other);
    XFlush(dpy_);
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(other); }, 5000));
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnLocalPage(at));
    ASSERT_TRUE(sxtest::waitFor([&] { return stackPlace(main_) > stackPlace(other); }, 5000))
        << "the board did not start above the other window; " << desktopState();
    const auto boardAbove = [&] { return stackPlace(main_) > stackPlace(other) && inputFocus() != other; };

    const ::Window menu = rightClickMenu(at, kTileX, kTileY);
    pause(500);  // what the click may set off among the windows (a grab, a restack) is over
    shot("first_menu");
    ASSERT_TRUE(menu) << "the first menu did not show; " << desktopState();
    EXPECT_TRUE(viewable(menu));
    EXPECT_TRUE(boardAbove()) << "the first menu sent the board behind the other window; " << desktopState();
    pressKey(XK_Escape);
    EXPECT_TRUE(gone(menu));
    pause(500);
    shot("first_menu_closed");
    EXPECT_TRUE(boardAbove()) << "after Esc the board is behind the other window; " << desktopState();
    const ::Window second = rightClickMenu(at, kTileX, kTileY);
    EXPECT_TRUE(second) << "the second menu did not show";
    pressKey(XK_Escape);
}

// "删除分类" on the default category says it cannot: the box that says so has the keyboard
// focus of the server when it opens, and Space answers it, the keypad's Space as well (on a
// keyboard whose map has it).
TEST_P(ProgramMenusTest, AMessageBoxTakesTheFocusAndSpaceAnswersIt) {
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnLocalPage(at));
    ASSERT_NE(x11test::keycodeOf(dpy_, XK_KP_Space), 0) << "no keycode free for keypad Space";
    clickAt(at.left + kUnfoldX, at.top + kUnfoldY);
    pause(600);
    for (const KeySym space : {XK_space, XK_KP_Space}) {
        SCOPED_TRACE(XKeysymToString(space));
        const ::Window menu = rightClickMenu(at, kCategoryX, kCategoryY);
        ASSERT_TRUE(menu) << "no category menu";
        const auto [x, y] = itemCentre(menu, kDeleteCategoryItem, kCategoryMenuItems);
        pointerTo(x, y - 4);
        pause(300);
        clickAt(x, y);
        ::Window box = 0;
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kBoxTitle)); }, 5000))
            << "no message box";
        EXPECT_TRUE(sxtest::waitFor([&] { return inputFocus() == box; }, 3000)) << "the box has not the keyboard focus";
        pause(300);
        shot(std::string("box_focused_") + XKeysymToString(space));
        pressKey(space);
        EXPECT_TRUE(gone(box)) << "the key left the box open";
    }
}

const auto kManagerName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramMenusTest,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4()), kManagerName);
INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramFirstMenuTest,
                         ::testing::ValuesIn(sxtest::desktops::common()),
                         kManagerName);

// The tray along the bottom of the screen: the tray menu opens above the icon, wholly on the
// screen.
class ProgramTrayMenuTest : public ProgramDesktop {
protected:
    void SetUp() override {
        trayAtStart_ = false;
        ProgramDesktop::SetUp();
    }
};

TEST_F(ProgramTrayMenuTest, TheTrayMenuAtABottomTrayStaysOnTheScreenAboveTheIcon) {
    ASSERT_TRUE(tray_.start(desk_.display(),
                            {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height",
                             "32", "--expand", "false", "--transparent", "false", "--SetDockType", "true",
                             "--SetPartialStrut", "false"},
                            desk_.home()));
    startProgram();
    ASSERT_TRUE(waitForMainWindow());
    ::Window icon = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(icon = x11test::windowTitled(dpy_, "Sonivex")); }, 10000));
    Box place{};
    ASSERT_TRUE(sxtest::waitFor([&] {
        place = onScreen(icon);
        return place.width() > 0 && place.bottom > 700;
    }, 10000)) << "the icon is not in the tray at the bottom";
    pause(500);
    place = onScreen(icon);
    const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
    clickAt((place.left + place.right) / 2, (place.top + place.bottom) / 2, 3);
    const ::Window menu = newWindow(before);
    ASSERT_TRUE(menu) << "no tray menu";
    pause(300);
    sxtest::saveScreenshot(dpy_, "program_menus_tray_bottom");
    const Box opened = onScreen(menu);
    const int screenHeight = DisplayHeight(dpy_, DefaultScreen(dpy_));
    EXPECT_LE(opened.bottom, screenHeight) << "the menu runs off the screen at " << opened.top;
    EXPECT_LE(opened.bottom, place.top) << "the menu covers the icon (menu " << opened.top << "-" << opened.bottom
                                        << ", icon from " << place.top << ")";
    EXPECT_GE(opened.top, 0);
    pressKey(XK_Escape);
}

}  // namespace
}  // namespace sonivex
