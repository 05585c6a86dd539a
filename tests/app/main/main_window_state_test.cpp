
/*
 * Exercises loading and saving of the sound board, its categories, the online result list and the
 * option switches against real files in a temporary folder. Each test puts text files into the run
 * directory, calls the program's load functions, then reads the global list elements back or
 * compares the saved bytes. The elements are shared through globals(), so the fixture creates them
 * before each test and frees them afterwards. Where both are called, loadSoundBoard() comes before
 * installDefaultSounds(), which works on what was loaded. The switch tests build on the same
 * fixture and add the nine option switches to its window.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <set>
#include <string>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "app/core/SettingsFile.h"
#include "app/board/BoardLoad.h"
#include "app/online/ResultRows.h"
#include "app/main/MainWindowState.h"
#include "app/board/BackgroundSave.h"
#include "app/board/ListFiles.h"
#include "base/FileUtils.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/temp_folder.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostDesktop.h"

namespace sonivex::testing {
namespace {

// The elements the lists live in, on a host of their own, with the run directory and the
// settings file in a fresh folder.
class ListsScene : public HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        initUiLibrary();
        initGlobals();
        // The look is global state, so it is reset here; the result rows are later compared with
        // its font and skin colour.
        appLook() = AppLook{};
        platform::setRunDirectoryForTesting(run.path());
        // This path is joined with a backslash while path() uses a slash. Both spellings must
        // reach the same file, because the tests write and read qvdat.dll through path() and the
        // program goes by this setting.
        startupConfig().settingsPath = run.path() + "\\qvdat.dll";
        AppGlobals& g = globals();
        HostCreateArgs frame;
        frame.x = 50, frame.y = 50, frame.width = 650, frame.height = 520;
        frame.layered = 0;
        window = g.mainFrame.create(frame);
        ASSERT_TRUE(window);
        ListModeArgs board;
        board.width = 570, board.height = 406;
        g.soundLists[0].createListMode(window, board);
        ReportModeArgs results;
        results.width = 560, results.height = 356;
        g.soundLists[1].createReportMode(window, results);
        // Column 1 is not among these four: the result test reads columns 1 to 5, with the
        // progress bar in column 4 and the buttons in column 5.
        for (const int width : {300, 0, 105, 110}) {
            ColumnArgs column;
            column.width = width;
            g.soundLists[1].insertColumn(column);
        }
        ReportModeArgs categories;
        categories.width = 140, categories.height = 423;
        g.soundLists[2].createReportMode(window, categories);
        // This list is the store: it holds the sounds of every category at once, while
        // soundLists[0] shows those of the current one. It stays hidden, as the tests only read
        // its contents.
        g.soundGroupList.create(window, GroupListCreateArgs{});
        g.soundGroupList.visible(0);
    }
    // The globals go first, while the desktop and the UI library their elements were created on
    // still exist. The run directory is cleared so that no later test inherits this test's folder.
    void TearDown() override {
        freeGlobals();
        platform::setRunDirectoryForTesting("");
        HostDesktop::TearDown();
        freeUiLibrary();
    }

    std::string path(const std::string& name) const { return run.path() + "/" + name; }
    // A failed ASSERT here leaves only this helper, not the calling test, which runs on with the
    // failure recorded.
    void putFile(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::writeWholeFile(path(name), bytes));
    }
    std::string fileBytes(const std::string& name) const { return platform::readWholeFile(path(name)).value_or("<none>"); }
    // Built-in sound files (their content does not matter here).
    void putBuiltInSounds(const std::vector<std::string>& names) {
        ASSERT_TRUE(platform::createFolders(run.path() + "\\mp3cf"));
        for (const auto& name : names) putFile("mp3cf/" + name, "ID3");
    }
    // Rows count from 1. Column 1 is the text on the tile, column 2 the item's data (the full
    // name), and any other value gives the tip (the sound's path).
    std::vector<std::string> boardTexts(int column) const {
        const ListViewElement& board = globals().soundLists[0];
        std::vector<std::string> texts;
        for (int row = 1; row <= board.getItemCount(); ++row) {
            const ListViewItem* item = board.item(row);
            texts.push_back(column == 1 ? board.getCellText(row) : column == 2 ? item->data : item->tip);
        }
        return texts;
    }
    std::vector<std::string> storeTexts(int group) const {
        std::vector<std::string> texts;
        for (int item = 1; item <= globals().soundGroupList.getItemCount(group); ++item)
            texts.push_back(globals().soundGroupList.getText(group, item));
        return texts;
    }

    testutil::TempFolder run;
    platform::Hwnd window;
};

using Texts = std::vector<std::string>;

TEST_F(ListsScene, FirstRunInstallsTheBuiltInSoundsAndPresetsTheMiniSlots) {
    putBuiltInSounds({"欢呼掌声.mp3", "图标qvmp3.mp3", "五个汉字呀.mp3", "说明.txt"});
    // A folder whose name matches *.mp3 must not be taken for a sound.
    ASSERT_TRUE(platform::createFolder(run.path() + "/mp3cf/folder.mp3"));
    std::vector<std::string> listed;
    listFiles(run.path() + "/mp3cf/", "*.mp3", listed, true);

    loadSoundBoard();
    installDefaultSounds();

    // The file system's order, without the program's own file, but for the sounds the
    // program ships (欢呼掌声 is one of them), which come first.
    std::stable_partition(listed.begin(), listed.end(),
                          [](const std::string& file) { return file.find("欢呼") != std::string::npos; });
    Texts names, paths;
    for (const auto& file : listed) {
        if (file.find("qvmp") != std::string::npos) continue;
        names.push_back(file.find("欢呼") != std::string::npos ? "欢呼掌声" : "五个汉字呀");
        paths.push_back(file);
    }
    // Two names remain of five entries: the text file and the folder are not listed, and the qvmp
    // file is skipped above.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(boardTexts(2), names);
    EXPECT_EQ(boardTexts(3), paths);
    // A tile shows at most four characters of these names: 五个汉字呀 has five and loses its last,
    // while 欢呼掌声 has exactly four and stays whole.
    Texts shown;
    for (const auto& name : names) shown.push_back(name == "五个汉字呀" ? "五个汉字" : name);
    EXPECT_EQ(boardTexts(1), shown);
    // A store without categories gets the default one, so the sounds are kept.
    EXPECT_EQ(globals().soundGroupList.getGroupCount(), 1);
    EXPECT_EQ(globals().soundGroupList.groupCaption(1), "默认音效(2)");
    EXPECT_EQ(storeTexts(1), names);

    const SettingsFile settings(startupConfig().settingsPath);
    // The folder lacks most of the shipped sounds, as after a copy cut short: a later start
    // puts them in once they are there.
    EXPECT_EQ(settings.read(settings::kFirstRunMark), settings::kFirstRunShort);
    // All six slots are preset by name, although only 欢呼掌声.mp3 is in the folder. Slots count from
    // 1, the array from 0.
    const char* presets[] = {"导师按键.mp3", "动感循环.mp3", "多人大笑.mp3", "非诚勿扰.mp3", "搞笑铃声.mp3", "欢呼掌声.mp3"};
    for (int slot = 1; slot <= 6; ++slot)
        EXPECT_EQ(settings.readMiniSlot(slot), run.path() + "/mp3cf/" + presets[slot - 1]) << slot;
}

TEST_F(ListsScene, FirstRunAgainKeepsTheUsersOwnSoundsOfTheDefaultCategory) {
    putBuiltInSounds({"鼓掌.mp3"});
    // A category file of an earlier version names the built-in sound with "\\".
    const std::string builtIn = run.path() + "\\mp3cf\\鼓掌.mp3";
    // The built-in sound is already listed here, with backslashes and a hotkey mark. It must be
    // recognised as the same sound, or 鼓掌 would appear twice and the caption would count 3 instead
    // of 2.
    putFile("datlieb1.dll", "{默认音效(2)\r\n我的←→/m/我的.mp3\r\n鼓掌【快捷键F2】←→" + builtIn + "\r\n}\r\n{游戏\r\n}\r\n");

    loadSoundBoard();
    installDefaultSounds();

    EXPECT_EQ(storeTexts(1), (Texts{"鼓掌", "我的"}));
    EXPECT_EQ(globals().soundGroupList.groupCaption(1), "默认音效(2)");
    EXPECT_EQ(globals().soundGroupList.groupCaption(2), "游戏");
}

TEST_F(ListsScene, LaterStartShowsTheCurrentCategoryAndWritesNoSetting) {
    // This sound would be there to install, yet category 1 must still hold just a, b and c
    // afterwards.
    putBuiltInSounds({"鼓掌.mp3"});
    // The caption claims 9 sounds but three follow, so the expected 3 can only come from counting
    // the store. The board, showing category 2, has one row.
    putFile("datlieb1.dll", "{默认音效(9)\r\na←→1.mp3\r\nb←→2.mp3\r\nc←→3.mp3\r\n}\r\n{游戏\r\n枪声←→/g/枪声.mp3\r\n}\r\n");
    putFile("qvdat.dll", "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n");

    loadSoundBoard();
    installDefaultSounds();

    EXPECT_EQ(boardTexts(2), (Texts{"枪声"}));
    EXPECT_EQ(boardTexts(3), (Texts{"/g/枪声.mp3"}));
    // Category 1 keeps its sounds, and its caption counts them, not the board's rows.
    EXPECT_EQ(storeTexts(1), (Texts{"a", "b", "c"}));
    EXPECT_EQ(globals().soundGroupList.groupCaption(1), "默认音效(3)");
    EXPECT_EQ(fileBytes("qvdat.dll"), "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n");
}

TEST_F(ListsScene, CategoryFileRoundTripsThroughTheStore) {
    // Inside a name or path, \xFF< stands for the separator ←→, and \xFF( and \xFF) stand for the
    // braces that delimit a category. The last category is empty and must survive as well.
    const std::string file =
        "{默认音效(2)\r\n鼓掌←→/s/a.mp3\r\n大笑【快捷键Ctrl + A】←→/s/b.mp3\r\n}\r\n"
        "{流行-[1]\r\n左\xFF<右←→/m/\xFF(x\xFF)/a.mp3\r\n}\r\n{空\r\n}\r\n";
    putFile("datlieb1.dll", file);
    loadSoundBoard();
    ASSERT_EQ(globals().soundGroupList.getGroupCount(), 3);
    EXPECT_EQ(globals().soundGroupList.getText(2, 1), "左←→右");
    EXPECT_EQ(globals().soundGroupList.getItemData(2, 1), "/m/{x}/a.mp3");
    // With the old file gone, the bytes compared below can only come from the save.
    ASSERT_TRUE(platform::deleteFile(path("datlieb1.dll")));
    ASSERT_TRUE(saveCategories());
    EXPECT_EQ(fileBytes("datlieb1.dll"), file);
}

TEST_F(ListsScene, DamagedCategoryFileLoadsWhatItCanAndIsKeptBesideItself) {
    // Three kinds of damage: stray bytes before the first brace, a line without a separator (鼓掌),
    // and a last category that is never closed. Only category 好 with sound a is complete; b is
    // dropped along with its category.
    const std::string damaged = "\x01\x02junk{好\r\n鼓掌\r\na←→1.mp3\r\n}\r\n{断\r\nb←→2.mp3";
    putFile("datlieb1.dll", damaged);
    loadSoundBoard();
    ASSERT_EQ(globals().soundGroupList.getGroupCount(), 1);
    EXPECT_EQ(storeTexts(1), (Texts{"a"}));
    EXPECT_EQ(fileBytes("datlieb1.dll.bak"), damaged);
    ASSERT_TRUE(saveCategories());
    EXPECT_EQ(fileBytes("datlieb1.dll"), "{好\r\na←→1.mp3\r\n}\r\n");
    // Saving rewrites the main file without the lost parts but must leave the backup of the
    // damaged bytes alone.
    EXPECT_EQ(fileBytes("datlieb1.dll.bak"), damaged);
}

TEST_F(ListsScene, ResultListRowsGetTheirTextsIconProgressAndButtons) {
    // The blank second line still takes up a row, so the line numbered 3 lands in row 3.
    const std::string file = "1←→掌声雷动←→http://example.org/a.mp3←→\r\n\r\n3←→左\xFF<右←→u←→\r\n";
    putFile("datlieb2.dll", file);
    loadResultList();
    const ListViewElement& list = globals().soundLists[1];
    ASSERT_EQ(list.getItemCount(), 3);
    const struct {
        int row;
        const char* cells[3];
        bool icon;
    } rows[] = {
        {1, {"1", "掌声雷动", "http://example.org/a.mp3"}, true},
        {2, {"", "", ""}, false},
        {3, {"3", "左←→右", "u"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        for (int column = 1; column <= 3; ++column) EXPECT_EQ(list.getCellText(row.row, column), row.cells[column - 1]);
        // An icon is expected only if the asset is present, so the check also holds where
        // result_icon.png has no bytes.
        EXPECT_EQ(!list.getCellIcon(row.row, 2).empty(), row.icon && !appAssetBytes("result_icon.png").empty());
        const ListViewItem* item = list.item(row.row);
        EXPECT_EQ(item->fontSize, 14);
        EXPECT_EQ(item->fontName, appLook().uiFontName);
        const ListViewCell& progress = item->cells[4 - 2];  // cells[k] is column k + 2
        EXPECT_EQ(progress.progress.barWidth, 90);
        EXPECT_EQ(progress.progress.barHeight, 15);
        EXPECT_EQ(progress.progress.barColour, static_cast<std::int32_t>(appLook().skinColour.value));
        EXPECT_EQ(progress.progress.barAlpha, 255);
        // Without the button picture only the button checks are skipped; the text, font and
        // progress checks above have already run for this row.
        if (appAssetBytes("play_button.png").empty()) continue;
        const ListViewCell& buttonCell = item->cells[5 - 2];
        const auto& buttons = buttonCell.buttons;
        ASSERT_EQ(buttons.size(), 3u);
        const char* texts[] = {"播放", "修改", "收藏"};
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(buttons[b].text, texts[b]);
            EXPECT_EQ(buttons[b].kind, 2);
            EXPECT_EQ(buttons[b].width, 20);
            EXPECT_EQ(buttons[b].pressedImage, buttons[b].normalImage);
            // The buttons start at 5, 30 and 55. Each is 20 wide, which leaves gaps of 5 and ends
            // the last at 75, inside the column's 110.
            EXPECT_EQ(buttonCell.buttonOffsets[b], (ValuePair{5 + 25 * b, 14}));
        }
    }
    // Saved again: the rows as they were, the empty one with its three empty cells.
    ASSERT_TRUE(saveResultList());
    EXPECT_EQ(fileBytes("datlieb2.dll"), "1←→掌声雷动←→http://example.org/a.mp3←→\r\n←→←→←→\r\n3←→左\xFF<右←→u←→\r\n");
}

TEST_F(ListsScene, EmptyResultListIsSavedAsAnEmptyFile) {
    putFile("datlieb2.dll", "old");
    ASSERT_TRUE(saveResultList());
    EXPECT_EQ(fileBytes("datlieb2.dll"), "");
}

}  // namespace
}  // namespace sonivex::testing

namespace sonivex::testing {
namespace {

// The option switches of the settings page, on the lists' host.
class SwitchesScene : public ListsScene {
protected:
    // The base set-up must run first, because the switches are created on its window.
    void SetUp() override {
        ListsScene::SetUp();
        for (int i = 1; i <= 9; ++i) {
            SwitchMarkImageArgs args;
            args.place.left = 10, args.place.top = 20 * i;
            globals().optionSwitches[static_cast<std::size_t>(i)].createDefault(window, args);
        }
    }
    // Character i - 1 of the result is switch i, '1' for on, so one comparison covers all nine.
    static std::string states() {
        std::string on;
        for (int i = 1; i <= 9; ++i) on += globals().optionSwitches[static_cast<std::size_t>(i)].checked() ? '1' : '0';
        return on;
    }
};

// Each setting accepts exactly one of the words shi, yes or zhen, in lower case. The third row
// gives seven settings a wrong word or wrong case and omits the other two, and every switch must
// end up off.
TEST_F(SwitchesScene, EachSwitchIsOnOnlyForItsOwnWordAndNothingIsWritten) {
    const struct {
        const char* name;
        std::string settings;
        const char* states;  // switches 1 to 9
        int topmost;
    } rows[] = {
        {"all off", "", "000000000", 0},
        {"every on word",
         "[rejian]\r\nqiyong=shi\r\n[chuangkou]\r\njiyi=yes\r\nkaobianyinchan=zhen\r\nzuiqian=zhen\r\nzzhijieguanbi=zhen\r\n"
         "[fenlei]\r\nzhankai=yes\r\n[dangqian]\r\nshihoubaocun=shi\r\n[gxts]\r\nzhi=zhen\r\n[kaiji]\r\nqidong=shi\r\n",
         "111111111", 1},
        {"words of another pair or case",
         "[rejian]\r\nqiyong=zhen\r\n[chuangkou]\r\njiyi=YES\r\nkaobianyinchan=shi\r\nzuiqian=Zhen\r\nzzhijieguanbi=yes\r\n"
         "[gxts]\r\nzhi=shi\r\n[kaiji]\r\nqidong=yes\r\n",
         "000000000", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Switch 7 starts on and the others off, so the load has to work both ways: the all-off
        // rows need it to clear 7, and the row of on words needs it to set the other eight.
        for (int i = 1; i <= 9; ++i) globals().optionSwitches[static_cast<std::size_t>(i)].checked(i == 7 ? 1 : 0);
        // Cleared for each row, since the second row leaves the frame topmost and the third
        // expects 0.
        globals().mainFrame.setTopmost(0);
        const std::string settings = "[shifou]\r\nshouci=2016\r\n" + row.settings;
        putFile("qvdat.dll", settings);
        loadMainWindowState();
        EXPECT_EQ(states(), row.states);
        // Called without an argument, setTopmost() returns the current state.
        EXPECT_EQ(globals().mainFrame.setTopmost(), row.topmost);
        EXPECT_EQ(fileBytes("qvdat.dll"), settings) << "the restore writes nothing";
    }
}

}  // namespace
}  // namespace sonivex::testing
