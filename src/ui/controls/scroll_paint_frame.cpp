/*
 * Wraps a caller's drawing function in one paint: get a DC, begin a canvas on it, draw, then end
 * the canvas before the result is presented or returned.
 */
#include "ui/controls/scroll_paint_frame.h"

#include "ui/controls/ElementPaintTarget.h"
#include "ui/draw/Canvas.h"

namespace sonivex {

using namespace platform;

bool FramedElement::paintFrame(int mode, const std::function<void(Canvas&)>& draw) {
    const Hdc dc = beginPaint();
    if (!dc) return false;
    Canvas canvas;
    ElementPaintTarget target;
    if (!target.begin(canvas, *this, dc)) return true;
    draw(canvas);
    // Presenting waits for finish to succeed, so a failed finish presents nothing even when mode
    // asks for it.
    if (target.finish(canvas, *this, dc) && mode != 0) present();
    return true;
}

Hdc FramedElement::paintToNewBuffer(const std::function<void(Canvas&)>& draw) {
    if (isSnapshotRequest(cachedBitmap_)) {
        Canvas canvas;
        ElementPaintTarget target;
        if (target.begin(canvas, *this, Hdc())) {
            draw(canvas);
            target.finish(canvas, *this, Hdc());
        }
        return Hdc();
    }
    // The animation's target: it is never presented itself, the element's buffer is.
    const Hdc dc = createBuffer();
    Canvas canvas;
    if (dc && canvas.beginOnDc(dc, {}, elementIndex_, hwnd_)) {
        draw(canvas);
        canvas.end();
    }
    // The buffer is returned even when the canvas could not begin on it, so a DC here does not
    // prove that draw ran.
    return dc;
}

}  // namespace sonivex
