// Virtual keys and X keysyms, and what a global hotkey needs of the server's keyboard map.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace platform::detail {

KeySym keysymOf(int vk);
int vkOf(KeySym sym);
// The virtual key a press of the key `code` in the modifier state `state` is: a keypad key
// is what NumLock and Shift make of it (a digit with NumLock; an arrow, paging or editing key
// without it, or with Shift held under it), any other key its unshifted symbol, so that
// Shift+1 is the key 1, else the symbol it gives. 0 for a key without a virtual key.
int vkOfKey(Display* dpy, KeyCode code, unsigned state);
// HOTKEY_* modifiers as X modifier bits.
unsigned modMask(int modifiers);

// A grab must hold whatever the lock keys are: CapsLock (LockMask) and NumLock (Mod2Mask).
inline constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// A key and the whole modifier state, lock keys included, of one passive grab.
struct KeyGrab {
    KeyCode code;
    unsigned state;
    bool operator==(const KeyGrab&) const = default;
};
// Every key and modifier state, whatever the lock keys, whose press vkOfKey reads as `vk`
// with `modifiers`: one virtual key comes from several keys (Down from the arrow key and
// from keypad 2 without NumLock or with Shift under it), and a hotkey fires from each.
std::vector<KeyGrab> keysGiving(Display* dpy, int modifiers, int vk);

// Whether the server acts on one of these keys in its modifier state itself (switching
// virtual terminals, ending the server, its private grabs): such a press never reaches a
// client, whatever grabs it.
bool serverKeepsAny(Display* dpy, const std::vector<KeyGrab>& keys);

}  // namespace platform::detail
