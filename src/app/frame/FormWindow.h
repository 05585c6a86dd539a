// The program's window templates: an empty native window of a class of the program's own,
// made at the template's place and size, whose notifications go to the template's handlers.
// The links window and the carousel band are made from templates and then bound to a
// HostWindow; the host passes on what it does not consume (lost focus, timers, the workers'
// posts), so the handlers keep receiving them after the binding.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "platform/win/Callables.h"

namespace sonivex {

struct FormTemplate {
    const char* className = "";
    platform::Rect rect;  // screen position of a top-level, parent-relative for a child
    bool child = false;   // a child window of the parent given on loading, else owned by it
    // Runs once the window exists, before it is shown.
    void (*created)(platform::Hwnd form) = nullptr;
    // The window lost the keyboard focus.
    void (*lostFocus)(platform::Hwnd form) = nullptr;
    // A timer of the window (SetTimer on the form) is due.
    void (*timer)(platform::Hwnd form, std::intptr_t timerId) = nullptr;
    // A worker posted kFormWorkerMessage to the window (any thread may post it).
    void (*workerPost)(platform::Hwnd form, std::intptr_t code) = nullptr;
    // The window is being shown (true) or hidden (false).
    void (*shown)(platform::Hwnd form, bool visible) = nullptr;
    // The window is being destroyed.
    void (*destroyed)(platform::Hwnd form) = nullptr;
};

// What a worker posts to a form (wParam: a code of the form's own), handled on the main
// thread by the template's workerPost.
inline constexpr platform::UINT kFormWorkerMessage = 0x8000 + 0x5F0;  // WM_APP + 0x5F0

// Registers a window class of the program's own (its instance, the arrow cursor) with the
// procedure, once: true when the class exists afterwards.
bool registerProgramClass(const char* className, platform::WNDPROC procedure);

// Makes the window hidden and runs its created handler; the window, or 0 when it cannot be
// made. The template must outlive the window (templates are constants of the program).
platform::Hwnd loadFormWindow(const FormTemplate& form, platform::Hwnd parent);

}  // namespace sonivex
