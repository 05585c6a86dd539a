// The X11 desktop under real window managers, each on its own Xvfb started once for all of
// its tests: under openbox alone and xfwm4 with its compositor, what the window manager does
// by itself (moves, minimising, restoring, activating) must reach the program; under those
// and mutter, kwin and marco with their compositors, owned windows and the shadow keep their
// places, transparent pixels show what lies below, and a window the manager activated brings
// itself back over no window the user went on to meanwhile; trays give the icon its size.
// Screens are saved under artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros (None, Bool...) that its names would trip on.
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace {

using namespace platform;
using sxtest::DesktopSession;
using sxtest::WindowManager;

std::string hex(unsigned long id) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", id);
    return buf;
}

class UnderWindowManager : public ::testing::TestWithParam<WindowManager> {
protected:
    static std::map<std::string, std::unique_ptr<DesktopSession>>& sessions() {
        static std::map<std::string, std::unique_ptr<DesktopSession>> all;
        return all;
    }
    static void TearDownTestSuite() { sessions().clear(); }

    void SetUp() override {
        auto& slot = sessions()[GetParam().name];
        if (!slot) {
            slot = std::make_unique<DesktopSession>();
            if (!slot->start(GetParam())) slot->stop();
        }
        if (!slot->probe()) GTEST_SKIP() << GetParam().name << " cannot run here: " << slot->why();
        desk = slot.get();
        dpy = desk->probe();
        setenv("DISPLAY", desk->display().c_str(), 1);
        ASSERT_TRUE(InitWindowSystem(BackendKind::X11));
        WNDCLASSEX wc;
        wc.lpszClassName = "Desk";
        wc.lpfnWndProc = MakeWndProc([this](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
            heard.push_back({h, m, wp, lp});
            if (m == WM_ACTIVATEAPP && wp && onActivateApp) std::exchange(onActivateApp, nullptr)();
            return DefWindowProc(h, m, wp, lp);
        });
        proc = wc.lpfnWndProc;
        RegisterClassEx(wc);
    }
    void TearDown() override {
        if (!desk) return;
        ShutdownWindowSystem();
        ReleaseCallable(proc);
        XSync(dpy, False);
        // The next test's connection is given the ids this one's windows had, and a window
        // manager acts on a window's id as it lets the window go: openbox moves it back to
        // where it was, takes it out of its frame to there and clears its WM_STATE. Late on a
        // loaded machine, it did so to the next test's new windows.
        EXPECT_TRUE(sxtest::waitWithin([&] { return managerLetGo(); }, std::chrono::seconds(30)))
            << GetParam().name << " still lists windows that went";
    }

    // A layered window of one colour; `pixel` may cut it (alpha 0 for holes).
    Hwnd solid(const char* title, Rect r, std::uint32_t colour, Hwnd owner = Hwnd(),
               std::function<std::uint32_t(int, int)> pixel = nullptr) {
        Hwnd w = CreateWindowEx(WS_EX_LAYERED, "Desk", title, WS_POPUP | WS_VISIBLE, r.left, r.top, r.width(),
                                r.height(), owner, 0, Hmodule(), 0);
        Surface s(r.width(), r.height());
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) s.row(y)[x] = pixel ? pixel(x, y) : colour;
        Point pos{r.left, r.top};
        UpdateLayeredWindowSurface(w, &pos, s, {0, 0}, {r.width(), r.height()}, 255);
        return w;
    }

    // A drop shadow of `owner` (owned, click-through, never active): an 8-pixel band of one
    // colour around `board`, transparent inside.
    Hwnd bandShadow(const char* title, Hwnd owner, Rect board, std::uint32_t colour, bool visible) {
        Hwnd shadow = CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, "Desk", title,
                                     WS_POPUP | WS_DISABLED | (visible ? WS_VISIBLE : 0), board.left - 8,
                                     board.top - 8, board.width() + 16, board.height() + 16, owner, 0, Hmodule(), 0);
        Surface band(board.width() + 16, board.height() + 16);
        for (int y = 0; y < band.height; ++y)
            for (int x = 0; x < band.width; ++x)
                band.row(y)[x] = x < 8 || y < 8 || x >= band.width - 8 || y >= band.height - 8 ? colour : 0u;
        Point pos{board.left - 8, board.top - 8};
        UpdateLayeredWindowSurface(shadow, &pos, band, {0, 0}, {band.width, band.height}, 255);
        return shadow;
    }

    // Handles messages until `found` says yes, for at most `ms` real milliseconds.
    bool pumpUntil(const std::function<bool()>& found, int ms = 5000) {
        return sxtest::waitFor(
            [&] {
                MsgWaitForCondition(found, 0);
                MSG m;
                while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
                    TranslateMessage(&m);
                    DispatchMessage(&m);
                }
                return found();
            },
            ms);
    }

    ::Window client(const char* title) { return x11test::windowTitled(dpy, title); }

    Rect onScreen(::Window xw) { return x11test::onScreen(dpy, xw); }

    // The client is mapped and the window manager has taken it (WM_STATE is set).
    bool managed(::Window xw) { return x11test::wmState(dpy, xw) != -1 && x11test::viewable(dpy, xw); }

    // The windows a property of the root names (the manager's lists of windows).
    std::vector<::Window> rootWindows(const char* property) {
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        std::vector<::Window> named;
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, property, False), 0, 1024, False,
                               XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
            data && format == 32)
            named.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + n);
        if (data) XFree(data);
        return named;
    }

    // The window the manager names active (_NET_ACTIVE_WINDOW); 0 for none.
    ::Window managerActive() {
        const std::vector<::Window> active = rootWindows("_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active.front();
    }

    // `w` is active in the program, its window has the server's keyboard and the manager
    // names it active; `keyboardAt` says where the keyboard is, for a report.
    bool holdsKeyboard(::Window xw, Hwnd w) {
        int revert;
        XGetInputFocus(dpy, &keyboardAt, &revert);
        return keyboardAt == xw && GetActiveWindow() == w && managerActive() == xw;
    }

    // Every window under `from`, frames and what they hold.
    static void allWindows(Display* dpy, ::Window from, std::set<::Window>& into) {
        ::Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, from, &rootReturn, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            into.insert(children[i]);
            allWindows(dpy, children[i], into);
        }
        if (children) XFree(children);
    }

    // The window manager lists no window that is gone from the server: it has let go of
    // every window that went.
    bool managerLetGo() {
        std::set<::Window> existing;
        allWindows(dpy, DefaultRootWindow(dpy), existing);
        const std::vector<::Window> listed = rootWindows("_NET_CLIENT_LIST");
        return std::all_of(listed.begin(), listed.end(), [&](::Window xw) { return existing.count(xw) > 0; });
    }

    ::Window shown(const char* title) {
        ::Window xw = 0;
        EXPECT_TRUE(pumpUntil([&] { return (xw = client(title)) && managed(xw); })) << title << " was not managed";
        return xw;
    }

    const x11test::Heard* last(UINT msg, Hwnd hwnd) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->msg == msg && it->hwnd == hwnd) return &*it;
        return nullptr;
    }

    void click(Point at) {
        desk->run({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }

    bool clickReaches(Hwnd w, Point at, Point client) {
        heard.clear();
        click(at);
        if (!pumpUntil([&] { return last(WM_LBUTTONUP, w) != nullptr; })) return false;
        const x11test::Heard* down = last(WM_LBUTTONDOWN, w);
        return down && GET_X_LPARAM(down->lParam) == client.x && GET_Y_LPARAM(down->lParam) == client.y;
    }

    // A window of another program (the probe's own connection) at a place of its choosing,
    // mapped; it hears its button presses.
    ::Window otherProgramWindow(const char* title, Rect r, unsigned long colour) {
        ::Window other =
            XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), r.left, r.top, static_cast<unsigned>(r.width()),
                                static_cast<unsigned>(r.height()), 0, 0, colour);
        XStoreName(dpy, other, title);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = r.left, hints.y = r.top, hints.width = r.width(), hints.height = r.height();
        XSetWMNormalHints(dpy, other, &hints);
        XSelectInput(dpy, other, ButtonPressMask);
        XMapWindow(dpy, other);
        XSync(dpy, False);
        return other;
    }

    std::string shotName(const char* what) const { return std::string(what) + "-" + GetParam().name; }

    // The root's children, bottom first, as the server stacks them.
    std::vector<::Window> rootChildren() {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<::Window> out;
        if (XQueryTree(dpy, DefaultRootWindow(dpy), &rootReturn, &parent, &children, &count) && children)
            out.assign(children, children + count);
        if (children) XFree(children);
        return out;
    }
    // The root's child that holds `xw`: the manager's frame, or the window itself.
    ::Window topOf(::Window xw) {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        for (int depth = 0; depth < 8 && xw; ++depth) {
            if (!XQueryTree(dpy, xw, &rootReturn, &parent, &children, &count)) return 0;
            if (children) XFree(children);
            if (parent == rootReturn) return xw;
            xw = parent;
        }
        return 0;
    }
    // Where the server stacks these windows (by their root children), top first, for a report.
    std::string stackOf(const std::vector<std::pair<const char*, ::Window>>& named) {
        const std::vector<::Window> stack = rootChildren();
        std::string out = "stacked top first:";
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            for (const auto& [name, xw] : named)
                if (xw && topOf(xw) == *it)
                    out += std::string(" ") + name + (x11test::viewable(dpy, xw) ? "" : " (hidden)");
        return out;
    }
    // Whether the server stacks `upper`'s root child directly above `lower`'s (`directly`) or
    // anywhere above it.
    bool stackedOver(::Window upper, ::Window lower, bool directly) {
        const std::vector<::Window> stack = rootChildren();
        const auto up = std::find(stack.begin(), stack.end(), topOf(upper));
        const auto low = std::find(stack.begin(), stack.end(), topOf(lower));
        if (up == stack.end() || low == stack.end()) return false;
        return directly ? up == low + 1 : up > low;
    }

    DesktopSession* desk = nullptr;
    Display* dpy = nullptr;
    WNDPROC proc = 0;
    std::vector<x11test::Heard> heard;
    ::Window keyboardAt = 0;
    // What the user does the moment the program takes in that it is active again.
    std::function<void()> onActivateApp;
};

TEST_P(UnderWindowManager, PlacementIsKeptAndWindowManagerMovesReachTheProgram) {
    Hwnd w = solid("wm-move", {123, 145, 323, 295}, 0xFFCC2020u);
    ::Window xw = shown("wm-move");
    ASSERT_TRUE(xw);
    // Placed where the program asked, not where the window manager would have put it.
    EXPECT_TRUE(pumpUntil([&] { return onScreen(xw) == Rect{123, 145, 323, 295}; }));
    ASSERT_EQ(desk->run({"wmctrl", "-i", "-r", hex(xw), "-e", "0,400,300,-1,-1"}).status, 0);
    Rect now;
    ASSERT_TRUE(pumpUntil([&] {
        now = onScreen(xw);
        Rect ours;
        GetWindowRect(w, &ours);
        return now.left != 123 && ours == now;
    })) << "the program's rectangle did not follow";
    const x11test::Heard* move = last(WM_MOVE, w);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(GET_X_LPARAM(move->lParam), now.left);
    EXPECT_EQ(GET_Y_LPARAM(move->lParam), now.top);
    sxtest::saveScreenshot(dpy, shotName("moved"));
    // A click where the window now is reaches it.
    EXPECT_TRUE(clickReaches(w, {now.left + 10, now.top + 12}, {10, 12}));
}

TEST_P(UnderWindowManager, MinimiseAndRestoreByTheWindowManager) {
    Hwnd w = solid("wm-iconic", {200, 200, 360, 320}, 0xFF2020CCu);
    ::Window xw = shown("wm-iconic");
    ASSERT_TRUE(xw);
    ASSERT_EQ(desk->run({"xdotool", "windowminimize", std::to_string(xw)}).status, 0);
    ASSERT_TRUE(pumpUntil([&] { return IsIconic(w) != 0; })) << "minimised by the window manager";
    ASSERT_NE(last(WM_SIZE, w), nullptr);
    EXPECT_EQ(last(WM_SIZE, w)->wParam, SIZE_MINIMIZED);
    ASSERT_EQ(desk->run({"wmctrl", "-i", "-a", hex(xw)}).status, 0);
    ASSERT_TRUE(pumpUntil([&] { return !IsIconic(w) && GetActiveWindow() == w && managed(xw); }))
        << "restored by the window manager";
    EXPECT_EQ(last(WM_SIZE, w)->wParam, SIZE_RESTORED);
    EXPECT_TRUE(clickReaches(w, {210, 215}, {10, 15}));
}

TEST_P(UnderWindowManager, ActivationByTheWindowManagerTakesTheKeyboard) {
    Hwnd a = solid("wm-a", {50, 400, 200, 500}, 0xFF20CC20u);
    Hwnd b = solid("wm-b", {300, 400, 450, 500}, 0xFFCCCC20u);
    ::Window xa = shown("wm-a"), xb = shown("wm-b");
    ASSERT_TRUE(xa && xb);
    // The manager gives each new window the keyboard as it takes it, b (shown last) the
    // latest, and the program follows; a window is managed before that. While the program
    // has followed the manager to a and not yet to b, activating a finds it active already
    // and asks for nothing, and the keyboard goes on to b after it.
    ASSERT_TRUE(pumpUntil([&] { return holdsKeyboard(xb, b); })) << "the window shown last; focus " << hex(keyboardAt);
    SetForegroundWindow(a);
    ASSERT_TRUE(pumpUntil([&] { return holdsKeyboard(xa, a); })) << "activated by the program; focus " << hex(keyboardAt);
    heard.clear();
    ASSERT_EQ(desk->run({"wmctrl", "-i", "-a", hex(xb)}).status, 0);
    ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == b; })) << "activated by the window manager";
    ASSERT_NE(last(WM_ACTIVATE, b), nullptr);
    EXPECT_EQ(LOWORD(last(WM_ACTIVATE, b)->wParam), WA_ACTIVE);
    heard.clear();
    desk->run({"xdotool", "key", "x"});
    ASSERT_TRUE(pumpUntil([&] {
        return std::any_of(heard.begin(), heard.end(), [](auto& h) { return h.msg == WM_KEYDOWN; });
    }));
    for (const auto& h : heard) {
        if (h.msg == WM_KEYDOWN) {
            EXPECT_EQ(h.hwnd, b) << "a key went to the window active before";
        }
    }
}

// An owned tool window activated by a click or by the window manager keeps the keyboard:
// the restacking that follows the activation gives it neither to the owner nor elsewhere.
// The other window active before is the owner's too: a window manager may hide an owned tool
// window while a window that is not of its owner's family is active (kwin hides such
// utility windows, as palettes of a program in the background), and a click cannot reach
// it then.
TEST_P(UnderWindowManager, AnActivatedOwnedToolWindowKeepsTheKeyboard) {
    Hwnd owner = solid("wm-tool-owner", {40, 60, 340, 300}, 0xFF20CC20u);
    Hwnd tool = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, "Desk", "wm-tool-owned", WS_POPUP | WS_VISIBLE, 380,
                               60, 160, 120, owner, 0, Hmodule(), 0);
    Surface face(160, 120);
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) face.row(y)[x] = 0xFF2020CCu;
    Point pos{380, 60};
    UpdateLayeredWindowSurface(tool, &pos, face, {0, 0}, {160, 120}, 255);
    Hwnd other = solid("wm-tool-other", {40, 340, 340, 460}, 0xFFCCCC20u, owner);
    ::Window xo = shown("wm-tool-owner"), xt = shown("wm-tool-owned"), xu = shown("wm-tool-other");
    ASSERT_TRUE(xo && xt && xu);
    struct Activation {
        const char* name;
        std::function<void()> run;
    };
    const Activation activations[] = {
        {"a click", [&] { click({400, 80}); }},
        {"the window manager", [&] { desk->run({"wmctrl", "-i", "-a", hex(xt)}); }},
    };
    for (const Activation& activation : activations) {
        // Another window first, above the pair, then the owned window by the activation
        // under test: the program restacks all three. The other window holds the keyboard,
        // at the manager too, before: an activation of it still on its way (the program's
        // own, as it heard of its map) would come after the one under test.
        bool otherActive = false;
        for (int attempt = 0; attempt < 3 && !otherActive; ++attempt) {
            desk->run({"wmctrl", "-i", "-a", hex(xu)});
            otherActive = pumpUntil([&] { return holdsKeyboard(xu, other); });
        }
        ASSERT_TRUE(otherActive) << activation.name << "; focus " << hex(keyboardAt);
        activation.run();
        ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == tool; })) << "activated by " << activation.name;
        // Keys typed over the next moments all reach the owned window.
        heard.clear();
        desk->run({"xdotool", "key", "--delay", "15", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
        auto keys = [&] {
            return std::count_if(heard.begin(), heard.end(), [](auto& h) { return h.msg == WM_KEYDOWN; });
        };
        pumpUntil([&] { return keys() >= 10; });
        int toTool = 0, elsewhere = 0;
        for (const auto& h : heard)
            if (h.msg == WM_KEYDOWN) ++(h.hwnd == tool ? toTool : elsewhere);
        EXPECT_EQ(toTool, 10) << "after " << activation.name << ", " << elsewhere << " keys went elsewhere";
    }
    sxtest::saveScreenshot(dpy, shotName("owned-tool-active"));
}

// The stacking, the shadow and what transparent pixels let through, also under the window
// managers of the common desktops with their compositors.
class StackingUnderWindowManager : public UnderWindowManager {};

TEST_P(StackingUnderWindowManager, OwnedWindowIsTransientAndStaysAboveItsOwner) {
    Hwnd owner = solid("wm-owner", {520, 80, 820, 380}, 0xFF20CC20u);
    Hwnd owned = solid("wm-owned", {600, 160, 720, 280}, 0xFF2020CCu, owner);
    ::Window xo = shown("wm-owner"), xp = shown("wm-owned");
    ASSERT_TRUE(xo && xp);
    ::Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(dpy, xp, &transientFor));
    EXPECT_EQ(transientFor, xo);
    // The owner activated by the window manager, and again by the program. Where the manager
    // gave the owned window the keyboard as it showed, the owned window takes the manager's
    // activation of its owner, as Windows hands it to a window's last active popup.
    // Under load a window manager may pass over one request; it is asked again then.
    bool active = false;
    for (int attempt = 0; attempt < 3 && !active; ++attempt) {
        desk->run({"wmctrl", "-i", "-a", hex(xo)});
        active = pumpUntil([&] { return GetActiveWindow() == owner || GetActiveWindow() == owned; });
    }
    ASSERT_TRUE(active);
    SetForegroundWindow(owner);
    EXPECT_TRUE(pumpUntil([&] { return x11test::pixelAt(dpy, 660, 220) == 0x2020CCu; }))
        << "the owner covers its owned window";
    sxtest::saveScreenshot(dpy, shotName("owned-above"));
    EXPECT_TRUE(clickReaches(owned, {610, 170}, {10, 10}));
}

TEST_P(StackingUnderWindowManager, TransparentPixelsShowWhatIsBelowAndLetClicksThrough) {
    Hwnd below = solid("wm-below", {100, 520, 400, 700}, 0xFF20CC20u);
    // Left half of the upper window fully transparent, right half opaque red.
    Hwnd holes =
        solid("wm-holes", {150, 560, 350, 660}, 0, Hwnd(), [](int x, int) { return x < 100 ? 0u : 0xFFCC2020u; });
    shown("wm-below");
    shown("wm-holes");
    // A window manager may map a new window under the active one (focus-stealing rules):
    // the window with the holes is put on top explicitly.
    SetWindowPos(holes, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(pumpUntil([&] {
        return x11test::pixelAt(dpy, 170, 600) == 0x20CC20u && x11test::pixelAt(dpy, 300, 600) == 0xCC2020u;
    })) << "transparent pixels show " << hex(x11test::pixelAt(dpy, 170, 600));
    sxtest::saveScreenshot(dpy, shotName("transparent"));
    // A click on an opaque pixel reaches the window with the holes, and one on a fully
    // transparent pixel the window below (which a click activates and raises: it goes last).
    EXPECT_TRUE(clickReaches(holes, {300, 600}, {150, 40})) << "on the opaque half";
    EXPECT_TRUE(clickReaches(below, {170, 600}, {70, 80})) << "through the transparent half";
}

// Clicks through fully transparent pixels reach another program's window below as well (the
// window system cannot pass them on by itself there): here one of the probe's own.
TEST_P(StackingUnderWindowManager, AClickOnATransparentPixelReachesAnotherProgramsWindow) {
    ::Window other = otherProgramWindow("wm-other-program", {600, 420, 900, 620}, 0x20CC20);
    ASSERT_TRUE(pumpUntil([&] { return managed(other); }));
    // Opaque when the window manager takes it; the holes come with a later picture.
    Hwnd holes = solid("wm-holes-over", {650, 460, 850, 560}, 0xFFCC2020u);
    ::Window xh = shown("wm-holes-over");
    ASSERT_TRUE(xh);
    Surface face(200, 100);
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x) face.row(y)[x] = x < 100 ? 0u : 0xFFCC2020u;
    Point pos{650, 460};
    UpdateLayeredWindowSurface(holes, &pos, face, {0, 0}, {200, 100}, 255);
    desk->run({"wmctrl", "-i", "-a", hex(xh)});
    ASSERT_TRUE(pumpUntil([&] {
        return GetActiveWindow() == holes && x11test::pixelAt(dpy, 800, 500) == 0xCC2020u &&
               x11test::pixelAt(dpy, 670, 500) == 0x20CC20u;
    })) << "the window with the holes is not shown above the other program's";
    sxtest::saveScreenshot(dpy, shotName("holes-over-other"));
    click({670, 500});
    XEvent e{};
    bool reached = false;  // taking the event from the queue is once only
    pumpUntil([&] { return reached = reached || XCheckTypedWindowEvent(dpy, other, ButtonPress, &e); });
    EXPECT_TRUE(reached) << "the click stopped at the transparent pixel";
    if (reached) {
        EXPECT_EQ(e.xbutton.x_root, 670);
        EXPECT_EQ(e.xbutton.y_root, 500);
    }
    XDestroyWindow(dpy, other);
    XSync(dpy, False);
}

// A window that is not layered is opaque whatever alpha its pixels carry: a compositor shows
// their colour, not what lies below.
TEST_P(StackingUnderWindowManager, AWindowThatIsNotLayeredHidesWhatIsBelow) {
    solid("wm-under-plain", {500, 520, 800, 700}, 0xFF20CC20u);
    shown("wm-under-plain");
    Hwnd plain = CreateWindowEx(0, "Desk", "wm-plain", WS_POPUP | WS_VISIBLE, 550, 560, 200, 100, Hwnd(), 0,
                                Hmodule(), 0);
    shown("wm-plain");
    SetWindowPos(plain, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Left half fully transparent black, right half a half-transparent premultiplied red.
    Surface drawn(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) drawn.row(y)[x] = 0x80660000u;
    Hdc source = CreateSurfaceDC(&drawn, {0, 0}, {0, 0, 200, 100});
    Hdc dc = GetDC(plain);
    BitBlt(dc, 0, 0, 200, 100, source, 0, 0, SRCCOPY);
    ReleaseDC(plain, dc);
    DeleteDC(source);
    EXPECT_TRUE(pumpUntil([&] {
        return x11test::pixelAt(dpy, 570, 600) == 0x000000u && x11test::pixelAt(dpy, 700, 600) == 0x660000u;
    })) << "shows " << hex(x11test::pixelAt(dpy, 570, 600)) << " and " << hex(x11test::pixelAt(dpy, 700, 600));
    sxtest::saveScreenshot(dpy, shotName("plain-opaque"));
}

// A shadow made hidden is left alone while the windows are restacked, and goes directly below
// its owner when it shows: another window of ours above the owner covers its band. The server's
// stack is the program's part; the screen shows it once the compositor has drawn it, which a
// loaded one does seconds later (marco's, on a machine still building): both are waited for.
TEST_P(StackingUnderWindowManager, AShadowShownLaterGoesDirectlyBelowItsOwner) {
    constexpr std::uint32_t kBand = 0xFF8010C0u;
    const Rect board{560, 440, 760, 600};
    Hwnd owner = solid("wm-late-owner", board, 0xFFCCCC20u);
    const ::Window xo = shown("wm-late-owner");
    Hwnd cover = solid("wm-late-cover", {740, 500, 900, 620}, 0xFF20CC20u);
    const ::Window xc = shown("wm-late-cover");
    // Shown later and made active, the cover stands over the owner once the manager is done.
    ASSERT_TRUE(pumpUntil([&] { return stackedOver(xc, xo, false); }, 30000))
        << stackOf({{"cover", xc}, {"owner", xo}});
    Hwnd shadow = bandShadow("wm-late-shadow", owner, board, kBand, false);
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(shadow, SW_SHOWNOACTIVATE);
    const ::Window xs = client("wm-late-shadow");
    const auto stack = [&] { return stackOf({{"cover", xc}, {"owner", xo}, {"shadow", xs}}); };
    // mutter's and kwin's compositors draw it over every managed window wherever it stands:
    // there its shape leaves out what the cover covers instead.
    const std::string manager = GetParam().name;
    const bool stacksShadow = manager != "mutter" && manager != "kwin";
    EXPECT_TRUE(pumpUntil([&] { return x11test::viewable(dpy, xs) && (!stacksShadow || stackedOver(xo, xs, true)); },
                          30000))
        << "the shadow is not directly below its owner; " << stack();
    const Point open{board.left - 4, 520}, covered{board.right + 4, 540};
    EXPECT_TRUE(pumpUntil([&] {
        return x11test::pixelAt(dpy, open.x, open.y) == (kBand & 0xFFFFFF) &&
               x11test::pixelAt(dpy, covered.x, covered.y) == 0x20CC20u;
    }, 30000)) << "the band shows " << hex(x11test::pixelAt(dpy, open.x, open.y)) << ", over the cover "
               << hex(x11test::pixelAt(dpy, covered.x, covered.y)) << "; " << stack();
    sxtest::saveScreenshot(dpy, shotName("shadow-shown-later"));
    DestroyWindow(shadow);
    DestroyWindow(cover);
    DestroyWindow(owner);
}

// A drop shadow (an owned, click-through window that never activates) is stacked with its
// owner: another program's window across the owner's edge hides the band while it is above
// the owner, and the band shows over it once the owner is raised again. Under a compositor
// the screen shows it so too when the shadow had to go down past the other window.
TEST_P(StackingUnderWindowManager, AShadowStaysDirectlyBelowItsOwner) {
    constexpr std::uint32_t kBand = 0xFF8010C0u;
    const Rect board{560, 440, 860, 640};
    Hwnd owner = solid("wm-shadowed", board, 0xFFCCCC20u);
    bandShadow("wm-shadow", owner, board, kBand, true);
    ::Window xo = shown("wm-shadowed");
    ASSERT_TRUE(xo);
    const Point overlap{864, 550}, open{board.left - 4, 540};
    ASSERT_TRUE(pumpUntil([&] { return x11test::pixelAt(dpy, open.x, open.y) == (kBand & 0xFFFFFF); }));
    // Another program's window across the board's right edge and its band. The program reads
    // no event until that window shows, as on a busy machine: the window manager restacks the
    // frames (xfwm4 leaves the shadow above both for a moment) and the compositor shows the new
    // window before the program puts the shadow back below its board.
    ::Window other = otherProgramWindow("wm-shadow-other", {830, 500, 1000, 600}, 0x20CC20);
    // A loaded machine's window manager and compositor may take seconds to show it.
    ASSERT_TRUE(sxtest::waitFor(
        [&] { return managed(other) && x11test::pixelAt(dpy, 950, 580) == 0x20CC20u; }, 30000));
    auto showsAfter = [&](::Window raised, unsigned long colour, const char* shot) {
        desk->run({"wmctrl", "-i", "-a", hex(raised)});
        const bool shows = pumpUntil([&] {
            return x11test::pixelAt(dpy, overlap.x, overlap.y) == colour &&
                   x11test::pixelAt(dpy, open.x, open.y) == (kBand & 0xFFFFFF);
        });
        sxtest::saveScreenshot(dpy, shotName(shot));
        return shows;
    };
    EXPECT_TRUE(showsAfter(other, 0x20CC20u, "shadow-under-other"))
        << "the band over the other window shows " << hex(x11test::pixelAt(dpy, overlap.x, overlap.y));
    EXPECT_TRUE(showsAfter(xo, kBand & 0xFFFFFF, "shadow-over-other"))
        << "with the board raised, the band shows " << hex(x11test::pixelAt(dpy, overlap.x, overlap.y));
    EXPECT_TRUE(showsAfter(other, 0x20CC20u, "shadow-under-other-again"))
        << "the band over the other window shows " << hex(x11test::pixelAt(dpy, overlap.x, overlap.y));
    XDestroyWindow(dpy, other);
    XSync(dpy, False);
}

// The window manager activates the board, and the user goes on to another program's window
// across the board's edge while the program is still taking that in (a loaded machine holds
// it there): that window stays over the board and keeps the keyboard once the program has
// taken in both.
TEST_P(StackingUnderWindowManager, AnActivationTakenInLateLeavesAnotherProgramsWindowOnTop) {
    constexpr std::uint32_t kBoard = 0xFFCCCC20u;
    const Rect board{560, 440, 860, 640};
    const Point overlap{850, 550};
    const Hwnd w = solid("wm-activated-late", board, kBoard);
    const ::Window xw = shown("wm-activated-late");
    ASSERT_TRUE(xw);
    const ::Window other = otherProgramWindow("wm-late-other", {800, 500, 1000, 600}, 0x20CC20);
    ASSERT_TRUE(sxtest::waitFor([&] { return managed(other); }, 30000));
    const auto otherOnTop = [&] {
        int revert;
        XGetInputFocus(dpy, &keyboardAt, &revert);
        return keyboardAt == other && managerActive() == other && x11test::pixelAt(dpy, overlap.x, overlap.y) == 0x20CC20u;
    };
    desk->run({"wmctrl", "-i", "-a", hex(other)});
    ASSERT_TRUE(pumpUntil([&] { return otherOnTop() && GetActiveWindow() != w; }, 30000))
        << "the other program's window never came over the board with the keyboard; focus " << hex(keyboardAt);

    // The board activated; as the program takes that in, the user goes on to the other window,
    // and the manager has raised it and given it the keyboard before the program goes on.
    bool wentOn = false;
    onActivateApp = [&] {
        desk->run({"wmctrl", "-i", "-a", hex(other)});
        wentOn = sxtest::waitFor(otherOnTop, 30000);
    };
    desk->run({"wmctrl", "-i", "-a", hex(xw)});
    ASSERT_TRUE(pumpUntil([&] { return !onActivateApp; }, 30000)) << "the program never took in the activation";
    ASSERT_TRUE(wentOn) << "the other window never came up again; focus " << hex(keyboardAt);
    // The program has taken in the keyboard's going, and the manager all it was asked before:
    // the keyboard and the manager's word stay with the other window, and the screen shows it
    // over the board once the manager's compositor has drawn what it stacked (marco's draws
    // the board's new picture in the old order for a moment on a loaded machine).
    EXPECT_TRUE(pumpUntil([&] { return GetActiveWindow() != w; })) << "the program never saw the keyboard go";
    ASSERT_TRUE(desk->managerCaughtUp(other)) << GetParam().name << " never answered";
    EXPECT_TRUE(pumpUntil(otherOnTop)) << "the board came back: focus " << hex(keyboardAt) << ", the screen shows "
                              << hex(x11test::pixelAt(dpy, overlap.x, overlap.y)) << " where the windows meet";
    sxtest::saveScreenshot(dpy, shotName("activated-late"));
    XDestroyWindow(dpy, other);
    XSync(dpy, False);
}

TEST_P(UnderWindowManager, TopLevelsCarryClassAndWindowTypes) {
    Hwnd main = CreateWindowEx(0, "Desk", "wm-main", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    CreateWindowEx(0, "Desk", "wm-dialog", WS_POPUP, 0, 0, 50, 50, main, 0, Hmodule(), 0);
    CreateWindowEx(WS_EX_TOOLWINDOW, "Desk", "wm-tool", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    CreateWindowEx(WS_EX_TOOLWINDOW, "Desk", "wm-owned-tool", WS_POPUP, 0, 0, 50, 50, main, 0, Hmodule(), 0);
    CreateWindowEx(WS_EX_NOACTIVATE, "Desk", "wm-menu", WS_POPUP, 0, 0, 50, 50, main, 0, Hmodule(), 0);
    CreateWindowEx(0, TOOLTIPS_CLASS, "wm-tip", WS_POPUP, 0, 0, 50, 50, main, 0, Hmodule(), 0);
    struct Row {
        const char* title;
        const char* type;
    };
    const Row rows[] = {
        {"wm-main", "_NET_WM_WINDOW_TYPE_NORMAL"},   {"wm-dialog", "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"wm-tool", "_NET_WM_WINDOW_TYPE_UTILITY"},  {"wm-owned-tool", "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"wm-menu", "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
        {"wm-tip", "_NET_WM_WINDOW_TYPE_TOOLTIP"},
    };
    pumpUntil([] { return false; }, 100);
    for (const Row& row : rows) {
        ::Window xw = client(row.title);
        ASSERT_TRUE(xw) << row.title;
        std::string props = desk->run({"xprop", "-id", hex(xw), "WM_CLASS", "_NET_WM_WINDOW_TYPE"}).out;
        EXPECT_NE(props.find("WM_CLASS(STRING) = \"sonivex\", \"Sonivex\""), std::string::npos) << row.title << props;
        EXPECT_NE(props.find(std::string("= ") + row.type + "\n"), std::string::npos) << row.title << props;
    }
}

TEST_P(UnderWindowManager, TrayerGivesTheIconItsSizeAndItDrawsThere) {
    if (!sxtest::installed("trayer")) GTEST_SKIP() << "trayer is not installed";
    sxtest::Background trayer;
    ASSERT_TRUE(trayer.start(desk->display(),
                             {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                              "--expand", "false", "--transparent", "false", "--SetDockType", "true"},
                             desk->home()));
    Atom traySelection = XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False);
    if (!sxtest::waitFor([&] { return XGetSelectionOwner(dpy, traySelection) != 0; }, 10000))
        GTEST_SKIP() << "trayer did not start a tray here";
    Hwnd main = CreateWindowEx(0, "Desk", "wm-tray-owner", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(TraySetIcon(main, WM_USER + 9, x11test::redBmp(), "wm-tray"));
    ::Window icon = 0;
    Rect at;
    ASSERT_TRUE(pumpUntil([&] {
        icon = client("wm-tray");
        XWindowAttributes attrs{};
        if (!icon || !XGetWindowAttributes(dpy, icon, &attrs) || attrs.map_state != IsViewable) return false;
        at = onScreen(icon);
        return at.width() > 1 && x11test::pixelAt(dpy, at.left + at.width() / 2, at.top + at.height() / 2) == 0xFF0000u;
    }, 10000)) << "icon " << at.width() << "x" << at.height();
    EXPECT_GE(at.width(), 16);
    EXPECT_GE(at.height(), 16);
    sxtest::saveScreenshot(dpy, shotName("tray"));
    TrayRemoveIcon(main);
    trayer.stop();
}

const auto kManagerName = [](const auto& info) { return std::string(info.param.name); };
// What the window manager does by itself (moves, minimising, activating), the tray and the
// windows' types: under openbox and xfwm4.
INSTANTIATE_TEST_SUITE_P(Desktops, UnderWindowManager,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4()), kManagerName);
INSTANTIATE_TEST_SUITE_P(Desktops, StackingUnderWindowManager, ::testing::ValuesIn(sxtest::desktops::common()),
                         kManagerName);

}  // namespace
