// The look every screen of the program shares: the interface font, the default text colour
// and the skin colour, and the records built from them (the message box, the colours of
// the message dialog's buttons, the skin button style).
//
// The builders read the skin colour when they are called and return a value the caller
// owns: a record built before the user picks another skin keeps the old colour, so the
// skin-colour pass builds new ones and hands them out again.
#pragma once

#include <string>

#include "platform/types.h"
#include "ui/containers/MessageDialog.h"
#include "ui/controls/ButtonFace.h"

namespace sonivex {

struct AppLook {
    std::string uiFontName = "宋体";
    platform::ColorRef textColour{0x515151};
    platform::ColorRef skinColour{0xF25845};
};

AppLook& appLook();

// The library's standard cursor 12, the hand, on every button and link of the main window.
inline constexpr int kHandCursor = 12;

// "微软雅黑" when a font of that face is installed, else "宋体".
std::string pickInterfaceFont();

// The message dialog's two button colour records: colour, alpha, second colour, alpha.
using DialogButtonColours = GradientRecord;
DialogButtonColours makeDialogButtonColours();
ButtonStyle makeSkinButtonStyle();

// The program's message box for a message that needs no answer: one "确定" button, the
// skin colour as frame, the interface font, centred on the board (`boxOwner`) and no wider
// than it, its lines wrapped. With a countdown the seconds left show in the button's caption
// and the button presses itself at the end.
// Returns when the box is closed; how it was closed is not reported.
void showAppMessage(const std::string& caption, const std::string& message, int countdownSeconds = 0);

// The window the program's boxes belong to and are centred on: the main window while it
// shows on the screen, else none (the boxes are then centred on the work area).
platform::Hwnd boxOwner();

// The arguments showAppMessage passes, so that a question can take the same look with a
// button set and an owner of its own.
MessageDialogArgs appMessageArgs(const std::string& caption, const std::string& message, int countdownSeconds = 0);

}  // namespace sonivex
