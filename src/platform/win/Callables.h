// Bound callables: the stand-in for machine-code thunks. A callable is a small positive
// handle naming a routine in a process-wide table; window procedures, timer routines and
// the component library's method thunks are all such handles, so they fit a property
// value or an int32 record field and can be compared for identity.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/types.h"

namespace platform {

using CallableFn = std::function<std::intptr_t(const std::intptr_t* args, int count)>;

// A window procedure or timer routine is a callable handle (0 = none).
using WNDPROC = std::intptr_t;
using TIMERPROC = std::intptr_t;
using WndProcFn = LRESULT (*)(Hwnd, UINT, WPARAM, LPARAM);

// The most arguments a callable is called with: thunks take at most 31.
inline constexpr int kMaxCallableArgs = 32;

// Registers a routine taking `argCount` pointer-wide arguments; returns its handle.
std::intptr_t RegisterCallable(CallableFn fn, int argCount);
// Frees the entry. A routine that is running stays valid until it returns.
void ReleaseCallable(std::intptr_t handle);
bool IsCallable(std::intptr_t handle);
int CallableArgCount(std::intptr_t handle);
// Calls the routine with the given arguments (missing ones are 0); unknown handles give 0.
std::intptr_t InvokeCallable(std::intptr_t handle, std::initializer_list<std::intptr_t> args);
std::intptr_t InvokeCallableArgs(std::intptr_t handle, const std::intptr_t* args, int count);

// Window procedures. The function-pointer form is cached: the same function always gives
// the same handle, as a function address would.
WNDPROC MakeWndProc(std::function<LRESULT(Hwnd, UINT, WPARAM, LPARAM)> fn);
WNDPROC WndProcFromFunction(WndProcFn fn);
// Timer routines, called as (window, WM_TIMER, id, tick).
TIMERPROC MakeTimerProc(std::function<void(Hwnd, UINT, std::intptr_t, DWORD)> fn);

}  // namespace platform
