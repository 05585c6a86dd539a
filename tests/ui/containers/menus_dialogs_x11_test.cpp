// Menus and message boxes meeting on the program's own X11 back end under openbox, seen
// from another client of the server: a box raised while a menu shows finds the menu gone
// and the pointer and keyboard free; a box takes the keyboard focus of the server when it
// opens, also from another program, and Space answers it as Enter does.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"
#include "ui/containers/PopupMenu.h"
#include "routines.h"
#include "openbox_suite.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/keysym.h>

#include <string>

namespace sonivex {
namespace {

using namespace platform;

class MenusDialogsX11 : public testing::OpenboxSuite {
protected:
    void SetUp() override { startDesktop(500, 400, 0x404040); }
    void TearDown() override {
        if (session() && session()->probe()) freeMessageDialogs();
        stopDesktop();
    }

    static ::Window inputFocus() {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(probe(), &focus, &revert);
        return focus;
    }
    // Whether another client could take the pointer and the keyboard now (and gives them back).
    static bool inputFree() {
        const ::Window root = DefaultRootWindow(probe());
        const int pointer = XGrabPointer(probe(), root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                         None, CurrentTime);
        const int keyboard = XGrabKeyboard(probe(), root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        XUngrabPointer(probe(), CurrentTime);
        XUngrabKeyboard(probe(), CurrentTime);
        XSync(probe(), False);
        return pointer == GrabSuccess && keyboard == GrabSuccess;
    }
    static void typeKey(KeySym key) {
        const KeyCode code = XKeysymToKeycode(probe(), key);
        XTestFakeKeyEvent(probe(), code, True, 0);
        XTestFakeKeyEvent(probe(), code, False, 0);
        XFlush(probe());
    }
    // A window of another program with the server's focus; 0 when it never took it.
    ::Window focusedOtherProgram() {
        const ::Window other = XCreateSimpleWindow(probe(), DefaultRootWindow(probe()), 700, 100, 200, 150, 0, 0,
                                                   0x20CC20);
        XStoreName(probe(), other, "dialog-other-program");
        XMapWindow(probe(), other);
        XSync(probe(), False);
        for (int attempt = 0; attempt < 3; ++attempt) {
            session()->run({"wmctrl", "-a", "dialog-other-program"});
            if (pumpUntil([&] { return inputFocus() == other; }, 2000)) return other;
        }
        XDestroyWindow(probe(), other);
        return 0;
    }
    // Ends a box a key did not answer, so that the test goes on.
    static void closeIfOpen(Hwnd w) {
        for (const auto& dialog : messageDialogs())
            if (dialog->window() == w) dialog->host().close();
    }

    testing::Routines routines;
};

// A timer raises the box while a menu and its submenu show, as a worker's message does,
// the pointer on the item that opened the submenu.
TEST_F(MenusDialogsX11, ABoxRaisedWhileAMenuShowsFindsTheMenuGoneAndTheInputFree) {
    PopupMenuElement root, sub;
    sub.create(owner, 140);
    sub.insertItem({.text = "子项"});
    root.create(owner, 160);
    root.insertItem({.text = "一"});
    root.insertItem({.text = "打开", .submenu = sub.getWindow()});
    root.popup(300, 200, 0);
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(root.getWindow()) != 0; }));
    // The pointer rests on the opener: the menu keeps its submenu open whatever becomes active.
    Rect place;
    GetWindowRect(root.getWindow(), &place);
    const Rect opener = root.itemRect(2);
    pointerTo({place.left + (opener.left + opener.right) / 2, place.top + (opener.top + opener.bottom) / 2});
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(sub.getWindow()) != 0 && !inputFree(); }))
        << "the shown menu holds no grab";

    bool seen = false, menusGone = false, free = false;
    MessageDialogArgs args;
    args.ownerWindow = owner;
    args.windowTitle = "menu-then-box";
    args.messageText = "timer";
    args.shownHandler = routines.afterShown(300, [&](Hwnd w) {
        seen = true;
        menusGone = !IsWindowVisible(root.getWindow()) && !IsWindowVisible(sub.getWindow());
        free = inputFree();
        sxtest::saveScreenshot(probe(), "menus_dialogs_x11_box_over_menu");
        closeIfOpen(w);
    });
    SetTimer(Hwnd(), 0, 50, routines.make([&](const std::intptr_t* a) {
        KillTimer(Hwnd(a[0]), a[2]);
        showMessageDialog(args);
    }));
    ASSERT_TRUE(pumpUntil([&] { return seen; }, 8000)) << "the box never showed";
    EXPECT_TRUE(menusGone) << "the menu stayed on screen under the box";
    EXPECT_TRUE(free) << "the menu's grab outlived it: other programs got no pointer or keys";
}

// The box raised while another program has the focus (a hotkey's message) takes the
// server's keyboard focus, and the keys answer it there; Space as Enter does.
TEST_F(MenusDialogsX11, ABoxTakesTheKeyboardFocusAndSpaceOrEnterAnswersIt) {
    struct Case {
        const char* name;
        bool fromOtherProgram;
        KeySym key;
        int result;
    } cases[] = {
        {"Space, over the board", false, XK_space, MSGDLG_RESULT_OK},
        {"Enter, over another program", true, XK_Return, MSGDLG_RESULT_OK},
        {"Space, over another program", true, XK_space, MSGDLG_RESULT_OK},
        {"Esc, over another program", true, XK_Escape, MSGDLG_RESULT_CANCEL},
    };
    for (const Case& c : cases) {
        ::Window other = 0;
        if (c.fromOtherProgram) {
            other = focusedOtherProgram();
            ASSERT_TRUE(other) << c.name << ": the other program never had the focus";
        }
        const std::string title = std::string("box-keys-") + (c.fromOtherProgram ? "other" : "board");
        ::Window focus = 0, box = 0;
        bool closed = false;
        MessageDialogArgs args;
        args.ownerWindow = owner;
        args.windowTitle = title;
        args.messageText = c.name;
        args.dialogStyle = MSGDLG_OKCANCEL;
        args.shownHandler = routines.afterShown(100, [&](Hwnd w) {
            pumpUntil([&] { return (box = x11test::windowTitled(probe(), title)) && inputFocus() == box; }, 3000);
            focus = inputFocus();
            typeKey(c.key);
            closed = pumpUntil([&] { return !IsWindow(w); }, 3000);
            if (!closed) closeIfOpen(w);
        });
        const int result = showMessageDialog(args);
        EXPECT_TRUE(box) << c.name;
        EXPECT_EQ(focus, box) << c.name << ": the box has not the keyboard focus";
        EXPECT_TRUE(closed) << c.name << ": the key left the box open";
        EXPECT_EQ(result, c.result) << c.name;
        if (other) XDestroyWindow(probe(), other);
        XSync(probe(), False);
    }
}

}  // namespace
}  // namespace sonivex
