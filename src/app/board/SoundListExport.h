// The list file a user exports from the sound board and imports again: GBK text, one line
// per tile in board order, each line the tile's three texts followed by "←→" and ended by
// CR LF, no header; an empty board gives an empty file:
//
//     tile text ←→ display text (with its hotkey tag) ←→ path ←→ CR LF
//
// The files are exchanged between users and older versions, so the fields are written as
// they stand (no escape). Reading takes every line that gives exactly three fields and
// skips every other one without a word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

struct ExportedSound {
    std::string tileText;
    std::string displayText;
    std::string path;
    friend bool operator==(const ExportedSound&, const ExportedSound&) = default;
};

std::string soundListExportText(const std::vector<ExportedSound>& sounds);

// The lines of a list file in file order, each as its three fields were written: names
// are taken whole, so a name holding ".", ":" or "/" (a hotkey tag naming one of those
// keys) comes back as it was exported. An import adds each sound by its display text and
// path; the board makes the tile's text from the display text (addSoundRow), as it does
// on every refill, so the tile text of the file is not shown again.
std::vector<ExportedSound> readSoundListExport(std::string_view text);

// The path an export writes: the chosen path with ".dll" appended, unless it already ends
// in ".dll" (in any case), so that choosing an earlier export replaces it.
std::string exportFilePath(std::string_view chosenPath);

}  // namespace sonivex
