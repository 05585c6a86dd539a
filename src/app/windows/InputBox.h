// The input box: a small top-level window that asks for one line of text (a sound's or a
// category's name) or captures a hotkey. It is not modal: showInputBox returns as soon as
// the box is shown, the caller waits until the box's window is gone (waitWindowGone with
// inputBoxName() as title and class) while messages flow, then reads
// globals().values.inputResult: the text after "确定", "" however else the box went.
#pragma once

#include <string>

#include "platform/types.h"

namespace sonivex {

inline constexpr int kInputBoxWidth = 360;
inline constexpr int kInputBoxHeight = 180;

// productName + "输入框": the box window's title and its registered class name.
std::string inputBoxName();

// Builds and shows the box; mode 1 captures a hotkey in a read-only text box, any other
// value asks for text. While a box is open a further call leaves it as it is (texts and
// input mode) and only takes the new mode for the capture.
void showInputBox(const std::string& title, const std::string& tip, const std::string& fieldLabel, int mode);

// The whole protocol: shows the box, waits while messages flow until it answered or is
// gone (closed, hidden or made an icon), and returns the answer ("" when the box was dismissed). A
// question asked while another one's box waits is answered "" at once, that box brought
// forward. After "确定" the box still
// shows as this returns and goes when the loop next runs: what the caller does with the
// answer at once (a hotkey grabbed) is done before a user sees the box go.
std::string askInput(const std::string& title, const std::string& tip, const std::string& fieldLabel, int mode);

// Left button down on "确定" (the answer is the text box's text; the box goes when the loop
// next runs) or on the close button (the answer is ""; the box closes at once), but for a
// hotkey without its key, which it refuses: the text box keeps the keyboard and the tip
// line says what is missing.
void onInputBoxButton(platform::Hwnd window, int elementIndex);
// Key down in the box's text box: in hotkey mode the text becomes the captured
// combination; Esc dismisses the box in either mode. 0 when the key was taken.
// A key that names no hotkey leaves the text without a key, and the tip line says why in
// place of the tip; a modifier or a named key brings the tip back.
int onHotkeyCaptureKey(platform::Hwnd window, int elementIndex, int keyCode, int modifierState);
// Key up in the box's text box: while a hotkey is captured, Tab's release keeps the keyboard
// in the text box instead of passing it on. 0 when the key was taken.
int onHotkeyCaptureKeyUp(int elementIndex, int keyCode);

}  // namespace sonivex
