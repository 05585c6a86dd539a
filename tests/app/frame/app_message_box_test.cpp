// The program's own message box on the whole main window: wherever the board stands, the
// box stands over it and no wider than it, and a text of long paths wraps inside it, every
// line of it shown.
#include <gtest/gtest.h>

#include <string>

#include "app/board/Autosave.h"
#include "app/core/SaveFailures.h"
#include "app/frame/AppLook.h"
#include "app/support/MainWindowScene.h"
#include "platform/backend/headless/Headless.h"
#include "platform/win/Callables.h"
#include "ui/containers/MessageDialog.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {
namespace {

using namespace platform;

// What the box showed, read while it was up.
struct ShownBox {
    Rect place{};
    std::string text;
    int textWidth = 0, textHeight = 0;  // the message's label
};

ShownBox& shownBox() {
    static ShownBox box;
    return box;
}

class AppMessageBoxTest : public testing::MainWindowScene {
protected:
    void TearDown() override {
        forgetSaveFailuresForTesting();
        MainWindowScene::TearDown();
    }
    // The box the program shows next is read and closed by its button.
    static void readAndCloseTheBox() {
        static const TIMERPROC read = MakeTimerProc([](Hwnd, UINT, std::intptr_t timer, DWORD) {
            for (const auto& dialog : messageDialogs()) {
                if (!dialog->window() || !IsWindowVisible(dialog->window())) continue;
                KillTimer(Hwnd(), timer);
                ShownBox& box = shownBox();
                GetWindowRect(dialog->window(), &box.place);
                box.text = dialog->label().caption();
                box.textWidth = dialog->label().width();
                box.textHeight = dialog->label().height();
                const Rect b = dialog->button(1).getHostRect();
                headless::click({box.place.left + (b.left + b.right) / 2, box.place.top + (b.top + b.bottom) / 2});
            }
        });
        shownBox() = {};
        SetTimer(Hwnd(), 0, 20, read);
    }
};

// The box that tells a list file kept as another program had changed it: two whole paths on
// one line, far wider than the board.
TEST_F(AppMessageBoxTest, TheBoxOfAFileChangedFromOutsideStandsOverTheBoardWithItsLinesWrapped) {
    const std::string folder = "/home/someone-with-a-long-name/.local/share/sonivex/" + std::string(60, 'd');
    const std::string file = folder + "/datlieb1.dll";
    const std::string kept = file + std::string(kOutsideVersionMark) + "20261216-120000";
    const struct {
        const char* name;
        int left, top;
    } places[] = {{"at the screen's left edge", 0, 100}, {"in the middle", 180, 120}, {"at the right edge", 374, 60}};
    for (const auto& where : places) {
        SCOPED_TRACE(where.name);
        SetWindowPos(form(), Hwnd(), where.left, where.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        pump();
        const Rect board = windowRect(form());
        noteKeptOutsideVersion(file, kept);
        readAndCloseTheBox();
        tellSaveFailures();
        pump();
        const ShownBox& box = shownBox();
        ASSERT_FALSE(box.text.empty()) << "no box";
        EXPECT_GE(box.place.left, board.left) << "the box stands left of the board";
        EXPECT_LE(box.place.right, board.right) << "the box stands right of the board";
        EXPECT_GE(box.place.top, board.top);
        EXPECT_LE(box.place.bottom, board.bottom);
        EXPECT_NE(box.text.find(kept), std::string::npos) << "the kept path is not shown whole";
        // Wrapped: the two lines of the text take more lines in the box, and all of them
        // fit in it.
        const TextSize wrapped = measureTextInRect(box.text, appLook().uiFontName, 14, 0, box.textWidth, 100000);
        const TextSize oneLine = measureTextInRect("提示", appLook().uiFontName, 14, 0, box.textWidth, 100000);
        EXPECT_GT(wrapped.height, 3 * oneLine.height) << "the long lines did not wrap";
        EXPECT_LE(wrapped.height, box.textHeight) << "the wrapped lines do not all fit";
    }
}

}  // namespace
}  // namespace sonivex
