/*
 * Turns the board's sounds into list text, reads such text back, and settles the path to write to.
 * Writer and reader share kFieldSeparator and kLineEnd, so changing either would leave earlier
 * exports unreadable. No file is opened here.
 */
#include "app/board/SoundListExport.h"

#include <algorithm>
#include <cctype>

#include "app/core/ListFileText.h"

namespace sonivex {

namespace {

constexpr std::string_view kExportEnding = ".dll";

}  // namespace

std::string soundListExportText(const std::vector<ExportedSound>& sounds) {
    std::string text;
    for (const ExportedSound& sound : sounds) {
        // The list holds pointers because an initializer list of strings would copy all three.
        for (const std::string* field : {&sound.tileText, &sound.displayText, &sound.path}) {
            text += *field;
            text += kFieldSeparator;
        }
        text += kLineEnd;
    }
    return text;
}

std::vector<ExportedSound> readSoundListExport(std::string_view text) {
    std::vector<ExportedSound> sounds;
    forEachPiece(text, kLineEnd, [&](std::string_view line) {
        // Four pieces at most: enough to tell a line of three fields from a longer one.
        const auto fields = splitPieces(line, kFieldSeparator, 4);
        if (fields.size() == 3)
            sounds.push_back({std::string(fields[0]), std::string(fields[1]), std::string(fields[2])});
        return true;
    });
    return sounds;
}

std::string exportFilePath(std::string_view chosenPath) {
    std::string path(chosenPath);
    // The size test must come first: stepping back four characters from the end of a shorter path
    // is undefined. "list.DLL" stays as it is, "list.txt" becomes "list.txt.dll".
    const bool hasEnding =
        path.size() >= kExportEnding.size() &&
        std::equal(kExportEnding.begin(), kExportEnding.end(), path.end() - static_cast<std::ptrdiff_t>(kExportEnding.size()),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
    if (!hasEnding) path += kExportEnding;
    return path;
}

}  // namespace sonivex
