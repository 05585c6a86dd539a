// The tray icon on a desktop whose tray comes late or lets it go, under a private Xvfb: an
// icon that the tray it first asked never took in (that tray ended before embedding it)
// docks into the tray that starts after, trayer here; one that a tray still there gave back
// asks it again, a few times in a row at most.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"
#include "platform/win/Clock.h"

#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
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
        WNDCLASSEX wc;
        wc.lpszClassName = kOwnerClass;
        wc.lpfnWndProc = MakeWndProc([](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == kTrayMessage) ++trayMessages;
            return DefWindowProc(h, m, wp, lp);
        });
        ownerProc_ = wc.lpfnWndProc;
        RegisterClassEx(wc);
        trayMessages = 0;
        owner_ = CreateWindowEx(0, kOwnerClass, "given-back-owner", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
        ASSERT_TRUE(TraySetIcon(owner_, kTrayMessage, x11test::redBmp(), "given-back"));
    }
    void TearDown() override {
        if (x11Ready()) {
            TrayRemoveIcon(owner_);
            XDestroyWindow(probe, tray_);
            XSync(probe, False);
        }
        X11LateTray::TearDown();
        if (ownerProc_) ReleaseCallable(ownerProc_);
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
    // lets `whileShown` happen, and gives it back to the root window.
    void takeInAndGiveBack(::Window icon, bool shown, const std::function<void(::Window)>& whileShown = {}) {
        XReparentWindow(probe, icon, tray_, 0, 0);
        if (shown) XMapWindow(probe, icon);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return TrayIconShown(owner_) == 1; })) << "the icon did not see itself taken in";
        if (shown) {
            ASSERT_TRUE(pumpUntil([&] { return x11test::pixelAt(probe, 12, 12) == 0xFF0000u; }))
                << "the icon drew no picture in the tray";
        }
        if (whileShown) whileShown(icon);
        XReparentWindow(probe, icon, root_, 0, 0);
        XSync(probe, False);
        ASSERT_TRUE(pumpUntil([&] { return TrayIconShown(owner_) == 0; })) << "the icon did not see itself given back";
    }

    static constexpr const char* kOwnerClass = "GivingTrayOwner";
    static constexpr UINT kTrayMessage = WM_USER + 9;
    static inline std::atomic<int> trayMessages{0};

    ::Window root_ = 0;
    ::Window tray_ = 0;
    Hwnd owner_;
    WNDPROC ownerProc_ = 0;
};

// The program's clock, ahead of the real one by what the test moves it.
class AheadClock final : public Clock {
public:
    std::uint64_t nowMs() override { return real_.nowMs() + ahead_; }
    void sleepMs(std::uint64_t ms) override { real_.sleepMs(ms); }
    void moveOn(std::uint64_t ms) { ahead_ += ms; }

private:
    RealClock real_;
    std::atomic<std::uint64_t> ahead_{0};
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

// A tray that takes the icon in, shows it and gives it back every time is asked three times
// in a row, as one that never shows it: a picture shown for a moment is no embedding that
// lasted.
TEST_F(X11GivingTray, ATrayThatShowsTheIconAndGivesItBackEveryTimeIsAskedAFewTimesAtMost) {
    if (!x11Ready()) return;
    for (int ask = 0; ask <= 3; ++ask) {
        const ::Window icon = nextAsk(300);
        ASSERT_TRUE(icon) << "the icon did not ask the tray after " << ask << " times given back";
        takeInAndGiveBack(icon, true);
        if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(nextAsk(30)) << "the icon asked a tray that shows it and gives it back every time once more";
}

// Only give-backs in a row count: one after an embedding that lasted (the icon shown a
// while, on the program's clock, or pressed on by the user) starts the count again, so that
// drops now and then in a long session never leave the board without its icon, while a
// tray that keeps giving it back is asked a few times only.
TEST_F(X11GivingTray, AGiveBackAfterALastingEmbeddingStartsTheCountAgain) {
    if (!x11Ready()) return;
    AheadClock clock;
    setClock(&clock);
    const std::unique_ptr<AheadClock, void (*)(AheadClock*)> realAgain(&clock, [](AheadClock*) { setClock(nullptr); });
    const struct {
        const char* name;
        std::function<void(::Window)> lasting;
    } rows[] = {
        {"shown a while", [&](::Window) { clock.moveOn(31000); }},
        {"pressed on",
         [&](::Window icon) {
             const int before = trayMessages;
             for (const int type : {ButtonPress, ButtonRelease}) {
                 XEvent e{};
                 e.xbutton.type = type;
                 e.xbutton.window = icon;
                 e.xbutton.button = Button1;
                 e.xbutton.same_screen = True;
                 XSendEvent(probe, icon, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
             }
             XSync(probe, False);
             ASSERT_TRUE(pumpUntil([&] { return trayMessages > before; })) << "the click did not reach the owner";
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Two give-backs, one after a lasting embedding, then three more in a row.
        for (int round = 0; round < 6; ++round) {
            const ::Window icon = nextAsk(300);
            ASSERT_TRUE(icon) << "the icon did not ask the tray again after " << round << " give-backs";
            takeInAndGiveBack(icon, true, round == 2 ? row.lasting : std::function<void(::Window)>{});
            if (HasFatalFailure()) break;
        }
        EXPECT_FALSE(nextAsk(30)) << "three give-backs in a row after the lasting one, and the icon asked once more";
        if (HasFatalFailure()) break;
        // The next row begins with a tray that starts afresh: the count starts again.
        XSetSelectionOwner(probe, XInternAtom(probe, "_NET_SYSTEM_TRAY_S0", False), tray_, CurrentTime);
        XEvent manager{};
        manager.xclient.type = ClientMessage;
        manager.xclient.window = root_;
        manager.xclient.message_type = XInternAtom(probe, "MANAGER", False);
        manager.xclient.format = 32;
        manager.xclient.data.l[0] = CurrentTime;
        manager.xclient.data.l[1] = static_cast<long>(XInternAtom(probe, "_NET_SYSTEM_TRAY_S0", False));
        manager.xclient.data.l[2] = static_cast<long>(tray_);
        XSendEvent(probe, root_, False, StructureNotifyMask, &manager);
        XSync(probe, False);
    }
}

}  // namespace
