#include "app/start/MainFormEvents.h"

#include <cstdint>
#include <string>

#include "app/board/Autosave.h"
#include "app/core/SaveFailures.h"
#include "app/board/SoundDrops.h"
#include "app/board/SoundHotkeys.h"
#include "app/board/SoundPlayback.h"
#include "app/frame/MainForm.h"
#include "app/windows/ExitSave.h"
#include "app/windows/TrayIcon.h"
#include "app/windows/MiniWindow.h"
#include "platform/win/win.h"

namespace sonivex {

using namespace platform;

namespace {

// The modifier code of the keys held now (Ctrl 1, Shift 2, Alt 4).
int heldModifiers() {
    int state = 0;
    if (GetKeyState(VK_CONTROL) < 0) state |= HOTKEY_CTRL;
    if (GetKeyState(VK_SHIFT) < 0) state |= HOTKEY_SHIFT;
    if (GetKeyState(VK_MENU) < 0) state |= HOTKEY_ALT;
    return state;
}

// The dropped files' full paths joined by CR LF.
std::string droppedPaths(WPARAM wParam) {
    const auto drop = static_cast<std::intptr_t>(wParam);
    std::string paths;
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::string path(DragQueryFile(drop, i, nullptr, 0), '\0');
        DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
        if (i > 0) paths += "\r\n";
        paths += path;
    }
    DragFinish(drop);
    return paths;
}

}  // namespace

bool handleMainFormEvent(Hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == kTrayCallbackMessage) {
        onTrayEvent(static_cast<int>(lParam));
        result = 0;
        return true;
    }
    if (message == kEndSignalMessage) {
        saveAndExit(ExitRoad::EndSignal);
        result = 0;
        return true;
    }
    if (message == kShowAgainMessage) {
        showMainWindowInsteadOfMini();
        result = 0;
        return true;
    }
    if (message == WM_DESTROY) {
        // Nothing is left to save once the window and its lists go, and no window to post
        // an ending signal to or to tell a failed save on.
        dropFileChanges();
        setSaveFailureNotice(nullptr);
        // No press is answered any more off the main thread: the objects it plays from go.
        SetHotkeyPressHandler(nullptr);
        PostEndSignalsTo(Hwnd(), 0);
        WatchDescriptor(-1, nullptr);
    }
    if (message == WM_DROPFILES) {
        onSoundFilesDropped(droppedPaths(wParam));
        result = 0;
        return true;
    }
    // The form's key presses (Esc stops what plays) and the desktop's hotkeys go on to the
    // form as well.
    if (message == WM_KEYDOWN) onMainWindowKey(static_cast<int>(wParam), heldModifiers());
    if (message == WM_HOTKEY) onHotkeyFeedback(static_cast<int>(wParam));
    return false;
}

}  // namespace sonivex
