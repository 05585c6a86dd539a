// An element that paints: it fills the buffer beginPaint gives it with one ARGB colour (0
// leaves it empty), finishes it with presentElement as every element class does, and on
// mode 9 presents its area on a layered host through the host's composition. Tests read
// the composed layers and the desktop's surfaces.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gdiplus/objects.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/window/HostComposition.h"
#include "ui/window/PresentElement.h"

namespace sonivex::testing {

class PaintedElement final : public ElementBase {
public:
    explicit PaintedElement(std::uint32_t argb = 0xFF336699) : colour(argb) {
        initComponentBase();
        initElementBase();
    }

    int create(platform::Hwnd host, int parent, platform::Rect r, int takesFocus = 1) {
        return ElementBase::create(ElementCreateArgs::at(host, parent, r), CLASS_LABEL, takesFocus);
    }

    std::intptr_t paint(int mode) override {
        const platform::Hdc buffer = beginPaint();
        if (!buffer) return 0;
        ++paintCount;
        Canvas canvas;
        canvas.beginOnDc(buffer, {}, elementIndex_, hwnd_);
        if (colour != 0) {
            platform::GpSolidFill* brush = nullptr;
            platform::GdipCreateSolidFill(platform::Argb(colour), &brush);
            canvas.fillRectangleI(reinterpret_cast<platform::GpBrush*>(brush), 0, 0, width_, height_);
            platform::GdipDeleteBrush(reinterpret_cast<platform::GpBrush*>(brush));
        }
        presentElement(hwnd_, getDrawHook(0), getDrawHook(1), elementIndex_, canvas.graphics(), buffer);
        canvas.end();
        if (mode == 9) present();
        return 0;
    }

    // The host's composition of this element's area, shown on a layered host.
    void present() override {
        if (!record() || platform::GetProp(hwnd_, "FC_Jytm") != 1) return;
        RenderRequest request;
        request.elementIndex = elementIndex_;
        const platform::Hdc composed = renderChildren(hwnd_, request);
        updateLayeredWindowFromDc(hwnd_, composed, 0, 255);
        deleteDc(composed);
    }

    std::uint32_t colour;
    int paintCount = 0;
};

}  // namespace sonivex::testing
