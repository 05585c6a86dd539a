// The preview of an online result: its sound plays straight from the site while the row
// shows the stop button and a note beside its title, and its progress moves in the row's
// progress cell, by the download module's rule (movePreviewProgress, SoundDownload.h): the
// download's progress always wins. Main thread only.
#pragma once

#include <string>

namespace sonivex {

// The note a row shows in its title cell while its preview plays (the title stays).
inline constexpr const char* kPreviewNote = "      正在播放中";
inline constexpr int kResultPlayTimerMs = 20;

// Only web addresses are previewed: an address of another kind (a file, a share) from a
// site page plays nothing.
bool previewableAddress(const std::string& address);

// The row's preview started: the stop button, the note, and playingResultRow the row.
void showPreviewPlaying(int row);

// A tick of the preview's timer: the row's progress cell shows the preview's place, in
// whole seconds, while the preview holds the cell (above).
void showPreviewProgress(int row, int durationSeconds, int positionSeconds);

// Ends the preview that playingResultRow names, if any: no note, the idle "播放" button,
// its progress back to 0 when the preview had moved it, and playingResultRow -1, so a
// later click on that row's "播放" plays it again. The engine and the timer are the caller's.
void endResultPreview();

// The preview's play-progress timer: a period starts (or restarts) it, 0 stops it.
void setResultPlayTimer(int periodMs);
int resultPlayTimerPeriod();
// One tick: the progress follows the engine; once the engine reports that nothing plays
// the timer stops and the preview ends.
void onResultPlayTimer();

}  // namespace sonivex
