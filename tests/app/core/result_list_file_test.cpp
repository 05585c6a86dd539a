/*
 * Checks the text form in which result rows are stored, from strings up to files. One table sends
 * rows through the formatter and the parser in both directions, a second gives the parser bytes
 * the formatter need not have made, and a third part runs 50 MiB inputs into its limits. The last
 * test writes, reads back and empties a real file in a temporary folder.
 */
#include "app/core/ResultListFile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"

namespace sonivex {
namespace {

using Fields = std::vector<std::string>;

TEST(ResultListFile, RowsAreWrittenAsThreeFieldsEachFollowedBySeparator) {
    const struct {
        const char* name;
        std::vector<ResultCells> rows;
        // Serves as the formatter's expected output and as the parser's input. In the last case
        // the separator inside the title becomes \xFF< and the line break \xFFr\xFFn, so the title
        // cannot end its field or its row.
        std::string bytes;
    } cases[] = {
        {"no rows", {}, ""},
        {"one row", {{"1", "掌声雷动", "http://example.org/a.mp3"}}, "1←→掌声雷动←→http://example.org/a.mp3←→\r\n"},
        {"empty cells", {{"", "", ""}, {"2", "b", "c"}}, "←→←→←→\r\n2←→b←→c←→\r\n"},
        {"title with separator and line break", {{"3", "左←→右\r\n下", "u"}},
         "3←→左\xFF<右\xFFr\xFFn下←→u←→\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatResultList(c.rows), c.bytes);
        const auto parsed = parseResultList(c.bytes);
        ASSERT_EQ(parsed.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            // Every cell is followed by a separator: the empty text after the last one is
            // no field, and an empty third cell still is one.
            EXPECT_EQ(parsed.rows[i], Fields(c.rows[i].begin(), c.rows[i].end()));
        }
        std::vector<ResultCells> again;
        for (const auto& row : parsed.rows) {
            ResultCells cells;
            // A parsed row may have fewer or more fields than a result has cells, so both sizes
            // bound the copy.
            for (std::size_t j = 0; j < row.size() && j < cells.size(); ++j) cells[j] = row[j];
            again.push_back(cells);
        }
        // Formatting what was parsed must give the same bytes, or a list would change with each
        // load and save.
        EXPECT_EQ(formatResultList(again), c.bytes);
    }
}

TEST(ResultListFile, LinesReadAsTheyStand) {
    const struct {
        const char* name;
        std::string bytes;
        // Rows keep the width they were read with: two fields stay two, and an empty line is a row
        // of no fields.
        std::vector<Fields> rows;
    } cases[] = {
        {"final line end makes no row", "1←→a←→u←→\r\n", {{"1", "a", "u"}}},
        {"no final line end", "1←→a←→u←→", {{"1", "a", "u"}}},
        {"empty line between rows", "1←→a←→\r\n\r\n2←→b←→\r\n", {{"1", "a"}, {}, {"2", "b"}}},
        {"more fields than columns", "1←→a←→u←→x←→y", {{"1", "a", "u", "x", "y"}}},
        {"bare line feeds stay in a field", "1\n2←→a", {{"1\n2", "a"}}},
        {"bytes that are no GBK", "\xFE\x80←→\xC3\xA9", {{"\xFE\x80", "\xC3\xA9"}}},
    };
    for (const auto& c : cases) {
        const auto parsed = parseResultList(c.bytes);
        EXPECT_EQ(parsed.rows, c.rows) << c.name;
        EXPECT_TRUE(parsed.skipped.empty()) << c.name;
    }
}

TEST(ResultListFile, HugeInputsStopAtTheRowLimitAndAtTheFieldLimit) {
    std::string lines;
    lines.reserve(50 << 20);
    while (lines.size() < (50u << 20)) lines += "1←→t←→u←→\r\n";
    auto parsed = parseResultList(lines);
    EXPECT_EQ(parsed.rows.size(), kMaxResultRows);
    // The rows beyond the limit make one skipped entry together, not one each.
    ASSERT_EQ(parsed.skipped.size(), 1u);
    EXPECT_EQ(parsed.rows.front(), (Fields{"1", "t", "u"}));

    std::string wide;
    while (wide.size() < (50u << 20)) wide += "x←→";
    parsed = parseResultList(wide);
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.rows[0].size(), kMaxResultFields);
}

TEST(ResultListFile, FilesAreReadAndReplacedWhole) {
    testutil::TempFolder folder;
    const std::string path = folder.path() + std::string(kResultListFileName);
    // No file exists yet, and that reads as an empty list.
    EXPECT_TRUE(readResultListFile(path).rows.empty());
    ASSERT_TRUE(writeResultListFile(path, {{"1", "a", "u"}}));
    EXPECT_EQ(readResultListFile(path).rows, (std::vector<Fields>{{"1", "a", "u"}}));
    ASSERT_TRUE(writeResultListFile(path, {}));
    EXPECT_EQ(platform::fileSize(path), 0);
}

}  // namespace
}  // namespace sonivex
