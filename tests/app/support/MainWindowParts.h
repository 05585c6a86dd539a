// What the program's main window stands on, made and ended in the program's order: the
// global objects, the message dialogs and the component library. Shared by the scenes of
// the whole main window, the tests' and the benchmarks'.
#pragma once

#include "app/globals/AppGlobals.h"
#include "app/settings/StartupConfig.h"
#include "platform/audio/AudioEngine.h"
#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"
#include "ui/core/UiLibrary.h"

namespace sonivex::testing {

// Everything the main window needs before its form is made, the start-up values as a first
// start has them.
inline void startMainWindowParts() {
    initGlobals();
    buildMessageDialogs();
    initUiLibrary();
    startupConfig() = StartupConfig{};
}

// Every window gone, and what they stood on, in the opposite order. The program keeps its
// engine to the end of the process; a scene gives it back first.
inline void endMainWindowParts() {
    platform::AudioDestroy(globals().playerEngine.handle());
    for (platform::Hwnd w : platform::headless::zOrder()) platform::DestroyWindow(w);
    platform::MSG m;
    while (platform::PeekMessage(&m, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
        platform::TranslateMessage(&m);
        platform::DispatchMessage(&m);
    }
    freeMessageDialogs();
    freeGlobals();
    freeUiLibrary();
}

}  // namespace sonivex::testing
