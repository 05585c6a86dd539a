// The sound board's menu commands and the global hotkeys on the whole main window: after
// each command the hotkeys registered are those of the tiles shown, and each plays the sound
// that carries it. Also the sound menu's "定位路径" and "设置最爱".
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/AppLook.h"
#include "app/board/SoundHotkeys.h"
#include "app/board/SoundListExport.h"
#include "app/board/SoundTiles.h"
#include "app/board/SoundPlayback.h"
#include "app/board/CategoryList.h"
#include "base/TextUtils.h"
#include "board_commands_scene.h"
#include "platform/trace.h"
#include "support/WaitFor.h"

namespace sonivex {
namespace {

using testing::BoardCommandsTest;
using testing::Sound;

constexpr int kCtrl = 1;
constexpr int kF1 = 112, kF3 = 114, kF5 = 116, kF6 = 117, kF8 = 119, kF11 = 122;

class BoardHotkeysTest : public BoardCommandsTest {
protected:
    void SetUp() override {
        BoardCommandsTest::SetUp();
        if (HasFatalFailure()) return;
        g().optionSwitches[1].checked(1, 0);
    }
    Sound tagged(const std::string& name, const std::string& hotkey) {
        return {hotkey.empty() ? name : name + hotkeyTag(hotkey), soundFile(name)};
    }
    // The combination given to the board's row through the sound menu's "自定义快捷键" and its
    // box; the texts of the boxes said then, each closed by its button.
    std::vector<std::string> setHotkeyOfRow(int row, const std::string& combination) {
        std::vector<std::string> shown;
        g().values.hoverSoundRow = row;
        answerInput(combination);
        after(300, [&] {
            for (const auto& dialog : messageDialogs()) {
                if (!dialog->window()) continue;
                shown.push_back(dialog->label().caption());
                clickIn(dialog->window(), dialog->button(1));
            }
        });
        command(MENU_SOUND_ITEM, 5);
        return shown;
    }
    // Shows the category as a click on its row does.
    void clickCategory(int category) {
        onCategoryListItem(form(), categories().getIndex(), category, 1);
        pump();
    }
};

// One command after the other, starting from two categories with three tagged sounds, the
// first one shown: after each, which sound each combination plays ("" none) and whether the
// desktop holds it.
TEST_F(BoardHotkeysTest, AfterEachCommandTheShownTilesOwnTheHotkeys) {
    const int rings = addCategory("铃声", {tagged("a1", "Ctrl + F1"), tagged("a2", ""), tagged("a3", "Ctrl + F3")});
    const int laughs = addCategory("笑声", {tagged("b1", "Ctrl + F5")});
    showCategory(rings);
    renewSoundHotkeys();
    const std::string importFile = filePath("list.dll");
    platform::writeWholeFile(importFile, soundListExportText({{"i1", "i1" + hotkeyTag("Ctrl + F6"), soundFile("i1")}}));

    struct Step {
        const char* name;
        std::function<void()> run;
        const char* f1;
        const char* f3;
        const char* f5;
        const char* f6;
    };
    const Step steps[] = {
        {"add a file", [&] { dialogs.openAnswer = {soundFile("n1")}; command(MENU_SOUND_LIST, 1); },
         "a1", "a3", "", ""},
        {"rename a3",
         [&] {
             g().values.hoverSoundRow = 3;
             answerInput("改了名");
             command(MENU_SOUND_ITEM, 4);
         },
         "a1", "a3", "", ""},
        {"delete a1: a3 moves up a row",
         [&] {
             g().values.hoverSoundRow = 1;
             command(MENU_SOUND_ITEM, 1);
         },
         "", "a3", "", ""},
        {"move a3 to the other category",
         [&] {
             g().values.hoverSoundRow = 2;
             command(MENU_MOVE_SOUND, laughs);
         },
         "", "", "", ""},
        {"show the other category", [&] { clickCategory(laughs); }, "", "a3", "b1", ""},
        {"move all of it back", [&] { command(MENU_MOVE_ALL, rings); }, "", "", "", ""},
        {"show the first again", [&] { clickCategory(rings); }, "", "a3", "b1", ""},
        {"import a list", [&] { dialogs.openAnswer = {importFile}; command(MENU_SOUND_LIST, 4); },
         "", "a3", "b1", "i1"},
        {"delete the shown category",
         [&] {
             g().values.selectedCategoryRow = rings;
             answerQuestion(1);
             command(MENU_CATEGORY, 1);
         },
         "", "", "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        const struct {
            int vk;
            const char* plays;
        } keys[] = {{kF1, step.f1}, {kF3, step.f3}, {kF5, step.f5}, {kF6, step.f6}};
        for (const auto& key : keys) {
            const bool held = *key.plays != 0;
            EXPECT_EQ(platform::headless::hotkeyGrabbed(kCtrl, key.vk), held) << "F" << key.vk - kF1 + 1;
            EXPECT_EQ(press(kCtrl, key.vk), held ? filePath(std::string(key.plays) + ".mp3") : "")
                << "F" << key.vk - kF1 + 1;
        }
    }
    EXPECT_TRUE(refusedReports.empty());
}

// An imported list whose combinations the board holds already: the board keeps each for
// the first sound that carries it, which a press plays, and names every repeat as such once,
// with the sounds that share it, apart from a combination another program holds; the
// board's later passes (a category shown again) say nothing new.
TEST_F(BoardHotkeysTest, AnImportedRepeatIsNamedOnceAsARepeat) {
    platform::headless::refuseHotkey(kCtrl, kF8);
    const int rings = addCategory("铃声", {tagged("a1", "Ctrl + F1")});
    const int laughs = addCategory("笑声", {});
    showCategory(rings);
    renewSoundHotkeys();
    closeRefusedReports();
    const std::string importFile = filePath("list.dll");
    const auto exported = [&](const std::string& name, const std::string& hotkey) {
        return ExportedSound{name, name + hotkeyTag(hotkey), soundFile(name)};
    };
    platform::writeWholeFile(importFile, soundListExportText({exported("i1", "Ctrl + F1"), exported("i2", "Ctrl + F3"),
                                                              exported("i3", "Ctrl + F3"), exported("i4", "Ctrl + F8")}));
    dialogs.openAnswer = {importFile};
    command(MENU_SOUND_LIST, 4);
    ASSERT_TRUE(sxtest::waitFor([&] { pump(); return !refusedReports.empty(); })) << "nothing was said";
    EXPECT_EQ(refusedReports, std::vector<std::string>{std::string(kHotkeysRepeatedMessage) + "\r\nCtrl + F1：a1、i1" +
                                                       "\r\nCtrl + F3：i2、i3\r\n\r\n" + kHotkeysRefusedMessage +
                                                       "\r\ni4" + hotkeyTag("Ctrl + F8")});
    EXPECT_EQ(press(kCtrl, kF1), filePath("a1.mp3"));
    EXPECT_EQ(press(kCtrl, kF3), filePath("i2.mp3"));

    clickCategory(laughs);
    clickCategory(rings);
    pump();
    EXPECT_EQ(refusedReports.size(), 1u) << "said again at a later pass";
    EXPECT_EQ(press(kCtrl, kF1), filePath("a1.mp3"));
}

// A combination the user gives a second tile that the first one carries already is named as
// the repeat it is, with both sounds, not as one another program holds.
TEST_F(BoardHotkeysTest, SettingACombinationAnotherTileCarriesNamesTheRepeat) {
    const int rings = addCategory("铃声", {tagged("a1", "Ctrl + F1"), tagged("a2", "")});
    showCategory(rings);
    renewSoundHotkeys();
    const std::vector<std::string> shown = setHotkeyOfRow(2, "Ctrl + F1");
    EXPECT_EQ(shown, std::vector<std::string>{std::string(kHotkeysRepeatedMessage) + "\r\nCtrl + F1：a1、a2"});
    EXPECT_EQ(press(kCtrl, kF1), filePath("a1.mp3"));
}

// A combination the user sets that the desktop will not give is said at once; the tile
// keeps its tag, so the hotkey works once the combination is free.
TEST_F(BoardHotkeysTest, SettingACombinationTheDesktopRefusesIsReported) {
    platform::headless::refuseHotkey(kCtrl, kF8);
    const int rings = addCategory("铃声", {tagged("a1", ""), tagged("a2", "")});
    showCategory(rings);
    const std::vector<std::string> shown = setHotkeyOfRow(2, "Ctrl + F8");
    EXPECT_EQ(shown, std::vector<std::string>{std::string(kHotkeysRefusedMessage) + "\r\na2" + hotkeyTag("Ctrl + F8")});
    EXPECT_EQ(g().hotkeyIds[1], 0);
    EXPECT_EQ(storeSounds(rings)[1].text, "a2" + hotkeyTag("Ctrl + F8"));
}

// The hotkey box as the user meets it through "自定义快捷键": Enter commits the combination
// the box shows, as "确定" does; a box that shows only modifiers stores nothing and stays
// open for the key.
TEST_F(BoardHotkeysTest, TheHotkeyBoxCommitsOnEnterAndRefusesAHotkeyWithoutAKey) {
    constexpr int kVkCtrl = 17, kVkEnter = 13;
    const auto tap = [](std::initializer_list<int> keys) {
        for (int k : keys) platform::headless::keyDown(k);
        for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) platform::headless::keyUp(*k);
    };
    // A key-less hotkey that got stored would be refused by the desktop: its report is read
    // and closed, so that such a fault fails the test rather than stops it.
    closeRefusedReports();
    const auto pressOk = [] { clickIn(g().inputBoxFrame.getHwnd(), g().inputBoxButtons[0]); };
    const auto pressEnter = [&] { tap({kVkEnter}); };
    const struct {
        const char* name;
        std::initializer_list<int> combination;
        std::function<void()> answer;
        const char* stored;
        bool leftOpen;
    } rows[] = {
        {"Enter after Ctrl+F5", {kVkCtrl, kF5}, pressEnter, "Ctrl + F5", false},
        {"确定 after F6", {kF6}, pressOk, "F6", false},
        {"确定 after Ctrl alone", {kVkCtrl}, pressOk, "", true},
        {"Enter after Ctrl alone", {kVkCtrl}, pressEnter, "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int rings = addCategory("铃声", {tagged("a1", "")});
        showCategory(rings);
        g().values.hoverSoundRow = 1;
        std::string shown;
        bool open = false, looked = false;
        after(50, [&] { tap(row.combination); });
        after(100, [&] {
            shown = g().inputBoxEdit.caption();
            row.answer();
        });
        // Whatever the box did with the answer, it is closed in the end.
        after(300, [&] {
            open = IsWindow(g().inputBoxFrame.getHwnd()) != 0;
            if (open) clickIn(g().inputBoxFrame.getHwnd(), g().inputBoxButtons[1]);
            looked = true;
        });
        command(MENU_SOUND_ITEM, 5);
        // A box that closed at once leaves the look still to come; the next row's box must
        // not meet it.
        ASSERT_TRUE(sxtest::waitFor([&] {
            clock_->advance(20);
            pump();
            return looked;
        }));
        EXPECT_EQ(open, row.leftOpen) << "the box showed " << shown;
        const std::string stored = *row.stored ? "a1" + hotkeyTag(row.stored) : std::string("a1");
        EXPECT_EQ(storeSounds(rings)[0].text, stored);
    }
}

// A hotkey set through the box is on the desktop by the time the box goes: a user who
// presses it the moment the box has gone is heard. The desktop is asked as the box's window
// is destroyed, however late the grab would otherwise come.
TEST_F(BoardHotkeysTest, TheHotkeyIsHeldByTheTimeTheBoxGoes) {
    closeRefusedReports();  // a refusal would be told in a box that waits for a click
    const int rings = addCategory("铃声", {tagged("a1", "")});
    showCategory(rings);
    g().values.hoverSoundRow = 1;
    std::optional<bool> heldAsTheBoxWent;
    const std::intptr_t boxGone = platform::RegisterCallable(
        [&](const std::intptr_t*, int) -> std::intptr_t {
            heldAsTheBoxWent = platform::headless::hotkeyGrabbed(kCtrl, kF11);
            return 0;
        },
        1);
    answerInput("Ctrl + F11", [&] { g().inputBoxFrame.setDestroyHandler(boxGone); });
    command(MENU_SOUND_ITEM, 5);
    ASSERT_TRUE(sxtest::waitFor([&] {
        pump();
        return heldAsTheBoxWent.has_value();
    })) << "the box never went";
    EXPECT_TRUE(*heldAsTheBoxWent) << "the box went before the hotkey was grabbed";
    EXPECT_TRUE(platform::headless::hotkeyGrabbed(kCtrl, kF11));
    g().inputBoxFrame.setDestroyHandler(0);
    platform::ReleaseCallable(boxGone);
}

TEST_F(BoardCommandsTest, LocatingASoundShowsItsFileInTheFileManager) {
    const std::string kept = soundFile("kept");
    const int rings = addCategory("铃声", {{"kept", kept}, {"gone", filePath("gone.mp3")}});
    showCategory(rings);
    const struct {
        const char* name;
        int row;
        std::vector<std::string> shown;
    } rows[] = {{"a sound whose file is there", 1, {kept}},
                {"a file that is gone", 2, {}},
                {"no tile under the mouse", 0, {}}};
    for (const auto& row : rows) {
        platform::trace::clear();
        g().values.hoverSoundRow = row.row;
        command(MENU_SOUND_ITEM, 2);
        EXPECT_EQ(platform::trace::texts(platform::trace::kShowInFolder), row.shown) << row.name;
    }
}

// The favourite's tile text takes the interface font at 14 in the skin colour; the store
// keeps nothing of it, so the tile looks as before once its category is shown again.
TEST_F(BoardCommandsTest, AFavouriteTileTakesTheSkinColour) {
    const int rings = addCategory("铃声", {{"s1", "/s/1.mp3"}, {"s2", "/s/2.mp3"}});
    showCategory(rings);
    const ListViewItem before = *board().item(1);
    for (int row : {0, 2}) {
        g().values.hoverSoundRow = row;
        command(MENU_SOUND_ITEM, 3);
    }
    const ListViewItem* favourite = board().item(2);
    ASSERT_NE(favourite, nullptr);
    EXPECT_EQ(favourite->fontName, appLook().uiFontName);
    EXPECT_EQ(favourite->fontSize, 14);
    EXPECT_EQ(favourite->textColour, static_cast<std::int32_t>(appLook().skinColour.value));
    EXPECT_EQ(board().item(1)->fontSize, before.fontSize) << "the other tile is left alone";
    EXPECT_EQ(board().item(1)->textColour, before.textColour);
    EXPECT_EQ(storeSounds(rings), (std::vector<Sound>{{"s1", "/s/1.mp3"}, {"s2", "/s/2.mp3"}}));

    showCategory(rings);
    EXPECT_EQ(board().item(2)->fontSize, before.fontSize);
    EXPECT_EQ(board().item(2)->textColour, before.textColour);
}

}  // namespace
}  // namespace sonivex
