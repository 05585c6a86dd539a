// Another program's dialog over the window it is for, under a private Xvfb where the test
// plays the window manager (it keeps the root's _NET_CLIENT_LIST): while a dialog's process
// runs, each managed window of that process (by _NET_WM_PID) becomes transient for the
// owner, whether it was listed before the dialog was told or comes later; the windows of
// other processes, a window that is already transient for another, and the process's
// windows after its dialog closed are left as they are.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/internal.h"
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <vector>

namespace {

using namespace platform;

class X11DialogWindows : public x11test::ClassSuite {
protected:
    // A window of another program's process `pid` (0: one that names none).
    ::Window processWindow(long pid) {
        const ::Window xw = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 40, 30, 0, 0, 0);
        if (pid != 0)
            XChangeProperty(probe, xw, XInternAtom(probe, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&pid), 1);
        XSync(probe, False);
        return xw;
    }
    // The window manager's list of the windows it manages, as it tells it.
    void listClients(std::vector<::Window> clients) { listOnRoot("_NET_CLIENT_LIST", clients); }
    // The same list in the manager's stacking order, bottom first.
    void listStacking(std::vector<::Window> clients) { listOnRoot("_NET_CLIENT_LIST_STACKING", clients); }
    void listOnRoot(const char* property, const std::vector<::Window>& clients) {
        std::vector<long> ids(clients.begin(), clients.end());
        XChangeProperty(probe, DefaultRootWindow(probe), XInternAtom(probe, property, False), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(ids.data()), static_cast<int>(ids.size()));
        XSync(probe, False);
    }
    ::Window transientFor(::Window xw) {
        ::Window owner = 0;
        return XGetTransientForHint(probe, xw, &owner) ? owner : 0;
    }
};

TEST_F(X11DialogWindows, ADialogProcessWindowsBecomeTransientForItsOwner) {
    if (!x11Ready()) return;
    Hwnd owner = CreateWindowEx(0, kClass, "owner", WS_POPUP, 0, 0, 60, 40, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(owner);
    Backend& backend = *detail::state().backend;
    const auto ownerXw = static_cast<::Window>(backend.desktopWindowId(owner));
    ASSERT_NE(ownerXw, 0u);
    constexpr long kDialog = 4001, kOther = 4002, kNextDialog = 4003;

    const ::Window early = processWindow(kDialog);
    listClients({early});
    backend.dialogOpened(owner, kDialog);
    EXPECT_TRUE(pumpUntil([&] { return transientFor(early) == ownerXw; })) << "a window listed before the dialog was told";

    const ::Window late = processWindow(kDialog), stranger = processWindow(kOther), unnamed = processWindow(0),
                   ownBox = processWindow(kDialog);
    XSetTransientForHint(probe, ownBox, early);
    listClients({early, late, stranger, unnamed, ownBox});
    EXPECT_TRUE(pumpUntil([&] { return transientFor(late) == ownerXw; })) << "a window listed later";

    backend.dialogClosed(kDialog);
    backend.dialogOpened(owner, kNextDialog);
    const ::Window afterClose = processWindow(kDialog), next = processWindow(kNextDialog);
    listClients({early, late, stranger, unnamed, ownBox, afterClose, next});
    EXPECT_TRUE(pumpUntil([&] { return transientFor(next) == ownerXw; })) << "the next dialog's window";
    backend.dialogClosed(kNextDialog);

    struct Row {
        const char* name;
        ::Window xw;
        ::Window transientFor;
    };
    const Row untouched[] = {
        {"another process's window", stranger, 0},
        {"a window that names no process", unnamed, 0},
        {"the dialog's own box, transient for its window", ownBox, early},
        {"the process's window after its dialog closed", afterClose, 0},
    };
    for (const Row& row : untouched) EXPECT_EQ(transientFor(row.xw), row.transientFor) << row.name;
    DestroyWindow(owner);
}

// A dialog's window that showed while its owner was still in the topmost layer stands under
// the owner in the manager's stacking: marked, it is asked directly above its owner, and a
// window already above its owner is asked nothing.
TEST_F(X11DialogWindows, ADialogWindowUnderItsOwnerIsAskedAboveIt) {
    if (!x11Ready()) return;
    Hwnd owner = CreateWindowEx(0, kClass, "owner", WS_POPUP, 0, 0, 60, 40, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(owner);
    Backend& backend = *detail::state().backend;
    const auto ownerXw = static_cast<::Window>(backend.desktopWindowId(owner));
    constexpr long kAboveDialog = 4101, kUnderDialog = 4102;
    XSelectInput(probe, DefaultRootWindow(probe), SubstructureNotifyMask);  // the requests to the manager
    const Atom restack = XInternAtom(probe, "_NET_RESTACK_WINDOW", False);

    const ::Window above = processWindow(kAboveDialog), under = processWindow(kUnderDialog);
    listStacking({under, ownerXw, above});
    listClients({ownerXw, above, under});
    backend.dialogOpened(owner, kAboveDialog);
    ASSERT_TRUE(pumpUntil([&] { return transientFor(above) == ownerXw; }));
    backend.dialogOpened(owner, kUnderDialog);
    ASSERT_TRUE(pumpUntil([&] { return transientFor(under) == ownerXw; }));

    // The requests come in the order they were made: the first one is the window's under
    // its owner, none the other's.
    XEvent e{};
    bool asked = false;
    pumpUntil([&] {
        while (!asked && XPending(probe)) {
            XNextEvent(probe, &e);
            asked = e.type == ClientMessage && e.xclient.message_type == restack;
        }
        return asked;
    });
    ASSERT_TRUE(asked) << "the window under its owner was not asked above it";
    EXPECT_EQ(e.xclient.window, under);
    EXPECT_EQ(static_cast<::Window>(e.xclient.data.l[1]), ownerXw);
    EXPECT_EQ(e.xclient.data.l[2], Above);
    backend.dialogClosed(kAboveDialog);
    backend.dialogClosed(kUnderDialog);
    DestroyWindow(owner);
    XSelectInput(probe, DefaultRootWindow(probe), NoEventMask);
    XDeleteProperty(probe, DefaultRootWindow(probe), XInternAtom(probe, "_NET_CLIENT_LIST_STACKING", False));
}

}  // namespace
