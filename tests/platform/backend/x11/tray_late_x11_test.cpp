// The tray icon on a desktop whose tray comes late or lets it go, under a private Xvfb: an
// icon that the tray it first asked never took in (that tray ended before embedding it)
// docks into the tray that starts after, trayer here; one that a tray still there gave back
// asks it again, a few times in a row at most.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <stdlib.h>

#include <filesystem>
#include <iterator>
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

// A tray of the test's own that holds the selection and takes the icon in and gives it back
// at the test's word: its window, mapped, sits at the root's corner.
class X11GivingTray : public X11LateTray {
protected:
    void SetUp() override {
        X11LateTray::SetUp();
        if (!x11Ready()) return;
        root_ = DefaultRootWindow(probe);
        tray_ = XCreateSimpleWindow(probe, root_, 0, 0, 32, 32, 0, 0, 0);
        XMapWindow(probe, tray_);
        XSetSelectionOwner(probe, XInternAtom(probe, "_NET_SYSTEM_TRAY_S0", False), tray_, CurrentTime);
        XSync(probe, False);
        owner_ = CreateWindowEx(0, kClass, "given-back-owner", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
        ASSERT_TRUE(TraySetIcon(owner_, WM_USER + 9, x11test::redBmp(), "given-back"));
    }
    void TearDown() override {
        if (x11Ready()) {
            TrayRemoveIcon(owner_);
            XDestroyWindow(probe, tray_);
            XSync(probe, False);
        }
        X11LateTray::TearDown();
    }

    // The icon window of the icon's next dock request, or 0 when none came in `rounds`.
    ::Window nextAsk(int rounds) {
        XEvent asked{};
        bool wasAsked = false;
        pumpUntil([&] { return wasAsked = wasAsked || XCheckTypedWindowEvent(probe, tray_, ClientMessage, &asked); },
                  rounds);
        return wasAsked ? static_cast<::Window>(asked.xclient.data.l[2]) : ::Window{0};
    }
    // Takes the icon in, shows it (mapped, until its picture is in the tray) when `shown`,
    // and gives it back to the root window.
    void takeInAndGiveBack(::Window icon, bool shown) {
        XReparentWindow(probe, icon, tray_, 0, 0);
        if (shown) XMapWindow(probe, icon);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return TrayIconShown(owner_) == 1; })) << "the icon did not see itself taken in";
        if (shown) {
            ASSERT_TRUE(pumpUntil([&] { return x11test::pixelAt(probe, 12, 12) == 0xFF0000u; }))
                << "the icon drew no picture in the tray";
        }
        XReparentWindow(probe, icon, root_, 0, 0);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return TrayIconShown(owner_) == 0; })) << "the icon did not see itself given back";
    }

    ::Window root_ = 0;
    ::Window tray_ = 0;
    Hwnd owner_;
};

// A tray still there that gives the icon back (trayer under xfwm4 on a loaded machine took
// it in and gave it back at once): the icon asks it again in a window of its own, and a tray
// that gives it back every time is asked a few times, not for ever.
TEST_F(X11GivingTray, AnIconATrayGaveBackAsksItAgainAFewTimesAtMost) {
    if (!x11Ready()) return;
    constexpr int kAsksAgain = 3;
    ::Window before = 0;
    for (int ask = 0; ask <= kAsksAgain; ++ask) {
        const ::Window icon = nextAsk(300);
        ASSERT_TRUE(icon) << "the icon did not ask the tray after " << ask << " times given back";
        EXPECT_NE(icon, before) << "the window given back was asked in again";
        takeInAndGiveBack(icon, false);
        if (HasFatalFailure()) return;
        before = icon;
    }
    EXPECT_FALSE(nextAsk(30)) << "the icon asked a tray that gives it back every time once more";
}

// Only give-backs in a row count: one after the tray showed the icon starts the count
// again, so that drops now and then in a long session never leave the board without its
// icon, while a tray that never shows it still is asked a few times only.
TEST_F(X11GivingTray, AGiveBackAfterTheTrayShowedTheIconStartsTheCountAgain) {
    if (!x11Ready()) return;
    const bool shownRounds[] = {false, false, true, false, false, false};
    for (std::size_t round = 0; round < std::size(shownRounds); ++round) {
        const ::Window icon = nextAsk(300);
        ASSERT_TRUE(icon) << "the icon did not ask the tray again after " << round << " give-backs";
        takeInAndGiveBack(icon, shownRounds[round]);
        if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(nextAsk(30)) << "three give-backs in a row after the shown one, and the icon asked once more";
}

}  // namespace
