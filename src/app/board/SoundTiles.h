// The tiles of the sound board (soundList), as every code that fills it adds them: the
// start-up restore, a category switch, a drop, a download. A tile shows the sound's name;
// its whole display text, the name followed by its hotkey tag, is the tile's data.
#pragma once

#include <string>
#include <string_view>

namespace sonivex {

// "【快捷键" + the hotkey's text + "】", the tag that follows a display text.
std::string hotkeyTag(std::string_view hotkeyText);
bool hasHotkeyTag(std::string_view itemText);
// The sound's name: its display text before the hotkey tag (all of it when it has none).
std::string soundNameOf(std::string_view itemText);

// What a tile shows of a display text: the sound's name cut to four characters, however the
// name came (a load, a drop, an import, a rename). The whole text is the tile's data, which
// its tooltip shows.
std::string tileTextOf(std::string_view itemText);

// A tile of the sound board (soundList): the idle tile picture, tileTextOf the text, the
// whole text (with its hotkey tag) as data and the path as tip, and the hover tile for the
// two further pictures. The new row's index, 0 when refused.
int addSoundRow(std::string_view text, std::string_view path);

// What a tile holds, by name: the path of its sound (the tile's tip), which a click and a
// hotkey both play, and its whole display text, the name with its hotkey tag (the tile's
// data). Empty for a row that is not a tile.
std::string tileSoundPath(int row);
std::string tileDisplayText(int row);

// The sound tile's idle and hot pictures, read once from the shipped files.
struct SoundTilePictures {
    std::string idle;
    std::string hot;
};
const SoundTilePictures& soundTilePictures();

}  // namespace sonivex
