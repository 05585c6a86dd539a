// The hotkey text of a sound: an optional modifier prefix ("Ctrl + ", "Shift + ",
// "Alt + ", always in that order, each followed by " + ") and one key name from the key
// table. It is what a sound's tag "【快捷键" ... "】" holds, what the input box shows
// while a combination is captured, and what the two parsers turn back into the codes the
// global-hotkey facility registers.
#pragma once

#include <string>

namespace sonivex {

// Modifier codes of the hotkey facility (added up): not the system's own values.
inline constexpr int kHotkeyCtrl = 1;
inline constexpr int kHotkeyShift = 2;
inline constexpr int kHotkeyAlt = 4;

// The name of a key code in the key table; "" for a key outside it (the modifiers too).
std::string hotkeyKeyName(int keyCode);

// The capture of one combination from successive key-downs. The text is kept between
// key presses, so that a modifier pressed and released before the key still counts.
class HotkeyCapture {
public:
    // The text after a key-down of keyCode with the modifier state (the sum of the codes
    // above): a held modifier or a modifier key starts a prefix, a named key completes the
    // prefix or stands alone; a copy of the text is returned.
    std::string press(int keyCode, int modifierState);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The modifier code of a hotkey text: the pieces of the list files' split at "+" (which
// drops an empty last piece) but the last, each followed by "+", compared exactly with the
// prefixes in their one allowed order; 0 when none matches. "Ctrl + +" gives Ctrl.
int parseHotkeyModifiers(const std::string& text);
// The key code of a hotkey text: the whole text as a key name, else the piece after the
// last "+" as one blank followed by a key name, else the key "+" when a prefix ends the
// text with it ("Ctrl + +"); 0 when none is.
int parseHotkeyKey(const std::string& text);

}  // namespace sonivex
