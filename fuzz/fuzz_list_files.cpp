// The category file and the last result list, as they come from disk (or from an older or
// damaged copy). The whole input is the file.
// Beyond "no crash": what was read is written so that it reads back the same and saves to
// the same bytes again, and no row holds more fields than a row keeps.
#include <cstdint>
#include <string_view>

#include "FuzzFields.h"
#include "app/core/ResultListFile.h"
#include "app/core/SoundBoardFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sonivex;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const auto board = parseSoundBoard(bytes);
    const auto saved = formatSoundBoard(board.categories);
    fuzz::check(saved.has_value(), "a board that was read could not be written");
    const auto again = parseSoundBoard(*saved);
    fuzz::check(again.skipped.empty(), "a written board reads with something left out");
    fuzz::check(again.categories.size() == board.categories.size(), "a written board lost or gained categories");
    for (std::size_t i = 0; i < board.categories.size(); ++i) {
        fuzz::check(again.categories[i].sounds == board.categories[i].sounds, "a sound changed on its way through a save");
    }
    fuzz::check(formatSoundBoard(again.categories) == saved, "a second save wrote other bytes");

    const auto results = parseResultList(bytes);
    std::vector<ResultCells> rows;
    for (const auto& row : results.rows) {
        fuzz::check(row.size() <= kMaxResultFields, "a result row holds more fields than it keeps");
        ResultCells cells;
        for (std::size_t j = 0; j < row.size() && j < cells.size(); ++j) cells[j] = row[j];
        rows.push_back(cells);
    }
    const auto reread = parseResultList(formatResultList(rows));
    fuzz::check(reread.rows.size() == rows.size(), "a written result list lost or gained rows");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        fuzz::check(reread.rows[i].size() == kResultFileColumns, "a written result row lost a cell");
        for (std::size_t j = 0; j < kResultFileColumns; ++j)
            fuzz::check(reread.rows[i][j] == rows[i][j], "a result cell changed on its way through a save");
    }
    return 0;
}
