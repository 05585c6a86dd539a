#include "app/frame/MainForm.h"

#include "app/start/DropsTrayTimers.h"
#include "app/frame/FormWindow.h"
#include "app/board/SoundHotkeys.h"
#include "app/board/SoundPlayback.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

using namespace platform;

constexpr const char* kShownOnceProp = "Sonivex.FormShown";

// The modifier code of the keys held now (Ctrl 1, Shift 2, Alt 4).
int heldModifiers() {
    int state = 0;
    if (GetKeyState(VK_CONTROL) < 0) state |= HOTKEY_CTRL;
    if (GetKeyState(VK_SHIFT) < 0) state |= HOTKEY_SHIFT;
    if (GetKeyState(VK_MENU) < 0) state |= HOTKEY_ALT;
    return state;
}

Hwnd& formWindow() {
    static Hwnd window;
    return window;
}

// What the host binding does not take is the form's own: its end ends the program, and
// the tray icon's clicks and the dropped files reach the main window's handlers.
LRESULT formProc(Hwnd window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; handleMainFormEvent(window, message, wParam, lParam, result)) return result;
    // The form's key presses (Esc stops what plays) and the desktop's hotkeys.
    if (message == WM_KEYDOWN) onMainWindowKey(static_cast<int>(wParam), heldModifiers());
    if (message == WM_HOTKEY) onHotkeyFeedback(static_cast<int>(wParam));
    if (message == WM_DESTROY && window == formWindow()) {
        formWindow() = Hwnd();
        PostQuitMessage(0);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

Hwnd loadMainForm(FormCreatedHandler created) {
    if (!registerProgramClass(kMainFormClass, WndProcFromFunction(&formProc))) return Hwnd();
    const Rect r = kMainFormRect;
    const Hwnd window = CreateWindowEx(WS_EX_APPWINDOW, kMainFormClass, "", WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU,
                                       r.left, r.top, r.width(), r.height(), Hwnd(), 0, GetModuleHandle(nullptr), 0);
    if (!window) return Hwnd();
    formWindow() = window;
    if (created) created(window);
    return window;
}

Hwnd mainForm() { return IsWindow(formWindow()) ? formWindow() : Hwnd(); }

void showMainForm(Hwnd form) {
    if (!IsWindow(form)) return;
    const bool firstShow = GetProp(form, kShownOnceProp) == 0;
    ShowWindow(form, SW_SHOWNORMAL);
    SetForegroundWindow(form);
    if (!firstShow) return;
    SetProp(form, kShownOnceProp, 1);
    Rect client;
    GetClientRect(form, &client);
    SendMessage(form, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
}

}  // namespace sonivex
