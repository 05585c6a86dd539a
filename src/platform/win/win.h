// The window system: a Win32-shaped API over our own window table, message queue and
// timers, presented through a headless virtual desktop or X11. All windows live on the
// main thread (the thread that called InitWindowSystem); other threads may post, send
// (marshalled onto the main thread), test windows and wake the loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/types.h"
#include "platform/win/Callables.h"
#include "platform/win/Clock.h"
#include "platform/win/messages.h"

namespace platform {

// ---- Set-up ---------------------------------------------------------------------------
enum class BackendKind { Headless, X11 };
// Chooses the back end; X11 fails (false) when no display can be opened. Calling it again
// shuts the previous system down first.
bool InitWindowSystem(BackendKind kind);
// The program's choice: X11 when a display is named in the environment, else headless.
BackendKind DefaultBackendKind();
// Destroys every window and forgets classes, timers, hotkeys and queued messages.
void ShutdownWindowSystem();
bool WindowSystemReady();
BackendKind CurrentBackendKind();
bool IsMainThread();

// ---- Structures -------------------------------------------------------------------------
struct MSG {
    Hwnd hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    Point pt;
};

struct WNDCLASSEX {
    UINT style = 0;
    WNDPROC lpfnWndProc = 0;
    Hmodule hInstance;
    Hicon hIcon;
    Hcursor hCursor;
    std::intptr_t hbrBackground = 0;
    std::string lpszClassName;
    Hicon hIconSm;
};

struct CREATESTRUCT {
    LPARAM lpCreateParams = 0;
    Hmodule hInstance;
    std::intptr_t hMenu = 0;
    Hwnd hwndParent;
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    std::string lpszName;
    std::string lpszClass;
    DWORD dwExStyle = 0;
};

struct WINDOWPOS {
    Hwnd hwnd;
    Hwnd hwndInsertAfter;
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
};

struct MINMAXINFO {
    Point ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct PAINTSTRUCT {
    Hdc hdc;
    BOOL fErase = 0;
    Rect rcPaint;
};

struct TRACKMOUSEEVENT {
    DWORD dwFlags = 0;
    Hwnd hwndTrack;
    DWORD dwHoverTime = 0;
};

inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// ---- Classes ----------------------------------------------------------------------------
// Class names compare without case. A second class of the same name fails (0).
UINT RegisterClassEx(const WNDCLASSEX& wc);
// Fails while windows of the class exist.
BOOL UnregisterClass(const std::string& name, Hmodule instance);
BOOL GetClassInfoEx(Hmodule instance, const std::string& name, WNDCLASSEX* out);
std::intptr_t GetClassLong(Hwnd hwnd, int index);
// Changes the class record itself, so every window of the class sees the new value.
std::intptr_t SetClassLong(Hwnd hwnd, int index, std::intptr_t value);
std::string GetClassName(Hwnd hwnd);
Hmodule GetModuleHandle(const char* name);

// ---- Windows ----------------------------------------------------------------------------
// hwndParent is the parent of a WS_CHILD window and the owner of any other.
Hwnd CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& title, DWORD style,
                    int x, int y, int width, int height, Hwnd hwndParent, std::intptr_t menu,
                    Hmodule instance, LPARAM param);
BOOL DestroyWindow(Hwnd hwnd);
BOOL IsWindow(Hwnd hwnd);  // any thread
BOOL IsWindowVisible(Hwnd hwnd);
BOOL IsWindowEnabled(Hwnd hwnd);
BOOL IsIconic(Hwnd hwnd);
BOOL IsZoomed(Hwnd hwnd);
// Returns non-zero when the window was disabled before the call.
BOOL EnableWindow(Hwnd hwnd, BOOL enable);
// Returns non-zero when the window was visible before the call.
BOOL ShowWindow(Hwnd hwnd, int cmd);
BOOL ShowWindowAsync(Hwnd hwnd, int cmd);
BOOL CloseWindow(Hwnd hwnd);  // minimises
BOOL OpenIcon(Hwnd hwnd);     // restores a minimised window
BOOL MoveWindow(Hwnd hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(Hwnd hwnd);
// Window rectangle in screen coordinates; client rectangle from 0,0 (windows have no
// non-client frame in this system).
BOOL GetWindowRect(Hwnd hwnd, Rect* rect);
BOOL GetClientRect(Hwnd hwnd, Rect* rect);
BOOL ClientToScreen(Hwnd hwnd, Point* pt);
BOOL ScreenToClient(Hwnd hwnd, Point* pt);
Hwnd GetParent(Hwnd hwnd);  // the parent of a child, else the owner
Hwnd SetParent(Hwnd child, Hwnd newParent);
Hwnd GetAncestor(Hwnd hwnd, UINT flags);
Hwnd GetDesktopWindow();
// Children of parent (top-levels when parent is 0 or the desktop) in z-order after
// `after`, matched by class and title when given (nullptr matches any).
Hwnd FindWindowEx(Hwnd parent, Hwnd after, const char* className, const char* title);
Hwnd FindWindow(const char* className, const char* title);
Hwnd WindowFromPoint(Point screen);
DWORD GetWindowThreadProcessId(Hwnd hwnd, DWORD* processId);
DWORD GetCurrentThreadId();

std::intptr_t GetWindowLong(Hwnd hwnd, int index);
// GWL_WNDPROC replaces the procedure (subclassing) and returns the previous one; style
// changes take effect at once.
std::intptr_t SetWindowLong(Hwnd hwnd, int index, std::intptr_t value);
LRESULT CallWindowProc(WNDPROC proc, Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

BOOL SetProp(Hwnd hwnd, const std::string& name, std::intptr_t value);
std::intptr_t GetProp(Hwnd hwnd, std::string_view name);  // unset reads 0
std::intptr_t RemoveProp(Hwnd hwnd, std::string_view name);

BOOL SetWindowText(Hwnd hwnd, const std::string& text);
int GetWindowTextLength(Hwnd hwnd);
std::string GetWindowText(Hwnd hwnd);
// Copies at most max-1 bytes and a terminating zero; returns the bytes copied.
int GetWindowText(Hwnd hwnd, char* buffer, int max);

// ---- Messages ---------------------------------------------------------------------------
LRESULT SendMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Retrieval follows Win32's order but for hotkey presses, which go ahead of everything
// waiting (posted messages and other input): a press is a sound the user waits for.
// 0 on WM_QUIT, -1 on error, else non-zero.
BOOL GetMessage(MSG* msg, Hwnd hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, Hwnd hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Blocks until something new is in the queue (or a timer or hover report is due).
BOOL WaitMessage();
// Waits until `signalled` answers true (checked after every wake-up), input arrives or
// the time-out passes. Results: WAIT_OBJECT_0 for the condition, WAIT_OBJECT_0 + 1 for
// input, WAIT_TIMEOUT.
DWORD MsgWaitForCondition(const std::function<bool()>& signalled, DWORD timeoutMs);
// The same for a condition another thread brings about, that thread waking the loop
// (WakeMessageLoop) when it does. A virtual clock stands for a machine on which that
// thread's work takes no time: it moves on to the next timer only once the thread has had
// a real moment and still runs, as long as the timer is away in virtual time but at most
// a quarter of a second. So a timer seconds away is not met merely because the worker ran
// in real time, and one a few milliseconds away comes as it would in real time.
DWORD MsgWaitForOtherThread(const std::function<bool()>& signalled, DWORD timeoutMs);
// Any thread: wakes a waiting loop so that it re-checks its conditions.
void WakeMessageLoop();
// Main thread: the loop also waits for the descriptor to be readable, and then runs
// `readable` (which takes what is there and posts what it means; it must not wait). One
// descriptor at a time; -1 or no function stops the watch.
void WatchDescriptor(int fd, std::function<void()> readable);
// The signals that ask a program to end (SIGTERM, SIGHUP, SIGINT) caught from now on and
// posted to `hwnd` as `message` (wParam: the signal's number) by the main thread's message
// loop, so that the program ends through its own exit road. The handler only notes the
// signal and wakes the loop. A window of 0 gives the signals their default action back.
// SIGHUP and SIGINT found ignored (the program was started with them so: `nohup`, a
// shell's background job) are left ignored throughout.
void PostEndSignalsTo(Hwnd hwnd, UINT message);
// Messages sent or posted but not yet handled (for tests and for DoEvents-style loops).
bool HasPendingMessages();
// Main thread: `release` runs once nothing was painted for kLayersQuietMs (and again after
// each later burst of painting), to let go of what the next paint can make again; the
// spare pixels it frees go back with it. Held until the window system shuts down; an
// empty function stops it.
inline constexpr std::uint64_t kLayersQuietMs = 10000;
void SetPaintQuietHandler(std::function<void()> release);
// Runs a nested loop until `modal` is gone, with every other enabled top-level window of
// the program disabled meanwhile; exactly those are enabled again at the end, also when
// the modal window is destroyed without WM_CLOSE. WM_QUIT ends it early and is re-posted.
int RunModalLoop(Hwnd modal);

// ---- Timers -----------------------------------------------------------------------------
// With a window: keyed by (window, id); the same key replaces the timer. Without: the id
// argument is ignored and a fresh id, never given before in this run, is returned.
// Intervals below 10 ms are raised to 10 ms.
std::intptr_t SetTimer(Hwnd hwnd, std::intptr_t id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(Hwnd hwnd, std::intptr_t id);
DWORD GetTickCount();
// Blocks without processing messages. On the main thread, where only an animation pauses,
// a hotkey press that comes (or waits) cuts the pause short.
void Sleep(DWORD ms);
UINT GetDoubleClickTime();

// ---- Input ------------------------------------------------------------------------------
Hwnd SetCapture(Hwnd hwnd);
BOOL ReleaseCapture();
Hwnd GetCapture();
Hwnd SetFocus(Hwnd hwnd);
Hwnd GetFocus();
Hwnd SetActiveWindow(Hwnd hwnd);
Hwnd GetActiveWindow();
BOOL SetForegroundWindow(Hwnd hwnd);
Hwnd GetForegroundWindow();
BOOL AttachThreadInput(DWORD, DWORD, BOOL);
// High bit (returned as a negative short) while down, low bit toggled; state as of the
// message being handled.
short GetKeyState(int vk);
// Physical state now.
short GetAsyncKeyState(int vk);
// While a key message is handled: whether its key is the keypad's (its extended-key flag is
// clear), not the main block's key of the same name (End, Home, Insert, ...).
bool KeyMessageFromKeypad();
// How often so far another program's grab took the keyboard from the window with the focus:
// a combination the window manager keeps for itself reaches that window only as its
// modifiers, and this count is how it can tell.
unsigned KeyboardTakenCount();
BOOL GetCursorPos(Point* pt);
BOOL SetCursorPos(int x, int y);
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);

// ---- Tooltip control -------------------------------------------------------------------
// The class TOOLTIPS_CLASS exists from InitWindowSystem on. A tooltip window keeps its own
// copy of each tool (owner window, id, rectangle in the owner's client coordinates, text);
// tools with TTF_SUBCLASS watch their owner's mouse messages themselves: the tip shows
// after the pointer rests on a tool's rectangle for the double-click time, and hides when
// the pointer leaves it, on a button press, on the owner's WM_MOUSELEAVE and after 5 s. An
// empty rectangle or an empty text never shows. Without TTS_ALWAYSTIP a tip shows only
// while the owner's top-level window is active. Text wraps at TTM_SETMAXTIPWIDTH.
struct TOOLINFO {
    UINT cbSize = 40;
    UINT uFlags = 0;
    Hwnd hwnd;
    std::uintptr_t uId = 0;
    Rect rect;
    Hmodule hinst;
    const char* lpszText = nullptr;  // GBK, copied
};
// The tooltip's state as tests read it: the text it shows now (empty when hidden).
std::string GetTooltipShownText(Hwnd tooltip);

// ---- Input method -----------------------------------------------------------------------
// Text that an input method commits reaches the focus as characters (WM_CHAR for single
// bytes, WM_IME_CHAR for double-byte GBK characters, lParam 1), never a second time as a
// WM_IME_COMPOSITION result; the context keeps the last committed text for
// ImmGetCompositionString(GCS_RESULTSTR) and the composition form, whose point tells the
// desktop's input method where to show its window.
struct HimcTag;
using Himc = Handle<HimcTag>;
struct COMPOSITIONFORM {
    DWORD dwStyle = 0;  // CFS_DEFAULT, CFS_POINT, CFS_FORCE_POSITION
    Point ptCurrentPos;  // client coordinates of the window the context was taken for
    Rect rcArea;
};
// One context per top-level window, shared by its children; 0 for no window.
Himc ImmGetContext(Hwnd hwnd);
BOOL ImmReleaseContext(Hwnd hwnd, Himc himc);
BOOL ImmGetCompositionWindow(Himc himc, COMPOSITIONFORM* form);
BOOL ImmSetCompositionWindow(Himc himc, const COMPOSITIONFORM* form);
// Where the candidates show: at ptCurrentPos (CFS_CANDIDATEPOS), or beside rcArea and never
// over it (CFS_EXCLUDE: the caret's line, the candidates below it).
struct CANDIDATEFORM {
    DWORD dwIndex = 0;
    DWORD dwStyle = 0;
    Point ptCurrentPos;
    Rect rcArea;
};
BOOL ImmSetCandidateWindow(Himc himc, const CANDIDATEFORM* form);
// GCS_RESULTSTR: the GBK bytes of the last committed text. With no buffer (or length 0)
// the answer is the byte length; otherwise the bytes copied (at most bufferLength, no
// terminating zero). Other indexes and a bad context give 0 (IMM_ERROR_GENERAL for a bad
// index, as Win32 answers).
long ImmGetCompositionString(Himc himc, DWORD index, void* buffer, DWORD bufferLength);

// ---- Cursors ----------------------------------------------------------------------------
// Shared standard cursors for IDC_* ids (module 0); 0 for unknown ids.
Hcursor LoadCursor(Hmodule module, int id);
Hcursor LoadCursorFromFile(const std::string& path);
Hcursor SetCursor(Hcursor cursor);
Hcursor GetCursor();
BOOL DestroyCursor(Hcursor cursor);
int GetCursorShape(Hcursor cursor);  // the IDC_* id a cursor shows (IDC_ARROW for custom ones)

// ---- Painting and layered windows -------------------------------------------------------
BOOL InvalidateRect(Hwnd hwnd, const Rect* rect, BOOL erase);
BOOL ValidateRect(Hwnd hwnd, const Rect* rect);
BOOL GetUpdateRect(Hwnd hwnd, Rect* rect, BOOL erase);
BOOL UpdateWindow(Hwnd hwnd);
// Window DCs draw into the composed surface of the window's top-level, at the window's
// offset and clipped to it.
Hdc GetDC(Hwnd hwnd);
Hdc GetWindowDC(Hwnd hwnd);
int ReleaseDC(Hwnd hwnd, Hdc dc);
Hdc BeginPaint(Hwnd hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(Hwnd hwnd, const PAINTSTRUCT* ps);
// Replaces the whole image of a layered top-level with the premultiplied pixels of the
// source DC (times the blend's constant alpha) and moves or resizes the window, with the
// position-changing messages that a move or resize sends.
BOOL UpdateLayeredWindow(Hwnd hwnd, Hdc dst, const Point* pos, const Size* size, Hdc src, const Point* srcPt,
                         ColorRef key, const BLENDFUNCTION* blend, DWORD flags);
struct UPDATELAYEREDWINDOWINFO {
    DWORD cbSize = sizeof(UPDATELAYEREDWINDOWINFO);
    Hdc hdcDst;
    const Point* pptDst = nullptr;
    const Size* psize = nullptr;
    Hdc hdcSrc;
    const Point* pptSrc = nullptr;
    ColorRef crKey;
    const BLENDFUNCTION* pblend = nullptr;
    DWORD dwFlags = 0;
    // The part of the window whose pixels changed (window coordinates; none: all of them).
    // Only that part is copied and shown when the window keeps its place and size.
    const Rect* prcDirty = nullptr;
};
BOOL UpdateLayeredWindowIndirect(Hwnd hwnd, const UPDATELAYEREDWINDOWINFO* info);
// The same from a surface directly (the drawing layer's DC is not needed).
BOOL UpdateLayeredWindowSurface(Hwnd hwnd, const Point* pos, const Surface& source, Point srcPt, Size size,
                                std::uint8_t constantAlpha, const Rect* dirty = nullptr);
// The same with a picture the caller gives away: a whole picture of the window's new size
// at full alpha becomes the window's own without a copy (the source is left empty);
// anything else is copied as above.
BOOL UpdateLayeredWindowSurface(Hwnd hwnd, const Point* pos, Surface&& source, Size size);
// The composed picture of a top-level window as last presented (nullptr for others).
const Surface* GetWindowSurface(Hwnd hwnd);
// Window shape in window coordinates: it clips what is shown and which points take the
// mouse. The system owns (and deletes) the region afterwards; 0 removes the shape.
int SetWindowRgn(Hwnd hwnd, Hrgn region, BOOL redraw);
// Parts of a layered top-level (window coordinates) that take the mouse also where their
// pixels are fully transparent, as the face of a button drawn with a see-through image;
// the rest of the window takes it where its pixels show. Replaces the parts set before.
BOOL SetLayeredInputAreas(Hwnd hwnd, std::vector<Rect> areas);

// ---- Screen -----------------------------------------------------------------------------
int GetSystemMetrics(int index);
BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni);
BOOL MessageBeep(UINT type);

// ---- Global hotkeys ---------------------------------------------------------------------
// Registers a desktop-wide key combination for `hwnd`: modifiers are HOTKEY_CTRL |
// HOTKEY_SHIFT | HOTKEY_ALT, vk a virtual-key code. Returns an id counted up from 33001 and
// never reused in a run, or 0 when refused (key 0, a combination already registered, or
// one the desktop will not give). A press posts WM_HOTKEY (id, MAKELPARAM(modifiers, vk)).
int RegisterHotkey(Hwnd hwnd, int modifiers, int vk);
BOOL UnregisterHotkey(Hwnd hwnd, int id);
// Called with the id of every press of a registered combination, before its WM_HOTKEY is
// posted, on the thread that reads the desktop's keys: not the main thread while the
// desktop's keys have a thread of their own, so a press is answered while the main thread
// is busy. It must touch no window. One handler for the process; nullptr takes it away,
// and once that call returns the handler it replaced is not running.
using HotkeyPressHandler = void (*)(int id);
void SetHotkeyPressHandler(HotkeyPressHandler handler);

// ---- Tray icon --------------------------------------------------------------------------
// One icon per window. Clicks post `callbackMessage` to the window with wParam 0 and
// lParam the click code (1 left button up, 2 left double click, 3 right button up). An
// empty icon with an empty tip removes the icon.
BOOL TraySetIcon(Hwnd owner, UINT callbackMessage, const std::string& iconBytes, const std::string& tip);
BOOL TrayRemoveIcon(Hwnd owner);
// Whether a tray shows the window's icon now: false without an icon, on a desktop without a
// tray and while the tray has not taken the icon in yet.
BOOL TrayIconShown(Hwnd owner);
struct TrayIconState {
    Hwnd owner;
    UINT callbackMessage = 0;
    std::string tip;
    std::size_t iconBytes = 0;
};
std::vector<TrayIconState> TrayIcons();

// ---- Clipboard --------------------------------------------------------------------------
// Text as CF_TEXT holds it: GBK with CR LF line ends. Setting puts it on the desktop's
// clipboard (X11: the CLIPBOARD selection, offered as UTF-8 with LF line ends); reading
// takes the desktop's text, waiting a short while for another program that owns it, with
// every line end made CR LF (a lone LF would sit inside a text box paragraph) and "?" for
// characters that have no GBK form. "" when there is no text.
BOOL SetClipboardText(const std::string& gbk);
std::string GetClipboardText();

// ---- Dropped files ----------------------------------------------------------------------
void DragAcceptFiles(Hwnd hwnd, BOOL accept);
// index 0xFFFFFFFF gives the count; otherwise copies path `index` (GBK) cut to size-1
// bytes and returns its length. A null buffer gives the full length.
UINT DragQueryFile(std::intptr_t drop, UINT index, char* buffer, UINT size);
BOOL DragQueryPoint(std::intptr_t drop, Point* pt);
void DragFinish(std::intptr_t drop);
BOOL ChangeWindowMessageFilter(UINT message, DWORD flag);

}  // namespace platform

// ---- Modal waits and common dialogs -------------------------------------------------------
// A common dialog runs modally over its owner: the provider shows it (zenity, a child
// process) while this thread keeps handling messages, so painting, timers and hotkeys go
// on. The owner's top-level window is disabled meanwhile (clicks on it are not queued for
// later) and leaves the topmost layer so that it cannot cover its own dialog; both come
// back however the wait ends. Off the main thread the caller simply blocks.
#include <functional>
#include <optional>

#include "platform/shell/dialogs.h"

namespace platform {

enum class ModalEnd {
    Finished,   // `finished` answered true
    OwnerGone,  // the owner window was destroyed meanwhile
    Quit,       // a WM_QUIT arrived; it is posted again for the loop that owns the end
};

// Handles messages until `finished` answers true (it is asked after every message and
// every wake-up: wake the loop with WakeMessageLoop when it changes on another thread).
// `held`, when given, runs once the owner is held, before the first message.
ModalEnd RunOwnedModal(Hwnd owner, const std::function<bool()>& finished, const std::function<void()>& held = {});

// The DialogWaiter of the window system: RunOwnedModal over the request's owner.
DialogWaiter& modalDialogWaiter();
// For the launch tests' program: runs on the main thread as the wait for a dialog's process
// begins, before anything else of the wait. Empty in the release program.
std::function<void()>& dialogWaitHookForTesting();

// GetOpenFileNameA (explorer style; see runOpenFileDialog), GetSaveFileNameA, ChooseColorA
// and the folder browser, modal over the request's owner. Nothing when cancelled, when
// the owner was destroyed meanwhile or when the program is quitting.
std::optional<std::string> GetOpenFileName(const OpenFileRequest& request, std::size_t bufferSize);
std::optional<std::string> GetSaveFileName(const SaveFileRequest& request);
std::optional<ColorRef> ChooseColor(const ColourRequest& request);
std::optional<std::string> browseForFolder(const FolderRequest& request);

}  // namespace platform
