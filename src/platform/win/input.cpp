// Input: raw input becomes messages when the loop takes it, so routing, key state and the
// window under the pointer are those of the moment the message is handled. Mouse routing
// follows Win32, not X11: a release goes to the window under the pointer unless a window
// holds the capture. The wheel follows the X11 desktops: it turns what is under the pointer.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include <strings.h>

#include "platform/gdi/gdi.h"
#include "platform/kernel/process.h"
#include "platform/kernel/usertime.h"
#include "platform/win/internal.h"
#include "platform/win/UserTime.h"

namespace platform {
namespace detail {
namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

Point toClient(const Window& w, Point screen) {
    Point o = clientOriginOnScreen(w);
    return {screen.x - o.x, screen.y - o.y};
}

LPARAM clientLParam(Hwnd hwnd, Point screen) {
    Window* w = win(hwnd);
    if (!w) return 0;
    Point c = toClient(*w, screen);
    return MAKELPARAM(c.x, c.y);
}

void setKey(std::uint8_t* keys, int vk, bool down) {
    vk &= 0xFF;
    if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;  // toggle on each press
    keys[vk] = static_cast<std::uint8_t>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
}

// The modifier keys as the desktop held them (RawInput::held), but for `except`, the key the
// event itself presses or lets go.
void holdModifiers(std::uint8_t* keys, int held, int except) {
    if (held < 0) return;
    const std::pair<int, int> modifiers[] = {{VK_SHIFT, HOTKEY_SHIFT}, {VK_CONTROL, HOTKEY_CTRL}, {VK_MENU, HOTKEY_ALT}};
    for (const auto& [vk, bit] : modifiers)
        if (vk != except) setKey(keys, vk, (held & bit) != 0);
}

int buttonKey(int button) { return button == 2 ? VK_RBUTTON : button == 3 ? VK_MBUTTON : VK_LBUTTON; }

UINT buttonMessage(int button, int kind) {  // kind 0 down, 1 up, 2 double
    UINT base = button == 2 ? WM_RBUTTONDOWN : button == 3 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    return base + static_cast<UINT>(kind);
}

bool acceptsInput(Hwnd hwnd) {
    Window* w = win(hwnd);
    if (!w || !enabledChain(*w)) return false;
    Window* top = topLevelOf(hwnd);
    return top && !(top->style & WS_DISABLED) && !top->minimized;
}

void sendSetCursor(Hwnd target, UINT mouseMsg) {
    sendTo(target, WM_SETCURSOR, target.raw(), MAKELPARAM(HTCLIENT, static_cast<int>(mouseMsg)));
}

void leaveCheck(Hwnd under) {
    State& s = state();
    Tracking& t = s.tracking;
    if (!t.hwnd || !(t.flags & TME_LEAVE)) return;
    // A window that holds the capture keeps the pointer as far as tracking goes; its leave
    // report comes when it lets go (so a drag is not ended by leaving the window).
    if (s.capture == t.hwnd) return;
    if (under == t.hwnd) return;
    Hwnd h = t.hwnd;
    t = Tracking{};
    pushReady(stampMessage(h, WM_MOUSELEAVE, 0, 0));
}

void mouseMove(const RawInput& in) {
    State& s = state();
    s.cursorPos = in.pt;
    Hwnd under = windowFromPoint(in.pt, true);
    leaveCheck(under);
    Hwnd target = s.capture ? s.capture : under;
    s.mouseWindow = under;
    s.lastMoveTime = clock().nowMs();
    if (s.tracking.hwnd == target) s.tracking.hoverStart = s.lastMoveTime;
    if (!target || !acceptsInput(target)) return;
    if (!s.capture) sendSetCursor(target, WM_MOUSEMOVE);
    if (!win(target)) return;
    pushReady(stampMessage(target, WM_MOUSEMOVE, mouseKeyMask(), clientLParam(target, in.pt)));
}

LRESULT mouseActivate(Hwnd target, Window& top, UINT msg) {
    return sendTo(target, WM_MOUSEACTIVATE, top.hwnd.raw(), MAKELPARAM(HTCLIENT, static_cast<int>(msg)));
}

// Another program became active: every top-level window hears WM_ACTIVATEAPP after the
// active one was deactivated.
void appInactive() {
    State& s = state();
    if (!s.appActive) return;
    activateWindow(Hwnd(), WA_INACTIVE);
    s.appActive = false;
    for (Hwnd h : std::vector<Hwnd>(s.topLevels)) sendTo(h, WM_ACTIVATEAPP, 0, 0);
}

void buttonDown(const RawInput& in) {
    State& s = state();
    s.cursorPos = in.pt;
    setKey(s.keys, buttonKey(in.button), true);
    Hwnd under = windowFromPoint(in.pt, true);
    leaveCheck(under);
    s.mouseWindow = under;
    Hwnd target = s.capture ? s.capture : under;
    if (!target) {
        appInactive();  // a press on the desktop or on another program's window
        return;
    }
    if (!acceptsInput(target)) return;
    UINT down = buttonMessage(in.button, 0);
    Window* top = topLevelOf(target);
    if (!s.capture && top && top->hwnd != s.active) {
        LRESULT r = mouseActivate(target, *top, down);
        if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) activateWindow(top->hwnd, WA_CLICKACTIVE);
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
    }
    if (!win(target)) return;
    if (!s.capture) sendSetCursor(target, down);
    Window* w = win(target);
    if (!w) return;
    std::uint64_t now = clock().nowMs();
    bool dbl = (w->cls->wc.style & CS_DBLCLKS) && !s.lastWasDouble && s.lastDownWindow == target &&
               s.lastDownButton == in.button && now - s.lastDownTime <= GetDoubleClickTime() &&
               std::abs(in.pt.x - s.lastDownPos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
               std::abs(in.pt.y - s.lastDownPos.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    s.lastWasDouble = dbl;
    s.lastDownWindow = target;
    s.lastDownButton = in.button;
    s.lastDownTime = now;
    s.lastDownPos = in.pt;
    pushReady(stampMessage(target, dbl ? buttonMessage(in.button, 2) : down, mouseKeyMask(), clientLParam(target, in.pt)));
}

void buttonUp(const RawInput& in) {
    State& s = state();
    s.cursorPos = in.pt;
    setKey(s.keys, buttonKey(in.button), false);
    Hwnd under = windowFromPoint(in.pt, true);
    leaveCheck(under);
    s.mouseWindow = under;
    Hwnd target = s.capture ? s.capture : under;
    if (!target || !acceptsInput(target)) return;
    pushReady(stampMessage(target, buttonMessage(in.button, 1), mouseKeyMask(), clientLParam(target, in.pt)));
}

// The wheel turns what is under the pointer, as on the X11 desktops, whether or not that
// window has the keyboard (another program may have it). Over the window with the keyboard,
// or while a window holds the capture, it goes to the focus as on Win32; the host hands it
// on to what the pointer is over.
void wheel(const RawInput& in) {
    State& s = state();
    Hwnd target = keyTarget();
    if (!s.capture) {
        const Hwnd under = windowFromPoint(in.pt, true);
        const Window* underTop = topLevelOf(under);
        const Window* focusTop = topLevelOf(target);
        if (underTop && underTop != focusTop) target = under;
    }
    if (!target || !acceptsInput(target)) return;
    WPARAM wp = MAKELPARAM(static_cast<int>(mouseKeyMask()), in.wheelDelta);
    pushReady(stampMessage(target, WM_MOUSEWHEEL, wp, MAKELPARAM(in.pt.x, in.pt.y)));
}

std::string lastKeyText;
int lastKeyVk = 0;

void key(const RawInput& in, bool down) {
    State& s = state();
    bool wasDown = s.keys[in.vk & 0xFF] & 0x80;
    holdModifiers(s.keys, in.held, in.vk);
    setKey(s.keys, in.vk, down);
    Hwnd target = keyTarget();
    if (!target || !acceptsInput(target)) return;
    bool alt = s.keys[VK_MENU] & 0x80;
    bool ctrl = s.keys[VK_CONTROL] & 0x80;
    bool sys = (alt && !ctrl) || in.vk == VK_MENU || in.vk == 0x79 /* F10 */;
    // The extended-key flag (bit 24) marks the main block's keys apart from the keypad's.
    std::uint32_t lp = 1u | (static_cast<std::uint32_t>((in.vk & 0xFF) | (in.keypad ? 0 : 0x100)) << 16);
    if (down && wasDown) lp |= 1u << 30;
    if (!down) lp |= (1u << 30) | (1u << 31);
    if (down) {
        lastKeyText = in.text;
        lastKeyVk = in.vk;
    }
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    pushReady(stampMessage(target, msg, in.vk, static_cast<std::int32_t>(lp)));
}

// GBK characters: one byte below 0x80 comes as WM_CHAR, a double-byte character as
// WM_IME_CHAR with the lead byte in bits 8-15; both with lParam 1, as input-method
// characters arrive.
void postChars(Hwnd target, const std::string& gbk, LPARAM lParam, bool toReady) {
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        auto b = static_cast<unsigned char>(gbk[i]);
        MSG m;
        if (b >= 0x81 && i + 1 < gbk.size()) {
            auto trail = static_cast<unsigned char>(gbk[++i]);
            m = stampMessage(target, WM_IME_CHAR, (b << 8) | trail, 1);
        } else {
            m = stampMessage(target, WM_CHAR, b, lParam);
        }
        if (toReady)
            pushReady(m);
        else
            state().posted.push_back(m);
    }
}

void text(const RawInput& in) {
    Hwnd target = keyTarget();
    if (!target || !acceptsInput(target)) return;
    imeCommitted(target, in.text);
    postChars(target, in.text, 1, true);
}

// The windows that accept dropped files: the one under the point or its nearest ancestor.
Hwnd dropTarget(Hwnd h) {
    for (Window* w = win(h); w; w = isTopLevel(*w) ? nullptr : win(w->parent))
        if (w->acceptFiles || (w->exStyle & WS_EX_ACCEPTFILES)) return w->hwnd;
    return Hwnd();
}

void drop(const RawInput& in) {
    Hwnd target = dropTarget(in.target ? in.target : windowFromPoint(in.pt, false));
    Window* w = win(target);
    if (!w) return;
    std::intptr_t handle = makeDrop(in.paths, toClient(*w, in.pt));
    pushReady(stampMessage(target, WM_DROPFILES, handle, 0));
}

void trayClick(const RawInput& in) {
    State& s = state();
    for (const TrayIcon& icon : s.tray) {
        if (in.target && icon.owner != in.target) continue;
        if (!win(icon.owner)) continue;
        // The click's place is where the pointer is now, wherever it came from: the tray's
        // menu opens there.
        if (in.pointed) s.asyncCursorPos = in.pt;
        pushReady(stampMessage(icon.owner, icon.callbackMessage, 0, in.code));
        return;
    }
}

// The character a key types when the back end did not say (headless injection).
std::string charForKey(int vk, bool shift, bool ctrl) {
    if (ctrl) {
        if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 1));
        if (vk == VK_RETURN) return "\n";
        return {};
    }
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(shift ? vk : vk + 32));
    if (vk >= '0' && vk <= '9' && !shift) return std::string(1, static_cast<char>(vk));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return std::string(1, static_cast<char>('0' + vk - VK_NUMPAD0));
    switch (vk) {
        case VK_SPACE: return " ";
        case VK_RETURN: return "\r";
        case VK_BACK: return "\b";
        case VK_TAB: return "\t";
        case VK_ESCAPE: return "\x1b";
        default: return {};
    }
}

}  // namespace

WPARAM mouseKeyMask() {
    const std::uint8_t* k = state().keys;
    WPARAM m = 0;
    if (k[VK_LBUTTON] & 0x80) m |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) m |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) m |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) m |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) m |= MK_CONTROL;
    return m;
}

Hwnd keyTarget() {
    State& s = state();
    if (win(s.focus)) return s.focus;
    if (win(s.active)) return s.active;
    return Hwnd();
}

void convertOneInput() {
    State& s = state();
    if (s.input.empty()) return;
    RawInput in = std::move(s.input.front());
    s.input.pop_front();
    switch (in.kind) {
        case RawInput::MouseMove: mouseMove(in); break;
        case RawInput::ButtonDown: buttonDown(in); break;
        case RawInput::ButtonUp: buttonUp(in); break;
        case RawInput::Wheel: wheel(in); break;
        case RawInput::KeyDown: key(in, true); break;
        case RawInput::KeyUp: key(in, false); break;
        case RawInput::Text: text(in); break;
        case RawInput::Drop: drop(in); break;
        case RawInput::TrayClick: trayClick(in); break;
        case RawInput::Leave:
            s.mouseWindow = Hwnd();
            leaveCheck(Hwnd());
            break;
        case RawInput::AppInactive: appInactive(); break;
        case RawInput::Modifiers: holdModifiers(s.keys, in.held, 0); break;
        case RawInput::KeyboardTaken: ++s.keyboardTaken; break;
    }
}

namespace {

// A window that a box of its own holds disabled passes its activation on to that box, the
// window it owns that shows (and on to a box of that box's): a later start of the program
// that brings the board forward brings the box forward, and the keys go where they can be
// answered. Without such a box the window itself is activated. What it owns besides boxes
// (its shadow, a tooltip) is click-through, never activates or is a tooltip.
Hwnd activationTargetOf(Hwnd hwnd) {
    for (int depth = 0; depth < 8; ++depth) {
        const Window* w = win(hwnd);
        if (!w || !(w->style & WS_DISABLED)) return hwnd;
        const auto takes = [&](Hwnd h) {
            const Window* o = win(h);
            return o && o->owner == hwnd && (o->style & WS_VISIBLE) && !o->minimized && !o->destroying &&
                   !(o->exStyle & (WS_EX_NOACTIVATE | WS_EX_TRANSPARENT)) &&
                   !(o->cls && strcasecmp(o->cls->wc.lpszClassName.c_str(), TOOLTIPS_CLASS) == 0);
        };
        const std::vector<Hwnd>& stack = state().topLevels;
        const auto found = std::find_if(stack.begin(), stack.end(), takes);
        if (found == stack.end()) return hwnd;
        hwnd = *found;
    }
    return hwnd;
}

}  // namespace

void activateWindow(Hwnd asked, int how) {
    State& s = state();
    const Hwnd hwnd = activationTargetOf(asked);
    Hwnd old = s.active;
    if (old == hwnd) return;
    if (hwnd && !s.appActive) {
        s.appActive = true;
        for (Hwnd h : std::vector<Hwnd>(s.topLevels)) sendTo(h, WM_ACTIVATEAPP, 1, 0);
    }
    s.active = hwnd;
    if (win(old)) {
        sendTo(old, WM_NCACTIVATE, 0, 0);
        sendTo(old, WM_ACTIVATE, WA_INACTIVE, hwnd.raw());
    }
    Window* w = win(hwnd);
    if (!w || s.active != hwnd) {
        // The new window went away meanwhile: focus inside the old one is lost.
        if (Window* ft = topLevelOf(s.focus); ft && ft->hwnd == old) SetFocus(Hwnd());
        return;
    }
    auto it = std::find(s.topLevels.begin(), s.topLevels.end(), hwnd);
    if (it != s.topLevels.end()) {
        s.topLevels.erase(it);
        s.topLevels.insert(s.topLevels.begin(), hwnd);
        restack();
        notifyZOrder();
    }
    if (s.backend) s.backend->activate(hwnd);
    sendTo(hwnd, WM_NCACTIVATE, 1, 0);
    sendTo(hwnd, WM_ACTIVATE, how, old.raw());
    // A procedure that kept WM_ACTIVATE from the default handling leaves the focus where it
    // was; focus that stayed in the window that lost activation is taken away from it.
    if (Window* ft = topLevelOf(s.focus); ft && ft->hwnd != s.active) SetFocus(Hwnd());
}

void windowGoing(Window& w) {
    State& s = state();
    Hwnd h = w.hwnd;
    if (s.capture == h) ReleaseCapture();
    if (s.focus == h) {
        s.focus = Hwnd();
        sendTo(h, WM_KILLFOCUS, 0, 0);
    }
    if (s.tracking.hwnd == h) s.tracking = Tracking{};
    if (s.mouseWindow == h) s.mouseWindow = Hwnd();
    if (s.lastDownWindow == h) s.lastDownWindow = Hwnd();
    if (s.active == h) {
        // Activation passes to the owner, else to the next visible top-level window.
        Hwnd next;
        if (Window* o = win(w.owner); o && (o->style & WS_VISIBLE) && !o->destroying) next = o->hwnd;
        for (Hwnd t : s.topLevels) {
            if (next) break;
            Window* c = win(t);
            if (c && t != h && (c->style & WS_VISIBLE) && !c->destroying && !(c->exStyle & WS_EX_NOACTIVATE) &&
                !(c->style & WS_DISABLED))
                next = t;
        }
        activateWindow(next, WA_ACTIVE);
    }
}

void postLeaveIfOutside() {
    State& s = state();
    if (!s.tracking.hwnd || !(s.tracking.flags & TME_LEAVE)) return;
    leaveCheck(windowFromPoint(s.asyncCursorPos, true));
}

std::uint64_t nextHoverDeadline() {
    const Tracking& t = state().tracking;
    if (!t.hwnd || !(t.flags & TME_HOVER)) return kNever;
    return t.hoverStart + t.hoverTime;
}

bool takeHoverMessage(MSG* out) {
    State& s = state();
    Tracking& t = s.tracking;
    if (nextHoverDeadline() > clock().nowMs()) return false;
    Hwnd h = t.hwnd;
    t.flags &= ~TME_HOVER;
    if (!t.flags) t = Tracking{};
    if (!win(h) || (s.mouseWindow != h && s.capture != h)) return false;
    *out = stampMessage(h, WM_MOUSEHOVER, mouseKeyMask(), clientLParam(h, s.cursorPos));
    return true;
}

}  // namespace detail

using namespace detail;

void QueueRawInput(RawInput in) {
    State& s = state();
    switch (in.kind) {
        case RawInput::MouseMove:
        case RawInput::Wheel: s.asyncCursorPos = in.pt; break;
        case RawInput::ButtonDown:
        case RawInput::ButtonUp:
            s.asyncCursorPos = in.pt;
            setKey(s.asyncKeys, buttonKey(in.button), in.kind == RawInput::ButtonDown);
            break;
        case RawInput::KeyDown:
        case RawInput::KeyUp:
            holdModifiers(s.asyncKeys, in.held, in.vk);
            setKey(s.asyncKeys, in.vk, in.kind == RawInput::KeyDown);
            break;
        case RawInput::Modifiers: holdModifiers(s.asyncKeys, in.held, 0); break;
        default: break;
    }
    s.input.push_back(std::move(in));
    if (!IsMainThread()) WakeMessageLoop();
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
    State& s = state();
    if (msg->message == WM_SYSKEYDOWN) return 1;  // Alt combinations type nothing here
    std::string chars = (lastKeyVk == static_cast<int>(msg->wParam) && !lastKeyText.empty())
                            ? lastKeyText
                            : charForKey(static_cast<int>(msg->wParam), s.keys[VK_SHIFT] & 0x80, s.keys[VK_CONTROL] & 0x80);
    if (chars.empty()) return 0;
    postChars(msg->hwnd, chars, msg->lParam, false);
    return 1;
}

// ---- Capture, focus, activation -------------------------------------------------------------

Hwnd SetCapture(Hwnd hwnd) {
    State& s = state();
    if (!win(hwnd)) return Hwnd();
    Hwnd old = s.capture;
    if (old == hwnd) return old;
    s.capture = hwnd;
    if (win(old)) sendTo(old, WM_CAPTURECHANGED, 0, hwnd.raw());
    return old;
}

BOOL ReleaseCapture() {
    State& s = state();
    Hwnd old = s.capture;
    if (!old) return 1;
    s.capture = Hwnd();
    if (win(old)) sendTo(old, WM_CAPTURECHANGED, 0, 0);
    postLeaveIfOutside();
    return 1;
}

Hwnd GetCapture() { return win(state().capture) ? state().capture : Hwnd(); }

Hwnd SetFocus(Hwnd hwnd) {
    State& s = state();
    if (hwnd && !win(hwnd)) return Hwnd();
    if (hwnd && !enabledChain(*win(hwnd))) return Hwnd();
    Hwnd old = s.focus;
    if (old == hwnd) return old;
    if (hwnd) {
        Window* top = topLevelOf(hwnd);
        if (top && top->hwnd != s.active) activateWindow(top->hwnd, WA_ACTIVE);
        if (!win(hwnd)) return Hwnd();
        old = s.focus;
        if (old == hwnd) return old;
    }
    s.focus = hwnd;
    if (win(old)) sendTo(old, WM_KILLFOCUS, hwnd.raw(), 0);
    if (hwnd && win(hwnd) && s.focus == hwnd) sendTo(hwnd, WM_SETFOCUS, old.raw(), 0);
    return old;
}

Hwnd GetFocus() { return win(state().focus) ? state().focus : Hwnd(); }

Hwnd SetActiveWindow(Hwnd hwnd) {
    State& s = state();
    Window* top = topLevelOf(hwnd);
    if (hwnd && !top) return Hwnd();
    Hwnd old = s.active;
    activateWindow(top ? top->hwnd : Hwnd(), WA_ACTIVE);
    return old;
}

Hwnd GetActiveWindow() { return win(state().active) ? state().active : Hwnd(); }

// Also for windows that do not activate on a click: a popup that calls this becomes the
// window that receives the keys.
BOOL SetForegroundWindow(Hwnd hwnd) {
    Window* top = topLevelOf(hwnd);
    if (!top) return 0;
    activateWindow(top->hwnd, WA_ACTIVE);
    return 1;
}

Hwnd GetForegroundWindow() { return GetActiveWindow(); }

std::uint32_t UserTimeOfStart() {
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    const std::string launch = id != nullptr ? id : "";
    // The time ends the id: "_TIME" and its digits alone.
    const std::size_t at = launch.rfind("_TIME");
    if (const std::uint32_t time = at != std::string::npos ? userTimeFromDigits(launch.substr(at + 5)) : 0; time != 0)
        return time;
    State& s = state();
    return s.backend ? s.backend->timeNow() : 0;
}

void NoteUserActionTime(std::uint32_t time) {
    State& s = state();
    if (s.backend) s.backend->userActedAt(time);
}

// The id stays in the environment: another thread may read the environment at any time,
// and a change to it then is not safe.
void EndLaunchFeedback() {
    static bool ended = false;
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    State& s = state();
    if (ended || id == nullptr || *id == '\0' || !s.backend) return;
    ended = true;
    s.backend->launchDone(id);
}

BOOL AttachThreadInput(DWORD, DWORD, BOOL) { return 1; }

BOOL SetLayeredInputAreas(Hwnd hwnd, std::vector<Rect> areas) {
    Window* w = win(hwnd);
    if (!w || !isTopLevel(*w)) return 0;
    w->inputAreas = std::move(areas);
    if (State& s = state(); s.backend) s.backend->inputShapeChanged(hwnd);
    return 1;
}

short GetKeyState(int vk) {
    std::uint8_t k = state().keys[vk & 0xFF];
    return static_cast<short>(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}

bool KeyMessageFromKeypad() {
    const MSG& m = state().currentMsg;
    const bool keyMessage = m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN ||
                            m.message == WM_SYSKEYUP;
    return keyMessage && (static_cast<std::uint32_t>(m.lParam) & (1u << 24)) == 0;
}

unsigned KeyboardTakenCount() { return state().keyboardTaken; }

short GetAsyncKeyState(int vk) {
    std::uint8_t k = state().asyncKeys[vk & 0xFF];
    return static_cast<short>((k & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(Point* pt) {
    if (!pt) return 0;
    *pt = state().asyncCursorPos;
    return 1;
}

BOOL SetCursorPos(int x, int y) {
    RawInput in;
    in.kind = RawInput::MouseMove;
    in.pt = {x, y};
    QueueRawInput(in);
    return 1;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
    State& s = state();
    if (!tme) return 0;
    Tracking& t = s.tracking;
    if (tme->dwFlags & TME_CANCEL) {
        if (t.hwnd == tme->hwndTrack) {
            t.flags &= ~(tme->dwFlags & (TME_HOVER | TME_LEAVE));
            if (!t.flags) t = Tracking{};
        }
        return 1;
    }
    if (!win(tme->hwndTrack)) return 0;
    Hwnd under = windowFromPoint(s.asyncCursorPos, true);
    bool inside = under == tme->hwndTrack || s.capture == tme->hwndTrack;
    if (!inside) {
        // Asked while the pointer is elsewhere: the leave report comes at once.
        if (tme->dwFlags & TME_LEAVE) postTo(tme->hwndTrack, WM_MOUSELEAVE, 0, 0);
        return 1;
    }
    if (t.hwnd != tme->hwndTrack) t = Tracking{};
    t.hwnd = tme->hwndTrack;
    t.flags |= tme->dwFlags & (TME_HOVER | TME_LEAVE);
    t.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : std::max<DWORD>(tme->dwHoverTime, 1);
    t.hoverStart = clock().nowMs();
    return 1;
}

// ---- Cursors ------------------------------------------------------------------------------

Hcursor LoadCursor(Hmodule module, int id) {
    static const int known[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW,
                                IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_HELP};
    if (module) return Hcursor();
    if (std::find(std::begin(known), std::end(known), id) == std::end(known)) return Hcursor();
    State& s = state();
    s.cursors[id] = Cursor{id, true, Hicon()};  // shared cursors are named by their id
    return Hcursor(id);
}

Hcursor LoadCursorFromFile(const std::string& path);

namespace {

// The picture of a cursor of the program's own: one loaded from a file, or an icon made
// from cursor bytes and used as a cursor, as Win32 cursor and icon handles are one kind.
Hicon cursorPicture(Hcursor cursor) {
    auto it = state().cursors.find(cursor.value);
    if (it != state().cursors.end()) return it->second.picture;
    return GetIconSurface(Hicon(cursor.value)) ? Hicon(cursor.value) : Hicon();
}

}  // namespace

Hcursor SetCursor(Hcursor cursor) {
    State& s = state();
    Hcursor old = s.currentCursor;
    s.currentCursor = cursor;
    if (!s.backend || cursor == old) return old;
    Hicon picture = cursorPicture(cursor);
    const Surface* pixels = picture ? GetIconSurface(picture) : nullptr;
    Point hotSpot;
    if (pixels && GetIconHotSpot(picture, &hotSpot, nullptr))
        s.backend->setCursorImage(*pixels, hotSpot);
    else
        s.backend->setCursorShape(cursor ? GetCursorShape(cursor) : 0);
    return old;
}

Hcursor GetCursor() { return state().currentCursor; }

BOOL DestroyCursor(Hcursor cursor) {
    State& s = state();
    auto it = s.cursors.find(cursor.value);
    if (it == s.cursors.end()) return GetIconSurface(Hicon(cursor.value)) ? DestroyIcon(Hicon(cursor.value)) : 0;
    if (it->second.shared) return 1;
    if (it->second.picture) DestroyIcon(it->second.picture);
    s.cursors.erase(it);
    return 1;
}

int GetCursorShape(Hcursor cursor) {
    auto it = state().cursors.find(cursor.value);
    return it == state().cursors.end() ? IDC_ARROW : it->second.shape;
}

}  // namespace platform
