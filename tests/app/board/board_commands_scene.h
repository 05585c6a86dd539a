// The whole main window for the tests of the sound board's menu commands: file dialogs
// answered by the test, questions and input boxes answered by clicks from a timer, and the
// store, the board and the category titles read back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/skin/PopupMenus.h"
#include "app/board/BoardCommands.h"
#include "app/board/SoundHotkeys.h"
#include "app/board/BoardLoad.h"
#include "app/main/MainWindowState.h"
#include "app/board/SoundStore.h"
#include "app/support/MainWindowScene.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/files.h"
#include "platform/shell/dialogs.h"
#include "ui/containers/MessageDialog.h"
#include "ui/containers/routines.h"

namespace sonivex::testing {

using platform::Hwnd;

// Answers every file dialog at once with what the test put here, and keeps the requests.
class AnsweringDialogs : public platform::DialogProvider {
public:
    std::vector<std::string> openAnswer;
    std::optional<std::string> saveAnswer;
    std::vector<platform::OpenFileRequest> opened;
    std::vector<platform::SaveFileRequest> saved;
    std::vector<std::string> openFiles(const platform::OpenFileRequest& request) override {
        opened.push_back(request);
        return openAnswer;
    }
    std::optional<std::string> saveFile(const platform::SaveFileRequest& request) override {
        saved.push_back(request);
        return saveAnswer;
    }
};

struct Sound {
    std::string text;
    std::string path;
    friend bool operator==(const Sound&, const Sound&) = default;
};

class BoardCommandsTest : public testing::MainWindowScene {
protected:
    void SetUp() override {
        MainWindowScene::SetUp();
        platform::setDialogProvider(&dialogs);
    }
    void TearDown() override {
        if (refusedTimer_ != 0) platform::KillTimer(Hwnd(), refusedTimer_);
        platform::setDialogProvider(nullptr);
        MainWindowScene::TearDown();
    }

    static ListViewElement& board() { return g().soundLists[0]; }
    static ListViewElement& categories() { return g().soundLists[2]; }
    static GroupListElement& store() { return g().soundGroupList; }

    // A category of the store holding the sounds; its number.
    static int addCategory(const std::string& name, const std::vector<Sound>& sounds) {
        const int group = store().insertGroup(titleWithCount(newCategoryTitle(name), static_cast<int>(sounds.size())));
        for (const Sound& sound : sounds) {
            GroupItemArgs item;
            item.text = sound.text;
            item.dataText = sound.path;
            store().insertItem(group, item);
        }
        return group;
    }
    // Makes the category current as a click on its row does.
    static void showCategory(int category) {
        g().values.currentCategory = category;
        showCategorySounds(category);
        rebuildCategoryList();
    }
    static std::vector<Sound> storeSounds(int category) {
        std::vector<Sound> sounds;
        for (int item = 1; item <= store().getItemCount(category); ++item)
            sounds.push_back({store().getText(category, item), store().getItemData(category, item)});
        return sounds;
    }
    static std::vector<Sound> boardSounds() {
        std::vector<Sound> sounds;
        for (int row = 1; row <= board().getItemCount(); ++row)
            sounds.push_back({board().getItemData(row), board().getCellTip(row)});
        return sounds;
    }
    static std::vector<std::string> categoryTitles() {
        std::vector<std::string> titles;
        for (int row = 1; row <= categories().getItemCount(); ++row) titles.push_back(categories().getCellText(row));
        return titles;
    }
    // The store and the board agree, and the category list shows the store's captions.
    static void expectConsistent(int category) {
        EXPECT_EQ(boardSounds(), storeSounds(category)) << "the board shows the current category";
        std::vector<std::string> captions;
        for (int group = 1; group <= store().getGroupCount(); ++group) captions.push_back(store().groupCaption(group));
        EXPECT_EQ(categoryTitles(), captions);
    }

    static void command(int menu, int position) {
        onPopupMenuCommand(popupMenu(menu).getWindow(), position);
    }

    // Runs body once, delayMs from now, from whatever loop pumps then (a question's or the
    // input box's).
    void after(int delayMs, std::function<void()> body) {
        auto timer = std::make_shared<std::intptr_t>(0);
        *timer = platform::SetTimer(Hwnd(), 0, static_cast<platform::UINT>(delayMs),
                                    routines.make([body, timer](const std::intptr_t*) {
                                        platform::KillTimer(Hwnd(), *timer);
                                        body();
                                    }));
    }
    static void clickIn(Hwnd window, const ComponentBase& element) {
        const platform::Rect b = element.getHostRect();
        const platform::Rect w = windowRect(window);
        platform::headless::click({w.left + (b.left + b.right) / 2, w.top + (b.top + b.bottom) / 2});
    }
    // Presses button n of the message box that shows (1 "是", 2 "否").
    void answerQuestion(int button) {
        after(50, [this, button] {
            MessageDialog* shown = nullptr;
            for (const auto& dialog : messageDialogs())
                if (dialog->window()) shown = dialog.get();
            if (!shown) return;
            questions.push_back(shown->label().caption());
            clickIn(shown->window(), shown->button(button));
        });
    }
    // Puts the text into the input box that shows and presses "确定"; meanwhile runs the
    // step, as the user may do while the box is open.
    void answerInput(const std::string& text, std::function<void()> meanwhile = {}) {
        after(50, [this, text, meanwhile] {
            if (meanwhile) meanwhile();
            g().inputBoxEdit.caption(text);
            clickIn(g().inputBoxFrame.getHwnd(), g().inputBoxButtons[0]);
        });
    }

    std::string filePath(const std::string& name) const { return runDirectory() + "/" + name; }

    // ---- Hotkeys ----
    // A sound file that plays (a short WAV under an MP3's name: the bytes choose the
    // decoder); the board refuses a file that plays nothing.
    std::string soundFile(const std::string& name) const {
        platform::writeWholeFile(filePath(name + ".mp3"), sxtest::wavBytes(8000, 1, sxtest::squareWave(800, 8192)));
        return filePath(name + ".mp3");
    }
    // A press of a global combination; the file the board started for it ("" when none).
    std::string press(int modifiers, int vk) {
        g().values.playingFilePath.clear();
        g().values.playingSoundRow = 0;
        platform::headless::pressHotkey(modifiers, vk);
        pump();
        return g().values.playingFilePath;
    }
    // From now on every report of refused or repeated hotkeys is read and closed.
    void closeRefusedReports() {
        const auto close = [this] {
            for (const auto& dialog : messageDialogs()) {
                const std::string text = dialog->label().caption();
                if (!dialog->window() ||
                    (text.rfind(kHotkeysRefusedMessage, 0) != 0 && text.rfind(kHotkeysRepeatedMessage, 0) != 0))
                    continue;
                refusedReports.push_back(dialog->label().caption());
                clickIn(dialog->window(), dialog->button(1));
            }
        };
        refusedTimer_ = platform::SetTimer(Hwnd(), 0, 20, routines.make([close](const std::intptr_t*) { close(); }));
    }
    std::vector<std::string> refusedReports;
    std::intptr_t refusedTimer_ = 0;

    testing::Routines routines;
    AnsweringDialogs dialogs;
    std::vector<std::string> questions;
};

}  // namespace sonivex::testing
