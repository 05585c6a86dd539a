// The sound hotkeys on the whole main window of the headless desktop, the player engine on
// SDL's dummy driver: registering and revoking the tiles' hotkeys, a press playing the
// tile that carries it, a press while the input box is open, combinations the desktop
// refuses, the hotkey switch, the category switch, the start-up, and Esc on the form.
#include "app/board/SoundHotkeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/SoundBoardFile.h"
#include "app/windows/InputBox.h"
#include "app/main/Navigation.h"
#include "app/board/BoardLoad.h"
#include "app/board/SoundTiles.h"
#include "app/main/MainWindowState.h"
#include "app/board/SoundPlayback.h"
#include "app/board/SoundStore.h"
#include "app/frame/AppAssets.h"
#include "platform/audio/AudioEngine.h"
#include "support/WaitFor.h"
#include "app/support/MainWindowScene.h"
#include "app/board/CategoryList.h"
#include "app/board/ListFiles.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/files.h"
#include "platform/trace.h"
#include "support/EnvVar.h"
#include "ui/containers/MessageDialog.h"

namespace sonivex {
namespace {

using namespace platform;

struct Message {
    std::string caption;
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
};

// A sound of a test category: its name and its hotkey text ("" for none).
struct Tile {
    std::string name;
    std::string hotkey;
};

// Flags of the hotkey facility, as the tiles' texts give them.
constexpr int kCtrl = 1, kShift = 2, kAlt = 4;
constexpr int kF1 = 112, kF2 = 113, kF5 = 116, kF7 = 118, kNum6 = 102;

class SoundHotkeysTest : public testing::MainWindowScene {
protected:
    void SetUp() override {
        MainWindowScene::SetUp();
        if (HasFatalFailure()) return;
        if (answerTimer_ == 0) answerMessages();
    }
    // From now on every message box that shows is read and closed by its first button.
    void answerMessages() {
        static const TIMERPROC answer = MakeTimerProc([](Hwnd, UINT, std::intptr_t, DWORD) {
            for (const auto& dialog : messageDialogs()) {
                if (!dialog->window() || !IsWindowVisible(dialog->window())) continue;
                shownMessages().push_back({GetWindowText(dialog->window()), dialog->label().caption()});
                const Rect b = dialog->button(1).getHostRect();
                const Rect w = windowRect(dialog->window());
                headless::click({w.left + (b.left + b.right) / 2, w.top + (b.top + b.bottom) / 2});
            }
        });
        shownMessages().clear();
        answerTimer_ = SetTimer(Hwnd(), 0, 20, answer);
    }
    void TearDown() override {
        KillTimer(Hwnd(), answerTimer_);
        MainWindowScene::TearDown();
    }

    static std::vector<Message>& shownMessages() {
        static std::vector<Message> messages;
        return messages;
    }
    static ListViewElement& board() { return g().soundLists[0]; }
    static GroupListElement& store() { return g().soundGroupList; }

    std::string soundPath(const std::string& name) const { return runDirectory() + "/" + name + ".wav"; }
    // A sound file of some tenths of a second (long enough by default to be playing while a
    // test looks).
    void writeSound(const std::string& name, int tenths = 50) const {
        platform::writeWholeFile(soundPath(name), sxtest::wavBytes(8000, 1, sxtest::squareWave(800 * tenths, 8000)));
    }
    static std::string displayText(const Tile& tile) {
        return tile.hotkey.empty() ? tile.name : tile.name + hotkeyTag(tile.hotkey);
    }
    // A category of sounds whose files exist; its number in the store.
    int addCategory(const std::string& title, const std::vector<Tile>& tiles) {
        const int group = store().insertGroup(title);
        for (const Tile& tile : tiles) {
            writeSound(tile.name);
            GroupItemArgs item;
            item.text = displayText(tile);
            item.dataText = soundPath(tile.name);
            store().insertItem(group, item);
        }
        return group;
    }
    // Shows a category as a click on its row does.
    void showCategory(int category) {
        rebuildCategoryList();
        onCategoryListItem(form(), g().soundLists[2].getIndex(), category, 1);
        pump();
    }
    static void setHotkeySwitch(bool on) { g().optionSwitches[1].checked(on ? 1 : 0, 0); }

    // The desktop's press read while the main thread takes no message.
    static void pressFromAnotherThread(int modifiers, int vk) {
        std::thread([=] { headless::pressHotkey(modifiers, vk); }).join();
    }

    // A press of the combination; the file that the press started ("" when none).
    std::string press(int modifiers, int vk) {
        g().values.playingFilePath.clear();
        g().values.playingSoundRow = 0;
        headless::pressHotkey(modifiers, vk);
        pump();
        return g().playerEngine.state() == PLAYER_STATE_PLAYING ? g().values.playingFilePath : std::string();
    }


    testutil::EnvVar driver_{"SDL_AUDIODRIVER", "dummy"};
    std::intptr_t answerTimer_ = 0;
};

// 120 tagged tiles with 120 different combinations: Ctrl, Shift, Alt, Ctrl + Shift and
// Ctrl + Alt, each with the letters A to Z.
struct Combination {
    std::string text;
    int modifiers;
    int vk;
};
std::vector<Combination> combinations(int count) {
    const struct {
        const char* prefix;
        int code;
    } prefixes[] = {{"Ctrl + ", kCtrl}, {"Shift + ", kShift}, {"Alt + ", kAlt},
                    {"Ctrl + Shift + ", kCtrl | kShift}, {"Ctrl + Alt + ", kCtrl | kAlt}};
    std::vector<Combination> out;
    for (const auto& prefix : prefixes)
        for (char letter = 'A'; letter <= 'Z' && static_cast<int>(out.size()) < count; ++letter)
            out.push_back({prefix.prefix + std::string(1, letter), prefix.code, letter});
    return out;
}

TEST_F(SoundHotkeysTest, RegisterAndRevokeTouchOnlyRowsOneToAHundred) {
    const std::vector<Combination> keys = combinations(120);
    std::vector<Tile> tiles;
    for (std::size_t n = 0; n < keys.size(); ++n) tiles.push_back({"s" + std::to_string(n + 1), keys[n].text});
    showCategory(addCategory("多(120)", tiles));
    ASSERT_EQ(board().getItemCount(), 120);
    trace::clear();

    applySoundHotkeys(kRegisterHotkeys);
    EXPECT_EQ(trace::texts("hotkey-register").size(), 100u);
    std::vector<int> ids(g().hotkeyIds.begin(), g().hotkeyIds.end());
    for (int row = 1; row <= 120; ++row) {
        const Combination& key = keys[static_cast<std::size_t>(row - 1)];
        EXPECT_EQ(headless::hotkeyGrabbed(key.modifiers, key.vk), row <= 100) << "row " << row;
    }
    EXPECT_EQ(press(keys[99].modifiers, keys[99].vk), soundPath("s100"));
    EXPECT_EQ(press(keys[100].modifiers, keys[100].vk), "") << "row 101 has no hotkey";

    applySoundHotkeys(kRevokeHotkeys);
    EXPECT_EQ(trace::texts("hotkey-unregister").size(), 100u);
    for (const Combination& key : keys) EXPECT_FALSE(headless::hotkeyGrabbed(key.modifiers, key.vk)) << key.text;
    EXPECT_EQ(std::vector<int>(g().hotkeyIds.begin(), g().hotkeyIds.end()), ids) << "revoking keeps the ids";
    EXPECT_EQ(press(keys[0].modifiers, keys[0].vk), "");

    trace::clear();
    applySoundHotkeys("启用");
    EXPECT_TRUE(trace::entries().empty()) << "another mode does nothing";
    EXPECT_TRUE(shownMessages().empty());
}

// A tile shows the first four characters of the sound's name, never a piece of its tag.
TEST_F(SoundHotkeysTest, ATileShowsItsNameWithoutTheTag) {
    const struct {
        Tile tile;
        const char* shown;
    } tiles[] = {{{"笑声", "Ctrl + F1"}, "笑声"},
                 {{"s2", "F5"}, "s2"},
                 {{"长名字的音效", "Alt + Num 6"}, "长名字的"},
                 {{"plain", ""}, "plai"}};
    std::vector<Tile> sounds;
    for (const auto& row : tiles) sounds.push_back(row.tile);
    showCategory(addCategory("铃声(4)", sounds));
    for (int row = 1; row <= 4; ++row) {
        const auto& expected = tiles[row - 1];
        EXPECT_EQ(board().getCellText(row), expected.shown) << expected.tile.name;
        EXPECT_EQ(board().getItemData(row), displayText(expected.tile)) << "the data keeps the tag";
    }
}

// The tags of a board, and what each press plays. The fourth tile repeats the first one's
// combination, which the board holds for the first, and the sixth lost its closing bracket,
// which the desktop cannot take: the user is told about both once, the repeat as such.
TEST_F(SoundHotkeysTest, APressPlaysTheTileThatCarriesItsCombination) {
    const int category = addCategory("铃声(6)", {{"s1", "Ctrl + F1"},
                                                 {"s2", ""},
                                                 {"s3", "F5"},
                                                 {"s4", "Ctrl + F1"},
                                                 {"s5", "Alt + Num 6"}});
    GroupItemArgs damaged;
    damaged.text = "s6【快捷键Ctrl + F9";
    damaged.dataText = soundPath("s6");
    store().insertItem(category, damaged);
    showCategory(category);
    applySoundHotkeys(kRegisterHotkeys);
    pump();
    const std::vector<Message> refused = {
        {kHotkeyMessageCaption, std::string(kHotkeysRepeatedMessage) + "\r\nCtrl + F1：s1、s4\r\n\r\n" +
                                    kHotkeysRefusedMessage + "\r\n" + damaged.text}};
    EXPECT_EQ(shownMessages(), refused);
    EXPECT_EQ(g().hotkeyIds[3], 0);
    EXPECT_EQ(g().hotkeyIds[5], 0);
    EXPECT_EQ(g().hotkeyIds[1], 0) << "a tile without a tag gets no id";

    const struct {
        const char* name;
        int modifiers, vk;
        const char* plays;  // the sound's name, "" for none
    } presses[] = {
        {"the first of two tiles with the same combination", kCtrl, kF1, "s1"},
        {"a key alone", 0, kF5, "s3"},
        {"a number-pad key with Alt", kAlt, kNum6, "s5"},
        {"a combination no tile carries", kCtrl, kF2, ""},
        {"the key of a tile without its bracket", kCtrl, 120, ""},
    };
    for (const auto& row : presses)
        EXPECT_EQ(press(row.modifiers, row.vk), *row.plays ? soundPath(row.plays) : "") << row.name;

    // The board's next pass meets the same refusals and keeps quiet about them.
    renewSoundHotkeys();
    applySoundHotkeys(kRegisterHotkeys);
    pump();
    EXPECT_EQ(shownMessages(), refused);
    EXPECT_EQ(press(kCtrl, kF1), soundPath("s1")) << "registering twice keeps the tile's own combination";
}

TEST_F(SoundHotkeysTest, ACombinationTheDesktopRefusesIsReported) {
    headless::refuseHotkey(kCtrl | kShift, 'K');
    showCategory(addCategory("铃声(2)", {{"s1", "Ctrl + Shift + K"}, {"s2", "Ctrl + L"}}));
    applySoundHotkeys(kRegisterHotkeys);
    pump();
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].text,
              std::string(kHotkeysRefusedMessage) + "\r\ns1" + hotkeyTag("Ctrl + Shift + K"));
    EXPECT_EQ(g().hotkeyIds[0], 0);
    EXPECT_EQ(press(kCtrl, 'L'), soundPath("s2")) << "the other tiles still play";

    shownMessages().clear();
    renewSoundHotkeys();
    setHotkeySwitch(true);
    renewSoundHotkeys();
    pump();
    EXPECT_TRUE(shownMessages().empty()) << "said once";
}

// While the input box is open, in either mode, a press plays nothing: the user is told that
// the combination is taken and the box's text box has the focus again.
TEST_F(SoundHotkeysTest, APressWhileTheInputBoxIsOpenSaysTheCombinationIsTaken) {
    showCategory(addCategory("铃声(1)", {{"s1", "Ctrl + F1"}}));
    applySoundHotkeys(kRegisterHotkeys);
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        shownMessages().clear();
        showInputBox("自定义快捷键", "提示:直接在键盘上输入你的目标热键", "快捷键", mode);
        pump();
        g().inputBoxFrame.focusElement(g().inputBoxButtons[1].getIndex());
        EXPECT_EQ(press(kCtrl, kF1), "");
        EXPECT_EQ(shownMessages(), (std::vector<Message>{{"提示", "快捷键已存在,请更换！"}}));
        EXPECT_EQ(g().inputBoxFrame.focusedElement(), g().inputBoxEdit.getIndex());
        onInputBoxButton(g().inputBoxFrame.getHwnd(), g().inputBoxButtons[1].getIndex());
        pump();
        pressFromAnotherThread(kCtrl, kF1);
        EXPECT_EQ(g().playerEngine.state(), PLAYER_STATE_PLAYING) << "the box closed, the press plays at once";
        pump();
        EXPECT_EQ(g().values.playingFilePath, soundPath("s1"));
        g().playerEngine.close();
    }
}

TEST_F(SoundHotkeysTest, TheHotkeySwitchRegistersAndRevokes) {
    showCategory(addCategory("铃声(1)", {{"s1", "Ctrl + F1"}}));
    SwitchElement& hotkeys = g().optionSwitches[1];
    if (!hotkeys.isCreated()) {
        SwitchMarkImageArgs args;
        args.place.left = 300, args.place.top = 120;
        hotkeys.createDefault(form(), args);
    }
    const struct {
        bool on;
        const char* stored;
        bool grabbed;
        bool plays;
    } turns[] = {{true, "shi", true, true}, {false, "fou", false, false}, {true, "shi", true, true}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.stored);
        hotkeys.checked(turn.on ? 1 : 0, 1);
        onSettingsChanged(form(), hotkeys.getIndex());
        pump();
        EXPECT_EQ(readSetting("rejian", "qiyong"), turn.stored);
        EXPECT_EQ(headless::hotkeyGrabbed(kCtrl, kF1), turn.grabbed);
        EXPECT_EQ(press(kCtrl, kF1), turn.plays ? soundPath("s1") : "");
    }
}

// Each category's hotkeys are registered while it is shown: a press plays the sound that
// carries the combination, never the tile at the same place in another category.
TEST_F(SoundHotkeysTest, TheShownCategoryOwnsTheHotkeys) {
    const int first = addCategory("铃声(1)", {{"a1", "Ctrl + F1"}});
    const int second = addCategory("笑声(2)", {{"b1", ""}, {"b2", "Ctrl + F2"}});
    setHotkeySwitch(true);
    showCategory(first);
    EXPECT_EQ(press(kCtrl, kF1), soundPath("a1"));
    const struct {
        const char* name;
        int category;
        const char* f1;
        const char* f2;
    } steps[] = {{"the second category", second, "", "b2"}, {"back to the first", first, "a1", ""}};
    for (const auto& step : steps) {
        showCategory(step.category);
        EXPECT_EQ(headless::hotkeyGrabbed(kCtrl, kF1), *step.f1 != 0) << step.name;
        EXPECT_EQ(press(kCtrl, kF1), *step.f1 ? soundPath(step.f1) : "") << step.name;
        EXPECT_EQ(press(kCtrl, kF2), *step.f2 ? soundPath(step.f2) : "") << step.name;
    }
    setHotkeySwitch(false);
    showCategory(second);
    EXPECT_FALSE(headless::hotkeyGrabbed(kCtrl, kF1)) << "with the switch off nothing is registered";
    EXPECT_FALSE(headless::hotkeyGrabbed(kCtrl, kF2));
}

// Esc pressed on the main window stops the sound that plays; other keys and an Esc with
// nothing playing change nothing.
TEST_F(SoundHotkeysTest, EscOnTheFormStopsThePlayingSound) {
    showCategory(addCategory("铃声(1)", {{"s1", ""}}));
    const struct {
        const char* name;
        bool playing;
        int key;
        bool playsAfter;
        bool inSearchBox;  // the search box has the keyboard
    } keys[] = {{"Esc while playing", true, VK_ESCAPE, false, false},
                {"Enter while playing", true, VK_RETURN, true, false},
                {"a letter while playing", true, 'A', true, false},
                {"Esc with nothing playing", false, VK_ESCAPE, false, false},
                {"Esc while typing a search word", true, VK_ESCAPE, false, true}};
    for (const auto& row : keys) {
        g().playerEngine.close();
        g().values.playingSoundRow = 0;
        if (row.playing) playSoundRow(1);
        ASSERT_EQ(g().playerEngine.state() == PLAYER_STATE_PLAYING, row.playing) << row.name;
        SetForegroundWindow(form());
        if (row.inSearchBox) {
            g().mainFrame.focusElement(g().mainTextBoxes[0].getIndex());
            ASSERT_EQ(g().mainFrame.focusedElement(), g().mainTextBoxes[0].getIndex());
        }
        headless::pressKey(row.key);
        pump();
        EXPECT_EQ(g().playerEngine.state() == PLAYER_STATE_PLAYING, row.playsAfter) << row.name;
        EXPECT_EQ(g().values.playingSoundRow, row.playing ? 1 : 0) << row.name << ": the row is left as it was";
    }
}

// A press on the hotkey of the sound that plays stops it; once it ended or Esc stopped it,
// the next press plays it again.
TEST_F(SoundHotkeysTest, ASoundThatEndedOrWasStoppedPlaysAgainAtTheNextPress) {
    showCategory(addCategory("铃声(2)", {{"long", "Ctrl + F1"}, {"short", "Ctrl + F2"}}));
    writeSound("short", 2);
    applySoundHotkeys(kRegisterHotkeys);
    const auto plays = [] { return g().playerEngine.state() == PLAYER_STATE_PLAYING; };
    const struct {
        const char* name;
        std::function<void()> before;
        int vk;
        bool playing;
    } steps[] = {
        {"a first press", {}, kF1, true},
        {"a press while it plays", {}, kF1, false},
        {"the next press", {}, kF1, true},
        {"a press after Esc", [&] { headless::pressKey(VK_ESCAPE); pump(); }, kF1, true},
        {"another sound", {}, kF2, true},
        {"a press after it ended",
         [&] { ASSERT_TRUE(sxtest::waitFor([&] { pump(); return !plays(); }, 3000)); }, kF2, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        SetForegroundWindow(form());
        if (step.before) step.before();
        headless::pressHotkey(kCtrl, step.vk);
        pump();
        EXPECT_EQ(plays(), step.playing);
        EXPECT_EQ(g().values.playingSoundRow, step.playing ? step.vk - kF1 + 1 : -1);
    }
}

// However a sound stops, by a second click on its tile, a second press of its hotkey, Esc
// or at its end, the play strip's progress bar is left empty, also through a switch of page
// and back.
TEST_F(SoundHotkeysTest, EveryStopEmptiesTheProgressBar) {
    showCategory(addCategory("铃声(1)", {{"long", "Ctrl + F1"}}));
    writeSound("long", 25);
    applySoundHotkeys(kRegisterHotkeys);
    restoreNavPage(2);
    pump();
    ProgressBarElement& bar = g().playProgressBar;
    const auto barPixels = [&] {
        pump();
        std::vector<std::uint32_t> pixels;
        const Surface* shown = headless::shownPicture(form());
        const Rect r = bar.getHostRect();
        for (int y = r.top; shown && y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(shown->at(x, y));
        return pixels;
    };
    const std::vector<std::uint32_t> empty = barPixels();
    ASSERT_FALSE(empty.empty()) << "the bar does not show";
    const auto plays = [] { return g().playerEngine.state() == PLAYER_STATE_PLAYING; };
    // The progress timer's ticks until `done`.
    const auto tickUntil = [&](const std::function<bool()>& done) {
        return sxtest::waitFor([&] {
            clock_->advance(kLocalPlayTimerMs);
            pump();
            return done();
        }, 10000);
    };
    const auto click = [&] { clickAt(middleOfItem(board(), 1)); };
    const auto press = [&] { headless::pressHotkey(kCtrl, kF1); pump(); };
    const auto timerStopped = [&] { return localPlayTimerPeriod() == 0; };
    const struct {
        const char* name;
        std::function<void()> start, stop;
    } ways[] = {
        {"a second click on its tile", click, click},
        {"a second press of its hotkey", press, press},
        {"Esc", click, [&] { headless::pressKey(VK_ESCAPE); tickUntil(timerStopped); }},
        {"its end", press, [&] { tickUntil(timerStopped); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        SetForegroundWindow(form());
        way.start();
        ASSERT_TRUE(plays());
        ASSERT_TRUE(tickUntil([&] { return bar.setPosition() > 0; })) << "the bar never moved";
        EXPECT_NE(barPixels(), empty) << "the bar shows nothing of the sound";
        way.stop();
        EXPECT_FALSE(plays()) << "the sound did not stop";
        EXPECT_EQ(bar.setPosition(), 0);
        EXPECT_EQ(barPixels(), empty) << "the stopped sound left the bar filled";
        restoreNavPage(1);
        pump();
        restoreNavPage(2);
        EXPECT_EQ(barPixels(), empty) << "after a switch of page";
    }
}

// The desktop's keys are read on a thread of their own. Here the presses come from another
// thread while the main thread takes no message, as when it is busy with a first picture:
// each press starts (or stops) its sound at once, in the order of the presses, and the main
// thread, once free, shows what plays without opening the sound a second time.
TEST_F(SoundHotkeysTest, APressWhileTheMainThreadIsBusyIsAnsweredAtOnce) {
    showCategory(addCategory("铃声(2)", {{"s1", "Ctrl + F1"}, {"s2", "Ctrl + F2"}}));
    applySoundHotkeys(kRegisterHotkeys);
    pump();
    const std::int32_t engine = g().playerEngine.handle();
    const auto firstOutput = [engine] { return AudioGetPlaybackStats(engine).openToFirstOutputUs; };
    const auto plays = [] { return g().playerEngine.state() == PLAYER_STATE_PLAYING; };
    setLocalPlayTimer(0);

    pressFromAnotherThread(kCtrl, kF1);
    EXPECT_TRUE(plays()) << "started before the main thread took the press";
    EXPECT_EQ(g().values.playingSoundRow, 1);
    EXPECT_EQ(localPlayTimerPeriod(), 0) << "the progress is the main thread's to start";
    ASSERT_TRUE(sxtest::waitFor([&] { return firstOutput() >= 0; })) << "heard with the main thread still busy";
    const std::int64_t opened = firstOutput();
    pump();
    EXPECT_EQ(firstOutput(), opened) << "the main thread did not open the sound again";
    EXPECT_TRUE(plays());
    EXPECT_EQ(g().values.playingFilePath, soundPath("s1"));
    EXPECT_EQ(localPlayTimerPeriod(), kLocalPlayTimerMs);

    // Two presses before the main thread is free: the second tile plays, and the board
    // shows it alone as the one that plays.
    pressFromAnotherThread(kCtrl, kF1);
    EXPECT_FALSE(plays()) << "the press on the tile that plays stops it at once";
    EXPECT_EQ(g().values.playingSoundRow, -1);
    pressFromAnotherThread(kCtrl, kF2);
    EXPECT_TRUE(plays());
    pump();
    EXPECT_EQ(g().values.playingSoundRow, 2);
    EXPECT_EQ(g().values.playingFilePath, soundPath("s2"));
    EXPECT_EQ(board().getItemIcon(1), soundTilePictures().idle) << "the first tile is idle again";
    EXPECT_EQ(board().getItemIcon(2), appAssetBytes("sound_tile_playing.png"));
    EXPECT_EQ(localPlayTimerPeriod(), kLocalPlayTimerMs);

    // A click on the first tile taken before the main thread came to a press on the second
    // one: the click's sound plays and only its tile shows it.
    pressFromAnotherThread(kCtrl, kF1);
    pressFromAnotherThread(kCtrl, kF2);
    playSoundRow(1);
    pump();
    EXPECT_EQ(g().values.playingSoundRow, 1);
    EXPECT_EQ(g().values.playingFilePath, soundPath("s1"));
    EXPECT_EQ(board().getItemIcon(1), appAssetBytes("sound_tile_playing.png"));
    EXPECT_EQ(board().getItemIcon(2), soundTilePictures().idle);
    EXPECT_TRUE(shownMessages().empty());
}

// What only the main thread can answer is left to it: a tile whose file is gone or plays
// nothing, and any
// press while the input box is open. A combination the switch took back is not read at all.
TEST_F(SoundHotkeysTest, APressTheMainThreadMustAnswerPlaysNothingBeforeIt) {
    showCategory(addCategory("铃声(2)", {{"gone", "Ctrl + F1"}, {"s2", "Ctrl + F2"}}));
    applySoundHotkeys(kRegisterHotkeys);
    pump();
    const struct {
        const char* name;
        std::function<void()> before;
        int vk;
        std::vector<Message> told;
    } cases[] = {
        {"a tile whose file was cut to nothing", [&] { platform::writeWholeFile(soundPath("gone"), ""); }, kF1,
         {{kSoundMissingCaption, kSoundUnplayableMessage}}},
        {"a tile whose file was deleted", [&] { ASSERT_TRUE(deleteFile(soundPath("gone"))); }, kF1,
         {{kSoundMissingCaption, kSoundMissingMessage}}},
        {"the input box open",
         [] { showInputBox("自定义快捷键", "提示:直接在键盘上输入你的目标热键", "快捷键", 1); },
         kF2, {{kHotkeyMessageCaption, kHotkeyTakenMessage}}},
        {"the hotkeys switched off", [] { applySoundHotkeys(kRevokeHotkeys); }, kF2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g().playerEngine.close();
        g().values.playingSoundRow = 0;
        c.before();
        pump();
        shownMessages().clear();
        pressFromAnotherThread(kCtrl, c.vk);
        EXPECT_NE(g().playerEngine.state(), PLAYER_STATE_PLAYING);
        EXPECT_EQ(g().values.playingSoundRow, 0);
        ASSERT_TRUE(sxtest::waitFor([&] { pump(); return shownMessages().size() >= c.told.size(); }));
        pump();
        EXPECT_EQ(shownMessages(), c.told);
        EXPECT_NE(g().playerEngine.state(), PLAYER_STATE_PLAYING);
        if (g().inputBoxFrame.isCreated()) onInputBoxButton(g().inputBoxFrame.getHwnd(), g().inputBoxButtons[1].getIndex());
        pump();
    }
}

// The last run left the hotkey switch on: start-up registers the shown category's hotkeys.
class SoundHotkeysAtStartTest : public SoundHotkeysTest {
protected:
    void prepare() override {
        writeSetting("rejian", "qiyong", "shi");
        writeSetting("yinxia0", "fenlei", "2");
        writeSetting("shifou", "shouci", "2016");
        writeSound("start");
        ASSERT_TRUE(writeSoundBoardFile(soundBoardFilePath(),
                                        {{"默认音效(0)", {}}, {"铃声(1)", {{"开场" + hotkeyTag("Shift + F7"), soundPath("start")}}}}));
    }
};

TEST_F(SoundHotkeysAtStartTest, StartUpRegistersTheSavedHotkeys) {
    ASSERT_EQ(g().values.currentCategory, 2);
    EXPECT_TRUE(headless::hotkeyGrabbed(kShift, kF7));
    EXPECT_NE(g().hotkeyIds[0], 0);
    EXPECT_EQ(press(kShift, kF7), soundPath("start"));
}

// The last run left two sounds with one combination (an import repeated it): the start
// names the repeat as such, and the first sound plays.
class RepeatedHotkeyAtStartTest : public SoundHotkeysTest {
protected:
    void prepare() override {
        answerMessages();  // the start's own box
        writeSetting("rejian", "qiyong", "shi");
        writeSetting("yinxia0", "fenlei", "1");
        writeSetting("shifou", "shouci", "2016");
        writeSound("first");
        writeSound("again");
        ASSERT_TRUE(writeSoundBoardFile(soundBoardFilePath(), {{"默认音效(2)",
                                                                {{"开场" + hotkeyTag("Shift + F7"), soundPath("first")},
                                                                 {"再来" + hotkeyTag("Shift + F7"), soundPath("again")}}}}));
    }
};

TEST_F(RepeatedHotkeyAtStartTest, TheStartNamesTheRepeatOnce) {
    ASSERT_TRUE(sxtest::waitFor([&] { pump(); return !shownMessages().empty(); })) << "nothing was said";
    const Message repeat{kHotkeyMessageCaption, std::string(kHotkeysRepeatedMessage) + "\r\nShift + F7：开场、再来"};
    EXPECT_EQ(shownMessages(), std::vector<Message>{repeat});
    EXPECT_EQ(press(kShift, kF7), soundPath("first"));
}

}  // namespace
}  // namespace sonivex
