// The update window: when a new version is announced, a small skinned window shows the
// release notes and the progress while the download facility fetches the new program
// into the run directory as "KORVEL5.exe.tmp". Once the file has arrived whole, from an
// https address, with a success status, and is a program of this machine, the board is
// saved, "5update.bat" is written beside the file, the program starts itself again as the
// helper that carries the batch out (SelfUpdate.h), and ends. Any other end leaves the
// program as it is and says why on the window; "更新失败？手动下载" and closing the window
// stay the user's ways out, and both save the board first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"
#include "platform/win/messages.h"

namespace sonivex {

inline constexpr const char* kUpdateFormClass = "SonivexUpdateForm";
inline constexpr platform::Rect kUpdateFormRect{50, 50, 442, 410};  // 392 x 360
inline constexpr std::intptr_t kUpdateTimerId = 1;
inline constexpr int kUpdateTimerPeriodMs = 1000;
// A download event handed from the facility's thread to the window: wParam the event,
// lParam its value.
inline constexpr platform::UINT kUpdateEventMessage = platform::WM_USER + 0x0F11;

// Starts an update when "gxts"/"zhi" is "zhen": the address and the notes are kept and the
// window opens. Otherwise nothing happens.
void announceNewVersion(const std::string& url, const std::string& notes);
// Makes the window, owned by the main window and not modal; its created notification runs
// onUpdateWindowCreated. A window already open is kept.
void openUpdateWindow();
// Builds the window and starts the download.
void onUpdateWindowCreated(platform::Hwnd window);
// Every 1000 ms: the progress bar follows the done length.
void onUpdateTimer();
// The download's events on the main thread: 3 keeps the total size, 4 finishes the update
// or says why it cannot. 0.
int onUpdateDownloadEvent(int event, std::intptr_t unused, std::int64_t value, std::intptr_t, std::intptr_t);
// The window's closing handler: the board saved, the program ends.
int onUpdateWindowClose(platform::Hwnd window);
// Left button down on "更新失败？手动下载": the address opened in the browser, the board
// saved, the program ends.
void onManualDownloadClick(platform::Hwnd window, int elementIndex);

// The update window while it exists, else 0.
platform::Hwnd updateWindow();
// done / total x 100, rounded to the nearest whole number and kept within 0..100; 0 while
// the total is not known.
int updateProgressPosition(std::int64_t done, std::int64_t total);

// How the update window ends the program: by default at once with exit code 0 (the board
// is saved before). Tests put a recorder in its place; nullptr restores the default.
void setUpdateExitForTesting(std::function<void()> exit);

}  // namespace sonivex
