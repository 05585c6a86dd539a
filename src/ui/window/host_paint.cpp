// HostWindow: the background layer, putting the composition on the screen, and the
// mouse pass-through test of an element.
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/objects.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/window/PresentElement.h"

namespace sonivex {

using namespace platform;

void HostWindow::paint(int present, int renderElements) {
    const Hwnd window = hwnd_;
    HostRecord* host = hostTable().recordOfWindow(window);
    if (!host) return;
    releaseRetiredBuffers();
    Rect client;
    GetClientRect(window, &client);
    if (layerWidth_ != 0 && layerHeight_ != 0) {
        client.right = client.left + layerWidth_;
        client.bottom = client.top + layerHeight_;
    }
    if (!clearForReuse(backgroundLayerDc_, client.width(), client.height())) {
        deleteDc(backgroundLayerDc_);
        backgroundLayerDc_ = createWholeDibDc(client);
    }
    SetProp(window, prop::Fcsx_bjcj, backgroundLayerDc_.raw());
    if (std::exchange(backgroundHandedOver_, false)) host->restoreLayers = nullptr;  // made again here
    Canvas canvas;
    canvas.beginOnDc(backgroundLayerDc_, {}, 0, window);
    paintBackgroundLayer(canvas);
    presentHostLayer(window, drawHook_, drawHookEnabled_, canvas.graphics(), backgroundLayerDc_);
    canvas.end();
    if (renderElements) {
        ++paintingElements_;
        for (int i = 1; i <= host->elementCount(); ++i) {
            const ElementRecord* element = host->element(i);
            if (element->released == 0 && element->shown == 1) {
                callThunk(host->elementThunk(ElementThunk::Paint, i), {0});
            }
            // A paint routine may take the host down with it.
            host = hostTable().recordOfWindow(window);
            if (!host) break;
        }
        --paintingElements_;
        if (!host) return;
    }
    // A redraw folded into this paint presents with it, unless the show effect that
    // follows the first show's paint puts the picture on the screen itself.
    const bool folded = std::exchange(redrawFolded_, 0) != 0;
    const bool aheadOfShowEffect = !childMode_ && firstShowPending_ && GetProp(window, prop::Ck_Txyzr) == 1;
    if (present || (folded && !aheadOfShowEffect)) {
        presentComposition(window, fadingRequest(window), client.width(), client.height());
    } else if (childMode_ && !reparented_ && firstShowPending_ && GetProp(ownerWindow_, prop::FC_Jytm) != 1) {
        recomposeLayer(window, RenderRequest{});
    }
    if (GetProp(window, prop::Ck_Txyzr) != 0) repaintPending_ = 0;
}

// The element takes the mouse unless it is mouse-transparent, or it hit-tests by pixel
// and nothing is drawn under the cursor. Unlike a colour test, the pixel's alpha decides,
// so opaque black parts of an element take the mouse like any other colour.
int HostWindow::elementPassesMouse(int elementIndex) {
    if (sendElementEvent(elementIndex, hwnd_, EVT_GET_MOUSE_TRANSPARENT, 0, 0) != 0) return 1;
    // Both values say "get": the element side reads the query from lParam.
    if (sendElementEvent(elementIndex, hwnd_, EVT_PIXEL_HIT_TEST, 1, 1) == 0) return 0;
    restoreKeptLayers(hwnd_);
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    const ElementRecord* element = host ? host->element(elementIndex) : nullptr;
    if (!element) return 1;
    const Point at = cursorPosInWindow(hwnd_);
    const int x = at.x - element->rect.left;
    const int y = at.y - element->rect.top;
    if (element->solid) return (solidPixelAt(*element->solid, x, y) >> 24) == 0 ? 1 : 0;
    const Surface* pixels = element->bufferDc ? GetDCSurface(element->bufferDc) : nullptr;
    if (!pixels || x < 0 || y < 0 || x >= pixels->width || y >= pixels->height) return 1;
    return (pixels->row(y)[x] >> 24) == 0 ? 1 : 0;
}

}  // namespace sonivex
