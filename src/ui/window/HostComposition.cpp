#include "ui/window/HostComposition.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/PixelsVersion.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/blend.h"
#include "platform/kernel/cpu.h"
#include "platform/gdi/gdi.h"
#include "platform/win/PictureVersion.h"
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
    const Surface* s = GetDCPixels(buffer);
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

// What one row of an element's buffer holds against the layer and the window's picture.
struct RowState {
    bool opaque = true;         // every pixel of the buffer's row
    bool layerDiffers = false;  // the row as composed from the layer's
    bool shownDiffers = false;  // the row as composed from the window's picture
};

// A row as composed in the area of its own: the element's buffer row, but in the columns
// [start, end) `over`, which holds them with the elements over it blended (none where
// start == end). `start` is a multiple of eight; so is `end`, unless it is the row's end.
struct ComposedRow {
    const std::uint32_t* buffer = nullptr;
    const std::uint32_t* over = nullptr;  // column `start`
    std::size_t start = 0, end = 0;
};

// One pass over the three rows, eight pixels a step: a page's rows are read at every
// present. Inlined into each of the two below, so that where the processor has AVX2 the
// eight take one register. Whether the row is opaque is the buffer's answer alone: under
// a translucent pixel of it lies what is composed below the element. Without `shown` (the
// window's picture is known to hold the layer's row) the window's answer is the layer's,
// and only two rows are read.
template <bool ReadShown>
[[gnu::always_inline]] inline RowState compareRowBy8(const ComposedRow& row, const std::uint32_t* layer,
                                                     const std::uint32_t* shown, std::size_t count) {
    using Eight = std::uint32_t __attribute__((vector_size(32)));
    Eight all = ~Eight{}, toLayer = {}, toShown = {};
    const std::uint32_t* buffer = row.buffer;
    auto ownSteps = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; i += 8) {
            Eight b, l, s;
            std::memcpy(&b, buffer + i, sizeof b);
            std::memcpy(&l, layer + i, sizeof l);
            all &= b;
            toLayer |= b ^ l;
            if constexpr (ReadShown) {
                std::memcpy(&s, shown + i, sizeof s);
                toShown |= b ^ s;
            }
        }
    };
    const std::size_t steps = count & ~std::size_t{7};
    const std::size_t start = std::min(row.start, steps), end = std::min(row.end, steps);
    ownSteps(0, start);
    for (std::size_t i = start; i < end; i += 8) {
        Eight b, c, l, s;
        std::memcpy(&b, buffer + i, sizeof b);
        std::memcpy(&c, row.over + (i - row.start), sizeof c);
        std::memcpy(&l, layer + i, sizeof l);
        all &= b;
        toLayer |= c ^ l;
        if constexpr (ReadShown) {
            std::memcpy(&s, shown + i, sizeof s);
            toShown |= c ^ s;
        }
    }
    ownSteps(end, steps);
    std::uint32_t a = ~0u, dl = 0, ds = 0;
    for (int k = 0; k < 8; ++k) a &= all[k], dl |= toLayer[k], ds |= toShown[k];
    for (std::size_t i = steps; i < count; ++i) {
        const std::uint32_t c = i >= row.start && i < row.end ? row.over[i - row.start] : buffer[i];
        a &= buffer[i];
        dl |= c ^ layer[i];
        if constexpr (ReadShown) ds |= c ^ shown[i];
    }
    return {(a >> 24) == 0xFF, dl != 0, ReadShown ? ds != 0 : dl != 0};
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) RowState compareRowAvx2(const ComposedRow& row, const std::uint32_t* layer,
                                                        const std::uint32_t* shown, std::size_t count) {
    return shown ? compareRowBy8<true>(row, layer, shown, count) : compareRowBy8<false>(row, layer, shown, count);
}
#endif

// Without `shown` the window's picture is taken to hold the layer's row.
RowState compareRow(const ComposedRow& row, const std::uint32_t* layer, const std::uint32_t* shown,
                    std::size_t count) {
#if defined(__x86_64__)
    if (platform::hasAvx2()) return compareRowAvx2(row, layer, shown, count);
#endif
    return shown ? compareRowBy8<true>(row, layer, shown, count) : compareRowBy8<false>(row, layer, shown, count);
}

// The part of `area` left when `blocker` is cut away: the largest of the four bands
// beside it.
Rect largestBandBeside(const Rect& area, const Rect& blocker) {
    const Rect bands[] = {{area.left, area.top, blocker.left, area.bottom},
                          {blocker.right, area.top, area.right, area.bottom},
                          {area.left, area.top, area.right, blocker.top},
                          {area.left, blocker.bottom, area.right, area.bottom}};
    Rect best;
    long bestSize = 0;
    for (const Rect& band : bands) {
        const long size = band.empty() ? 0 : static_cast<long>(band.width()) * band.height();
        if (size > bestSize) best = band, bestSize = size;
    }
    return best;
}

// An element composed over the area of its own (a scroll bar over its list): its buffer
// over the element's there, one pixel for one, as composeElements blends it. `at` is the
// part of the area it covers, `origin` the window point of its buffer's top left.
struct Overlay {
    const Surface* pixels = nullptr;
    Rect at;
    Point origin;
};

// The area of its own, and the elements over it there, bottom first.
struct OwnArea {
    Rect rect;
    std::vector<Overlay> overlays;
};

// Whether an element over the area of its own is composed there as a plain blend of its
// buffer: one with a buffer of its own pixels (a one-colour picture is composed from its
// colour), whose ancestors' clip leaves the whole of the buffer's extent. Its extent goes to
// `extent`.
bool blendsUnclipped(Hwnd window, int index, const ElementRecord& element, Hdc layer, Rect& extent) {
    Point origin;
    if (element.solid || !GetDCSurface(element.bufferDc, &origin) || origin.x != 0 || origin.y != 0) return false;
    const Rect area = composedArea(element);
    const Size size = bufferSize(element.bufferDc);
    extent = {area.left, area.top, std::min(area.right, area.left + size.cx), std::min(area.bottom, area.top + size.cy)};
    if (extent.empty()) return false;
    restrictTo(layer, extent);
    clipToElementAncestors(window, index, layer);
    std::vector<Rect> clip;
    const bool whole = GetDCClipRects(layer, clip) && clip.size() == 1 && clip[0] == extent;
    SelectClipRgn(layer, Hrgn());
    return whole;
}

// The part of `dirty` where the composition is the element's buffer wherever the buffer
// is opaque, with the elements that blend over it unclipped composed on top: where no other
// element, no child host and no clip cuts it, nothing lies under the background and the
// buffer reaches. Its rectangle is empty when there is none.
OwnArea areaOfItsOwn(Hwnd window, HostRecord& host, const RenderRequest& request, Hdc layer, const Rect& dirty) {
    const int index = request.elementIndex.value_or(0);
    const ElementRecord* element = host.element(index);
    if (request.dirtyRect || !backgroundIsCopied(window, request) || !isComposed(element) || element->solid) return {};
    const Rect area = composedArea(*element);
    const Size size = bufferSize(element->bufferDc);
    Rect own;
    if (!intersectRectangles(dirty, {area.left, area.top, area.left + size.cx, area.top + size.cy}, own)) return {};
    std::vector<int> order = host.zOrder;
    order.insert(order.end(), host.topList.begin(), host.topList.end());
    const auto at = std::find(order.begin(), order.end(), index);
    if (at == order.end()) return {};
    std::vector<Rect> over;
    std::vector<std::pair<const ElementRecord*, Rect>> blended;
    for (auto above = at + 1; above != order.end(); ++above) {
        const ElementRecord* other = *above == index ? nullptr : host.element(*above);
        Rect meet, extent;
        if (!isComposed(other) || !intersectRectangles(composedArea(*other), own, meet)) continue;
        if (blendsUnclipped(window, *above, *other, layer, extent)) {
            blended.emplace_back(other, extent);
        } else {
            over.push_back(composedArea(*other));
        }
    }
    if (GetProp(window, prop::FC_Jytm) == 1) {
        for (Hwnd child : host.childWindows) {
            if (IsWindowVisible(child)) over.push_back(windowRectRelative(child, window));
        }
    }
    for (const Rect& r : over) {
        Rect meet;
        if (intersectRectangles(r, own, meet)) own = largestBandBeside(own, meet);
        if (own.empty()) return {};
    }
    restrictTo(layer, own);
    clipToElementAncestors(window, index, layer);
    std::vector<Rect> clip;
    const bool whole = GetDCClipRects(layer, clip) && clip.size() == 1 && clip[0] == own;
    SelectClipRgn(layer, Hrgn());
    if (!whole) return {};
    OwnArea result{own, {}};
    for (const auto& [other, extent] : blended) {
        Rect meet;
        if (!intersectRectangles(extent, own, meet)) continue;
        const Rect place = composedArea(*other);
        result.overlays.push_back({GetDCSurface(other->bufferDc), meet, {place.left, place.top}});
    }
    return result;
}

// The rows of the area that a recomposition changed, as a band of it.
class ChangedRows {
public:
    ChangedRows(Hwnd window, const Rect& whole) : shown_(GetWindowSurface(window)) {
        if (shown_ && (shown_->width != whole.right || shown_->height != whole.bottom)) shown_ = nullptr;
    }
    const Surface* shown() const { return shown_; }
    void add(const Rect& area, int y) {
        changed_ = changed_.empty() ? Rect{area.left, y, area.right, y + 1}
                                    : Rect{std::min(changed_.left, area.left), std::min(changed_.top, y),
                                           std::max(changed_.right, area.right), std::max(changed_.bottom, y + 1)};
    }
    // The rows of `area` of the layer that the window does not show yet.
    void addUnshown(const Surface& layer, const Rect& area) {
        const auto bytes = static_cast<std::size_t>(area.width()) * sizeof(std::uint32_t);
        for (int y = area.top; y < area.bottom; ++y) {
            if (!shown_ || std::memcmp(layer.row(y) + area.left, shown_->row(y) + area.left, bytes) != 0) add(area, y);
        }
    }
    Rect band() const { return changed_; }

private:
    const Surface* shown_;
    Rect changed_;
};

bool holds(const Rect& outer, const Rect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// What the last present worked out here left a window's picture holding: the composed
// layer's version then and the picture's before the present (PixelsVersion.h,
// PictureVersion.h), the area where the two are alike once the present put the band from
// the layer, and the band.
struct ShownLayer {
    std::uint64_t layer = 0, window = 0;
    Rect area, band;
};

// By window handle; the entries of windows gone are dropped as the table grows.
std::unordered_map<std::int32_t, ShownLayer>& shownLayers() {
    static std::unordered_map<std::int32_t, ShownLayer> shown;
    return shown;
}

void keepShownLayer(Hwnd window, const ShownLayer& shown) {
    auto& all = shownLayers();
    if (all.size() >= 64) std::erase_if(all, [](const auto& entry) { return !IsWindow(Hwnd(entry.first)); });
    all[window.value] = shown;
}

// The part of the window where its picture is known to hold the composed layer's pixels
// without reading either: the area of the last present worked out here, when the layer has
// not changed since (its version) and the window's picture has changed only by that
// present's band, put pixel for pixel from the layer as it was then. Empty when that cannot
// be told. Asked before anything here reaches the layer, which gives it a new version.
Rect areaShownAsLayer(Hwnd window, Hdc layer) {
    const auto at = shownLayers().find(window.value);
    if (at == shownLayers().end()) return {};
    const ShownLayer& last = at->second;
    if (last.layer == 0 || GetDCPixelsVersion(layer) != last.layer) return {};
    const std::uint64_t now = GetWindowPictureVersion(window);
    if (last.band.empty()) return now == last.window ? last.area : Rect{};
    const LayeredCopy put = GetLastLayeredCopy(window);
    const bool bandPut =
        put.source == last.layer && put.before == last.window && put.after == now && holds(put.area, last.band);
    return bandPut ? last.area : Rect{};
}

// The row `y` of the area of its own as composed: the element's buffer row `from`, with the
// overlays that meet the row blended over it in `scratch` (a row of the area's width).
ComposedRow composeOwnRow(const std::uint32_t* from, const OwnArea& own, int y, std::vector<std::uint32_t>& scratch) {
    ComposedRow row{from, scratch.data()};
    int left = own.rect.right, right = own.rect.left;
    for (const Overlay& o : own.overlays) {
        if (y >= o.at.top && y < o.at.bottom) left = std::min(left, o.at.left), right = std::max(right, o.at.right);
    }
    if (left >= right) return row;
    // Widened to whole steps of the comparison.
    const auto width = static_cast<std::size_t>(own.rect.width());
    row.start = static_cast<std::size_t>(left - own.rect.left) & ~std::size_t{7};
    row.end = std::min((static_cast<std::size_t>(right - own.rect.left) + 7) & ~std::size_t{7}, width);
    std::copy(from + row.start, from + row.end, scratch.data());
    for (const Overlay& o : own.overlays) {
        if (y < o.at.top || y >= o.at.bottom) continue;
        overPixels(o.pixels->row(y - o.origin.y) + (o.at.left - o.origin.x),
                   scratch.data() + (static_cast<std::size_t>(o.at.left - own.rect.left) - row.start),
                   static_cast<std::size_t>(o.at.width()));
    }
    return row;
}

// An element's present recomposed where it must be and shown where the window's picture
// changes. In the area of its own an opaque row of the element's buffer, with the elements
// that blend over it there, is the composition, so it is written into the layer only where
// the layer differs; every other row is composed as before. `changed` receives the band to
// show (empty: the window shows it all already). Once the band is shown the window's
// picture holds the layer in all of `dirty`, which is kept for the next present: where
// that still holds, the rows of the area of its own are compared with the layer alone.
void recomposeChangedRows(Hwnd window, HostRecord* host, Hdc layer, const RenderRequest& request, const Rect& whole,
                          const Rect& dirty, Rect& changed) {
    ChangedRows rows(window, whole);
    const Rect shownAsLayer = rows.shown() ? areaShownAsLayer(window, layer) : Rect{};
    Surface* pixels = GetDCSurface(layer);
    auto composeAsBefore = [&](const Rect& area) {
        if (area.empty()) return;
        composeLayers(window, host, layer, request, whole, area);
        rows.addUnshown(*pixels, area);
    };
    // The layer's version is taken after the rows copied in by hand (GetDCSurface above gave
    // it a new one before them, and nothing here shows it in between).
    auto finish = [&] {
        changed = rows.band();
        keepShownLayer(window, rows.shown() ? ShownLayer{GetDCPixelsVersion(layer), GetWindowPictureVersion(window),
                                                         dirty, changed}
                                            : ShownLayer{});
    };
    const OwnArea own = host ? areaOfItsOwn(window, *host, request, layer, dirty) : OwnArea{};
    const Rect& o = own.rect;
    if (o.empty()) {
        composeAsBefore(dirty);
        finish();
        return;
    }
    composeAsBefore({dirty.left, dirty.top, dirty.right, o.top});
    composeAsBefore({dirty.left, o.bottom, dirty.right, dirty.bottom});
    composeAsBefore({dirty.left, o.top, o.left, o.bottom});
    composeAsBefore({o.right, o.top, dirty.right, o.bottom});
    const ElementRecord* element = host->element(*request.elementIndex);
    const Rect area = composedArea(*element);
    const Surface* buffer = GetDCPixels(element->bufferDc);
    const auto width = static_cast<std::size_t>(o.width());
    const Surface* shown = holds(shownAsLayer, o) ? nullptr : rows.shown();  // none: as the layer
    std::vector<std::uint32_t> scratch(own.overlays.empty() ? 0 : width);  // the overlays' columns of a row
    int waiting = o.top;  // the rows from here on are composed as before
    for (int y = o.top; y < o.bottom; ++y) {
        const std::uint32_t* from = buffer->row(y - area.top) + (o.left - area.left);
        std::uint32_t* to = pixels->row(y) + o.left;
        const ComposedRow composed = composeOwnRow(from, own, y, scratch);
        const RowState row = compareRow(composed, to, shown ? shown->row(y) + o.left : nullptr, width);
        if (!row.opaque) continue;
        composeAsBefore({o.left, waiting, o.right, y});
        waiting = y + 1;
        if (row.layerDiffers) {
            std::memcpy(to, from, width * sizeof *to);
            std::copy(composed.over, composed.over + (composed.end - composed.start), to + composed.start);
        }
        if (row.layerDiffers || row.shownDiffers || !rows.shown()) rows.add(o, y);
    }
    composeAsBefore({o.left, waiting, o.right, o.bottom});
    finish();
}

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
    if (composed && !dirty->empty()) {
        recomposeChangedRows(window, host, layer, request, whole, *dirty, *composed);
    } else {
        composeLayers(window, host, layer, request, whole, dirty);
    }
    return layer;
}

}  // namespace

}  // namespace sonivex
