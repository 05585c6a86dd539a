// Another program's dialog over the window it is for, under a private Xvfb where the test
// plays the window manager (it keeps the root's _NET_CLIENT_LIST): while a dialog's process
// runs, each managed window of that process (by _NET_WM_PID) becomes transient for the
// owner, whether it was listed before the dialog was told or comes later; the windows of
// other processes, a window that is already transient for another, and the process's
// windows after its dialog closed are left as they are. A window of a dialog is placed inside
// the root's _NET_WORKAREA, where the test plays a manager that frames its windows.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/internal.h"
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <utility>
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

    // The frame round a client, as i3 draws it (_NET_FRAME_EXTENTS: left, right, top, bottom).
    static constexpr long kFrameExtents[4] = {2, 2, 18, 2};
    static Rect frameOf(Rect client) {
        return {client.left - static_cast<int>(kFrameExtents[0]), client.top - static_cast<int>(kFrameExtents[2]),
                client.right + static_cast<int>(kFrameExtents[1]), client.bottom + static_cast<int>(kFrameExtents[3])};
    }
    // A window of process `pid` framed at `at` (the client's place, root coordinates), as a
    // framing manager holds it: the client inside a frame window of its own.
    std::pair<::Window, ::Window> framedProcessWindow(long pid, Rect at) {
        const ::Window frame = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
        const ::Window client = XCreateSimpleWindow(probe, frame, at.left - frameOf(at).left, at.top - frameOf(at).top,
                                                    at.width(), at.height(), 0, 0, 0);
        XChangeProperty(probe, client, XInternAtom(probe, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XChangeProperty(probe, client, XInternAtom(probe, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(kFrameExtents), 4);
        placeFramed(frame, client, at);
        return {frame, client};
    }
    // The manager puts the framed client at `at` and tells the client so in root coordinates,
    // as ICCCM has it: a move of the frame alone brings the client no news of the server's.
    void placeFramed(::Window frame, ::Window client, Rect at) {
        const Rect framed = frameOf(at);
        XMoveResizeWindow(probe, frame, framed.left, framed.top, framed.width(), framed.height());
        XResizeWindow(probe, client, at.width(), at.height());
        XEvent told{};
        told.xconfigure = {ConfigureNotify, 0, True, probe, client, client, at.left, at.top, at.width(),
                           at.height(), 0, None, False};
        XSendEvent(probe, client, False, StructureNotifyMask, &told);
        XSync(probe, False);
    }
    // The client places the program asked the manager for `client` (_NET_MOVERESIZE_WINDOW, seen
    // on the root) until it has handled all the news that came before: the manager then closes a
    // window of ours, whose end the program, handling its news in order, comes to after any
    // request they made.
    std::vector<Rect> askedUntilSettled(::Window client) {
        const Atom moveResize = XInternAtom(probe, "_NET_MOVERESIZE_WINDOW", False);
        Hwnd marker = CreateWindowEx(0, kClass, "marker", WS_POPUP, 0, 0, 10, 10, Hwnd(), 0, Hmodule(), 0);
        const auto markerXw = static_cast<::Window>(detail::state().backend->desktopWindowId(marker));
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = markerXw;
        close.xclient.message_type = XInternAtom(probe, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(probe, "WM_DELETE_WINDOW", False));
        XSendEvent(probe, markerXw, False, NoEventMask, &close);
        XFlush(probe);
        std::vector<Rect> asked;
        bool closed = false;
        pumpUntil([&] {
            XEvent e{};
            while (!closed && XPending(probe)) {
                XNextEvent(probe, &e);
                const long* l = e.xclient.data.l;
                if (e.type == ClientMessage && e.xclient.message_type == moveResize && e.xclient.window == client)
                    asked.push_back({static_cast<int>(l[1]), static_cast<int>(l[2]), static_cast<int>(l[1] + l[3]),
                                     static_cast<int>(l[2] + l[4])});
                closed = e.type == DestroyNotify && e.xdestroywindow.window == markerXw;
            }
            return closed;
        });
        EXPECT_TRUE(closed) << "the program did not close the window the manager closed";
        return asked;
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

// GTK's file chooser and the program's fits of it went back and forth under i3 on a loaded
// machine, and once ended with the chooser at the fitted size but its client where its frame
// was to go: the frame stood partly above and left of the screen. A window that fits the work
// area but whose frame stands partly outside is asked back in while the manager has still to
// put it where the program asked, a few times at most; once it stood there, it stays where the
// user drags it.
TEST_F(X11DialogWindows, AFittedDialogWindowLeftOutOfTheWorkAreaIsAskedBackIn) {
    if (!x11Ready()) return;
    Hwnd owner = CreateWindowEx(0, kClass, "owner", WS_POPUP, 0, 0, 60, 40, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(owner);
    Backend& backend = *detail::state().backend;
    const ::Window root = DefaultRootWindow(probe);
    const Rect area{20, 10, 420, 310};
    const long workArea[4] = {area.left, area.top, area.width(), area.height()};
    XChangeProperty(probe, root, XInternAtom(probe, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(workArea), 4);
    XSelectInput(probe, root, SubstructureNotifyMask);  // the requests to the manager
    constexpr int kMostAsksBack = 3;                    // as the program bounds them
    // The ids of the windows listed before go to new windows: none is listed, and the program
    // has had the news while no dialog is up.
    listClients({});
    askedUntilSettled(None);

    // How the manager answers a request: where asked; with the client where its frame was
    // asked (i3's slip); so, and the dialog then sizes itself a pixel narrower.
    enum class Answer { AtAsked, ClientAtFramePlace, ClientAtFramePlaceAndNarrower };
    struct Row {
        const char* name;
        Answer first, then;
        int asks;
    };
    const Row rows[] = {
        {"answered where asked", Answer::AtAsked, Answer::AtAsked, 1},
        {"answered once with the client where its frame was asked", Answer::ClientAtFramePlace, Answer::AtAsked, 2},
        {"answered so every time, the dialog sizing itself anew", Answer::ClientAtFramePlaceAndNarrower,
         Answer::ClientAtFramePlaceAndNarrower, 1 + kMostAsksBack},
    };
    long pid = 4200;
    for (const Row& row : rows) {
        Rect shown{2, 18, 502, 418};  // larger than the area: the program fits it first
        const auto [frame, client] = framedProcessWindow(++pid, shown);
        const auto narrower = [&, client = client] {
            XResizeWindow(probe, client, --shown.right - shown.left, shown.height());
            XSync(probe, False);
        };
        backend.dialogOpened(owner, pid);
        listClients({client});
        std::vector<Rect> asks;
        for (int answered = 0; answered < kMostAsksBack + 4; ++answered) {  // more than a bounded program asks
            const std::vector<Rect> came = askedUntilSettled(client);
            if (came.empty()) break;
            asks.insert(asks.end(), came.begin(), came.end());
            const Answer answer = answered == 0 ? row.first : row.then;
            shown = came.back();
            if (answer != Answer::AtAsked) {
                const Rect framed = frameOf(shown);
                shown = {framed.left, framed.top, framed.left + shown.width(), framed.top + shown.height()};
            }
            placeFramed(frame, client, shown);
            if (answer == Answer::ClientAtFramePlaceAndNarrower) narrower();
        }
        // The user drags the dialog partly above and left of the area, and it sizes itself anew.
        shown = {area.left - 30, area.top - 20, area.left - 30 + shown.width(), area.top - 20 + shown.height()};
        placeFramed(frame, client, shown);
        narrower();
        const std::vector<Rect> afterDrag = askedUntilSettled(client);
        asks.insert(asks.end(), afterDrag.begin(), afterDrag.end());

        EXPECT_EQ(asks.size(), static_cast<std::size_t>(row.asks)) << row.name;
        for (std::size_t i = 0; i < asks.size(); ++i) {
            const Rect framed = frameOf(asks[i]);
            EXPECT_TRUE(framed.left >= area.left && framed.top >= area.top && framed.right <= area.right &&
                        framed.bottom <= area.bottom)
                << row.name << ": request " << i << " leaves the frame out of the area";
        }
        backend.dialogClosed(pid);
        XDestroyWindow(probe, frame);
    }
    DestroyWindow(owner);
    XSelectInput(probe, root, NoEventMask);
    XDeleteProperty(probe, root, XInternAtom(probe, "_NET_WORKAREA", False));
}

}  // namespace
