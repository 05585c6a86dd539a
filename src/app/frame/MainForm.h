// The main window's form: an empty native top-level window of the program's own class,
// 650 x 520 at (50, 50) on the screen, hidden until the start-up shows it. Its created
// notification runs once the window exists, before it is shown and before the message
// loop; the whole main window is built into it from there. Destroying the form ends the
// message loop.
#pragma once

#include "platform/types.h"
#include "platform/win/Callables.h"

namespace sonivex {

inline constexpr const char* kMainFormClass = "SonivexMainForm";
inline constexpr platform::Rect kMainFormRect{50, 50, 700, 570};

using FormCreatedHandler = void (*)(platform::Hwnd form);

// Makes the form and raises its created notification with the new window; the window, or
// 0 when it cannot be made (the handler is then not called).
platform::Hwnd loadMainForm(FormCreatedHandler created);
// The form's window while it exists, else 0.
platform::Hwnd mainForm();
// Shows the form and makes it the active window. The first show also gives the form the
// size report that Win32 sends a window created hidden when it first shows: a plain
// window bound to a host paints its first picture on it.
void showMainForm(platform::Hwnd form);

}  // namespace sonivex
