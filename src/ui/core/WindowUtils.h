// Small stateless operations over window-system calls that the host windows, the element
// base, the text box, the scroll bars and the drawing layer share: device contexts,
// ancestry, window longs by the library's own codes, clipping child windows out of a DC,
// capturing the mouse, standard cursors, mouse positions, key states and text buffers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

namespace sonivex {

// DeleteDC when the DC is set; 1, or 0 for none.
int deleteDc(platform::Hdc dc);
// A memory DC kept between paints serves again when its picture has the given size: its
// pixels are cleared to transparent and its clip taken off, so it is what a fresh DC of
// that size would be. False (nothing changed) for no DC or another size.
bool clearForReuse(platform::Hdc dc, int width, int height);
// As clearForReuse, with the pixels left as they are, for a paint that writes them all.
bool hasSizeForReuse(platform::Hdc dc, int width, int height);
// GetAncestor with the flags when they are not 0, else GetParent.
platform::Hwnd getParentWindow(platform::Hwnd window, platform::UINT ancestorFlags = 0);
// GetWindowLong by the library's codes 1..7 (-20, -6, -12, -16, -4, -8, -26). Any other
// code is a caller's mistake; it reads 0 rather than ending the program.
std::intptr_t getWindowLongByCode(platform::Hwnd window, int code);
// Takes the window's DC when none is given, then removes from its clip region every
// visible direct child window, in the window's client coordinates with the rectangle
// clamped into the positive quadrant; returns the DC.
platform::Hdc excludeChildWindowsFromDc(platform::Hwnd window, platform::Hdc dc = {});
// The child's window rectangle in its parent's client coordinates.
platform::Rect childWindowRect(platform::Hwnd child);
// Window A's rectangle relative to window B's (both window rectangles on the screen).
platform::Rect windowRectRelative(platform::Hwnd a, platform::Hwnd b);
// A child host of a plain host window that has not painted its first show yet: that
// paint puts the child on the screen with the rest of the window (in the show effect's
// frames, or right after its own picture), so what the child would present before it
// goes into a picture the screen does not show yet, or would show half drawn.
bool waitsForParentsFirstShow(platform::Hwnd window);
int isTransparentWindow(platform::Hwnd window);
int hasDialogFrame(platform::Hwnd window);
// With a cursor number: a class window gets the standard arrow as its class cursor,
// otherwise the cursor of that number is set now. Then captures the mouse for the window
// or, for window 0, releases it. Returns the result of detaching the thread input again.
int captureMouse(platform::Hwnd window, std::optional<int> cursorNumber = {}, platform::Hwnd classWindow = {});
// 1 cross, 2 help, 3 I-beam, 4 no, 5 size-all, 6 NE-SW, 7 N-S, 8 NW-SE, 9 W-E, 10 up
// arrow, 11 wait, 12 hand; any other number the arrow.
platform::Hcursor loadStandardCursor(int number);
// The cursor position less the window's client origin; the screen position without one.
platform::Point cursorPosInWindow(platform::Hwnd window = {});
// The screen position of the window's client (0, 0); window 0 means the focus window.
platform::Point clientOriginOnScreen(platform::Hwnd window);
// With a packed mouse position (low word x, high word y, signed) not 0: (x - dx, y - dy).
// Otherwise the mouse's screen position less (x0 + dx, y0 + dy).
platform::Point mouseXYInClient(int x0, int y0, int dx, int dy, platform::LPARAM packed = 0);
// The characters of a text, for handing it to a call that takes a text address.
const char* copyTextBuffer(const std::string& text);
// n blanks (the string's own terminating 0 follows them); empty when n is below 1.
std::string spaceBuffer(int n);
int isOne(std::intptr_t value);
// With the key-state flag: the key is down or toggled as of the message being handled;
// without it: the key is down now.
int keyDown(int virtualKey, bool keyStateFlag);

}  // namespace sonivex
