// Creating a host window: defaults, record reuse, owners, the modal loop, and the
// procedure's entry and default rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"
#include "platform/win/icons.h"
#include "platform/win/win.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/core/ComponentFonts.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;
using testing::TestElement;

// A message of the program's own range.
constexpr UINT kAppMessage = 0x8000;

// The tests count records from 1, so the first host a test creates is expected in record 1; tests
// that create a host before the one they examine must allow for that. Windows made with
// recordingWindow keep a list of the messages they heard, and count() tells how often one message
// is in it.
class HostCreate : public testing::HostDesktop {
protected:
    int count(const std::vector<UINT>& heard, UINT msg) {
        return static_cast<int>(std::count(heard.begin(), heard.end(), msg));
    }
};

TEST_F(HostCreate, ADefaultHostIsALayeredPopupCentredOnTheWorkArea) {
    HostWindow host;
    // The default size is 420 x 300, and with no place given the window is centred in a work area
    // of 1024 x 738, not on the full screen height.
    const Hwnd w = host.create(HostCreateArgs{});
    ASSERT_TRUE(w);
    Rect r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (Rect{302, 219, 722, 519}));  // (1024 - 420) / 2, (738 - 300) / 2
    EXPECT_EQ(GetClassName(w), "vmskWindow_1");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)), HOST_STYLE_VISIBLE);
    const auto ex = static_cast<DWORD>(GetWindowLong(w, GWL_EXSTYLE));
    // The mask includes WS_EX_TOOLWINDOW though the expected value does not, so the check also
    // proves that the style is absent.
    EXPECT_EQ(ex & (WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOOLWINDOW), WS_EX_LAYERED | WS_EX_APPWINDOW);
    // The same number links three things: it is the record's place in the host table, the end of
    // the window class name and the value of the Fc_lbID property. The record in turn points back
    // to the window and to the host object.
    const HostRecord& record = *hostTable().record(1);
    EXPECT_EQ(GetProp(w, prop::Fc_lbID), 1);
    EXPECT_EQ(GetProp(w, prop::CK_Fcck), 1);
    EXPECT_EQ(GetProp(w, prop::FC_Jytm), 1);
    EXPECT_EQ(GetProp(w, prop::Fc_hProc), record.hostProcThunk);
    EXPECT_EQ(record.window, w);
    EXPECT_EQ(record.hostObject, &host);
    EXPECT_EQ(host.opacity(), 255);
    EXPECT_EQ(host.backgroundColor(), -1);
    EXPECT_EQ(host.dragMove(), 1);
    EXPECT_EQ(host.dblClickMaximizeHeight(), -1);
    EXPECT_EQ(host.edgeBandWidth(), 3);
    EXPECT_EQ(host.frameAlpha(), 255);
    EXPECT_TRUE(IsWindowVisible(w));
    const FontSpec& title = host.titleFont();
    // The title face depends on the fonts of the machine, so the expected name is chosen by the
    // same installed-font query instead of being fixed.
    EXPECT_EQ(title.face, isFontInstalled("微软雅黑") == 1 ? "微软雅黑" : "宋体");
    EXPECT_EQ(title.size, 13);
    EXPECT_EQ(title.colour, 0xFFFFFF);
    EXPECT_EQ(title.glow, 1);
    EXPECT_EQ(title.glowColour, 0x808080);
    // The first paint made the background layer and named it on the window.
    EXPECT_TRUE(host.backgroundLayer());
    EXPECT_EQ(GetProp(w, prop::Fcsx_bjcj), host.backgroundLayer().raw());
}

// PNG bytes of a w x h picture, its left half one colour and its right half another.
std::string twoColourPng(int w, int h, std::uint32_t left, std::uint32_t right) {
    // The pixels lie row by row with no padding, so pixel (x, y) is at y * w + x and a row takes w
    // * 4 bytes. With w = 40, columns 0 to 19 get the left colour and 20 to 39 the right one.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y * w + x)] = x < w / 2 ? left : right;
    GpBitmap* bitmap = nullptr;
    // GDI+ does not copy the pixels here: the bitmap goes on reading the vector's memory. The
    // vector must therefore outlive the bitmap, which is why the bitmap is encoded and disposed
    // before the function returns.
    GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppARGB, reinterpret_cast<std::uint8_t*>(pixels.data()),
                              &bitmap);
    std::string png = imageToBytes(bitmap);
    GdipDisposeImage(bitmap);
    return png;
}

// Decodes the bytes afresh on each call and gives one pixel as 0xAARRGGBB. Bytes that do not load
// give 0, which matches none of the opaque colours the tests expect, so a failed decode shows up
// as a failed check.
std::uint32_t pixelOf(const std::string& png, int x, int y) {
    GdiImage image;
    if (image.loadFromBytes(png) != 0) return 0;
    Argb colour{};
    GdipBitmapGetPixel(static_cast<GpBitmap*>(image.handle()), x, y, &colour);
    return colour.value;
}

// The picture has a different colour in each half, so the sampled side can be told from the side
// that has to fade. The same arguments then go to a plain and a layered host; only the layered
// flag differs.
TEST_F(HostCreate, AnUnmarkedImageOnAPlainWindowGivesItsColourAndFadesIntoIt) {
    const std::string png = twoColourPng(40, 20, 0xFFC04020, 0xFF2040C0);
    HostWindow plain;
    HostCreateArgs args;
    args.backgroundImage = png;
    args.layered = 0;
    args.opacity = 100;
    ASSERT_TRUE(plain.create(args));
    // A COLORREF keeps red in its low byte, so the left pixel 0xFFC04020 becomes 0x2040C0. The
    // digits look like those of the right half, 0xFF2040C0, but that half would give 0xC04020.
    EXPECT_EQ(plain.backgroundColor(), 0x2040C0);  // the sampled (left) colour as a COLORREF
    // The opacity of 100 asked for is not kept on a plain window, which counts as fully opaque.
    EXPECT_EQ(plain.opacity(), 255);
    EXPECT_EQ(pixelOf(plain.backgroundImage(), 0, 0), 0xFFC04020u);  // outside both bands
    // The right half's blue turns towards the sampled red across the right and bottom bands.
    const auto red = [&](int x, int y) { return (pixelOf(plain.backgroundImage(), x, y) >> 16) & 0xFF; };
    // Column 27 is in the right half but before the right band, so its red is still the original
    // 0x20. Column 39 and row 19 are the outermost ones, where red must have risen most of the way
    // towards 0xC0.
    EXPECT_EQ(red(27, 5), 0x20u);
    EXPECT_GT(red(39, 5), 0xA0u);
    EXPECT_GT(red(30, 19), 0xA0u);
    // A layered window keeps image and colour as given.
    HostWindow layered;
    args.layered = 1;
    ASSERT_TRUE(layered.create(args));
    EXPECT_EQ(layered.backgroundColor(), -1);
    EXPECT_EQ(layered.opacity(), 100);
    EXPECT_EQ(layered.backgroundImage(), png);
}

// Follows the record numbers through reuse: the first host takes 1 and the second 2, destroying
// the first window frees 1, and the third host gets 1 again together with its class name.
TEST_F(HostCreate, CreationRefusesWhileTheWindowLivesAndADestroyedHostsRecordIsReused) {
    HostWindow first;
    const Hwnd w = first.create(HostCreateArgs{});
    ASSERT_TRUE(w);
    EXPECT_FALSE(first.create(HostCreateArgs{}));
    HostWindow second;
    ASSERT_TRUE(second.create(HostCreateArgs{}));
    DestroyWindow(w);
    EXPECT_EQ(hostTable().record(1)->freed, 1);
    // The host object outlives its window and drops the handle when the window is destroyed; that
    // is what lets it create again further down.
    EXPECT_EQ(first.getHwnd(), Hwnd());
    HostWindow third;
    const Hwnd again = third.create(HostCreateArgs{});
    ASSERT_TRUE(again);
    EXPECT_EQ(GetProp(again, prop::Fc_lbID), 1);
    EXPECT_EQ(GetClassName(again), "vmskWindow_1");
    EXPECT_EQ(hostTable().record(1)->hostObject, &third);
    // The first object can create again: it unregisters its old class and takes a record.
    const Hwnd renewed = first.create(HostCreateArgs{});
    ASSERT_TRUE(renewed);
    // Records 1 and 2 now belong to the third and second hosts, so the first host cannot have its
    // old number back and gets a new record.
    EXPECT_EQ(GetProp(renewed, prop::Fc_lbID), 3);
}

// A host shows the program's default icons, or the named one as its small icon; a name
// that cannot be loaded sets none. The icons are the host's and go with its window.
TEST_F(HostCreate, TheWindowShowsTheDefaultIconsOrTheNamedOne) {
    HostWindow plain;
    const Hwnd w = plain.create(HostCreateArgs{});
    ASSERT_TRUE(w);
    // The handles are kept from before the destruction, so that the same two icons can be looked
    // up afterwards and found to be gone.
    const Hicon small(static_cast<std::uint32_t>(SendMessage(w, WM_GETICON, ICON_SMALL, 0)));
    const Hicon big(static_cast<std::uint32_t>(SendMessage(w, WM_GETICON, ICON_BIG, 0)));
    ASSERT_TRUE(small && big);
    ASSERT_NE(GetIconSurface(small), nullptr);
    EXPECT_EQ(GetIconSurface(small)->width, 16);
    EXPECT_EQ(GetIconSurface(big)->width, 32);
    DestroyWindow(w);
    EXPECT_EQ(GetIconSurface(small), nullptr);
    EXPECT_EQ(GetIconSurface(big), nullptr);

    HostCreateArgs named;
    named.iconName = "DEFAULT_ICON";
    named.iconSize = 24;
    HostWindow withName;
    const Hwnd n = withName.create(named);
    ASSERT_TRUE(n);
    const Hicon chosen(static_cast<std::uint32_t>(SendMessage(n, WM_GETICON, ICON_SMALL, 0)));
    ASSERT_NE(GetIconSurface(chosen), nullptr);
    EXPECT_EQ(GetIconSurface(chosen)->width, 24);
    // A named icon replaces the default pair as a whole: the big icon is left unset and does not
    // fall back to the default one.
    EXPECT_EQ(SendMessage(n, WM_GETICON, ICON_BIG, 0), 0);

    named.iconName = "no_such_icon";
    HostWindow missing;
    const Hwnd m = missing.create(named);
    ASSERT_TRUE(m);
    EXPECT_EQ(SendMessage(m, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(HostCreate, AnOwnerCentresTheWindowAndAFollowingWindowTakesAFreeAttachedEntry) {
    HostWindow owner;
    HostCreateArgs o;
    o.x = 100, o.y = 100, o.width = 400, o.height = 300;
    const Hwnd ow = owner.create(o);
    ASSERT_TRUE(ow);
    HostWindow centred;
    HostCreateArgs c;
    c.owner = ow;
    c.width = 200, c.height = 100;
    Rect r;
    GetWindowRect(centred.create(c), &r);
    // Centred on the owner's rectangle: x is 100 + (400 - 200) / 2 = 200 and y is 100 + (300 -
    // 100) / 2 = 200.
    EXPECT_EQ(r, (Rect{200, 200, 400, 300}));
    EXPECT_EQ(centred.ownerWindow(), ow);

    hostTable().recordOfWindow(ow)->attachedWindows.push_back({Hwnd(), 1, 0, 0});  // a free entry
    HostWindow follower;
    HostCreateArgs f;
    f.owner = ow;
    f.followsOwner = 1;
    f.x = 10, f.y = 20, f.width = 50, f.height = 40;
    const Hwnd fw = follower.create(f);
    GetWindowRect(fw, &r);
    EXPECT_EQ(r, (Rect{110, 120, 160, 160}));  // x and y are offsets from the owner
    // The index counts from 1, so entry 1 is attachedWindows[0]. The free entry put there
    // beforehand was taken over, and no new one was needed.
    EXPECT_EQ(follower.ownerEntryIndex(), 1);
    const AttachedWindow& entry = hostTable().recordOfWindow(ow)->attachedWindows[0];
    EXPECT_EQ(entry.window, fw);
    EXPECT_EQ(entry.free, 0);
    EXPECT_EQ(entry.offsetX, 10);
    EXPECT_EQ(entry.offsetY, 20);
    // An owner that is not a window is no owner; follows-owner is then dropped.
    HostWindow orphan;
    // The other arguments still ask to follow the owner, so this shows that the flag is reset when
    // the handle names no window.
    f.owner = Hwnd(9999);
    ASSERT_TRUE(orphan.create(f));
    EXPECT_EQ(orphan.ownerWindow(), Hwnd());
    EXPECT_EQ(orphan.followsOwner(), 0);
}

// The modal cases: what ends the window, and what the loop saw.
struct ModalCase {
    const char* name;
    // Called from the created routine, while create() has not yet returned, to set off the way in
    // which this case ends.
    void (*end)(HostWindow& host, Hwnd window);
    // False for a quit, which ends the modal loop but leaves the window standing for the caller to
    // destroy.
    bool windowGoneAtReturn;
};

const ModalCase kModalCases[] = {
    {"closed by the program", [](HostWindow& host, Hwnd) { host.close(); }, true},
    {"destroyed without a close", [](HostWindow&, Hwnd w) { PostMessage(w, kAppMessage, 0, 0); }, true},
    {"ended by a quit", [](HostWindow&, Hwnd) { PostQuitMessage(7); }, false},
};

// Three windows stand beside the modal host: two enabled ones, which must be disabled and later
// enabled again, and one disabled beforehand, which must be left alone. Each case ends the loop
// differently, but the windows have to come back the same way.
TEST_F(HostCreate, ModalCreationDisablesExactlyTheEnabledWindowsAndGivesThemBackOnce) {
    for (const ModalCase& c : kModalCases) {
        SCOPED_TRACE(c.name);
        const Hwnd a = recordingWindow({0, 0, 50, 50});
        const Hwnd b = recordingWindow({60, 0, 110, 50});
        const Hwnd off = recordingWindow({120, 0, 170, 50});
        EnableWindow(off, 0);
        HostWindow modal;
        std::vector<Hwnd> listed;
        bool disabledDuring = false;
        RecordingRoutine created(0, 1);
        std::function<void()> onCreated;
        // Runs inside create(), which is the moment to read the list and the enabled states, as
        // the windows are enabled again by the time create() returns. The lambda refers to locals
        // of this pass, so it is released before they go.
        const std::intptr_t routine = RegisterCallable(
            [&](const std::intptr_t* args, int) {
                listed = modal.disabledWindows();
                disabledDuring = !IsWindowEnabled(a) && !IsWindowEnabled(b);
                c.end(modal, Hwnd(args[0]));
                return std::intptr_t{0};
            },
            1);
        // Destroys the window from inside the loop when kAppMessage comes, with no WM_CLOSE.
        const std::intptr_t hook = RegisterCallable(
            [](const std::intptr_t* args, int) {
                // The hook gets the window in args[0] and the message in args[2]. The message was
                // posted by the created routine, so the window goes away during the loop and not
                // during its own creation.
                if (args[2] == kAppMessage) DestroyWindow(Hwnd(args[0]));
                return std::intptr_t{0};
            },
            5);
        modal.setMessageHook(hook, 0);
        HostCreateArgs args;
        args.modal = 1;
        args.createdHandler = routine;
        const Hwnd w = modal.create(args);
        // create() still returns the handle the window had, even when the window is already
        // destroyed, so a non-null result does not mean a living window after a modal creation.
        ASSERT_TRUE(w);
        EXPECT_EQ(static_cast<bool>(IsWindow(w)), !c.windowGoneAtReturn);
        EXPECT_TRUE(disabledDuring);
        // b was created after a and so lies above it. The window disabled beforehand is not
        // listed, since a listed window would be enabled at the end.
        EXPECT_EQ(listed, (std::vector<Hwnd>{b, a}));  // the thread's windows, topmost first
        if (!c.windowGoneAtReturn) {
            MSG m;
            // The modal loop takes the quit message to end itself, so it has to post it again with
            // the same exit code, or the outer loop would never learn of it.
            ASSERT_TRUE(PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE));
            EXPECT_EQ(m.message, WM_QUIT);  // passed on to the loop outside
            EXPECT_EQ(m.wParam, 7);
            DestroyWindow(w);
        }
        EXPECT_TRUE(IsWindowEnabled(a));
        EXPECT_TRUE(IsWindowEnabled(b));
        EXPECT_FALSE(IsWindowEnabled(off));
        EXPECT_EQ(count(heard(a), WM_ENABLE), 2);  // disabled once, enabled once
        EXPECT_EQ(count(heard(off), WM_ENABLE), 1);  // only the test's own disable
        ReleaseCallable(routine);
        ReleaseCallable(hook);
        // The windows go at the end of each pass, because leftovers would be enabled windows of
        // the same thread and would turn up in the next pass's list.
        for (Hwnd x : {a, b, off}) DestroyWindow(x);
    }
}

TEST_F(HostCreate, AModalCreationThatFailsGivesBackTheWindowsAndTheRecord) {
    const Hwnd a = recordingWindow({0, 0, 50, 50});
    plainWindow({0, 0, 10, 10});  // keeps the plain class in use, so its name cannot be taken
    HostWindow modal;
    HostCreateArgs args;
    args.modal = 1;
    args.className = kPlainClass;
    EXPECT_FALSE(modal.create(args));
    EXPECT_TRUE(IsWindowEnabled(a));
    // The failed creation had already taken record 1, which must be marked free again or it would
    // stay occupied without a window.
    EXPECT_EQ(hostTable().record(1)->freed, 1);
}

TEST_F(HostCreate, TheSystemsCloseIsSwallowedUntilTheProgramCloses) {
    HostWindow host;
    const Hwnd w = host.create(HostCreateArgs{});
    // The answer 1 means handled: the system's close command goes no further and the window stays,
    // even with no closing routine set.
    EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0), 1);
    pump();
    EXPECT_TRUE(IsWindow(w));
    RecordingRoutine closing(0, 1);  // answers 0: the window stays
    host.setClosingHandler(closing.handle);
    RecordingRoutine destroyed(0, 1);
    host.setDestroyHandler(destroyed.handle);
    host.close();
    pump();
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(closing.calls.size(), 1u);
    EXPECT_TRUE(destroyed.calls.empty());
    // The same routine now answers 1, which lets close() go through. The destroy routine is called
    // once, with the window handle, and was not called for the refused close.
    closing.result = 1;
    host.close();
    pump();
    EXPECT_FALSE(IsWindow(w));
    ASSERT_EQ(destroyed.calls.size(), 1u);
    EXPECT_EQ(destroyed.calls[0], (std::vector<std::intptr_t>{w.raw()}));
}

TEST_F(HostCreate, EraseAndPaintAnswerAndKeysFollowTheirRules) {
    HostWindow host;
    const Hwnd w = host.create(HostCreateArgs{});
    EXPECT_EQ(SendMessage(w, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(SendMessage(w, WM_PAINT, 0, 0), 0);
    RecordingRoutine keyUp(1, 3);
    host.setKeyUpHandler(keyUp.handle);
    SendMessage(w, WM_KEYUP, 'A', 0);
    EXPECT_TRUE(keyUp.calls.empty());  // no key went down on this window
    SendMessage(w, WM_KEYDOWN, 'A', 0);
    SendMessage(w, WM_KEYUP, 'A', 0);
    // The second key-up has no key-down before it, as the first one used that up, so the routine
    // is called just once.
    SendMessage(w, WM_KEYUP, 'A', 0);
    ASSERT_EQ(keyUp.calls.size(), 1u);
    EXPECT_EQ(keyUp.calls[0], (std::vector<std::intptr_t>{w.raw(), 'A', 0}));
    // A key-down routine that answers 0 consumes the key.
    RecordingRoutine keyDown(0, 3);
    host.setKeyDownHandler(keyDown.handle);
    EXPECT_EQ(SendMessage(w, WM_KEYDOWN, 'B', 0), 0);
    EXPECT_EQ(keyDown.calls.size(), 1u);
}

TEST_F(HostCreate, SizeAndPositionChangesReachTheirRoutinesAndTheCaptionFollowsTheText) {
    HostWindow host;
    HostCreateArgs args;
    args.x = 10, args.y = 10, args.width = 200, args.height = 100;
    const Hwnd w = host.create(args);
    RecordingRoutine sizing(0, 3), moving(0, 3);
    host.setSizeChangingHandler(sizing.handle);
    host.setPositionChangingHandler(moving.handle);
    MoveWindow(w, 10, 10, 300, 150, 1);
    MoveWindow(w, 40, 50, 300, 150, 1);
    // The first move changes the size to 300 x 150 and the second changes only the place, so the
    // size routine hears one call.
    EXPECT_EQ(sizing.calls, (std::vector<std::vector<std::intptr_t>>{{w.raw(), 300, 150}}));
    ASSERT_FALSE(moving.calls.empty());
    // Only the last call is compared, since the position routine may also be called for the
    // earlier move.
    EXPECT_EQ(moving.calls.back(), (std::vector<std::intptr_t>{w.raw(), 40, 50}));
    EXPECT_EQ(host.getHostRect(), (Rect{40, 50, 340, 200}));
    // Maximised, the window may take the whole work area.
    SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(host.isMaximized(), 1);
    MINMAXINFO info;
    SendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxTrackSize, (Point{1024, 738}));
    // A text set on the window directly becomes the caption.
    SetWindowText(w, "新标题");
    EXPECT_EQ(host.caption(), "新标题");
}

TEST_F(HostCreate, ImeCharactersGoToTheFocusedElementAndStopThere) {
    HostWindow host;
    const Hwnd w = host.create(HostCreateArgs{});
    TestElement e;
    ASSERT_EQ(e.create(w, 0, {10, 10, 60, 40}), 1);
    EXPECT_EQ(SendMessage(w, WM_IME_CHAR, 0xB0A1, 0), 0);  // no focus: the default answer
    ASSERT_EQ(host.focusElement(1), 1);
    // With the focus set, the answer changes from 0 to 1 and the element has heard one character,
    // so the one sent before the focus never reached it.
    EXPECT_EQ(SendMessage(w, WM_IME_CHAR, 0xB0A1, 0), 1);
    EXPECT_EQ(e.countOf(WM_IME_CHAR), 1);
}

TEST_F(HostCreate, UnhandledMessagesOfABoundWindowReachItsOwnProcedure) {
    const Hwnd bound = recordingWindow({0, 0, 100, 100});
    HostWindow host;
    ASSERT_EQ(host.attach(bound), 1);
    // Clears what the window heard while it was being created and attached, so that the final
    // comparison covers just the two messages sent below.
    heard(bound).clear();
    SendMessage(bound, kAppMessage + 5, 0, 0);
    SendMessage(bound, WM_SYSCOMMAND, SC_CLOSE, 0);  // swallowed before it
    EXPECT_EQ(heard(bound), (std::vector<UINT>{kAppMessage + 5}));
}

}  // namespace
}  // namespace sonivex
