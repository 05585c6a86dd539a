/*
 * Delivers codes to elements and hosts as direct calls: the window is looked up in the host table,
 * the thunk kept in its record is fetched, and callRoutine runs it with four values. The routine's
 * result goes back to the sender. Some mouse codes cause a second, nested delivery that redraws
 * the element.
 */
#include "ui/core/Events.h"

#include "platform/win/Callables.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"

namespace sonivex {

using namespace platform;

int modifierBits() {
    int bits = 0;
    // The high bit of GetKeyState means the key is down, the low bit is its toggle state, hence
    // the mask. Ctrl with Alt gives 1 | 4 = 5.
    if (GetKeyState(VK_CONTROL) & 0x8000) bits |= 1;
    if (GetKeyState(VK_SHIFT) & 0x8000) bits |= 2;
    if (GetKeyState(VK_MENU) & 0x8000) bits |= 4;
    return bits;
}

std::intptr_t callRoutine(std::intptr_t routine, const std::vector<std::intptr_t>& args) {
    if (routine == 0) return 0;
    return InvokeCallableArgs(routine, args.data(), static_cast<int>(args.size()));
}

LRESULT sendElementEvent(int elementIndex, Hwnd hostWindow, UINT code, WPARAM wParam, LPARAM lParam,
                         std::optional<std::intptr_t> firstValue) {
    const int hostIndex = hostTable().indexOfWindow(hostWindow);
    HostRecord* host = hostTable().record(hostIndex);
    if (!host) return -1;
    // A released record names no element: its thunks went with the element's teardown.
    const ElementRecord* element = host->element(elementIndex);
    if (!element || element->released == 1) return -1;
    const Thunk proc = host->elementThunk(ElementThunk::Message, elementIndex);
    const LRESULT result =
        callRoutine(proc, {firstValue.value_or(hostWindow.raw()), static_cast<std::intptr_t>(code), wParam, lParam});
    const bool mouseState = code == WM_LBUTTONDOWN || code == WM_LBUTTONUP || code == WM_MOUSEHOVER ||
                            code == WM_MOUSELEAVE;
    // The redraw code is none of the four above, so this nesting ends after one level. The records
    // are looked up again by index, because the routine just called may have changed them.
    if (mouseState && hasStateStyle(hostIndex, elementIndex) == 1) {
        sendElementEvent(elementIndex, hostWindow, EVT_REDRAW_STATE, 0, 0);
    }
    return result;
}

LRESULT sendHostEvent(Hwnd hostWindow, UINT code, WPARAM wParam, LPARAM lParam,
                      std::optional<std::intptr_t> firstValue) {
    HostRecord* host = hostTable().recordOfWindow(hostWindow);
    if (!host) return -1;
    return callRoutine(host->hostProcThunk,
                       {firstValue.value_or(hostWindow.raw()), static_cast<std::intptr_t>(code), wParam, lParam});
}

int hasStateStyle(int hostIndex, int elementIndex) {
    const HostRecord* host = hostTable().record(hostIndex);
    if (!host) return 0;
    const ElementRecord* element = host->element(elementIndex);
    // An index that names no element falls back to the host's own style.
    const StateStyle& style = element ? element->stateStyle : host->stateStyle;
    return style.active() ? 1 : 0;
}

}  // namespace sonivex
