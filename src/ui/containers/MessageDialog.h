// The library's custom-drawn message box. showMessageDialog takes an idle dialog from the
// pool (or appends one), which builds a skinned host window from library elements (a
// gradient body and button bar, the icon, the message, up to three buttons, an optional
// check box and countdown), waits in the window's own modal loop and answers the code of
// the button pressed.
//
// Dialogs nest: a handler that runs inside one dialog's loop may show another, which then
// takes another pool entry. Entries are held by pointer, so the pool grows without moving
// a dialog that is on screen, and a dialog stays busy until its run has returned, so a
// nested call never takes an entry whose window is still closing.
//
// Enter presses the first button that does not cancel, Esc the cancel button (closing the
// window when the style has none); the countdown ticks on a thread timer. Without an icon
// strip of the caller's, the library's own is shown.
//
// Sources: message_dialog_run.cpp (the pool, the front end and the run),
// message_dialog_content.cpp (the window's elements), message_dialog_close.cpp (the
// buttons, the countdown and the clean-up when the window closes) and
// message_dialog_copy.cpp (the copies).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/ButtonElement.h"
#include "ui/controls/LabelElement.h"
#include "ui/controls/PictureElement.h"
#include "ui/controls/ShapeElement.h"
#include "ui/controls/SwitchElement.h"
#include "ui/core/MethodThunk.h"
#include "ui/core/Records.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

// Buttons of a style: the first value the style contains, in this order, decides.
inline constexpr int MSGDLG_OK = 0;
inline constexpr int MSGDLG_OKCANCEL = 1;
inline constexpr int MSGDLG_ABORTRETRYIGNORE = 2;
inline constexpr int MSGDLG_YESNOCANCEL = 3;
inline constexpr int MSGDLG_YESNO = 4;
inline constexpr int MSGDLG_RETRYCANCEL = 5;
// Icons, tested in this order: information, stop (and warning), question.
inline constexpr int MSGDLG_ICON_STOP = 0x10;
inline constexpr int MSGDLG_ICON_QUESTION = 0x20;
inline constexpr int MSGDLG_ICON_WARNING = 0x30;
inline constexpr int MSGDLG_ICON_INFORMATION = 0x40;

inline constexpr int MSGDLG_RESULT_NONE = -1;
inline constexpr int MSGDLG_RESULT_OK = 0;
inline constexpr int MSGDLG_RESULT_CANCEL = 1;
inline constexpr int MSGDLG_RESULT_ABORT = 2;
inline constexpr int MSGDLG_RESULT_RETRY = 3;
inline constexpr int MSGDLG_RESULT_IGNORE = 4;
inline constexpr int MSGDLG_RESULT_YES = 5;
inline constexpr int MSGDLG_RESULT_NO = 6;

inline constexpr int DIALOG_BUTTON_WIDTH = 80;

// A vertical gradient: top colour and alpha, bottom colour and alpha.
struct GradientRecord {
    std::int32_t topColour = 0;
    std::int32_t topAlpha = 0;
    std::int32_t bottomColour = 0;
    std::int32_t bottomAlpha = 0;
    friend bool operator==(const GradientRecord&, const GradientRecord&) = default;
};

// The buttons a style shows and what each answers.
struct DialogButtonSet {
    int count = 1;
    std::array<const char*, 3> captions{};
    std::array<int, 3> results{};
};
const DialogButtonSet& buttonSetOf(int style);

// Every argument of a show; a value left unset takes the default of the front end or the
// run. The check box's final state reaches `checkBoxResult` only for a modal show: a
// non-modal run has returned long before its window closes.
struct MessageDialogArgs {
    platform::Hwnd ownerWindow{};
    std::string messageText{};
    int dialogStyle = 0;
    std::string windowTitle{};
    int showCheckBox = 0;
    std::string checkBoxCaption{};
    bool checkBoxChecked = false;
    bool* checkBoxResult = nullptr;
    std::optional<int> windowOpacity{};
    std::vector<std::string> customCaptions{};
    int countdownSeconds = 0;
    Routine keyUpHandler = 0;
    Routine shownHandler = 0;
    int showEffect = 0;
    int closeEffect = 0;
    std::string titleIconImage{};
    std::int32_t backgroundColour = 0;
    std::string windowImage{};
    int showInTaskbar = 0;
    int topmost = 0;
    std::string iconStrip{};
    std::optional<int> windowOption{};
    std::int32_t borderColour = 0;
    int captionStyle = 0;
    int borderAlpha = 0;
    std::array<int, 3> borderOptions{};
    int countdownTarget = 0;
    std::string countdownTemplate{};
    std::optional<GradientRecord> bodyGradient{};
    std::optional<GradientRecord> barGradient{};
    std::optional<FontSpec> titleFont{};
    std::optional<FontSpec> messageFont{};
    std::optional<FontSpec> buttonFont{};
    Routine closingHandler = 0;
    platform::RectF iconRect{};
    platform::PointF iconOffset{};
    Routine createdHandler = 0;
    std::optional<int> centreIcon{};
    int dialogWidth = 0;
    int dialogHeight = 0;
    std::optional<int> modal{};
    // Above 0: the widest the box grows for its text, which wraps within it and makes the
    // box taller (a box that must stand over a window narrower than the screen).
    int widestWidth = 0;
};

class MessageDialog {
public:
    // Every member object is built (the window, then the label, the icon, the three
    // buttons, the check box, the bar and the body), then initMessageDialog runs.
    MessageDialog() { initMessageDialog(); }
    ~MessageDialog();
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    // ---- copies and object variables (message_dialog_copy.cpp) ----
    // A dialog of its own with this one's settings, texts, fonts, gradients, handlers and
    // copies of its window host and elements; it takes no window, thunk, timer or address
    // of a caller's variable, so it is idle whatever the original is doing, and either
    // may go first.
    std::unique_ptr<MessageDialog> copy() const;
    // A copy of button n (1, 2; any other value is button 3).
    std::unique_ptr<ButtonElement> buttonCopy(int n) const;
    MessageDialog& getObject() { return *this; }
    // The variable that holds a dialog comes to stand for `object`; 1.
    static int setObject(MessageDialog*& variable, MessageDialog& object);

    // One show; -1 at once when the dialog is busy.
    int run(const MessageDialogArgs& args);
    // 1 while the dialog has a window or its run has not returned yet.
    int isBusy() const { return window_ || running_ ? 1 : 0; }
    platform::Hwnd createResult() const { return createResult_; }
    platform::Hwnd window() const { return window_; }

    // ---- while the dialog shows (message_dialog_close.cpp) ----
    void pressButton(int n);
    void countdownTick();
    // A copy of button n (1, 2; any other value is button 3) rebuilt with the source's
    // font, skin, style, size, caption and second text at button n's place.
    void restyleButton(int n, ButtonElement& source);
    // Stores the rectangle when its left or top is set, the offset likewise; 0 when the
    // offset was not stored.
    int setIconRect(const platform::RectF& rect, const platform::PointF& offset);
    void setCreatedHandler(Routine routine) { createdHandler_ = routine; }

    // ---- what a show left (tests and the accessors read it) ----
    ButtonElement& button(int n) { return buttons_[buttonSlot(n)]; }
    LabelElement& label() { return label_; }
    PictureElement& iconPicture() { return iconPicture_; }
    SwitchElement& checkBox() { return checkBox_; }
    ShapeElement& body() { return body_; }
    ShapeElement& buttonBar() { return buttonBar_; }
    HostWindow& host() { return host_; }
    int checkBoxWidth() const { return checkBoxWidth_; }
    const std::string& iconStrip() const { return iconStrip_; }
    const FontSpec& messageFont() const { return messageFont_; }
    platform::Point buttonPosition(int n) const { return buttonPositions_[static_cast<std::size_t>((n - 1) % 3)]; }

private:
    static std::size_t buttonSlot(int n) { return static_cast<std::size_t>(n == 1 ? 0 : n == 2 ? 1 : 2); }
    // Empties the thunk cache (the class initialiser).
    void initMessageDialog();
    // The callback of operation n (1 build, 2 closed, 3-5 press buttons 1-3, 6 the
    // countdown tick, 7 a key going down) taking k arguments; built once per show.
    Thunk makeThunk(int n, int k);
    void clearThunkCache();
    void storeShow(const MessageDialogArgs& args);
    void prepareIconStrip(const std::string& strip);
    void buildContent(platform::Hwnd window);
    void buildShapes(int width, int height);
    void buildIcon(int width, int height, ImageList& icons);
    void buildButtons(int barWidth, int barHeight);
    void startCountdown();
    void showCountdown(int secondsLeft);
    void widenCountdownButton();
    void onWindowClosed();
    void pressButtonNumber(int n);
    // Enter presses the default button, Esc the cancel button or else closes; 0 when the
    // key was one of them.
    int onKeyDown(int key);

    std::map<int, Thunk> thunkCache_;
    platform::Hwnd window_;
    platform::Hwnd owner_;
    int countdownLength_ = 0;
    std::vector<std::string> customCaptions_;
    HostWindow host_;
    LabelElement label_;
    PictureElement iconPicture_;
    std::array<ButtonElement, 3> buttons_;
    SwitchElement checkBox_;
    std::string messageText_;
    std::string windowTitle_;
    int style_ = 0;
    int checkBoxShown_ = 0;
    std::string checkBoxCaption_;
    int checkBoxWidth_ = 0;
    int checkBoxState_ = 0;
    ShapeElement buttonBar_;
    ShapeElement body_;
    int elapsedSeconds_ = 0;
    std::intptr_t countdownTimer_ = 0;
    Routine keyUpHandler_ = 0;
    platform::Hwnd createResult_;
    std::array<platform::Point, 3> buttonPositions_{};
    Routine shownHandler_ = 0;
    std::string iconStrip_;
    int countdownTarget_ = 0;
    std::string countdownTemplate_;
    std::array<std::string, 3> captions_;
    GradientRecord bodyGradient_;
    GradientRecord barGradient_;
    FontSpec titleFont_;
    FontSpec messageFont_;
    FontSpec buttonFont_;
    Routine closingHandler_ = 0;
    bool* checkResult_ = nullptr;
    int result_ = MSGDLG_RESULT_NONE;
    platform::RectF iconRect_{};
    platform::PointF iconOffset_{};
    Routine createdHandler_ = 0;
    int centreIcon_ = 1;
    bool running_ = false;
    StateSkin buttonSkin_;
};

// The dialogs, 1-based; entries are never removed and never move while they exist. The
// pool starts as start-up builds it, with one idle dialog.
std::vector<std::unique_ptr<MessageDialog>>& messageDialogs();
// Start-up's construction of the pool: exactly one freshly built dialog (whatever it held
// is destroyed first; no dialog may be on screen).
void buildMessageDialogs();
// Destroys every entry (the global teardown; no dialog may be on screen).
void freeMessageDialogs();
// The first idle dialog, or 0 when every one is busy.
int findIdleMessageDialog();
int showMessageDialog(const MessageDialogArgs& args);

}  // namespace sonivex
