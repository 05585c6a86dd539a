// Four handlers of the main window: sound files dropped onto it, the tray icon's clicks,
// and the two play-progress timers (local playback every 10 ms, the preview of an online
// result every 20 ms), each of which stops itself once the sound has ended.
#pragma once

#include <string>

#include "platform/types.h"

namespace sonivex {

// The tray icon's codes.
inline constexpr int kTrayLeftClick = 1;
inline constexpr int kTrayDoubleClick = 2;
inline constexpr int kTrayRightClick = 3;
// A signal that asks the program to end (SIGTERM, SIGHUP, SIGINT), as the main loop posts
// it to the main window.
inline constexpr platform::UINT kEndSignalMessage = 0x8000 + 0x5F8;  // WM_APP + 0x5F8
// A later start of the program asks this one to show its window.
inline constexpr platform::UINT kShowAgainMessage = 0x8000 + 0x5F9;  // WM_APP + 0x5F9
// How far below the mouse the main menu opens from the tray.
inline constexpr int kTrayMenuOffset = 20;

inline constexpr int kLocalPlayTimerMs = 10;
inline constexpr int kResultPlayTimerMs = 20;

// The full paths of the dropped files joined by CR LF. ".mp3" and ".wav" files (in any
// letter case) join the current category, in order, as rows of soundList and items of the
// store; folders and other files are skipped. The category's title shows the new count.
// Nothing is added while no category is current.
void onSoundFilesDropped(const std::string& paths);

// The main window's form events: the tray icon's clicks (kTrayCallbackMessage), the
// files dropped on it (WM_DROPFILES, handed on as one text) and an ending signal
// (kEndSignalMessage: the program saves and exits as its close does), and a later start's
// call (kShowAgainMessage: the main window shows, as the tray's click shows it). True when the
// message was one of them; `result` is then its answer. The form's end (WM_DESTROY) drops
// the changes not yet written, and is left to the form.
bool handleMainFormEvent(platform::Hwnd form, platform::UINT message, platform::WPARAM wParam,
                         platform::LPARAM lParam, platform::LRESULT& result);

// 1 shows the hidden or minimised main window (closing the mini window) or hides the shown
// one; 3 opens the main menu at the mouse; other codes do nothing.
void onTrayEvent(int code);

// The main window's play-progress timers: a period starts (or restarts) one, 0 stops it.
void setLocalPlayTimer(int periodMs);
void setResultPlayTimer(int periodMs);
int localPlayTimerPeriod();
int resultPlayTimerPeriod();

// One tick of each: the progress follows the engine in whole seconds; once the engine
// reports that nothing plays (state 0, however the sound ended) the timer stops and the
// playing row gets its idle look back.
void onLocalPlayTimer();
void onResultPlayTimer();

}  // namespace sonivex
