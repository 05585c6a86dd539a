// The commands of the sound board's menus on the whole main window: what each leaves in the
// store, on the board (soundList) and in the category titles (categoryList), with the file
// dialogs answered by the test and the questions answered by clicking their buttons.
#include "app/board/BoardCommands.h"
#include "app/skin/PopupMenus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "app/core/SoundBoardFile.h"
#include "app/board/LocalPage.h"
#include "app/main/Navigation.h"
#include "app/board/SoundListExport.h"
#include "app/board/SoundTiles.h"
#include "app/settings/StartupConfig.h"
#include "app/main/MainWindowState.h"
#include "app/board/SoundStore.h"
#include "app/support/MainWindowScene.h"
#include "app/board/BackgroundSave.h"
#include "app/board/ListFiles.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/shell/dialogs.h"
#include "ui/containers/routines.h"
#include "base/TextUtils.h"
#include "app/board/SoundDrops.h"
#include "ui/containers/MessageDialog.h"
#include "board_commands_scene.h"

namespace sonivex {
namespace {

using platform::Hwnd;

using testing::AnsweringDialogs;
using testing::BoardCommandsTest;
using testing::Sound;

// The common start content of many tests below: two sounds, so a category made from it is titled
// "(2)", and expected lists are built by copying this one and appending to it. The tests create no
// files at these paths, so they suit checks of lists and titles, not of playing.
const std::vector<Sound> kRingtones = {{"铃声一", "/s/铃声一.mp3"}, {"铃声二", "/s/铃声二.mp3"}};

// Three rounds on one category: an add of three files, a cancelled dialog, and the command with no
// current category. The number of recorded dialog requests tells the last two apart, since both
// leave the store as it was.
TEST_F(BoardCommandsTest, AddingFilesAppendsThemToTheCurrentCategoryAndItsTitle) {
    const int rings = addCategory("铃声", kRingtones);
    showCategory(rings);
    // Set before the command, because the dialog provider answers inside the call. None of these
    // files is created here, yet they are expected to join; the name with a space and the long
    // name test how texts are made from file names.
    dialogs.openAnswer = {"/home/u/a.mp3", "/home/u/b c.wav", "/home/u/长名字的音效.mp3"};
    command(MENU_SOUND_LIST, 1);

    // An assertion that stops the test, as the next checks index the first request.
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].title, "请选择音效文件-支持多选和单选");
    EXPECT_TRUE(dialogs.opened[0].multiSelect);
    std::vector<Sound> expected = kRingtones;
    // The dialog gives the folder once and the names; the paths are joined again.
    const std::string folder = platform::withTrailingSeparator("/home/u");
    // New sounds go behind the two already there, in the order chosen. The text is the file name
    // without folder and ending, so "b c.wav" gives "b c" with its space kept.
    expected.insert(expected.end(),
                    {{"a", folder + "a.mp3"}, {"b c", folder + "b c.wav"}, {"长名字的音效", folder + "长名字的音效.mp3"}});
    EXPECT_EQ(storeSounds(rings), expected);
    // Row 5 is the last of the 2 + 3 sounds. Its store text keeps six characters while the tile
    // shows the first four.
    EXPECT_EQ(board().getCellText(5), "长名字的") << "the tile shows four characters";
    EXPECT_EQ(categories().getCellText(rings), "铃声(5)");
    expectConsistent(rings);

    // An empty answer stands for a cancelled dialog. The request is still recorded, which brings
    // the count of opened dialogs to 2.
    dialogs.openAnswer.clear();
    command(MENU_SOUND_LIST, 1);
    EXPECT_EQ(storeSounds(rings).size(), 5u) << "a cancelled dialog adds nothing";

    // Number 0 means that no category is current. The command must stop before it asks for files,
    // so the count stays at the 2 of the earlier rounds.
    g().values.currentCategory = 0;
    command(MENU_SOUND_LIST, 1);
    EXPECT_EQ(dialogs.opened.size(), 2u) << "no dialog without a current category";
}

// Files that are there but play nothing are refused, and told in one box after the add;
// the sounds among them join as before.
TEST_F(BoardCommandsTest, AddingRefusesFilesThatPlayNothingInOneBox) {
    const int rings = addCategory("铃声", kRingtones);
    showCategory(rings);
    // This file has real WAV bytes, so it can be played despite its ending; the next two exist but
    // hold no sound data.
    const std::string sound = soundFile("good");
    platform::writeWholeFile(filePath("empty.mp3"), "");
    platform::writeWholeFile(filePath("text.wav"), std::string(2000, 'x'));
    // The playable file stands between the two bad ones, so stopping at the first refusal or
    // dropping the whole choice would show in the store.
    dialogs.openAnswer = {filePath("empty.mp3"), sound, filePath("text.wav")};
    // Armed before the command, because the box runs its own message loop inside the call and the
    // timer's click is what closes it.
    answerQuestion(1);
    command(MENU_SOUND_LIST, 1);
    std::vector<Sound> expected = kRingtones;
    expected.push_back({"good", sound});
    EXPECT_EQ(storeSounds(rings), expected);
    EXPECT_EQ(categories().getCellText(rings), "铃声(3)");
    expectConsistent(rings);
    // The box names the refused files without their folder, one on a line and in the order chosen.
    // Comparing the whole vector also checks that just one box was answered.
    EXPECT_EQ(questions, std::vector<std::string>{std::string(kSoundsRefusedMessage) + "\r\nempty.mp3\r\ntext.wav"});
}

// Both answers run on the same category, so the order of the rows matters: "no" comes first and
// must leave the two sounds that "yes" then removes. An emptied category is titled "(空)", not
// "(0)".
TEST_F(BoardCommandsTest, EmptyingTheListAsksFirst) {
    const struct {
        const char* name;
        int button;
        std::vector<Sound> left;
        const char* title;
    } answers[] = {{"no keeps it", 2, kRingtones, "铃声(2)"}, {"yes empties it", 1, {}, "铃声(空)"}};
    const int rings = addCategory("铃声", kRingtones);
    const int other = addCategory("笑声", {{"哈哈", "/s/哈哈.mp3"}});
    showCategory(rings);
    for (const auto& row : answers) {
        // Cleared each round so that the comparison below proves one question for this round
        // alone.
        questions.clear();
        answerQuestion(row.button);
        command(MENU_SOUND_LIST, 2);
        EXPECT_EQ(questions, std::vector<std::string>{"是否确定清空音效列表？"}) << row.name;
        EXPECT_EQ(storeSounds(rings), row.left) << row.name;
        EXPECT_EQ(categories().getCellText(rings), row.title) << row.name;
        EXPECT_EQ(storeSounds(other).size(), 1u) << row.name << ": other categories keep their sounds";
        expectConsistent(rings);
    }
}

// The command runs twice: first from another category, where it only shows a notice, then from
// category 1, where it asks and then replaces the list and resets settings.
TEST_F(BoardCommandsTest, RestoringDefaultsRefillsCategoryOneFromTheProgramsSounds) {
    // Start-up put the shipped sounds there; the test's own stand in their place.
    std::filesystem::remove_all(filePath("mp3cf"));
    // The folder is made anew with three files of the test's own, so the expected list is known
    // exactly. Of these, only "导师按键.mp3" is expected on the board; the other two must be left out.
    std::filesystem::create_directories(filePath("mp3cf"));
    for (const char* file : {"导师按键.mp3", "qvmp3提示.mp3", "notes.txt"}) platform::writeWholeFile(runDirectory() + "\\mp3cf\\" + file, "x");
    while (store().getItemCount(1) > 0) store().deleteItem(1, 1);
    // A sound that is not in the program's folder. It must survive the refused round and be gone
    // after the restore, which shows that the list is replaced and not added to.
    GroupItemArgs own;
    own.text = "我的";
    own.dataText = "/s/我的.mp3";
    store().insertItem(1, own);
    const int rings = addCategory("铃声", kRingtones);
    // A foreign path in one quick slot, so that the reset checked at the end has something to
    // change.
    writeSetting("minilujian", "3", "/s/别的.mp3");

    // With another category current, the click merely closes a notice. Category 1 must keep its
    // single own sound, and the current category its two.
    showCategory(rings);
    answerQuestion(1);
    command(MENU_SOUND_LIST, 3);
    EXPECT_EQ(questions, std::vector<std::string>{"还原效果默认数据只对默认分类有效！"});
    EXPECT_EQ(storeSounds(1).size(), 1u) << "outside the default category nothing changes";
    EXPECT_EQ(storeSounds(rings), kRingtones);

    showCategory(1);
    questions.clear();
    answerQuestion(1);
    command(MENU_SOUND_LIST, 3);
    EXPECT_EQ(questions, std::vector<std::string>{"本操作将会还原软件初始音效列表,是否继续？"});
    // The expected paths are built from the run directory, as the restored sounds point into the
    // program's own folder.
    const std::string folder = runDirectory() + "/mp3cf/";
    EXPECT_EQ(storeSounds(1), (std::vector<Sound>{{"导师按键", folder + "导师按键.mp3"}}));
    EXPECT_EQ(categories().getCellText(1), "默认音效(1)");
    EXPECT_EQ(readSetting("shifou", "shouci"), "");
    EXPECT_EQ(readSetting("yinxia0", "fenlei"), "1");
    // The slot gets its default path although the test put no such file into the folder, so the
    // reset does not depend on the file being there.
    EXPECT_EQ(readSetting("minilujian", "3"), folder + "多人大笑.mp3") << "the quick slots are reset";
    EXPECT_EQ(storeSounds(rings), kRingtones);
    expectConsistent(1);
}

// A round trip: export one category, compare the file with the expected text, then import it into
// an empty category and expect the same sounds in the same order.
TEST_F(BoardCommandsTest, AnExportedCategoryImportsIntoAnotherWithTheSameSounds) {
    // Texts and paths with characters at which a parser might cut wrongly: a dot and a slash
    // inside hotkey tags, backslashes in a path, a dot in a folder name, and a name longer than a
    // tile shows.
    const std::vector<Sound> sounds = {
        {"掌声" + hotkeyTag("Ctrl + F1"), "/s/掌声.mp3"},
        {"笑" + hotkeyTag("Ctrl + ."), "/s/笑.mp3"},
        {"斜" + hotkeyTag("Ctrl + /"), "C:\\s\\斜.mp3"},
        {"自定义的长名字", "/s/x.y/z.mp3"},
    };
    const int source = addCategory("铃声", sounds);
    const int target = addCategory("空的", {});
    showCategory(source);
    categories().selectItem(source);

    // The answer has no ending, and the file is expected at "备份.dll": the command adds the ending
    // itself.
    dialogs.saveAnswer = filePath("备份");
    command(MENU_SOUND_LIST, 5);
    ASSERT_EQ(dialogs.saved.size(), 1u);
    // The proposed file name carries the category's title with its count, here four sounds.
    EXPECT_EQ(dialogs.saved[0].fileName, startupConfig().productName + "【备份】铃声(4)");
    const auto written = platform::readWholeFile(filePath("备份.dll"));
    ASSERT_TRUE(written);
    std::vector<ExportedSound> lines;
    // A line holds the tile's short name, the whole text with its tag, and the path. The last
    // sound therefore starts with "自定义的" but still keeps its full name in the second field.
    for (const Sound& sound : sounds) lines.push_back({cutToFullWidth(soundNameOf(sound.text), 4), sound.text, sound.path});
    EXPECT_EQ(*written, soundListExportText(lines));

    // This time the answer already ends in ".dll", which must not be added again; the earlier file
    // is written over.
    dialogs.saveAnswer = filePath("备份.dll");
    command(MENU_SOUND_LIST, 5);
    EXPECT_FALSE(std::filesystem::exists(filePath("备份.dll.dll"))) << "the chosen export is replaced";

    // The target is empty, so after the import its content can be compared with the exported
    // sounds directly.
    showCategory(target);
    dialogs.openAnswer = {filePath("备份.dll")};
    command(MENU_SOUND_LIST, 4);
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_FALSE(dialogs.opened[0].multiSelect);
    EXPECT_EQ(storeSounds(target), sounds);
    EXPECT_EQ(categories().getCellText(target), "空的(4)");
    expectConsistent(target);

    // No such file exists. The import must leave both the four sounds and the title alone.
    dialogs.openAnswer = {filePath("missing.dll")};
    command(MENU_SOUND_LIST, 4);
    EXPECT_EQ(storeSounds(target).size(), 4u) << "an unreadable file adds nothing";
    EXPECT_EQ(categories().getCellText(target), "空的(4)");
}

// A tile's text comes from the sound's display text on every road onto the board, so an
// imported list shows what a refill of the board shows, whatever the file's first field
// holds.
TEST_F(BoardCommandsTest, AnImportedListShowsTheCaptionsOfARefill) {
    // The first field of the lines agrees or disagrees with the second in different ways, while
    // the expected caption follows the second. It is cut to four characters, wide and narrow ones
    // counting alike: "v1.2 混音" becomes "v1.2". A hotkey tag does not show.
    const struct {
        const char* name;
        ExportedSound line;
        std::string caption;
    } lines[] = {
        {"a path with a folder and an ending", {"C:\\音效\\掌声.mp3", "掌声", "/s/掌声.mp3"}, "掌声"},
        {"a first field of another name", {"别的", "鼓声", "/s/鼓声.mp3"}, "鼓声"},
        {"an empty first field", {"", "笛声", "/s/笛声.wav"}, "笛声"},
        {"a long name", {"自定义的长名字", "自定义的长名字", "/s/x.y/z.mp3"}, "自定义的"},
        {"a hotkey tag", {"欢呼", "欢呼掌声" + hotkeyTag("Ctrl + F2"), "/s/欢呼掌声.mp3"}, "欢呼掌声"},
        {"a dot in the name", {"v1", "v1.2 混音", "/tmp/x:y/v1.2 混音.wav"}, "v1.2"},
    };
    std::vector<ExportedSound> file;
    std::vector<std::string> expected;
    for (const auto& line : lines) {
        file.push_back(line.line);
        expected.push_back(line.caption);
    }
    // Reads the visible tile texts. The fixture's boardSounds() reads the item data and the tip
    // instead, so expectConsistent() alone would not notice a wrong caption.
    const auto captions = [] {
        std::vector<std::string> texts;
        for (int row = 1; row <= board().getItemCount(); ++row) texts.push_back(board().getCellText(row));
        return texts;
    };
    // Written directly and not by the export command, since an export would derive the first field
    // from the sound's text and could not produce the odd ones above.
    platform::writeWholeFile(filePath("list.dll"), soundListExportText(file));
    const int target = addCategory("导入", {});
    const int other = addCategory("别的", kRingtones);
    showCategory(target);
    dialogs.openAnswer = {filePath("list.dll")};
    command(MENU_SOUND_LIST, 4);
    EXPECT_EQ(captions(), expected) << "after the import";

    // Leaving the category and coming back fills the board from the store, which is a different
    // road from the import. Both must end in the same captions.
    showCategory(other);
    showCategory(target);
    EXPECT_EQ(captions(), expected) << "after a refill";
    expectConsistent(target);
}

TEST_F(BoardCommandsTest, OtherMenusAndPositionsDoNothing) {
    const int rings = addCategory("铃声", kRingtones);
    showCategory(rings);
    // A ready answer, so that a command run by mistake would open a dialog and add a sound, and
    // the checks below would catch it.
    dialogs.openAnswer = {"/home/u/a.mp3"};
    // The sound list menu is used with positions 1 to 5 in these tests; 0, 6 and -1 lie outside on
    // both sides.
    for (int position : {0, 6, -1}) command(MENU_SOUND_LIST, position);
    // Position 1 would add files in the sound list menu. Neither a null window nor the main window
    // belongs to a menu, so the position must have no effect.
    onPopupMenuCommand(Hwnd(), 1);
    onPopupMenuCommand(form(), 1);
    EXPECT_TRUE(dialogs.opened.empty());
    EXPECT_EQ(storeSounds(rings), kRingtones);
}


// ---- A sound's menu ----

std::vector<Sound> numberedSounds(int count) {
    std::vector<Sound> sounds;
    // Numbered from 1 like the rows, so sound n stands in row n and a wrongly deleted row can be
    // told by its name. A count of 0 gives an empty list.
    for (int n = 1; n <= count; ++n) sounds.push_back({"音" + std::to_string(n), "/s/音" + std::to_string(n) + ".mp3"});
    return sounds;
}

// Only the number in the final brackets may change: "Top3(5)" becomes "Top3(4)" and its first 3
// stays. Row 0 stands for a menu opened over no tile and must change nothing.
TEST_F(BoardCommandsTest, DeletingASoundRenewsOnlyTheCountOfItsTitle) {
    const struct {
        const char* name;
        int row;
        const char* title;
        const char* renewed;
    } deletes[] = {
        {"middle of five", 3, "铃声(5)", "铃声(4)"},
        {"digits in the name", 1, "Top3(5)", "Top3(4)"},
        {"last row", 5, "笑(5)", "笑(4)"},
        {"no row under the mouse", 0, "空(5)", "空(5)"},
    };
    for (const auto& row : deletes) {
        // The title is inserted as it stands, count included, so that the exact starting text is
        // the one in the table. Categories of earlier rounds stay in the store; the returned
        // number picks the new one.
        const int category = store().insertGroup(row.title);
        for (const Sound& sound : numberedSounds(5)) {
            GroupItemArgs item;
            item.text = sound.text;
            item.dataText = sound.path;
            store().insertItem(category, item);
        }
        showCategory(category);
        // The sound menu finds its target through this value, so it has to be set after the
        // category is shown and before the command.
        g().values.hoverSoundRow = row.row;
        command(MENU_SOUND_ITEM, 1);
        std::vector<Sound> left = numberedSounds(5);
        // Rows count from 1 and the vector from 0: row 3 erases begin() + 2, which is "音3". Row 0
        // must skip this, as it would point before the start.
        if (row.row >= 1) left.erase(left.begin() + (row.row - 1));
        EXPECT_EQ(storeSounds(category), left) << row.name;
        EXPECT_EQ(categories().getCellText(category), row.renewed) << row.name;
        EXPECT_EQ(store().groupCaption(category), row.renewed) << row.name;
        expectConsistent(category);
    }
}

// A rename replaces the name in front of the tag and leaves the tag and the path. The tile shows
// the first four characters, so "开场Intro" reads "开场In". The last case takes the name of the second
// sound, which is allowed.
TEST_F(BoardCommandsTest, RenamingKeepsTheHotkeyTagAndShowsTheNameAsEveryTileDoes) {
    const struct {
        const char* name;
        std::string before;
        std::string stored;
        const char* newName;
        const char* shown;  // on the tile, as a load shows the same name
    } renames[] = {
        {"plain sound", "音1", "开场开场开场", "开场开场开场", "开场开场"},
        {"sound with a hotkey", "音1" + hotkeyTag("Ctrl + F1"), "开场开场开场" + hotkeyTag("Ctrl + F1"), "开场开场开场",
         "开场开场"},
        {"mixed widths", "音1", "开场Intro", "开场Intro", "开场In"},
        {"short name", "音1", "音2", "音2", "音2"},
    };
    for (const auto& row : renames) {
        const int category = addCategory("铃声", {{row.before, "/s/音1.mp3"}, {"音2", "/s/音2.mp3"}});
        showCategory(category);
        g().values.hoverSoundRow = 1;
        answerInput(row.newName);
        command(MENU_SOUND_ITEM, 4);
        EXPECT_EQ(board().getCellText(1), row.shown) << row.name;
        EXPECT_EQ(storeSounds(category)[0], (Sound{row.stored, "/s/音1.mp3"})) << row.name;
        // Cell text and item data differ on purpose: the cell holds the short name, the item data
        // the whole text, including the tag.
        EXPECT_EQ(board().getItemData(1), row.stored) << row.name << ": the tooltip's text, the whole name";
        expectConsistent(category);
        // Showing the category again rebuilds the tiles from the store. A caption set differently
        // by the rename would change here.
        showCategory(category);
        EXPECT_EQ(board().getCellText(1), row.shown) << row.name << ": the same after the board is filled again";
    }
}

TEST_F(BoardCommandsTest, SettingAndRemovingAHotkeyKeepsTheUsersName) {
    const int category = addCategory("铃声", {{"音1", "/s/音1.mp3"}, {"我的名字", "/s/音2.mp3"}});
    showCategory(category);
    // Switched off first, so that finding it on afterwards shows that setting a hotkey turns it
    // on.
    g().optionSwitches[1].checked(0);
    g().values.hoverSoundRow = 2;
    answerInput("Ctrl + F1");
    command(MENU_SOUND_ITEM, 5);
    const std::string tagged = "我的名字" + hotkeyTag("Ctrl + F1");
    EXPECT_EQ(storeSounds(category)[1], (Sound{tagged, "/s/音2.mp3"}));
    EXPECT_EQ(board().getCellText(2), "我的名字") << "the tile keeps its text";
    // The table of ids counts from 0 and the rows from 1, so row 2 owns entry 1. An id of 0 means
    // that no hotkey is registered.
    EXPECT_NE(g().hotkeyIds[1], 0) << "registered for row 2";
    EXPECT_EQ(g().optionSwitches[1].checked(), 1);
    EXPECT_EQ(readSetting("rejian", "qiyong"), "shi");
    expectConsistent(category);

    // Kept to show that the second combination gets a registration of its own instead of leaving
    // the first in place.
    const int id = g().hotkeyIds[1];
    answerInput("Ctrl + F2");
    command(MENU_SOUND_ITEM, 5);
    EXPECT_EQ(storeSounds(category)[1].text, "我的名字" + hotkeyTag("Ctrl + F2")) << "one tag, the new one";
    EXPECT_NE(g().hotkeyIds[1], id);

    // Row 1 carries no tag; removing there must neither touch its text nor, as the next step
    // relies on, the hotkey of row 2.
    g().values.hoverSoundRow = 1;
    command(MENU_SOUND_ITEM, 6);
    EXPECT_EQ(storeSounds(category)[0].text, "音1") << "nothing to remove";
    g().values.hoverSoundRow = 2;
    command(MENU_SOUND_ITEM, 6);
    EXPECT_EQ(storeSounds(category)[1], (Sound{"我的名字", "/s/音2.mp3"}));
    EXPECT_EQ(g().hotkeyIds[1], 0);
    EXPECT_EQ(g().optionSwitches[1].checked(), 1) << "the switch stays on";
    expectConsistent(category);
}

// The box is open while the user shows another category and the mouse passes other tiles:
// the answer still goes to the sound the command was opened on.
TEST_F(BoardCommandsTest, TheInputBoxAnswersTheSoundItWasOpenedFor) {
    const int first = addCategory("铃声", {{"音1", "/s/音1.mp3"}, {"音2", "/s/音2.mp3"}});
    const int second = addCategory("笑声", {{"哈1", "/s/哈1.mp3"}, {"哈2", "/s/哈2.mp3"}});
    // Rename (4) and set hotkey (5) run one after the other on the same sound, so the text checked
    // at the end must hold both results: the new name followed by the tag.
    for (int position : {4, 5}) {
        showCategory(first);
        g().values.hoverSoundRow = 2;
        // The step runs while the box is open, before the text is filled in. It changes both the
        // category and the row, so a command that looked up its target only after the answer would
        // write to "哈1".
        answerInput(position == 4 ? "新名" : "Ctrl + F3", [&] {
            showCategory(second);
            g().values.hoverSoundRow = 1;
        });
        command(MENU_SOUND_ITEM, position);
        EXPECT_EQ(storeSounds(second), (std::vector<Sound>{{"哈1", "/s/哈1.mp3"}, {"哈2", "/s/哈2.mp3"}})) << position;
        // The board now shows the second category, so the change to the first must not be drawn on
        // it either.
        expectConsistent(second);
    }
    EXPECT_EQ(storeSounds(first)[1], (Sound{"新名" + hotkeyTag("Ctrl + F3"), "/s/音2.mp3"}));
}

// The hotkey table has one entry for each of the first kHotkeyRowCount rows. The row just behind
// it has no entry, so setting and removing must both leave the text and the table unchanged.
TEST_F(BoardCommandsTest, RowsBeyondTheHotkeyTableGetNoHotkey) {
    const int category = addCategory("多", numberedSounds(kHotkeyRowCount + 1));
    showCategory(category);
    g().values.hoverSoundRow = kHotkeyRowCount + 1;
    answerInput("Ctrl + F4");
    command(MENU_SOUND_ITEM, 5);
    // The literal name belongs to a table of 100 rows, as the last sound is number kHotkeyRowCount
    // + 1. It has to follow if that constant changes.
    EXPECT_EQ(storeSounds(category).back().text, "音101");
    for (int id : g().hotkeyIds) EXPECT_EQ(id, 0);
    command(MENU_SOUND_ITEM, 6);
    EXPECT_EQ(storeSounds(category), numberedSounds(kHotkeyRowCount + 1));
}


// ---- Categories and moves ----

TEST_F(BoardCommandsTest, DeletingACategoryKeepsTheCurrentOneShown) {
    // An answer of 0 marks cases that show just a notice, 1 is yes and 2 is no. Numbers behind a
    // deleted category move down by one: with 3 current and 2 deleted, the same category is
    // current as number 2. Deleting the current one falls back to category 1.
    const struct {
        const char* name;
        int current;
        int deleted;
        int answer;
        const char* message;
        int currentAfter;
        std::vector<std::string> titles;
    } deletes[] = {
        {"none under the click", 2, 0, 0, "你的目标分类未选中，失败返回", 2, {"默认音效(空)", "铃声(2)", "笑声(1)", "掌声(1)"}},
        {"the default category", 2, 1, 0, "默认分类，不可删除，失败返回", 2, {"默认音效(空)", "铃声(2)", "笑声(1)", "掌声(1)"}},
        {"answered no", 2, 3, 2, "确定要删除本分类下所有音效吗？", 2, {"默认音效(空)", "铃声(2)", "笑声(1)", "掌声(1)"}},
        {"one before the current", 3, 2, 1, "确定要删除本分类下所有音效吗？", 2, {"默认音效(空)", "笑声(1)", "掌声(1)"}},
        {"the current one", 3, 3, 1, "确定要删除本分类下所有音效吗？", 1, {"默认音效(空)", "铃声(2)", "掌声(1)"}},
        {"one behind the current", 2, 4, 1, "确定要删除本分类下所有音效吗？", 2, {"默认音效(空)", "铃声(2)", "笑声(1)"}},
    };
    for (const auto& row : deletes) {
        while (store().getGroupCount() > 1) store().deleteGroup(2);
        while (store().getItemCount(1) > 0) store().deleteItem(1, 1);
        // Category 1 cannot be deleted by the command and stays across the rounds, so its title is
        // set back by hand after it is emptied. The three categories added next then always get
        // the numbers 2, 3 and 4 that the table uses.
        store().groupCaption(1, defaultCategoryTitle(0));
        addCategory("铃声", kRingtones);
        addCategory("笑声", {{"哈哈", "/s/哈哈.mp3"}});
        addCategory("掌声", {{"啪", "/s/啪.mp3"}});
        // Read before the command, while the old numbers still hold. After the deletion the same
        // title must be found under the new number.
        const std::string shownTitle = store().groupCaption(row.currentAfter == 1 ? 1 : row.current);
        showCategory(row.current);
        // The clicked category is separate from the current one; the command deletes the clicked
        // one.
        g().values.selectedCategoryRow = row.deleted;
        questions.clear();
        // A notice is closed with button 1 too, so 0 is mapped to it.
        answerQuestion(row.answer == 0 ? 1 : row.answer);
        command(MENU_CATEGORY, 1);
        EXPECT_EQ(questions, std::vector<std::string>{row.message}) << row.name;
        EXPECT_EQ(categoryTitles(), row.titles) << row.name;
        EXPECT_EQ(g().values.currentCategory, row.currentAfter) << row.name;
        // Checked where a deletion took place and the current category survived it, that is when
        // one before or one behind it was deleted.
        if (row.answer == 1 && row.currentAfter != 1) {
            EXPECT_EQ(store().groupCaption(row.currentAfter), shownTitle) << row.name << ": the same category is current";
        }
        EXPECT_EQ(categories().getSelectedIndex(), row.currentAfter) << row.name;
        expectConsistent(g().values.currentCategory);
    }
}

TEST_F(BoardCommandsTest, NewAndRenamedCategoriesTakeTheirTitles) {
    const int rings = addCategory("铃声", kRingtones);
    showCategory(rings);
    answerInput("掌声");
    command(MENU_CATEGORY, 2);
    // A new category is added at the end, so its number is the count of categories.
    const int added = store().getGroupCount();
    EXPECT_EQ(categories().getCellText(added), "掌声(空)");
    EXPECT_EQ(g().values.currentCategory, rings) << "the new category is not made current";

    // Confirming an empty name must be harmless: the count stays the same.
    answerInput("");
    command(MENU_CATEGORY, 2);
    EXPECT_EQ(store().getGroupCount(), added) << "an empty name makes none";

    // An empty category renamed reads as a new one does.
    const struct {
        // The renamed title gets its count anew from the sounds held: two give "新名(2)", none gives
        // "新名(空)". The case for category 1 builds its number directly and so relies on the shipped
        // category not being empty. Equal names are accepted.
        int category;
        std::string title;
    } renames[] = {{rings, "新名(2)"},
                   {1, "新名(" + std::to_string(store().getItemCount(1)) + ")"},  // the default one, as shipped
                   {added, "新名(空)"}};
    for (const auto& row : renames) {
        g().values.selectedCategoryRow = row.category;
        answerInput("新名");
        command(MENU_CATEGORY, 4);
        EXPECT_EQ(store().groupCaption(row.category), row.title);
        expectConsistent(rings);
    }
    // With no category clicked the rename ends in a notice. The list of questions needs no
    // clearing first, because the steps above use input boxes, which are not recorded there.
    g().values.selectedCategoryRow = 0;
    answerQuestion(1);
    command(MENU_CATEGORY, 4);
    EXPECT_EQ(questions, std::vector<std::string>{"你的目标分类未选中，失败返回"});
}

TEST_F(BoardCommandsTest, MovingASoundTakesItAndItsTagToTheEndOfTheTarget) {
    const std::vector<Sound> source = {
        {"音1" + hotkeyTag("Ctrl + F1"), "/s/1.mp3"}, {"音2" + hotkeyTag("Ctrl + F2"), "/s/2.mp3"},
        {"音3" + hotkeyTag("Ctrl + F3"), "/s/3.mp3"}};
    const int from = addCategory("默认", source);
    const int to = addCategory("铃声", kRingtones);
    showCategory(from);
    g().values.hoverSoundRow = 2;
    // The position in the move menu is the number of the target category.
    command(MENU_MOVE_SOUND, to);
    EXPECT_EQ(storeSounds(from), (std::vector<Sound>{source[0], source[2]}));
    std::vector<Sound> target = kRingtones;
    target.push_back(source[1]);
    EXPECT_EQ(storeSounds(to), target);
    EXPECT_EQ(categories().getCellText(from), "默认(2)");
    EXPECT_EQ(categories().getCellText(to), "铃声(3)");
    expectConsistent(from);

    // The category now holds sounds 1 and 3. Moving row 1 into its own category takes it out and
    // appends it, leaving 3 and then 1, with the count unchanged.
    g().values.hoverSoundRow = 1;
    command(MENU_MOVE_SOUND, from);
    EXPECT_EQ(storeSounds(from), (std::vector<Sound>{source[2], source[0]})) << "into its own category: to its end";
    expectConsistent(from);

    // One below the first category number and one above the last: neither names a target, so
    // nothing may be taken out of the source.
    for (int outside : {0, store().getGroupCount() + 1}) command(MENU_MOVE_SOUND, outside);
    // The board has two rows, so row 9 names no sound even though the target is valid.
    g().values.hoverSoundRow = 9;
    command(MENU_MOVE_SOUND, to);
    EXPECT_EQ(storeSounds(from).size(), 2u);
    EXPECT_EQ(storeSounds(to).size(), 3u);
}

TEST_F(BoardCommandsTest, MovingAllEmptiesTheCategoryIntoAnotherButNeverIntoItself) {
    const int rings = addCategory("铃声", {{"a", "/s/a.mp3"}, {"b", "/s/b.mp3"}, {"c", "/s/c.mp3"}});
    const int laughs = addCategory("笑声", kRingtones);
    showCategory(rings);
    // Appending the sounds and then emptying the source would lose them when both are the same
    // category, so this case must leave the list alone.
    command(MENU_MOVE_ALL, rings);
    EXPECT_EQ(storeSounds(rings).size(), 3u) << "nothing lost moving into itself";
    EXPECT_EQ(categories().getCellText(rings), "铃声(3)");

    command(MENU_MOVE_ALL, laughs);
    std::vector<Sound> moved = kRingtones;
    moved.insert(moved.end(), {{"a", "/s/a.mp3"}, {"b", "/s/b.mp3"}, {"c", "/s/c.mp3"}});
    EXPECT_EQ(storeSounds(laughs), moved);
    EXPECT_TRUE(storeSounds(rings).empty());
    EXPECT_EQ(categories().getCellText(rings), "铃声(空)");
    EXPECT_EQ(categories().getCellText(laughs), "笑声(5)");
    expectConsistent(rings);

    // Takes the selection off the category list. The command then has no source and must show its
    // notice instead of moving.
    categories().selectItem(categories().getSelectedIndex(), 0);
    answerQuestion(1);
    command(MENU_MOVE_ALL, rings);
    EXPECT_EQ(questions, std::vector<std::string>{"没有选中无法移动,失败返回！"});
}


// ---- Any sequence of commands ----

// Random runs of the commands keep the board showing the current category from the store,
// the category list showing the store's titles with their counts, the current category in
// the store, and the hotkeys with the tiles that carry them; the saved board reads back as
// the store holds it.
TEST_F(BoardCommandsTest, RandomCommandSequencesKeepStoreBoardAndTitlesInStep) {
    // A fixed seed makes a failing run repeatable with the same standard library. The engine's
    // numbers are set by the C++ standard, but the distribution's mapping to a range is not, so
    // another library may run other sequences.
    std::mt19937 random(20261213);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Two of the sounds carry hotkeys, with the hotkey switch on; imports may repeat them.
    const struct {
        std::string text;
        int vk;
    } hotkeys[] = {{"Ctrl + F1", 112}, {"Ctrl + F2", 113}};
    std::vector<Sound> sounds = kRingtones;
    // These two get real playable files, since a press is checked by the file the board starts.
    // The ringtones carry no hotkey and need none.
    for (const auto& hotkey : hotkeys)
        sounds.push_back({"快" + std::to_string(hotkey.vk) + hotkeyTag(hotkey.text), soundFile(hotkey.text)});
    addCategory("铃声", sounds);
    g().optionSwitches[1].checked(1, 0);
    // Imports can repeat a combination, and a report box would then wait for a click. The
    // repeating timer has to run before hotkeys are first registered.
    closeRefusedReports();
    showCategory(2);
    renewSoundHotkeys();
    // The desktop holds a combination while a tile of the first 100 carries it, and a press
    // plays the first such tile.
    const auto expectBoardHotkeys = [&] {
        for (const auto& hotkey : hotkeys) {
            int carrier = 0;
            // Runs from the last row down, so the final assignment is the first carrier: with
            // carriers in rows 7 and 3, 3 remains. The start is capped because rows behind the
            // hotkey table get no hotkey.
            for (int row = std::min(board().getItemCount(), kHotkeyRowCount); row >= 1; --row)
                if (textBetweenMarkers(board().getItemData(row), "【快捷键", "】") == hotkey.text) carrier = row;
            // Checks both directions: a combination must be held while a tile carries it and
            // released once none does, for example after its sound was moved away.
            EXPECT_EQ(platform::headless::hotkeyGrabbed(1, hotkey.vk), carrier != 0) << hotkey.text;
            EXPECT_EQ(press(1, hotkey.vk), carrier != 0 ? board().getCellTip(carrier) : "") << hotkey.text;
        }
    };
    int files = 0;
    for (int step = 0; step < 60; ++step) {
        const int categoryCount = store().getGroupCount();
        const int rows = board().getItemCount();
        // An empty board needs its own branch, as a distribution from 1 to 0 is not valid; row 0
        // then means no tile.
        g().values.hoverSoundRow = rows == 0 ? 0 : pick(1, rows);
        // Includes 0, so the delete command also meets the case of no clicked category.
        g().values.selectedCategoryRow = pick(0, categoryCount);
        const int kind = pick(0, 8);
        std::string what;
        switch (kind) {
        case 0:
            what = "add";
            dialogs.openAnswer = {"/s/新" + std::to_string(++files) + ".mp3"};
            command(MENU_SOUND_LIST, 1);
            break;
        case 1: what = "delete"; command(MENU_SOUND_ITEM, 1); break;
        case 2:
            what = "rename";
            answerInput("名" + std::to_string(step));
            command(MENU_SOUND_ITEM, 4);
            break;
        // The target may be the current category itself, which must only reorder its sounds.
        case 3: what = "move"; command(MENU_MOVE_SOUND, pick(1, categoryCount)); break;
        case 4: what = "move all"; command(MENU_MOVE_ALL, pick(1, categoryCount)); break;
        case 5:
            what = "new category";
            answerInput("类" + std::to_string(step));
            command(MENU_CATEGORY, 2);
            break;
        case 6:
            what = "delete category";
            // Button 1 serves both outcomes: it confirms a deletion, and it closes the notice when
            // the clicked row is 0 or the default category.
            answerQuestion(1);
            command(MENU_CATEGORY, 1);
            break;
        case 7:
            what = "export";
            dialogs.saveAnswer = filePath("list" + std::to_string(step));
            command(MENU_SOUND_LIST, 5);
            // Leaves the exported list as the next dialog answer, so a following import reads it
            // back and may repeat sounds and their hotkeys. If an add comes between, it replaces
            // this answer with a path that does not exist.
            dialogs.openAnswer = {filePath("list" + std::to_string(step) + ".dll")};
            break;
        default:
            what = "import";
            command(MENU_SOUND_LIST, 4);
            break;
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        // Read after the command, because deleting a category can change the current number. The
        // range is asserted first, as the checks below use it to address the store.
        const int current = g().values.currentCategory;
        ASSERT_TRUE(current >= 1 && current <= store().getGroupCount());
        expectConsistent(current);
        expectBoardHotkeys();
        for (int group = 1; group <= store().getGroupCount(); ++group) {
            const std::string caption = store().groupCaption(group);
            const int count = store().getItemCount(group);
            // Putting the count into a title that is already right must leave it unchanged, which
            // checks the number without knowing the name. An empty category may also carry "(空)".
            EXPECT_TRUE(caption == titleWithCount(caption, count) || (count == 0 && caption.find("(空)") != std::string::npos))
                << caption << " holds " << count;
        }
    }
    ASSERT_TRUE(saveCategories());
    const auto saved = readSoundBoardFile(soundBoardFilePath());
    // Stops the test if the counts differ, since the loop indexes the saved categories by group
    // number, less one for the vector's start at 0.
    ASSERT_EQ(saved.categories.size(), static_cast<std::size_t>(store().getGroupCount()));
    for (int group = 1; group <= store().getGroupCount(); ++group) {
        std::vector<Sound> read;
        for (const SoundRecord& sound : saved.categories[static_cast<std::size_t>(group - 1)].sounds)
            read.push_back({sound.text, sound.path});
        EXPECT_EQ(read, storeSounds(group)) << group;
    }
}


// A right press on the board and on the category list opens the menu of what lies under the
// pointer, the move submenus filled with the categories as they are at that moment.
TEST_F(BoardCommandsTest, RightPressesOpenTheMenuOfWhatIsUnderThePointer) {
    const int first = addCategory("默认音效", {{"鼓声", "/s/鼓声.mp3"}, {"掌声", "/s/掌声.mp3"}});
    addCategory("游戏", {});
    showCategory(first);
    // The presses below go through screen coordinates, so the page and the category list have to
    // be shown and their messages handled before positions are read.
    restoreNavPage(2);
    showCategoryList(true);
    pump();
    const auto rightPress = [this](const ListViewElement& list, int row) {
        const platform::Rect w = windowRect(form());
        const platform::Rect host = list.getHostRect();
        // For row 0 only the left and right of this rectangle are used, to press at the middle of
        // the width: a list 400 wide gives x = 200 inside it. The height comes from the next step.
        const platform::Rect r = row > 0 ? list.itemRect(row) : platform::Rect{0, 0, host.right - host.left, 4};
        // Row 0: below the last row, where no row lies.
        const int y = row > 0 ? (r.top + r.bottom) / 2 : host.bottom - host.top - 20;
        // Adds up three origins: the window on the screen, the list in the window, and the row in
        // the list.
        const platform::Point p{w.left + host.left + (r.left + r.right) / 2, w.top + host.top + y};
        // The pointer is moved and the messages handled before the press, as a real mouse would do
        // it, so the list knows the row under it when the menu opens.
        platform::headless::mouseMove(p);
        pump();
        platform::headless::click(p, 2);
        pump();
    };
    const auto shown = [](int menu) {
        return platform::IsWindowVisible(popupMenu(menu).getWindow()) != 0;
    };
    const auto items = [](int menu) {
        std::vector<std::string> texts;
        PopupMenuElement& m = popupMenu(menu);
        for (int i = 1; i <= m.itemCount(); ++i) texts.push_back(m.itemRecord(i).text);
        return texts;
    };
    const auto closeAll = [this] {
        // Asks for menus already built and skips the others, so closing does not create a menu
        // just to hide it.
        for (int menu = MENU_SOUND_ITEM; menu <= MENU_SKIN; ++menu)
            if (PopupMenuElement* built = builtPopupMenu(menu)) built->hide(1);
        pump();
    };

    struct Case {
        const char* name;
        const ListViewElement* list;
        int row;
        int menu;
    };
    // The tile comes last and the category before it, so the row values checked after the loop are
    // those these two presses left behind.
    const Case cases[] = {
        {"the board's empty space", &board(), 0, MENU_SOUND_LIST},
        {"a category", &categories(), 2, MENU_CATEGORY},
        {"a tile", &board(), 2, MENU_SOUND_ITEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rightPress(*c.list, c.row);
        EXPECT_TRUE(shown(c.menu));
        closeAll();
    }
    EXPECT_EQ(g().values.hoverSoundRow, 2) << "the sound's menu acts on the pressed tile";
    EXPECT_EQ(g().values.selectedCategoryRow, 2);
    EXPECT_EQ(g().values.currentCategory, first) << "a right press changes no category";
    // The entries must match the category list in order as well as in text, because the position
    // chosen in a move menu is taken as the category's number.
    EXPECT_EQ(items(MENU_MOVE_SOUND), categoryTitles());
    EXPECT_EQ(items(MENU_MOVE_ALL), categoryTitles());
}

}  // namespace
}  // namespace sonivex
