// The input box on the headless desktop: its window and elements, the protocol (show,
// wait while messages flow, read the answer) however the box goes, and the hotkey capture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/HotkeyText.h"
#include "app/frame/AppAssets.h"
#include "app/windows/InputBox.h"
#include "app/support/AppScreenScene.h"
#include "base/Threads.h"

namespace sonivex {
namespace {

using namespace platform;

constexpr int kVkControl = 17, kVkShift = 16, kVkF5 = 116, kVkEscape = 27;
constexpr int kVkTab = 9, kVkClear = 12, kVkReturn = 13, kVkAlt = 18, kVkPause = 19, kVkEnd = 35, kVkInsert = 45,
              kVkDelete = 46, kVkAdd = 107, kVkF8 = 119;

class InputBoxTest : public testing::AppScreenScene {
protected:
    void TearDown() override {
        for (std::intptr_t r : routines_) ReleaseCallable(r);
        AppScreenScene::TearDown();
    }
    // Runs `body` once, `delayMs` from now, from whatever loop is pumping then.
    void after(int delayMs, std::function<void()> body) {
        auto timer = std::make_shared<std::intptr_t>(0);
        const std::intptr_t r = MakeTimerProc([body, timer](Hwnd, UINT, std::intptr_t, DWORD) {
            KillTimer(Hwnd(), *timer);
            body();
        });
        routines_.push_back(r);
        *timer = SetTimer(Hwnd(), 0, static_cast<UINT>(delayMs), r);
    }
    static Hwnd boxWindow() { return globals().inputBoxFrame.getHwnd(); }
    static bool boxOpen() { return IsWindow(boxWindow()) != 0; }
    static void clickElement(const ComponentBase& element) {
        const Rect e = element.getHostRect();
        Rect w;
        GetWindowRect(boxWindow(), &w);
        headless::click({w.left + (e.left + e.right) / 2, w.top + (e.top + e.bottom) / 2});
    }
    // Keys down in order, then up in reverse; a key marked with keypad() is the keypad's.
    static void press(const std::vector<int>& keys) {
        for (int k : keys) (k & kKeypad) != 0 ? headless::keypadKeyDown(k & ~kKeypad) : headless::keyDown(k);
        for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) headless::keyUp(*k & ~kKeypad);
    }
    static constexpr int kKeypad = 0x10000;
    static constexpr int keypad(int vk) { return vk | kKeypad; }

private:
    std::vector<std::intptr_t> routines_;
};

// Whatever the user did in the box, the caller's wait ends and the answer is the text only
// after "确定"; an older answer never comes back.
TEST_F(InputBoxTest, TheAnswerIsTheTextOnlyAfterTheOkButton) {
    const struct {
        const char* name;
        std::function<void()> closeTheBox;
        const char* answer;
    } rows[] = {
        {"确定", [] { clickElement(globals().inputBoxButtons[0]); }, "掌声"},
        {"close button", [] { clickElement(globals().inputBoxButtons[1]); }, ""},
        {"the window system's close", [] { PostMessage(boxWindow(), WM_CLOSE, 0, 0); }, ""},
        {"the window destroyed", [] { DestroyWindow(boxWindow()); }, ""},
        {"Esc", [] { press({kVkEscape}); }, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        globals().values.inputResult = "上一次的答案";
        std::string shownText;
        after(50, [] { headless::typeText("掌声"); });
        after(100, [&] {
            shownText = globals().inputBoxEdit.caption();
            row.closeTheBox();
        });
        EXPECT_EQ(askInput("新的分类", "提示:新分类名称可以随意命名,方便查看就行！", "分类名", 0), row.answer);
        EXPECT_EQ(shownText, "掌声") << "typed into the text box";
        pump();  // after "确定" the box goes once the loop runs again
        EXPECT_FALSE(boxOpen());
        EXPECT_EQ(globals().values.hotkeyCaptureMode, 0);
    }
}

TEST_F(InputBoxTest, OkWithAnEmptyBoxAnswersNothing) {
    globals().values.inputResult = "旧";
    after(50, [] { clickElement(globals().inputBoxButtons[0]); });
    EXPECT_EQ(askInput("自定义名称", "提示:音效名称建议在4个汉字左右比较合适", "新名称", 0), "");
}

TEST_F(InputBoxTest, TheBoxIsACentredTopmostToolWindowFramedInTheSkinColour) {
    appLook().skinColour = ColorRef(0x2080E0);
    showInputBox("自定义名称", "提示:音效名称建议在4个汉字左右比较合适", "新名称", 0);
    pump();
    const Hwnd w = boxWindow();
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(GetWindowText(w), "Sonivex输入框");
    EXPECT_EQ(GetClassName(w), "Sonivex输入框");
    EXPECT_EQ(findChildWindow(Hwnd(), Hwnd(), "Sonivex输入框", "Sonivex输入框"), w) << "found as the caller waits";
    const Rect r = windowRect(w);
    const Rect board = windowRect(globals().mainFrame.getHwnd());
    const int x = (board.left + board.right) / 2 - 180, y = (board.top + board.bottom) / 2 - 90;
    EXPECT_EQ(r, (Rect{x, y, x + 360, y + 180})) << "360 x 180 in the middle of the board";
    const auto ex = static_cast<DWORD>(GetWindowLong(w, GWL_EXSTYLE));
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW) << "no taskbar button";
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_EQ(headless::zOrder().front(), w) << "above the main window";
    EXPECT_EQ(SendMessage(w, MSG_HOST_GET_OPACITY, 0, 0), 250);

    AppGlobals& g = globals();
    const struct {
        const char* name;
        const ComponentBase& element;
        Rect place;
        std::string text;
    } rows[] = {
        {"band", g.inputBoxPicture, {0, 0, 400, 40}, ""},
        {"title", g.inputBoxLabels[0], {10, 0, 210, 40}, "自定义名称"},
        {"tip", g.inputBoxLabels[1], {75, 50, 355, 68}, "提示:音效名称建议在4个汉字左右比较合适"},
        {"field label", g.inputBoxLabels[2], {25, 75, 85, 103}, "新名称"},
        {"ok", g.inputBoxButtons[0], {250, 124, 330, 156}, "确定"},
        {"close", g.inputBoxButtons[1], {328, 7, 354, 33}, ""},
        {"edit", g.inputBoxEdit, {80, 75, 330, 103}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(const_cast<ComponentBase&>(row.element).isCreated(), 1);
        EXPECT_EQ(row.element.getHostRect(), row.place);
        EXPECT_EQ(const_cast<ComponentBase&>(row.element).caption(), row.text);
    }
    EXPECT_EQ(g.inputBoxEdit.inputMode(), TEXT_MODE_NORMAL);
    const ButtonStateImages cross = g.inputBoxButtons[1].getStateImages();
    EXPECT_EQ(cross.normal, appAssetBytes("input_close.png"));
    EXPECT_EQ(cross.hover, appAssetBytes("input_close_hot.png"));
    EXPECT_EQ(cross.pressed, appAssetBytes("input_close_hot.png"));
    EXPECT_EQ(GetFocus(), w);
    EXPECT_EQ(g.inputBoxFrame.focusedElement(), g.inputBoxEdit.getIndex()) << "the text box has the keyboard";

    const Surface* picture = headless::shownPicture(w);
    ASSERT_NE(picture, nullptr);
    // The picture is ARGB: the skin colour 0x2080E0 (COLORREF) reads 0xE08020 there; the
    // window's opacity of 250 dims every pixel a little.
    const auto near = [](std::uint32_t pixel, std::uint32_t rgb) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 6)
                return false;
        return true;
    };
    EXPECT_TRUE(near(picture->row(90)[0], 0xE08020)) << "frame in the skin colour";
    EXPECT_TRUE(near(picture->row(90)[1], 0xE08020)) << "two pixels wide";
    EXPECT_TRUE(near(picture->row(20)[200], 0xE08020)) << "header band";
    EXPECT_TRUE(near(picture->row(150)[100], 0xFFFFFF)) << "white body";
    clickElement(g.inputBoxButtons[1]);
    pump();
}

// In hotkey mode the read-only box shows the captured combination, each key replacing it,
// and typed characters never get in.
TEST_F(InputBoxTest, HotkeyModeShowsTheCapturedCombination) {
    std::string afterCombination, afterLetter, afterTyping;
    // Injected keys become messages when the loop takes them: each step reads what the
    // step before it typed.
    after(50, [] { press({kVkControl, kVkShift, kVkF5}); });
    after(100, [&] {
        afterCombination = globals().inputBoxEdit.caption();
        headless::keyDown('A', "a");
        headless::keyUp('A');
    });
    after(150, [&] {
        afterLetter = globals().inputBoxEdit.caption();
        headless::typeText("掌声");
    });
    after(200, [&] {
        afterTyping = globals().inputBoxEdit.caption();
        clickElement(globals().inputBoxButtons[0]);
    });
    EXPECT_EQ(askInput("自定义快捷键", "提示:直接在键盘上输入你的目标热键", "快捷键", 1), "A");
    EXPECT_EQ(afterCombination, "Ctrl + Shift + F5");
    EXPECT_EQ(afterLetter, "A") << "a second key replaces the text, no character typed";
    EXPECT_EQ(afterTyping, "A");
    EXPECT_EQ(globals().values.hotkeyCaptureMode, 1) << "kept after the box closed";
}

TEST_F(InputBoxTest, TheHotkeyModeMakesTheTextBoxReadOnly) {
    showInputBox("自定义快捷键", "提示:直接在键盘上输入你的目标热键", "快捷键", 1);
    pump();
    EXPECT_EQ(globals().inputBoxEdit.inputMode(), TEXT_MODE_READ_ONLY);
    EXPECT_EQ(globals().values.hotkeyCaptureMode, 1);
    clickElement(globals().inputBoxButtons[1]);
    pump();
    EXPECT_FALSE(boxOpen());
    showInputBox("新的分类", "", "分类名", 0);
    pump();
    EXPECT_EQ(globals().inputBoxEdit.inputMode(), TEXT_MODE_NORMAL) << "a new box, made anew";
    EXPECT_EQ(globals().inputBoxEdit.caption(), "");
}

// A second command while a box is open finds it as it is; both callers read one answer.
TEST_F(InputBoxTest, ASecondBoxWhileOneIsOpenKeepsTheOpenOne) {
    showInputBox("自定义名称", "提示", "新名称", 0);
    pump();
    const Hwnd first = boxWindow();
    headless::typeText("铃声");
    pump();
    showInputBox("自定义快捷键", "提示:直接在键盘上输入你的目标热键", "快捷键", 1);
    pump();
    EXPECT_EQ(boxWindow(), first);
    EXPECT_EQ(globals().inputBoxLabels[0].caption(), "自定义名称");
    EXPECT_EQ(globals().inputBoxEdit.inputMode(), TEXT_MODE_NORMAL);
    EXPECT_EQ(globals().inputBoxEdit.caption(), "铃声") << "the answer typed so far stays";
    after(50, [] { clickElement(globals().inputBoxButtons[0]); });
    EXPECT_TRUE(waitWindowGone(inputBoxName(), inputBoxName()));
    EXPECT_EQ(globals().values.inputResult, "铃声");
}

// The tip lines the hotkey box opens with, and the ones it says why with.
const std::string kHotkeyTip = "提示:直接在键盘上输入你的目标热键";
const std::string kOnlyModifiersTip = "提示:只按了修饰键,请再按一个键组成快捷键";
const std::string kUnnamedKeyTip = "提示:此键不能设为快捷键,请换一个键";
const std::string kKeypadKeyTip = "提示:此键不能设为快捷键,小键盘请先打开NumLock";
const std::string kShiftedKeypadKeyTip = "提示:此键不能设为快捷键,小键盘请松开Shift";
const std::string kTakenTip = "提示:此快捷键已被系统占用,请更换";

class HotkeyBoxTest : public InputBoxTest {
protected:
    void SetUp() override {
        InputBoxTest::SetUp();
        globals().values.hotkeyCapture = HotkeyCapture{};
        showInputBox("自定义快捷键", kHotkeyTip, "快捷键", 1);
        pump();
        ASSERT_TRUE(boxOpen());
    }
    static std::string shown() { return globals().inputBoxEdit.caption(); }
    static std::string tip() { return globals().inputBoxLabels[1].caption(); }
    static bool fieldHasTheKeyboard() {
        return GetFocus() == boxWindow() && globals().inputBoxFrame.focusedElement() == globals().inputBoxEdit.getIndex();
    }
};

// Ctrl pressed and released, then "确定": the box refuses a hotkey without its key, says
// why, and the field still takes the keys that follow; the next key brings the tip back.
TEST_F(HotkeyBoxTest, ARefusedAnswerLeavesTheKeyboardInTheFieldAndSaysWhy) {
    const struct {
        const char* name;
        std::function<void()> answer;
    } rows[] = {
        {"确定", [] { clickElement(globals().inputBoxButtons[0]); }},
        {"Enter", [] { press({kVkReturn}); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        press({kVkControl});
        pump();
        ASSERT_EQ(shown(), "Ctrl + ");
        row.answer();
        pump();
        ASSERT_TRUE(boxOpen()) << "a hotkey without a key was taken";
        EXPECT_EQ(tip(), kOnlyModifiersTip);
        EXPECT_TRUE(fieldHasTheKeyboard());
        press({kVkShift, kVkF8});
        pump();
        EXPECT_EQ(shown(), "Shift + F8") << "the next combination did not reach the field";
        EXPECT_EQ(tip(), kHotkeyTip);
    }
    press({kVkReturn});
    pump();
    EXPECT_FALSE(boxOpen());
    EXPECT_EQ(globals().values.inputResult, "Shift + F8");
}

// The box dragged by its own ground, and pressed there without a move: the field keeps
// the keyboard, and the combination typed next is the box's answer. With Alt held through
// the drag (the move some window managers leave to the box), Alt's release reaches the
// field too.
TEST_F(HotkeyBoxTest, APressOnTheBoxsGroundLeavesTheKeyboardInTheField) {
    const struct {
        const char* name;
        bool altHeld;
        Point by;  // how far the pointer goes with the button held
    } rows[] = {
        {"dragged", false, {60, 40}},
        {"dragged with Alt held", true, {-30, 50}},
        {"pressed without a move", false, {0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        globals().values.hotkeyCapture = HotkeyCapture{};
        Rect from;
        GetWindowRect(boxWindow(), &from);
        const Point ground{from.left + 40, from.top + 150};  // beside 确定, below the field
        if (row.altHeld) headless::keyDown(kVkAlt);
        headless::mouseMove(ground);
        headless::mouseDown(ground);
        pump();
        const Point to{ground.x + row.by.x, ground.y + row.by.y};
        headless::mouseMove({ground.x + row.by.x / 2, ground.y + row.by.y / 2});
        headless::mouseMove(to);
        headless::mouseUp(to);
        if (row.altHeld) headless::keyUp(kVkAlt);
        pump();
        Rect now;
        GetWindowRect(boxWindow(), &now);
        EXPECT_EQ((Point{now.left - from.left, now.top - from.top}), row.by) << "the box did not follow the pointer";
        EXPECT_TRUE(fieldHasTheKeyboard());
        if (row.altHeld) {
            EXPECT_EQ(shown(), "Alt + ");
        }
        press({kVkControl, kVkShift, 'A'});
        pump();
        EXPECT_EQ(shown(), "Ctrl + Shift + A") << "the combination did not reach the field";
        EXPECT_EQ(tip(), kHotkeyTip);
    }
    press({kVkReturn});
    pump();
    EXPECT_FALSE(boxOpen()) << "Enter did not reach the field";
    EXPECT_EQ(globals().values.inputResult, "Ctrl + Shift + A");
}

// Every key pressed in the box is either a key of the hotkey or refused in the tip line,
// and the field keeps the keyboard for the key after it, Tab included.
TEST_F(HotkeyBoxTest, EachKeyIsNamedOrRefusedWithAReasonAndTheNextKeyStillLands) {
    const struct {
        const char* name;
        std::initializer_list<int> keys;
        const char* shownAfter;
        const std::string& tipAfter;
        const char* shownAfterF8;  // once F8 follows
    } rows[] = {
        // The main block's End and Insert: NumLock has nothing to do with them.
        {"Ctrl+End", {kVkControl, kVkEnd}, "Ctrl + ", kUnnamedKeyTip, "Ctrl + F8"},
        {"Insert", {kVkInsert}, "", kUnnamedKeyTip, "F8"},
        {"Ctrl+keypad End without NumLock", {kVkControl, keypad(kVkEnd)}, "Ctrl + ", kKeypadKeyTip, "Ctrl + F8"},
        {"Ctrl+Alt+keypad 5 without NumLock", {kVkControl, kVkAlt, keypad(kVkClear)}, "Ctrl + Alt + ", kKeypadKeyTip,
         "Ctrl + Alt + F8"},
        {"keypad Insert without NumLock", {keypad(kVkInsert)}, "", kKeypadKeyTip, "F8"},
        // Under NumLock, Shift makes the keypad's digits these keys again: NumLock is on.
        {"Shift+keypad End under NumLock", {kVkShift, keypad(kVkEnd)}, "Shift + ", kShiftedKeypadKeyTip, "Shift + F8"},
        {"Ctrl+Shift+keypad Delete under NumLock", {kVkControl, kVkShift, keypad(kVkDelete)}, "Ctrl + Shift + ",
         kShiftedKeypadKeyTip, "Ctrl + Shift + F8"},
        {"Shift+End", {kVkShift, kVkEnd}, "Shift + ", kUnnamedKeyTip, "Shift + F8"},
        {"Pause", {kVkPause}, "", kUnnamedKeyTip, "F8"},
        {"Tab", {kVkTab}, "", kUnnamedKeyTip, "F8"},
        {"Alt+Tab", {kVkAlt, kVkTab}, "Alt + ", kUnnamedKeyTip, "Alt + F8"},
        {"Shift+keypad +", {kVkShift, kVkAdd}, "Shift + +", kHotkeyTip, "F8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        globals().values.hotkeyCapture = HotkeyCapture{};
        press(row.keys);
        pump();
        EXPECT_EQ(shown(), row.shownAfter);
        EXPECT_EQ(tip(), row.tipAfter);
        EXPECT_TRUE(fieldHasTheKeyboard());
        press({kVkF8});
        pump();
        EXPECT_EQ(shown(), row.shownAfterF8);
        EXPECT_EQ(tip(), kHotkeyTip);
    }
}

// A combination the window manager keeps for itself reaches the box as its modifiers alone,
// while the manager's grab takes the keyboard for the key: the box names the combination as
// taken, when the modifiers are let go and at "确定", not as a press of modifiers only. A
// grab before the modifiers (the manager's own key, long done) changes nothing.
TEST_F(HotkeyBoxTest, ACombinationTheWindowManagerTakesIsNamedAsTaken) {
    headless::keyboardTakenByGrab();
    pump();
    press({kVkControl});
    pump();
    clickElement(globals().inputBoxButtons[0]);
    pump();
    EXPECT_EQ(tip(), kOnlyModifiersTip) << "a grab before the combination was taken for it";

    headless::keyDown(kVkControl);
    headless::keyDown(kVkAlt);
    headless::keyboardTakenByGrab();  // the manager's grab takes the key after them
    headless::keyUp(kVkAlt);
    headless::keyUp(kVkControl);
    pump();
    EXPECT_EQ(shown(), "Ctrl + Alt + ");
    EXPECT_EQ(tip(), kTakenTip) << "the modifiers were let go without a word";
    clickElement(globals().inputBoxButtons[0]);
    pump();
    ASSERT_TRUE(boxOpen()) << "a hotkey without a key was taken";
    EXPECT_EQ(tip(), kTakenTip);
    EXPECT_TRUE(fieldHasTheKeyboard());
    press({kVkControl, kVkF8});
    pump();
    EXPECT_EQ(shown(), "Ctrl + F8");
    EXPECT_EQ(tip(), kHotkeyTip);
}

// Only a grab that took the key pressed with the field's modifiers names the combination as
// taken. A grab once they were let go in the box (a window moved, a switcher used later), or
// one that went on to another program the user then came back from, leaves "确定" refusing
// modifiers alone; a grab whose release of the modifiers the box never saw still counts.
TEST_F(HotkeyBoxTest, OnlyAGrabOfTheCombinationsOwnPressNamesItTaken) {
    const struct {
        const char* name;
        std::function<void()> combinationThenGrab;
        const std::string& tipAtOk;
    } rows[] = {
        {"a grab after Ctrl was let go",
         [] {
             press({kVkControl});
             headless::keyboardTakenByGrab();
         },
         kOnlyModifiersTip},
        {"a grab after Ctrl+Alt were let go",
         [] {
             press({kVkControl, kVkAlt});
             headless::keyboardTakenByGrab();
         },
         kOnlyModifiersTip},
        {"Alt+Tab away to another program and back",
         [this] {
             headless::keyDown(kVkAlt);
             headless::keyboardTakenByGrab();  // the switcher's, which the release of Alt ends
             headless::switchToOtherProgram();
             pump();
             clickElement(globals().inputBoxEdit);  // back in the box
         },
         kOnlyModifiersTip},
        {"a grab of the key while Ctrl+Alt were held, let go during it",
         [] {
             headless::keyDown(kVkControl);
             headless::keyDown(kVkAlt);
             headless::keyboardTakenByGrab();
         },
         kTakenTip},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        globals().values.hotkeyCapture = HotkeyCapture{};
        row.combinationThenGrab();
        pump();
        ASSERT_EQ(parseHotkeyKey(shown()), 0) << shown();
        ASSERT_NE(shown(), "");
        clickElement(globals().inputBoxEdit);  // no double click with the last row's 确定
        clickElement(globals().inputBoxButtons[0]);
        pump();
        ASSERT_TRUE(boxOpen()) << "a hotkey without a key was taken";
        EXPECT_EQ(tip(), row.tipAtOk);
        headless::keyUp(kVkAlt);  // where a grab took the release, the desktop tells it now
        headless::keyUp(kVkControl);
        // The next combination is the box's answer, whatever came before it.
        press({kVkControl, kVkShift, 'A'});
        pump();
        EXPECT_EQ(shown(), "Ctrl + Shift + A");
        EXPECT_EQ(tip(), kHotkeyTip);
    }
}

// Each refusal stands centred in the box's line, clear of its frame on both sides; the tip
// goes back to its own place with the next key.
TEST_F(HotkeyBoxTest, ARefusalIsCentredInItsLine) {
    const struct {
        const char* name;
        std::vector<std::vector<int>> presses;  // one after the other, each its keys held together
        const std::string& tip;
    } rows[] = {
        {"keypad End", {{keypad(kVkEnd)}}, kKeypadKeyTip},
        {"Shift+keypad End under NumLock", {{kVkShift, keypad(kVkEnd)}}, kShiftedKeypadKeyTip},
        {"Pause", {{kVkPause}}, kUnnamedKeyTip},
        {"Ctrl alone, then 确定", {{kVkControl}, {kVkReturn}}, kOnlyModifiersTip},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        globals().values.hotkeyCapture = HotkeyCapture{};
        for (const std::vector<int>& keys : row.presses) press(keys);
        pump();
        ASSERT_EQ(tip(), row.tip);
        const Surface* picture = headless::shownPicture(boxWindow());
        ASSERT_NE(picture, nullptr);
        // The columns of the tip's line (below the header band, above the field) that its
        // grey text marks, inside the frame.
        int first = -1, last = -1;
        for (int x = 4; x < picture->width - 4; ++x)
            for (int y = 50; y < 68; ++y)
                if ((picture->at(x, y) & 0xFF) < 0xF0) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0) << "the refusal is not drawn";
        const int leftMargin = first, rightMargin = picture->width - 1 - last;
        EXPECT_NEAR(leftMargin, rightMargin, 3) << "off-centre: " << leftMargin << " left, " << rightMargin << " right";
        EXPECT_GE(rightMargin, 16);
        press({kVkF8});
        pump();
        EXPECT_EQ(tip(), kHotkeyTip);
        EXPECT_EQ(globals().inputBoxLabels[1].getHostRect(), (Rect{75, 50, 355, 68})) << "the tip left its place";
    }
}

// The tip line's pixels, the box's whole width, as the screen shows them.
std::vector<std::uint32_t> tipLinePixels(Hwnd box) {
    std::vector<std::uint32_t> line;
    const Surface* picture = headless::shownPicture(box);
    if (!picture) return line;
    for (int y = 50; y < 68; ++y)
        for (int x = 0; x < picture->width; ++x) line.push_back(picture->at(x, y));
    return line;
}

// A refusal, wider than the tip and centred in the whole line, then a chord that brings the
// tip back: the line shows what it showed as the box opened, with nothing of the refusal
// left where the tip does not reach. In two skins, the refusal by 确定 and by Enter.
TEST_F(HotkeyBoxTest, TheTipAfterARefusalLeavesNothingOfIt) {
    const struct {
        const char* name;
        std::uint32_t skin;
        std::function<void()> answer;
    } rows[] = {
        {"blue, 确定", 0x2080E0, [] { clickElement(globals().inputBoxButtons[0]); }},
        {"red, Enter", 0x4040E0, [] { press({kVkReturn}); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        globals().inputBoxFrame.closeNow();
        pump();
        appLook().skinColour = ColorRef(row.skin);
        globals().values.hotkeyCapture = HotkeyCapture{};
        showInputBox("自定义快捷键", kHotkeyTip, "快捷键", 1);
        pump();
        const std::vector<std::uint32_t> opened = tipLinePixels(boxWindow());
        ASSERT_FALSE(opened.empty());
        press({kVkControl});
        pump();
        row.answer();
        pump();
        ASSERT_EQ(tip(), kOnlyModifiersTip);
        ASSERT_TRUE(tipLinePixels(boxWindow()) != opened) << "the refusal is not drawn";
        press({kVkControl, kVkShift, 'A'});
        pump();
        ASSERT_EQ(shown(), "Ctrl + Shift + A");
        ASSERT_EQ(tip(), kHotkeyTip);
        const std::vector<std::uint32_t> after = tipLinePixels(boxWindow());
        int firstDifferent = -1;
        for (std::size_t i = 0; i < after.size() && i < opened.size() && firstDifferent < 0; ++i)
            if (after[i] != opened[i]) firstDifferent = static_cast<int>(i % (after.size() / 18));
        EXPECT_TRUE(after == opened) << "the line differs from its first picture, first at column " << firstDifferent;
    }
}

// The keypad's + with a modifier is a hotkey the box answers, and its text reads back.
TEST_F(HotkeyBoxTest, ShiftWithTheKeypadsPlusIsAnAnswer) {
    press({kVkShift, kVkAdd});
    pump();
    clickElement(globals().inputBoxButtons[0]);
    pump();
    EXPECT_FALSE(boxOpen()) << "refused";
    EXPECT_EQ(globals().values.inputResult, "Shift + +");
    EXPECT_EQ(parseHotkeyModifiers(globals().values.inputResult), 2);
    EXPECT_EQ(parseHotkeyKey(globals().values.inputResult), 107);
}

}  // namespace
}  // namespace sonivex
