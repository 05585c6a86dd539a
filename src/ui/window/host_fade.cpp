// HostWindow: presenting the layers outside the normal paint. The background change and
// its cross-fade on the window timer FADE_TIMER_ID, the first paint after showing (which
// may play the show effect), the repaint after shows and size changes, the layered style
// switch, and the pixel queries on the composed window.
#include "platform/gdi/gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/ShadowWindow.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/NineGrid.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

// The corner colour of a plain host that was moved before it drew itself.
constexpr std::uint32_t kSystemGrey = 0x404040;

bool paintsThroughLayers(Hwnd window) { return GetProp(window, prop::FC_Jytm) == 1; }

// A plain (not layered) host's native child windows are told to redraw with it.
void redrawChildWindows(Hwnd window) {
    if (paintsThroughLayers(window)) return;
    HostRecord* host = hostTable().recordOfWindow(window);
    if (!host) return;
    const std::vector<Hwnd> children = host->childWindows;
    for (Hwnd child : children) {
        SendMessage(child, MSG_HOST_REDRAW, 0, 0);
        InvalidateRect(child, nullptr, 0);
    }
}

Rect clientArea(Hwnd window) {
    Rect client;
    GetClientRect(window, &client);
    return client;
}

}  // namespace

// ---- Presenting -----------------------------------------------------------------------------

// The composition goes straight into the layer the window keeps (a window whose parent
// keeps its layer composes into a picture of its own). A layered window takes it whole;
// any other gets width x height of it blitted around its child windows.
void HostWindow::presentComposition(Hwnd window, const RenderRequest& request, int width, int height) {
    const Hdc kept = recomposeLayer(window, request);
    const Hdc composed = kept ? kept : renderChildren(window, request);
    if (paintsThroughLayers(window)) {
        updateLayeredWindowFromDc(window, composed, 0, 255);
    } else {
        const Hdc dc = excludeChildWindowsFromDc(window);
        BitBlt(dc, 0, 0, width, height, composed, 0, 0, SRCCOPY);
        ReleaseDC(window, dc);
    }
    if (!kept) deleteDc(composed);
}

// A child host presents itself when its parent does not compose it: the parent is no host
// of this library (or a foreign host that says so with "Hw_lbID").
bool HostWindow::presentsItselfAsChild() const {
    return GetProp(ownerWindow_, prop::Hw_lbID) > 0 ||
           (GetProp(ownerWindow_, prop::Hw_lbID) == 0 && GetProp(ownerWindow_, prop::Fc_lbID) == 0);
}

bool HostWindow::showEffectDue(Hwnd window) const {
    return firstShowPending_ && !childMode_ && showEffect_ >= 1 && GetProp(window, prop::Ck_Txyzr) == 0;
}

void HostWindow::firstShowPaint(Hwnd window, Hdc) {
    if (firstShowPending_) {
        if (childMode_) {
            paint(presentsItselfAsChild() ? 1 : 0, 1);
        } else {
            if (showEffectDue(window)) {
                SetProp(window, prop::Ck_Txyzr, 1);
                paint(0, 1);
                playShowAnimation(showEffect_);
            } else {
                paint(1, 1);
                presentWaitingChildHosts(window);
            }
            syncShadowWindow(window, 1, 1);
        }
        firstShowPending_ = 0;
        SetProp(window, prop::Fc_Ckscxswc, 1);
        return;
    }
    if (childMode_) {
        if (presentsItselfAsChild()) {
            paint(1, 0);
            return;
        }
        if (GetProp(ownerWindow_, prop::Fc_Ckscxswc) == 0) return;
    }
    if (!paintsThroughLayers(window) && hasDialogFrame(window)) {
        redraw();
        return;
    }
    const Rect client = clientArea(window);
    presentComposition(window, fadingRequest(window), client.width(), client.height());
}

void HostWindow::presentWaitingChildHosts(Hwnd window) {
    if (paintsThroughLayers(window)) return;
    const HostRecord* record = hostTable().recordOfWindow(window);
    if (!record) return;
    const std::vector<Hwnd> children = record->childWindows;
    // The flag goes up first: the children ask whether their parent has shown.
    SetProp(window, prop::Fc_Ckscxswc, 1);
    for (Hwnd child : children) {
        const HostRecord* childRecord = IsWindowVisible(child) ? hostTable().recordOfWindow(child) : nullptr;
        auto* childHost = childRecord ? dynamic_cast<HostWindow*>(childRecord->hostObject) : nullptr;
        if (childHost && childHost->childMode_ && childHost->ownerWindow_ == window) childHost->repaintLayered(child);
    }
}

void HostWindow::repaintLayered(Hwnd window) {
    if (childMode_ && paintsThroughLayers(ownerWindow_)) {
        // The parent composes this host: it is drawn again, with its own fade.
        presentComposition(ownerWindow_, fadingRequest(ownerWindow_), 0, 0);
        return;
    }
    if (!childMode_ && GetProp(window, prop::Fc_Ckscxswc) == 0) return;
    if (childMode_ && waitsForParentsFirstShow(window)) return;
    presentComposition(window, fadingRequest(window), layerWidth_, layerHeight_);
}

// ---- The background and its fade ----------------------------------------------------------

Hdc HostWindow::getBackgroundLayer() const { return dcProperty(hwnd_, prop::Fcsx_bjcj); }

void HostWindow::setBackground(std::optional<std::int32_t> colour, std::optional<int> opacity,
                               std::optional<std::string> image, std::optional<int> mode, int fade,
                               std::optional<int> fadeIntervalMs) {
    // A fade starts from the background as it is now.
    restoreKeptLayers(hwnd_);
    if (colour) backgroundColor_ = *colour;
    if (opacity) opacity_ = *opacity;
    if (image) {
        backgroundImage_ = *image;
        loadBackgroundImage(false, false);
    }
    if (mode) backgroundMode_ = *mode;
    const Hwnd window = hwnd_;
    if (!window) return;
    if (childMode_) {
        repaintPending_ = 1;
        if (paintsThroughLayers(ownerWindow_)) {
            PostMessage(window, WM_PAINT, 0, 0);
        } else {
            InvalidateRect(window, nullptr, 0);
        }
        return;
    }
    if (!fade) {
        paint(1, 0);
        redrawChildWindows(window);
        return;
    }
    // The old background is kept as the fade layer; the new one is composed, not shown.
    const Rect client = clientArea(window);
    const Hdc previous = fadeLayerDc_;
    fadeLayerDc_ = createMemoryDibDc(client);
    BitBlt(fadeLayerDc_, 0, 0, client.width(), client.height(), dcProperty(window, prop::Fcsx_bjcj), 0, 0, SRCCOPY);
    paint(0, 0);
    startFade(fadeIntervalMs.value_or(60));
    // A fade that was running gives up its layer only once the new one is in place.
    deleteDc(previous);
}

void HostWindow::startFade(int intervalMs) {
    if (!hwnd_) return;
    SetProp(hwnd_, prop::Fc_Bjjbz, 1);
    SetProp(hwnd_, prop::Fc_Jbcj, fadeLayerDc_.raw());
    fadeTimerId_ = SetTimer(hwnd_, FADE_TIMER_ID, static_cast<UINT>(intervalMs), 0);
    fadeStep_ = 25;
    SetProp(hwnd_, prop::Fc_Jbtmd, 25);
}

void HostWindow::drawFadeFrame(int alpha) { fadeStep(alpha); }

void HostWindow::fadeStep(int alpha) {
    const Hwnd window = hwnd_;
    if (!window) return;
    if (alpha == 250) {
        SetProp(window, prop::Fc_Bjjbz, 0);
    } else {
        SetProp(window, prop::Fc_Jbtmd, alpha);
    }
    const Rect client = clientArea(window);
    presentComposition(window, fadingRequest(window), client.width(), client.height());
    redrawChildWindows(window);
}

// ---- The layered style ------------------------------------------------------------------------

int HostWindow::setLayeredStyle(Hwnd window, std::optional<int> on, int refresh) {
    const Hwnd target = window ? window : hwnd_;
    if (on) {
        const auto ex = static_cast<DWORD>(GetWindowLong(target, GWL_EXSTYLE));
        SetWindowLong(target, GWL_EXSTYLE, *on != 0 ? ex | WS_EX_LAYERED : ex & ~WS_EX_LAYERED);
        layeredStyleOn_ = *on;
    }
    if (window) {
        InvalidateRect(window, nullptr, 1);
        if (refresh) {
            UpdateWindow(window);
            redraw();
        }
    } else if (refresh) {
        const Rect local = getLocalRect();
        updateLayered({0, 0, local.right, local.bottom});
    }
    return layeredStyleOn_;
}

// The host's place and size come from its local rectangle: its width and height, where a
// right and bottom taken as a size would overrun the background layer off (0, 0).
void HostWindow::updateLayered(const Rect&) {
    if (!layeredStyleOn_ || !hwnd_) return;
    restoreKeptLayers(hwnd_);
    const Rect local = getLocalRect();
    updateLayeredWindowFromDc(hwnd_, backgroundLayerDc_, 0, opacity_, local.left, local.top, local.width(),
                              local.height());
}

// ---- Pixel queries --------------------------------------------------------------------------

// Transparency is read from the alpha, so opaque black counts as drawn.
int HostWindow::isTransparentAt(int x, int y) {
    restoreKeptLayers(hwnd_);
    const Hdc layer = dcProperty(hwnd_, prop::Fcsx_gycj);
    const Surface* pixels = layer ? GetDCSurface(layer) : nullptr;
    if (!pixels || x < 0 || y < 0 || x >= pixels->width || y >= pixels->height) return 0;
    return (pixels->row(y)[x] >> 24) == 0 ? 1 : 0;
}

std::int64_t HostWindow::getPixel(int x, int y) {
    const Hwnd window = hwnd_;
    if (!window || !hostTable().recordOfWindow(window)) return -1;
    const bool layeredParent = childMode_ && paintsThroughLayers(ownerWindow_);
    if (layeredParent || (!childMode_ && paintsThroughLayers(window))) {
        const Hwnd composer = layeredParent ? ownerWindow_ : window;
        // A child's point lies in the parent's picture at the child's place.
        const Rect place = layeredParent ? childRectInParent(window) : Rect{};
        const Hdc rendered = renderChildren(composer, RenderRequest{});
        const ColorRef colour = GetPixel(rendered, x + place.left, y + place.top);
        deleteDc(rendered);
        return colour.value;
    }
    restoreKeptLayers(window);
    return GetPixel(dcProperty(window, prop::Fcsx_gycj), x, y).value;
}

void HostWindow::redrawIfUnpainted() {
    if (layered_ || frameBorder_) return;
    if (getPixel(0, 0) == kSystemGrey) redraw();
}

}  // namespace sonivex
