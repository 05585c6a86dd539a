// Shared state of the window system's sources. Not for use outside src/platform/win and
// the back ends.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <condition_variable>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win/Backend.h"
#include "platform/win/PictureVersion.h"
#include "platform/win/win.h"

namespace platform::detail {

struct WindowClass {
    WNDCLASSEX wc;
    int windowCount = 0;
};

struct Window {
    Hwnd hwnd;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = 0;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    Hwnd parent;  // children only
    Hwnd owner;   // top-levels only
    std::intptr_t id = 0;
    std::intptr_t userData = 0;
    Rect rect;  // screen coordinates for top-levels, parent-client coordinates for children
    std::vector<Hwnd> children;  // z-order, topmost first
    std::map<std::string, std::intptr_t, std::less<>> props;  // found by a view: no key string per look-up
    bool alive = true;       // false once WM_NCDESTROY has been sent
    bool destroying = false;
    bool minimized = false;
    bool maximized = false;
    bool hiddenWithOwner = false;  // an owned popup hidden while its owner is minimised
    Rect restoreRect;
    bool hasUpdate = false;
    bool presentAfterPaint = false;  // shown with a paint due: its picture goes out after it
    Rect update;
    bool acceptFiles = false;
    Hrgn region;
    // Top-levels: the composed picture and whether it came from UpdateLayeredWindow.
    Surface surface;
    bool layeredPresented = false;
    // Top-levels: GetWindowPictureVersion, the count of window DC calls it took in last
    // (`pictureVersion`), and GetLastLayeredCopy.
    std::uint64_t pictureVersion = 0;
    std::uint64_t windowDcCallsSeen = 0;
    LayeredCopy lastCopy;
    // Top-levels, layered: parts (window coordinates) that take the mouse also where their
    // pixels are fully transparent.
    std::vector<Rect> inputAreas;
    // Top-levels: the surface is as new (all transparent): nothing has drawn on it or
    // presented into it since it was made at its size.
    bool surfaceBlank = false;
    // Top-levels: what changed of the surface while a message was handled, not yet presented.
    std::vector<Rect> presentDue;
    int dcCount = 0;
    Hicon icons[2];  // WM_SETICON: ICON_SMALL, ICON_BIG
    // Top-levels: the input-method context of the window and its children.
    COMPOSITIONFORM composition;
    Hwnd imeWindow;        // the window whose client coordinates the form's point uses
    std::string imeResult; // last committed text (GBK)
};

struct Timer {
    Hwnd hwnd;
    std::intptr_t id = 0;
    UINT interval = 10;
    TIMERPROC proc = 0;
    std::uint64_t due = 0;
};

struct SentMessage {
    Hwnd hwnd;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
};

struct Hotkey {
    int id = 0;
    Hwnd hwnd;
    int modifiers = 0;
    int vk = 0;
};

struct Drop {
    std::vector<std::string> paths;
    Point pt;
};

struct TrayIcon {
    Hwnd owner;
    UINT callbackMessage = 0;
    std::string icon;
    std::string tip;
};

struct Tracking {
    Hwnd hwnd;
    DWORD flags = 0;
    DWORD hoverTime = 1;
    std::uint64_t hoverStart = 0;
};

struct Cursor {
    int shape = IDC_ARROW;
    bool shared = true;
    Hicon picture;  // a cursor loaded from a file: its own picture, freed with it
};

// Everything but the cross-thread queue is touched by the main thread only.
struct State {
    std::atomic<bool> ready{false};
    BackendKind kind = BackendKind::Headless;
    std::unique_ptr<Backend> backend;
    std::thread::id mainThread;

    std::vector<std::shared_ptr<Window>> windows;  // index = handle; never reused in a run
    std::vector<Hwnd> topLevels;                   // z-order, topmost first
    std::unordered_map<std::string, std::shared_ptr<WindowClass>> classes;  // lower-case name

    std::deque<MSG> posted;
    std::deque<RawInput> input;
    bool quitPosted = false;
    // A descriptor the loop watches besides its own (WatchDescriptor), and what runs when
    // it can be read.
    int watchedFd = -1;
    std::function<void()> watchedReadable;
    int quitCode = 0;

    std::vector<Timer> timers;
    // Thread-timer ids start far above the small numbers that programs use as window-timer
    // ids (768 for a fade), so a stray KillTimer(NULL, 768) cannot end an element's timer.
    std::intptr_t nextThreadTimer = 0x8000;

    // Input state.
    std::uint8_t keys[256] = {};
    std::uint8_t asyncKeys[256] = {};
    unsigned keyboardTaken = 0;  // how often another program's grab took the keyboard
    Point cursorPos;       // as of the message being handled
    Point asyncCursorPos;  // physical
    Hwnd capture;
    Hwnd focus;
    Hwnd active;
    bool appActive = true;  // whether the program (rather than another one) has the keyboard
    Hwnd mouseWindow;  // window under the pointer at the last mouse message
    Tracking tracking;
    std::uint64_t lastMoveTime = 0;
    // Double-click detection.
    Hwnd lastDownWindow;
    int lastDownButton = 0;
    std::uint64_t lastDownTime = 0;
    Point lastDownPos;
    bool lastWasDouble = false;
    Hcursor currentCursor;
    std::unordered_map<std::int32_t, Cursor> cursors;
    std::int32_t nextCursor = 1;
    MSG currentMsg;
    // How deep the thread is in handling messages, and the top-levels whose presents wait
    // for the outermost one to end.
    int messageDepth = 0;
    std::vector<Hwnd> presentsDue;
    // Painting since the loop last looked (a present; large bitmaps made or dropped count
    // too), when it last painted, and whether what painting keeps for its next frame is
    // still held (queue.cpp: releaseWhenQuiet).
    bool paintedSinceAsked = false;
    std::uint64_t paintedAtMs = 0;
    bool paintMemoryHeld = false;
    // What the next paint can make again goes later (SetPaintQuietHandler).
    bool layersHeld = false;
    std::function<void()> quietRelease;

    int nextHotkey = 33001;
    std::unordered_map<std::intptr_t, Drop> drops;
    std::intptr_t nextDrop = 1;
    std::vector<TrayIcon> tray;
    std::string clipboard;  // GBK, when the back end has no clipboard of its own
};

State& state();

// Posted by ShowWindowAsync from other threads; handled by DispatchMessage itself.
inline constexpr UINT kShowWindowAsync = 0x7F000001;

// Cross-thread part: posted messages and sent messages from other threads.
struct CrossThread {
    std::mutex mutex;
    std::condition_variable done;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<std::int32_t> live;  // sorted handles of live windows
};
CrossThread& cross();

Window* win(Hwnd hwnd);  // live window or nullptr
std::shared_ptr<Window> winRef(Hwnd hwnd);
bool isTopLevel(const Window& w);
Window* topLevelOf(Hwnd hwnd);
Point clientOriginOnScreen(const Window& w);
Point originInTopLevel(const Window& w);
bool visibleChain(const Window& w);
bool enabledChain(const Window& w);
LRESULT callProc(Window& w, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT sendTo(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void postTo(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void markLive(Hwnd hwnd, bool live);
void restack();
void notifyZOrder();
// A top-level's pixels at its size. A layered window shows nothing and takes no input
// before its first picture, which brings pixels of its own: until then `fitSurface` leaves
// it none (zeroing a window-sized picture nobody reads), and `ensureSurface` makes them for
// whoever asks. So does a window that was never shown and that nobody asked to draw on
// (menus, pickers and helpers made at the start and shown later, if ever): its pixels are
// made when it shows, paints or is drawn on.
void ensureSurface(Window& top);
void fitSurface(Window& top);
// The top-level's picture may have changed: it takes a new version (GetWindowPictureVersion).
// Whatever changes the surface but a GDI call on a window DC says so.
void pictureChanged(Window& top);
// Its version now (GetWindowPictureVersion).
std::uint64_t pictureVersion(Window& top);
// Shows `area` of the top-level's surface (none: all of it). While a message is handled
// the areas are collected and the window is presented once, when the outermost message is
// done or a loop inside it asks for the next one (`flushPresents`).
void presentTopLevel(Window& top, std::optional<Rect> area = std::nullopt);
// A top-level that has just been shown: its picture, unless a paint is due (a window that
// appears is painted whole); then its picture goes out with the paint, or after it where the
// paint presented nothing (`paintHandled`), so no stale picture of it reaches the screen.
void presentShown(Window& top);
void paintHandled(Hwnd hwnd);
void flushPresents();
// A back end's word that the window, given its picture before, has come into view.
void pictureOnScreen(Hwnd hwnd);
// Held while a window procedure or a timer routine runs.
class MessageScope {
public:
    MessageScope();
    ~MessageScope();
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;
};
void releaseDcsOf(Hwnd top);
bool hitTestTopLevel(const Window& w, Point screen);
Hwnd windowFromPoint(Point screen, bool forInput);

// The icons of a top-level (its own, else its class's) go to the back end.
void showWindowIcons(const Window& w);

// Input (input.cpp).
void convertOneInput();  // turns the oldest raw input into messages (pushReady)
void pushReady(const MSG& m);
MSG stampMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void windowGoing(Window& w);
void postLeaveIfOutside();
void imeCommitted(Hwnd target, const std::string& gbk);
std::uint64_t nextHoverDeadline();
bool takeHoverMessage(MSG* out);
void activateWindow(Hwnd hwnd, int how);
Hwnd keyTarget();
WPARAM mouseKeyMask();

// Timers (timers.cpp).
std::uint64_t nextTimerDeadline();
bool takeTimerMessage(MSG* out, Hwnd filter);
void dropTimersOf(Hwnd hwnd);
bool timerAlive(Hwnd hwnd, std::intptr_t id);

// Queue (queue.cpp).
void drainCrossThread();
// The loop's wake-up counter (an eventfd; -1 when none could be made).
int wakeDescriptor();
// Posts the message of a caught ending signal (endsignals.cpp), on the main thread, once
// no input waits (or it has waited long enough).
void deliverEndSignal(bool inputWaiting, std::uint64_t nowMs);
// When the loop must look at a caught ending signal again (its wait ends then): now when
// nothing holds it, when its hold ends when input does; the largest value when none was
// caught.
std::uint64_t endSignalDueMs(std::uint64_t nowMs);
// The desktop is gone (the X server's connection lost), found inside a call on it: the
// program ends at once on the ending signals' road, the message sent from there (as a
// hangup), and the process ends with code 0 should that road return or none be set any more;
// a start that never set one ends with code 1, as a failed start.
[[noreturn]] void endOnLostDesktop();
// Waits for a wake-up, input or the deadline. Under a virtual clock, which is moved to the
// deadline when nothing came, it first waits for a wake-up up to virtualMomentMs of real
// time, and no longer than the deadline is away.
void waitForWork(std::uint64_t deadline, int virtualMomentMs = 0);

// System loops (sysloop.cpp).
LRESULT runMoveSizeLoop(Hwnd hwnd, int edge);
void applyShowCommand(Hwnd hwnd, int cmd);
void setWindowPosInternal(Hwnd hwnd, Hwnd after, int x, int y, int cx, int cy, UINT flags);
// The desktop changed a top-level window by itself (its window manager moved, minimised,
// restored or activated it): the window system takes the new state with the messages a
// change by the program sends, at once. Back ends call these while reading their events,
// and are then told the new state like any other change (and have it already).
void desktopMoved(Hwnd hwnd, Rect rect);
void desktopMinimized(Hwnd hwnd, bool minimized);
void desktopActivated(Hwnd hwnd);

// Tooltip control (tooltip.cpp).
void registerTooltipClass();
bool tooltipsWatching();
void tooltipObserve(Hwnd owner, UINT msg, LPARAM lParam);

// Hotkeys, tray and drops (hotkeys.cpp).
// A registered combination was pressed (any thread): the press handler runs on the
// calling thread, and the window gets its WM_HOTKEY from the main thread's next retrieval.
void hotkeyPressed(int modifiers, int vk);
// Main thread: the presses not yet taken become WM_HOTKEY messages ready to retrieve; true
// when there were any.
bool takeHotkeyPresses();
bool hotkeyPressesWaiting();
void forgetHotkeyPresses();
void unregisterHotkeysOf(Hwnd hwnd);
void removeTrayOf(Hwnd hwnd);
std::intptr_t makeDrop(std::vector<std::string> paths, Point pt);

// Back ends.
std::unique_ptr<Backend> makeHeadlessBackend();
std::unique_ptr<Backend> makeX11Backend();

}  // namespace platform::detail
