#include "app/windows/InputBox.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "app/globals/AppGlobals.h"
#include "app/board/HotkeyPlans.h"
#include "app/core/HotkeyText.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "base/Threads.h"
#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kVkTab = 9;
constexpr int kVkReturn = 13;
constexpr int kVkShift = 16, kVkControl = 17, kVkMenu = 18;
constexpr int kVkEscape = 27;

// What the tip line says when the box refuses a key or an answer, in place of its tip.
constexpr const char* kOnlyModifiersTip = "提示:只按了修饰键,请再按一个键组成快捷键";
constexpr const char* kUnnamedKeyTip = "提示:此键不能设为快捷键,请换一个键";
constexpr const char* kKeypadKeyTip = "提示:此键不能设为快捷键,小键盘请先打开NumLock";
constexpr const char* kShiftedKeypadKeyTip = "提示:此键不能设为快捷键,小键盘请松开Shift";
constexpr const char* kTakenTip = "提示:此快捷键已被系统占用,请更换";
// The keys the keypad gives with NumLock off that no hotkey names: End, Home, the paging
// keys, Insert, Delete, and Clear (its 5). The main block's keys of the same names are
// refused without the NumLock advice, which does nothing for them. With Shift held the
// keypad gives them under NumLock too (Shift turns the keypad's digits back into these
// keys), so the advice to turn NumLock on would be false there: the box says what Shift did.
constexpr int kKeypadWithoutNumLock[] = {35, 36, 33, 34, 45, 46, 12};

// The tip line's place as the box opens, and the line a refusal is centred in.
constexpr Rect kTipPlace{75, 50, 75 + kInputBoxWidth - 80, 68};
constexpr Rect kRefusalLine{10, 50, kInputBoxWidth - 10, 68};

// The tip the box was opened with, which a key that is taken brings back.
std::string& openingTip() {
    static std::string tip;
    return tip;
}

// What the box makes of another program's grab for the combination in the field. A grab
// counts only while the combination is being pressed: between its last key down and the
// first key let go in the box, which settles it. A grab after that (a move of a window, a
// switcher used later) is no answer to the combination; nor is one after which the user
// went to another program, whose grab it was (the modifiers were let go there).
struct CombinationWatch {
    unsigned takenAtLastKey = 0;  // KeyboardTakenCount() at the last key down
    bool settled = false;
    bool taken = false;  // once settled: a grab took the key after the modifiers
};

CombinationWatch& combinationWatch() {
    static CombinationWatch watch;
    return watch;
}

void watchNewCombination() { combinationWatch() = {platform::KeyboardTakenCount(), false, false}; }

void settleCombination(bool grabCounts) {
    CombinationWatch& watch = combinationWatch();
    if (watch.settled) return;
    watch.settled = true;
    watch.taken = grabCounts && platform::KeyboardTakenCount() != watch.takenAtLastKey;
}

std::intptr_t buttonRoutine() {
    static const std::intptr_t routine = RegisterCallable(
        [](const std::intptr_t* a, int) -> std::intptr_t {
            onInputBoxButton(Hwnd(a[0]), static_cast<int>(a[1]));
            return 0;
        },
        5);
    return routine;
}

std::intptr_t keyRoutine() {
    static const std::intptr_t routine = RegisterCallable(
        [](const std::intptr_t* a, int) -> std::intptr_t {
            return onHotkeyCaptureKey(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                                      static_cast<int>(a[3]));
        },
        4);
    return routine;
}

// A press on the box's own ground, which starts a drag of the box: the host takes the
// keyboard from the field for it, and the box has nothing else to give it to. The field
// gets it back at once, so that a user who moved the box out of the way types on into it.
std::intptr_t groundPressRoutine() {
    static const std::intptr_t routine = RegisterCallable(
        [](const std::intptr_t*, int) -> std::intptr_t {
            globals().inputBoxEdit.setFocus();
            return 1;  // the press goes on: the drag it starts is the host's
        },
        5);
    return routine;
}

// The box gave up the keyboard to another program: a grab that was holding it went with
// the user to that program.
std::intptr_t deactivationRoutine() {
    static const std::intptr_t routine = RegisterCallable(
        [](const std::intptr_t*, int) -> std::intptr_t {
            settleCombination(false);
            return 0;
        },
        1);
    return routine;
}

std::intptr_t keyUpRoutine() {
    static const std::intptr_t routine = RegisterCallable(
        [](const std::intptr_t* a, int) -> std::intptr_t {
            return onHotkeyCaptureKeyUp(static_cast<int>(a[1]), static_cast<int>(a[2]));
        },
        4);
    return routine;
}

void sayInTip(const std::string& text) {
    LabelElement& tip = globals().inputBoxTip();
    if (!tip.isCreated()) return;
    // The opening tip stands where the box put it; a refusal, longer, is centred in the
    // box's whole line, clear of its frame.
    const bool refusal = text != openingTip();
    const Rect place = refusal ? kRefusalLine : kTipPlace;
    const int alignment = refusal ? 1 : 0;
    const bool moves = tip.left() != place.left || tip.width() != place.width();
    const bool realigns = tip.horizontalAlignment() != alignment;
    if (moves) tip.move(place.left, place.top, place.width(), place.height());
    if (tip.caption() != text) tip.caption(text, moves || realigns ? 0 : 1);
    if (realigns) tip.horizontalAlignment(alignment);
    // A label paints only the place it stands in: the box is drawn again whole, so that the
    // part of the line the last text covered and this one does not shows nothing of it.
    if (moves) tip.move(place.left, place.top, place.width(), place.height(), 1);
}

// The field shows modifiers without their key, and another program's grab took the key
// pressed with them: the window manager kept the combination for itself. Not settled yet,
// the modifiers were let go while the grab held the keyboard.
bool combinationTakenElsewhere(const std::string& shown) {
    if (shown.empty() || parseHotkeyKey(shown) != 0) return false;
    const CombinationWatch& watch = combinationWatch();
    return watch.settled ? watch.taken : platform::KeyboardTakenCount() != watch.takenAtLastKey;
}

// Why a key-down left the capture without a key: nothing for a modifier, which starts a
// combination, and for a key the hotkey text names.
const char* refusalOfKey(int keyCode, int modifierState) {
    if (keyCode == kVkShift || keyCode == kVkControl || keyCode == kVkMenu || !hotkeyKeyName(keyCode).empty())
        return nullptr;
    const bool fromKeypad = platform::KeyMessageFromKeypad() &&
                            std::find(std::begin(kKeypadWithoutNumLock), std::end(kKeypadWithoutNumLock), keyCode) !=
                                std::end(kKeypadWithoutNumLock);
    if (!fromKeypad) return kUnnamedKeyTip;
    return (modifierState & kHotkeyShift) != 0 ? kShiftedKeypadKeyTip : kKeypadKeyTip;
}

Hwnd createBoxWindow() {
    const std::int32_t skin = static_cast<std::int32_t>(appLook().skinColour.value);
    HostCreateArgs args;
    args.owner = boxOwner();  // transient for the board and centred on it
    args.width = kInputBoxWidth;
    args.height = kInputBoxHeight;
    args.title = inputBoxName();
    args.className = inputBoxName();
    args.backgroundColor = 0xFFFFFF;
    args.opacity = 250;
    args.layered = 1;
    args.topmost = 1;
    args.taskbarButton = 0;
    args.captionButtons = 0;
    args.frameBorder = 1;
    args.frameColor = skin;
    args.frameAlpha = 255;
    args.frameColor2 = skin;
    args.frameAlpha2 = 255;
    args.showEffect = 2;
    args.closeEffect = 0;
    args.dragMove = 1;
    args.edgeResizing = 0;
    return globals().inputBoxFrame.create(args);
}

void createLabel(LabelElement& label, Hwnd window, Rect place, const std::string& text) {
    LabelCreateArgs args;
    args.left = place.left, args.top = place.top;
    args.width = place.width(), args.height = place.height();
    args.caption = text;
    args.horizontalAlignment = 0;
    args.verticalAlignment = 1;
    label.create(window, args);
}

void createBoxElements(Hwnd window, const std::string& title, const std::string& tip, const std::string& fieldLabel,
                       bool hotkeyMode) {
    AppGlobals& g = globals();
    const int w = g.inputBoxFrame.width();
    const int h = g.inputBoxFrame.height();
    PictureCreateArgs band;
    band.width = 400, band.height = 40;  // wider than the window, which clips it
    band.backColor = static_cast<std::int32_t>(appLook().skinColour.value);
    band.backAlpha = 255;
    g.inputBoxPicture.create(window, band);
    createLabel(g.inputBoxTitle(), window, {10, 0, 210, 40}, title);
    createLabel(g.inputBoxTip(), window, kTipPlace, tip);
    createLabel(g.inputBoxFieldLabel(), window, {25, 75, 85, 103}, fieldLabel);

    TextButtonArgs ok;
    ok.left = w - 110, ok.top = h - 56, ok.width = 80, ok.height = 32;
    ok.caption = "确定";
    ok.style = makeSkinButtonStyle();
    ok.cornerRadius = -1;
    g.inputBoxOkButton().createTextButton(window, ok);
    StateImageButtonArgs close;
    close.left = 328, close.top = 7, close.width = 26, close.height = 26;
    close.normalImage = appAssetBytes("input_close.png");
    close.hoverImage = close.pressedImage = appAssetBytes("input_close_hot.png");
    g.inputBoxCloseButton().createFromImage(window, close);

    TextBoxCreateArgs edit;
    edit.left = 80, edit.top = 75, edit.width = w - 110, edit.height = 28;
    edit.borderShown = 1;
    edit.borderColour = 0xC0C0C0;
    edit.inputMode = hotkeyMode ? TEXT_MODE_READ_ONLY : TEXT_MODE_NORMAL;
    g.inputBoxEdit.create(window, edit);
}

void applyBoxFonts() {
    AppGlobals& g = globals();
    const AppLook& look = appLook();
    const auto text = static_cast<std::int32_t>(look.textColour.value);
    g.inputBoxTitle().setFont({.face = look.uiFontName, .colour = 0xFFFFFF, .size = 14});
    g.inputBoxTip().setFont({.face = look.uiFontName, .colour = 0xC0C0C0});
    g.inputBoxFieldLabel().setFont({.face = look.uiFontName, .colour = text, .size = 14});
    g.inputBoxEdit.setFont({.face = look.uiFontName, .colour = text, .size = 14});
    g.inputBoxOkButton().setFont({.face = look.uiFontName, .colour = 0xFFFFFF, .size = 14});
}

void closeBox(std::string answer) {
    AppGlobals& g = globals();
    g.values.inputResult = std::move(answer);
    g.inputBoxFrame.closeNow();
}

// Whether the open box has answered "确定" and waits for its caller to take the answer; and
// whether it has still to go.
bool& answerGiven() {
    static bool given = false;
    return given;
}
bool& closePending() {
    static bool pending = false;
    return pending;
}

void closeAnsweredBox() {
    if (!closePending()) return;
    closePending() = false;
    const Hwnd window = globals().inputBoxFrame.getHwnd();
    if (!IsWindow(window)) return;
    // The close posted for it must not reach the next box, which may get the same handle.
    MSG posted;
    while (PeekMessage(&posted, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
    }
    globals().inputBoxFrame.closeNow();
}

// "确定": the caller acts on the answer while the box still shows, and the box goes when the
// loop next runs. What the caller makes of it (a hotkey grabbed on the desktop) is done by
// the time a user sees the box go, so a press at once is heard.
void answerAndClose(std::string answer) {
    AppGlobals& g = globals();
    g.values.inputResult = std::move(answer);
    answerGiven() = true;
    closePending() = true;
    noteInputBoxWindow(Hwnd());  // done capturing: a press from now on is the board's
    PostMessage(g.inputBoxFrame.getHwnd(), WM_CLOSE, 0, 0);
}

// "确定" and Enter: the box answers what it shows. A hotkey box that shows only modifiers
// ("Ctrl + ") stays open for the key: a hotkey without one can never be registered. The
// box's own mode decides (its read-only edit), not the capture flag, which a second
// request may have set while a text box stayed open.
void answerShownText() {
    AppGlobals& g = globals();
    const std::string shown = g.inputBoxEdit.caption();
    const bool hotkeyBox = g.inputBoxEdit.inputMode() == TEXT_MODE_READ_ONLY;
    if (hotkeyBox && !shown.empty() && parseHotkeyKey(shown) == 0) {
        // The field keeps the keyboard for the key still missing, and the box says why.
        sayInTip(combinationTakenElsewhere(shown) ? kTakenTip : kOnlyModifiersTip);
        g.inputBoxEdit.setFocus();
        return;
    }
    answerAndClose(shown);
}

}  // namespace

std::string inputBoxName() { return startupConfig().productName + "输入框"; }

void showInputBox(const std::string& title, const std::string& tip, const std::string& fieldLabel, int mode) {
    AppGlobals& g = globals();
    const bool hotkeyMode = mode == 1;
    closeAnsweredBox();  // a new question right after an answer: the answered box goes first
    if (const Hwnd window = createBoxWindow()) {
        noteInputBoxWindow(window);  // a hotkey press then tells that its combination is taken
        // A box that goes any other way than by "确定" answers "", never an older answer.
        g.values.inputResult.clear();
        createBoxElements(window, title, tip, fieldLabel, hotkeyMode);
        g.inputBoxEdit.setFocus();
        applyBoxFonts();
        openingTip() = tip;
        watchNewCombination();
    }
    g.values.hotkeyCaptureMode = hotkeyMode ? 1 : 0;
    g.inputBoxOkButton().setLeftButtonDownHandler(buttonRoutine());
    g.inputBoxCloseButton().setLeftButtonDownHandler(buttonRoutine());
    g.inputBoxEdit.setKeyDownHandler(keyRoutine());
    g.inputBoxEdit.setKeyUpHandler(keyUpRoutine());
    g.inputBoxFrame.setKillFocusHandler(deactivationRoutine());
    g.inputBoxFrame.setLeftButtonDownHandler(groundPressRoutine());
}

std::string askInput(const std::string& title, const std::string& tip, const std::string& fieldLabel, int mode) {
    // One question at a time. The box is one window, so a second question, asked from the
    // board while the first one's box waits (the board is not disabled), would wait on the
    // same box and take its one answer for both commands. The box that asks comes forward
    // instead, and the second question is answered "", as a box dismissed.
    static bool asking = false;
    if (asking) {
        const Hwnd open = globals().inputBoxFrame.getHwnd();
        if (IsWindow(open)) SetForegroundWindow(open);
        globals().inputBoxEdit.setFocus();
        return {};
    }
    struct Asking {
        Asking() { asking = true; }
        ~Asking() { asking = false; }
    } held;
    if (closePending()) {
        // The last answered box goes first: a new question gets a box of its own.
        closeAnsweredBox();
        waitWindowGone(inputBoxName(), inputBoxName());
    }
    showInputBox(title, tip, fieldLabel, mode);
    const Hwnd box = globals().inputBoxFrame.getHwnd();
    answerGiven() = false;
    // Until "确定" answered (the box then goes once the caller is back at the loop) or the
    // box went any other way, also off the screen while its window stays (hidden, or made an
    // icon by the window manager, which the box without a task-bar entry never comes back
    // from): its command ends then, and gives back what it held (the category it marked). An
    // end of the program ends the wait too.
    // Messages one at a time: none after the answer's, which would close the box now.
    const auto onScreen = [box] { return IsWindowVisible(box) && !IsIconic(box); };
    bool quitting = false;
    while (!quitting && !answerGiven() && IsWindow(box) && onScreen()) {
        MsgWaitForCondition([] { return answerGiven(); }, 50);
        MSG msg;
        while (!answerGiven() && PeekMessage(&msg, Hwnd(), 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that ends the program
                quitting = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // A box hidden without an answer goes whole, so that the next question gets a box of
    // its own on the screen.
    if (!answerGiven() && IsWindow(box) && !onScreen()) closeBox("");
    answerGiven() = false;
    return globals().values.inputResult;
}

void onInputBoxButton(Hwnd, int elementIndex) {
    AppGlobals& g = globals();
    if (elementIndex == g.inputBoxOkButton().getIndex())
        answerShownText();
    else if (elementIndex == g.inputBoxCloseButton().getIndex())
        closeBox("");
}

int onHotkeyCaptureKey(Hwnd, int elementIndex, int keyCode, int modifierState) {
    AppGlobals& g = globals();
    if (elementIndex != g.inputBoxEdit.getIndex()) return 1;
    if (keyCode == kVkEscape && modifierState == 0) {
        closeBox("");
        return 0;
    }
    // Enter answers as "确定" does, in both modes; with a modifier held it is a key to capture.
    if (keyCode == kVkReturn && modifierState == 0) {
        answerShownText();
        return 0;
    }
    if (g.values.hotkeyCaptureMode != 1) return 1;
    g.inputBoxEdit.caption(g.values.hotkeyCapture.press(keyCode, modifierState));
    watchNewCombination();
    const char* refusal = refusalOfKey(keyCode, modifierState);
    sayInTip(refusal ? std::string(refusal) : openingTip());
    return 0;
}

int onHotkeyCaptureKeyUp(int elementIndex, int keyCode) {
    AppGlobals& g = globals();
    // Tab leaves the capture where it is: the field keeps the keyboard for the next key.
    const bool capturing = g.values.hotkeyCaptureMode == 1 && elementIndex == g.inputBoxEdit.getIndex();
    // The modifiers let go after a combination the window manager took: the box says so
    // at once, not only at "确定".
    if (capturing) {
        settleCombination(true);
        if (combinationTakenElsewhere(g.inputBoxEdit.caption())) sayInTip(kTakenTip);
    }
    return capturing && keyCode == kVkTab ? 0 : 1;
}

}  // namespace sonivex
