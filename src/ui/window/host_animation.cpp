// HostWindow: the show and close animations. Each is a short loop on the calling thread
// that blocks it: draw the window's picture into the frame image, present it, sleep. The
// frames come from the tables of host_effects.cpp; the perspective flip draws its own.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "platform/gdi/blend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/graphics.h"
#include "platform/win/InputWaiting.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/ShadowWindow.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/window/HostAnimation.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/window/WindowBinding.h"

namespace sonivex {

using namespace platform;

namespace {

AnimationObserver& observer() {
    static AnimationObserver current;
    return current;
}

void tellObserver(Hwnd window, const AnimationFrame& frame) {
    if (observer()) observer()(window, frame);
}

void removeLayeredExStyle(Hwnd window) {
    const auto ex = static_cast<DWORD>(GetWindowLong(window, GWL_EXSTYLE));
    if (ex & WS_EX_LAYERED) SetWindowLong(window, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
}

Size dcSize(Hdc dc) {
    const Surface* pixels = dc ? GetDCSurface(dc) : nullptr;
    return pixels ? Size{pixels->width, pixels->height} : Size{0, 0};
}

Rect windowRectOf(Hwnd window) {
    Rect r;
    GetWindowRect(window, &r);
    return r;
}

// What the user sees of the window now: a copy of its last presented picture.
Hdc captureWindowPicture(Hwnd window) {
    const Rect r = windowRectOf(window);
    const Hdc copy = createMemoryDibDc({0, 0, r.width(), r.height()});
    const Surface* shown = GetWindowSurface(window);
    Surface* pixels = GetDCSurface(copy);
    if (shown && pixels) {
        for (int y = 0; y < std::min(shown->height, pixels->height); ++y) {
            std::copy_n(shown->row(y), std::min(shown->width, pixels->width), pixels->row(y));
        }
    }
    return copy;
}

// The switch-off veil: the frame image cleared to translucent white, and the bright line
// drawn across it at half the frame's height.
void drawSwitchOffLine(Hdc target, int windowWidth, const AnimationFrame& frame) {
    Canvas canvas;
    if (!canvas.beginOnDc(target)) return;
    GdipGraphicsClear(canvas.graphics(), argbFromRgb(ColorRef(0xFFFFFF), frame.whiteAlpha));
    GdiImage line;
    if (line.loadFromBytes(uiLibrary().images.closeEffectImage) == 0) {
        canvas.drawImageScaled(line.handle(), static_cast<float>((windowWidth - frame.lineWidth) / 2),
                               static_cast<float>(frame.height / 2), static_cast<float>(frame.lineWidth),
                               static_cast<float>(line.height()));
    }
    line.dispose();
    canvas.end();
}

// The four corners of the flip's card at frame i, projected and moved to the client centre.
std::array<Point, 4> flipCorners(int clientWidth, int clientHeight, double angle) {
    const double cw = 0.8 * clientWidth, ch = 0.8 * clientHeight;
    const double distance = 1.5 * (cw + ch);
    const std::array<Point3d, 4> card{
        {{-cw / 2, -ch / 2, 0}, {-cw / 2, ch / 2, 0}, {cw / 2, ch / 2, 0}, {cw / 2, -ch / 2, 0}}};
    std::array<Point, 4> corners;
    for (std::size_t j = 0; j < card.size(); ++j) {
        const Point p = projectPoint3d(card[j], angle, 0, distance);
        corners[j] = {p.x + clientWidth / 2, p.y + clientHeight / 2};
    }
    return corners;
}

// One flip frame: the picture squeezed into a strip as wide as the card's top edge, then
// laid slice by slice between the card's top and bottom edges.
Hdc drawFlipFrame(Hdc source, Size client, int angleDegrees) {
    const std::array<Point, 4> c = flipCorners(client.cx, client.cy, angleDegrees * 3.141592 / 180);
    const Hdc target = createMemoryDibDc({0, 0, client.cx, client.cy});
    const int stripWidth = std::abs(c[3].x - c[0].x);
    if (stripWidth == 0 || client.cy <= 0) return target;
    const Hdc strip = createMemoryDibDc({0, 0, stripWidth, client.cy});
    GdiAlphaBlend(strip, 0, 0, stripWidth, client.cy, source, 0, 0, client.cx, client.cy, makeBlendFunction(255));
    std::vector<Point> top, bottom;
    rasterizeLine(c[0].x, c[0].y, c[3].x, c[3].y, top);
    rasterizeLine(c[1].x, c[1].y, c[2].x, c[2].y, bottom);
    const BLENDFUNCTION blend = makeBlendFunction(angleDegrees + 75);
    int stripX = 0;
    for (std::size_t n = 0; n + 1 < top.size() && n < bottom.size(); ++n) {
        const int step = top[n + 1].x - top[n].x;
        if (step > 0) {
            GdiAlphaBlend(target, top[n].x, top[n].y, step, bottom[n].y - top[n].y, strip, stripX, 0, step, client.cy,
                          blend);
        }
        stripX += step;
    }
    DeleteDC(strip);
    return target;
}

void playFlipFrames(Hwnd window, Hdc source, bool closing) {
    const Size client = dcSize(source);
    const Rect r = windowRectOf(window);
    for (int i = 1; i <= kFlipFrames; ++i) {
        const Hdc target = drawFlipFrame(source, client, flipAngle(i, closing));
        updateLayeredWindowFromDc(window, target, 0, 255);
        DeleteDC(target);
        const AnimationFrame frame{r.left, r.top, r.width(), r.height(), 255, closing ? 21 - i : i};
        tellObserver(window, frame);
        Sleep(static_cast<DWORD>(frame.sleepMs));
    }
}

// The frame's constant alpha, applied to its own pixels only (the rest of the window-sized
// image is empty), rounded as a layered present at that alpha rounds.
void applyConstantAlpha(Surface& stage, const Rect& area, int alpha) {
    if (alpha >= 255) return;
    const int left = std::max(area.left, 0), right = std::min(area.right, stage.width);
    if (left >= right) return;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, stage.height); ++y) {
        std::uint32_t* row = stage.row(y) + left;
        scalePixels(row, row, static_cast<std::size_t>(right - left), static_cast<std::uint32_t>(std::max(alpha, 0)));
    }
}

// The canvas' window-sized stage and frame image are made when a frame first draws on
// them: a fade presents the picture itself at each step and needs neither.
Surface* stageOf(AnimationCanvas& canvas) {
    if (!canvas.stage) canvas.stage = createWholeDibDc({0, 0, canvas.windowRect.width(), canvas.windowRect.height()});
    return GetDCSurface(canvas.stage);
}

Hdc targetOf(AnimationCanvas& canvas) {
    if (!canvas.target) canvas.target = createMemoryDibDc({0, 0, canvas.targetSize.cx, canvas.targetSize.cy});
    return canvas.target;
}

void runFrames(AnimationCanvas& canvas, const std::vector<AnimationFrame>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A hotkey press waits for the animation to end: it ends on its last frame.
        if (i + 1 < frames.size() && HotkeyPressWaiting()) continue;
        presentAnimationFrame(canvas, frames[i]);
        Sleep(static_cast<DWORD>(std::max(frames[i].sleepMs, 0)));
    }
}

}  // namespace

void setAnimationObserver(AnimationObserver o) { observer() = std::move(o); }

AnimationCanvas makeAnimationCanvas(Hwnd window, Hdc source, int margin) {
    AnimationCanvas canvas;
    canvas.window = window;
    canvas.windowRect = windowRectOf(window);
    canvas.source = source;
    const Size size = dcSize(source);
    canvas.targetSize = {size.cx + margin, size.cy + margin};
    return canvas;
}

void releaseAnimationCanvas(AnimationCanvas& canvas) {
    for (Hdc* dc : {&canvas.source, &canvas.target, &canvas.stage}) {
        deleteDc(*dc);
        *dc = Hdc();
    }
}

void presentAnimationFrame(AnimationCanvas& canvas, const AnimationFrame& frame) {
    const Size picture = dcSize(canvas.source);
    // A collapsing frame can end below zero in size: it shows nothing.
    int w = std::max(frame.width, 0), h = std::max(frame.height, 0);
    if (picture.cx <= 0 || picture.cy <= 0) w = h = 0;  // nothing to draw from
    const Point at{frame.x - canvas.windowRect.left, frame.y - canvas.windowRect.top};
    AnimationFrame shown = frame;
    shown.width = w, shown.height = h;
    if (frame.draw == FrameDraw::Stretch && frame.whiteAlpha == 0 && at == Point{0, 0} &&
        Size{w, h} == picture && picture == Size{canvas.windowRect.width(), canvas.windowRect.height()}) {
        // The picture itself in the window's place: the present applies the frame's alpha
        // as it copies, rounding as the stage's would.
        updateLayeredWindowFromDc(canvas.window, canvas.source, 0, std::clamp(frame.alpha, 0, 255));
        tellObserver(canvas.window, shown);
        return;
    }
    Surface* stage = stageOf(canvas);
    if (!stage) return;
    const bool coversStage = at.x <= 0 && at.y <= 0 && at.x + w >= stage->width && at.y + h >= stage->height;
    if (!coversStage || frame.draw != FrameDraw::Stretch) stage->fill(0);
    if (frame.draw == FrameDraw::Stretch && frame.whiteAlpha == 0) {
        // A copying stretch over nothing needs no frame image of its own; at full size it
        // is a copy.
        if (w == picture.cx && h == picture.cy) {
            BitBlt(canvas.stage, at.x, at.y, w, h, canvas.source, 0, 0, SRCCOPY);
        } else if (w > 0 && h > 0) {
            StretchBlt(canvas.stage, at.x, at.y, w, h, canvas.source, 0, 0, picture.cx, picture.cy, SRCCOPY);
        }
    } else {
        // Blending frames draw over what the frame image held before, as the effect wants.
        const Hdc target = targetOf(canvas);
        if (w > 0 && h > 0) alphaBlend(target, 0, 0, w, h, canvas.source, 0, 0, picture.cx, picture.cy, 255);
        if (frame.whiteAlpha > 0) drawSwitchOffLine(target, canvas.windowRect.width(), frame);
        BitBlt(canvas.stage, at.x, at.y, w, h, target, 0, 0, SRCCOPY);
    }
    applyConstantAlpha(*stage, {at.x, at.y, at.x + w, at.y + h}, frame.alpha);
    updateLayeredWindowFromDc(canvas.window, canvas.stage, 0, 255);
    tellObserver(canvas.window, shown);
}

// ---- HostWindow ---------------------------------------------------------------------------

void HostWindow::playShowAnimation(std::optional<int> effect) {
    const Hwnd window = hwnd_;
    if (!window) return;
    const int number = effect.value_or(SHOW_FADE);
    if (number == SHOW_FLIP) {
        showFlip(window);
        return;
    }
    const std::vector<AnimationFrame> frames = showEffectFrames(number, windowRectOf(window));
    if (frames.empty()) {
        redraw(0);
        return;
    }
    Hdc source;
    enum class LayerAfter { Kept, Source, Composed } layerAfter = LayerAfter::Kept;
    // A layered window's picture is the layer it composes and keeps: the effect shows that.
    const Hdc kept = number != SHOW_ZOOM_BOUNCE && layered_ ? recomposeLayer(window, RenderRequest{}) : Hdc();
    if (kept) {
        source = kept;
    } else if (number == SHOW_ZOOM_BOUNCE && GetProp(window, prop::CK_Fcck) != 1) {
        // A window that is no frame host bounces the prepared picture it holds, if any.
        const Rect r = windowRectOf(window);
        const Hdc prepared = dcProperty(window, prop::CK_Ggcj);
        source = prepared ? copyToMemoryDc(prepared, r.width(), r.height(), false)
                          : createMemoryDibDc({0, 0, r.width(), r.height()});
    } else if (layered_) {
        source = renderChildren(window, RenderRequest{});
    } else if (showsOverBackgroundLayer(number)) {
        // The first fade's picture is the background layer with the window composed over
        // it: the host lets go of the layer and paints it again when it next needs it,
        // after the fade has freed the picture.
        source = backgroundLayerDc_;
        layerAfter = composeOverBackground(window, source) ? LayerAfter::Composed : LayerAfter::Source;
        handOverBackgroundLayer();
    } else {
        // A plain window's layer is composed after the effect: the first frame waits for
        // no copy of it.
        source = composeWindowPicture(window);
        // The animation shows the whole window: child hosts that present themselves too.
        layerAfter = composeChildHostsInto(window, source) ? LayerAfter::Composed : LayerAfter::Source;
    }
    AnimationCanvas canvas = makeAnimationCanvas(window, source, showTargetMargin(number));
    if (!layered_) addLayeredExStyle(window, false);
    runFrames(canvas, frames);
    if (!layered_) endBorrowedLayering(window, canvas.source);
    if (layerAfter == LayerAfter::Source) {
        // Without child hosts in it, the picture is the window's layer.
        replaceDcProperty(window, prop::Fcsx_gycj, canvas.source);
    }
    if (kept || layerAfter == LayerAfter::Source) canvas.source = Hdc();  // the window's own
    // The picture is freed before the layer is composed: a background made again for it
    // takes the pages the picture gave back.
    releaseAnimationCanvas(canvas);
    if (layerAfter == LayerAfter::Composed) recomposeLayer(window, RenderRequest{});
}

// A plain window that was layered for an animation paints normally again. Its picture is
// put back at once, as the paint that the invalidation asks for may be merged into the
// one that is running.
void HostWindow::endBorrowedLayering(Hwnd window, Hdc picture) {
    removeLayeredExStyle(window);
    const Size size = dcSize(picture);
    const Hdc dc = excludeChildWindowsFromDc(window);
    BitBlt(dc, 0, 0, size.cx, size.cy, picture, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    InvalidateRect(window, nullptr, 0);
}

void HostWindow::showFlip(Hwnd window) {
    if (GetProp(window, prop::CK_Fcck) == 0) return;
    const Hdc source = renderChildren(window, RenderRequest{});
    if (!layered_) addLayeredExStyle(window, false);
    playFlipFrames(window, source, false);
    if (layered_) {
        updateLayeredWindowFromDc(window, source, 0, 255);
    } else {
        endBorrowedLayering(window, source);
    }
    deleteDc(source);
}

int HostWindow::closeWithAnimation(Hwnd window, UINT, WPARAM, LPARAM) {
    // Only an answer of exactly 1 lets the window go: the handler's 0 and any other value
    // keep it open.
    if (closingHandler_ && callRoutine(closingHandler_, {window.raw()}) != 1) return 0;
    syncShadowWindow(window, 0, 0);
    playCloseEffect(window, closeEffect_);
    return 1;
}

void HostWindow::playCloseEffect(Hwnd window, int effect) {
    if (effect == CLOSE_FLIP) {
        if (GetProp(window, prop::CK_Fcck) == 0) return;
        const Hdc source = renderChildren(window, RenderRequest{});
        if ((GetWindowLong(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) == 0) addLayeredExStyle(window, false);
        playFlipFrames(window, source, true);
        deleteDc(source);
        return;
    }
    const std::vector<AnimationFrame> frames = closeEffectFrames(effect, windowRectOf(window));
    if (frames.empty()) return;
    // A frame host draws itself afresh; any other window closes on what it shows.
    const Hdc source =
        GetProp(window, prop::CK_Fcck) == 1 ? renderChildren(window, RenderRequest{}) : captureWindowPicture(window);
    AnimationCanvas canvas = makeAnimationCanvas(window, source);
    if (effect != CLOSE_FADE || !layered_) addLayeredExStyle(window, false);
    runFrames(canvas, frames);
    releaseAnimationCanvas(canvas);
}

}  // namespace sonivex
