// The last step of collecting an online result: the downloaded sound joins the category
// that is current on the sound board, as a tile of the board and an item of the store,
// unless a sound of that name is already there. The result row tells how it went in a
// grey note beside its title.
#pragma once

#include <string>
#include <string_view>

namespace sonivex {

// One collected result, as it was when its download started: the result row, its title
// and address, and the file the download wrote.
struct CollectedSound {
    int row = 0;
    std::string title;
    std::string address;
    std::string path;
};

inline constexpr std::string_view kFavouriteAddedNote = "恭喜你音效收藏,成功";
inline constexpr std::string_view kFavouriteExistsNote = "收藏的音效已存在，失败！";
inline constexpr std::string_view kDownloadFailedNote = "音效下载失败，请稍后重试！";
inline constexpr std::string_view kNoCategoryNote = "没有选中的音效分类，收藏失败！";

// The sound's name on the board: its title without blanks.
std::string favouriteName(std::string_view title);

// Writes the note into the result row's title cell (interface font, size 12, grey) when the
// row still shows that result; a search since may have put another one there.
void showResultNote(const CollectedSound& sound, std::string_view note);

// Adds the sound to the current category and renews the category's count. Only a file that
// is there is added; true when it was.
bool addToFavourites(const CollectedSound& sound);

}  // namespace sonivex
