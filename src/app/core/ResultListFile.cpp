/*
 * Turns the result list into file text and back. Both directions use the same separators and the
 * same escaping, so a cell that contains a separator survives the round trip.
 */
#include "app/core/ResultListFile.h"

#include "platform/kernel/files.h"

namespace sonivex {

ResultListParse parseResultList(std::string_view bytes) {
    ResultListParse out;
    forEachPiece(bytes, kLineEnd, [&](std::string_view line) {
        if (out.rows.size() == kMaxResultRows) {
            // line is a view into bytes, so the pointer difference is its byte position in the
            // file.
            const auto offset = static_cast<std::size_t>(line.data() - bytes.data());
            out.skipped.push_back(makeSkippedText(offset, "rows beyond the most a result list holds", line));
            return false;
        }
        auto& row = out.rows.emplace_back();
        // Splitting comes before unescaping; the other way round, a separator inside a title would
        // cut its cell in two.
        for (const std::string_view field : splitPieces(line, kFieldSeparator, kMaxResultFields)) row.push_back(unescapeField(field));
        return true;
    });
    return out;
}

std::string formatResultList(const std::vector<ResultCells>& rows) {
    std::string out;
    for (const auto& cells : rows) {
        for (const auto& cell : cells) {
            out += escapeField(cell);
            // The last cell gets its separator too: "1←→title←→address←→".
            out += kFieldSeparator;
        }
        out += kLineEnd;
    }
    return out;
}

ResultListParse readResultListFile(std::string_view gbkPath) {
    const auto bytes = platform::readOwnFile(gbkPath);
    return bytes ? parseResultList(*bytes) : ResultListParse{};
}

bool writeResultListFile(std::string_view gbkPath, const std::vector<ResultCells>& rows) {
    return platform::writeWholeFile(gbkPath, formatResultList(rows));
}

}  // namespace sonivex
