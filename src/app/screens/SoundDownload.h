// Collecting an online result into the board: the result's sound is downloaded into the
// sound folder, tagged, and added to the current category.
#pragma once

namespace sonivex {

// The "收藏" button of result row `row` (1-based) of the result list.
void collectResultRow(int row);

}  // namespace sonivex
