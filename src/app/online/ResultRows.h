// The rows of the online result list (resultList), as every code that fills it adds them:
// the start-up restore and a search.
#pragma once

#include <string>
#include <vector>

namespace sonivex {

// The result list's columns: the row number, the title, the sound address (kept at width
// 0), the progress cell and the three row buttons.
inline constexpr int kResultTitleColumn = 2;
inline constexpr int kResultAddressColumn = 3;
inline constexpr int kResultProgressColumn = 4;
inline constexpr int kResultButtonColumn = 5;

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


// Appends the rows of the last result list to resultList.
void loadResultList();

// A page count read back from the settings file fills the page combo one item per page;
// the file is written from a web page's count, so a wild count stops here.
inline constexpr int kMaxResultPages = 1000;

}  // namespace sonivex
