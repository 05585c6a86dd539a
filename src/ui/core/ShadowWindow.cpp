/*
 * Gives a host window a layered, click-through companion window that draws the host skin's border
 * around it. The two windows find each other through window properties: the host stores the
 * shadow's handle, the shadow stores the host's handle, the skin's address, the border width and
 * the corner radius. Component code reaches all this through the seam's create, update and sync
 * callbacks. Placing and painting read the stored properties, so the skin must be linked before
 * either can give the right result.
 */
#include "ui/core/ShadowWindow.h"

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/core/ComponentBase.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

using namespace platform;

namespace {

Hwnd shadowOf(Hwnd host) { return Hwnd(GetProp(host, prop::Yyck_yyWxck)); }

void linkSkin(Hwnd shadow, const StateSkin& skin) {
    SetProp(shadow, prop::Yyck_txbkzz, reinterpret_cast<std::intptr_t>(&skin));
    SetProp(shadow, prop::Yyck_yykd, skin.borderWidth());
    SetProp(shadow, prop::Yyck_yyysd, skin.cornerRadius());
}

// The host's skin, when the shadow's stored address is that of its live host's skin.
const StateSkin* linkedSkin(Hwnd shadow) {
    const HostRecord* record = hostTable().recordOfWindow(Hwnd(GetProp(shadow, prop::Yyck_yyfck)));
    if (!record || !record->hostObject) return nullptr;
    const StateSkin& skin = record->hostObject->skinRecord();
    // The stored address is only compared, never followed: the skin returned comes from the live
    // host record, so a shadow whose host is gone or has another skin object gets null.
    return GetProp(shadow, prop::Yyck_txbkzz) == reinterpret_cast<std::intptr_t>(&skin) ? &skin : nullptr;
}

const StateSkin* hostSkin(Hwnd host) {
    const HostRecord* record = hostTable().recordOfWindow(host);
    return record && record->hostObject ? &record->hostObject->skinRecord() : nullptr;
}

}  // namespace

// Returned by mutable reference, so a name assigned through it is the class the next
// createShadowWindow asks for.
std::string& shadowClassName() {
    static std::string name = kShadowClassName;
    return name;
}

Hwnd createShadowWindow(Hwnd host, const StateSkin& skin, bool visible) {
    Hwnd shadow = shadowOf(host);
    // An unset skin builds nothing, and a live shadow is reused, so repeated calls leave one
    // shadow per host.
    if (skin.isSet() != 1 || (shadow && IsWindow(shadow))) return shadow;
    const DWORD style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU | WS_DISABLED |
                        (visible ? WS_VISIBLE : 0);
    shadow = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, shadowClassName(), "", style, 0, 0,
                            100, 100, host, 0, GetModuleHandle(nullptr), 0);
    if (!shadow) return Hwnd();
    // These links exist only once CreateWindowEx has returned, so a handler run inside that call
    // finds them empty. The 100 by 100 size is provisional until syncShadowWindow runs with
    // showMode 0.
    SetProp(host, prop::Yyck_yyWxck, shadow.raw());
    SetProp(shadow, prop::Yyck_yyfck, host.raw());
    linkSkin(shadow, skin);
    return shadow;
}

void updateShadowWindow(Hwnd host, const StateSkin& skin, bool repaint) {
    const Hwnd shadow = shadowOf(host);
    if (!shadow || !IsWindow(shadow)) return;
    linkSkin(shadow, skin);
    if (repaint) paintShadowWindow(shadow);
}

void syncShadowWindow(Hwnd host, int force, int showMode) {
    const Hwnd shadow = shadowOf(host);
    if (!shadow || !IsWindow(shadow)) return;
    // A non-zero showMode changes visibility only, and zero changes position and size only.
    // SW_SHOWNA shows the shadow without taking activation from the host.
    if (showMode != 0) {
        const bool hostVisible = IsWindowVisible(host);
        if (!hostVisible) {
            ShowWindow(shadow, SW_HIDE);
        } else if (force != 0 || !IsWindowVisible(shadow)) {
            ShowWindow(shadow, SW_SHOWNA);
        }
        return;
    }
    Rect r;
    GetWindowRect(host, &r);
    const int w = static_cast<int>(GetProp(shadow, prop::Yyck_yykd));
    // The shadow overhangs the host by the border on every side: with w = 8, a 400 by 300 host at
    // (100, 100) gives a 416 by 316 shadow at (92, 92). No repaint is asked for; a changed size
    // repaints through WM_SIZE, a mere move keeps the picture.
    MoveWindow(shadow, r.left - w, r.top - w, r.width() + 2 * w, r.height() + 2 * w, 0);
}

LRESULT shadowWindowProc(Hwnd shadow, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            placeShadowWindow(shadow);
            paintShadowWindow(shadow);
            break;
        case WM_SIZE:
            // The skin's state-0 rectangle is set on the copy the painter draws from, so the
            // host's own skin is never changed by its shadow.
            paintShadowWindow(shadow);
            break;
        case WM_DESTROY:
            // Only the shadow's own links are cleared. The host still stores the dead handle,
            // which is why users of shadowOf also test IsWindow.
            SetProp(shadow, prop::Yyck_txbkzz, 0);
            SetProp(shadow, prop::Yyck_yyfck, 0);
            break;
        default: break;
    }
    return DefWindowProc(shadow, msg, wParam, lParam);
}

WNDPROC shadowWindowProcEntry() { return WndProcFromFunction(&shadowWindowProc); }

void placeShadowWindow(Hwnd shadow) {
    const int d = static_cast<int>(GetProp(shadow, prop::Yyck_yykd));
    Rect owner;
    GetWindowRect(Hwnd(GetProp(shadow, prop::Yyck_yyfck)), &owner);
    // SWP_NOSIZE makes the two zero sizes ignored; only the position and the place at the bottom
    // of the window order change.
    SetWindowPos(shadow, HWND_BOTTOM, owner.left - d, owner.top - d, 0, 0, SWP_NOSIZE);
}

void paintShadowWindow(Hwnd shadow) {
    const int d = static_cast<int>(GetProp(shadow, prop::Yyck_yykd));
    const int radius = static_cast<int>(GetProp(shadow, prop::Yyck_yyysd));
    const Hwnd owner(GetProp(shadow, prop::Yyck_yyfck));
    const StateSkin* linked = linkedSkin(shadow);
    Rect ownerClient, client;
    GetClientRect(owner, &ownerClient);
    GetClientRect(shadow, &client);
    const Hdc dc = createMemoryDibDc({0, 0, client.width(), client.height()});
    Canvas canvas;
    canvas.beginOnDc(dc);
    GpPath* hole = nullptr;
    GdipCreatePath(FillMode::Alternate, &hole);
    const float holeW = static_cast<float>(ownerClient.width()), holeH = static_cast<float>(ownerClient.height());
    if (radius < 1) {
        GdipAddPathRectangle(hole, static_cast<float>(d), static_cast<float>(d), holeW, holeH);
    } else {
        addRoundRectPathF(hole, static_cast<float>(d), static_cast<float>(d), holeW, holeH, static_cast<float>(radius));
    }
    // Cuts the host's client-sized area, offset by the border, out of the clip, so the skin paints
    // only around it and nothing shows through a translucent host.
    GdipSetClipPath(canvas.graphics(), hole, CombineMode::Exclude);
    if (linked && linked->isSet() == 1) {
        StateSkin skin = *linked;
        // The state rectangle is the client area less both borders: 416 by 316 with d = 8 gives
        // 400 by 300.
        skin.stateRectF(0, RectF{0, 0, static_cast<float>(client.width() - 2 * d),
                                 static_cast<float>(client.height() - 2 * d)});
        skin.setArea(0, 0, client.width(), client.height());
        skin.drawNormal(canvas);
    }
    GdipDeletePath(hole);
    canvas.end();
    // Without a linked, set skin the window is not updated and keeps its last picture.
    if (linked && linked->isSet() == 1) updateLayeredWindowFromDc(shadow, dc, 0, 255);
    DeleteDC(dc);
}

void installShadowWindowSeam() {
    ShadowWindowSeam& seam = shadowWindowSeam();
    seam.create = [](Hwnd host, bool shown) {
        if (const StateSkin* skin = hostSkin(host)) createShadowWindow(host, *skin, shown);
    };
    seam.update = [](Hwnd host, bool repaint) {
        const StateSkin* skin = hostSkin(host);
        if (!skin) return;
        // The order matters: linking stores the new border width, syncing sizes the shadow from
        // it, and painting then reads the resulting client size.
        updateShadowWindow(host, *skin, false);
        syncShadowWindow(host, 0, 0);
        if (repaint && shadowOf(host)) paintShadowWindow(shadowOf(host));
    };
    // Passes showMode 1, so this follows the host's visibility and never moves the shadow; the
    // flag is ignored.
    seam.sync = [](Hwnd host, bool) { syncShadowWindow(host, 1, 1); };
}

}  // namespace sonivex
