// The built program's input on a private X server, driven from outside with
// XTest: the mini window's return button takes a press anywhere on its face (a window of
// another program beneath gets none) and the mini window is the program's task-list entry;
// the hotkey box reads the keys typed after a window manager's grab took a Ctrl release,
// says why it refuses an answer or a key and keeps the keyboard then and after Tab; the
// links window draws no title and closes on Esc; a right-clicked tile is the marked one.
// Screenshots go to artifacts/.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/core/SoundBoardFile.h"
#include "program_desktop.h"
#include "support/InkRows.h"
#include "support/SoundSite.h"

namespace sonivex {
namespace {

using namespace launchtest;

constexpr const char* kProgramTitle = "SonivexV6.0";
// The mini window's width, and points of its return button's face (inside the window)
// away from its arrow and beside the dark bar.
constexpr int kMiniWidth = 362;
const platform::Point kReturnFacePoints[] = {{346, 55}, {350, 65}, {358, 40}};
// The first tile of the board, the sound menu's hotkey item and its items, the input
// box's title (UTF-8), its field and its "确定".
constexpr int kFirstTileX = 140, kFirstTileY = 88, kHotkeyItem = 5, kSoundMenuItems = 7, kMenuItemHeight = 30;
const std::string kInputBoxTitle = reinterpret_cast<const char*>(u8"Sonivex输入框");
constexpr int kInputFieldX = 200, kInputFieldY = 89, kInputOkX = 290, kInputOkY = 140;
// The inside of that field, its border left out; the columns of ink that "Shift + F8"
// makes at least, and how dark ink is (its lightest channel).
constexpr int kFieldLeft = 83, kFieldTop = 78, kFieldWidth = 244, kFieldHeight = 22;
// The links button "   应用" of the main window, the links window's width, the corner where
// a title would stand (inside the callout's white panel, above its buttons) and a point of
// the panel right of it.
constexpr int kLinksButtonX = 40, kLinksButtonY = 492, kLinksWidth = 336;
constexpr int kCornerLeft = 10, kCornerTop = 9, kCornerRight = 160, kCornerBottom = 24, kPanelProbeX = 300;
// The online page, the search box on the top bar, the pager's page button "3", and the
// message box's title (UTF-8).
constexpr int kOnlinePage = 3, kSearchBoxX = 180, kSearchBoxY = 33, kThirdPageX = 317, kPagerY = 449;
const std::string kMessageBoxTitle = reinterpret_cast<const char*>(u8"提示");
// Half a tile of the board, and the rows' pitch.
constexpr int kTileHalfWidth = 55, kTileHalfHeight = 17, kTileRowPitch = 58;
// The box's tip line, where it says why it refuses.
constexpr int kTipLeft = 75, kTipTop = 50, kTipWidth = 280, kTipHeight = 18;
constexpr int kTypedInkColumns = 20, kInkDarkness = 120;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProgramX11InputTest : public ProgramDesktop {
protected:
    // The data of a program that ran before, with one tile on its board, or `tiles` tiles
    // ("tile", "tile2", ...) of the same sound.
    void boardWithATile(const std::string& settings, int tiles = 1) {
        ASSERT_FALSE(shippedSoundAs("tile.mp3").empty()) << "no shipped sound";
        std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n" << settings;
        std::vector<SoundRecord> sounds;
        for (int n = 1; n <= tiles; ++n)
            sounds.push_back({n == 1 ? "tile" : "tile" + std::to_string(n), (dataFolder() / "tile.mp3").string()});
        ASSERT_TRUE(writeSoundBoardFile((dataFolder() / "datlieb1.dll").string(),
                                        {{"默认音效(" + std::to_string(tiles) + ")", sounds}}));
    }
    // A window of the program with this title that shows, `width` wide when given.
    ::Window shownTitled(const std::string& title, int width = 0, ::Window from = 0) {
        ::Window rootReturn = 0, parent = 0, *children = nullptr, found = 0;
        unsigned count = 0;
        if (!XQueryTree(dpy_, from ? from : DefaultRootWindow(dpy_), &rootReturn, &parent, &children, &count)) return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            const ::Window w = children[i];
            const bool shown = titled(w, title) && viewable(w) && (!width || onScreen(w).width() == width);
            found = shown ? w : shownTitled(title, width, w);
        }
        if (children) XFree(children);
        return found;
    }
    bool titled(::Window w, const std::string& title) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool same = XGetWindowProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_NAME", False), 0, 64, False,
                                             AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
                          data && std::string(reinterpret_cast<char*>(data), count) == title;
        if (data) XFree(data);
        return same;
    }
    // The pointer events another client's window got since the last look.
    std::vector<int> eventsOf(::Window w) {
        XSync(dpy_, False);
        std::vector<int> types;
        XEvent e;
        while (XCheckWindowEvent(dpy_, w, ButtonPressMask | PointerMotionMask | EnterWindowMask, &e)) types.push_back(e.type);
        return types;
    }
};

// Without a compositor the window shows only its own pixels, with one the rest blends with
// what lies below: under openbox alone and under xfwm4 with its compositor.
class ProgramMiniWindowTest : public UnderWindowManager<ProgramX11InputTest> {};

TEST_P(ProgramMiniWindowTest, TheReturnFaceTakesItsPressesAndTheWindowIsInTheTaskList) {
    boardWithATile("[chuangkou]\r\njiyi=yes\r\n");
    if (HasFatalFailure()) return;
    // Another program's window beneath where the mini window shows.
    const ::Window other = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1024, 300, 0, 0, 0x20CC20);
    XSelectInput(dpy_, other, ButtonPressMask | PointerMotionMask | EnterWindowMask);
    XMapWindow(dpy_, other);
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(other); }, 10000));
    startProgram();
    ::Window mini = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return (mini = shownTitled(kProgramTitle, kMiniWidth)) != 0; }, 30000))
        << "the mini window never showed";
    const Box at = onScreen(mini);
    pause(500);  // its first picture and its shapes
    const std::vector<std::string> state = atomNames(mini, "_NET_WM_STATE");
    EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), 0)
        << "left out of the task list while the main window is hidden";

    pointerTo(at.left + 200, at.top + 50);  // on the bar
    pause(200);
    eventsOf(other);
    for (const platform::Point p : kReturnFacePoints) {
        pointerTo(at.left + p.x, at.top + p.y);
        pause(200);
        EXPECT_EQ(eventsOf(other), std::vector<int>{}) << "the pointer at " << p.x << "," << p.y << " went below";
    }
    sxtest::saveScreenshot(dpy_, std::string("program_input_mini_return_lit_") + GetParam().name);
    const platform::Point last = kReturnFacePoints[0];
    clickAt(at.left + last.x, at.top + last.y);
    EXPECT_TRUE(sxtest::waitFor([&] { return shownTitled(kProgramTitle, 650) != 0; }, 5000))
        << "the main window did not come back";
    // The pointer is over that window once the mini window is gone: only a press is wrong.
    const std::vector<int> below = eventsOf(other);
    EXPECT_EQ(std::count(below.begin(), below.end(), ButtonPress), 0) << "the press went to the window below";
    XDestroyWindow(dpy_, other);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ProgramMiniWindowTest,
    ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4()),
    [](const auto& info) { return std::string(info.param.name); });

// Under xfwm4 Ctrl+F9 is a workspace key: the window manager's grab takes F9 and the
// release of Ctrl. Here a second connection plays that window manager's grab, under the
// window managers of the common desktops.
class ProgramHotkeyBoxTest : public UnderWindowManager<ProgramX11InputTest> {
protected:
    // The columns of the box's field that carry the dark ink of text: a blinking caret is
    // one or two of them, the keys typed many.
    int fieldInk(const Box& box) {
        const std::vector<std::uint32_t> field =
            sxtest::screenPixels(dpy_, box.left + kFieldLeft, box.top + kFieldTop, kFieldWidth, kFieldHeight);
        int columns = 0;
        for (int x = 0; x < kFieldWidth && !field.empty(); ++x) {
            bool ink = false;
            for (int y = 0; y < kFieldHeight && !ink; ++y)
                ink = sxtest::darkestChannel(field[static_cast<std::size_t>(y * kFieldWidth + x)]) < kInkDarkness;
            columns += ink ? 1 : 0;
        }
        return columns;
    }
    // The program started on its board with one tile, and the tile's hotkey box opened from
    // its menu, the field clicked and holding the keyboard; its place in boxAt.
    ::Window openHotkeyBox(Box& boxAt) {
        boardWithATile("");
        if (HasFatalFailure()) return 0;
        ::Window main = 0;
        Box at;
        startOnPage(2, main, at);
        if (HasFatalFailure()) return 0;
        const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
        EXPECT_TRUE(clickOn(main, at.left + kFirstTileX, at.top + kFirstTileY, 3))
            << "the tile is covered; " << desktopState();
        const ::Window menu = newWindow(before);
        if (!menu) ADD_FAILURE() << "no sound menu; " << desktopState();
        if (!menu) return 0;
        const Box items = onScreen(menu);
        const int itemX = (items.left + items.right) / 2;
        const int itemY = items.top + (items.height() - kSoundMenuItems * kMenuItemHeight) / 2 +
                          (kHotkeyItem - 1) * kMenuItemHeight + kMenuItemHeight / 2;
        pointerTo(itemX - 10, itemY - 5);  // a move inside the item first: the menu takes the item the pointer moved to
        EXPECT_TRUE(clickOn(menu, itemX, itemY)) << "the menu is covered; " << desktopState();
        ::Window box = 0;
        if (!sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kInputBoxTitle)); }, 5000)) {
            ADD_FAILURE() << "the hotkey box did not open";
            return 0;
        }
        boxAt = placed(box);
        EXPECT_TRUE(clickOn(box, boxAt.left + kInputFieldX, boxAt.top + kInputFieldY))
            << "the box is covered; " << desktopState();
        // Keys typed before the box has the focus go elsewhere, and the box then rightly
        // refuses to keep a hotkey without a key.
        if (!sxtest::waitFor([&] { return focusWithin(box); }, 5000)) ADD_FAILURE() << "the hotkey box never took the focus";
        return box;
    }
    // The box's tip line as it shows: it says why the box refused a key or an answer.
    std::vector<std::uint32_t> tipLine(const Box& box) {
        return sxtest::screenPixels(dpy_, box.left + kTipLeft, box.top + kTipTop, kTipWidth, kTipHeight);
    }
    // The tip line once it has been drawn and stays the same for three looks.
    std::vector<std::uint32_t> settledTipLine(const Box& box) {
        std::vector<std::uint32_t> last;
        int same = 0;
        sxtest::waitFor([&] {
            std::vector<std::uint32_t> now = tipLine(box);
            const bool inked = std::any_of(now.begin(), now.end(), [](std::uint32_t p) {
                return sxtest::darkestChannel(p) < 235;
            });
            same = inked && now == last ? same + 1 : 0;
            last = std::move(now);
            if (same < 2) pause(100);
            return same >= 2;
        }, 10000);
        return last;
    }
    // Whether the board file came to keep the tile with this hotkey (it is saved a moment
    // after the change).
    bool storedHotkey(const std::string& hotkeyText) {
        const std::string tagged = "tile【快捷键" + hotkeyText + "】";
        return sxtest::waitFor([&] { return fileText(dataFolder() / "datlieb1.dll").find(tagged) != std::string::npos; },
                               10000);
    }
};

TEST_P(ProgramHotkeyBoxTest, ReadsTheKeysAfterAWindowManagersGrabTookCtrl) {
    Box boxAt;
    const ::Window box = openHotkeyBox(boxAt);
    if (!box || HasFailure()) return;

    Display* manager = x11test::grabCtrlKeyElsewhere(dpy_, XK_F9);
    ASSERT_NE(manager, nullptr);
    const KeyCode ctrl = XKeysymToKeycode(dpy_, XK_Control_L);
    XTestFakeKeyEvent(dpy_, ctrl, True, 0);
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XK_F9), True, 0);
    XTestFakeKeyEvent(dpy_, ctrl, False, 0);
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XK_F9), False, 0);
    // The server has dealt the keys out (the grab took F9 and Ctrl's release) before the
    // grab ends with the connection.
    XSync(dpy_, False);
    XCloseDisplay(manager);
    pressKey(XK_F8, {XK_Shift_L});
    // The keys reach the box before the click on "确定" whenever they are drawn; the picture
    // people look at is taken once they are (or after 5 s).
    sxtest::waitFor([&] { return fieldInk(boxAt) >= kTypedInkColumns; }, 5000);
    sxtest::saveScreenshot(dpy_, "program_input_hotkey_box");
    ASSERT_TRUE(clickOn(box, boxAt.left + kInputOkX, boxAt.top + kInputOkY)) << "the box is covered; " << desktopState();
    EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 5000)) << "the hotkey box stayed";
    // The board is saved a moment after the change, and again at the end.
    const fs::path boardFile = dataFolder() / "datlieb1.dll";
    sxtest::waitFor([&] { return fileText(boardFile).find("tile【") != std::string::npos; }, 10000);
    ::kill(pid_, SIGTERM);
    ASSERT_NE(waitForExit(15000), -1) << "the program did not end";
    const std::string board = fileText(boardFile);
    EXPECT_NE(board.find("tile【快捷键Shift + F8】"), std::string::npos) << board;
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramHotkeyBoxTest,
                         ::testing::ValuesIn(sxtest::desktops::common()),
                         [](const auto& info) { return std::string(info.param.name); });

// The hotkey box's keys as a user meets them under openbox and under xfwm4 with its
// compositor: a refused answer, Tab, and keys that no hotkey names.
class ProgramHotkeyKeysTest : public ProgramHotkeyBoxTest {
protected:
    // "确定" once the keys typed show: the box closes and the tile keeps this hotkey.
    void answerStores(::Window box, const Box& boxAt, const std::string& hotkeyText) {
        sxtest::waitFor([&] { return fieldInk(boxAt) >= kTypedInkColumns; }, 5000);
        ASSERT_TRUE(clickOn(box, boxAt.left + kInputOkX, boxAt.top + kInputOkY)) << "the box is covered; " << desktopState();
        EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 5000)) << "the box refused " << hotkeyText;
        EXPECT_TRUE(storedHotkey(hotkeyText))
            << hotkeyText << " is not in the board file: " << fileText(dataFolder() / "datlieb1.dll");
    }
    // The keys (Ctrl alone, say), then "确定": whether the tip line came to differ from `tip`.
    bool tipChangesAfter(::Window box, const Box& boxAt, const std::vector<std::uint32_t>& tip,
                         const std::function<void()>& keys) {
        keys();
        if (!clickOn(box, boxAt.left + kInputOkX, boxAt.top + kInputOkY)) {
            ADD_FAILURE() << "the box is covered; " << desktopState();
            return false;
        }
        return sxtest::waitFor([&] { return tipLine(boxAt) != tip; }, 5000);
    }
};

// Ctrl pressed and released, then "确定": the box stays, says why in its tip line, and the
// field still takes the next combination and Enter.
TEST_P(ProgramHotkeyKeysTest, ARefusedAnswerSaysWhyAndTheFieldKeepsTheKeyboard) {
    Box boxAt;
    const ::Window box = openHotkeyBox(boxAt);
    if (!box || HasFailure()) return;
    const std::vector<std::uint32_t> tip = settledTipLine(boxAt);
    EXPECT_TRUE(tipChangesAfter(box, boxAt, tip, [&] { pressKey(XK_Control_L); })) << "the box says nothing";
    EXPECT_TRUE(viewable(box)) << "the box took a hotkey without a key";
    sxtest::saveScreenshot(dpy_, std::string("program_input_hotkey_refused_") + GetParam().name);
    pressKey(XK_F8, {XK_Shift_L});
    pressKey(XK_Return);
    EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 5000)) << "the box took no keys after the refusal";
    EXPECT_TRUE(storedHotkey("Shift + F8"));
}

// Tab neither ends the capture nor takes the keyboard from the field: the combination
// after it is the one stored.
TEST_P(ProgramHotkeyKeysTest, TabLeavesTheCaptureInTheField) {
    Box boxAt;
    const ::Window box = openHotkeyBox(boxAt);
    if (!box || HasFailure()) return;
    pressKey(XK_Tab);
    pressKey(XK_F7, {XK_Shift_L});
    answerStores(box, boxAt, "Shift + F7");
}

// End, a keypad key with NumLock off and the lock keys name no hotkey: each is refused in the
// tip line, and a named key brings the tip back. Shift with the keypad's + is a hotkey, and
// stored.
TEST_P(ProgramHotkeyKeysTest, KeysWithoutANameAreRefusedWithAReasonAndKeypadPlusIsStored) {
    Box boxAt;
    const ::Window box = openHotkeyBox(boxAt);
    if (!box || HasFailure()) return;
    const std::vector<std::uint32_t> tip = settledTipLine(boxAt);
    const struct {
        KeySym key;
        bool lock;  // pressed alone, and twice, which leaves its lock as it was
    } refusals[] = {{XK_End, false}, {XK_KP_Insert, false}, {XK_Caps_Lock, true}, {XK_Num_Lock, true},
                    {XK_Scroll_Lock, true}};
    for (const auto& [refused, lock] : refusals) {
        SCOPED_TRACE(XKeysymToString(refused));
        if (lock) pressKey(refused);
        else pressKey(refused, {XK_Control_L});
        EXPECT_TRUE(sxtest::waitFor([&] { return tipLine(boxAt) != tip; }, 5000)) << "refused without a word";
        if (lock) pressKey(refused);
        sxtest::saveScreenshot(dpy_, std::string("program_input_hotkey_unnamed_") + GetParam().name);
        pressKey(XK_F6, {XK_Shift_L});
        EXPECT_TRUE(sxtest::waitFor([&] { return tipLine(boxAt) == tip; }, 5000)) << "the tip did not come back";
    }
    pressKey(XK_KP_Add, {XK_Shift_L});
    answerStores(box, boxAt, "Shift + +");
}

// A combination another program holds (a second connection's grab of Ctrl+F9, as xfwm4
// holds its workspace keys) reaches the box as Ctrl alone: the box stays and says another
// thing than after a press of Ctrl alone.
TEST_P(ProgramHotkeyKeysTest, ACombinationAnotherProgramHoldsIsNotBlamedOnTheModifier) {
    Box boxAt;
    const ::Window box = openHotkeyBox(boxAt);
    if (!box || HasFailure()) return;
    const std::vector<std::uint32_t> tip = settledTipLine(boxAt);
    ASSERT_TRUE(tipChangesAfter(box, boxAt, tip, [&] { pressKey(XK_Control_L); })) << "the box says nothing";
    const std::vector<std::uint32_t> onlyModifiers = settledTipLine(boxAt);
    pressKey(XK_F6, {XK_Shift_L});
    ASSERT_TRUE(sxtest::waitFor([&] { return tipLine(boxAt) == tip; }, 5000)) << "the tip did not come back";

    Display* manager = x11test::grabCtrlKeyElsewhere(dpy_, XK_F9);
    ASSERT_NE(manager, nullptr);
    const bool said = tipChangesAfter(box, boxAt, tip, [&] {
        pressKey(XK_F9, {XK_Control_L});
        XSync(dpy_, False);
        XCloseDisplay(manager);
    });
    EXPECT_TRUE(said) << "the box says nothing";
    EXPECT_NE(settledTipLine(boxAt), onlyModifiers) << "the taken combination was blamed on the modifier";
    sxtest::saveScreenshot(dpy_, std::string("program_input_hotkey_taken_") + GetParam().name);
    EXPECT_TRUE(viewable(box)) << "the box took a hotkey without a key";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramHotkeyKeysTest,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4()),
                         [](const auto& info) { return std::string(info.param.name); });

// The links window and the board's tiles as the screen shows them, under openbox and under
// xfwm4 with its compositor.
class ProgramScreensTest : public UnderWindowManager<ProgramX11InputTest> {
protected:
    void shot(const std::string& step) {
        sxtest::saveScreenshot(dpy_, "program_screens_" + step + "_" + GetParam().name);
    }
    // The screen pixels of a window's part (its own coordinates).
    std::vector<std::uint32_t> part(const Box& window, const Box& p) {
        return sxtest::screenPixels(dpy_, window.left + p.left, window.top + p.top, p.width(), p.height());
    }
};

// "   应用" opens the links window: its corner shows the callout's white panel, without the
// window's title drawn across the callout's edge; Esc closes it and the board has the
// keyboard again.
TEST_P(ProgramScreensTest, TheLinksWindowDrawsNoTitleAndEscClosesIt) {
    boardWithATile("");
    if (HasFatalFailure()) return;
    ::Window main = 0;
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(1, main, at));
    ASSERT_TRUE(clickOn(main, at.left + kLinksButtonX, at.top + kLinksButtonY)) << "covered; " << desktopState();
    ::Window links = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return (links = shownTitled(kProgramTitle, kLinksWidth)) != 0; }, 10000))
        << "the links window did not show; " << desktopState();
    const Box place = placed(links);
    // Its panel drawn: a point right of where a title would stand is the panel's white.
    ASSERT_TRUE(sxtest::waitFor([&] {
        const std::vector<std::uint32_t> p = part(place, {kPanelProbeX, kCornerTop, kPanelProbeX + 1, kCornerTop + 1});
        return !p.empty() && sxtest::darkestChannel(p[0]) > 245;
    }, 10000)) << "the panel never showed";
    pause(300);
    shot("links_window");
    // Row by row, the corner is the panel's white as it stands further right in the row.
    const Box corner{kCornerLeft, kCornerTop, kCornerRight, kCornerBottom};
    const std::vector<std::uint32_t> pixels = part(place, corner);
    int drawn = 0;
    for (int y = 0; y < corner.height(); ++y) {
        const std::uint32_t panel = part(place, {kPanelProbeX, corner.top + y, kPanelProbeX + 1, corner.top + y + 1})[0];
        for (int x = 0; x < corner.width(); ++x)
            drawn += pixels[static_cast<std::size_t>(y * corner.width() + x)] != panel ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0) << "pixels of text in the links window's corner";

    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(links); }, 5000)) << "the links window has not the keyboard";
    pressKey(XK_Escape);
    EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(links); }, 5000)) << "Esc left the links window open";
    EXPECT_TRUE(sxtest::waitFor([&] { return focusWithin(main); }, 5000)) << "the board has not the keyboard";
}

// A tile clicked (and stopped with Esc) stays marked; a right click on another tile marks
// that one instead while its menu shows, and the first looks as it did before any click.
TEST_P(ProgramScreensTest, TheRightClickedTileIsTheMarkedOneWhileItsMenuShows) {
    boardWithATile("", 5);
    if (HasFatalFailure()) return;
    ::Window main = 0;
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(2, main, at));
    const Box first{kFirstTileX - kTileHalfWidth, kFirstTileY - kTileHalfHeight, kFirstTileX + kTileHalfWidth,
                    kFirstTileY + kTileHalfHeight};
    const Box fifth{first.left, first.top + kTileRowPitch, first.right, first.bottom + kTileRowPitch};
    const std::vector<std::uint32_t> firstIdle = part(at, first), fifthIdle = part(at, fifth);
    ASSERT_TRUE(clickOn(main, at.left + kFirstTileX, at.top + kFirstTileY)) << "covered; " << desktopState();
    pressKey(XK_Escape);  // the sound stops; the tile stays the clicked one
    EXPECT_TRUE(sxtest::waitFor([&] { return part(at, first) != firstIdle; }, 5000)) << "the clicked tile is not marked";
    const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
    pointerTo(at.left + kFirstTileX - 5, at.top + kFirstTileY + kTileRowPitch - 3);
    pause(250);
    ASSERT_TRUE(clickOn(main, at.left + kFirstTileX, at.top + kFirstTileY + kTileRowPitch, 3))
        << "covered; " << desktopState();
    const ::Window menu = newWindow(before, 15000);
    ASSERT_TRUE(menu) << "no sound menu; " << desktopState();
    EXPECT_TRUE(sxtest::waitFor([&] { return part(at, first) == firstIdle; }, 5000))
        << "the tile clicked before is still marked";
    EXPECT_NE(part(at, fifth), fifthIdle) << "the right-clicked tile is not marked";
    pause(300);
    shot("tile_menu");
    pressKey(XK_Escape);
}

// On the local sound site: a word with results, then a word with none. The second one's
// message answered, the pager keeps nothing of the first search: its page button "3"
// searches the word that found nothing, never the first word again.
TEST_P(ProgramScreensTest, AnEmptyResultLeavesNoPagerOfTheSearchBefore) {
    sxtest::SoundSite site;
    programEnvironment_ = {{"SONIVEX_SOUND_SITE", site.address("")}};
    boardWithATile("");
    if (HasFatalFailure()) return;
    ::Window main = 0;
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(kOnlinePage, main, at));
    const auto requests = [&] {
        std::string all;
        for (const sxtest::SoundSite::Request& r : site.requests()) all += "\n  " + r.target;
        return all;
    };
    const auto asked = [&](const std::string& word, int page) {
        const std::string target =
            "/query.aspx?keyword=" + word + "&issale=&classID=14&page=" + std::to_string(page);
        return sxtest::waitFor([&] {
            for (const sxtest::SoundSite::Request& r : site.requests())
                if (r.target == target) return true;
            return false;
        }, 10000);
    };
    const auto search = [&](const std::string& word) {
        const std::vector<unsigned long> before = pageArea(at);
        EXPECT_TRUE(clickOn(main, at.left + kSearchBoxX, at.top + kSearchBoxY)) << "covered; " << desktopState();
        // The box clears when it takes the focus; one that kept it is emptied by hand.
        pressKey(XK_End);
        for (int i = 0; i < 8; ++i) pressKey(XK_BackSpace);
        typeText(word);
        pressKey(XK_Return);
        return before;
    };
    const std::vector<unsigned long> empty = search("abc");
    ASSERT_TRUE(asked("ab", 1)) << "the search never reached the site; asked:" << requests();
    ASSERT_NE(settledPageAfter(at, empty), empty) << "the results never showed";

    site.setResults(0, 0);
    search("xyz");
    ASSERT_TRUE(asked("xy", 1)) << "the second search never reached the site; asked:" << requests();
    ::Window box = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kMessageBoxTitle)); }, 10000))
        << "no message for the empty result";
    pressKey(XK_Return);
    ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 5000)) << "the message stayed";
    settledPage(at);
    shot("empty_search");
    const std::size_t asksBefore = site.requests().size();
    ASSERT_TRUE(clickOn(main, at.left + kThirdPageX, at.top + kPagerY)) << "covered; " << desktopState();
    ASSERT_TRUE(sxtest::waitFor([&] { return site.requests().size() > asksBefore; }, 10000)) << "page 3 asked nothing";
    EXPECT_EQ(site.requests().back().target, "/query.aspx?keyword=xy&issale=&classID=14&page=3")
        << "the pager searched another word than the one in the box";
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramScreensTest,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
