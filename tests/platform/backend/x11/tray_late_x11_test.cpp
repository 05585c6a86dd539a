// The tray icon on a desktop whose tray comes late or lets it go, under a private Xvfb: an
// icon that the tray it first asked never took in (that tray ended before embedding it)
// docks into the tray that starts after, trayer here; one that a tray still there gave back
// asks it again.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

using namespace platform;

class X11LateTray : public x11test::ClassSuite {};

TEST_F(X11LateTray, AnIconNoTrayTookInDocksIntoATrayThatStartsLater) {
    if (!x11Ready()) return;
    if (!sxtest::installed("trayer")) GTEST_SKIP() << "trayer is not installed";
    const Atom traySelection = XInternAtom(probe, "_NET_SYSTEM_TRAY_S0", False);
    const Atom opcode = XInternAtom(probe, "_NET_SYSTEM_TRAY_OPCODE", False);
    // A tray that holds the selection but is gone before it embeds anything.
    ::Window dying = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(probe, traySelection, dying, CurrentTime);
    XSync(probe, False);
    Hwnd owner = CreateWindowEx(0, kClass, "late-tray-owner", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(TraySetIcon(owner, WM_USER + 9, x11test::redBmp(), "late-tray"));
    XEvent asked{};
    bool wasAsked = false;
    ASSERT_TRUE(pumpUntil([&] {
        return wasAsked = wasAsked || XCheckTypedWindowEvent(probe, dying, ClientMessage, &asked) == True;
    })) << "the icon never asked the first tray";
    EXPECT_EQ(asked.xclient.message_type, opcode);
    XDestroyWindow(probe, dying);
    XSync(probe, False);
    pumpUntil([] { return false; }, 5);

    char home[] = "/tmp/sx-late-tray-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    sxtest::Background trayer;
    ASSERT_TRUE(trayer.start(xvfb()->display(),
                             {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                              "--expand", "false", "--transparent", "false"},
                             home));
    ASSERT_TRUE(sxtest::waitFor([&] { return XGetSelectionOwner(probe, traySelection) != 0; }, 10000))
        << "trayer took no tray selection";
    ::Window icon = 0;
    Rect at;
    EXPECT_TRUE(pumpUntil([&] {
        icon = x11test::windowTitled(probe, "late-tray");
        if (!x11test::viewable(probe, icon)) return false;
        at = x11test::onScreen(probe, icon);
        return at.width() > 1 && x11test::pixelAt(probe, at.left + at.width() / 2, at.top + at.height() / 2) == 0xFF0000u;
    }, 1000)) << "the icon did not dock into the tray that started later";
    EXPECT_TRUE(TrayIconShown(owner));
    sxtest::saveScreenshot(probe, "tray_late_docked");
    TrayRemoveIcon(owner);
    trayer.stop();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

// A tray still there that gives the icon back (trayer under xfwm4 on a loaded machine took
// it in and gave it back at once): the icon asks it again in a window of its own, and a tray
// that gives it back every time is asked a few times, not for ever.
TEST_F(X11LateTray, AnIconATrayGaveBackAsksItAgainAFewTimesAtMost) {
    if (!x11Ready()) return;
    const Atom traySelection = XInternAtom(probe, "_NET_SYSTEM_TRAY_S0", False);
    const ::Window root = DefaultRootWindow(probe);
    ::Window tray = XCreateSimpleWindow(probe, root, 0, 0, 32, 32, 0, 0, 0);
    XSetSelectionOwner(probe, traySelection, tray, CurrentTime);
    XSync(probe, False);
    Hwnd owner = CreateWindowEx(0, kClass, "given-back-owner", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(TraySetIcon(owner, WM_USER + 9, x11test::redBmp(), "given-back"));
    const auto nextAsk = [&](int rounds) {
        XEvent asked{};
        bool wasAsked = false;
        pumpUntil([&] { return wasAsked = wasAsked || XCheckTypedWindowEvent(probe, tray, ClientMessage, &asked); },
                  rounds);
        return wasAsked ? static_cast<::Window>(asked.xclient.data.l[2]) : ::Window{0};
    };
    constexpr int kAsksAgain = 3;
    ::Window before = 0;
    for (int ask = 0; ask <= kAsksAgain; ++ask) {
        const ::Window icon = nextAsk(300);
        ASSERT_TRUE(icon) << "the icon did not ask the tray after " << ask << " times given back";
        EXPECT_NE(icon, before) << "the window given back was asked in again";
        XReparentWindow(probe, icon, tray, 0, 0);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return TrayIconShown(owner) == 1; })) << "the icon did not see itself taken in";
        XReparentWindow(probe, icon, root, 0, 0);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return TrayIconShown(owner) == 0; })) << "the icon did not see itself given back";
        before = icon;
    }
    EXPECT_FALSE(nextAsk(30)) << "the icon asked a tray that gives it back every time once more";
    TrayRemoveIcon(owner);
    XDestroyWindow(probe, tray);
    XSync(probe, False);
}

}  // namespace
