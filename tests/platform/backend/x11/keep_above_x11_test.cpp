// A window's EWMH states (always on top, off the task bar) through every way it leaves the
// screen and comes back: withdrawn and shown again (the tray, the mini window), at once or
// once the manager has let it go; shown as an icon from there; minimised and restored; taken
// off the top layer as an icon or while the manager maps it. The probe plays the window
// manager, which keeps each client's _NET_WM_STATE as EWMH managers do: read from the
// property as it takes the window, kept through an icon, changed by requests alone while it
// holds the window, and dropped as the client withdraws it.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/internal.h"
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace platform;

// The probe's connection as a window manager with no frames: it owns WM_S0 and redirects the
// root's children, and handles what is queued when asked to (handlePending), so a test decides
// when the manager takes in what the program did.
class PlayedManager {
public:
    struct Client {
        bool mapped = false;  // in view; else an icon
        std::vector<Atom> states;
    };

    explicit PlayedManager(Display* dpy) : dpy_(dpy) {
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureRedirectMask | SubstructureNotifyMask);
        owner_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(dpy_, atom("WM_S0"), owner_, CurrentTime);
        XSync(dpy_, False);
    }
    // The manager goes with the probe's connection.

    void handlePending() {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            handle(e);
        }
        XSync(dpy_, False);
    }
    // Whether a map of `xw` waits to be taken in.
    bool mapRequested(::Window xw) {
        XSync(dpy_, False);
        struct Look {
            ::Window xw;
            bool seen;
        } look{xw, false};
        XEvent unused;
        XCheckIfEvent(dpy_, &unused, [](Display*, XEvent* e, XPointer arg) -> Bool {
            auto* l = reinterpret_cast<Look*>(arg);
            if (e->type == MapRequest && e->xmaprequest.window == l->xw) l->seen = true;
            return False;
        }, reinterpret_cast<XPointer>(&look));
        return look.seen;
    }
    const Client* held(::Window xw) const {
        auto it = clients_.find(xw);
        return it == clients_.end() ? nullptr : &it->second;
    }
    Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }

private:
    void handle(const XEvent& e) {
        switch (e.type) {
            case MapRequest: take(e.xmaprequest.window); break;
            case ConfigureRequest: {
                const XConfigureRequestEvent& c = e.xconfigurerequest;
                XWindowChanges changes{c.x, c.y, c.width, c.height, c.border_width, c.above, c.detail};
                XConfigureWindow(dpy_, c.window, static_cast<unsigned>(c.value_mask), &changes);
                break;
            }
            case UnmapNotify: {
                // The manager's own unmap of an icon is no withdrawal; the client's (real or
                // synthetic, the two of XWithdrawWindow) is: the window is let go.
                auto own = ownUnmaps_.find(e.xunmap.window);
                if (own != ownUnmaps_.end() && !e.xunmap.send_event) {
                    if (--own->second == 0) ownUnmaps_.erase(own);
                } else if (clients_.erase(e.xunmap.window)) {
                    XDeleteProperty(dpy_, e.xunmap.window, atom("_NET_WM_STATE"));
                    XDeleteProperty(dpy_, e.xunmap.window, atom("WM_STATE"));
                }
                break;
            }
            case ClientMessage: request(e.xclient); break;
            default: break;
        }
    }
    // A map of a window it does not hold takes it with the states of its property and the
    // state its hints ask for; of an icon, restores it.
    void take(::Window xw) {
        auto it = clients_.find(xw);
        if (it == clients_.end()) {
            Client c;
            c.states = atomsOf(xw);
            XWMHints* hints = XGetWMHints(dpy_, xw);
            c.mapped = !(hints && (hints->flags & StateHint) && hints->initial_state == IconicState);
            if (hints) XFree(hints);
            it = clients_.emplace(xw, c).first;
        } else {
            it->second.mapped = true;
        }
        if (it->second.mapped) XMapWindow(dpy_, xw);
        setWmState(xw, it->second.mapped ? NormalState : IconicState);
        writeStates(xw, it->second.states);
    }
    void request(const XClientMessageEvent& m) {
        auto it = clients_.find(m.window);
        if (it == clients_.end()) return;  // a window it does not hold: nothing to act on
        Client& c = it->second;
        if (m.message_type == atom("WM_CHANGE_STATE") && m.data.l[0] == IconicState && c.mapped) {
            c.mapped = false;
            ++ownUnmaps_[m.window];
            XUnmapWindow(dpy_, m.window);
            setWmState(m.window, IconicState);
        } else if (m.message_type == atom("_NET_WM_STATE")) {
            for (long state : {m.data.l[1], m.data.l[2]}) {
                if (!state) continue;
                const auto at = std::find(c.states.begin(), c.states.end(), static_cast<Atom>(state));
                const bool on = m.data.l[0] == 1 || (m.data.l[0] == 2 && at == c.states.end());
                if (at != c.states.end() && !on) c.states.erase(at);
                if (at == c.states.end() && on) c.states.push_back(static_cast<Atom>(state));
            }
            writeStates(m.window, c.states);
        }
    }
    std::vector<Atom> atomsOf(::Window xw) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<Atom> out;
        if (XGetWindowProperty(dpy_, xw, atom("_NET_WM_STATE"), 0, 32, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32)
            for (unsigned long i = 0; i < count; ++i) out.push_back(static_cast<Atom>(reinterpret_cast<long*>(data)[i]));
        if (data) XFree(data);
        return out;
    }
    void writeStates(::Window xw, const std::vector<Atom>& states) {
        XChangeProperty(dpy_, xw, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    }
    void setWmState(::Window xw, long state) {
        const long value[2] = {state, 0};
        XChangeProperty(dpy_, xw, atom("WM_STATE"), atom("WM_STATE"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value), 2);
    }

    Display* dpy_;
    ::Window owner_ = 0;
    std::map<::Window, Client> clients_;
    std::map<::Window, int> ownUnmaps_;  // unmaps of icons it made, still to be heard
};

// What a test does to the window, each followed by what the manager then holds.
enum class Step {
    Hide,             // withdrawn (the tray, the mini window): the manager lets it go
    Show,             // shown again once the manager has let it go
    HideAndShow,      // withdrawn and shown before the manager took in the withdrawal
    Minimise,         // an icon, kept by the manager
    Restore,          // back from the icon
    LeaveTop,         // out of the top layer (a modal dialog over it)
    BackOnTop,        // back in it
    ShowAsManagerMaps,  // shown, and out of the top layer once the manager has it, before
                        // the program heard of the map
};

struct Expected {
    bool held;
    bool mapped;
    bool stateOn;  // the row's state
};

struct Row {
    const char* name;
    DWORD exStyle;
    Atom (*state)(PlayedManager&);  // the state the window carries when shown
    bool shownAtStart;              // else made hidden, never shown before its steps
    std::vector<std::pair<Step, Expected>> steps;
};

Atom above(PlayedManager& m) { return m.atom("_NET_WM_STATE_ABOVE"); }
Atom skipTaskbar(PlayedManager& m) { return m.atom("_NET_WM_STATE_SKIP_TASKBAR"); }

constexpr Expected kGone{false, false, false};
constexpr Expected kShownWithState{true, true, true};
constexpr Expected kIconWithState{true, false, true};

const Row kRows[] = {
    {"withdrawn and shown again, on top", WS_EX_TOPMOST, above, true,
     {{Step::Hide, kGone}, {Step::Show, kShownWithState}, {Step::Hide, kGone}, {Step::Show, kShownWithState}}},
    {"withdrawn and shown again, off the task bar", WS_EX_TOOLWINDOW, skipTaskbar, true,
     {{Step::Hide, kGone}, {Step::Show, kShownWithState}}},
    {"withdrawn and shown before the manager let it go", WS_EX_TOPMOST, above, true, {{Step::HideAndShow, kShownWithState}}},
    {"minimised and restored", WS_EX_TOPMOST, above, true, {{Step::Minimise, kIconWithState}, {Step::Restore, kShownWithState}}},
    {"out of the top layer and back while an icon", WS_EX_TOPMOST, above, true,
     {{Step::LeaveTop, {true, true, false}},
      {Step::Minimise, {true, false, false}},
      {Step::BackOnTop, kIconWithState},
      {Step::Restore, kShownWithState}}},
    {"out of the top layer while the manager maps it", WS_EX_TOPMOST, above, false,
     {{Step::ShowAsManagerMaps, {true, true, false}}, {Step::BackOnTop, kShownWithState}}},
};

class X11KeepAbove : public x11test::ClassSuite {
protected:
    void SetUp() override {
        ClassSuite::SetUp();
        if (x11Ready()) manager = std::make_unique<PlayedManager>(probe);
    }
    void TearDown() override {
        manager.reset();
        ClassSuite::TearDown();
    }

    // Whether the manager comes to hold the window as expected, `state` on or off, and the
    // program to know whether it is in view; the program's messages and the manager's events
    // handled meanwhile.
    bool settles(Hwnd w, ::Window xw, Atom state, Expected expected) {
        return pumpUntil([&] {
            manager->handlePending();
            if (detail::state().backend->showsOnScreen(w) != (expected.held && expected.mapped)) return false;
            const PlayedManager::Client* c = manager->held(xw);
            if (!expected.held) return c == nullptr;
            const bool on = c && std::find(c->states.begin(), c->states.end(), state) != c->states.end();
            return c && c->mapped == expected.mapped && on == expected.stateOn;
        }, 3000);
    }
    // How the manager holds the window, for a report.
    std::string heldAs(::Window xw, Atom state) {
        const PlayedManager::Client* c = manager->held(xw);
        if (!c) return "not held";
        const bool on = std::find(c->states.begin(), c->states.end(), state) != c->states.end();
        return std::string(c->mapped ? "in view" : "an icon") + ", the state " + (on ? "on" : "off");
    }
    // The program's own requests on their way to the server, and the program's messages
    // handled, until `done`, with the manager held.
    bool programUntil(const std::function<bool()>& done) { return pumpUntil(done, 3000); }

    void run(Hwnd w, ::Window xw, Step step) {
        constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
        switch (step) {
            case Step::Hide: ShowWindow(w, SW_HIDE); break;
            case Step::Show: ShowWindow(w, SW_SHOW); break;
            case Step::HideAndShow:
                ShowWindow(w, SW_HIDE);
                ShowWindow(w, SW_SHOW);
                EXPECT_TRUE(programUntil([&] { return manager->mapRequested(xw); })) << "no map asked";
                break;
            case Step::Minimise: ShowWindow(w, SW_MINIMIZE); break;
            case Step::Restore: ShowWindow(w, SW_RESTORE); break;
            case Step::LeaveTop: SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep); break;
            case Step::BackOnTop: SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, kKeep); break;
            case Step::ShowAsManagerMaps:
                ShowWindow(w, SW_SHOW);
                ASSERT_TRUE(programUntil([&] { return manager->mapRequested(xw); })) << "no map asked";
                manager->handlePending();  // mapped: its MapNotify is on its way to the program
                SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
                break;
        }
    }

    std::unique_ptr<PlayedManager> manager;
};

TEST_F(X11KeepAbove, TheWindowsStatesOutliveEveryWayItLeavesTheScreen) {
    if (!x11Ready()) return;
    int n = 0;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string title = "keep-above-" + std::to_string(++n);
        const Hwnd w = CreateWindowEx(row.exStyle, kClass, title.c_str(), WS_POPUP | (row.shownAtStart ? WS_VISIBLE : 0),
                                      20 * n, 20 * n, 160, 120, Hwnd(), 0, Hmodule(), 0);
        const ::Window xw = x11test::windowTitled(probe, title);
        ASSERT_TRUE(xw);
        const Atom state = row.state(*manager);
        if (row.shownAtStart) {
            ASSERT_TRUE(settles(w, xw, state, kShownWithState)) << "not shown with its state";
        }
        int at = 0;
        for (const auto& [step, expected] : row.steps) {
            ++at;
            run(w, xw, step);
            if (HasFatalFailure()) return;
            EXPECT_TRUE(settles(w, xw, state, expected)) << "step " << at << ": " << heldAs(xw, state);
        }
        DestroyWindow(w);
    }
}

}  // namespace
