// Global hotkeys, the tray icon, dropped files and screen metrics.
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/kernel/files.h"
#include "platform/trace.h"
#include "platform/win/internal.h"

namespace platform {
namespace detail {
namespace {

// The registered combinations, kept apart from the window system's state: a back end may
// read the desktop's keys on a thread of its own, and a press is routed there.
struct HotkeyTable {
    // Guards the two lists below. It is held only for short list work and let go before the
    // handler, the back end or the message queue is called.
    std::mutex mutex;
    std::vector<Hotkey> hotkeys;
    std::deque<Hotkey> pressed;  // presses whose WM_HOTKEY the main thread has not taken
    // Held while the handler runs: once SetHotkeyPressHandler returns, the handler it
    // replaced runs no more.
    std::mutex handlerMutex;
    HotkeyPressHandler handler = nullptr;
};

// Never destroyed, so a back end's thread that routes a press while the process ends still finds
// its mutexes alive.
HotkeyTable& table() {
    static HotkeyTable* t = new HotkeyTable;
    return *t;
}

// Compares both values exactly and returns a copy, which stays usable after the lock is gone even
// if the hotkey is unregistered meanwhile.
std::optional<Hotkey> registered(int modifiers, int vk) {
    HotkeyTable& t = table();
    std::lock_guard lock(t.mutex);
    for (const Hotkey& h : t.hotkeys)
        if (h.modifiers == modifiers && h.vk == vk) return h;
    return std::nullopt;
}

}  // namespace

// Runs on the thread that saw the key. The handler hears of the press first, then the press is
// queued for takeHotkeyPresses to turn into WM_HOTKEY. The two mutexes are never held together
// here. An unregistered combination is dropped without waking the loop.
void hotkeyPressed(int modifiers, int vk) {
    const std::optional<Hotkey> hit = registered(modifiers, vk);
    if (!hit) return;
    HotkeyTable& t = table();
    {
        // Not a recursive mutex: a handler that called SetHotkeyPressHandler from here would wait
        // for itself.
        std::lock_guard lock(t.handlerMutex);
        if (t.handler) t.handler(hit->id);
    }
    {
        std::lock_guard lock(t.mutex);
        t.pressed.push_back(*hit);
    }
    // Comes after the push, so the woken loop finds the press in the queue.
    WakeMessageLoop();
}

// Swaps the queue out under the lock and builds the messages after it, so a new press is not held
// up meanwhile. A press whose window is gone yields no message, yet still counts in the result.
bool takeHotkeyPresses() {
    HotkeyTable& t = table();
    std::deque<Hotkey> pressed;
    {
        std::lock_guard lock(t.mutex);
        pressed.swap(t.pressed);
    }
    // The modifiers go in the low word and the key in the high word: modifiers 3 with key 0x41
    // give 0x00410003.
    for (const Hotkey& h : pressed)
        if (win(h.hwnd)) pushReady(stampMessage(h.hwnd, WM_HOTKEY, h.id, MAKELPARAM(h.modifiers, h.vk)));
    return !pressed.empty();
}

bool hotkeyPressesWaiting() {
    HotkeyTable& t = table();
    std::lock_guard lock(t.mutex);
    return !t.pressed.empty();
}

void forgetHotkeyPresses() {
    HotkeyTable& t = table();
    std::lock_guard lock(t.mutex);
    t.pressed.clear();
}

// The matches are copied first because UnregisterHotkey locks the same mutex and erases from the
// list being walked.
void unregisterHotkeysOf(Hwnd hwnd) {
    std::vector<Hotkey> mine;
    {
        HotkeyTable& t = table();
        std::lock_guard lock(t.mutex);
        for (const Hotkey& h : t.hotkeys)
            if (h.hwnd == hwnd) mine.push_back(h);
    }
    for (const Hotkey& h : mine) UnregisterHotkey(hwnd, h.id);
}

void removeTrayOf(Hwnd hwnd) {
    State& s = state();
    auto before = s.tray.size();
    std::erase_if(s.tray, [&](const TrayIcon& t) { return t.owner == hwnd; });
    if (before != s.tray.size() && s.backend) s.backend->trayChanged();
}

// The entry stays in the state until DragFinish is called with the returned handle.
std::intptr_t makeDrop(std::vector<std::string> paths, Point pt) {
    State& s = state();
    std::intptr_t handle = s.nextDrop++;
    s.drops[handle] = Drop{std::move(paths), pt};
    return handle;
}

}  // namespace detail

using namespace detail;

int RegisterHotkey(Hwnd hwnd, int modifiers, int vk) {
    State& s = state();
    if (!win(hwnd) || vk <= 0 || vk > 0xFE) return 0;
    // Other bits are dropped before the lookup, so two requests that differ only in those count as
    // the same combination.
    modifiers &= HOTKEY_CTRL | HOTKEY_SHIFT | HOTKEY_ALT;
    if (registered(modifiers, vk)) return 0;  // the combination is taken
    std::string what = "mods=" + std::to_string(modifiers) + " vk=" + std::to_string(vk);
    // While the trace records, a real desktop is left alone; the headless one is ours.
    bool recorded = trace::record("hotkey-register", what);
    bool grab = !recorded || s.kind == BackendKind::Headless;
    // A refused grab leaves before an id is used up or an entry is stored. With no back end the
    // registration succeeds in the table alone.
    if (grab && s.backend && !s.backend->grabHotkey(modifiers, vk)) return 0;
    int id = s.nextHotkey++;  // ids are never reused within a run
    HotkeyTable& t = table();
    std::lock_guard lock(t.mutex);
    t.hotkeys.push_back(Hotkey{id, hwnd, modifiers, vk});
    return id;
}

BOOL UnregisterHotkey(Hwnd hwnd, int id) {
    State& s = state();
    Hotkey gone;
    {
        HotkeyTable& t = table();
        std::lock_guard lock(t.mutex);
        // Id and window must both match, so a window cannot remove another's hotkey by its id.
        auto it = std::find_if(t.hotkeys.begin(), t.hotkeys.end(),
                               [&](const Hotkey& h) { return h.id == id && h.hwnd == hwnd; });
        if (it == t.hotkeys.end()) return 0;
        gone = *it;
        t.hotkeys.erase(it);
    }
    std::string what = "mods=" + std::to_string(gone.modifiers) + " vk=" + std::to_string(gone.vk);
    bool recorded = trace::record("hotkey-unregister", what);
    // Mirrors the condition in RegisterHotkey, so a combination that was only recorded is not
    // ungrabbed on a real desktop.
    if ((!recorded || s.kind == BackendKind::Headless) && s.backend) s.backend->ungrabHotkey(gone.modifiers, gone.vk);
    return 1;
}

// Waits for a handler that is running; a null handler leaves presses to the queue alone.
void SetHotkeyPressHandler(HotkeyPressHandler handler) {
    HotkeyTable& t = table();
    std::lock_guard lock(t.handlerMutex);
    t.handler = handler;
}

BOOL TraySetIcon(Hwnd owner, UINT callbackMessage, const std::string& iconBytes, const std::string& tip) {
    State& s = state();
    if (!win(owner)) return 0;
    // The program's tray facility removes its icon by setting an empty icon with an empty
    // tip; an empty slot would otherwise stay in the tray.
    if (iconBytes.empty() && tip.empty()) {
        TrayRemoveIcon(owner);
        return 1;
    }
    trace::record("tray-set", tip);
    // One icon per owner: a second call changes the existing entry in place and keeps its
    // position.
    auto it = std::find_if(s.tray.begin(), s.tray.end(), [&](const TrayIcon& t) { return t.owner == owner; });
    if (it == s.tray.end()) {
        TrayIcon fresh;
        fresh.owner = owner;
        it = s.tray.insert(s.tray.end(), fresh);
    }
    it->callbackMessage = callbackMessage;
    it->icon = iconBytes;
    it->tip = tip;
    if (s.backend) s.backend->trayChanged();
    return 1;
}

BOOL TrayRemoveIcon(Hwnd owner) {
    State& s = state();
    auto it = std::find_if(s.tray.begin(), s.tray.end(), [&](const TrayIcon& t) { return t.owner == owner; });
    if (it == s.tray.end()) return 0;
    trace::record("tray-remove", it->tip);
    s.tray.erase(it);
    if (s.backend) s.backend->trayChanged();
    return 1;
}

BOOL TrayIconShown(Hwnd owner) {
    State& s = state();
    const bool set = std::any_of(s.tray.begin(), s.tray.end(), [&](const TrayIcon& t) { return t.owner == owner; });
    return set && s.backend && s.backend->trayIconShown(owner) ? 1 : 0;
}

std::vector<TrayIconState> TrayIcons() {
    std::vector<TrayIconState> out;
    for (const TrayIcon& t : state().tray) out.push_back({t.owner, t.callbackMessage, t.tip, t.icon.size()});
    return out;
}

void DragAcceptFiles(Hwnd hwnd, BOOL accept) {
    if (Window* w = win(hwnd)) w->acceptFiles = accept != 0;
}

// Index 0xFFFFFFFF asks for the number of paths, a null buffer for a path's length without the
// final zero. Otherwise the path is cut to fit: "/tmp/a.txt" with size 5 copies "/tmp" plus the
// zero and returns 4.
UINT DragQueryFile(std::intptr_t drop, UINT index, char* buffer, UINT size) {
    State& s = state();
    auto it = s.drops.find(drop);
    if (it == s.drops.end()) return 0;
    const auto& paths = it->second.paths;
    if (index == 0xFFFFFFFFu) return static_cast<UINT>(paths.size());
    if (index >= paths.size()) return 0;
    const std::string& p = paths[index];
    if (!buffer) return static_cast<UINT>(p.size());
    if (size == 0) return 0;
    UINT n = std::min<UINT>(static_cast<UINT>(p.size()), size - 1);
    std::memcpy(buffer, p.data(), n);
    buffer[n] = 0;
    return n;
}

BOOL DragQueryPoint(std::intptr_t drop, Point* pt) {
    auto it = state().drops.find(drop);
    if (it == state().drops.end() || !pt) return 0;
    *pt = it->second.pt;
    return 1;
}

void DragFinish(std::intptr_t drop) { state().drops.erase(drop); }

BOOL ChangeWindowMessageFilter(UINT, DWORD) { return 1; }

// The screen is asked for on each call, so a changed size shows at once; unknown indexes give 0.
int GetSystemMetrics(int index) {
    State& s = state();
    Rect screen = s.backend ? s.backend->screenRect() : Rect{0, 0, 1920, 1080};
    switch (index) {
        case SM_CXSCREEN: return screen.width();
        case SM_CYSCREEN: return screen.height();
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        default: return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT, void* out, UINT) {
    if (action != SPI_GETWORKAREA || !out) return 0;
    State& s = state();
    *static_cast<Rect*>(out) = s.backend ? s.backend->workArea() : Rect{0, 0, 1920, 1040};
    return 1;
}

BOOL MessageBeep(UINT type) {
    trace::record("message-beep", std::to_string(type));
    return 1;
}

}  // namespace platform
