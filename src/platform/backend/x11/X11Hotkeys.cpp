#include "platform/backend/x11/X11Hotkeys.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/backend/x11/X11ConnectionLoss.h"
#include "platform/backend/x11/X11Keys.h"
#include "platform/win/internal.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>

namespace platform::detail {
namespace {

// The last error a connection was sent. The refusal of a grab comes back as an error on the
// connection that asked, read by the round trip that follows it.
std::atomic<int> lastXError = 0;

}  // namespace

int recordXError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}

bool grabAll(Display* dpy, ::Window root, const std::vector<KeyGrab>& keys) {
    // A combination the server acts on itself would be granted and never arrive.
    if (keys.empty() || serverKeepsAny(dpy, keys)) return false;
    XSync(dpy, False);
    lastXError = 0;
    for (const KeyGrab& key : keys) XGrabKey(dpy, key.code, key.state, root, True, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    // Another client holding the combination on one of its keys holds the combination: a
    // hotkey that played from the arrow key and did another program's deed from the
    // keypad's would be no hotkey the user could trust, and on the desktop a hotkey is its
    // virtual key, which either key gives.
    if (lastXError == BadAccess) {
        ungrabKeys(dpy, root, keys);
        return false;
    }
    return true;
}

std::vector<KeyGrab> grabKeys(Display* dpy, ::Window root, int modifiers, int vk) {
    std::vector<KeyGrab> keys = keysGiving(dpy, modifiers, vk);
    if (!grabAll(dpy, root, keys)) keys.clear();
    return keys;
}

void ungrabKeys(Display* dpy, ::Window root, const std::vector<KeyGrab>& keys) {
    for (const KeyGrab& key : keys) XUngrabKey(dpy, key.code, key.state, root);
    XSync(dpy, False);
}

bool grabCombination(Display* dpy, ::Window root, int modifiers, int vk) {
    return !grabKeys(dpy, root, modifiers, vk).empty();
}

void ungrabCombination(Display* dpy, ::Window root, int modifiers, int vk) {
    ungrabKeys(dpy, root, keysGiving(dpy, modifiers, vk));
}

int hotkeyModifiers(unsigned state) {
    return ((state & ControlMask) ? HOTKEY_CTRL : 0) | ((state & ShiftMask) ? HOTKEY_SHIFT : 0) |
           ((state & Mod1Mask) ? HOTKEY_ALT : 0);
}

std::unique_ptr<X11HotkeyReader> X11HotkeyReader::open() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return nullptr;
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    std::unique_ptr<X11HotkeyReader> reader(new X11HotkeyReader(dpy, wakeFd));
    reader->thread_ = std::thread([r = reader.get()] { r->run(); });
    return reader;
}

X11HotkeyReader::X11HotkeyReader(Display* dpy, int wakeFd)
    : dpy_(dpy), root_(DefaultRootWindow(dpy)), wakeFd_(wakeFd) {
    markLoss(dpy_, &lost_);
    // A held combination repeats as presses alone, as the main connection's keys do.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &detectable);
    XFlush(dpy_);
}

X11HotkeyReader::~X11HotkeyReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
        // The counter is full: the reader is awake anyway.
    }
    if (thread_.joinable()) thread_.join();
    ::close(wakeFd_);
    if (!lost_) XCloseDisplay(dpy_);
}

bool X11HotkeyReader::grab(int modifiers, int vk) {
    std::lock_guard lock(mutex_);
    if (lost_) return false;
    std::vector<KeyGrab> keys = grabKeys(dpy_, root_, modifiers, vk);
    const bool granted = !keys.empty();
    if (granted) held_.push_back({modifiers, vk, std::move(keys)});
    wakeIfBuffered();
    return granted;
}

void X11HotkeyReader::ungrab(int modifiers, int vk) {
    std::lock_guard lock(mutex_);
    if (lost_) return;
    // The keys grabbed, not the keys that give the combination now: the keyboard's map may
    // have changed since.
    const auto held = std::find_if(held_.begin(), held_.end(),
                                   [&](const Held& h) { return h.modifiers == modifiers && h.vk == vk; });
    if (held != held_.end()) {
        ungrabKeys(dpy_, root_, held->keys);
        held_.erase(held);
    }
    wakeIfBuffered();
}

// The keyboard's map changed (another layout, a key given other symbols): each combination
// is grabbed on the keys that give it now. Only the difference is grabbed and given back:
// the server also tells of a "change" as another keyboard (or XTest) starts typing, with
// the same map, and a key pressed with it must find its grab held. Keys that another client
// holds by now are left out; the combination keeps the others.
void X11HotkeyReader::regrab() {
    const auto holds = [](const std::vector<KeyGrab>& keys, const KeyGrab& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    for (Held& held : held_) {
        const std::vector<KeyGrab> now = keysGiving(dpy_, held.modifiers, held.vk);
        std::vector<KeyGrab> kept, gone, added;
        for (const KeyGrab& key : held.keys) (holds(now, key) ? kept : gone).push_back(key);
        for (const KeyGrab& key : now)
            if (!holds(held.keys, key)) added.push_back(key);
        if (!gone.empty()) ungrabKeys(dpy_, root_, gone);
        if (!added.empty() && grabAll(dpy_, root_, added)) kept.insert(kept.end(), added.begin(), added.end());
        held.keys = std::move(kept);
    }
}

// A round trip of the main thread may have read a press into Xlib's queue, where the
// reader's poll would not see it.
void X11HotkeyReader::wakeIfBuffered() {
    if (XEventsQueued(dpy_, QueuedAlready) == 0) return;
    const std::uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
        // The counter is full: the reader is awake anyway.
    }
}

std::vector<std::pair<int, int>> X11HotkeyReader::readPresses() {
    std::vector<std::pair<int, int>> presses;
    while (!lost_ && XPending(dpy_) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == MappingNotify) {
            if (e.xmapping.request == MappingPointer) continue;
            XRefreshKeyboardMapping(&e.xmapping);
            regrab();
            continue;
        }
        if (e.type != KeyPress) continue;
        const std::pair<int, int> press{hotkeyModifiers(e.xkey.state),
                                        vkOfKey(dpy_, static_cast<KeyCode>(e.xkey.keycode), e.xkey.state)};
        // Only grabbed keys reach this connection; the registered table has the last word.
        if (press.second) presses.push_back(press);
    }
    return presses;
}

void X11HotkeyReader::run() {
    for (;;) {
        std::vector<std::pair<int, int>> presses;
        {
            std::lock_guard lock(mutex_);
            // A lost connection's descriptor stays readable: the reader ends with it.
            if (stopping_ || lost_) return;
            presses = readPresses();
        }
        // Routed outside the lock: the press handler may take a while (it starts a sound),
        // and the main thread may be grabbing meanwhile.
        for (const auto& [modifiers, vk] : presses) hotkeyPressed(modifiers, vk);
        pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) {
            std::uint64_t value;
            if (read(wakeFd_, &value, sizeof value) < 0) {
                // Drained already.
            }
        }
    }
}

}  // namespace platform::detail
