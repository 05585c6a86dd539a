#include "app/core/SoundBoardFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"

namespace sonivex {

void PrintTo(const CategoryRecord& c, std::ostream* os) {
    *os << "{" << c.title << ": " << c.sounds.size() << " sounds}";
}

namespace {

using Sounds = std::vector<SoundRecord>;

// Files as the program writes them: they read into records and are written back to the
// same bytes.
const struct {
    const char* name;
    std::string bytes;
} kCanonicalFiles[] = {
    {"empty file", ""},
    {"category without sounds", "{流行\r\n}\r\n"},
    {"empty title", "{\r\n}\r\n"},
    {"sounds with and without hotkey",
     "{默认音效(2)\r\n鼓掌←→/s/a.mp3\r\n大笑【快捷键Ctrl + A】←→/s/b.mp3\r\n}\r\n"
     "{游戏\r\n枪声←→/home/u/枪声.mp3\r\n}\r\n"},
    {"count in the title matching its sounds", "{流行-[2]\r\na←→1.mp3\r\nb←→2.mp3\r\n}\r\n"},
    {"title with -[ that is no count", "{a-[b\r\nx←→y\r\n}\r\n"},
    {"empty name", "{t\r\n←→/a.mp3\r\n}\r\n"},
    {"escaped braces, separator and line break",
     "{A\xFF(1\xFF)\r\nn\xFF<m\xFFr\xFFn" "o←→/\xFF(x\xFF)/a.mp3\r\n}\r\n"},
    {"bytes that are no GBK", "{\x80\xFE\x30\r\n\xC3\xA9\xE2\x82\xAC←→\x81\r\n}\r\n"},
};

TEST(SoundBoardFile, ProgramWrittenFilesRoundTripByteForByte) {
    for (const auto& file : kCanonicalFiles) {
        SCOPED_TRACE(file.name);
        const auto parsed = parseSoundBoard(file.bytes);
        EXPECT_TRUE(parsed.skipped.empty());
        EXPECT_EQ(formatSoundBoard(parsed.categories), file.bytes);
    }
}

TEST(SoundBoardFile, ReadsTitlesAndSoundsIntoRecords) {
    const auto parsed = parseSoundBoard(
        "{默认音效(2)\r\n鼓掌←→D:\\s\\a.mp3\r\n鼓掌\r\n\r\n大笑←→D:\\s\\b.mp3←→多余\r\n}\r\n{游戏\r\n}");
    ASSERT_EQ(parsed.categories.size(), 2u);
    EXPECT_EQ(parsed.categories[0].title, "默认音效(2)");
    // Paths read with "/" separators, whichever the file names.
    EXPECT_EQ(parsed.categories[0].sounds, (Sounds{{"鼓掌", "D:/s/a.mp3"}, {"大笑", "D:/s/b.mp3"}}));
    EXPECT_EQ(parsed.categories[1], (CategoryRecord{"游戏", {}}));
    // The line "鼓掌" alone is left out and said; the empty line is not worth a word.
    ASSERT_EQ(parsed.skipped.size(), 1u);
    EXPECT_EQ(parsed.skipped[0].excerpt, "鼓掌");
}

// Files that read with something left out or changed: what they read as, and what the next
// save writes.
const struct {
    const char* name;
    std::string bytes;
    std::size_t skipped;
    std::string saved;
} kNormalisedFiles[] = {
    {"stale count", "{流行-[3]\r\na←→1\r\nb←→2\r\nc←→3\r\nd←→4\r\ne←→5\r\n}\r\n", 0,
     "{流行-[5]\r\na←→1\r\nb←→2\r\nc←→3\r\nd←→4\r\ne←→5\r\n}\r\n"},
    {"count after a bracketed word", "{a-[x]-[9]\r\ns←→p\r\n}\r\n", 0, "{a-[x]-[1]\r\ns←→p\r\n}\r\n"},
    {"bracketed words that are no count", "{a-[x]-[y]\r\ns←→p\r\n}\r\n", 0, "{a-[x]-[y]\r\ns←→p\r\n}\r\n"},
    {"line without separator", "{t\r\n鼓掌\r\nx←→y\r\n}\r\n", 1, "{t\r\nx←→y\r\n}\r\n"},
    {"separator with nothing behind it", "{t\r\n鼓掌←→\r\n}\r\n", 1, "{t\r\n}\r\n"},
    {"sound with an empty path", "{t\r\n鼓掌←→←→x\r\n}\r\n", 1, "{t\r\n}\r\n"},
    {"no final line end", "{t\r\nx←→y\r\n}", 0, "{t\r\nx←→y\r\n}\r\n"},
    {"text outside the blocks", "head\r\n{t\r\n}\r\ntail", 2, "{t\r\n}\r\n"},
    {"last block without its brace", "{a\r\n}\r\n{b\r\nx←→y\r\n", 1, "{a\r\n}\r\n"},
    // A brace inside a path of an old file ends its block there; what follows is left out
    // instead of becoming a category of its own.
    {"brace in an old file's path", "{c\r\nn←→D:\\{x}\\a.mp3\r\n}\r\n{d\r\n}\r\n", 1,
     "{c\r\nn←→D:/\xFF(x\r\n}\r\n{d\r\n}\r\n"},
    // Files written before name paths with "\\" (or a mix); the save names them with "/".
    // 95 5C is "昞", whose trail byte is no separator.
    {"an old file's separators", "{t\r\na←→/home/u/sonivex\\mp3cf\\导师按键.mp3\r\nb←→D:\\\x95\x5C\\b.mp3\r\n}\r\n", 0,
     "{t\r\na←→/home/u/sonivex/mp3cf/导师按键.mp3\r\nb←→D:/\x95\x5C/b.mp3\r\n}\r\n"},
};

TEST(SoundBoardFile, DamagedOrOldFilesKeepTheirValidEntries) {
    for (const auto& file : kNormalisedFiles) {
        SCOPED_TRACE(file.name);
        const auto parsed = parseSoundBoard(file.bytes);
        EXPECT_EQ(parsed.skipped.size(), file.skipped);
        const auto saved = formatSoundBoard(parsed.categories);
        EXPECT_EQ(saved, file.saved);
        // The saved file reads back with nothing more left out, and saves to itself.
        const auto again = parseSoundBoard(*saved);
        EXPECT_TRUE(again.skipped.empty());
        EXPECT_EQ(formatSoundBoard(again.categories), saved);
    }
}

TEST(SoundBoardFile, AnyTextInTitlesNamesAndPathsSurvivesASave) {
    const std::vector<CategoryRecord> board{
        {"{x}", {{"a\r\nb", "/{x}/a.mp3"}, {"左←→右", "}"}}},
        {"\xFF", {{"\n", "\r"}}},
        {"", {}},
    };
    const auto parsed = parseSoundBoard(*formatSoundBoard(board));
    EXPECT_TRUE(parsed.skipped.empty());
    EXPECT_EQ(parsed.categories, board);
}

TEST(SoundBoardFile, EveryCutOfAFileKeepsTheBlocksBeforeTheCut) {
    const std::string file = kCanonicalFiles[3].bytes;
    const auto whole = parseSoundBoard(file).categories;
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
        const std::string_view prefix(file.data(), cut);
        const auto parsed = parseSoundBoard(prefix);
        // A block counts once its "}" is inside the cut, and then it is read whole.
        const std::size_t closed = [&] {
            std::size_t n = 0;
            for (const char c : prefix) n += c == '}';
            return n;
        }();
        ASSERT_EQ(parsed.categories.size(), closed) << "cut at " << cut;
        for (std::size_t i = 0; i < closed; ++i) EXPECT_EQ(parsed.categories[i], whole[i]) << "cut at " << cut;
    }
}

TEST(SoundBoardFile, BinaryAndHugeInputsReadInOnePassWithTheirValidBlocks) {
    const std::string valid = "{有效\r\n鼓掌←→/s/a.mp3\r\n}\r\n";
    std::mt19937 random(7);
    std::string noise(4 << 20, '\0');
    for (auto& b : noise) b = static_cast<char>(random() & 0xFF);
    for (auto& b : noise)
        if (b == '{' || b == '}') b = 'x';

    const struct {
        const char* name;
        std::string bytes;
        std::size_t validAt;  // the index of the valid category
    } inputs[] = {
        {"50 MB of opening braces without a close", valid + std::string(50 << 20, '{'), 0},
        {"50 MB of line ends inside a block", "{t\r\n" + std::string(50 << 20, '\n') + "\r\n}\r\n" + valid, 1},
        {"noise around a valid block", noise + valid + noise, 0},
        {"NUL bytes", std::string(1 << 20, '\0') + valid, 0},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        const auto parsed = parseSoundBoard(input.bytes);
        ASSERT_GT(parsed.categories.size(), input.validAt);
        EXPECT_EQ(parsed.categories[input.validAt], (CategoryRecord{"有效", {{"鼓掌", "/s/a.mp3"}}}));
        EXPECT_FALSE(parsed.skipped.empty());
        const auto again = parseSoundBoard(*formatSoundBoard(parsed.categories));
        EXPECT_EQ(again.categories, parsed.categories);
    }
}

TEST(SoundBoardFile, BoardsBeyondTheLimitsStopThereAndSaySo) {
    std::string many;
    for (std::size_t i = 0; i <= kMaxCategories; ++i) many += "{c\r\n}\r\n";
    auto parsed = parseSoundBoard(many);
    EXPECT_EQ(parsed.categories.size(), kMaxCategories);
    EXPECT_EQ(parsed.skipped.size(), 1u);

    std::string sounds = "{t\r\n";
    for (std::size_t i = 0; i <= kMaxSounds; ++i) sounds += "a←→b\r\n";
    parsed = parseSoundBoard(sounds + "}\r\n");
    ASSERT_EQ(parsed.categories.size(), 1u);
    EXPECT_EQ(parsed.categories[0].sounds.size(), kMaxSounds);
    EXPECT_EQ(parsed.skipped.size(), 1u);
}

TEST(SoundBoardFile, FilesAreReadAndReplacedWhole) {
    testutil::TempFolder folder;
    const std::string path = folder.path() + std::string(kSoundBoardFileName);
    EXPECT_TRUE(readSoundBoardFile(path).categories.empty());
    const std::vector<CategoryRecord> board{{"流行-[0]", {{"鼓掌", "/s/a.mp3"}}}};
    ASSERT_TRUE(writeSoundBoardFile(path, board));
    EXPECT_EQ(platform::readWholeFile(path), "{流行-[1]\r\n鼓掌←→/s/a.mp3\r\n}\r\n");
    EXPECT_EQ(readSoundBoardFile(path).categories[0].sounds, board[0].sounds);
    EXPECT_FALSE(writeSoundBoardFile(folder.path() + "/missing/datlieb1.dll", board));
}

}  // namespace
}  // namespace sonivex
