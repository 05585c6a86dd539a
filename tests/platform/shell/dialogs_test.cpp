#include "platform/shell/dialogs.h"

#include "platform/trace.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Answers every dialog from fixed values and keeps the last open request.
class ScriptedDialogs : public DialogProvider {
public:
    std::vector<std::string> files;
    std::optional<std::string> folder;
    std::optional<ColorRef> colour;
    OpenFileRequest lastOpen;

    std::vector<std::string> openFiles(const OpenFileRequest& r) override {
        lastOpen = r;
        return files;
    }
    std::optional<std::string> saveFile(const SaveFileRequest& r) override { return r.initialFolder + "\\" + r.fileName; }
    std::optional<ColorRef> chooseColour(const ColourRequest&) override { return colour; }
    std::optional<std::string> browseFolder(const FolderRequest&) override { return folder; }
};

class DialogsTest : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    void SetUp() override { setDialogProvider(&dialogs); }
    void TearDown() override { setDialogProvider(nullptr); }
    std::optional<std::string> open(bool multi, std::size_t buffer = 98192) {
        OpenFileRequest r;
        r.multiSelect = multi;
        return GetOpenFileName(r, buffer);
    }
};

TEST_F(DialogsTest, OpenFileBufferHasTheExplorerLayout) {
    struct Case {
        const char* label;
        std::vector<std::string> answer;
        std::optional<std::string> buffer;
    };
    const Case cases[] = {
        {"cancelled", {}, std::nullopt},
        {"one file", {"C:\\snd\\a.mp3"}, "C:\\snd\\a.mp3"},
        {"three files", {"C:\\snd\\a.mp3", "C:\\snd\\b.mp3", "C:\\snd\\c.wav"},
         std::string("C:\\snd\0a.mp3\0b.mp3\0c.wav", 24)},
        {"drive root keeps its separator", {"D:\\a.mp3", "D:\\b.mp3"}, std::string("D:\\\0a.mp3\0b.mp3", 15)},
        {"linux root", {"/a.mp3", "/b.mp3"}, std::string("/\0a.mp3\0b.mp3", 13)},
        {"trail byte 5C folder", {"C:\\昞\\a.mp3", "C:\\昞\\b.mp3"}, std::string("C:\\昞\0a.mp3\0b.mp3", 17)},
        {"two folders cannot be one answer", {"C:\\x\\a.mp3", "C:\\y\\b.mp3"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs.files = c.answer;
        EXPECT_EQ(open(true), c.buffer);
    }
}

TEST_F(DialogsTest, SingleSelectAndBufferLimit) {
    dialogs.files = {"C:\\a.mp3", "C:\\b.mp3"};
    EXPECT_EQ(open(false), "C:\\a.mp3");
    EXPECT_EQ(open(false, 10), "C:\\a.mp3");  // 8 bytes and two zero bytes fit
    EXPECT_EQ(open(false, 9), std::nullopt);  // too long for the buffer: a dialog error
}

TEST_F(DialogsTest, RequestsAndAnswersAreTraced) {
    trace::Scope scope;
    dialogs.files = {"C:\\a.mp3"};
    dialogs.colour = RGB(1, 2, 3);
    OpenFileRequest r;
    r.title = "添加音效";
    GetOpenFileName(r, 98192);
    EXPECT_EQ(ChooseColor({Hwnd(), RGB(9, 9, 9)}), RGB(1, 2, 3));
    EXPECT_EQ(browseForFolder({Hwnd(), "t", ""}), std::nullopt);
    EXPECT_EQ(GetSaveFileName({Hwnd(), "s", {}, "C:\\d", "x.txt"}), "C:\\d\\x.txt");
    const std::vector<std::string> requests = {"open-file\t添加音效", "colour\t592137", "folder\tt", "save-file\ts"};
    const std::vector<std::string> answers = {"C:\\a.mp3", "197121", "", "C:\\d\\x.txt"};
    EXPECT_EQ(trace::texts(trace::kDialogRequest), requests);
    EXPECT_EQ(trace::texts(trace::kDialogAnswer), answers);
}

TEST(Dialogs, ZenityIsNeverRunWhileRecording) {
    trace::Scope scope;
    OpenFileRequest r;
    r.multiSelect = true;
    EXPECT_EQ(GetOpenFileName(r, 98192), std::nullopt);
    EXPECT_EQ(ChooseColor({}), std::nullopt);
    EXPECT_EQ(trace::texts(trace::kDialogRequest).size(), 2u);
}

TEST(Dialogs, FilterTextAndColourAnswers) {
    const std::vector<FileFilter> filters = {{"音效文件", "*.mp3;*.wav"}, {"全部", "*.*"}};
    EXPECT_EQ(parseFilterText("音效文件|*.mp3;*.wav|全部|*.*"), filters);
    EXPECT_EQ(parseFilterText("音效文件|*.mp3;*.wav|全部|*.*|"), filters);
    EXPECT_EQ(parseFilterText("only a description"), std::vector<FileFilter>{});
    EXPECT_EQ(parseFilterText(""), std::vector<FileFilter>{});
    EXPECT_EQ(parseZenityColour("rgb(255,88,69)\n"), RGB(255, 88, 69));
    EXPECT_EQ(parseZenityColour("rgba(1,2,3,0.5)"), RGB(1, 2, 3));
    EXPECT_EQ(parseZenityColour("#f25845"), RGB(0xF2, 0x58, 0x45));
    EXPECT_EQ(parseZenityColour("#ffff00000000"), RGB(255, 0, 0));
    EXPECT_EQ(parseZenityColour("rgb(300,0,0)"), std::nullopt);
    EXPECT_EQ(parseZenityColour("garbage"), std::nullopt);
}

}  // namespace
}  // namespace platform
