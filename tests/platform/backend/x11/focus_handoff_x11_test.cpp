// The keyboard coming back from another program to a window whose box had it last, under a
// private Xvfb where the test plays the window manager: a window brought forward without a
// click hands the keyboard on to its box, while a click on the window itself keeps it there,
// whichever the program reads first, the click or the manager's focus that came with it, and
// however late the manager carries out what the program asked of it meanwhile. A box shown
// takes the keyboard once the manager maps it (though the board hid itself as the box came),
// unless the user went on to another program while the map was on its way; a board brought
// back from the tray hands the keyboard to its box that stayed on the screen; nor does a
// window the manager activated take it back from another program the user went on to while
// the program was still taking in the activation, or handing it on to its box. A menu that a
// right click on the board opens while another program has the keyboard stays open whatever
// focus news of that click the program reads after it showed; a click on the other program
// still closes it.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/internal.h"
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/X11Backend.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace platform;

// What the window manager does the moment the program takes in a click on the board.
std::function<void()> onMouseActivate;
// What the user does the moment the program takes in that it is active again.
std::function<void()> onActivateApp;
// What the board does with a press of the right button on it (opens its menu).
std::function<void()> onRightButtonDown;
// What the menu window hears while it shows: its losing the activation or the program's
// (WA_INACTIVE, WM_ACTIVATEAPP, after which a menu closes), and pointer moves over it.
struct MenuHeard {
    bool deactivated = false;
    int moves = 0;
} menuHeard;

class X11FocusHandoff : public x11test::ClassSuite {
protected:
    void SetUp() override {
        ClassSuite::SetUp();
        if (!x11Ready()) return;
        WNDCLASSEX wc;
        wc.lpszClassName = kBoardClass;
        wc.lpfnWndProc = MakeWndProc([](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_MOUSEACTIVATE && onMouseActivate) std::exchange(onMouseActivate, nullptr)();
            if (m == WM_ACTIVATEAPP && wp && onActivateApp) std::exchange(onActivateApp, nullptr)();
            if (m == WM_RBUTTONDOWN && onRightButtonDown) onRightButtonDown();
            return DefWindowProc(h, m, wp, lp);
        });
        boardProc_ = wc.lpfnWndProc;
        RegisterClassEx(wc);
        WNDCLASSEX menu;
        menu.lpszClassName = kMenuClass;
        menu.lpfnWndProc = MakeWndProc([](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            if ((m == WM_ACTIVATE && (wp & 0xFFFF) == WA_INACTIVE) || m == WM_ACTIVATEAPP) menuHeard.deactivated = true;
            if (m == WM_MOUSEMOVE) ++menuHeard.moves;
            return DefWindowProc(h, m, wp, lp);
        });
        menuProc_ = menu.lpfnWndProc;
        RegisterClassEx(menu);
    }
    void TearDown() override {
        onMouseActivate = nullptr;
        onActivateApp = nullptr;
        onRightButtonDown = nullptr;
        ClassSuite::TearDown();
        if (boardProc_) ReleaseCallable(boardProc_);
        if (menuProc_) ReleaseCallable(menuProc_);
    }
    static constexpr const char* kBoardClass = "X11FocusHandoffBoard";
    static constexpr const char* kMenuClass = "X11FocusHandoffMenu";
    WNDPROC boardProc_ = 0, menuProc_ = 0;

    ::Window xwindow(Hwnd h) { return static_cast<::Window>(detail::state().backend->desktopWindowId(h)); }
    ::Window serverFocus() { return x11test::inputFocus(probe); }
    bool viewable(::Window xw) { return x11test::viewable(probe, xw); }
    // Whether `h` holds the keyboard, at the server and in the program, through 30 rounds of
    // its message loop after it first did: nothing the program still had to read moved it.
    bool keepsKeyboard(Hwnd h) {
        const auto holds = [&] { return serverFocus() == xwindow(h) && GetActiveWindow() == h; };
        if (!pumpUntil(holds)) return false;
        for (int round = 0; round < 30; ++round)
            if (pumpUntil([] { return false; }, 1), !holds()) return false;
        return true;
    }
    Hwnd makeBoard() {
        return CreateWindowEx(0, kBoardClass, "board", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, Hwnd(), 0, Hmodule(), 0);
    }
    Hwnd makeBox(Hwnd board) {
        return CreateWindowEx(0, kClass, "box", WS_POPUP | WS_VISIBLE, 220, 0, 100, 100, board, 0, Hmodule(), 0);
    }
    // The board shown, with the keyboard.
    void showBoard(Hwnd& board) {
        board = makeBoard();
        ASSERT_TRUE(board);
        ASSERT_TRUE(pumpUntil([&] { return viewable(xwindow(board)); }));
        SetActiveWindow(board);
        ASSERT_TRUE(keepsKeyboard(board)) << "the board took no keyboard";
    }
    // The board shown, with the keyboard, and another program's window.
    void showBoardBesideAnotherProgram(Hwnd& board, ::Window& other) {
        ASSERT_NO_FATAL_FAILURE(showBoard(board));
        other = showAnotherProgram();
        ASSERT_TRUE(other);
    }
    // The board and its box shown, the box with the keyboard.
    void showBoardAndBox(Hwnd& board, Hwnd& box) {
        board = makeBoard();
        box = makeBox(board);
        ASSERT_TRUE(board && box);
        ASSERT_TRUE(pumpUntil([&] { return viewable(xwindow(board)) && viewable(xwindow(box)); }));
        SetActiveWindow(box);
        ASSERT_TRUE(keepsKeyboard(box)) << "the box took no keyboard";
    }
    // Another program's window, shown: a client the manager keeps (WM_STATE set).
    ::Window showAnotherProgram() {
        const ::Window other = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 300, 100, 100, 0, 0, 0);
        const long normal[2] = {NormalState, 0};
        const Atom wmState = XInternAtom(probe, "WM_STATE", False);
        XChangeProperty(probe, other, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(normal), 2);
        XMapWindow(probe, other);
        XSync(probe, False);
        return pumpUntil([&] { return viewable(other); }) ? other : 0;
    }
    // The test as the window manager, or no more: what the program asks of the manager comes
    // to the test, and the program's maps wait for it.
    void playTheManager(bool playing) {
        XSelectInput(probe, DefaultRootWindow(probe), playing ? SubstructureRedirectMask : NoEventMask);
        XSync(probe, False);
    }
    // The windows the program asked the manager to activate since the last look.
    std::vector<::Window> activationsAsked() {
        const Atom activeWindow = XInternAtom(probe, "_NET_ACTIVE_WINDOW", False);
        std::vector<::Window> asked;
        XSync(probe, False);
        for (XEvent e; XCheckTypedEvent(probe, ClientMessage, &e);)
            if (e.xclient.message_type == activeWindow) asked.push_back(e.xclient.window);
        return asked;
    }
    // `other` takes the keyboard, and the program sees it go.
    bool keyboardTo(::Window other) {
        const Hwnd active = GetActiveWindow();
        XSetInputFocus(probe, other, RevertToParent, CurrentTime);
        XSync(probe, False);
        return pumpUntil([&] { return GetActiveWindow() != active; });
    }
    // The board's box made while the test is the window manager (the root's substructure
    // redirected until the caller lets go): the X window whose map waits for the test, 0
    // when the box asked for none.
    ::Window boxAskingForMap(Hwnd board, Hwnd& box) {
        playTheManager(true);
        box = makeBox(board);
        XEvent request{};
        bool requested = false;
        if (!box || !pumpUntil([&] { return requested = requested || XCheckTypedEvent(probe, MapRequest, &request); }))
            return 0;
        return request.xmaprequest.window;
    }
};

TEST_F(X11FocusHandoff, AClickOnTheWindowKeepsTheKeyboardThereWhateverIsReadFirst) {
    if (!x11Ready()) return;
    struct Row {
        const char* name;
        bool click;         // the window clicked, else only given the focus by the manager
        bool clickFirst;    // the click reaches the program before the manager's focus
        bool boxTakesKeys;  // else the window itself keeps them
    };
    const Row rows[] = {
        {"given the focus alone", false, false, true},
        {"clicked, the focus read first", true, false, false},
        {"clicked, the click read before the focus came", true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hwnd board, box;
        ASSERT_NO_FATAL_FAILURE(showBoardAndBox(board, box));
        // Another program takes it.
        const ::Window other = showAnotherProgram();
        ASSERT_TRUE(other);
        ASSERT_TRUE(keyboardTo(other)) << "the program never saw the keyboard go";

        // The board comes back: the manager's focus, and the click on it that brought it.
        const auto focusBoard = [&] { XSetInputFocus(probe, xwindow(board), RevertToParent, CurrentTime); };
        const auto clickBoard = [&] {
            XTestFakeMotionEvent(probe, DefaultScreen(probe), 50, 60, 0);
            XTestFakeButtonEvent(probe, 1, True, 0);
            XTestFakeButtonEvent(probe, 1, False, 0);
        };
        if (row.click && row.clickFirst) {
            // The program has read the click and takes it in when the manager's focus lands,
            // its news still to come.
            onMouseActivate = [&] {
                focusBoard();
                XSync(probe, False);
            };
            clickBoard();
        } else {
            focusBoard();
            if (row.click) clickBoard();
        }
        XSync(probe, False);
        EXPECT_TRUE(keepsKeyboard(row.boxTakesKeys ? box : board))
            << "the keyboard went to " << (serverFocus() == xwindow(box) ? "the box" : "another window");

        DestroyWindow(box);
        DestroyWindow(board);
        XDestroyWindow(probe, other);
        XSync(probe, False);
    }
}

// A loaded window manager carries out the activations the program asked of it after the
// program has gone on: the board, brought forward, handed the keyboard to its box, and the
// click that brought it then took it back for the board, before the manager came to either.
// The board keeps the keyboard: the manager does in order what it was asked, and nothing it
// was asked undoes the click.
TEST_F(X11FocusHandoff, AClickKeepsTheKeyboardThoughTheManagerActsLate) {
    if (!x11Ready()) return;
    Hwnd board, box;
    ASSERT_NO_FATAL_FAILURE(showBoardAndBox(board, box));
    const ::Window other = showAnotherProgram();
    ASSERT_TRUE(other);
    ASSERT_TRUE(keyboardTo(other)) << "the program never saw the keyboard go";

    // From here the test is the manager, and holds back what the program asks of it.
    playTheManager(true);
    // The board brought forward by its click: the manager's focus is read first, and the
    // program hands the keyboard on to the box.
    XSetInputFocus(probe, xwindow(board), RevertToParent, CurrentTime);
    XSync(probe, False);
    ASSERT_TRUE(pumpUntil([&] { return serverFocus() == xwindow(box); })) << "the box was not handed the keyboard";
    // The click comes in after it: the board takes the keyboard back.
    XTestFakeMotionEvent(probe, DefaultScreen(probe), 50, 60, 0);
    XTestFakeButtonEvent(probe, 1, True, 0);
    XTestFakeButtonEvent(probe, 1, False, 0);
    XSync(probe, False);
    ASSERT_TRUE(pumpUntil([&] { return serverFocus() == xwindow(board); })) << "the click did not take the keyboard";
    const std::vector<::Window> asked = activationsAsked();
    // Only now the manager comes to what it was asked, one after the other.
    for (::Window xw : asked) {
        XSetInputFocus(probe, xw, RevertToParent, CurrentTime);
        XSync(probe, False);
        pumpUntil([] { return false; }, 1);
    }
    playTheManager(false);
    EXPECT_TRUE(keepsKeyboard(board)) << "the keyboard went to "
                                      << (serverFocus() == xwindow(box) ? "the box" : "another window") << " after "
                                      << asked.size() << " activations carried out late";
    DestroyWindow(box);
    DestroyWindow(board);
    XDestroyWindow(probe, other);
    XSync(probe, False);
}

// A box shown while the board has the keyboard asks for it as it is made, and gets it when
// its map comes, late on a loaded machine. Another program's window that took the keyboard
// meanwhile keeps it; where the keyboard stayed, or stayed with another program all along,
// the box takes it. So it does where the board hid itself as the box came (the exit that
// cannot save) and the program read the board's going before the box's map: the program was
// inactive for a moment, the keyboard at no program's window (mutter focuses no box on its
// map).
TEST_F(X11FocusHandoff, ABoxMappedLateTakesTheKeyboardOnlyWhereTheUserStayed) {
    if (!x11Ready()) return;
    struct Row {
        const char* name;
        bool otherFirst;  // another program has the keyboard when the box is made
        bool boardHides;  // the board hides as the box is made; its going is read before the map
        bool otherLater;  // another program takes it after the box asked, before its map
        bool boxTakesKeys;
    };
    const Row rows[] = {
        {"the keyboard stayed with the board", false, false, false, true},
        {"another program took it while the map was on its way", false, false, true, false},
        {"another program had it all along", true, false, false, true},
        {"the board hid, the keyboard at no program's window", false, true, false, true},
        {"the board hid, then another program took it", false, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hwnd board;
        ::Window other = 0;
        ASSERT_NO_FATAL_FAILURE(showBoardBesideAnotherProgram(board, other));
        if (row.otherFirst) {
            ASSERT_TRUE(keyboardTo(other)) << "the program never saw the keyboard go";
        }
        if (row.boardHides) ShowWindow(board, SW_HIDE);
        // The test is the manager: the box's map waits for it.
        Hwnd box;
        const ::Window asked = boxAskingForMap(board, box);
        ASSERT_TRUE(asked) << "the box asked for no map";
        if (row.boardHides) {
            ASSERT_TRUE(pumpUntil([] { return !GetActiveWindow(); })) << "the program never saw the keyboard go";
        }
        // The map, and then another program's taking of the keyboard, before the program
        // reads either.
        XMapWindow(probe, asked);
        if (row.otherLater) XSetInputFocus(probe, other, RevertToParent, CurrentTime);
        playTheManager(false);
        if (row.boxTakesKeys) {
            EXPECT_TRUE(keepsKeyboard(box)) << "the box did not take the keyboard";
        } else {
            ASSERT_TRUE(pumpUntil([&] { return viewable(xwindow(box)); }));
            for (int round = 0; round < 30; ++round) pumpUntil([] { return false; }, 1);
            EXPECT_EQ(serverFocus(), other) << "the box took the keyboard back from the other program";
        }
        DestroyWindow(box);
        DestroyWindow(board);
        XDestroyWindow(probe, other);
        XSync(probe, False);
    }
}

// The board hidden (sent to the tray) while its box has the keyboard, the box staying on the
// screen, and shown again as the program brings it back (shown and made the foreground
// window at once, as from the tray icon, its menu or a second start): the box, which the user
// was typing to, takes the keyboard, whether it kept it meanwhile or another program took it.
// Only that first activation goes to the box: the board made active afterwards (a click on
// it), or shown without one and made active later, keeps the keyboard itself.
TEST_F(X11FocusHandoff, ABoardBackFromTheTrayHandsTheKeyboardToItsBox) {
    if (!x11Ready()) return;
    struct Row {
        const char* name;
        bool otherMeanwhile;  // another program takes the keyboard while the board is away
        bool showActivates;   // the show comes with the activation (else the board is made active later)
        bool boxTakesKeys;
        bool clickedAfter;  // then the board itself is made active, as a click on it does
    };
    const Row rows[] = {
        {"the box kept the keyboard", false, true, true, false},
        {"another program took the keyboard meanwhile", true, true, true, false},
        {"the board made active after it came back", false, true, true, true},
        {"the board shown without an activation, made active later", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hwnd board, box;
        ASSERT_NO_FATAL_FAILURE(showBoardAndBox(board, box));
        const ::Window other = row.otherMeanwhile ? showAnotherProgram() : 0;
        ShowWindow(board, SW_HIDE);
        ASSERT_TRUE(pumpUntil([&] { return !viewable(xwindow(board)); }));
        if (other) {
            ASSERT_TRUE(keyboardTo(other)) << "the program never saw the keyboard go";
        }
        if (row.showActivates) {
            ShowWindow(board, SW_SHOWNORMAL);
            SetForegroundWindow(board);
        } else {
            ShowWindow(board, SW_SHOWNOACTIVATE);
            ASSERT_TRUE(pumpUntil([&] { return viewable(xwindow(board)); }));
            SetForegroundWindow(board);
        }
        if (row.boxTakesKeys) {
            EXPECT_TRUE(keepsKeyboard(box)) << "the box did not take the keyboard; the server has it at "
                                            << serverFocus() << ", the board is " << xwindow(board);
        } else {
            EXPECT_TRUE(keepsKeyboard(board)) << "the board did not keep the keyboard";
        }
        if (row.clickedAfter) {
            SetActiveWindow(board);
            EXPECT_TRUE(keepsKeyboard(board)) << "the board made active did not keep the keyboard";
        }
        DestroyWindow(box);
        DestroyWindow(board);
        if (other) XDestroyWindow(probe, other);
        XSync(probe, False);
    }
}

// The box asked for twice before the program reads the news of the first asking (the board
// coming back hands its activation to the box, and the manager's focus of the board mapped
// again is handed on to it as well): the box takes the keyboard with that news, though the
// second asking, made while the box already had the server's focus, brings none of its own.
TEST_F(X11FocusHandoff, ABoxAskedForTwiceBeforeTheNewsTakesTheKeyboard) {
    if (!x11Ready()) return;
    Hwnd board, box;
    ASSERT_NO_FATAL_FAILURE(showBoardAndBox(board, box));
    SetActiveWindow(board);
    ASSERT_TRUE(keepsKeyboard(board)) << "the board took no keyboard";
    // Asked of the server alone, the program reading nothing in between: the second asking
    // looks at the focus after the server has carried out the first.
    detail::state().backend->activate(box);
    detail::state().backend->activate(box);
    EXPECT_TRUE(keepsKeyboard(box)) << "the box has the server's focus, not the program's";
    DestroyWindow(box);
    DestroyWindow(board);
    XSync(probe, False);
}

// A window manager that maps the box inside its frame and the frame a moment later (mutter
// on a loaded machine): the program may read the box's own map while the box is not yet in
// view. The box takes the keyboard once its frame shows.
TEST_F(X11FocusHandoff, ABoxWhoseFrameShowsAfterItTakesTheKeyboardThen) {
    if (!x11Ready()) return;
    const ::Window root = DefaultRootWindow(probe);
    Hwnd board;
    ASSERT_NO_FATAL_FAILURE(showBoard(board));
    Hwnd box;
    const ::Window asked = boxAskingForMap(board, box);
    ASSERT_TRUE(asked) << "the box asked for no map";
    const ::Window frame = XCreateSimpleWindow(probe, root, 220, 0, 100, 100, 0, 0, 0);
    XReparentWindow(probe, asked, frame, 0, 0);
    XMapWindow(probe, asked);
    playTheManager(false);
    // The program reads the box's map, its frame still hidden.
    for (int round = 0; round < 30; ++round) pumpUntil([] { return false; }, 1);
    ASSERT_FALSE(viewable(xwindow(box)));
    XMapWindow(probe, frame);
    XSync(probe, False);
    EXPECT_TRUE(keepsKeyboard(box)) << "the box did not take the keyboard once its frame showed";
    DestroyWindow(box);
    DestroyWindow(board);
    XDestroyWindow(probe, frame);
    XSync(probe, False);
}

// The manager activates the board, and the keyboard goes on while the program is still taking
// that in (a loaded machine holds it there). Gone to another program's window that the user
// went on to, it stays there, and the manager is asked for nothing, which would raise the
// board over that window again; the program then sees the keyboard go. Gone to no program's
// window (one of the manager's own, as kwin's while it hides a window), the board asks for it
// back.
TEST_F(X11FocusHandoff, AnActivationTakenInLateTakesNothingBackFromAnotherProgram) {
    if (!x11Ready()) return;
    struct Row {
        const char* name;
        bool toAProgram;  // the window the keyboard goes to is another program's, else the manager's
    };
    const Row rows[] = {{"gone to another program", true}, {"gone to the manager's own window", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hwnd board;
        ::Window other = 0;
        ASSERT_NO_FATAL_FAILURE(showBoardBesideAnotherProgram(board, other));
        ASSERT_TRUE(keyboardTo(other)) << "the program never saw the keyboard go";
        ::Window wentTo = other;
        if (!row.toAProgram) {
            wentTo = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 450, 10, 10, 0, 0, 0);
            XMapWindow(probe, wentTo);
            XSync(probe, False);
        }

        // From here the test is the manager, and reads what the program asks of it.
        playTheManager(true);
        // The manager gives the board the keyboard; as the program takes that in, the keyboard
        // goes on.
        bool wentOn = false;
        onActivateApp = [&] {
            XSetInputFocus(probe, wentTo, RevertToParent, CurrentTime);
            XSync(probe, False);
            wentOn = true;
        };
        XSetInputFocus(probe, xwindow(board), RevertToParent, CurrentTime);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return wentOn; })) << "the program never took in the activation";
        if (row.toAProgram) {
            // Done with it: the keyboard's going read too.
            EXPECT_TRUE(pumpUntil([&] { return GetActiveWindow() != board; })) << "the program never saw the keyboard go";
            const std::vector<::Window> asked = activationsAsked();
            EXPECT_TRUE(asked.empty()) << "the manager was asked to activate the board";
            EXPECT_EQ(serverFocus(), other) << "the board took the keyboard back from the other program";
        } else {
            EXPECT_TRUE(keepsKeyboard(board)) << "the board did not take the keyboard back";
            const std::vector<::Window> asked = activationsAsked();
            EXPECT_TRUE(std::find(asked.begin(), asked.end(), xwindow(board)) != asked.end())
                << "the manager was not asked to activate the board";
            XDestroyWindow(probe, wentTo);
        }
        playTheManager(false);
        DestroyWindow(board);
        XDestroyWindow(probe, other);
        XSync(probe, False);
    }
}

// The manager activates the board whose box had the keyboard last, or whose box holds it
// disabled, and the keyboard goes on to another program's window as the program hands it on
// to the box (a loaded machine holds it between its look at the focus and the hand-off): it
// stays with the other program, and the manager is asked for nothing.
TEST_F(X11FocusHandoff, AKeyboardHandedOnLateStaysWithTheProgramTheUserWentTo) {
    if (!x11Ready()) return;
    struct Row {
        const char* name;
        bool boardDisabled;  // the box holds the board disabled, else it had the keyboard last
    };
    const Row rows[] = {{"the box it had last", false}, {"the box that holds it disabled", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hwnd board, box;
        ASSERT_NO_FATAL_FAILURE(showBoardAndBox(board, box));
        if (row.boardDisabled) EnableWindow(board, 0);
        const ::Window other = showAnotherProgram();
        ASSERT_TRUE(other);
        ASSERT_TRUE(keyboardTo(other)) << "the program never saw the keyboard go";

        playTheManager(true);
        bool wentOn = false;
        detail::activationHookForTesting() = [&] {
            if (wentOn) return;
            XSetInputFocus(probe, other, RevertToParent, CurrentTime);
            XSync(probe, False);
            wentOn = true;
        };
        XSetInputFocus(probe, xwindow(board), RevertToParent, CurrentTime);
        XSync(probe, False);
        const bool handedOn = pumpUntil([&] { return wentOn; });
        detail::activationHookForTesting() = nullptr;
        ASSERT_TRUE(handedOn) << "the program never handed the keyboard on";
        for (int round = 0; round < 30; ++round) pumpUntil([] { return false; }, 1);
        const std::vector<::Window> asked = activationsAsked();
        EXPECT_TRUE(asked.empty()) << "the manager was asked to activate " << asked.front();
        EXPECT_EQ(serverFocus(), other) << "the box took the keyboard from the other program";
        playTheManager(false);
        DestroyWindow(box);
        DestroyWindow(board);
        XDestroyWindow(probe, other);
        XSync(probe, False);
    }
}

// A right click on the board while another program has the keyboard opens the board's menu,
// a window that never activates and holds the pointer and the keyboard while it shows; the
// window system makes it the active one, as a menu is. The focus news that the click brings
// (the board given the keyboard for it, by the manager or at the program's own asking) may
// reach the program only once the menu shows, as under i3, which hands a click on to the
// window before it gives the window the keyboard: the menu stays active, and hears nothing
// that closes a menu. Read before the click, as most managers send it, the same. A click on
// the other program's window is a going elsewhere, and the menu hears that.
TEST_F(X11FocusHandoff, AMenuOpenedFromAnotherProgramStaysOpenWhateverTheClickSetOff) {
    if (!x11Ready()) return;
    struct Row {
        const char* name;
        bool focusFirst;      // the manager gives the board the keyboard before the click is read
        bool clickOther;      // then a click on the other program's window
        bool menuStaysActive;
    };
    const Row rows[] = {
        {"the focus read after the menu showed", false, false, true},
        {"the focus read before the click", true, false, true},
        {"then a click on the other program", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hwnd board;
        ::Window other = 0;
        ASSERT_NO_FATAL_FAILURE(showBoardBesideAnotherProgram(board, other));
        const Hwnd menu = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, "menu",
                                         WS_POPUP, 100, 100, 80, 90, Hwnd(), 0, Hmodule(), 0);
        ASSERT_TRUE(menu);
        ASSERT_TRUE(keyboardTo(other)) << "the program never saw the keyboard go";
        onRightButtonDown = [&] {
            ShowWindow(menu, SW_SHOWNA);
            SetForegroundWindow(menu);
            menuHeard = {};
        };
        if (row.focusFirst) {
            XSetInputFocus(probe, xwindow(board), RevertToParent, CurrentTime);
            XSync(probe, False);
            ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == board; })) << "the board was never activated";
        }
        XTestFakeMotionEvent(probe, DefaultScreen(probe), 50, 60, 0);
        XTestFakeButtonEvent(probe, 3, True, 0);
        XTestFakeButtonEvent(probe, 3, False, 0);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return viewable(xwindow(menu)); })) << "the menu never showed";
        if (row.clickOther) {
            XTestFakeMotionEvent(probe, DefaultScreen(probe), 50, 350, 0);
            XTestFakeButtonEvent(probe, 1, True, 0);
            XTestFakeButtonEvent(probe, 1, False, 0);
        }
        // The pointer onto the menu: its move reaches the program after every focus change
        // that came before it.
        XTestFakeMotionEvent(probe, DefaultScreen(probe), 140, 150, 0);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return menuHeard.moves > 0; })) << "the menu never heard the pointer";
        if (row.menuStaysActive) {
            EXPECT_FALSE(menuHeard.deactivated) << "the menu heard that it or the program lost the activation";
            EXPECT_EQ(GetActiveWindow(), menu);
        } else {
            EXPECT_TRUE(menuHeard.deactivated) << "the menu never heard the program go inactive";
        }
        onRightButtonDown = nullptr;
        DestroyWindow(menu);
        DestroyWindow(board);
        XDestroyWindow(probe, other);
        XSync(probe, False);
    }
}

}  // namespace
