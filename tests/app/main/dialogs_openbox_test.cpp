// The board's own boxes on the program's X11 back end under openbox, over the whole main
// window, driven by keys sent through XTest: the input box and the message box are
// transient for the board and centred on it, the message box has no task-list entry,
// Enter commits the input box and answers the message box; the board's window names its
// process and machine. The screenshots are kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/frame/AppLook.h"
#include "app/windows/InputBox.h"
#include "platform/kernel/codepage.h"
#include "platform/win/win.h"
#include "app/support/MainWindowOpenboxScene.h"
#include "platform/backend/x11/x11_fixtures.h"
#include "ui/containers/routines.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

class DialogsOpenbox : public testing::MainWindowOpenboxScene {
protected:
    ::Window xwindowOf(const std::string& gbkTitle) { return x11test::windowTitled(probe(), gbkToUtf8(gbkTitle)); }
    ::Window board() { return xwindowOf(startupConfig().productName + startupConfig().programVersion); }

    void typeKeys(const std::vector<KeySym>& keys) {
        for (KeySym key : keys) {
            const KeyCode code = XKeysymToKeycode(probe(), key);
            XTestFakeKeyEvent(probe(), code, True, 0);
            XTestFakeKeyEvent(probe(), code, False, 0);
        }
        XFlush(probe());
    }
    ::Window transientFor(::Window xw) {
        ::Window owner = 0;
        return XGetTransientForHint(probe(), xw, &owner) ? owner : 0;
    }
    std::vector<std::string> states(::Window xw) {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        std::vector<std::string> out;
        if (XGetWindowProperty(probe(), xw, XInternAtom(probe(), "_NET_WM_STATE", False), 0, 32, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(probe(), reinterpret_cast<Atom*>(data)[i]);
                out.emplace_back(name ? name : "");
                if (name) XFree(name);
            }
        }
        if (data) XFree(data);
        return out;
    }
    // Both rectangles have the same centre, give or take a pixel of rounding.
    static bool centredOn(const Rect& inner, const Rect& outer) {
        return std::abs((inner.left + inner.right) - (outer.left + outer.right)) <= 2 &&
               std::abs((inner.top + inner.bottom) - (outer.top + outer.bottom)) <= 2;
    }

    testing::Routines routines;
};

TEST_F(DialogsOpenbox, TheInputBoxBelongsToTheBoardAndEnterCommitsIt) {
    showInputBox("新的分类", "提示:新分类名称可以随意命名,方便查看就行！", "分类名", 0);
    const Hwnd box = globals().inputBoxFrame.getHwnd();
    ASSERT_TRUE(IsWindow(box));
    ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == box; })) << "the box has no focus";
    const ::Window xbox = xwindowOf(inputBoxName());
    EXPECT_EQ(transientFor(xbox), board());
    Rect boxRect, main;
    GetWindowRect(box, &boxRect);
    GetWindowRect(form_, &main);
    EXPECT_TRUE(centredOn(boxRect, main));
    typeKeys({XK_a, XK_b, XK_c});
    ASSERT_TRUE(pumpUntil([&] { return globals().inputBoxEdit.caption() == "abc"; }));
    screenshot("input_box_openbox_typed");
    typeKeys({XK_Return});
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(box); })) << "Enter left the box open";
    EXPECT_EQ(globals().values.inputResult, "abc");
}

TEST_F(DialogsOpenbox, TheMessageBoxBelongsToTheBoardHasNoTaskEntryAndEnterAnswersIt) {
    MessageDialogArgs args = appMessageArgs("提示", "音效文件不存在被移动或被删除,失败返回");
    ::Window xbox = 0, owner = 0;
    std::vector<std::string> boxStates;
    bool centred = false, closed = false;
    args.shownHandler = routines.afterShown(300, [&](Hwnd w) {
        if (!pumpUntil([&] { return GetForegroundWindow() == w; })) return;
        xbox = xwindowOf("提示");
        owner = transientFor(xbox);
        boxStates = states(xbox);
        Rect boxRect, main;
        GetWindowRect(w, &boxRect);
        GetWindowRect(form_, &main);
        centred = centredOn(boxRect, main);
        screenshot("message_box_openbox");
        typeKeys({XK_Return});
        closed = pumpUntil([&] { return !IsWindow(w); });
        if (closed) return;
        for (const auto& dialog : messageDialogs())  // the loop must end for the test to go on
            if (dialog->window() == w) dialog->host().close();
    });
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_OK);
    ASSERT_TRUE(xbox) << "the box never had the focus";
    EXPECT_EQ(owner, board());
    EXPECT_NE(std::find(boxStates.begin(), boxStates.end(), "_NET_WM_STATE_SKIP_TASKBAR"), boxStates.end());
    EXPECT_TRUE(centred);
    EXPECT_TRUE(closed) << "Enter left the box open";
}

TEST_F(DialogsOpenbox, TheBoardNamesItsProcessAndMachine) {
    const ::Window xw = board();
    ASSERT_TRUE(xw);
    EXPECT_EQ(x11test::windowPid(probe(), xw), std::optional<long>(::getpid()));
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    XTextProperty machine{};
    ASSERT_TRUE(XGetWMClientMachine(probe(), xw, &machine));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.value), machine.nitems), host);
    XFree(machine.value);
}

}  // namespace
}  // namespace sonivex
