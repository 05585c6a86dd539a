/*
 * Turns a FormTemplate into a native window and routes that window's messages back to the
 * template's handlers. Loading registers the class, creates the window, stores the template's
 * address on it as a property and then runs the created handler. The shared procedure finds the
 * template through that property on each message. Timer and worker messages stop at the template,
 * while focus, show and destroy messages also go on to DefWindowProc.
 */
#include "app/frame/FormWindow.h"

#include "platform/win/win.h"

namespace sonivex {

namespace {

using namespace platform;

// The template of a window, kept on the window: one procedure serves every template.
constexpr const char* kTemplateProp = "Sonivex.FormTemplate";

const FormTemplate* templateOf(Hwnd window) {
    return reinterpret_cast<const FormTemplate*>(GetProp(window, kTemplateProp));
}

LRESULT formProc(Hwnd window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent while CreateWindowEx is still running find no property yet and get only the
    // default handling.
    const FormTemplate* form = templateOf(window);
    if (form != nullptr) {
        switch (message) {
            case WM_KILLFOCUS:
                if (form->lostFocus) form->lostFocus(window);
                break;
            case WM_SHOWWINDOW:
                if (form->shown) form->shown(window, wParam != 0);
                break;
            case WM_TIMER:
                if (form->timer) form->timer(window, static_cast<std::intptr_t>(wParam));
                return 0;
            case kFormWorkerMessage:
                if (form->workerPost) form->workerPost(window, static_cast<std::intptr_t>(wParam));
                return 0;
            case WM_DESTROY:
                if (form->destroyed) form->destroyed(window);
                // Removed after the destroyed handler has run; later messages find no template and
                // reach no handler.
                RemoveProp(window, kTemplateProp);
                break;
            default: break;
        }
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

bool registerProgramClass(const char* className, WNDPROC procedure) {
    WNDCLASSEX existing;
    // A class that is already registered keeps its first procedure, whatever is passed now.
    if (GetClassInfoEx(GetModuleHandle(nullptr), className, &existing)) return true;
    WNDCLASSEX wc;
    wc.lpszClassName = className;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hCursor = LoadCursor(Hmodule(), IDC_ARROW);
    return RegisterClassEx(wc) != 0;
}

Hwnd loadFormWindow(const FormTemplate& form, Hwnd parent) {
    if (!registerProgramClass(form.className, WndProcFromFunction(&formProc))) return Hwnd();
    // A pop-up may go without an owner, but a child window needs a live parent.
    if (form.child && !IsWindow(parent)) return Hwnd();
    const DWORD style = form.child ? WS_CHILD : WS_POPUP;
    const Rect r = form.rect;
    const Hwnd window = CreateWindowEx(0, form.className, "", style, r.left, r.top, r.width(), r.height(), parent, 0,
                                       GetModuleHandle(nullptr), 0);
    if (!window) return Hwnd();
    SetProp(window, kTemplateProp, reinterpret_cast<std::intptr_t>(&form));
    if (form.created) form.created(window);
    return window;
}

}  // namespace sonivex
