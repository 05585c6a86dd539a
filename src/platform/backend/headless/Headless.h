// The headless desktop: an in-process screen on which every top-level window keeps its
// position, z-order, visibility and composed surface. Tests inject input, hotkeys, drops
// and tray clicks here and read back what the desktop shows.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/types.h"

namespace platform::headless {

void setScreen(Rect screen, Rect workArea);

// Input, queued as a real desktop would deliver it; it becomes messages when the loop
// takes it.
void mouseMove(Point screen);
void mouseDown(Point screen, int button = 1);
void mouseUp(Point screen, int button = 1);
void click(Point screen, int button = 1);
void wheel(Point screen, int delta);
void pointerLeftDesktop();
// Another program takes the keyboard (the user switched to it).
void switchToOtherProgram();
// `text` is what the key types (GBK); empty lets the window system derive it.
void keyDown(int vk, const std::string& text = {});
void keyUp(int vk);
// A key of the keypad (End, Home, Insert, ... with NumLock off) going down.
void keypadKeyDown(int vk);
// Another program's grab takes the keyboard, as the window manager does for a combination
// it keeps: the window with the focus never sees that key.
void keyboardTakenByGrab();
void pressKey(int vk);
// Text committed by an input method (GBK).
void typeText(const std::string& gbk);
// A global hotkey pressed anywhere on the desktop. Any thread: the press handler
// (SetHotkeyPressHandler) runs on the calling one, as on the thread that reads a real
// desktop's keys.
void pressHotkey(int modifiers, int vk);
// Files dropped at a screen point (GBK paths); target 0 means the window under the point.
void dropFiles(Point screen, std::vector<std::string> paths, Hwnd target = Hwnd());
// A click on the tray icon of `owner` (0: the first icon): 1 left up, 2 double, 3 right.
void trayClick(int code, Hwnd owner = Hwnd());
// The same click with the pointer at a screen point (the icon's place).
void trayClickAt(int code, Point screen, Hwnd owner = Hwnd());

// What the desktop shows.
std::vector<Hwnd> zOrder();           // mapped top-level windows, topmost first
int presentCount(Hwnd hwnd);           // pictures presented so far
// The areas of the window's picture presented since the last call, oldest first (a
// present may give several).
std::vector<Rect> takePresentedAreas(Hwnd hwnd);
// What the desktop shows of the window: the areas presented, copied from its picture
// (nullptr for a window the desktop does not know).
const Surface* shownPicture(Hwnd hwnd);
bool isShown(Hwnd hwnd);
bool hotkeyGrabbed(int modifiers, int vk);
int cursorShape();
// Where the input method was last told to show its composition, in the top-level window's
// coordinates ({-1, -1}: never).
Point imeSpot(Hwnd hwnd);
// The sizes of the pictures the desktop shows as the window's icon, largest first (none:
// no icon).
std::vector<Size> windowIconSizes(Hwnd hwnd);
// Makes the desktop refuse a combination, as when another program holds it.
void refuseHotkey(int modifiers, int vk);
// A desktop without a tray (false) or with one (true, as every desktop starts): whether icons
// the program sets are shown.
void setTrayPresent(bool present);

}  // namespace platform::headless
