/*
 * Ties a press to one element by combining the host's cursor element with the window system's
 * capture, which on its own knows only windows.
 */
#include "ui/controls/scroll_capture.h"

#include "platform/win/win.h"
#include "ui/core/HostTable.h"

namespace sonivex {

namespace {

// A window without a host record reads as 0, meaning no element, which is why holdsPressCapture
// refuses index 0 outright.
int cursorElementOf(platform::Hwnd host) {
    const HostRecord* record = hostTable().recordOfWindow(host);
    return record ? record->cursorElement : 0;
}

}  // namespace

void takePressCapture(platform::Hwnd host, int elementIndex) {
    setCursorElement(host, elementIndex);
    platform::SetCapture(host);
}

void releasePressCapture(platform::Hwnd host, int elementIndex) {
    if (cursorElementOf(host) == elementIndex) setCursorElement(host, 0);
    if (platform::GetCapture() == host) platform::ReleaseCapture();
}

bool holdsPressCapture(platform::Hwnd host, int elementIndex) {
    return elementIndex != 0 && cursorElementOf(host) == elementIndex && platform::GetCapture() == host;
}

}  // namespace sonivex
