// The main window's form: an empty native top-level window of the program's own class,
// 650 x 520 at (50, 50) on the screen, hidden until the start-up shows it. Its created
// notification runs once the window exists, before it is shown and before the message
// loop; the whole main window is built into it from there. Destroying the form ends the
// message loop. What the form's messages mean to the program (the tray icon's clicks, the
// dropped files, the keys, an ending signal) is the start-up's to say: it hands the form
// a message handler.
#pragma once

#include "platform/types.h"
#include "platform/win/Callables.h"

namespace sonivex {

inline constexpr const char* kMainFormClass = "SonivexMainForm";
inline constexpr platform::Rect kMainFormRect{50, 50, 700, 570};

// A signal that asks the program to end (SIGTERM, SIGHUP, SIGINT), as the main loop posts
// it to the main window.
inline constexpr platform::UINT kEndSignalMessage = 0x8000 + 0x5F8;  // WM_APP + 0x5F8
// A later start of the program asks this one to show its window.
inline constexpr platform::UINT kShowAgainMessage = 0x8000 + 0x5F9;  // WM_APP + 0x5F9

using FormCreatedHandler = void (*)(platform::Hwnd form);
// Sees each of the form's messages first: true when it answered one (`result` is then the
// answer), false to leave it to the form.
using FormMessageHandler = bool (*)(platform::Hwnd form, platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam, platform::LRESULT& result);

// Makes the form and raises its created notification with the new window; the window, or
// 0 when it cannot be made (the handler is then not called).
platform::Hwnd loadMainForm(FormCreatedHandler created, FormMessageHandler messages = nullptr);
// The form's window while it exists, else 0.
platform::Hwnd mainForm();
// Shows the form and makes it the active window. The first show also gives the form the
// size report that Win32 sends a window created hidden when it first shows: a plain
// window bound to a host paints its first picture on it.
void showMainForm(platform::Hwnd form);

}  // namespace sonivex
