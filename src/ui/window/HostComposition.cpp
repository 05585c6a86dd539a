#include "ui/window/HostComposition.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/blend.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/DrawHelpers.h"

namespace sonivex {

using namespace platform;

namespace {

BOOL blend(Hdc dest, int x, int y, int w, int h, Hdc src, int sx, int sy, int sw, int sh, int alpha,
           std::uint8_t format) {
    BLENDFUNCTION f;
    f.SourceConstantAlpha = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
    f.AlphaFormat = format;
    return GdiAlphaBlend(dest, x, y, w, h, src, sx, sy, sw, sh, f);
}

// An element's area as it is composed: its rect grown to the right and down by twice the
// width of its state frame.
Rect composedArea(const ElementRecord& element) {
    const int grow = element.stateStyle.size > 0 ? 2 * element.stateStyle.size : 0;
    return {element.rect.left, element.rect.top, element.rect.right + grow, element.rect.bottom + grow};
}

// The buffer's own size: a blend never reads past it, so a buffer that is smaller than
// the element's area (the element was resized and has not painted since) still shows.
Size bufferSize(Hdc buffer) {
    const Surface* s = GetDCSurface(buffer);
    return s ? Size{s->width, s->height} : Size{};
}

void blendElement(Hdc result, const ElementRecord& element, const Rect& target) {
    const Rect area = composedArea(element);
    const Size size = element.solid ? Size{element.solid->width, element.solid->height} : bufferSize(element.bufferDc);
    const int sx = target.left - area.left;
    const int sy = target.top - area.top;
    const int w = std::min(target.width(), size.cx - sx);
    const int h = std::min(target.height(), size.cy - sy);
    if (w <= 0 || h <= 0) return;
    if (element.solid) {
        blendSolidPicture(result, {area.left, area.top}, *element.solid,
                          {target.left, target.top, target.left + w, target.top + h});
    } else {
        alphaBlend(result, target.left, target.top, w, h, element.bufferDc, sx, sy, w, h);
    }
}

// A one-colour element is composed from its colour; one that draws nothing is passed over.
bool isComposed(const ElementRecord* element) {
    return element && element->released == 0 && element->shown == 1 &&
           (element->bufferDc || (element->solid && (element->solid->pixel != 0 || element->solid->edges)));
}

void restrictTo(Hdc dc, const Rect& r) {
    SelectClipRgn(dc, Hrgn());
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
}

void composeElements(Hwnd window, HostRecord& host, Hdc result, const Rect& windowArea,
                     const std::optional<Rect>& dirty) {
    std::vector<int> order = host.zOrder;
    order.insert(order.end(), host.topList.begin(), host.topList.end());
    for (int index : order) {
        const ElementRecord* element = index == 0 ? nullptr : host.element(index);
        if (!isComposed(element)) continue;
        Rect target;
        if (dirty) {
            if (!intersectRectangles(composedArea(*element), *dirty, target)) continue;
            restrictTo(result, *dirty);
        } else if (!intersectRectangles(composedArea(*element), windowArea, target)) {
            continue;  // wholly outside the window
        }
        clipToElementAncestors(window, index, result);
        blendElement(result, *element, target);
        SelectClipRgn(result, Hrgn());
    }
}

Hdc recomposeKeptLayer(Hwnd window, const RenderRequest& request, Rect* composed);

// Child hosts of a layered host: each is composed (in the partial modes only where it
// meets the dirty rectangle) into the layer it keeps, unless told that it is composed
// already, and blended at its place. Whether any was visible.
bool composeChildHosts(Hwnd window, HostRecord& host, Hdc result, const std::optional<Rect>& dirty,
                       bool recompose = true) {
    const std::vector<Hwnd> children = host.childWindows;
    bool any = false;
    for (Hwnd child : children) {
        if (!IsWindowVisible(child)) continue;
        any = true;
        const Rect visible = visibleChildRect(child);
        const Rect placed = windowRectRelative(child, window);
        const Rect inParent = childRectInParent(child);
        const int mx = inParent.left < 0 ? -inParent.left : 0;
        const int my = inParent.top < 0 ? -inParent.top : 0;
        Rect meet;
        if (!recompose) {
            // composed by the caller
        } else if (!dirty) {
            recomposeKeptLayer(child, RenderRequest{}, nullptr);
        } else if (intersectRectangles(placed, *dirty, meet)) {
            RenderRequest part;
            part.dirtyRect = Rect{meet.left - placed.left, meet.top - placed.top, meet.right - placed.left,
                                  meet.bottom - placed.top};
            recomposeKeptLayer(child, part, nullptr);
        }
        alphaBlend(result, placed.left + mx, placed.top + my, visible.width(), visible.height(),
                   dcProperty(child, prop::Fcsx_gycj), mx, my, visible.width(), visible.height());
    }
    return any;
}

}  // namespace

bool composeChildHostsInto(Hwnd window, Hdc result) {
    HostRecord* host = hostTable().recordOfWindow(window);
    return host && composeChildHosts(window, *host, result, std::nullopt);
}

Hdc dcProperty(Hwnd window, const char* name) { return Hdc(GetProp(window, name)); }

void replaceDcProperty(Hwnd window, const char* name, Hdc dc) {
    const Hdc old = dcProperty(window, name);
    if (old && old != dc) deleteDc(old);
    SetProp(window, name, dc.raw());
}

BOOL alphaBlend(Hdc dest, int x, int y, int w, int h, Hdc src, int sx, int sy, int sw, int sh, int alpha) {
    return blend(dest, x, y, w, h, src, sx, sy, sw, sh, alpha, AC_SRC_ALPHA);
}

BOOL alphaBlend2(Hdc dest, int x, int y, int w, int h, Hdc src, int sx, int sy, int sw, int sh, int alpha) {
    return blend(dest, x, y, w, h, src, sx, sy, sw, sh, alpha, 0);
}

Hdc copyToMemoryDc(Hdc source, int width, int height, bool deleteSource) {
    const Hdc copy = createWholeDibDc({0, 0, width, height});
    BitBlt(copy, 0, 0, width, height, source, 0, 0, SRCCOPY);
    if (deleteSource) deleteDc(source);
    return copy;
}

Rect visibleChildRect(Hwnd child, Hwnd parent) {
    if (!parent) parent = GetParent(child);
    Rect q;
    Rect r;
    GetWindowRect(parent, &q);
    GetWindowRect(child, &r);
    return {r.left < q.left ? 0 : r.left - q.left, r.top < q.top ? 0 : r.top - q.top,
            std::min(q.right, r.right) - q.left, std::min(q.bottom, r.bottom) - q.top};
}

Rect childRectInParent(Hwnd window) { return windowRectRelative(window, GetParent(window)); }

void clipToElementAncestors(Hwnd window, int elementIndex, Hdc dc, std::optional<Rect> rect) {
    if (rect) IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    HostRecord* host = hostTable().recordOfWindow(window);
    const ElementRecord* element = host ? host->element(elementIndex) : nullptr;
    int parent = element ? element->parentIndex : 0;
    // The walk is bounded by the element count, so a parent loop cannot hold it.
    for (int steps = 0; host && parent >= 1 && steps < host->elementCount(); ++steps) {
        const ElementRecord* a = host->element(parent);
        if (!a) break;
        const int i = a->clipInset;
        const Rect r{a->rect.left + i, a->rect.top + i, a->rect.right - i, a->rect.bottom - i};
        if (a->clipCorner < 1) {
            IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        } else {
            const Hrgn region = CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, a->clipCorner, a->clipCorner);
            ExtSelectClipRgn(dc, region, RGN_AND);
            DeleteObject(region);
        }
        parent = a->parentIndex;
    }
    const int b = static_cast<int>(GetProp(window, prop::CK_bkdkd));
    if (b > 0) {
        int c = static_cast<int>(GetProp(window, prop::Ck_tmyjd));
        if (c > 2) c -= 2;
        Rect client;
        GetClientRect(window, &client);
        const Hrgn region = CreateRoundRectRgn(b, b, client.width() - b + 1, client.height() - b + 1, c, c);
        ExtSelectClipRgn(dc, region, RGN_AND);
        DeleteObject(region);
    }
}

void paintAncestorBackgrounds(Hwnd window, Hdc dc) {
    std::vector<Hwnd> ancestors;
    for (Hwnd a = GetParent(window); a && ancestors.size() < 64; a = GetParent(a)) ancestors.push_back(a);
    std::reverse(ancestors.begin(), ancestors.end());
    for (Hwnd a : ancestors) {
        const Rect s = windowRectRelative(window, a);
        const Rect r = visibleChildRect(window, a);
        const int dx = std::max(0, -s.left);
        const int dy = std::max(0, -s.top);
        restoreKeptLayers(a);
        const Hdc background = dcProperty(a, prop::Fcsx_bjcj);
        if (Hwnd(GetProp(window, prop::Fc_Fjb)) == a && GetProp(a, prop::Fc_Bjjbz) == 1) {
            const int fade = static_cast<int>(GetProp(a, prop::Fc_Jbtmd));
            alphaBlend(dc, dx, dy, r.width(), r.height(), dcProperty(a, prop::Fc_Jbcj), r.left, r.top, r.width(),
                       r.height());
            alphaBlend(dc, dx, dy, r.width(), r.height(), background, r.left, r.top, r.width(), r.height(),
                       fade == 0 ? 255 : fade);
        } else {
            alphaBlend(dc, dx, dy, r.width(), r.height(), background, r.left, r.top, r.width(), r.height());
        }
    }
}

RenderRequest fadingRequest(Hwnd window) {
    RenderRequest request;
    if (GetProp(window, prop::Fc_Bjjbz) == 1) {
        request.blendDc = dcProperty(window, prop::Fc_Jbcj);
        request.alpha = static_cast<int>(GetProp(window, prop::Fc_Jbtmd));
    }
    return request;
}

namespace {

Rect windowArea(Hwnd window) {
    Rect windowRect;
    GetWindowRect(window, &windowRect);
    return {0, 0, windowRect.width(), windowRect.height()};
}

// The dirty rectangle of the partial modes, clamped to the window; none in full mode.
std::optional<Rect> dirtyArea(const HostRecord* host, const RenderRequest& request, const Rect& whole) {
    if (!request.elementIndex && !request.dirtyRect) return std::nullopt;
    Rect d;
    if (request.dirtyRect) {
        d = *request.dirtyRect;
    } else if (const ElementRecord* e = host ? host->element(*request.elementIndex) : nullptr) {
        d = composedArea(*e);
    }
    return Rect{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, whole.right), std::min(d.bottom, whole.bottom)};
}

// An attached child of a layered host keeps no composed layer of its own: its parent's
// composition stores the child's there.
bool composedByParent(Hwnd window) {
    return GetProp(window, prop::Fc_Cjwzj) == 1 && GetProp(Hwnd(GetProp(window, prop::Fc_Fjb)), prop::FC_Jytm) == 1;
}

// The area is empty when the background is drawn unless something lies under it (a fade's
// old image, an attached child's ancestors), and over nothing a full-alpha blend is a copy.
bool backgroundIsCopied(Hwnd window, const RenderRequest& request) {
    return !request.blendDc && GetProp(window, prop::Fc_Cjwzj) != 1 && request.alpha.value_or(255) == 255;
}

// Draws the layers into `target` (window coordinates), inside the dirty rectangle when
// there is one, over what the target holds: the under-layer, the background, the elements
// and, on a layered host, the child hosts. Leaves the target without a clip region.
void composeLayers(Hwnd window, HostRecord* host, Hdc target, const RenderRequest& request, const Rect& whole,
                   const std::optional<Rect>& dirty) {
    const Rect area = dirty.value_or(whole);
    if (dirty) restrictTo(target, *dirty);
    const bool attachedChild = GetProp(window, prop::Fc_Cjwzj) == 1;
    if (attachedChild) {
        if (GetProp(Hwnd(GetProp(window, prop::Fc_Fjb)), prop::FC_Jytm) != 1) paintAncestorBackgrounds(window, target);
    } else if (request.blendDc) {
        const Rect under = request.elementIndex ? area : whole;
        alphaBlend(target, under.left, under.top, under.width(), under.height(), request.blendDc, under.left,
                   under.top, under.width(), under.height());
    }
    const Hdc background = dcProperty(window, prop::Fcsx_bjcj);
    const Size layer = bufferSize(background);
    const int bw = std::min(area.right, layer.cx) - area.left;
    const int bh = std::min(area.bottom, layer.cy) - area.top;
    if (bw > 0 && bh > 0 && backgroundIsCopied(window, request)) {
        BitBlt(target, area.left, area.top, bw, bh, background, area.left, area.top, SRCCOPY);
    } else if (bw > 0 && bh > 0) {
        alphaBlend(target, area.left, area.top, bw, bh, background, area.left, area.top, bw, bh,
                   request.alpha.value_or(255));
    }
    if (host) {
        composeElements(window, *host, target, whole, dirty);
        if (dirty) restrictTo(target, *dirty);
        if (GetProp(window, prop::FC_Jytm) == 1) composeChildHosts(window, *host, target, dirty);
    }
    SelectClipRgn(target, Hrgn());
}

// The whole window composed into the layer it keeps: in place when the kept layer has the
// window's size (emptied first unless a copied background covers it all), else into a new
// one that replaces it.
Hdc composeWholeLayer(Hwnd window, HostRecord* host, Hdc layer, const RenderRequest& request, const Rect& whole) {
    if (!layer || bufferSize(layer) != Size{whole.right, whole.bottom}) {
        layer = createWholeDibDc(whole);
        replaceDcProperty(window, prop::Fcsx_gycj, layer);
    } else {
        SelectClipRgn(layer, Hrgn());
        const Size background = bufferSize(dcProperty(window, prop::Fcsx_bjcj));
        if (!backgroundIsCopied(window, request) || background.cx < whole.right || background.cy < whole.bottom) {
            BitBlt(layer, 0, 0, whole.right, whole.bottom, Hdc(), 0, 0, BLACKNESS);
        }
    }
    composeLayers(window, host, layer, request, whole, std::nullopt);
    return layer;
}

// The composition in a new DC: the last composition outside the dirty rectangle, when
// there is one.
Hdc composeIntoNewDc(Hwnd window, HostRecord* host, const RenderRequest& request, const Rect& whole,
                     const std::optional<Rect>& dirty) {
    const Hdc result = createWholeDibDc(whole);
    if (dirty) {
        ExcludeClipRect(result, dirty->left, dirty->top, dirty->right, dirty->bottom);
        BitBlt(result, 0, 0, whole.right, whole.bottom, dcProperty(window, prop::Fcsx_gycj), 0, 0, SRCCOPY);
    }
    composeLayers(window, host, result, request, whole, dirty);
    return result;
}

}  // namespace

Hdc composeWindowPicture(Hwnd window) {
    restoreKeptLayers(window);
    return composeIntoNewDc(window, hostTable().recordOfWindow(window), RenderRequest{}, windowArea(window),
                            std::nullopt);
}

bool composeOverBackground(Hwnd window, Hdc layer) {
    restoreKeptLayers(window);
    HostRecord* host = hostTable().recordOfWindow(window);
    if (!host) return false;
    // The child hosts lay their ancestors' backgrounds under themselves: they are composed
    // while the layer still holds the background alone.
    const std::vector<Hwnd> children = host->childWindows;
    for (Hwnd child : children) {
        if (IsWindowVisible(child)) recomposeKeptLayer(child, RenderRequest{}, nullptr);
    }
    host = hostTable().recordOfWindow(window);
    if (!host) return false;
    SelectClipRgn(layer, Hrgn());
    composeElements(window, *host, layer, windowArea(window), std::nullopt);
    SelectClipRgn(layer, Hrgn());
    return composeChildHosts(window, *host, layer, std::nullopt, false);
}

Hdc renderChildren(Hwnd window, const RenderRequest& request) {
    restoreKeptLayers(window);
    const Rect whole = windowArea(window);
    HostRecord* host = hostTable().recordOfWindow(window);
    const std::optional<Rect> dirty = dirtyArea(host, request, whole);
    const Hdc result = composeIntoNewDc(window, host, request, whole, dirty);
    if (!composedByParent(window)) {
        if (request.elementIndex) {
            Hdc composed = dcProperty(window, prop::Fcsx_gycj);
            if (!composed) {
                composed = createMemoryDibDc(whole);
                SetProp(window, prop::Fcsx_gycj, composed.raw());
            }
            const Rect d = *dirty;
            BitBlt(composed, d.left, d.top, d.width(), d.height(), result, d.left, d.top, SRCCOPY);
        } else if (const Hdc kept = dcProperty(window, prop::Fcsx_gycj);
                   kept && bufferSize(kept) == Size{whole.right, whole.bottom}) {
            // A layer of the window's size is overwritten in place rather than made anew.
            BitBlt(kept, 0, 0, whole.right, whole.bottom, result, 0, 0, SRCCOPY);
        } else {
            replaceDcProperty(window, prop::Fcsx_gycj, copyToMemoryDc(result, whole.right, whole.bottom, false));
        }
    }
    return result;
}

Hdc recomposeLayer(Hwnd window, const RenderRequest& request, Rect* composed) {
    if (composedByParent(window)) return Hdc();
    return recomposeKeptLayer(window, request, composed);
}

namespace {

// recomposeLayer for any window, a child its parent composes too.
Hdc recomposeKeptLayer(Hwnd window, const RenderRequest& request, Rect* composed) {
    restoreKeptLayers(window);
    const Rect whole = windowArea(window);
    HostRecord* host = hostTable().recordOfWindow(window);
    const Hdc layer = dcProperty(window, prop::Fcsx_gycj);
    const std::optional<Rect> dirty = dirtyArea(host, request, whole);
    if (composed) *composed = dirty && !dirty->empty() ? *dirty : Rect{};
    if (!dirty || !layer || bufferSize(layer) != Size{whole.right, whole.bottom}) {
        if (composed) *composed = whole;
        // Nothing complete to start from: the whole window is composed.
        RenderRequest full = request;
        full.elementIndex.reset();
        full.dirtyRect.reset();
        return composeWholeLayer(window, host, layer, full, whole);
    }
    // The dirty rectangle is composed anew from empty (a copied background that covers it
    // empties it anyway); the rest is the last composition.
    const Size background = bufferSize(dcProperty(window, prop::Fcsx_bjcj));
    if (!backgroundIsCopied(window, request) || background.cx < dirty->right || background.cy < dirty->bottom) {
        SelectClipRgn(layer, Hrgn());
        BitBlt(layer, dirty->left, dirty->top, dirty->width(), dirty->height(), Hdc(), 0, 0, BLACKNESS);
    }
    composeLayers(window, host, layer, request, whole, dirty);
    return layer;
}

}  // namespace

}  // namespace sonivex
