// The three buttons of an online result row: "播放" previews the result's sound straight
// from the site (ResultPreview.h), "修改" edits the row's title in place, "收藏" collects the
// sound into the board (SoundDownload.h). Main thread only.
#pragma once

#include <string>

#include "platform/types.h"

namespace sonivex {

// The cell-button handler of the result list: button 1 previews row `row` (or stops it
// when that row's preview plays), 2 edits its title, 3 collects it; the column is not used,
// any other button or a row that is not there does nothing.
void onResultListButton(platform::Hwnd window, int elementIndex, int row, int column, int button);

// The title editor's lost-focus handler: the edited text goes into the cell.
void onTitleEditDone(platform::Hwnd window);

}  // namespace sonivex
