// The desktop's global hotkeys, held and read on an X connection and a thread of their
// own. The passive key grabs belong to that connection, so the server sends a press there
// and not to the connection the main thread reads: the press is routed (hotkeyPressed,
// win/internal.h) at once, and the program's press handler runs, however long the main
// thread is busy (composing a first picture, an animation). The main thread grabs and
// gives back combinations under the reader's lock; the reader takes the lock only while
// it reads events, never while a press is routed.
//
// grabCombination and ungrabCombination are also what the main connection uses when no
// second connection could be opened.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>

#include "platform/backend/x11/X11Keys.h"

namespace platform::detail {

// Grabs the combination (HOTKEY_* modifiers, a virtual key) on the root window on every key
// that gives it (keysGiving), whatever the lock keys; the grabs made, or none, with nothing
// left grabbed, when the server refuses it on one of those keys (another client holds it,
// or the server acts on it itself).
std::vector<KeyGrab> grabKeys(Display* dpy, ::Window root, int modifiers, int vk);
// Grabs all of these keys, or, refused one, none.
bool grabAll(Display* dpy, ::Window root, const std::vector<KeyGrab>& keys);
void ungrabKeys(Display* dpy, ::Window root, const std::vector<KeyGrab>& keys);
// The same without a record of the keys: a release grabs off the keys that give the
// combination by the keyboard's map of the moment.
bool grabCombination(Display* dpy, ::Window root, int modifiers, int vk);
void ungrabCombination(Display* dpy, ::Window root, int modifiers, int vk);
// The program's X error handler: an error ends no request's caller; a grab's refusal is
// told by grabCombination.
int recordXError(Display* dpy, XErrorEvent* e);
// The HOTKEY_* modifiers of a key event's state.
int hotkeyModifiers(unsigned state);

class X11HotkeyReader {
public:
    // nullptr when the display cannot be opened a second time or no thread can start.
    static std::unique_ptr<X11HotkeyReader> open();
    ~X11HotkeyReader();
    X11HotkeyReader(const X11HotkeyReader&) = delete;
    X11HotkeyReader& operator=(const X11HotkeyReader&) = delete;

    bool grab(int modifiers, int vk);
    void ungrab(int modifiers, int vk);

private:
    X11HotkeyReader(Display* dpy, int stopFd);
    void run();
    // The grabbed presses among the events read so far.
    std::vector<std::pair<int, int>> readPresses();
    void wakeIfBuffered();
    void regrab();

    // A granted combination and the keys grabbed for it.
    struct Held {
        int modifiers, vk;
        std::vector<KeyGrab> keys;
    };

    Display* dpy_;
    ::Window root_;
    int wakeFd_;  // an eventfd: stop, or events already read off the connection
    bool stopping_ = false;
    // The server is gone: no call is made on the connection again (X11ConnectionLoss.h).
    std::atomic<bool> lost_{false};
    std::mutex mutex_;
    std::vector<Held> held_;  // under mutex_
    std::thread thread_;
};

}  // namespace platform::detail
