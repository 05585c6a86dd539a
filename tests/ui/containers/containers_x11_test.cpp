// Menus and message dialogs on the program's own X11 back end under a real window manager
// (openbox), with the pointer driven through XTest: a submenu opened and an item picked, a
// click outside closing a menu, a dialog answered by a click, by Enter or Esc, and one closed
// by its countdown. The screen is saved under the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"
#include "ui/containers/PopupMenu.h"
#include "routines.h"
#include "ui/support/TestElement.h"
#include "openbox_suite.h"

#include <X11/keysym.h>

#include <functional>
#include <string>

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;

// Each test starts its own desktop and owner window. The helpers turn window-relative rectangles
// into the screen points that pointerTo and clickAt take. Menu tests act from the test body, while
// dialog tests act from a shown handler, because showMessageDialog does not return until its
// dialog is over.
class ContainersX11 : public testing::OpenboxSuite {
protected:
    void SetUp() override { startDesktop(500, 400, 0x404040); }
    void TearDown() override {
        // The dialogs go while the desktop is still running, so this must stay ahead of
        // stopDesktop. Without a session or a probe connection there is nothing to tear them down
        // on, and the call is skipped.
        if (session() && session()->probe()) freeMessageDialogs();
        stopDesktop();
    }

    // Items count from 1 in the order they were inserted. The item's rectangle is relative to the
    // menu window, so the window's corner is added: with the window at (200, 150) and an item
    // spanning 0..160 by 30..54, the point is (280, 192).
    static Point itemPoint(const PopupMenuElement& menu, int index) {
        Rect w;
        GetWindowRect(menu.getWindow(), &w);
        const Rect r = menu.itemRect(index);
        return {w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    }

    // Returns the handle to put in a dialog's shownHandler. Bodies may capture the test's locals
    // by reference, since those outlive the showMessageDialog call during which the body runs.
    std::intptr_t whenShown(std::function<void(Hwnd)> body) { return routines.afterShown(400, std::move(body)); }
    // The dialog is looked up by its window, as the list may hold others. With no match the result
    // is a default point, which is no button's position.
    static Point buttonPoint(Hwnd window, int n) {
        for (const auto& dialog : messageDialogs()) {
            if (dialog->window() != window) continue;
            Rect w;
            GetWindowRect(window, &w);
            const Rect b = dialog->button(n).getHostRect();
            return {w.left + (b.left + b.right) / 2, w.top + (b.top + b.bottom) / 2};
        }
        return {};
    }

    // A member and not a test's local, so it still exists when TearDown frees the dialogs that
    // were given its handles.
    testing::Routines routines;
};

TEST_F(ContainersX11, ASubmenuOpensOnHoverAndItsItemIsPickedByThePointer) {
    PopupMenuElement root, sub;
    // The submenu comes first because the root's second item needs its window handle.
    sub.create(owner, 140);
    sub.insertItem({.text = "子项一"});
    sub.insertItem({.text = "子项二", .checked = 1});
    root.create(owner, 160);
    root.insertItem({.text = "打开(&O)"});
    root.insertItem({.text = "移动到", .submenu = sub.getWindow()});
    root.insertItem({.separator = 1});
    root.insertItem({.text = "删除", .disabled = 1});
    // Both record two arguments per call: the menu's window and the number of the picked item.
    RecordingRoutine rootClicks(0, 2), subClicks(0, 2);
    root.setClickHandler(rootClicks.handle);
    sub.setClickHandler(subClicks.handle);

    root.popup(200, 150, 1);
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(root.getWindow()) != 0; }));
    EXPECT_EQ(uiLibrary().popupMenuShown, 1);
    pointerTo(itemPoint(root, 2));
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(sub.getWindow()) != 0; })) << "hover opens the submenu";
    pointerTo(itemPoint(sub, 1));
    // Waiting for the hot item proves that the pointer's move reached the submenu before the
    // picture and the click.
    ASSERT_TRUE(pumpUntil([&] { return sub.fields().hotItem == 1; }));
    pumpUntil([] { return false; }, 200);  // let the server show the last repaint
    sxtest::saveScreenshot(probe(), "popup_menu_x11_submenu");

    clickAt(itemPoint(sub, 1));
    ASSERT_TRUE(pumpUntil([&] { return !subClicks.calls.empty(); }));
    // The pick is reported to the handler of the menu that owns the item, so the root's handler
    // must stay silent.
    EXPECT_EQ(subClicks.calls[0], (std::vector<std::intptr_t>{sub.getWindow().raw(), 1}));
    EXPECT_TRUE(rootClicks.calls.empty());
    EXPECT_TRUE(pumpUntil([&] { return !IsWindowVisible(root.getWindow()) && !IsWindowVisible(sub.getWindow()); }));
    EXPECT_EQ(uiLibrary().popupMenuShown, 0);
}

TEST_F(ContainersX11, AClickOutsideTheMenuClosesIt) {
    PopupMenuElement menu;
    menu.create(owner, 160);
    menu.insertItem({.text = "一"});
    menu.insertItem({.text = "二"});
    RecordingRoutine clicks(0, 2);
    menu.setClickHandler(clicks.handle);
    menu.popup(300, 200, 1);
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(menu.getWindow()) != 0; }));
    sxtest::saveScreenshot(probe(), "popup_menu_x11_open");
    clickAt({150, 450});  // on the owner, away from the menu
    EXPECT_TRUE(pumpUntil([&] { return !IsWindowVisible(menu.getWindow()); }));
    EXPECT_TRUE(clicks.calls.empty());
    EXPECT_EQ(uiLibrary().popupMenuShown, 0);
}

// A menu opened while another program has the focus (the tray icon's menu) closes on a
// press on the desktop, on the other program's window and on Esc.
TEST_F(ContainersX11, AMenuOpenedFromOutsideClosesOnAPressAnywhereAndOnEsc) {
    ::Window other = XCreateSimpleWindow(probe(), DefaultRootWindow(probe()), 700, 100, 200, 150, 0, 0, 0x20CC20);
    // wmctrl finds the window by this title below, so the two strings must match.
    XStoreName(probe(), other, "menu-other-program");
    XSizeHints hints{};
    // Marks place and size as the user's choice, so that the window manager honours them. The
    // press at (800, 170) relies on the window covering about 700..900 by 100..250.
    hints.flags = USPosition | USSize;
    hints.x = 700, hints.y = 100, hints.width = 200, hints.height = 150;
    XSetWMNormalHints(probe(), other, &hints);
    XMapWindow(probe(), other);
    XSync(probe(), False);
    // Asks the server itself, so the answer does not depend on what the back end believes.
    const auto otherHasTheFocus = [&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(probe(), &focus, &revert);
        return focus == other;
    };
    struct Case {
        const char* name;
        const char* shot;
        std::function<void()> close;
    };
    // The points must stay clear of the menu, which pops up at (400, 560) and is 160 wide: (900,
    // 700) is right of it and below the other window.
    const Case cases[] = {
        {"a press on the desktop", "desktop", [&] { clickAt({900, 700}); }},
        {"a press on the other program's window", "other", [&] { clickAt({800, 170}); }},
        {"Esc", "esc",
         [&] {
             const KeyCode esc = XKeysymToKeycode(probe(), XK_Escape);
             XTestFakeKeyEvent(probe(), esc, True, 0);
             XTestFakeKeyEvent(probe(), esc, False, 0);
             // Nothing here waits for a reply, so without the flush the key events could sit in
             // Xlib's output buffer.
             XFlush(probe());
         }},
    };
    for (const Case& c : cases) {
        bool away = false;
        // A focus request may not succeed at once, hence up to three tries. Both views must agree:
        // the server's focus is on the other window, and the back end no longer reports the owner
        // as foreground.
        for (int attempt = 0; attempt < 3 && !away; ++attempt) {
            session()->run({"wmctrl", "-a", "menu-other-program"});
            away = pumpUntil([&] { return otherHasTheFocus() && GetForegroundWindow() != owner; });
        }
        ASSERT_TRUE(away) << c.name << ": the other program did not take the focus";
        PopupMenuElement menu;
        menu.create(owner, 160);
        menu.insertItem({.text = "显示界面"});
        menu.insertItem({.text = "立即退出"});
        RecordingRoutine clicks(0, 2);
        menu.setClickHandler(clicks.handle);
        menu.popup(400, 560, 0);
        ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(menu.getWindow()) != 0; })) << c.name;
        pumpUntil([] { return false; }, 200);
        c.close();
        EXPECT_TRUE(pumpUntil([&] { return !IsWindowVisible(menu.getWindow()); })) << c.name << " left the menu open";
        EXPECT_TRUE(clicks.calls.empty()) << c.name;
        screenshot(std::string("popup_menu_x11_outside_") + c.shot);
        // Each case has a menu of its own, gone before the next case moves the focus again.
        menu.destroyWindow();
    }
    XDestroyWindow(probe(), other);
    XSync(probe(), False);
}

TEST_F(ContainersX11, ADialogWithChineseTextIsAnsweredByAClick) {
    bool ownerDisabled = false;
    MessageDialogArgs args;
    args.ownerWindow = owner;
    args.windowTitle = "确认";
    args.messageText = "确定要删除这个声音吗？删除后不能恢复。";
    args.dialogStyle = MSGDLG_YESNO | MSGDLG_ICON_QUESTION;
    args.showCheckBox = 1;
    args.checkBoxCaption = "不再提示";
    args.shownHandler = whenShown([&](Hwnd w) {
        // Sampled while the dialog is up, since the owner is enabled again by the time
        // showMessageDialog returns.
        ownerDisabled = IsWindowEnabled(owner) == 0;
        sxtest::saveScreenshot(probe(), "message_dialog_x11_question");
        // Button 1 is the one that yields MSGDLG_RESULT_YES in this style.
        clickAt(buttonPoint(w, 1));
    });
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_YES);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// The key goes through the server to the dialog, which has the keyboard focus.
TEST_F(ContainersX11, EnterAndEscAnswerADialogThatHasTheFocus) {
    struct Case {
        const char* name;
        int style;
        KeySym key;
        int result;
    };
    // Esc gives CANCEL where the style has a cancel button and otherwise closes the dialog with
    // NONE. Enter gives YES in the three-button case, although its label names 取消 first.
    const Case cases[] = {
        {"Enter, 确定 alone", MSGDLG_OK, XK_Return, MSGDLG_RESULT_OK},
        {"Esc, 确定 alone: closed", MSGDLG_OK, XK_Escape, MSGDLG_RESULT_NONE},
        {"Enter, 确定 取消", MSGDLG_OKCANCEL, XK_Return, MSGDLG_RESULT_OK},
        {"Esc, 确定 取消", MSGDLG_OKCANCEL, XK_Escape, MSGDLG_RESULT_CANCEL},
        {"Enter, 取消 是 否", MSGDLG_YESNOCANCEL, XK_Return, MSGDLG_RESULT_YES},
        {"Esc, 取消 是 否", MSGDLG_YESNOCANCEL, XK_Escape, MSGDLG_RESULT_CANCEL},
        {"Enter, 是 否", MSGDLG_YESNO, XK_Return, MSGDLG_RESULT_YES},
        {"Esc, 是 否: closed", MSGDLG_YESNO, XK_Escape, MSGDLG_RESULT_NONE},
        {"Enter, 放弃 重试 忽略", MSGDLG_ABORTRETRYIGNORE, XK_Return, MSGDLG_RESULT_ABORT},
        {"Esc, 重试 取消", MSGDLG_RETRYCANCEL, XK_Escape, MSGDLG_RESULT_CANCEL},
    };
    for (const Case& c : cases) {
        MessageDialogArgs args;
        args.ownerWindow = owner;
        args.windowTitle = "dialog-keys";
        args.messageText = c.name;
        args.dialogStyle = c.style;
        bool focused = false, closed = false;
        args.shownHandler = whenShown([&](Hwnd w) {
            // A faked key goes to whichever window has the focus, so the dialog must be in front
            // first. The outcome is stored and checked after the dialog has ended.
            focused = pumpUntil([&] { return GetForegroundWindow() == w; });
            const KeyCode code = XKeysymToKeycode(probe(), c.key);
            XTestFakeKeyEvent(probe(), code, True, 0);
            XTestFakeKeyEvent(probe(), code, False, 0);
            XFlush(probe());
            closed = pumpUntil([&] { return !IsWindow(w); });
            if (closed) return;
            // Here closed stays false, so a key that did nothing still fails the case, even if
            // this forced close yields the NONE that some cases expect.
            for (const auto& dialog : messageDialogs())  // the loop must end for the next case
                if (dialog->window() == w) dialog->host().close();
        });
        const int result = showMessageDialog(args);
        EXPECT_TRUE(focused) << c.name;
        EXPECT_TRUE(closed) << c.name << ": the key left the dialog open";
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST_F(ContainersX11, ADialogClosesByItsCountdown) {
    MessageDialogArgs args;
    args.ownerWindow = owner;
    args.windowTitle = "提示";
    args.messageText = "保存完毕，窗口将自动关闭。";
    args.dialogStyle = MSGDLG_ICON_INFORMATION;
    args.countdownSeconds = 2;
    args.shownHandler = whenShown([&](Hwnd) { sxtest::saveScreenshot(probe(), "message_dialog_x11_countdown"); });
    // No button is pressed and no key is sent, so only the countdown can end this call, and it
    // ends with NONE.
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_NONE);
    EXPECT_EQ(findIdleMessageDialog(), 1);
}

}  // namespace
}  // namespace sonivex
