#include "ui/controls/scroll_paint_frame.h"

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/ImageEncoding.h"

namespace sonivex {

using namespace platform;

const std::string& FramedElement::cachedBitmap(std::optional<std::string> bytes) {
    if (bytes) cachedBitmap_ = std::move(*bytes);
    return cachedBitmap_;
}

void FramedElement::paintSnapshot(const std::function<void(Canvas&)>& draw) {
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width_, height_, 0, PixelFormat32bppARGB, nullptr, &bitmap) != GpStatus::Ok ||
        bitmap == nullptr) {
        return;
    }
    Canvas canvas;
    if (canvas.beginOnImage(bitmap)) {
        draw(canvas);
        canvas.end();
    }
    cachedBitmap_ = imageToBytes(bitmap);
    GdipDisposeImage(bitmap);
}

void FramedElement::paintOnDc(Hdc dc, const std::function<void(Canvas&)>& draw) {
    Canvas canvas;
    if (!canvas.beginOnDc(dc, {}, elementIndex_, hwnd_)) return;
    draw(canvas);
    canvas.end();
}

bool FramedElement::paintFrame(int mode, const std::function<void(Canvas&)>& draw) {
    const Hdc dc = beginPaint();
    if (!dc) return false;
    if (isSnapshotRequest(cachedBitmap_)) {
        paintSnapshot(draw);
        return true;
    }
    paintOnDc(dc, draw);
    if (mode != 0) present();
    return true;
}

Hdc FramedElement::paintToNewBuffer(const std::function<void(Canvas&)>& draw) {
    if (isSnapshotRequest(cachedBitmap_)) {
        paintSnapshot(draw);
        return Hdc();
    }
    const Hdc dc = createBuffer();
    if (dc) paintOnDc(dc, draw);
    return dc;
}

}  // namespace sonivex
