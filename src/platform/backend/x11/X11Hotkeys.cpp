#include "platform/backend/x11/X11Hotkeys.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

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

bool grabCombination(Display* dpy, ::Window root, int modifiers, int vk) {
    const KeyCode code = XKeysymToKeycode(dpy, keysymOf(vk));
    // A combination the server acts on itself would be granted and never arrive.
    if (!code || serverKeepsKey(dpy, code, modMask(modifiers))) return false;
    XSync(dpy, False);
    lastXError = 0;
    for (unsigned lock : kLockVariants)
        XGrabKey(dpy, code, modMask(modifiers) | lock, root, True, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    if (lastXError == BadAccess) {
        ungrabCombination(dpy, root, modifiers, vk);
        return false;
    }
    return true;
}

void ungrabCombination(Display* dpy, ::Window root, int modifiers, int vk) {
    const KeyCode code = XKeysymToKeycode(dpy, keysymOf(vk));
    if (code)
        for (unsigned lock : kLockVariants) XUngrabKey(dpy, code, modMask(modifiers) | lock, root);
    XSync(dpy, False);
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
    const bool granted = grabCombination(dpy_, root_, modifiers, vk);
    wakeIfBuffered();
    return granted;
}

void X11HotkeyReader::ungrab(int modifiers, int vk) {
    std::lock_guard lock(mutex_);
    if (lost_) return;
    ungrabCombination(dpy_, root_, modifiers, vk);
    wakeIfBuffered();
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
            if (e.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&e.xmapping);
            continue;
        }
        if (e.type != KeyPress) continue;
        const KeySym base = XLookupKeysym(&e.xkey, 0);
        const std::pair<int, int> press{hotkeyModifiers(e.xkey.state), vkOf(base)};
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
