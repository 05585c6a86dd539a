// The exported list file: the bytes written for a board, the lines an import takes and
// skips, the names an export gives back whole, and the ending of the written file.
#include "app/board/SoundListExport.h"
#include "app/board/SoundTiles.h"
#include "app/board/SoundStore.h"

#include <gtest/gtest.h>

#include <vector>


namespace sonivex {
namespace {

// Pins the exported list format from both sides: the writer's exact bytes, the reader's rule for
// accepting a line, the round trip between the two, and the file name rule. The tests call the
// functions on in-memory values, so no board or file is needed.
TEST(SoundListExportTest, ExportBytesAreThreeFieldsEachClosedBySeparatorThenCrLf) {
    const std::vector<ExportedSound> sounds = {
        {"掌声", "掌声", "C:\\音效\\掌声.mp3"},
        {"欢呼掌声", "欢呼掌声【快捷键Ctrl + F1】", "/home/u/欢呼掌声.wav"},
    };
    const std::string expected =
        "掌声\xA1\xFB\xA1\xFA掌声\xA1\xFB\xA1\xFA" "C:\\音效\\掌声.mp3\xA1\xFB\xA1\xFA\r\n"
        "欢呼掌声\xA1\xFB\xA1\xFA欢呼掌声【快捷键Ctrl + F1】\xA1\xFB\xA1\xFA/home/u/欢呼掌声.wav\xA1\xFB\xA1\xFA\r\n";
    EXPECT_EQ(soundListExportText(sounds), expected);
    EXPECT_EQ(soundListExportText({}), "") << "an empty board gives an empty file";
    EXPECT_EQ(soundListExportText({{"", "", ""}}), "←→←→←→\r\n");
}

TEST(SoundListExportTest, OnlyLinesOfExactlyThreeFieldsAreTaken) {
    // A closing separator is optional and adds no fourth field. With a bare LF the text stays one
    // line of six fields, the fourth being "\nd", so nothing is taken from it.
    const struct {
        const char* name;
        const char* text;
        std::vector<ExportedSound> sounds;
    } files[] = {
        {"exported line", "a←→b←→c←→\r\n", {{"a", "b", "c"}}},
        {"no closing separator", "a←→b←→c", {{"a", "b", "c"}}},
        {"two fields", "a←→b←→\r\n", {}},
        {"two fields without closing", "a←→b", {}},
        {"four fields", "a←→b←→c←→d\r\n", {}},
        {"four fields closed", "a←→b←→c←→d←→\r\n", {}},
        {"no separator", "abc\r\n", {}},
        {"empty lines between", "\r\n\r\na←→b←→c←→\r\n\r\nx←→y←→z←→", {{"a", "b", "c"}, {"x", "y", "z"}}},
        {"empty fields count", "←→←→←→\r\n", {{"", "", ""}}},
        {"bare LF is not a line end", "a←→b←→c←→\nd←→e←→f←→", {}},
        {"long tile text as written", "自定义的长名字←→自定义的长名字←→p←→", {{"自定义的长名字", "自定义的长名字", "p"}}},
        {"empty file", "", {}},
    };
    for (const auto& file : files) EXPECT_EQ(readSoundListExport(file.text), file.sounds) << file.name;
}

// Display texts with a hotkey tag naming ".", "/", "\" or ":" and paths with every kind of
// separator come back as they were exported.
TEST(SoundListExportTest, AnExportedBoardImportsBackToTheSameNames) {
    std::vector<ExportedSound> board;
    for (const char* key : {".", "/", "\\", ":", "F1", "Shift + ."}) {
        const std::string name = "掌声" + hotkeyTag(std::string("Ctrl + ") + key);
        board.push_back({"掌声", name, "D:\\a.b\\掌声.mp3"});
    }
    board.push_back({"v1.2", "v1.2 混音", "/tmp/x:y/v1.2 混音.wav"});
    // The empty path makes the line end in two separators. Only the last one closes the line;
    // dropping both would leave two fields and lose the sound.
    board.push_back({"备份", "备份", ""});
    EXPECT_EQ(readSoundListExport(soundListExportText(board)), board);
}

TEST(SoundListExportTest, DllIsAppendedOnlyWhenTheNameDoesNotEndInIt) {
    // The ending is matched without regard to case and needs its dot, so "dll" alone gets one.
    // Another extension is kept, not replaced.
    const struct {
        const char* chosen;
        const char* written;
    } names[] = {
        {"/home/u/桌面/备份", "/home/u/桌面/备份.dll"},
        {"/home/u/桌面/备份.dll", "/home/u/桌面/备份.dll"},
        {"/home/u/桌面/备份.DLL", "/home/u/桌面/备份.DLL"},
        {"/home/u/桌面/备份.txt", "/home/u/桌面/备份.txt.dll"},
        {"/home/u/dll", "/home/u/dll.dll"},
        {".dll", ".dll"},
    };
    for (const auto& row : names) EXPECT_EQ(exportFilePath(row.chosen), row.written) << row.chosen;
}

}  // namespace
}  // namespace sonivex
