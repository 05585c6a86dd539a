/*
 * Checks the open dialog, folder listings, text sorting and small memory and word helpers, using
 * temporary folders and a scripted dialog. The dialog fixture registers its own provider before
 * each test; openFilesDialog() reaches it, and it stores the request and returns the paths the
 * test has put in. The listing fixture fills a folder with names that should and should not match.
 */
#include "base/FileUtils.h"

#include "platform/kernel/folders.h"
#include "platform/shell/dialogs.h"
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/kernel/temp_folder.h"

namespace sonivex {
namespace {

// Answers the open dialog with fixed paths; may change the current directory as a real
// dialog can.
class InjectedDialog : public platform::DialogProvider {
public:
    std::vector<std::string> answer;
    std::string changeDirectoryTo;
    // Holds the request of the latest call, so it has to be read before the next one overwrites
    // it.
    platform::OpenFileRequest seen;

    std::vector<std::string> openFiles(const platform::OpenFileRequest& r) override {
        seen = r;
        if (!changeDirectoryTo.empty()) platform::setCurrentDirectory(changeDirectoryTo);
        return answer;
    }
    std::optional<std::string> saveFile(const platform::SaveFileRequest&) override { return std::nullopt; }
    std::optional<platform::ColorRef> chooseColour(const platform::ColourRequest&) override { return std::nullopt; }
    std::optional<std::string> browseFolder(const platform::FolderRequest&) override { return std::nullopt; }
};

class OpenDialogTest : public ::testing::Test {
protected:
    InjectedDialog dialog;
    void SetUp() override { platform::setDialogProvider(&dialog); }
    // The provider is registered as a bare pointer to a fixture member, so it must be withdrawn
    // before the fixture is destroyed. GoogleTest runs TearDown() even after a failed assertion.
    void TearDown() override { platform::setDialogProvider(nullptr); }
};

TEST_F(OpenDialogTest, SelectionBecomesFullPathsJoinedByCrLf) {
    struct Case {
        const char* label;
        std::vector<std::string> answer;
        std::string result;
    };
    // A single path comes back as it is, while several are rebuilt from folder, separator and
    // name, which is where "/" comes from. The character 昞 is 95 5C in GBK: a check of the last
    // byte alone would take 5C for a backslash and yield "C:\昞a.mp3".
    const Case cases[] = {
        {"cancelled", {}, ""},
        {"one file, no trailing line end", {"C:\\snd\\a.mp3"}, "C:\\snd\\a.mp3"},
        {"three files", {"C:\\snd\\a.mp3", "C:\\snd\\b.mp3", "C:\\snd\\c.wav"},
         "C:\\snd/a.mp3\r\nC:\\snd/b.mp3\r\nC:\\snd/c.wav"},
        {"drive root gets no second separator", {"D:\\a.mp3", "D:\\b.mp3"}, "D:\\a.mp3\r\nD:\\b.mp3"},
        {"folder ending in trail byte 5C gets its separator", {"C:\\昞\\a.mp3", "C:\\昞\\b.mp3"},
         "C:\\昞/a.mp3\r\nC:\\昞/b.mp3"},
        {"linux folder", {"/home/u/音效/a.mp3", "/home/u/音效/b.mp3"}, "/home/u/音效/a.mp3\r\n/home/u/音效/b.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialog.answer = c.answer;
        EXPECT_EQ(openFilesDialog(platform::Hwnd(), "添加音效", "音效|*.mp3;*.wav"), c.result);
    }
    EXPECT_TRUE(dialog.seen.multiSelect);
    EXPECT_EQ(dialog.seen.title, "添加音效");
    EXPECT_EQ(dialog.seen.filters, (std::vector<platform::FileFilter>{{"音效", "*.mp3;*.wav"}}));
}

TEST_F(OpenDialogTest, CurrentDirectoryIsRestoredUnlessKept) {
    testutil::TempFolder dir;
    const std::string before = platform::currentDirectory();
    dialog.answer = {dir.path() + "\\a.mp3"};
    dialog.changeDirectoryTo = dir.path();
    // The last argument is false, so the directory change made by the dialog is undone. With true,
    // the second call leaves the process in the temporary folder.
    openFilesDialog(platform::Hwnd(), "t", "", std::nullopt, false);
    EXPECT_EQ(platform::currentDirectory(), before);
    EXPECT_EQ(dialog.seen.initialFolder, before);  // no folder given: the current directory
    openFilesDialog(platform::Hwnd(), "t", "", std::string("C:\\start"), true);
    EXPECT_EQ(platform::currentDirectory(), dir.path());
    EXPECT_EQ(dialog.seen.initialFolder, "C:\\start");
    // The current directory belongs to the whole process, so later tests would otherwise inherit
    // the temporary folder.
    platform::setCurrentDirectory(before);
}

class ListFilesTest : public ::testing::Test {
protected:
    testutil::TempFolder dir;
    void SetUp() override {
        // "c.mp3a" must not match "*.mp3" by its beginning, while "qvmp.MP3" must match despite
        // its case.
        for (const char* name : {"b.mp3", "a.mp3", "c.mp3a", "d.wav", "qvmp.MP3"}) std::ofstream(dir / name) << "x";
        std::filesystem::create_directory(dir / "sub.mp3");
        std::ofstream(dir / "\xF0\x9F\x8E\xB5.mp3") << "x";  // no GBK form
    }
};

TEST_F(ListFilesTest, ExactExtensionFilesOnly) {
    // The old entry shows that the list is replaced, not extended. Of the seven entries in the
    // folder three qualify: the directory "sub.mp3" and the name without a GBK form are left out.
    std::vector<std::string> out = {"stale"};
    EXPECT_EQ(listFiles(dir.path(), "*.mp3", out, false, true), 3);
    EXPECT_EQ(out, (std::vector<std::string>{"a.mp3", "b.mp3", "qvmp.MP3"}));
    // A folder that already ends in a separator is joined as it stands; without one "/" is added,
    // as in the .wav result below.
    EXPECT_EQ(listFiles(dir.path() + "\\", "*.mp3", out, true, true), 3);
    EXPECT_EQ(out.front(), dir.path() + "\\a.mp3");
    EXPECT_EQ(listFiles(dir.path(), "*.wav", out, true), 1);
    EXPECT_EQ(out, std::vector<std::string>{dir.path() + "/d.wav"});
    EXPECT_EQ(listFiles(dir / "missing", "*.mp3", out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(SortTexts, LocaleOrderStableAndDescending) {
    std::vector<std::string> list = {"a", "c", "b"};
    sortTexts(list, true);
    EXPECT_EQ(list, (std::vector<std::string>{"c", "b", "a"}));
    // By byte value "B" (42 hex) would come before "a" (61 hex), so the expected order needs a
    // comparison by letter.
    list = {"b.mp3", "B.mp3", "a.mp3", "博", "阿"};
    sortTexts(list);
    EXPECT_EQ(list, (std::vector<std::string>{"a.mp3", "b.mp3", "B.mp3", "阿", "博"}));
    list = {"B", "b", "A"};
    sortTexts(list, false, false);  // upper-case copies compare equal: "B" stays before "b"
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B", "b"}));
    list.clear();
    sortTexts(list);
    EXPECT_TRUE(list.empty());
}

TEST(FileHelpers, ShowInExplorerAndExists) {
    testutil::TempFolder dir;
    std::ofstream(dir / "s.mp3") << "x";
    platform::trace::Scope scope;
    EXPECT_TRUE(fileExists(dir.path() + "\\s.mp3"));
    EXPECT_FALSE(fileExists(dir.path() + "\\t.mp3"));
    EXPECT_TRUE(showFileInExplorer(dir.path() + "\\s.mp3"));
    EXPECT_FALSE(showFileInExplorer(dir.path() + "\\t.mp3"));
    // One entry for two calls: the missing file is refused without a request to show it.
    EXPECT_EQ(platform::trace::texts(platform::trace::kShowInFolder),
              std::vector<std::string>{dir.path() + "\\s.mp3"});
}

TEST(MemoryHelpers, PointersAndWords) {
    EXPECT_EQ(bytesDataPointer(""), 0);
    const std::string text = "abc";
    // The address is that of the caller's own storage, not of a copy, so it is valid only while
    // that string lives unchanged.
    EXPECT_EQ(textDataPointer(text), reinterpret_cast<std::intptr_t>(text.data()));
    EXPECT_EQ(wideDataPointer(text), reinterpret_cast<std::intptr_t>(text.data()));
    std::string copy = "old";
    copyText(text, copy);
    EXPECT_EQ(copy, "abc");
    // 20 * 65536 + 16 = 1310736. With their default arguments bitAnd() takes the low word and
    // shiftRight() the high word with its sign, so -65536 becomes -1.
    const std::int32_t packed = (20 << 16) | 16;
    EXPECT_EQ(bitAnd(packed), 16);
    EXPECT_EQ(shiftRight(packed), 20);
    EXPECT_EQ(shiftRight(-65536), -1);
    // The result wraps round the 32-bit range, where a plain signed subtraction would be undefined
    // behaviour.
    EXPECT_EQ(subtractNumbers(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(makeIntPair(3, 4), (IntPair{3, 4}));
}

}  // namespace
}  // namespace sonivex
