// The element's buffer, presenting and the element side of animations.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/HostTable.h"
#include "ui/core/Presenting.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr UINT kAnimationStepMs = 45;

// Elements whose present was asked for while another present drew on the same host,
// by host window, in the order asked; each runs once the drawing present is done.
std::map<std::intptr_t, std::vector<int>>& waitingPresents() {
    static std::map<std::intptr_t, std::vector<int>> waiting;
    return waiting;
}

// The fade layer and alpha of a window while its fade runs.
void fadeOf(Hwnd window, std::optional<Hdc>& layer, std::optional<int>& alpha) {
    if (GetProp(window, prop::Fc_Bjjbz) != 1) return;
    layer = Hdc(GetProp(window, prop::Fc_Jbcj));
    alpha = static_cast<int>(GetProp(window, prop::Fc_Jbtmd));
}

// Composes a layered window's area and puts the result on the screen. The update
// replaces the window's whole picture, so without a composed layer to take the rest from
// the whole window is composed.
void updateLayered(Hwnd window, int elementIndex, Rect area) {
    std::optional<Hdc> layer;
    std::optional<int> alpha;
    fadeOf(window, layer, alpha);
    if (GetProp(window, prop::Fcsx_gycj) == 0) GetClientRect(window, &area);
    const Hdc composed = renderChildren(window, layer, alpha, elementIndex, area);
    updateLayeredWindowFromDc(window, composed);
    DeleteDC(composed);
}

// The route of one present, chosen by the kind of host (nothing before it was shown).
void presentRoute(Hwnd host, int elementIndex) {
    if (GetProp(host, prop::Fc_Ckscxswc) == 0) return;
    HostRecord* record = hostTable().recordOfWindow(host);
    const ElementRecord* element = record ? record->element(elementIndex) : nullptr;
    if (!element) return;
    if (GetProp(host, prop::FC_Jytm) == 1) {
        updateLayered(host, elementIndex, element->rect);
        return;
    }
    const Hwnd parent(GetProp(host, prop::Fc_Fjb));
    if (GetProp(host, prop::Fc_Cjwzj) == 1 && GetProp(parent, prop::FC_Jytm) == 1) {
        const Rect offset = windowRectRelative(host, parent);
        Rect area = element->rect;
        area.left += offset.left, area.right += offset.left;
        area.top += offset.top, area.bottom += offset.top;
        updateLayered(parent, 0, area);
        return;
    }
    blitElementToHost(host, elementIndex);
}

}  // namespace

namespace {

// Composes the host's area (host client coordinates) into `target`, whose pixel (0, 0)
// stands for the host point `origin`: the background layer, then every shown element's
// buffer in drawing order, then the fade layer at its alpha.
void composeArea(Hwnd window, Hdc target, Point origin, const Rect& area, std::optional<Hdc> fadeLayer,
                 std::optional<int> fadeAlpha) {
    auto local = [&](const Rect& r) {
        return Rect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    };
    const Rect clip = local(area);
    IntersectClipRect(target, clip.left, clip.top, clip.right, clip.bottom);
    if (const Hdc background(GetProp(window, prop::Fcsx_bjcj)); background) {
        BitBlt(target, clip.left, clip.top, clip.width(), clip.height(), background, area.left, area.top, SRCCOPY);
    }
    if (HostRecord* host = hostTable().recordOfWindow(window)) {
        BLENDFUNCTION blend;
        blend.AlphaFormat = AC_SRC_ALPHA;
        for (const int index : host->zOrder) {
            const ElementRecord* e = host->element(index);
            if (!e || e->released == 1 || e->shown == 0 || !e->bufferDc) continue;
            // Elements wholly outside the area cost nothing.
            if (e->rect.right <= area.left || e->rect.left >= area.right || e->rect.bottom <= area.top ||
                e->rect.top >= area.bottom) {
                continue;
            }
            const Rect r = local(e->rect);
            GdiAlphaBlend(target, r.left, r.top, r.width(), r.height(), e->bufferDc, 0, 0, r.width(), r.height(),
                          blend);
        }
    }
    if (fadeLayer && *fadeLayer) {
        BLENDFUNCTION blend;
        blend.SourceConstantAlpha = static_cast<std::uint8_t>(std::clamp(fadeAlpha.value_or(255), 0, 255));
        blend.AlphaFormat = AC_SRC_ALPHA;
        GdiAlphaBlend(target, clip.left, clip.top, clip.width(), clip.height(), *fadeLayer, area.left, area.top,
                      area.width(), area.height(), blend);
    }
}

// The area a present of element n composes: its rectangle grown right and down by twice
// its state style's size.
Rect presentArea(const ElementRecord& e) {
    const int grow = 2 * e.stateStyle.size;
    return {e.rect.left, e.rect.top, e.rect.right + grow, e.rect.bottom + grow};
}

}  // namespace

Hdc renderChildren(Hwnd window, std::optional<Hdc> fadeLayer, std::optional<int> fadeAlpha,
                   std::optional<int> elementIndex, std::optional<Rect> area) {
    Rect client;
    GetClientRect(window, &client);
    const Hdc composed = createMemoryDibDc({0, 0, client.width(), client.height()});
    // The rest of the window comes from the host's composed layer when it keeps one.
    if (const Hdc layer(GetProp(window, prop::Fcsx_gycj)); layer) {
        BitBlt(composed, 0, 0, client.width(), client.height(), layer, 0, 0, SRCCOPY);
    }
    Rect target = client;
    const HostRecord* host = hostTable().recordOfWindow(window);
    if (area) {
        target = *area;
    } else if (const ElementRecord* e = host && elementIndex ? host->element(*elementIndex) : nullptr) {
        target = presentArea(*e);
    }
    composeArea(window, composed, {0, 0}, target, fadeLayer, fadeAlpha);
    return composed;
}

void blitElementToHost(Hwnd host, int elementIndex) {
    HostRecord* record = hostTable().recordOfWindow(host);
    const ElementRecord* element = record ? record->element(elementIndex) : nullptr;
    if (!element) return;
    const Rect r = element->rect;
    const int m = element->stateStyle.size;
    std::optional<Hdc> layer;
    std::optional<int> alpha;
    fadeOf(host, layer, alpha);
    // Only the element's own area is composed, in a DC of that area's size.
    const Rect area = presentArea(*element);
    const Hdc composed = createMemoryDibDc({0, 0, area.width() + 1, area.height() + 1});
    composeArea(host, composed, {area.left, area.top}, area, layer, alpha);
    const Hdc dc = GetDC(host);
    IntersectClipRect(dc, r.left, r.top, r.right + 2 * m, r.bottom + 2 * m);
    excludeChildWindowsFromDc(host, dc);
    BitBlt(dc, r.left, r.top, r.width() + 2 * m + 1, r.height() + 2 * m + 1, composed, 0, 0, SRCCOPY);
    ReleaseDC(host, dc);
    DeleteDC(composed);
}

// ---- The buffer -----------------------------------------------------------------------

Hdc ElementBase::createBuffer() {
    const Rect r = getHostRect();
    return createMemoryDibDc({0, 0, r.width(), r.height()});
}

Hdc ElementBase::beginPaint(int presentIfHidden) {
    refreshHostIndex();
    ElementRecord* r = record();
    if (!r) return Hdc();
    deleteDc(r->bufferDc);
    r->bufferDc = createBuffer();
    if (visible_ != 0) return r->bufferDc;
    if (presentIfHidden != 0) present();
    // present() may run code that touches the records: read the record again.
    if (ElementRecord* again = record()) {
        deleteDc(again->bufferDc);
        again->bufferDc = Hdc();
    }
    return Hdc();
}

int ElementBase::blendToDc(Hdc dc, int blend) {
    const ElementRecord* r = record();
    if (!r || !r->bufferDc) return 0;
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

void ElementBase::present() {
    const Hwnd host = hwnd_;
    if (!hostTable().recordOfWindow(host) || !record()) return;
    std::vector<int>& waiting = waitingPresents()[host.raw()];
    if (GetProp(host, prop::Fc_Gxzy) == 1) {
        // A present during a present (a draw hook painting, say) is not dropped: its area
        // is shown once the present that is drawing has finished.
        if (std::find(waiting.begin(), waiting.end(), elementIndex_) == waiting.end()) waiting.push_back(elementIndex_);
        return;
    }
    SetProp(host, prop::Fc_Gxzy, 1);
    presentRoute(host, elementIndex_);
    // Presents asked for meanwhile; each may queue more, so the list is read again.
    for (;;) {
        std::vector<int>& queued = waitingPresents()[host.raw()];
        if (queued.empty()) break;
        const int next = queued.front();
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
