#include "app/frame/AppLook.h"

#include "app/globals/AppGlobals.h"
#include "platform/win/win.h"
#include "ui/core/ComponentFonts.h"

namespace sonivex {

namespace {

// Type word of a box with no icon bits and no button-set bits: one "确定", no icon.
constexpr int kPlainMessageStyle = 0x1000;

}  // namespace

AppLook& appLook() {
    static AppLook look;
    return look;
}

std::string pickInterfaceFont() { return isFontInstalled("微软雅黑") == 1 ? "微软雅黑" : "宋体"; }

DialogButtonColours makeDialogButtonColours() {
    return {static_cast<std::int32_t>(appLook().skinColour.value), 50, 0xFFFFFF, 255};
}

ButtonStyle makeSkinButtonStyle() { return makeColourButtonStyle(appLook().skinColour); }

MessageDialogArgs appMessageArgs(const std::string& caption, const std::string& message, int countdownSeconds) {
    const AppLook& look = appLook();
    MessageDialogArgs args;
    args.messageText = message;
    args.dialogStyle = kPlainMessageStyle;
    args.windowTitle = caption;
    args.windowOpacity = 255;
    args.countdownSeconds = countdownSeconds;
    // The seconds count down on the one button, which presses itself when they run out.
    if (countdownSeconds > 0) args.countdownTarget = 1;
    args.backgroundColour = 0xFFFFFF;
    args.borderColour = static_cast<std::int32_t>(look.skinColour.value);
    args.bodyGradient = makeDialogButtonColours();
    args.barGradient = makeDialogButtonColours();
    args.titleFont = FontSpec{look.uiFontName, 14};
    args.messageFont = FontSpec{look.uiFontName, 14};
    args.buttonFont = FontSpec{look.uiFontName, 0};
    args.showEffect = 2;
    args.closeEffect = 2;
    // A box of the board's own: transient for it, centred on it, no task-list entry, and
    // no wider than the board, so that it stands over it with its long lines (paths) wrapped.
    args.ownerWindow = boxOwner();
    if (globalsBuilt() && globals().mainFrame.isCreated()) args.widestWidth = globals().mainFrame.width();
    args.showInTaskbar = 0;
    args.topmost = 1;
    args.windowOption = 0;
    args.captionStyle = 1;
    return args;
}

platform::Hwnd boxOwner() {
    if (!globalsBuilt()) return {};
    const platform::Hwnd main = globals().mainFrame.getHwnd();
    return platform::IsWindowVisible(main) && !platform::IsIconic(main) ? main : platform::Hwnd();
}

void showAppMessage(const std::string& caption, const std::string& message, int countdownSeconds) {
    showMessageDialog(appMessageArgs(caption, message, countdownSeconds));
}

}  // namespace sonivex
