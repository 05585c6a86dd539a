// ElementBase: the operations around the element's drawing buffer (skin and repaint,
// merging a picture in), the capture cell through which a paint hands over the image it
// drew, snapshots, and how the mouse passes through the element.
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/HostTable.h"
#include "ui/core/Presenting.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/ImageEncoding.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr const char* kPngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
constexpr char kCaptureRequest = '\x01';
constexpr char kImageHeld = '\x00';

// A GDI alpha blend with per-pixel alpha; a failure is left in the drawing layer's status.
BOOL blendOver(Hdc dest, Hdc src, int width, int height) {
    BLENDFUNCTION perPixel;
    perPixel.AlphaFormat = AC_SRC_ALPHA;
    const BOOL done = GdiAlphaBlend(dest, 0, 0, width, height, src, 0, 0, width, height, perPixel);
    if (!done) lastGdipStatus = static_cast<GpStatus>(1);
    return done;
}

}  // namespace

std::intptr_t ElementBase::setSkin(const StateSkin& skin, std::optional<int> present, std::optional<int> keepCurrent) {
    if (keepCurrent.value_or(0) == 0) clearSkin();
    CommonProperties values;
    values.skinEnabled = skin.isSet();
    values.skin = &skin;
    setCommonProperties(values);
    return paint(present.value_or(0) != 0 ? 9 : 0);
}

Hdc ElementBase::getBufferDc(std::optional<int> fresh) {
    if (hostTable().indexOfWindow(hwnd_) < 1) return Hdc();
    if (fresh.value_or(0) == 1) return createBuffer();
    return currentBuffer();
}

int ElementBase::mergeIntoBuffer(Hdc picture, std::optional<int> mode) {
    if (hostTable().indexOfWindow(hwnd_) < 1) return 0;
    const Hdc buffer = currentBuffer();
    if (picture == buffer) {
        present();
        return 1;
    }
    switch (mode.value_or(0)) {
        case 0: BitBlt(buffer, 0, 0, width_, height_, picture, 0, 0, SRCCOPY); break;
        case 1: blendOver(buffer, picture, width_, height_); break;
        case 2:
            // The picture ends up under the element's drawing.
            blendOver(picture, buffer, width_, height_);
            BitBlt(buffer, 0, 0, width_, height_, picture, 0, 0, SRCCOPY);
            break;
        default: break;
    }
    // The picture was handed over whatever the mode: nobody else deletes it.
    deleteDc(picture);
    present();
    return 1;
}

std::string ElementBase::cachedBitmap(std::optional<std::string> bytes) {
    if (bytes) {
        cachedBitmap_ = std::move(*bytes);
        return {};
    }
    if (cachedBitmap_.size() > 1) return std::string(1, kImageHeld);
    return cachedBitmap_;
}

std::string ElementBase::snapshot(std::string* format, std::optional<int> width, std::optional<int> height,
                                  std::optional<int> ownPaint) {
    if (ownPaint.value_or(0) != 0) {
        cachedBitmap_ = std::string(1, kCaptureRequest);
        redraw();
        // A paint that does not take part leaves the request: no image, so no bytes.
        return cachedBitmap_.size() > 1 ? cachedBitmap_ : std::string();
    }
    const std::string used = format && !format->empty() ? *format : std::string(kPngFormat);
    if (format) *format = used;
    const int w = width.value_or(width_), h = height.value_or(height_);
    const HostRecord* host = hostRecord();
    if (!record() || !host || !host->hostObject || w <= 0 || h <= 0) return {};
    const Hdc composed = host->hostObject->composeElementPicture(elementIndex_);
    const Hdc scaled = createMemoryDibDc({0, 0, w, h});
    StretchBlt(scaled, 0, 0, w, h, composed, hostLeft_, hostTop_, width_, height_, SRCCOPY);
    deleteDc(composed);
    std::string bytes = encodeDcImage(scaled, w, h, used);
    deleteDc(scaled);
    return bytes;
}

int ElementBase::setHitTestMode(std::optional<int> pixelHitTest, std::optional<int> mouseTransparent) {
    return optionPair(pixelHitTest, mouseTransparent) == 1 ? optionFlag(0) : 0;
}

}  // namespace sonivex
