// What the main window's form hands on (MainForm.h): the tray icon's clicks
// (kTrayCallbackMessage), the files dropped on it (WM_DROPFILES, handed on as one text),
// an ending signal (kEndSignalMessage: the program saves and exits as its close does, with
// no box to wait on), a later start's call (kShowAgainMessage: the main window shows, as
// the tray's click shows it), the keys (Esc stops what plays) and the desktop's hotkeys.
// The form's end (WM_DESTROY) drops the changes not yet written, and is left to the form.
#pragma once

#include "platform/types.h"

namespace sonivex {

// The form's message handler: true when the message was one it answers; `result` is then
// its answer.
bool handleMainFormEvent(platform::Hwnd form, platform::UINT message, platform::WPARAM wParam,
                         platform::LPARAM lParam, platform::LRESULT& result);

}  // namespace sonivex
