// The last result list, "datlieb2.dll" in the run directory: one line per row of the online
// result list, its first three cells (sequence number, title, sound address) each followed
// by "←→", then CR LF. GBK text; the file is written at every exit, empty when the list has
// no rows. Cells are escaped as ListFileText.h describes, so a title from a web page that
// holds "←→" or a line break cannot shift columns or add rows.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ListFileText.h"

namespace sonivex {

inline constexpr std::string_view kResultListFileName = "/datlieb2.dll";
inline constexpr int kResultFileColumns = 3;

using ResultCells = std::array<std::string, kResultFileColumns>;

// A search shows a page of results; more rows than this come from a damaged file.
inline constexpr std::size_t kMaxResultRows = 10000;
// Fields of a line beyond this many are ignored (the list has fewer columns).
inline constexpr std::size_t kMaxResultFields = 16;

struct ResultListParse {
    std::vector<std::vector<std::string>> rows;
    std::vector<SkippedText> skipped;
};

// One vector of fields per line, in file order. A final CR LF makes no empty last line; an
// empty line gives a row without fields; the empty text after the last "←→" is no field.
// Lines beyond kMaxResultRows are left out and reported.
ResultListParse parseResultList(std::string_view bytes);
std::string formatResultList(const std::vector<ResultCells>& rows);

// A missing file reads as no rows, and so does one behind a link another user owns
// (platform::readOwnFile).
ResultListParse readResultListFile(std::string_view gbkPath);
// Replaces the file as a whole; false when it cannot be written.
bool writeResultListFile(std::string_view gbkPath, const std::vector<ResultCells>& rows);

}  // namespace sonivex
