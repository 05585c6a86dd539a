// The three buttons of an online result row: "播放" previews the result's sound straight
// from the site, "修改" edits the row's title in place, "收藏" collects the sound into the
// board (SoundDownload.h). Main thread only.
//
// The preview and a download share the row's progress cell, by the download module's rule
// (movePreviewProgress, SoundDownload.h): the download's progress always wins.
#pragma once

#include <string>

#include "platform/types.h"

namespace sonivex {

// The note a row shows in its title cell while its preview plays (the title stays).
inline constexpr const char* kPreviewNote = "      正在播放中";

// The cell-button handler of the result list: button 1 previews row `row` (or stops it
// when that row's preview plays), 2 edits its title, 3 collects it; the column is not used,
// any other button or a row that is not there does nothing.
void onResultListButton(platform::Hwnd window, int elementIndex, int row, int column, int button);

// The title editor's lost-focus handler: the edited text goes into the cell.
void onTitleEditDone(platform::Hwnd window);

// Only web addresses are previewed: an address of another kind (a file, a share) from a
// site page plays nothing.
bool previewableAddress(const std::string& address);

// A tick of the preview's timer: the row's progress cell shows the preview's place, in
// whole seconds, while the preview holds the cell (above).
void showPreviewProgress(int row, int durationSeconds, int positionSeconds);

// Ends the preview that playingResultRow names, if any: no note, the idle "播放" button,
// its progress back to 0 when the preview had moved it, and playingResultRow -1, so a
// later click on that row's "播放" plays it again. The engine and the timer are the caller's.
void endResultPreview();

}  // namespace sonivex
