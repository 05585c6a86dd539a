// HostWindow: letting go of what painting keeps once the program is quiet, and making it
// again when something reads it.
//
// A shown host keeps three window-sized pictures (the background layer, the composed
// layer, and the window's own surface, which the window system keeps) plus a picture per
// painted element, so that a hover or a click recomposes a small area at once. A program
// left alone needs none of them but the window's surface: its layers, its element
// pictures and the decoded skin pictures they were drawn from go, and the first
// composition, hit test or buffer read after that paints them again from the elements'
// state (restoreKeptLayers). A plain top-level host's first fade shows its background
// layer itself with the window composed over it (host_animation.cpp), and the host lets go
// of the layer the same way: the next read paints it again (handOverBackgroundLayer).
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/window/HostAnimation.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/window/PresentElement.h"

namespace sonivex {

using namespace platform;

void HostWindow::releaseKeptLayers() {
    const Hwnd window = hwnd_;
    HostRecord* host = hostTable().recordOfWindow(window);
    // What a restore still waits to make is let go of already, but for the background
    // the first show handed over: the rest goes now and is made again with it.
    if (!host || (host->restoreLayers && !backgroundHandedOver_)) return;
    // A host in the middle of a fade, a present or its first show is not quiet.
    if (firstShowPending_ || fadeTimerId_ || GetProp(window, prop::Fc_Bjjbz) == 1 ||
        GetProp(window, prop::Fc_Gxzy) == 1) {
        return;
    }
    // What the host held is what it makes again: a host that never painted its background
    // (its elements were presented before its first paint) gets none.
    KeptLayers kept;
    kept.background = backgroundLayerDc_ || backgroundHandedOver_;
    kept.composed = static_cast<bool>(dcProperty(window, prop::Fcsx_gycj));
    std::vector<int>& painted = kept.painted;
    for (int i = 1; i <= host->elementCount(); ++i) {
        ElementRecord* element = host->element(i);
        if (!element->bufferDc) continue;
        deleteDc(element->bufferDc);
        element->bufferDc = Hdc();
        if (element->released == 0) painted.push_back(i);
    }
    if (!kept.background && !kept.composed && painted.empty()) return;
    const Hdc background = dcProperty(window, prop::Fcsx_bjcj);
    if (background != backgroundLayerDc_) deleteDc(background);
    SetProp(window, prop::Fcsx_bjcj, 0);
    deleteDc(backgroundLayerDc_);
    deleteDc(titleBackgroundDc_);
    deleteDc(layerCopyDc_);
    backgroundLayerDc_ = titleBackgroundDc_ = layerCopyDc_ = hitLayerDc_ = Hdc();
    replaceDcProperty(window, prop::Fcsx_gycj, Hdc());
    backgroundHandedOver_ = false;
    host->restoreLayers = [this, kept] { restoreLayers(kept); };
}

bool HostWindow::showsOverBackgroundLayer(int effect) const {
    const Hwnd window = hwnd_;
    const HostRecord* host = hostTable().recordOfWindow(window);
    // The layer is the window's picture only where it has the window's size, no hook drew
    // on it that a repaint would call again, and no child host is composed into it.
    Rect r;
    GetWindowRect(window, &r);
    const Surface* layer = backgroundLayerDc_ ? GetDCSurface(backgroundLayerDc_) : nullptr;
    return effect == SHOW_FADE && firstShowPending_ && !childMode_ && !layered_ && drawHook_ == 0 && host &&
           !host->restoreLayers && layer && layer->width == r.width() && layer->height == r.height() &&
           dcProperty(window, prop::Fcsx_bjcj) == backgroundLayerDc_ && GetProp(window, prop::FC_Jytm) != 1;
}

void HostWindow::handOverBackgroundLayer() {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    if (!host) return;
    backgroundLayerDc_ = Hdc();
    SetProp(hwnd_, prop::Fcsx_bjcj, 0);
    backgroundHandedOver_ = true;
    host->restoreLayers = [this] {
        KeptLayers background;
        background.background = true;
        restoreLayers(background);
    };
}

void HostWindow::restoreLayers(const KeptLayers& kept) {
    const Hwnd window = hwnd_;
    for (Hwnd a = GetParent(window); a; a = GetParent(a)) restoreKeptLayers(a);
    if (kept.background) {
        // Only the layer is made again: a repaint the window waits for still comes.
        const int pending = repaintPending_;
        paint(0, 0);
        repaintPending_ = pending;
    }
    for (const int i : kept.painted) {
        HostRecord* host = hostTable().recordOfWindow(window);
        if (!host) return;  // a paint routine took the host down
        const ElementRecord* element = host->element(i);
        if (!element || element->released != 0 || element->bufferDc) continue;
        callThunk(host->elementThunk(ElementThunk::Paint, i), {0});
    }
    if (kept.composed && hostTable().recordOfWindow(window)) recomposeLayer(window, RenderRequest{});
}

void releaseQuietHosts() {
    if (!moduleGlobalsReady()) return;
    HostTable& table = hostTable();
    for (int i = 1; i <= table.count(); ++i) {
        HostRecord* record = table.record(i);
        if (!record || record->freed == 1) continue;
        if (auto* host = dynamic_cast<HostWindow*>(record->hostObject)) host->releaseKeptLayers();
    }
    releaseRetiredBuffers();
    // The skin pictures they were drawn from are decoded again by the paint that needs them.
    ReleaseDecodedImages();
}

}  // namespace sonivex
