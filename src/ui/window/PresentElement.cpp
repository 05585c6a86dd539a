#include "ui/window/PresentElement.h"

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/objects.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/NineGrid.h"

namespace sonivex {

using namespace platform;

namespace {

int presentDepth = 0;

std::vector<Hdc>& retiredBuffers() {
    static std::vector<Hdc>* list = new std::vector<Hdc>;
    return *list;
}

// A visual state's colour and image: normal, hover, pressed, hover again for "released
// over the element", disabled; any other state none.
int stateSlot(int visualState) {
    static constexpr int kSlots[] = {0, 1, 2, 1, 3};
    return visualState >= 0 && visualState <= 4 ? kSlots[visualState] : -1;
}

std::uint32_t stateColour(const StateStyle& style, int slot) {
    const std::uint32_t colours[] = {style.normalColor, style.hoverColor, style.pressedColor, style.disabledColor};
    return slot >= 0 ? colours[slot] : 0;
}

HostRecord* hostByIndexOrWindow(std::intptr_t host) {
    if (host >= 1 && host <= hostTable().count()) return hostTable().record(static_cast<int>(host));
    return hostTable().recordOfWindow(Hwnd(host));
}

// Image mode: the state's image, nine-grid over the whole framed buffer when the right or
// bottom margin is set, else at its natural size at the top left.
void drawFrameImage(Canvas& canvas, const StateStyle& style, int slot, int w, int h) {
    if (slot < 0 || style.glowImages[static_cast<std::size_t>(slot)].empty()) return;
    GdiImage image;
    if (image.loadFromBytes(style.glowImages[static_cast<std::size_t>(slot)]) != 0) return;
    const auto& m = style.margins;
    if (m[2] > 0 || m[3] > 0) {
        drawNineGrid(canvas, image.handle(), 0, 0, w, h, Margins{m[0], m[1], m[2], m[3]});
    } else {
        canvas.drawImageAtI(image.handle(), 0, 0);
    }
}

}  // namespace

void releaseRetiredBuffers() {
    if (presentDepth != 0) return;
    std::vector<Hdc> list;
    list.swap(retiredBuffers());
    for (Hdc dc : list) deleteDc(dc);
}

int stretchBlit(Hdc dest, int x, int y, int w, int h, Hdc src, int sx, int sy, int sw, int sh, DWORD rop) {
    if (StretchBlt(dest, x, y, w, h, src, sx, sy, sw, sh, (rop == 0 ? SRCCOPY : rop) | CAPTUREBLT)) return 1;
    lastGdipStatus = GpStatus::GenericError;
    return 0;
}

Hdc renderStateFrame(const Rect& elementRect, std::intptr_t host, int elementIndex, int& frameWidth) {
    HostRecord* record = hostByIndexOrWindow(host);
    const ElementRecord* element = record ? record->element(elementIndex) : nullptr;
    if (!element) return Hdc();
    const StateStyle& style = element->stateStyle;
    const int f = style.size;
    if (f <= 0) return Hdc();
    frameWidth = f;
    const int slot = stateSlot(element->visualState);
    const int w = elementRect.width();
    const int h = elementRect.height();
    const Hdc dc = createMemoryDibDc({0, 0, w + 2 * f, h + 2 * f});
    Canvas canvas;
    canvas.beginOnDc(dc);
    if (style.mode == 1) {
        drawFrameImage(canvas, style, slot, w + 2 * f, h + 2 * f);
        canvas.end();
        return dc;
    }
    const std::uint32_t colour = stateColour(style, slot);
    if (colour == 0) {
        canvas.end();
        deleteDc(dc);
        return Hdc();
    }
    GpPen* pen = nullptr;
    GdipCreatePen1(Argb(colour), static_cast<REAL>(f), GpUnit::Pixel, &pen);
    GdipSetPenDashStyle(pen, static_cast<DashStyle>(style.dashStyle));
    // Drawn at half the width in, the pen covers exactly the band of width f.
    canvas.drawRectangle(pen, f / 2.0f, f / 2.0f, static_cast<float>(w + f), static_cast<float>(h + f));
    GdipDeletePen(pen);
    canvas.end();
    return dc;
}

Hdc framedCopy(const Rect& elementRect, Hwnd host, int elementIndex, Hdc picture) {
    int f = 0;
    const Hdc framed = renderStateFrame(elementRect, host.raw(), elementIndex, f);
    if (!framed) return Hdc();
    stretchBlit(framed, f, f, elementRect.width(), elementRect.height(), picture, 0, 0, elementRect.width(),
                elementRect.height());
    return framed;
}

Hdc applyStateFrame(const Rect& elementRect, Hwnd host, int elementIndex, Hdc bufferDc) {
    const Hdc framed = framedCopy(elementRect, host, elementIndex, bufferDc);
    if (!framed) return bufferDc;
    HostRecord* record = hostTable().recordOfWindow(host);
    if (ElementRecord* element = record ? record->element(elementIndex) : nullptr) element->bufferDc = framed;
    // The element is still drawing on the old buffer: it goes once its canvas has ended.
    if (bufferDc) retiredBuffers().push_back(bufferDc);
    return framed;
}

namespace {

// The after-paint call: the hook's answer 0 gives 1, anything else 0.
int callAfterPaintHook(Hwnd host, DrawHook routine, std::intptr_t enabled, std::intptr_t elementIndex,
                       GpGraphics* graphics, Hdc bufferDc, int visualState) {
    if (routine == 0 || enabled == 1 || enabled == 2) return 1;
    std::vector<std::intptr_t> values(16, 0);
    values[0] = host.raw();
    values[1] = elementIndex;
    values[2] = reinterpret_cast<std::intptr_t>(graphics);
    values[3] = bufferDc.raw();
    values[15] = visualState;
    return callRoutine(routine, values) == 0 ? 1 : 0;
}

}  // namespace

int presentElement(Hwnd host, DrawHook routine, std::intptr_t enabled, std::intptr_t elementIndex,
                   GpGraphics* graphics, Hdc bufferDc) {
    // Every paint ends its canvas right after presenting, so when no presentation runs,
    // the buffers retired so far are drawn on by nobody.
    releaseRetiredBuffers();
    ++presentDepth;
    HostRecord* record = hostTable().recordOfWindow(host);
    int state = 0;
    if (record && elementIndex >= 1 && elementIndex <= record->elementCount()) {
        // The element's host rectangle, as the element answers it (its record's copy).
        const int index = static_cast<int>(elementIndex);
        applyStateFrame(record->element(index)->rect, host, index, bufferDc);
        state = record->element(index)->visualState;
    }
    const int result = callAfterPaintHook(host, routine, enabled, elementIndex, graphics, bufferDc, state);
    --presentDepth;
    return result;
}

Hdc presentFace(Hwnd host, DrawHook routine, std::intptr_t enabled, std::intptr_t elementIndex, GpGraphics* graphics,
                Hdc face) {
    HostRecord* record = hostTable().recordOfWindow(host);
    const ElementRecord* element =
        record && elementIndex >= 1 && elementIndex <= record->elementCount() ? record->element(static_cast<int>(elementIndex))
                                                                              : nullptr;
    callAfterPaintHook(host, routine, enabled, elementIndex, graphics, face, element ? element->visualState : 0);
    record = hostTable().recordOfWindow(host);  // the hook may have changed the records
    element = record && elementIndex >= 1 && elementIndex <= record->elementCount()
                  ? record->element(static_cast<int>(elementIndex))
                  : nullptr;
    return element ? framedCopy(element->rect, host, static_cast<int>(elementIndex), face) : Hdc();
}

int presentHostLayer(Hwnd host, DrawHook routine, std::intptr_t enabled, GpGraphics* graphics, Hdc layer) {
    return callAfterPaintHook(host, routine, enabled, host.raw(), graphics, layer, 0);
}

}  // namespace sonivex
