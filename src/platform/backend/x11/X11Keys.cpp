#include "platform/backend/x11/X11Keys.h"

#include "platform/win/messages.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace platform::detail {
namespace {

// Keys of the PC keyboard that the shared key list leaves out, with their virtual keys.
constexpr int VK_CLEAR = 0x0C, VK_PAUSE = 0x13, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_APPS = 0x5D;
constexpr int VK_CAPITAL = 0x14, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;

struct KeyName {
    int vk;
    KeySym sym;
};

// Virtual keys the program names (the hotkey table and the editing keys) and their keysyms.
constexpr KeyName kKeys[] = {
    {VK_BACK, XK_BackSpace}, {VK_TAB, XK_Tab}, {VK_RETURN, XK_Return}, {VK_ESCAPE, XK_Escape},
    {VK_SPACE, XK_space}, {VK_PRIOR, XK_Prior}, {VK_NEXT, XK_Next}, {VK_END, XK_End}, {VK_HOME, XK_Home},
    {VK_LEFT, XK_Left}, {VK_UP, XK_Up}, {VK_RIGHT, XK_Right}, {VK_DOWN, XK_Down}, {VK_DELETE, XK_Delete},
    {VK_SHIFT, XK_Shift_L}, {VK_SHIFT, XK_Shift_R}, {VK_CONTROL, XK_Control_L}, {VK_CONTROL, XK_Control_R},
    {VK_MENU, XK_Alt_L}, {VK_MENU, XK_Alt_R}, {VK_MULTIPLY, XK_KP_Multiply}, {VK_ADD, XK_KP_Add},
    {VK_SUBTRACT, XK_KP_Subtract}, {VK_DECIMAL, XK_KP_Decimal}, {VK_DIVIDE, XK_KP_Divide},
    {VK_OEM_1, XK_semicolon}, {VK_OEM_PLUS, XK_equal}, {VK_OEM_COMMA, XK_comma}, {VK_OEM_MINUS, XK_minus},
    {VK_OEM_PERIOD, XK_period}, {VK_OEM_2, XK_slash}, {VK_OEM_3, XK_grave}, {VK_OEM_4, XK_bracketleft},
    {VK_OEM_5, XK_backslash}, {VK_OEM_6, XK_bracketright}, {VK_OEM_7, XK_apostrophe},
    // Keys no hotkey names, which still reach the program so that it can say so.
    {VK_INSERT, XK_Insert}, {VK_PAUSE, XK_Pause}, {VK_SNAPSHOT, XK_Print}, {VK_APPS, XK_Menu},
    {VK_CAPITAL, XK_Caps_Lock}, {VK_NUMLOCK, XK_Num_Lock}, {VK_SCROLL, XK_Scroll_Lock},
    // The keypad's own keys after the main keys, which a global hotkey grabs: keypad Enter,
    // and the keypad's arrows, paging and editing keys where NumLock is off (its 5 then is
    // Clear).
    {VK_RETURN, XK_KP_Enter}, {VK_PRIOR, XK_KP_Prior}, {VK_NEXT, XK_KP_Next}, {VK_END, XK_KP_End},
    {VK_HOME, XK_KP_Home}, {VK_LEFT, XK_KP_Left}, {VK_UP, XK_KP_Up}, {VK_RIGHT, XK_KP_Right},
    {VK_DOWN, XK_KP_Down}, {VK_DELETE, XK_KP_Delete}, {VK_INSERT, XK_KP_Insert}, {VK_CLEAR, XK_KP_Begin},
    // Keypad Space is Space, as keypad Enter is Enter.
    {VK_SPACE, XK_KP_Space},
};

}  // namespace

KeySym keysymOf(int vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return XK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return XK_KP_0 + (vk - VK_NUMPAD0);
    for (const KeyName& k : kKeys)
        if (k.vk == vk) return k.sym;
    return NoSymbol;
}

int vkOf(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return 'A' + static_cast<int>(sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z) return 'A' + static_cast<int>(sym - XK_A);
    if (sym >= XK_0 && sym <= XK_9) return '0' + static_cast<int>(sym - XK_0);
    if (sym >= XK_F1 && sym <= XK_F12) return VK_F1 + static_cast<int>(sym - XK_F1);
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return VK_NUMPAD0 + static_cast<int>(sym - XK_KP_0);
    for (const KeyName& k : kKeys)
        if (k.sym == sym) return k.vk;
    return 0;
}

unsigned modMask(int modifiers) {
    unsigned m = 0;
    if (modifiers & HOTKEY_CTRL) m |= ControlMask;
    if (modifiers & HOTKEY_SHIFT) m |= ShiftMask;
    if (modifiers & HOTKEY_ALT) m |= Mod1Mask;
    return m;
}

int vkOfKey(Display* dpy, KeyCode code, unsigned state) {
    const KeySym base = XkbKeycodeToKeysym(dpy, code, 0, 0);
    KeySym looked = NoSymbol;
    unsigned consumed = 0;
    XkbLookupKeySym(dpy, code, state, &consumed, &looked);
    if (IsKeypadKey(base)) return vkOf(looked);
    return vkOf(base) ? vkOf(base) : vkOf(looked);
}

std::vector<KeyGrab> keysGiving(Display* dpy, int modifiers, int vk) {
    std::vector<KeyGrab> keys;
    if (!vk) return keys;
    int min = 0, max = 0;
    XDisplayKeycodes(dpy, &min, &max);
    // The exact inverse of vkOfKey over the states a grab holds: a key the program reads as
    // the combination is a key that plays it, and no other.
    for (int code = min; code <= max; ++code)
        for (unsigned lock : kLockVariants) {
            const KeyGrab key{static_cast<KeyCode>(code), modMask(modifiers) | lock};
            if (vkOfKey(dpy, key.code, key.state) == vk) keys.push_back(key);
        }
    return keys;
}

namespace {

// Whether the server acts on the key in its state itself, by the action its type's map
// chooses in the key's first group.
bool serverKeeps(XkbDescPtr xkb, const KeyGrab& key) {
    const KeyCode code = key.code;
    if (code < xkb->min_key_code || code > xkb->max_key_code || !XkbKeyHasActions(xkb, code) ||
        XkbKeyNumGroups(xkb, code) == 0)
        return false;
    XkbKeyTypePtr type = XkbKeyKeyType(xkb, code, 0);
    int level = 0;
    for (int i = 0; i < type->map_count; ++i) {
        const XkbKTMapEntryRec& entry = type->map[i];
        if (entry.active && (key.state & type->mods.mask) == entry.mods.mask) {
            level = entry.level;
            break;
        }
    }
    if (level >= XkbKeyGroupWidth(xkb, code, 0)) return false;
    const XkbAction* action = XkbKeyActionEntry(xkb, code, level, 0);
    return action && (action->type == XkbSA_SwitchScreen || action->type == XkbSA_Terminate ||
                      action->type == XkbSA_XFree86Private);
}

}  // namespace

bool serverKeepsAny(Display* dpy, const std::vector<KeyGrab>& keys) {
    XkbDescPtr xkb = XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask, XkbUseCoreKbd);
    if (!xkb) return false;
    bool kept = false;
    for (const KeyGrab& key : keys) kept = kept || serverKeeps(xkb, key);
    XkbFreeKeyboard(xkb, 0, True);
    return kept;
}

}  // namespace platform::detail
