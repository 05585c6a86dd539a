// The mini window on the headless desktop (1024 pixels wide) over the whole main window,
// with the player engine on SDL's dummy driver: its place and elements, the slots' captions
// and the chooser from the category file, slots clicked in sequence, a missing file, a slot
// given another sound, "返回", and the window closed while it is being built.
#include "app/windows/MiniWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/SettingsFile.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "app/main/Navigation.h"
#include "app/main/MainWindowState.h"
#include "app/support/MainWindowScene.h"
#include "app/board/ListFiles.h"
#include "app/board/SoundPlayback.h"
#include "app/windows/TrayIcon.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/files.h"
#include "platform/win/Callables.h"
#include "support/Artifacts.h"
#include "support/EnvVar.h"
#include "support/InkRows.h"
#include "ui/containers/MessageDialog.h"
#include "ui/window/HostComposition.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::MainWindowScene;

constexpr int kRate = 8000;

class MiniWindowTest : public MainWindowScene {
protected:
    static HostWindow& frame() { return g().miniWindowFrame; }
    static SwitchElement& slot(int n) { return g().miniSlotSwitches[static_cast<std::size_t>(n - 1)]; }
    static ComboBoxElement& chooser() { return g().miniSoundCombo; }
    static bool enginePlays() { return g().playerEngine.state() == PLAYER_STATE_PLAYING; }

    // A sound file of the given length; slots take it through the settings file.
    std::string sound(const std::string& name, int milliseconds) {
        return folder_.write(name, sxtest::wavBytes(kRate, 1, sxtest::squareWave(kRate * milliseconds / 1000, 8000)));
    }
    // The mini window as the title bar's mini command opens it.
    void openMini() {
        onTitleBarCommand(form(), g().titleBarToolbar.getIndex(), 3);
        pump();
        ASSERT_TRUE(frame().isCreated());
    }
    Point middleOnScreen(const ComponentBase& element) const {
        const Rect w = windowRect(frame().getHwnd());
        const Rect r = element.getHostRect();
        return {w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    }
    // A press and a release apart, as a hand makes them; clicks are far enough apart in
    // time not to make a double click.
    void clickMini(const ComponentBase& element, int button = 1) {
        clock_->advance(1000);
        const Point p = middleOnScreen(element);
        headless::mouseMove(p);
        pump();
        headless::mouseDown(p, button);
        pump();
        headless::mouseUp(p, button);
        pump();
    }
    // Real time passes for the engine; the headless clock does not need to.
    void waitForSoundEnd() {
        for (int waited = 0; enginePlays() && waited < 5000; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            pump();
        }
        ASSERT_FALSE(enginePlays()) << "the sound did not end";
    }
    // The text of the message dialog that shows during body, answered by its button.
    std::string messageDuring(const std::function<void()>& body) {
        std::string message;
        const TIMERPROC read = MakeTimerProc([&](Hwnd, UINT, std::intptr_t id, DWORD) {
            for (const auto& dialog : messageDialogs()) {
                if (!dialog->window()) continue;
                KillTimer(Hwnd(), id);
                message = dialog->label().caption();
                const Rect b = dialog->button(1).getHostRect();
                const Rect w = windowRect(dialog->window());
                headless::click({w.left + (b.left + b.right) / 2, w.top + (b.top + b.bottom) / 2});
            }
        });
        const std::intptr_t timer = SetTimer(Hwnd(), 0, 10, read);
        body();
        KillTimer(Hwnd(), timer);
        return message;
    }

    testutil::EnvVar driver_{"SDL_AUDIODRIVER", "dummy"};
    sxtest::TempFolder folder_;
};


// The window stands at ((screen width - 400) / 2, 30), topmost and with the program's
// task-list entry (the main window is hidden meanwhile), and its elements at their places;
// only the elements show.
TEST_F(MiniWindowTest, TheWindowAndItsElementsStandAtTheirPlaces) {
    openMini();
    const Hwnd mini = frame().getHwnd();
    EXPECT_TRUE(IsWindowVisible(mini));
    const Rect place = windowRect(mini);
    EXPECT_EQ(place.left, (GetSystemMetrics(SM_CXSCREEN) - 400) / 2);
    EXPECT_EQ(place.top, 30);
    EXPECT_EQ(place.width(), 362);
    EXPECT_EQ(place.height(), 70);
    EXPECT_EQ(frame().setTopmost(), 1);
    EXPECT_EQ(GetWindowLong(mini, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0) << "no task-list entry";
    EXPECT_EQ(GetWindowText(mini), "SonivexV6.0") << "named for the desktop as the program";

    struct Row {
        std::string name;
        const ComponentBase* element;
        Rect rect;  // in the window
    };
    std::vector<Row> rows = {{"bar", &g().miniPictures[0], {40, 25, 340, 70}},
                             {"logo", &g().miniPictures[1], {10, 7, 80, 77}},
                             {"return", &g().miniButtons[0], {330, 25, 362, 70}}};
    for (int n = 1; n <= 6; ++n) {
        const int left = 40 + 34 + 43 * (n - 1);
        rows.push_back({"slot " + std::to_string(n), &slot(n), {left, 25, left + 40, 70}});
        if (n < 6)
            rows.push_back({"separator " + std::to_string(n), &g().miniSlotTexts[static_cast<std::size_t>(n - 1)],
                            {left + 41, 30, left + 42, 65}});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.element->isCreated());
        EXPECT_EQ(row.element->getHostRect(), row.rect);
    }
    const FontSpec font = slot(1).getFont();
    EXPECT_EQ(font.face, appLook().uiFontName);
    EXPECT_EQ(font.size, 12);
    EXPECT_EQ(font.colour, 0xECECEC) << "the window's font for its elements";
    EXPECT_EQ(chooser().visible(), 0) << "only the chooser's list ever shows";
    EXPECT_EQ(chooser().getHostRect().left, 74);
    EXPECT_EQ(frame().isTransparentAt(2, 2), 1) << "the window's own background is clear";
    EXPECT_EQ(frame().getPixel(116, 60), 0x302823) << "the dark bar between two slots";
}

// The idle slot's face shows its panel shrunk to 40 x 45 and the note over it whole and
// upright: a ♪ is taller than it is wide, and it keeps to the rows above the caption. An
// empty slot has no caption to mix into the note's pixels.
TEST_F(MiniWindowTest, TheSlotsNoteStandsWholeAndUprightInItsFace) {
    appSettings().writeMiniSlot(6, "");
    openMini();
    const Rect face = slot(6).getHostRect();
    ASSERT_EQ(face.width(), 40);
    const Hdc composed = renderChildren(frame().getHwnd(), RenderRequest{});
    const Surface* surface = composed ? GetDCSurface(composed) : nullptr;
    ASSERT_NE(surface, nullptr);
    // The panel is the bar lightened a little; the note is much lighter.
    const auto lit = [&](int x, int y) {
        const std::uint32_t pixel = surface->row(face.top + y)[face.left + x];
        return ((pixel >> 16) & 0xFF) > 0x58 && ((pixel >> 8) & 0xFF) > 0x58 && (pixel & 0xFF) > 0x58;
    };
    int top = face.height(), bottom = -1, left = face.width(), right = -1;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (lit(x, y)) top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
                           right = std::max(right, x);
    DeleteDC(composed);
    ASSERT_GE(bottom, 0) << "no note in the face";
    const int height = bottom - top + 1, width = right - left + 1;
    EXPECT_GE(top, 1) << "the note's top is inside the face";
    EXPECT_LE(bottom, 15) << "the note stays above the caption's line";
    EXPECT_GE(height, 10) << "the note is not squashed";
    EXPECT_GT(height, width) << "a note stands upright";
}

// Every slot shows its note above its caption, clear of it, whether the caption takes one
// line or wraps to two (four characters do not fit one line of the face): the rows of the
// note's dim ink and the rows of the caption's white ink do not meet, and the caption shows
// all its lines. (The first slot's left edge lies under the logo.)
TEST_F(MiniWindowTest, TheSlotsNoteStandsClearAboveItsCaption) {
    const struct {
        int slot;
        const char* path;
        int lines;
    } rows[] = {{2, "C:\\音效\\鼓.mp3", 1}, {3, "C:\\音效\\掌声.mp3", 1}, {4, "C:\\音效\\欢呼掌声.mp3", 2},
                {5, "C:\\音效\\搞笑铃声.mp3", 2}};
    for (const auto& row : rows) appSettings().writeMiniSlot(row.slot, row.path);
    openMini();
    const Hdc composed = renderChildren(frame().getHwnd(), RenderRequest{});
    const Surface* surface = composed ? GetDCSurface(composed) : nullptr;
    ASSERT_NE(surface, nullptr);
    std::vector<std::uint32_t> window;
    for (int y = 0; y < kMiniWindowHeight; ++y)
        for (int x = 0; x < kMiniWindowWidth; ++x) window.push_back(surface->row(y)[x] & 0xFFFFFF);
    DeleteDC(composed);
    sxtest::saveArtifactPng(window, kMiniWindowWidth, kMiniWindowHeight, "mini_window_slot_captions.png");
    for (const auto& row : rows) {
        SCOPED_TRACE("slot " + std::to_string(row.slot));
        const Rect face = slot(row.slot).getHostRect();
        std::vector<std::uint32_t> pixels;
        for (int y = face.top; y < face.bottom; ++y)
            for (int x = face.left; x < face.right; ++x)
                pixels.push_back(window[static_cast<std::size_t>(y * kMiniWindowWidth + x)]);
        // The panel is the bar lightened a little; the note is lighter, the caption white.
        const std::vector<sxtest::InkRun> runs = sxtest::inkRuns(pixels, face.width(), face.height(), 0x58);
        ASSERT_GE(runs.size(), 2u) << "the note and the caption share their rows";
        EXPECT_LT(runs[0].lightest, 0xB0) << "caption ink in the note's rows " << runs[0].top << "-" << runs[0].bottom;
        EXPECT_GE(runs[0].bottom - runs[0].top + 1, 10) << "the note is squashed";
        for (std::size_t k = 1; k < runs.size(); ++k)
            EXPECT_GE(runs[k].lightest, 0xB0) << "no caption ink in rows " << runs[k].top << "-" << runs[k].bottom;
        const int captionRows = runs.back().bottom - runs[1].top + 1;
        EXPECT_GE(captionRows, row.lines == 1 ? 6 : 20) << "the caption's lines do not all show";
        EXPECT_LE(captionRows, row.lines == 1 ? 16 : 32);
        EXPECT_LT(runs.back().bottom, face.height() - 1) << "the caption runs into the face's edge";
    }
}

// After the first run the slots hold the six presets; captions are file names without
// their extension, cut to four characters.
TEST_F(MiniWindowTest, SlotCaptionsAreTheFileNamesCutToFourCharacters) {
    openMini();
    const char* presets[] = {"导师按键", "动感循环", "多人大笑", "非诚勿扰", "搞笑铃声", "欢呼掌声"};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(slot(n).caption(), presets[n - 1]) << "slot " << n;
    const struct {
        const char* path;
        const char* caption;
    } names[] = {{"C:\\音效\\一二三四五.mp3", "一二三四"}, {"C:\\音效\\鼓.mp3", "鼓"}, {"/s/掌声.wav", "掌声"},
                 {"C:\\音效\\ab.MP3", "ab"},            {"C:\\音效\\", ""},       {"", ""}};
    for (const auto& row : names) EXPECT_EQ(miniSlotCaption(row.path), row.caption) << row.path;
}

// The chooser's lines for category files, read as the main window reads them.
TEST_F(MiniWindowTest, ChooserLinesListEveryCategoryAndItsNumberedSounds) {
    std::string tenSounds = "{流行\r\n";
    for (int k = 1; k <= 10; ++k) tenSounds += "s" + std::to_string(k) + "←→C:\\" + std::to_string(k) + ".mp3\r\n";
    tenSounds += "}\r\n";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<MiniSoundItem> items;
    } rows[] = {
        {"a line without a separator is left out",
         "{默认音效(2)\r\na←→C:\\a.mp3\r\nb\r\nc←→C:\\c.mp3\r\n}\r\n",
         {{"分类标题※默认音效(2)", ""}, {"01|a", "C:/a.mp3"}, {"02|c", "C:/c.mp3"}}},
        {"two categories, one empty",
         "{甲(空)\r\n}\r\n{乙(1)\r\n狗叫【快捷键Ctrl + A】←→C:\\狗叫.mp3\r\n}\r\n",
         {{"分类标题※甲(空)", ""}, {"分类标题※乙(1)", ""}, {"01|狗叫【快捷键Ctrl + A】", "C:/狗叫.mp3"}}},
        {"a brace inside a title makes no second category", "{a{b}\r\n", {{"分类标题※a{b", ""}}},
        {"no file", "", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(miniSoundItems(parseSoundBoard(row.bytes).categories), row.items) << row.name;
    const std::vector<MiniSoundItem> ten = miniSoundItems(parseSoundBoard(tenSounds).categories);
    ASSERT_EQ(ten.size(), 11u);
    EXPECT_EQ(ten[2].text, "02|s2");
    EXPECT_EQ(ten[10].text, "010|s10");
}

// The chooser shows the category file the mini command saved: categories with their icon
// and no path, sounds with their path as extra text; without the file it stays empty.
TEST_F(MiniWindowTest, TheChooserIsFilledFromTheSavedCategoryFile) {
    openMini();
    const std::vector<MiniSoundItem> expected = miniSoundItems(readSoundBoardFile(soundBoardFilePath()).categories);
    ASSERT_GT(expected.size(), 1u) << "the built-in sounds of the first run";
    ASSERT_EQ(chooser().itemCount(), static_cast<int>(expected.size()));
    const std::string icon = appAssetBytes("mini_category_icon.png");
    for (int k = 1; k <= chooser().itemCount(); ++k) {
        const MiniSoundItem& item = expected[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(chooser().itemText(k), item.text) << k;
        EXPECT_EQ(chooser().itemExtraText(k), item.path) << k;
        EXPECT_EQ(chooser().itemIcon(k), item.path.empty() ? icon : "") << k;
    }
    clickMini(g().miniButtons[0]);
    std::filesystem::remove(std::filesystem::path(runDirectory()) / "datlieb1.dll");
    enterMiniMode();
    EXPECT_EQ(chooser().itemCount(), 0) << "a missing file leaves the list empty";
}

// Slots clicked in sequence: which slot is on, what plays. A slot whose own sound has
// ended plays it again with one click.
TEST_F(MiniWindowTest, ClickedSlotsPlayStopAndTakeOver) {
    const SettingsFile settings = appSettings();
    const std::string longSound = sound("long.wav", 20000);
    const std::string shortSound = sound("short.wav", 100);
    settings.writeMiniSlot(2, longSound);
    settings.writeMiniSlot(3, shortSound);
    // The board's progress timer is the process's own: a test run before may have left it going.
    setLocalPlayTimer(0);
    openMini();
    const struct {
        const char* name;
        int click;
        bool waitForEnd;  // the sound that plays ends by itself before the click
        int slotOn;       // 0: none
        bool plays;
        std::string path;
    } steps[] = {
        {"slot 2 plays", 2, false, 2, true, longSound},
        {"slot 2 again stops it", 2, false, 0, false, longSound},
        {"and once more plays it", 2, false, 2, true, longSound},
        {"slot 3 takes over", 3, false, 3, true, shortSound},
        {"slot 3 after its sound ended plays it again", 3, true, 3, true, shortSound},
        {"slot 2 after slot 3 ended", 2, true, 2, true, longSound},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.waitForEnd) waitForSoundEnd();
        clickMini(slot(step.click));
        for (int n = 1; n <= 6; ++n) EXPECT_EQ(slot(n).checked(), n == step.slotOn ? 1 : 0) << "slot " << n;
        EXPECT_EQ(enginePlays(), step.plays);
        EXPECT_EQ(g().values.playingFilePath, step.path);
    }
    EXPECT_EQ(localPlayTimerPeriod(), 0) << "the mini window's sounds start no progress timer";
}

// The volume and the output device come from the settings file at each play; the volume
// is held to the main window's range.
TEST_F(MiniWindowTest, SlotsPlayAtTheSavedVolumeOnTheSavedDevice) {
    const SettingsFile settings = appSettings();
    settings.writeMiniSlot(1, sound("one.wav", 20000));
    openMini();
    const struct {
        const char* saved;
        int volume;
    } rows[] = {{"", 80}, {"35", 35}, {"100", 99}, {"0", 20}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.saved);
        settings.write(settings::kVolume, row.saved);
        settings.write(settings::kOutputDevice, std::string("设备") + row.saved);
        slot(1).checked(0);
        clickMini(slot(1));
        ASSERT_TRUE(enginePlays());
        EXPECT_EQ(g().playerEngine.volume(), row.volume);
        EXPECT_EQ(g().playerConfig.outputDevice(g().playerEngine.handle()), std::string("设备") + row.saved);
    }
}

// Esc stops what plays, with the keyboard focus on the window and on a clicked slot.
TEST_F(MiniWindowTest, EscStopsTheSlotsSound) {
    appSettings().writeMiniSlot(1, sound("one.wav", 20000));
    openMini();
    for (const bool clicked : {false, true}) {
        SCOPED_TRACE(clicked ? "a clicked slot" : "the window");
        if (clicked) {
            clickMini(slot(1));
        } else {
            playMiniSlot(frame().getHwnd(), slot(1).getIndex());
        }
        ASSERT_TRUE(enginePlays());
        EXPECT_EQ(frame().focusedElement(), clicked ? slot(1).getIndex() : 0);
        headless::pressKey(27);
        pump();
        EXPECT_FALSE(enginePlays());
    }
}

// An empty slot, one whose file is gone and one whose file plays nothing (0 bytes) say so
// and play nothing; what played stops.
TEST_F(MiniWindowTest, AMissingSlotFileIsReported) {
    const SettingsFile settings = appSettings();
    settings.writeMiniSlot(1, sound("one.wav", 20000));
    const std::string empty = folder_.file("empty.mp3");
    ASSERT_TRUE(platform::writeWholeFile(empty, ""));
    settings.writeMiniSlot(4, empty);
    settings.writeMiniSlot(5, folder_.file("gone.mp3"));
    settings.writeMiniSlot(6, "");
    openMini();
    const struct {
        int slot;
        const char* message;
    } rows[] = {{4, kSoundUnplayableMessage}, {5, kMiniSlotMissingMessage}, {6, kMiniSlotMissingMessage}};
    for (const auto& row : rows) {
        const int n = row.slot;
        SCOPED_TRACE(n);
        clickMini(slot(1));
        ASSERT_TRUE(enginePlays());
        const std::string message = messageDuring([&] { clickMini(slot(n)); });
        EXPECT_EQ(message, row.message);
        EXPECT_FALSE(enginePlays());
        EXPECT_EQ(slot(1).checked(), 0);
    }
}

// A right click on a slot drops the chooser down; a sound picked becomes that slot's at
// once (setting and caption), a category picked changes nothing.
TEST_F(MiniWindowTest, ARightClickedSlotTakesTheSoundPicked) {
    openMini();
    const SettingsFile settings = appSettings();
    const std::string before = settings.readMiniSlot(4);
    clickMini(slot(4), 2);
    EXPECT_EQ(g().values.selectedMiniSlot, 4);
    ASSERT_EQ(chooser().dropOpen(), 1);
    ASSERT_TRUE(IsWindowVisible(chooser().dropHost().getHwnd()));
    ASSERT_EQ(chooser().itemExtraText(1), "") << "the first line is a category";
    chooser().onListItemClicked(chooser().dropHost().getHwnd(), chooser().dropList().getIndex(), 1, 1);
    pump();
    EXPECT_EQ(settings.readMiniSlot(4), before);
    EXPECT_EQ(slot(4).caption(), "非诚勿扰");

    const int last = chooser().itemCount();
    const std::string path = chooser().itemExtraText(last);
    ASSERT_FALSE(path.empty());
    clickMini(slot(4), 2);
    ASSERT_EQ(chooser().dropOpen(), 1);
    chooser().onListItemClicked(chooser().dropHost().getHwnd(), chooser().dropList().getIndex(), last, 1);
    pump();
    EXPECT_EQ(settings.readMiniSlot(4), path);
    EXPECT_EQ(slot(4).caption(), miniSlotCaption(path));
    for (int n : {1, 2, 3, 5, 6}) EXPECT_EQ(slot(n).caption(), miniSlotCaption(settings.readMiniSlot(n))) << n;
}

// "返回" stops the sound, shows the main window and closes the mini window; the next mini
// command builds it anew.
TEST_F(MiniWindowTest, ReturnBringsTheMainWindowBack) {
    appSettings().writeMiniSlot(1, sound("one.wav", 20000));
    openMini();
    EXPECT_FALSE(IsWindowVisible(form()));
    clickMini(slot(1));
    ASSERT_TRUE(enginePlays());
    clickMini(g().miniButtons[0]);
    EXPECT_FALSE(enginePlays());
    EXPECT_TRUE(IsWindowVisible(form()));
    EXPECT_FALSE(frame().isCreated());
    openMini();
    EXPECT_TRUE(IsWindowVisible(frame().getHwnd()));
    EXPECT_FALSE(IsWindowVisible(form()));
    EXPECT_EQ(slot(1).checked(), 0) << "a new window starts with every slot off";
}

// A press anywhere on the return button's face, beside the bar and away from the arrow, is
// the button's, not the desktop's below.
TEST_F(MiniWindowTest, TheReturnButtonsWholeFaceTakesTheClick) {
    const Point points[] = {{346, 55}, {350, 65}, {358, 40}};
    for (const Point p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        openMini();
        const Rect w = windowRect(frame().getHwnd());
        clock_->advance(1000);
        headless::click({w.left + p.x, w.top + p.y});
        pump();
        EXPECT_TRUE(IsWindowVisible(form())) << "the main window did not come back";
        EXPECT_FALSE(frame().isCreated());
    }
}

// The return button's face takes its presses everywhere, so it is drawn everywhere, idle
// and lit: a desktop without a compositor shows a window's clear pixels that take presses
// as black, a strip beside the bar that no other desktop shows.
TEST_F(MiniWindowTest, TheReturnButtonsWholeFaceIsDrawnIdleAndLit) {
    openMini();
    const Rect face = g().miniButtons[0].getHostRect();
    const auto clearPixels = [&] {
        int clear = 0;
        for (int y = face.top; y < face.bottom; ++y)
            for (int x = face.left; x < face.right; ++x) clear += frame().isTransparentAt(x, y);
        return clear;
    };
    EXPECT_EQ(clearPixels(), 0) << "idle";
    const std::int64_t idle = frame().getPixel(face.right - 2, face.top + 2);
    const Rect w = windowRect(frame().getHwnd());
    headless::mouseMove({w.left + face.left + 4, w.top + face.bottom - 4});
    for (int step = 0; step < 100 && frame().getPixel(face.right - 2, face.top + 2) == idle; ++step) {
        clock_->advance(20);
        pump();
    }
    ASSERT_NE(frame().getPixel(face.right - 2, face.top + 2), idle) << "the button never lit up";
    for (int step = 0; step < 50; ++step) {  // to the end of the fade
        clock_->advance(20);
        pump();
    }
    EXPECT_EQ(clearPixels(), 0) << "lit";
}

// Nothing reaches the window while it is built: a tray click or a "返回" waiting in the
// queue is handled once the chooser is full, and closes the window whole. A second build
// while the window is open, or while a close is on its way, leaves one window.
TEST_F(MiniWindowTest, TheWindowIsNeverClosedWhileItIsBuilt) {
    // A category file of many sounds, so that the fill takes a while.
    std::vector<CategoryRecord> board(200);
    for (std::size_t c = 0; c < board.size(); ++c) {
        board[c].title = "分类" + std::to_string(c);
        for (int k = 0; k < 50; ++k) board[c].sounds.push_back({"s" + std::to_string(k), "C:\\s.mp3"});
    }
    ASSERT_TRUE(writeSoundBoardFile(soundBoardFilePath(), board));
    const int lines = static_cast<int>(miniSoundItems(board).size());
    ShowWindow(form(), SW_HIDE);

    headless::trayClick(kTrayLeftClick, form());
    enterMiniMode();
    EXPECT_EQ(chooser().itemCount(), lines) << "the click waited for the fill";
    pump();
    EXPECT_FALSE(frame().isCreated());
    EXPECT_TRUE(IsWindowVisible(form()));

    ShowWindow(form(), SW_HIDE);
    enterMiniMode();
    const Hwnd first = frame().getHwnd();
    enterMiniMode();
    EXPECT_EQ(frame().getHwnd(), first) << "no second window";
    EXPECT_EQ(chooser().itemCount(), lines) << "no line twice";

    // "返回" asks the window to close; a mini command before the close is carried out still
    // ends with the mini window shown.
    playMiniSlot(frame().getHwnd(), g().miniButtons[0].getIndex());
    ShowWindow(form(), SW_HIDE);
    enterMiniMode();
    pump();
    ASSERT_TRUE(frame().isCreated());
    EXPECT_TRUE(IsWindowVisible(frame().getHwnd()));
    EXPECT_EQ(chooser().itemCount(), lines);
}

// A start with "chuangkou"/"jiyi" = "yes" shows the mini window in place of the main window,
// which a tray click brings back.
class MiniWindowStartTest : public MiniWindowTest {
protected:
    void prepare() override { writeSetting("chuangkou", "jiyi", "yes"); }
};

TEST_F(MiniWindowStartTest, AStartInTheMiniWindowLeavesTheMainWindowHidden) {
    ASSERT_TRUE(frame().isCreated());
    EXPECT_TRUE(IsWindowVisible(frame().getHwnd()));
    EXPECT_FALSE(IsWindowVisible(form()));
    EXPECT_EQ(slot(1).caption(), "导师按键");
    headless::trayClick(kTrayLeftClick, form());
    pump();
    EXPECT_TRUE(IsWindowVisible(form()));
    EXPECT_FALSE(frame().isCreated());
    EXPECT_EQ(g().pageTabs[0].currentPage(), 1);
}

}  // namespace
}  // namespace sonivex
