// Smoke test of the X11 desktop under an Xvfb that the test starts itself: presented pixels
// reach the screen, an XTest click reaches the right window at the right point, an XTest
// key press reaches the hotkey facility (also with NumLock on), typed characters arrive in
// GBK, the program's own cursors and icons are what the server shows.
#include <gtest/gtest.h>

// The window system first: the X headers define macros (None, Bool...) that its names would trip on.
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "support/WaitFor.h"
#include "support/Xvfb.h"
#include "support/XdndSource.h"

#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/X11InputMethod.h"
#include "platform/backend/x11/x11_fixtures.h"
#include "platform/backend/x11/x11_smoke.h"
#include "platform/win/FirstPicture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using sxtest::kXvfb;
using sxtest::Xvfb;
using x11test::X11Smoke;

// The work a start holds back for its first picture (loading the sound libraries) waits
// until that picture is on the screen: a window counts once the server has mapped it with its
// picture, and a click-through window shown before it (a drop shadow) does not count. A
// suite of its own: the first picture is the process's.
class X11FirstPicture : public X11Smoke {};

// Each check on the flag needs the state before it to be certain: unset at the start, still unset
// with the shadow in view, then set once the second window is mapped.
TEST_F(X11FirstPicture, IsTheFirstWindowInViewThatIsNotClickThrough) {
    ASSERT_FALSE(firstPictureShown());
    const Hwnd shadow = CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST, "X11Smoke", "shadow",
                                       WS_POPUP | WS_VISIBLE, 40, 50, 84, 84, Hwnd(), 0, Hmodule(), 0);
    Surface s(84, 84);
    s.fill(0x80000000u);
    Point pos{40, 50};
    UpdateLayeredWindowSurface(shadow, &pos, s, {0, 0}, {84, 84}, 255);
    // The shadow must be viewable on the server before the flag is read. Without this wait a false
    // flag could simply mean that nothing had appeared yet, and would say nothing about
    // click-through windows.
    ASSERT_TRUE(pumpUntil([&] { return x11test::viewable(probe, x11test::windowTitled(probe, "shadow")); }));
    EXPECT_FALSE(firstPictureShown()) << "a drop shadow's picture";

    layeredWindow({50, 60, 114, 124}, [](int, int) { return 0xFF204060u; });
    // No message is handled between presenting the picture and this check. A pump placed here
    // would give the flag time to turn true.
    EXPECT_FALSE(firstPictureShown()) << "sent, but not yet mapped by the server";
    EXPECT_TRUE(pumpUntil([] { return firstPictureShown(); }));
    EXPECT_TRUE(x11test::viewable(probe, x11test::windowTitled(probe, "smoke")));
}

TEST_F(X11Smoke, LayeredWindowShowsThePixelsItPresented) {
    // Every pixel of the 64 x 64 picture has a colour of its own, so a shifted or mirrored picture
    // cannot match. Red is x * 4 and green y * 4, at most 252, so neither spills into the next
    // byte: (10, 3) gives 0xFF280C40.
    auto pattern = [](int x, int y) -> std::uint32_t {
        return 0xFF000000u | (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 4) << 8) | 0x40;
    };
    Hwnd w = layeredWindow({50, 60, 114, 124}, pattern);
    ASSERT_TRUE(w);
    // The condition is never true, so this handles messages for all ten rounds, about a tenth of a
    // second, instead of stopping early.
    pumpUntil([] { return false; }, 10);  // let the server map and draw
    XSync(probe, False);
    XImage* shot = XGetImage(probe, DefaultRootWindow(probe), 50, 60, 64, 64, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    int mismatches = 0;
    // Only the low 24 bits are compared: the top byte of the pattern is alpha, which the screen
    // does not show.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((XGetPixel(shot, x, y) & 0xFFFFFF) != (pattern(x, y) & 0xFFFFFF)) ++mismatches;
    XDestroyImage(shot);
    EXPECT_EQ(mismatches, 0);
}

// Later pictures of the same size go over the one shown (and the two shared segments take
// turns): each must reach the screen, not only the first.
TEST_F(X11Smoke, LayeredWindowShowsEachLaterPictureItPresents) {
    const Rect r{50, 60, 114, 124};
    Hwnd w = layeredWindow(r, [](int, int) { return 0xFF102030u; });
    ASSERT_TRUE(w);
    pumpUntil([] { return false; }, 10);
    // Three later pictures make four presents in all, enough for both shared segments to be used
    // and used again. Each colour differs from the one before it, so a picture left standing is
    // noticed.
    const std::uint32_t colours[] = {0xFFC04010u, 0xFF20A0E0u, 0xFF808000u};
    for (std::uint32_t colour : colours) {
        Surface next(r.width(), r.height());
        for (int y = 0; y < next.height; ++y) std::fill_n(next.row(y), next.width, colour);
        next.row(10)[20] = 0xFF00FF00u;  // a pixel of its own, so a shifted picture shows
        Point pos{r.left, r.top};
        ASSERT_TRUE(UpdateLayeredWindowSurface(w, &pos, next, {0, 0}, {r.width(), r.height()}, 255));
        pumpUntil([] { return false; }, 5);
        XSync(probe, False);
        // The first point, (55, 65) on the screen, lies in the plain colour. The second, (70, 70),
        // is the green pixel of row 10, column 20, which shows that the picture sits at its exact
        // place.
        EXPECT_EQ(x11test::pixelAt(probe, r.left + 5, r.top + 5), colour & 0xFFFFFF) << std::hex << colour;
        EXPECT_EQ(x11test::pixelAt(probe, r.left + 20, r.top + 10), 0x00FF00u) << std::hex << colour;
    }
}

TEST_F(X11Smoke, ClickReachesTheWindowUnderItAtTheRightPointAndPassesTransparentPixels) {
    // This window starts at the root's origin, so its client coordinates equal the screen's. That
    // is why the transparent case expects (180, 110) unchanged, while a click at (120, 110) on the
    // window placed at (100, 100) becomes (20, 10).
    Hwnd below = CreateWindowEx(0, "X11Smoke", "below", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, Hwnd(), 0, Hmodule(), 0);
    // Left half opaque, right half fully transparent.
    Hwnd top = layeredWindow({100, 100, 200, 150}, [](int x, int) { return x < 50 ? 0xFFFF0000u : 0u; });
    pumpUntil([] { return false; }, 10);
    struct Case {
        const char* name;
        Point at;
        Hwnd expected;
        Point client;
    };
    const Case cases[] = {
        {"opaque pixel", {120, 110}, top, {20, 10}},
        {"transparent pixel", {180, 110}, below, {180, 110}},
    };
    for (const Case& c : cases) {
        // Without this, the button messages of the previous case would satisfy the wait and be
        // taken for this one's.
        heard.clear();
        XTestFakeMotionEvent(probe, DefaultScreen(probe), c.at.x, c.at.y, 0);
        XTestFakeButtonEvent(probe, 1, True, 0);
        XTestFakeButtonEvent(probe, 1, False, 0);
        XFlush(probe);
        // The release is sent last, so once it has been heard the press is already in the list and
        // can be looked up without waiting.
        ASSERT_TRUE(pumpUntil([&] { return first(WM_LBUTTONUP) != nullptr; })) << c.name;
        const x11test::Heard* down = first(WM_LBUTTONDOWN);
        ASSERT_NE(down, nullptr) << c.name;
        EXPECT_EQ(down->hwnd, c.expected) << c.name;
        EXPECT_EQ(GET_X_LPARAM(down->lParam), c.client.x) << c.name;
        EXPECT_EQ(GET_Y_LPARAM(down->lParam), c.client.y) << c.name;
    }
}

TEST_F(X11Smoke, HotkeyPressReachesTheFacilityWithAndWithoutNumLock) {
    Hwnd w = CreateWindowEx(0, "X11Smoke", "main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    int id = RegisterHotkey(w, HOTKEY_CTRL | HOTKEY_SHIFT, 'K');
    // The first registration must give exactly this id. Asking again for a combination already
    // held gives 0, even from the same window.
    ASSERT_EQ(id, 33001);
    EXPECT_EQ(RegisterHotkey(w, HOTKEY_CTRL | HOTKEY_SHIFT, 'K'), 0);
    for (bool numLock : {false, true}) {
        heard.clear();
        // A press and release switches the lock on and leaves it on. X matches a key grab against
        // the exact modifier state, lock bits included, so Ctrl+Shift+K under NumLock is a
        // different combination to the server.
        if (numLock) {
            key(XK_Num_Lock, true);
            key(XK_Num_Lock, false);
        }
        // The modifiers go down before the letter because a key event carries the modifier state
        // from just before it.
        key(XK_Control_L, true);
        key(XK_Shift_L, true);
        key(XK_k, true);
        key(XK_k, false);
        key(XK_Shift_L, false);
        key(XK_Control_L, false);
        ASSERT_TRUE(pumpUntil([&] { return first(WM_HOTKEY) != nullptr; })) << "NumLock " << numLock;
        EXPECT_EQ(first(WM_HOTKEY)->wParam, id);
        EXPECT_EQ(first(WM_HOTKEY)->hwnd, w);
    }
    // Switches NumLock off again: the suite's tests share one server, and a lock left on would
    // change the modifier state of the keys they send.
    key(XK_Num_Lock, true);
    key(XK_Num_Lock, false);
}

// The hotkeys are held and read on a connection and a thread of their own: a press reaches
// the press handler, off the main thread, while the main thread takes no message, and its
// WM_HOTKEY comes once the main thread looks.
TEST_F(X11Smoke, HotkeyPressIsHandledWhileTheMainThreadTakesNoMessage) {
    // The handler captures nothing and runs on another thread, so it reports through static
    // atomics. Being static they keep their values between runs of the test, hence the reset of
    // `handled`.
    static std::atomic<int> handled{0};
    static std::atomic<bool> offMainThread{false};
    handled = 0;
    SetHotkeyPressHandler([](int id) {
        // Stored before `handled`, which the main thread waits on: once that is nonzero, this
        // value is already in place.
        offMainThread = !IsMainThread();
        handled = id;
    });
    Hwnd w = CreateWindowEx(0, "X11Smoke", "main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    const int id = RegisterHotkey(w, HOTKEY_CTRL | HOTKEY_ALT, 'J');
    ASSERT_NE(id, 0);
    heard.clear();
    for (KeySym sym : {XK_Control_L, XK_Alt_L, XK_j}) key(sym, true);
    for (KeySym sym : {XK_j, XK_Alt_L, XK_Control_L}) key(sym, false);
    // This wait must not handle messages, so it is not pumpUntil: the point is that the handler
    // runs while the main thread's queue is left alone.
    EXPECT_TRUE(sxtest::waitFor([] { return handled.load() != 0; }));
    EXPECT_EQ(handled.load(), id);
    EXPECT_TRUE(offMainThread.load());
    // The window procedure has had no chance to run since the list was cleared. The message may be
    // waiting, but it is heard only when the next line pumps.
    EXPECT_EQ(first(WM_HOTKEY), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return first(WM_HOTKEY) != nullptr; }));
    EXPECT_EQ(first(WM_HOTKEY)->wParam, id);
    // The handler outlives the test unless it is taken away, and would be called for hotkeys of
    // later tests.
    SetHotkeyPressHandler(nullptr);
}

// This test plays the program that files are dragged from.
TEST_F(X11Smoke, FilesDraggedFromAnotherProgramArriveAsADrop) {
    Hwnd board = CreateWindowEx(0, "X11Smoke", "board", WS_POPUP | WS_VISIBLE, 300, 300, 200, 200, Hwnd(), 0,
                                Hmodule(), 0);
    DragAcceptFiles(board, 1);
    pumpUntil([] { return false; }, 10);
    // Source and target share this one thread, so the source is given the fixture's pump. Waiting
    // for an answer without handling messages would leave the target unable to give one.
    sxtest::XdndSource source(probe, [this](const std::function<bool()>& done) { return pumpUntil(done); });
    // Three entries are offered but only two are local files, so the http one must not be counted.
    // In the others the escapes are decoded first: %20 becomes a space, and %E5%A3%B0 is one
    // character in UTF-8, which then has to be turned into GBK.
    ASSERT_TRUE(source.dragOver(350, 350, "file:///tmp/a%20b.mp3\r\nfile:///tmp/%E5%A3%B0.wav\r\nhttp://x/y.mp3\r\n"));
    EXPECT_EQ(source.accepted(), 1);
    ASSERT_TRUE(source.drop());
    ASSERT_TRUE(pumpUntil([&] { return first(WM_DROPFILES) != nullptr; }));
    std::intptr_t drop = first(WM_DROPFILES)->wParam;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    ASSERT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    char buf[64];
    DragQueryFile(drop, 0, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), "/tmp/a b.mp3");
    DragQueryFile(drop, 1, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), "/tmp/声.wav");  // GBK, as program text is
    // Ends the use of the drop handle, so it comes after the last query.
    DragFinish(drop);
}

// This test plays the desktop's tray.
TEST_F(X11Smoke, TrayIconDocksShowsItsPictureAndReportsClicks) {
    Hwnd main = CreateWindowEx(0, "X11Smoke", "main", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    ::Window root = DefaultRootWindow(probe);
    ::Window manager = XCreateSimpleWindow(probe, root, 0, 0, 1, 1, 0, 0, 0);
    // A tray makes itself known by owning this selection, the suffix 0 being the screen number. It
    // must own it before the icon is set, and the sync makes sure the server has handled that
    // before the program, on another connection, looks for a tray.
    XSetSelectionOwner(probe, XInternAtom(probe, "_NET_SYSTEM_TRAY_S0", False), manager, CurrentTime);
    XSync(probe, False);
    const UINT trayMessage = WM_USER + 5;
    ASSERT_TRUE(TraySetIcon(main, trayMessage, x11test::redBmp(), "声音板"));
    ::Window icon = 0;
    // A docking request is a client message with opcode 0 in its second item and the icon's window
    // in the third. The probe's whole queue is drained on each round, and other events are
    // dropped.
    ASSERT_TRUE(pumpUntil([&] {
        while (XPending(probe)) {
            XEvent e;
            XNextEvent(probe, &e);
            if (e.type == ClientMessage && e.xclient.data.l[1] == 0) icon = static_cast<::Window>(e.xclient.data.l[2]);
        }
        return icon != 0;
    }));
    // Embedding, as a tray does it: the icon goes where the tray puts it.
    XMoveWindow(probe, icon, 700, 10);
    // The icon's corner is now at (700, 10), so the point (710, 20) used for both the pixel and
    // the click is 10 pixels inside it. The picture is red all over, so its scaling does not
    // affect the result.
    XMapRaised(probe, icon);
    XSync(probe, False);
    pumpUntil([] { return false; }, 10);
    XImage* shot = XGetImage(probe, root, 710, 20, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(XGetPixel(shot, 0, 0) & 0xFFFFFF, 0xFF0000u);
    XDestroyImage(shot);
    XTestFakeMotionEvent(probe, DefaultScreen(probe), 710, 20, 0);
    XTestFakeButtonEvent(probe, 3, True, 0);
    XTestFakeButtonEvent(probe, 3, False, 0);
    XFlush(probe);
    ASSERT_TRUE(pumpUntil([&] { return first(trayMessage) != nullptr; }));
    EXPECT_EQ(first(trayMessage)->hwnd, main);
    EXPECT_EQ(first(trayMessage)->lParam, 3);
    EXPECT_TRUE(TrayRemoveIcon(main));
    // Destroying the owner also gives up the selection, so later tests on the same server find no
    // tray.
    XDestroyWindow(probe, manager);
}

TEST_F(X11Smoke, TypedCharactersArriveAsGbkCharacterMessages) {
    Hwnd w =
        CreateWindowEx(0, "X11Smoke", "typing", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, Hwnd(), 0, Hmodule(), 0);
    // XTest keys go to whichever window has the focus, so nothing typed below would arrive without
    // this.
    ASSERT_NE(focusedOnScreen(w, "typing"), 0u);
    // One empty keycode serves all the rows: each gives it new symbols, which leaves the ordinary
    // keys, `x` and Shift among them, as they were.
    const KeyCode spare = x11test::spareKeycode(probe);
    ASSERT_NE(spare, 0);
    // Handled here, not passed on (which would turn a double-byte character into two WM_CHAR).
    handles = [](UINT m) { return m == WM_IME_CHAR; };
    using Chars = std::vector<std::pair<UINT, WPARAM>>;
    struct Case {
        const char* name;
        KeySym plain, shifted;
        bool shift;
        Chars chars;
        int keyDown;  // the virtual key reported first, 0 for none
    };
    const Case cases[] = {
        {"CJK character of a key with no virtual key", 0x10097F3 /* U+97F3 */, NoSymbol, false,
         {{WM_IME_CHAR, 0xD2F4}}, 0},
        {"accented letter on a letter key", XK_e, XK_eacute, true, {{WM_IME_CHAR, 0xA8A6}}, 'E'},
        {"ASCII letter", XK_b, XK_B, false, {{WM_CHAR, 'b'}}, 'B'},
        {"character with no GBK form", 0x1000E01 /* Thai */, NoSymbol, false, {}, 0},
    };
    // Keysyms above 0x1000000 are that base plus a Unicode code point, so 0x10097F3 stands for
    // U+97F3. The keysym pair is the key without and with Shift: the second row holds Shift to get
    // the accented letter from the E key.
    for (const Case& c : cases) {
        KeySym syms[2] = {c.plain, c.shifted};
        XChangeKeyboardMapping(probe, spare, 2, syms, 1);
        // The server must have the new mapping before the key is pressed, or the press could be
        // read with the symbols of the previous row.
        XSync(probe, False);
        heard.clear();
        if (c.shift) key(XK_Shift_L, true);
        XTestFakeKeyEvent(probe, spare, True, 0);
        XTestFakeKeyEvent(probe, spare, False, 0);
        if (c.shift) key(XK_Shift_L, false);
        key(XK_x, true);  // the end of the row's input
        key(XK_x, false);
        // The last row expects no character at all, which cannot be waited for. Hearing the `x`
        // typed after it proves that the row's own key has been dealt with.
        auto sentinel = [&] {
            for (const x11test::Heard& h : heard)
                if (h.msg == WM_CHAR && h.wParam == 'x') return true;
            return false;
        };
        ASSERT_TRUE(pumpUntil(sentinel)) << c.name;
        Chars chars;
        for (const x11test::Heard& h : heard) {
            if (h.msg != WM_CHAR && h.msg != WM_IME_CHAR) continue;
            if (h.msg == WM_CHAR && h.wParam == 'x') break;
            chars.push_back({h.msg, h.wParam});
            EXPECT_EQ(h.hwnd, w) << c.name;
            // Input-method characters come with lParam 1, typed ASCII with its key data.
            EXPECT_EQ(h.lParam == 1, h.msg == WM_IME_CHAR) << c.name;
        }
        EXPECT_EQ(chars, c.chars) << c.name;
        int firstKey = 0;
        // Shift is skipped because the second row presses it before the letter. A key with no
        // virtual key reports none, so the first one found is then the X of the closing key: rows
        // one and four expect 'X', row two 'E'.
        for (const x11test::Heard& h : heard)
            if (h.msg == WM_KEYDOWN && h.wParam != VK_SHIFT && !firstKey) firstKey = static_cast<int>(h.wParam);
        EXPECT_EQ(firstKey, c.keyDown ? c.keyDown : 'X') << c.name;
    }
    // Emptying the keycode again lets later tests on this server find it as a spare one.
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(probe, spare, 2, none, 1);
    XSync(probe, False);
}

// With no caret told, the count of openings stays as it was until the dead key, and is one higher
// after it.
TEST_F(X11Smoke, TheFirstKeyTypedOpensTheInputMethodInTimeToComposeWithIt) { typeDeadKeyFirst(false); }

// Here telling the caret's position raises the count at once, and the dead key that follows must
// compose without a second opening.
TEST_F(X11Smoke, TheFirstCaretOfATextBoxOpensTheInputMethod) { typeDeadKeyFirst(true); }

// Appends the value lowest byte first, whatever the machine's own order: 36 becomes 24 00 00 00 in
// hex.
void putU32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A picture for cursors: opaque red with a blue pixel at the hot spot (3, 5).
Surface cursorPicture() {
    Surface s(8, 8);
    s.fill(0xFFFF0000u);
    s.row(5)[3] = 0xFF0000FFu;
    return s;
}

// The bytes of one cursor image: a 32-bit DIB with its AND mask.
std::string cursorDib(const Surface& s) {
    std::string b;
    auto u32 = [&](std::uint32_t v) { putU32(b, v); };
    // The height is doubled because it counts the colour rows and the mask rows together: 16 for a
    // picture of 8. The fourth value packs two 16-bit fields, one plane and 32 bits per pixel.
    u32(40), u32(s.width), u32(s.height * 2), u32(1 | (32 << 16)), u32(0), u32(s.width * s.height * 4);
    u32(0), u32(0), u32(0), u32(0);
    // The rows of a DIB with a positive height run from the bottom up, so the last row is written
    // first.
    for (int y = s.height - 1; y >= 0; --y)
        for (int x = 0; x < s.width; ++x) u32(s.row(y)[x]);  // B, G, R, A in memory
    // Four bytes a row cover widths up to 32 pixels; a wider picture would need longer mask rows.
    b.append(static_cast<std::size_t>(s.height) * 4, '\0');  // AND mask rows of 32 bits
    return b;
}

// A .cur file of one 8 x 8 image with the hot spot (3, 5); `offset` is where its entry
// says the image starts.
std::string curFile(const std::string& dib, std::uint32_t offset = 22) {
    std::string cur("\0\0\2\0\1\0\x08\x08\0\0\3\0\5\0", 14);
    putU32(cur, static_cast<std::uint32_t>(dib.size()));
    putU32(cur, offset);
    return cur + dib;
}

// An animated cursor whose first frame is `cur`.
std::string aniFile(const std::string& cur) {
    std::string anih("anih", 4), frames("LIST", 4), icon("icon", 4);
    putU32(anih, 36);
    anih.append(36, '\0');
    putU32(icon, static_cast<std::uint32_t>(cur.size()));
    icon += cur;
    // RIFF chunks start on even offsets. The padding byte is not in the chunk's own size, but it
    // does count in the list around it.
    if (cur.size() % 2) icon.push_back('\0');
    putU32(frames, static_cast<std::uint32_t>(4 + icon.size()));
    frames += "fram" + icon;
    std::string riff("RIFF", 4);
    putU32(riff, static_cast<std::uint32_t>(4 + anih.size() + frames.size()));
    return riff + "ACON" + anih + frames;
}

// Puts bytes in a file of its own for as long as the object lives, so it must outlive every load
// from path(). If the file cannot be created or fully written, path() names one that does not
// exist, and a half-written file is never offered.
class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        int fd = mkstemp(path_);
        if (fd < 0) return;
        ok_ = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
    }
    ~TempFile() { unlink(path_); }
    const char* path() const { return ok_ ? path_ : "/nonexistent"; }

private:
    // mkstemp writes the unique name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char path_[32] = "/tmp/sx-cursor-XXXXXX";
    bool ok_ = false;
};

TEST_F(X11Smoke, CursorFilesThatDoNotHoldACursorGiveNone) {
    const std::string dib = cursorDib(cursorPicture());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // In the first case the entry claims 328 bytes from offset 22, which needs 350, and the file
    // is cut to 349. In the second, offset 8 points into the 22 bytes of header and entry. The
    // last keeps just the RIFF tag, its size and the form name.
    const Case cases[] = {
        {"image said to run past the end", curFile(dib).substr(0, 22 + dib.size() - 1)},
        {"image said to start inside the directory", curFile(dib, 8)},
        {"not a cursor", "plain text, not a cursor"},
        {"empty", ""},
        {"animated cursor without frames", aniFile("").substr(0, 12)},
    };
    for (const Case& c : cases) {
        TempFile file(c.bytes);
        EXPECT_FALSE(LoadCursorFromFile(file.path())) << c.name;
    }
    EXPECT_FALSE(LoadCursorFromFile("/nonexistent/arrow.cur"));
}

TEST_F(X11Smoke, CustomCursorsAreTheWindowsXCursorWithTheirHotSpot) {
    int eventBase, errorBase;
    ASSERT_TRUE(XFixesQueryExtension(probe, &eventBase, &errorBase));
    Hwnd w = CreateWindowEx(0, "X11Smoke", "cursor", WS_POPUP | WS_VISIBLE, 200, 200, 60, 60, Hwnd(), 0, Hmodule(), 0);
    pumpUntil([] { return false; }, 10);  // the window maps with its first picture, after its first paint
    const std::string dib = cursorDib(cursorPicture());
    TempFile cur(curFile(dib)), ani(aniFile(curFile(dib)));
    struct Case {
        const char* name;
        std::function<Hcursor()> make;
    };
    const Case cases[] = {
        {"icon made from cursor bytes",
         [&] {
             // The resource form has no directory: the hot spot comes first as two 16-bit numbers,
             // 3 and 5, and the DIB follows directly.
             std::string resource = std::string("\3\0\5\0", 4) + dib;
             return Hcursor(CreateIconFromResourceEx(reinterpret_cast<const std::uint8_t*>(resource.data()),
                                                     static_cast<DWORD>(resource.size()), 0, 0x30000, 0, 0, 0)
                                .raw());
         }},
        {"cursor file", [&] { return LoadCursorFromFile(cur.path()); }},
        {"animated cursor file", [&] { return LoadCursorFromFile(ani.path()); }},
    };
    // Asks the server which cursor it displays now, so the result depends on where the pointer is.
    // The image is freed after the check, which must therefore keep no pointer into it.
    auto shown = [&](auto&& check) {
        XFixesCursorImage* image = XFixesGetCursorImage(probe);
        bool ok = image && check(*image);
        if (image) XFree(image);
        return ok;
    };
    auto isPicture = [](const XFixesCursorImage& i) {
        return i.width == 8 && i.height == 8 && i.xhot == 3 && i.yhot == 5;
    };
    int nudge = 0;
    // Leaves the window and enters it again, so that the window gets to choose its cursor anew,
    // each time at a fresh point. Two calls in each of three cases use x from 220 to 225, well
    // inside the window's 200 to 260.
    auto pointAtWindow = [&] {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), 10, 10, 0);
        XTestFakeMotionEvent(probe, DefaultScreen(probe), 220 + nudge++, 220, 0);
        XFlush(probe);
    };
    for (const Case& c : cases) {
        Hcursor cursor = c.make();
        ASSERT_TRUE(cursor) << c.name;
        SetClassLong(w, GCL_HCURSOR, cursor.raw());
        pointAtWindow();
        ASSERT_TRUE(pumpUntil([&] { return shown(isPicture); })) << c.name;
        // XFixes hands each 32-bit pixel over in an unsigned long, so the rest is masked off.
        // Index 5 * 8 + 3 = 43 is the hot spot's blue pixel in row 5, and index 0 is the red
        // around it.
        EXPECT_TRUE(shown([](const XFixesCursorImage& i) {
            return (i.pixels[0] & 0xFFFFFFFF) == 0xFFFF0000u && (i.pixels[5 * 8 + 3] & 0xFFFFFFFF) == 0xFF0000FFu;
        })) << c.name;
        // All the cases show the same picture, so a different cursor has to appear in between:
        // otherwise the next case's wait could be met by the cursor of this one. It also takes the
        // cursor out of the class before it is destroyed.
        SetClassLong(w, GCL_HCURSOR, LoadCursor(Hmodule(), IDC_HAND).raw());
        pointAtWindow();
        EXPECT_TRUE(pumpUntil([&] { return shown([&](const XFixesCursorImage& i) { return !isPicture(i); }); }))
            << c.name << ": a standard cursor replaces it";
        EXPECT_TRUE(DestroyCursor(cursor)) << c.name;
    }
}

TEST_F(X11Smoke, WindowIconsBecomeNetWmIcon) {
    // Premultiplied: an opaque pixel and a half-transparent one (straight 0x80804020).
    Surface picture(2, 1);
    picture.row(0)[0] = 0xFF112233u;
    // The icon property wants straight colour, so each channel is multiplied by 255 and divided by
    // the alpha 128: 0x40 gives 127.5, rounded to 0x80, 0x20 gives 0x40 and 0x10 gives 0x20.
    picture.row(0)[1] = 0x80402010u;
    Hicon icon = CreateIconFromSurface(picture);
    WNDCLASSEX wc;
    wc.lpszClassName = "X11SmokeIcon";
    // Uses the fixture's procedure again, which TearDown releases once for both classes.
    wc.lpfnWndProc = proc;
    wc.hIcon = icon;
    RegisterClassEx(wc);
    struct Case {
        const char* name;
        const char* title;
        std::function<void(const char*)> make;
    };
    // The windows are never shown, yet they can be found by title, since the server's window tree
    // lists unmapped windows too. Each has its own title because those of earlier cases are still
    // there.
    const Case cases[] = {
        {"class icon", "class-icon",
         [](const char* title) {
             CreateWindowEx(0, "X11SmokeIcon", title, WS_POPUP, 0, 0, 20, 20, Hwnd(), 0, Hmodule(), 0);
         }},
        {"WM_SETICON", "set-icon",
         [&](const char* title) {
             Hwnd w = CreateWindowEx(0, "X11Smoke", title, WS_POPUP, 0, 0, 20, 20, Hwnd(), 0, Hmodule(), 0);
             // WM_SETICON returns the icon it replaces, and 0 here says that the window had none
             // of its own.
             EXPECT_EQ(SendMessage(w, WM_SETICON, 1 /* ICON_BIG */, icon.raw()), 0);
         }},
        {"class icon set on a living window", "later-icon",
         [&](const char* title) {
             Hwnd w = CreateWindowEx(0, "X11Smoke", title, WS_POPUP, 0, 0, 20, 20, Hwnd(), 0, Hmodule(), 0);
             SetClassLong(w, GCL_HICON, icon.raw());
         }},
    };
    for (const Case& c : cases) {
        c.make(c.title);
        std::vector<unsigned long> value;
        // Runs again on each round until the property is there, so it starts from an empty list.
        // The last successful reading stays in `value` for the comparison: width 2, height 1, then
        // the two pixels as ARGB.
        auto read = [&] {
            value.clear();
            ::Window xw = xwindowTitled(c.title);
            Atom type;
            int format;
            unsigned long n = 0, after;
            unsigned char* data = nullptr;
            if (xw && XGetWindowProperty(probe, xw, XInternAtom(probe, "_NET_WM_ICON", False), 0, 1024, False,
                                         XA_CARDINAL, &type, &format, &n, &after, &data) == Success && data) {
                // Xlib hands format-32 items over as longs, sign-extended.
                auto* items = reinterpret_cast<unsigned long*>(data);
                for (unsigned long i = 0; i < n; ++i) value.push_back(items[i] & 0xFFFFFFFFu);
            }
            if (data) XFree(data);
            return !value.empty();
        };
        ASSERT_TRUE(pumpUntil(read)) << c.name;
        EXPECT_EQ(value, (std::vector<unsigned long>{2, 1, 0xFF112233u, 0x80804020u})) << c.name;
    }
    DestroyIcon(icon);
}

TEST_F(X11Smoke, HotkeysTheServerActsOnAreRefused) {
    Hwnd w = CreateWindowEx(0, "X11Smoke", "keys", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    struct Case {
        const char* name;
        int modifiers, vk;
        bool granted;
    };
    // The default keymap switches virtual terminals on Ctrl+Alt+F1..F12.
    const Case cases[] = {
        {"Ctrl+Alt+F5", HOTKEY_CTRL | HOTKEY_ALT, VK_F1 + 4, false},
        {"Ctrl+Alt+F12", HOTKEY_CTRL | HOTKEY_ALT, VK_F12, false},
        {"Ctrl+Shift+F5", HOTKEY_CTRL | HOTKEY_SHIFT, VK_F1 + 4, true},
        {"Alt+F5", HOTKEY_ALT, VK_F1 + 4, true},
    };
    // F5 is refused with Ctrl+Alt but granted with the other modifiers, so the refusal must depend
    // on the whole combination and not on the key.
    for (const Case& c : cases) {
        int id = RegisterHotkey(w, c.modifiers, c.vk);
        EXPECT_EQ(id != 0, c.granted) << c.name;
        // Gives a granted combination back at once, so no row leaves a key held for the next.
        if (id) UnregisterHotkey(w, id);
    }
}

TEST_F(X11Smoke, AWindowCreatedHiddenIsPaintedWhenShown) {
    // Returning true keeps WM_PAINT from the default procedure; any other message still goes
    // there.
    handles = [&](UINT m) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        // The fixture notes a message before asking this handler, so the last entry is the one
        // being handled. It is read before the painting calls, ahead of anything that might add to
        // the list.
        Hwnd target = heard.back().hwnd;
        Hdc dc = BeginPaint(target, &ps);
        Rect all{0, 0, 80, 60};
        Hbrush blue = CreateSolidBrush(ColorRef(0xCC2020));  // 0x00BBGGRR
        FillRect(dc, &all, blue);
        DeleteObject(blue);
        EndPaint(target, &ps);
        return true;
    };
    Hwnd w = CreateWindowEx(0, "X11Smoke", "hidden", WS_POPUP, 400, 300, 80, 60, Hwnd(), 0, Hmodule(), 0);
    // Messages are handled while the window is still hidden, so whatever its creation caused is
    // over before it is shown.
    pumpUntil([] { return false; }, 5);
    ShowWindow(w, SW_SHOW);
    // (440, 330) is the middle of the 80 x 60 window at (400, 300). The brush value holds blue in
    // its high byte and the screen value in its low one, so 0xCC2020 reads back as 0x2020CC.
    EXPECT_TRUE(pumpUntil([&] { return x11test::pixelAt(probe, 440, 330) == 0x2020CCu; }))
        << "shows " << std::hex << x11test::pixelAt(probe, 440, 330);
}

}  // namespace
