// Playing the sounds of the board and the lists around it: a click on a tile plays its
// sound or, on the tile that plays, stops it; the tile under the mouse is followed for the
// sound menus; Esc stops what plays; the volume slider reaches the player, its caption and
// the settings; the output devices fill their combo box; the play strip's progress follows
// the sound.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace sonivex {

// The shown message when a tile's file is gone; nothing else changes then.
inline constexpr const char* kSoundMissingMessage = "音效文件不存在被移动或被删除,失败返回";
inline constexpr const char* kSoundMissingCaption = "提示";
// The shown message when a tile's file is there but plays nothing (0 bytes, cut before
// its first sound, other bytes), with the same caption; nothing else changes then either.
inline constexpr const char* kSoundUnplayableMessage = "音效文件已损坏或不是音效,失败返回";

// A sound's path names a file that is there (not a folder, not nothing): what the board
// and the mini window play.
bool soundFileThere(const std::string& path);
// The file there plays as a sound: a first frame of it decodes. Reads the file's start.
bool soundFilePlays(const std::string& path);

// Plays row `row` of the board, or stops it when it is the row that plays. Any preview of
// an online result ends first, its row's button and progress back to idle.
void playSoundRow(int row);

// What a press on a tile did to the engine.
struct RowSound {
    bool started = false;  // false: the tile's sound was still playing and is stopped
    int previousRow = 0;   // playingSoundRow before the press
};
// The engine's side of a press on the tile of `row` whose file is `path` (there): what
// plays stops, and unless it was this tile's sound, the file plays at `volume`;
// playingSoundRow follows. Any thread: the engine's lock is held across it, so a hotkey
// press answered off the main thread and a click decide one after the other.
RowSound soundRowOnEngine(int row, const std::string& path, int volume);
// What the board shows of it (main thread): the timers, the tiles' looks, the preview's end.
void showRowSound(int row, const RowSound& sound);
// How a press on a tile ends the preview of an online result (its timer stopped, its row
// back to idle: ResultPreview.h, which stands above the board): the start-up hands it in
// (bindUpwardCalls). Until then a press ends the board's own sound alone.
void setResultPreviewEnd(void (*endPreview)());

// The engine, on the saved output device at the volume slider's position, opens a file or
// a web address; playback starts at once.
void playThroughEngine(const std::string& pathOrAddress);
// The same at a given volume; any thread.
void openOnEngine(const std::string& pathOrAddress, int volume);

// The board's item handler (a left press on a tile).
void onSoundListItem(platform::Hwnd window, int elementIndex, int item, int column);
// The board's message hook: a mouse move records the tile under the mouse.
void onSoundListHover(platform::Hwnd window, int elementIndex, platform::UINT message, platform::WPARAM wParam,
                      platform::LPARAM lParam);
// The volume slider's position handler: the player, the caption and the settings follow
// the slider's own position.
void onVolumeChanged(platform::Hwnd window, int elementIndex, int position);
// The key handlers of the main and mini windows: Esc stops a sound that plays.
void onMainWindowKey(int keyCode, int state);
void onMiniWindowKey(platform::Hwnd window, int elementIndex, int keyCode, int state);
// The output-device combo box from the engine's device list; the saved device is shown
// while it is listed, otherwise the first. Nothing when the combo box is already filled.
void loadOutputDevices();
// The same once the start's first picture is out: listing the devices loads the sound
// libraries and asks the sound server, which the first picture must not wait for. The
// list is in before the user can have opened the settings page.
void loadOutputDevicesAfterFirstPicture();
inline constexpr int kLocalPlayTimerMs = 10;
// The board's play-progress timer: a period starts (or restarts) it, 0 stops it.
void setLocalPlayTimer(int periodMs);
int localPlayTimerPeriod();
// The play strip's progress as the engine reports it: the sound's whole seconds, empty
// once nothing plays (a sound stopped any way or at its end).
void showEngineProgress();
// One tick: the progress follows the engine in whole seconds; once the engine reports
// that nothing plays (state 0, however the sound ended) the timer stops and the playing
// tile gets its idle look back.
void onLocalPlayTimer();

}  // namespace sonivex
