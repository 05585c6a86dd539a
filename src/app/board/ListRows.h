// The rows of the sound board and of the online result list, as every code that fills
// them adds them: the start-up restore, a category switch, a search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

// A tile of the sound board (soundList): the idle tile picture, the sound's name (the text
// before its hotkey tag) cut to four characters, the whole text (with its hotkey tag) as data and the path as tip, and the
// hover tile for the two further pictures. The new row's index, 0 when refused.
int addSoundRow(std::string_view text, std::string_view path);

// The result list's columns: the row number, the title, the sound address (kept at width
// 0), the progress cell and the three row buttons.
inline constexpr int kResultTitleColumn = 2;
inline constexpr int kResultAddressColumn = 3;
inline constexpr int kResultProgressColumn = 4;
inline constexpr int kResultButtonColumn = 5;

// The sound tile's idle and hot pictures, read once from the shipped files.
struct SoundTilePictures {
    std::string idle;
    std::string hot;
};
const SoundTilePictures& soundTilePictures();

// The pictures of a result row, read once for a whole fill.
struct ResultRowPictures {
    std::string icon;  // 18 x 18, column 2
    std::string play, playHot, edit, editHot, favourite, favouriteHot;  // 32 x 32
    static ResultRowPictures load();
};
// A row of the result list (resultList) with the interface font at size 14 in the text
// colour: the fields as the texts of cells 1, 2, ...; the result icon in cell 2 when the
// row has a field; a progress cell (90 x 15, skin colour) in column 4; the "播放", "修改" and
// "收藏" buttons in column 5. The new row's index, 0 when refused.
int addResultRow(const std::vector<std::string>& fields, const ResultRowPictures& pictures);
// Whether the result list exists and holds a row of that index.
bool isResultRow(int row);

}  // namespace sonivex
