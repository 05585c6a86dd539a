// The element's buffer, presenting and the element side of animations.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/HostTable.h"
#include "ui/core/OneColourPictures.h"
#include "ui/core/Presenting.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr UINT kAnimationStepMs = 45;

// A present of an element: its whole area, or a part of it (host coordinates).
struct ElementPresent {
    int elementIndex = 0;
    std::optional<Rect> area;
};

// Presents asked for while another present drew on the same host, by host window, in the
// order asked; each runs once the drawing present is done.
std::map<std::intptr_t, std::vector<ElementPresent>>& waitingPresents() {
    static std::map<std::intptr_t, std::vector<ElementPresent>> waiting;
    return waiting;
}

// A second wish for the same element widens the first.
void addWaiting(std::vector<ElementPresent>& waiting, const ElementPresent& wish) {
    for (ElementPresent& queued : waiting) {
        if (queued.elementIndex != wish.elementIndex) continue;
        if (!queued.area || !wish.area) {
            queued.area.reset();
        } else {
            queued.area = Rect{std::min(queued.area->left, wish.area->left), std::min(queued.area->top, wish.area->top),
                               std::max(queued.area->right, wish.area->right),
                               std::max(queued.area->bottom, wish.area->bottom)};
        }
        return;
    }
    waiting.push_back(wish);
}

// The host's composition of an area for a present, in place in the window's composed
// layer: the element's area (element mode) or the given rectangle, with the fade's old
// image under the background while a fade runs. The layer stays current for the next
// present, which takes the rest of the window from it. None for a window that is no host.
Hdc recomposeForPresent(Hwnd window, std::optional<int> elementIndex, std::optional<Rect> area = {},
                        Rect* composed = nullptr) {
    const HostRecord* record = hostTable().recordOfWindow(window);
    ComponentBase* host = record ? record->hostObject : nullptr;
    return host ? host->composeForPresent(elementIndex, area, composed) : Hdc();
}

// A layered window is shown the part of the composed layer that was composed anew.
void updateLayered(Hwnd window, std::optional<int> elementIndex, std::optional<Rect> area = {}) {
    Rect composed;
    if (const Hdc layer = recomposeForPresent(window, elementIndex, area, &composed)) {
        updateLayeredWindowArea(window, layer, composed);
    }
}

Rect offsetRect(Rect r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The route of one present, chosen by the kind of host (nothing before it was shown).
void presentRoute(Hwnd host, const ElementPresent& wish) {
    if (GetProp(host, prop::Fc_Ckscxswc) == 0 || waitsForParentsFirstShow(host)) return;
    HostRecord* record = hostTable().recordOfWindow(host);
    const ElementRecord* element = record ? record->element(wish.elementIndex) : nullptr;
    if (!element) return;
    if (GetProp(host, prop::FC_Jytm) == 1) {
        updateLayered(host, wish.elementIndex, wish.area);
        return;
    }
    const Hwnd parent(GetProp(host, prop::Fc_Fjb));
    if (GetProp(host, prop::Fc_Cjwzj) == 1 && GetProp(parent, prop::FC_Jytm) == 1) {
        // The parent's composition of the element's area recomposes this child host there.
        const Rect offset = windowRectRelative(host, parent);
        updateLayered(parent, std::nullopt, offsetRect(wish.area.value_or(element->rect), offset.left, offset.top));
        return;
    }
    blitElementToHost(host, wish.elementIndex, wish.area);
}

}  // namespace

void blitElementToHost(Hwnd host, int elementIndex, std::optional<Rect> area) {
    HostRecord* record = hostTable().recordOfWindow(host);
    const ElementRecord* element = record ? record->element(elementIndex) : nullptr;
    if (!element) return;
    const Rect r = element->rect;
    const int m = element->stateStyle.size;
    const Hdc composed = recomposeForPresent(host, elementIndex, area);
    if (!composed) return;
    const Hdc dc = GetDC(host);
    IntersectClipRect(dc, r.left, r.top, r.right + 2 * m, r.bottom + 2 * m);
    if (area) IntersectClipRect(dc, area->left, area->top, area->right, area->bottom);
    excludeChildWindowsFromDc(host, dc);
    BitBlt(dc, r.left, r.top, r.width() + 2 * m + 1, r.height() + 2 * m + 1, composed, r.left, r.top, SRCCOPY);
    ReleaseDC(host, dc);
}

// ---- The buffer -----------------------------------------------------------------------

Hdc ElementBase::createBuffer() {
    const Rect r = getHostRect();
    return createMemoryDibDc({0, 0, r.width(), r.height()});
}

ElementRecord* ElementBase::paintableRecord(int presentIfHidden) {
    refreshHostIndex();
    ElementRecord* r = record();
    if (!r) return nullptr;
    if (visible_ == 0) {
        // A hidden element keeps no picture; the composition passes over an element without
        // one, as over a blank one.
        deleteDc(r->bufferDc);
        r->bufferDc = Hdc();
        dropOneColourPicture(*r);
        if (presentIfHidden != 0) present();
        return nullptr;
    }
    if (drawingWaitsForHostShow()) return nullptr;
    return r;
}

Hdc ElementBase::beginPaint(int presentIfHidden) { return beginPaintClearing(presentIfHidden, true); }

Hdc ElementBase::beginCoveringPaint(int presentIfHidden) {
    return beginPaintClearing(presentIfHidden, !drawsOnlyItsOwnPaint());
}

Hdc ElementBase::beginPaintClearing(int presentIfHidden, bool clear) {
    ElementRecord* r = paintableRecord(presentIfHidden);
    if (!r) return Hdc();
    dropOneColourPicture(*r);
    // The last paint's buffer serves again while the element keeps its size.
    const Rect area = getHostRect();
    const bool reused = clear ? clearForReuse(r->bufferDc, area.width(), area.height())
                              : hasSizeForReuse(r->bufferDc, area.width(), area.height());
    if (!reused) {
        deleteDc(r->bufferDc);
        r->bufferDc = createBuffer();
    }
    return r->bufferDc;
}

bool ElementBase::paintOneColour(std::uint32_t pixel, int presentIfHidden, Hdc edges, int band) {
    ElementRecord* r = paintableRecord(presentIfHidden);
    if (!r) {
        deleteDc(edges);
        return false;
    }
    deleteDc(r->bufferDc);
    r->bufferDc = Hdc();
    dropOneColourPicture(*r);
    const Rect area = getHostRect();
    r->solid = SolidPicture{pixel, area.width(), area.height(), edges, edges ? band : 0};
    return true;
}

void dropOneColourPicture(ElementRecord& record) {
    if (record.solid) deleteDc(record.solid->edges);
    record.solid.reset();
}

bool ElementBase::drawsOnlyItsOwnPaint() {
    const ElementRecord* r = record();
    // A hook may draw on the buffer, a state frame is drawn around it, a fade or a snapshot
    // draws into it: those need the pixels.
    return r && r->drawHook == 0 && getDrawHook(0) == 0 && r->stateStyle.size <= 0 && animations_.empty() &&
           !snapshotRequested();
}

bool ElementBase::snapshotRequested() const { return cachedBitmap_.size() == 1 && cachedBitmap_[0] == '\x01'; }

bool ElementBase::drawingWaitsForHostShow() {
    // A snapshot of the element's own paint is drawn whenever it is asked for.
    if (snapshotRequested()) return false;
    const HostRecord* host = hostRecord();
    return host && host->hostObject && host->hostObject->elementsWaitForFirstShow() &&
           GetProp(hwnd_, prop::Fc_Ckscxswc) == 0;
}

Hdc ElementBase::currentBuffer() {
    restoreKeptLayers(hwnd_);
    ElementRecord* r = record();
    if (!r) return Hdc();
    if (r->solid) {
        // A reader of a one-colour picture gets the buffer its paint would have made, which
        // the element holds from now on (the reader may draw on it).
        const SolidPicture& solid = *r->solid;
        r->bufferDc = createMemoryDibDc({0, 0, solid.width, solid.height});
        blendSolidPicture(r->bufferDc, {0, 0}, solid, {0, 0, solid.width, solid.height});
        dropOneColourPicture(*r);
    }
    return r->bufferDc;
}

int ElementBase::blendToDc(Hdc dc, int blend) {
    if (!currentBuffer()) return 0;
    const ElementRecord* r = record();
    if (blend == 0) {
        return BitBlt(dc, r->rect.left, r->rect.top, r->rect.width(), r->rect.height(), r->bufferDc, 0, 0, SRCCOPY);
    }
    BLENDFUNCTION f;
    f.AlphaFormat = AC_SRC_ALPHA;
    return GdiAlphaBlend(dc, r->rect.left, r->rect.top, r->rect.width(), r->rect.height(), r->bufferDc, 0, 0,
                         r->rect.width(), r->rect.height(), f);
}

void ElementBase::excludeChildrenFromGraphics(Canvas& canvas) {
    const HostRecord* host = hostRecord();
    if (!host) return;
    for (const int child : childIndexes_) {
        const ElementRecord* c = host->element(child);
        if (!c || c->shown == 0 || c->released == 1) continue;
        GdipSetClipRect(canvas.graphics(), static_cast<float>(c->rect.left), static_cast<float>(c->rect.top),
                        static_cast<float>(c->rect.width()), static_cast<float>(c->rect.height()), CombineMode::Exclude);
    }
}

void ElementBase::excludeChildrenFromDc(Hdc dc) {
    const HostRecord* host = hostRecord();
    if (!host) return;
    for (const int child : childIndexes_) {
        const ElementRecord* c = host->element(child);
        if (!c || c->shown == 0 || c->released == 1) continue;
        ExcludeClipRect(dc, c->rect.left, c->rect.top, c->rect.right, c->rect.bottom);
    }
}

// ---- Presenting -----------------------------------------------------------------------

void ElementBase::present() { presentWish(std::nullopt); }

void ElementBase::presentArea(const Rect& area) {
    const ElementRecord* r = record();
    if (!r) return;
    // Buffer coordinates: the buffer's top left lies on the element's.
    presentWish(offsetRect(area, r->rect.left, r->rect.top));
}

void ElementBase::presentWish(std::optional<Rect> hostArea) {
    const Hwnd host = hwnd_;
    if (!hostTable().recordOfWindow(host) || !record()) return;
    const ElementPresent wish{elementIndex_, hostArea};
    if (GetProp(host, prop::Fc_Gxzy) == 1) {
        // A present during a present (a draw hook painting, say) is not dropped: its area
        // is shown once the present that is drawing has finished.
        addWaiting(waitingPresents()[host.raw()], wish);
        return;
    }
    SetProp(host, prop::Fc_Gxzy, 1);
    presentRoute(host, wish);
    // Presents asked for meanwhile; each may queue more, so the list is read again.
    for (;;) {
        std::vector<ElementPresent>& queued = waitingPresents()[host.raw()];
        if (queued.empty()) break;
        const ElementPresent next = queued.front();
        queued.erase(queued.begin());
        presentRoute(host, next);
    }
    waitingPresents().erase(host.raw());
    SetProp(host, prop::Fc_Gxzy, 0);
}

// ---- Animations -----------------------------------------------------------------------

void ElementBase::startAnimation(const AnimationEntry& entry) {
    animations_.push_back(entry);
    if (animationTimer_ != 0) return;
    const HostRecord* host = hostRecord();
    if (!host) return;
    animationTimer_ = SetTimer(Hwnd(), elementIndex_, kAnimationStepMs,
                               host->elementThunk(ElementThunk::Animation, elementIndex_));
}

int ElementBase::findAnimation(std::intptr_t key) const {
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        if (animations_[i].key == key) return static_cast<int>(i) + 1;
    }
    return 0;
}

void ElementBase::blitRounded(int position) {
    if (position < 1 || position > static_cast<int>(animations_.size())) return;
    AnimationEntry& entry = animations_[static_cast<std::size_t>(position - 1)];
    if (entry.snapshotDc) {  // a fade of a picture: the base draws it
        stepAnimation(position);
        return;
    }
    if (entry.done == 1) return;
    if (disabled_ != 0) {
        if (animationTimer_) KillTimer(Hwnd(), animationTimer_);
        animationTimer_ = 0;
        for (AnimationEntry& e : animations_) deleteDc(e.snapshotDc);
        animations_.clear();
        present();
        return;
    }
    if (entry.progress > 200) entry.progress = 255;
    if (entry.progress >= 255) entry.done = 1;
}

std::intptr_t ElementBase::onAnimationTimer(Hwnd, UINT, std::intptr_t, DWORD) {
    bool allDone = true;
    for (std::size_t n = 1; n <= animations_.size(); ++n) {
        blitRounded(static_cast<int>(n));
        if (animations_.size() < n) {  // cancelled during the step: all count as done
            allDone = true;
            break;
        }
        if (animations_[n - 1].done != 1) allDone = false;
    }
    if (allDone) {
        if (animationTimer_) KillTimer(Hwnd(), animationTimer_);
        animationTimer_ = 0;
        for (AnimationEntry& e : animations_) deleteDc(e.snapshotDc);
        animations_.clear();
    }
    present();
    return 0;
}

void ElementBase::cancelAnimation(std::intptr_t key, int single) {
    if (single != 0) {
        const int n = findAnimation(key);
        if (n >= 1) {
            animations_[static_cast<std::size_t>(n - 1)].progress = 255;
            blitRounded(n);
        }
        return;
    }
    const std::intptr_t timer = animationTimer_;
    if (timer) stopTimer(timer);
    for (std::size_t n = 1; n <= animations_.size(); ++n) {
        animations_[n - 1].progress = 255;
        blitRounded(static_cast<int>(n));
    }
    for (AnimationEntry& e : animations_) deleteDc(e.snapshotDc);
    animations_.clear();
    if (timer) present();
    animationTimer_ = 0;
}

}  // namespace sonivex
