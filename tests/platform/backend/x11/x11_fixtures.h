// Helpers shared by the X11 tests: what a window procedure heard, finding our windows on the
// server by title, reading screen pixels, and a tiny icon file.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/win.h"

namespace x11test {

struct Heard {
    platform::Hwnd hwnd;
    platform::UINT msg;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
};

// Our window whose _NET_WM_NAME is `title` (ASCII), anywhere under the root: a window
// manager puts managed windows inside frames of its own.
inline ::Window windowTitled(Display* dpy, const std::string& title, ::Window from = 0) {
    if (!from) from = DefaultRootWindow(dpy);
    ::Window rootReturn, parent, found = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, from, &rootReturn, &parent, &children, &count)) return 0;
    Atom name = XInternAtom(dpy, "_NET_WM_NAME", False);
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy, children[i], name, 0, 64, False, AnyPropertyType, &type, &format, &n, &after,
                               &data) == Success &&
            data && std::string(reinterpret_cast<char*>(data), n) == title)
            found = children[i];
        if (data) XFree(data);
        if (!found) found = windowTitled(dpy, title, children[i]);
    }
    if (children) XFree(children);
    return found;
}

// The first 32-bit item of a window's property of the given type; nothing where it has none.
inline std::optional<long> firstItem(Display* dpy, ::Window xw, Atom property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> item;
    if (XGetWindowProperty(dpy, xw, property, 0, 2, False, type, &actual, &format, &count, &after, &data) == Success &&
        data && count >= 1 && format == 32)
        item = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    return item;
}

// The window's WM_STATE as its manager set it (NormalState, IconicState, WithdrawnState); -1
// where it set none: a window no manager has taken.
inline long wmState(Display* dpy, ::Window xw) {
    const Atom wmStateAtom = XInternAtom(dpy, "WM_STATE", False);
    return firstItem(dpy, xw, wmStateAtom, wmStateAtom).value_or(-1);
}

// The process a window names as its own (_NET_WM_PID); nothing where it names none.
inline std::optional<long> windowPid(Display* dpy, ::Window xw) {
    return firstItem(dpy, xw, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL);
}

// The window that has the keyboard's focus.
inline ::Window inputFocus(Display* dpy) {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    return focus;
}

inline bool viewable(Display* dpy, ::Window xw) {
    XWindowAttributes attrs{};
    return xw && XGetWindowAttributes(dpy, xw, &attrs) && attrs.map_state == IsViewable;
}

// The top-level windows that show, the topmost first.
inline std::vector<::Window> shownTopLevels(Display* dpy) {
    std::vector<::Window> out;
    ::Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &rootReturn, &parent, &children, &count))
        for (unsigned i = count; i-- > 0;)
            if (viewable(dpy, children[i])) out.push_back(children[i]);
    if (children) XFree(children);
    return out;
}

// Where the server really has the window, in root coordinates.
inline platform::Rect onScreen(Display* dpy, ::Window xw) {
    XWindowAttributes attrs{};
    int x = 0, y = 0;
    ::Window child;
    if (!XGetWindowAttributes(dpy, xw, &attrs)) return {};
    XTranslateCoordinates(dpy, xw, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y, x + attrs.width, y + attrs.height};
}

// The colour on the screen at a root point, as 0xRRGGBB.
inline unsigned long pixelAt(Display* dpy, int x, int y) {
    XImage* shot = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!shot) return 0xFFFFFFFFul;
    unsigned long pixel = XGetPixel(shot, 0, 0) & 0xFFFFFF;
    XDestroyImage(shot);
    return pixel;
}

// Another client on the server of `dpy` that grabs Ctrl + `key` on the root window, whatever
// the lock keys, as a window manager takes a key of its own: the key's press and all that
// follows until its release go to that client. Closing the connection ends the grab; null
// when it cannot connect.
inline Display* grabCtrlKeyElsewhere(Display* dpy, KeySym key) {
    Display* other = XOpenDisplay(DisplayString(dpy));
    if (!other) return nullptr;
    const unsigned lockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};  // CapsLock, NumLock
    for (unsigned locks : lockVariants)
        XGrabKey(other, XKeysymToKeycode(other, key), ControlMask | locks, DefaultRootWindow(other), True,
                 GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    return other;
}

// A keycode the server's keyboard map leaves empty, for keysyms of the test's choosing; 0
// when none is.
inline KeyCode spareKeycode(Display* dpy) {
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(dpy, &low, &high);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(low), high - low + 1, &perCode);
    if (!map) return 0;
    KeyCode spare = 0;
    for (int code = high; code >= low && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perCode && empty; ++i) empty = map[(code - low) * perCode + i] == NoSymbol;
        if (empty) spare = static_cast<KeyCode>(code);
    }
    XFree(map);
    return spare;
}

// The keycode of a keysym on the server's keyboard. A keysym the keyboard lacks (keypad
// Space on the usual map) is given to the highest keycode without symbols, as a user's
// keyboard map would give it; 0 when no keycode is free.
inline KeyCode keycodeOf(Display* dpy, KeySym sym) {
    if (const KeyCode code = XKeysymToKeycode(dpy, sym)) return code;
    const KeyCode free = spareKeycode(dpy);
    if (!free) return 0;
    KeySym one[] = {sym};
    XChangeKeyboardMapping(dpy, free, 1, one, 1);
    XSync(dpy, False);
    return XKeysymToKeycode(dpy, sym) == free ? free : 0;
}

// A 2 x 2 red 24-bit BMP: the smallest icon file the decoder takes.
inline std::string redBmp() {
    std::string b = "BM";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>(v >> 8));
    };
    u32(54 + 16), u32(0), u32(54);                           // file header
    u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16);  // info header: 2 x 2, 24 bits
    u32(0), u32(0), u32(0), u32(0);
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 2; ++x) b += std::string("\x00\x00\xFF", 3);  // blue, green, red
        b += std::string(2, '\0');                                       // rows end on 4 bytes
    }
    return b;
}

}  // namespace x11test
