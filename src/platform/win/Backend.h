// What a back end does for the window system: it mirrors top-level windows on a desktop
// (or keeps them in memory), presents their composed surfaces and feeds input back in
// through the input entry points below. Child windows never reach a back end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/types.h"
#include "platform/win/messages.h"

namespace platform {

class ClearPixels;

class Backend {
public:
    virtual ~Backend() = default;
    virtual void windowCreated(Hwnd hwnd, Rect rect, DWORD style, DWORD exStyle) = 0;
    virtual void windowDestroyed(Hwnd hwnd) = 0;
    virtual void windowGeometry(Hwnd hwnd, Rect rect) = 0;
    virtual void windowShown(Hwnd hwnd, bool visible, bool minimized) = 0;
    virtual void windowStyle(Hwnd hwnd, DWORD style, DWORD exStyle) = 0;
    virtual void windowTitle(Hwnd hwnd, const std::string& gbkTitle) = 0;
    // Top-level windows, topmost first.
    virtual void zOrderChanged(const std::vector<Hwnd>& topFirst) = 0;
    // The window's composed picture changed inside `areas` (surface coordinates, each one
    // non-empty and inside the surface; they may overlap). A back end whose last picture of
    // the window had another size takes the whole surface.
    virtual void present(Hwnd hwnd, const Surface& surface, const std::vector<Rect>& areas) = 0;
    // A layered window's next picture is drawn over the whole of its surface: a back end that
    // would move the surface into memory of its own with that picture may do it now, without
    // the pixels it holds.
    virtual void surfaceRedrawnWhole(Hwnd hwnd) { (void)hwnd; }
    // A window's note of its fully transparent pixels, which the window system keeps up to
    // date as it copies a new layered picture into the surface, and tells when anything else
    // may draw there (none: the back end keeps none).
    virtual ClearPixels* clearPixelsOf(Hwnd hwnd) { return (void)hwnd, nullptr; }
    // Whether the window's last picture is on the screen. A back end whose windows come into
    // view later (a display server and its window manager map them) answers false until then
    // and calls `pictureOnScreen` when the window comes into view.
    virtual bool showsOnScreen(Hwnd hwnd) { return (void)hwnd, true; }
    // The window's own id on the desktop (an X window), for another program's window to be
    // attached to it; 0 where there is none.
    virtual std::uint64_t desktopWindowId(Hwnd hwnd) { return (void)hwnd, 0; }
    // Process `pid` (a child of the program) shows a dialog for the top-level window `owner`
    // until dialogClosed: the desktop keeps the windows it opens over the owner, as the
    // owner's own dialogs, also where the process itself does not ask for it.
    virtual void dialogOpened(Hwnd owner, int pid) { (void)owner, (void)pid; }
    virtual void dialogClosed(int pid) { (void)pid; }
    // Which pixels take input changed (alpha, region, click-through style).
    virtual void inputShapeChanged(Hwnd hwnd) = 0;
    virtual void activate(Hwnd hwnd) = 0;
    // The desktop's clock now (the time its events carry); 0 where it keeps none.
    virtual std::uint32_t timeNow() { return 0; }
    // The user acted on the program at that time of the desktop's clock (0: not known) by
    // another road (a later start of it): the activations the program asks for from now on
    // count from there, and the windows it shows come into view, whatever became of their maps.
    virtual void userActedAt(std::uint32_t time) { (void)time; }
    // The launch of `startupId` (the launcher's DESKTOP_STARTUP_ID) is done: the launcher's
    // feedback of it (a busy cursor, a spinning entry) ends.
    virtual void launchDone(const std::string& startupId) { (void)startupId; }
    virtual void setCursorShape(int idc) = 0;
    // A cursor of the program's own: a premultiplied picture with its hot spot. A desktop
    // that cannot show pictures shows the arrow.
    virtual void setCursorImage(const Surface& picture, Point hotSpot) {
        (void)picture, (void)hotSpot;
        setCursorShape(IDC_ARROW);
    }
    // The pictures a top-level window shows as its icon, largest first (none: no icon).
    virtual void windowIcons(Hwnd hwnd, const std::vector<const Surface*>& pictures) { (void)hwnd, (void)pictures; }
    // Where the input method should show what is being composed: a point of the top-level
    // window (its own coordinates). Desktops without an input method ignore it.
    virtual void imeSpot(Hwnd hwnd, Point spot) { (void)hwnd, (void)spot; }
    // The desktop's clipboard text (UTF-8). A back end without one says so, and the window
    // system keeps the text in the process.
    virtual bool hasClipboard() const { return false; }
    virtual void setClipboardText(const std::string& utf8) { (void)utf8; }
    virtual std::string clipboardText() { return {}; }
    // modifiers: HOTKEY_CTRL | HOTKEY_SHIFT | HOTKEY_ALT. False when the desktop refuses.
    virtual bool grabHotkey(int modifiers, int vk) = 0;
    virtual void ungrabHotkey(int modifiers, int vk) = 0;
    virtual void trayChanged() = 0;
    // Whether a tray holds the icon the window system set for the window.
    virtual bool trayIconShown(Hwnd owner) = 0;
    virtual Rect screenRect() = 0;
    virtual Rect workArea() = 0;
    // A descriptor to poll for native events (-1: none); readNativeEvents turns what is
    // there into input without blocking.
    virtual int eventFd() = 0;
    virtual void readNativeEvents() = 0;
    virtual void flush() = 0;
    // True when events were already read off the descriptor into the back end's own queue
    // (a round trip does that), so polling the descriptor would not see them.
    virtual bool hasBufferedEvents() { return false; }
    // Painting has been quiet for a while: buffers kept only to make the next frames cheap
    // may go (the next present makes them again).
    virtual void releasePaintMemory() {}
};

// Raw input from a back end or a test, in screen coordinates. It becomes messages when the
// loop retrieves it, so routing and key state follow the moment it is handled.
struct RawInput {
    enum Kind {
        MouseMove, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Text, Drop, TrayClick, Leave, AppInactive, Modifiers,
        KeyboardTaken
    };
    Kind kind = MouseMove;
    Point pt;
    int button = 0;       // 1 left, 2 right, 3 middle
    int vk = 0;           // virtual key
    int wheelDelta = 0;   // multiples of 120
    std::string text;     // Text: GBK; KeyDown: the characters the key types (GBK), if known
    std::vector<std::string> paths;  // Drop: GBK paths
    Hwnd target;          // Drop/TrayClick: the window (0 = the one under pt)
    int code = 0;         // TrayClick code
    bool pointed = false; // TrayClick: pt is the pointer's place at the click
    // KeyDown/KeyUp/Modifiers: HOTKEY_* of the modifiers the desktop held before the event,
    // -1 when unknown. A modifier's press or release taken by another program's grab never
    // comes as a key of its own.
    int held = -1;
    // KeyDown/KeyUp: the key is the keypad's, not the main block's key of the same name.
    bool keypad = false;
    // KeyboardTaken: another program's grab took the keyboard from the window with the focus
    // (a combination the window manager keeps for itself), which then sees no key of it.
    // AppInactive: another program took the keyboard (a click outside our windows, X focus
    // moving elsewhere).
};

// Entry point for back ends and tests (main thread).
void QueueRawInput(RawInput input);

}  // namespace platform
