/*
 * Wraps window-system calls for positions, clipping, reusable DCs, mouse capture and window state.
 * Much of it converts coordinates: a screen position less the screen position of a client origin
 * gives a client position. Nothing is remembered between calls; what lasts is kept by the system,
 * in the DCs, window properties and capture that these functions read or change.
 */
#include "ui/core/WindowUtils.h"

#include <algorithm>
#include <array>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

int deleteDc(Hdc dc) {
    if (!dc) return 0;
    DeleteDC(dc);
    return 1;
}

namespace {

// The DC's picture, its clip taken off, when it has the size; none otherwise.
Surface* reusablePicture(Hdc dc, int width, int height) {
    Surface* pixels = dc ? GetDCSurface(dc) : nullptr;
    if (!pixels || pixels->empty() || pixels->width != width || pixels->height != height) return nullptr;
    // Selecting no region removes the clip. One left from an earlier paint would keep the next
    // paint from reaching every pixel.
    SelectClipRgn(dc, Hrgn());
    return pixels;
}

}  // namespace

bool hasSizeForReuse(Hdc dc, int width, int height) { return reusablePicture(dc, width, height) != nullptr; }

bool clearForReuse(Hdc dc, int width, int height) {
    Surface* pixels = reusablePicture(dc, width, height);
    if (pixels) pixels->fill(0);
    return pixels != nullptr;
}

Hwnd getParentWindow(Hwnd window, UINT ancestorFlags) {
    return ancestorFlags != 0 ? GetAncestor(window, ancestorFlags) : GetParent(window);
}

std::intptr_t getWindowLongByCode(Hwnd window, int code) {
    // -26 is an index the system does not know; asking for it reads 0.
    static constexpr std::array<int, 7> kIndexes = {GWL_EXSTYLE, GWL_HINSTANCE, GWL_ID, GWL_STYLE,
                                                    GWL_WNDPROC, GWL_HWNDPARENT, -26};
    if (code < 1 || code > 7) return 0;
    // Codes count from 1 and the table from 0: code 4 reads entry 3, GWL_STYLE.
    return GetWindowLong(window, kIndexes[static_cast<std::size_t>(code - 1)]);
}

Hdc excludeChildWindowsFromDc(Hwnd window, Hdc dc) {
    // A DC taken here is returned still held, so releasing it falls to the caller.
    if (!dc) dc = GetDC(window);
    if (!dc) return dc;
    Point origin;
    ClientToScreen(window, &origin);
    // With no class or title given, each call finds the next direct child after the previous one.
    // Deeper windows need no visit, since they are clipped to their parents.
    for (Hwnd child = FindWindowEx(window, Hwnd(), nullptr, nullptr); child;
         child = FindWindowEx(window, child, nullptr, nullptr)) {
        if (!IsWindowVisible(child)) continue;
        Rect r;
        GetWindowRect(child, &r);
        r = {r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
        // Left and top are clamped first, and right and bottom then follow them. A child from x =
        // -20 to 30 excludes 0 to 30; one from -50 to -10 becomes 0 to 0 and excludes nothing.
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    return dc;
}

Rect childWindowRect(Hwnd child) {
    Rect r;
    GetWindowRect(child, &r);
    Point origin;
    // GA_PARENT gives the true parent, where GetParent would return the owner of a pop-up window.
    ClientToScreen(GetAncestor(child, GA_PARENT), &origin);
    return {r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
}

Rect windowRectRelative(Hwnd a, Hwnd b) {
    Rect ra;
    Rect rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return {ra.left - rb.left, ra.top - rb.top, ra.right - rb.left, ra.bottom - rb.top};
}

int isTransparentWindow(Hwnd window) {
    return (getWindowLongByCode(window, 1) & WS_EX_TRANSPARENT) != 0 ? 1 : 0;
}

bool waitsForParentsFirstShow(Hwnd window) {
    if (GetProp(window, prop::Fc_Cjwzj) != 1) return false;
    const Hwnd parent(GetProp(window, prop::Fc_Fjb));
    // An unset property reads 0, so a parent without a host record fails the first test. A parent
    // that paints through memory layers is never waited for.
    return GetProp(parent, prop::Fc_lbID) > 0 && GetProp(parent, prop::FC_Jytm) != 1 &&
           GetProp(parent, prop::Fc_Ckscxswc) == 0;
}

int hasDialogFrame(Hwnd window) { return (getWindowLongByCode(window, 4) & WS_DLGFRAME) != 0 ? 1 : 0; }

int captureMouse(Hwnd window, std::optional<int> cursorNumber, Hwnd classWindow) {
    if (cursorNumber) {
        if (classWindow) {
            SetClassLong(classWindow, GCL_HCURSOR, LoadCursor(Hmodule(), IDC_ARROW).raw());
        } else {
            SetCursor(loadStandardCursor(*cursorNumber));
        }
    }
    const DWORD self = GetCurrentThreadId();
    const DWORD owner = GetWindowThreadProcessId(window, nullptr);
    // Capture belongs to a thread's input state, so the two threads share theirs while it is
    // changed. Windows refuses to attach a thread to itself, so a result of 0 does not show that
    // the capture failed.
    AttachThreadInput(self, owner, 1);
    if (window) {
        SetCapture(window);
    } else {
        ReleaseCapture();
    }
    return AttachThreadInput(self, owner, 0);
}

Hcursor loadStandardCursor(int number) {
    static constexpr std::array<int, 12> kIds = {IDC_CROSS,    IDC_HELP,   IDC_IBEAM,   IDC_NO,
                                                 IDC_SIZEALL,  IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE,
                                                 IDC_SIZEWE,   IDC_UPARROW, IDC_WAIT,   IDC_HAND};
    const int id = number >= 1 && number <= 12 ? kIds[static_cast<std::size_t>(number - 1)] : IDC_ARROW;
    return LoadCursor(Hmodule(), id);
}

Point cursorPosInWindow(Hwnd window) {
    Point pos;
    GetCursorPos(&pos);
    // Must return before the origin is taken, because clientOriginOnScreen reads window 0 as the
    // focus window.
    if (!window) return pos;
    const Point origin = clientOriginOnScreen(window);
    return {pos.x - origin.x, pos.y - origin.y};
}

Point clientOriginOnScreen(Hwnd window) {
    Point origin;
    ClientToScreen(window ? window : GetFocus(), &origin);
    return origin;
}

Point mouseXYInClient(int x0, int y0, int dx, int dy, LPARAM packed) {
    // A packed position is already relative to the client area, so x0 and y0 count only for the
    // cursor position. Packed (50, 20) with offsets 10 and 5 gives (40, 15), as does a cursor at
    // (350, 220) with x0 = 300 and y0 = 200.
    if (packed != 0) return {GET_X_LPARAM(packed) - dx, GET_Y_LPARAM(packed) - dy};
    Point pos;
    GetCursorPos(&pos);
    return {pos.x - (x0 + dx), pos.y - (y0 + dy)};
}

// The address points into the caller's string and holds only until that string changes or ends.
const char* copyTextBuffer(const std::string& text) { return text.c_str(); }


std::string spaceBuffer(int n) { return n < 1 ? std::string() : std::string(static_cast<std::size_t>(n), ' '); }

int isOne(std::intptr_t value) { return value == 1 ? 1 : 0; }

int keyDown(int virtualKey, bool keyStateFlag) {
    return (keyStateFlag ? GetKeyState(virtualKey) : GetAsyncKeyState(virtualKey)) != 0 ? 1 : 0;
}

}  // namespace sonivex
