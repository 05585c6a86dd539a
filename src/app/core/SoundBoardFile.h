// The category file "datlieb1.dll" in the run directory: every category of the sound board
// with its sounds. GBK text, CR LF line ends, no byte-order mark, no header. Per category:
//
//     "{" title CRLF
//     item text "←→" full path CRLF     (one line per sound)
//     "}" CRLF
//
// Parsing is a pure function from bytes to records, so that a damaged file can be read as
// far as it goes and the caller told what was left out. Fields are escaped as
// ListFileText.h describes, so a "{", "}", "←→" or line break inside a title, a name or a
// path survives the next load; files without escapes read as they always did.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ListFileText.h"
#include "platform/kernel/paths.h"

namespace sonivex {

inline constexpr std::string_view kSoundBoardFileName = "/datlieb1.dll";

struct SoundRecord {
    std::string text;  // the name, with its hotkey tag when it has one
    std::string path;
    friend bool operator==(const SoundRecord&, const SoundRecord&) = default;
};

struct CategoryRecord {
    std::string title;
    std::vector<SoundRecord> sounds;
    friend bool operator==(const CategoryRecord&, const CategoryRecord&) = default;
};

// Far beyond any board a user builds; a file holding more is damaged, and what lies beyond
// is left out (and reported) rather than let one file take the program's memory.
inline constexpr std::size_t kMaxCategories = 10000;
inline constexpr std::size_t kMaxSounds = 200000;

struct SoundBoardParse {
    std::vector<CategoryRecord> categories;
    std::vector<SkippedText> skipped;
};

// Blocks are the texts between a "{" and the next "}"; the next block starts behind that
// "}" (blocks never overlap, so a stray brace costs at most the block it stands in and the
// time stays linear). Within a block the first line is the title and every further line
// with at least two fields is a sound (further fields are ignored). Text outside blocks,
// lines of fewer than two fields, sounds with an empty path and a last block without its
// "}" are left out and reported; blank lines and line ends are not reported.
SoundBoardParse parseSoundBoard(std::string_view bytes);

// The file's bytes for these categories, every title as titleForSaving gives it; nothing
// when memory for them ran out (so that no cut-short file is ever written).
std::optional<std::string> formatSoundBoard(const std::vector<CategoryRecord>& categories);

// The file's pieces in the order formatSoundBoard appends them, for a writer that fills the
// file in steps: per category its opening line (the title as titleForSaving gives it), one
// line per sound and its closing line.
template <class Append>
void formatCategoryOpen(std::string_view savedTitle, Append append) {
    append("{");
    forEachEscapedPiece(savedTitle, append);
    append(kLineEnd);
}
template <class Append>
void formatSoundLine(std::string_view text, std::string_view path, Append append) {
    forEachEscapedPiece(text, append);
    append(kFieldSeparator);
    // The board keeps its paths with "/": only a path with a "\\" byte in it (a separator,
    // or the second byte of a character) is walked character by character into a copy.
    if (path.find('\\') == std::string_view::npos) {
        forEachEscapedPiece(path, append);
    } else {
        forEachEscapedPiece(platform::toSlashes(path), append);
    }
    append(kLineEnd);
}
template <class Append>
void formatCategoryClose(Append append) {
    append("}");
    append(kLineEnd);
}

// A title that ends in a count the program keeps ("流行-[3]": "-[", decimal digits, "]") gets
// the category's present count; every other title is written as it is, so that a title a
// user typed with "-[" in it is never cut.
std::string titleForSaving(std::string_view title, std::size_t soundCount);

// Reads the file (a missing file reads as an empty board, and so does one behind a link
// another user owns: platform::readOwnFile).
SoundBoardParse readSoundBoardFile(std::string_view gbkPath);
// Replaces the file as a whole (temporary file, flushed, renamed); false when it cannot.
bool writeSoundBoardFile(std::string_view gbkPath, const std::vector<CategoryRecord>& categories);

}  // namespace sonivex
