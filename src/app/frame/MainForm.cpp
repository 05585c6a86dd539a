/*
 * Creates the program's main form and keeps its handle and message handler in function-local
 * statics shared by the procedure and the accessors. Each message is offered to the handler first;
 * for what it declines, destruction clears the handle and posts the quit message, and
 * DefWindowProc finishes.
 */
#include "app/frame/MainForm.h"


#include "app/frame/FormWindow.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

using namespace platform;

constexpr const char* kShownOnceProp = "Sonivex.FormShown";

Hwnd& formWindow() {
    static Hwnd window;
    return window;
}

FormMessageHandler& messageHandler() {
    static FormMessageHandler handler = nullptr;
    return handler;
}

// What the host binding does not take is the form's own: its end ends the program, and
// the rest goes to the handler the form was given.
LRESULT formProc(Hwnd window, UINT message, WPARAM wParam, LPARAM lParam) {
    const FormMessageHandler handler = messageHandler();
    if (LRESULT result = 0; handler && handler(window, message, wParam, lParam, result)) return result;
    // A handler that answers WM_DESTROY returns above, so it must decline that message for the
    // loop to end here.
    if (message == WM_DESTROY && window == formWindow()) {
        formWindow() = Hwnd();
        PostQuitMessage(0);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

Hwnd loadMainForm(FormCreatedHandler created, FormMessageHandler messages) {
    // Set before the window exists, so that the handler also sees the messages sent during
    // creation.
    messageHandler() = messages;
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
    // Width goes in the low word, height in the high one: 650 x 520 gives 520 * 65536 + 650.
    SendMessage(form, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.width(), client.height()));
}

}  // namespace sonivex
