// Virtual keys and X keysyms, and what a global hotkey needs of the server's keyboard map.
#pragma once

#include <X11/Xlib.h>

namespace platform::detail {

KeySym keysymOf(int vk);
int vkOf(KeySym sym);
// HOTKEY_* modifiers as X modifier bits.
unsigned modMask(int modifiers);

// A grab must hold whatever the lock keys are: CapsLock (LockMask) and NumLock (Mod2Mask).
inline constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Whether the server acts on this key with these modifiers itself (switching virtual
// terminals, ending the server, its private grabs): such a press never reaches a client,
// whatever grabs it.
bool serverKeepsKey(Display* dpy, KeyCode code, unsigned modifiers);

}  // namespace platform::detail
