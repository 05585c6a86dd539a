/*
 * Renders an image once into a memory DC that the buffer owns, so later painting copies finished
 * pixels instead of decoding again. Both loaders drop the DC held before, check the image, record
 * its size and hand it to one shared helper; they differ in who owns the image. The recorded size
 * is nonzero only while a DC is held.
 */
#include "ui/draw/PictureBuffer.h"

#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"

namespace sonivex {

namespace {

// Angles no larger than this, and NaN, are drawn without any transform.
constexpr float kAngleZero = 0.0000001f;

// Draws the image into a new transparent DC of its own size, rotated about the centre.
platform::Hdc drawIntoNewDc(platform::GpImage* image, int width, int height, std::optional<float> angle) {
    const platform::Hdc dc = createMemoryDibDc({0, 0, width, height});
    if (!dc) return {};
    Canvas canvas;
    if (canvas.beginOnDc(dc)) {
        if (angle && std::fabs(*angle) > kAngleZero) {
            const float cx = width / 2.0f;
            const float cy = height / 2.0f;
            platform::GpGraphics* g = canvas.graphics();
            // With Prepend the last call acts first on a point: the centre moves to the origin,
            // the rotation follows, then the centre moves back. For a 40 x 20 image the point (20,
            // 10) thus stays where it is.
            platform::GdipTranslateWorldTransform(g, cx, cy, platform::MatrixOrder::Prepend);
            platform::GdipRotateWorldTransform(g, *angle, platform::MatrixOrder::Prepend);
            lastGdipStatus = platform::GdipTranslateWorldTransform(g, -cx, -cy, platform::MatrixOrder::Prepend);
        }
        canvas.drawImageScaled(image, 0, 0, static_cast<float>(width), static_cast<float>(height));
        canvas.end();
    }
    return dc;
}

}  // namespace

bool PictureBuffer::loadFromBytes(const std::string& imageBytes, std::optional<float> angle) {
    if (dc_) release();
    if (imageBytes.empty()) return false;
    GdiImage image;
    image.loadFromBytes(imageBytes);
    if (image.handle() == nullptr || image.width() < 1 || image.height() < 1) return false;
    width_ = image.width();
    height_ = image.height();
    dc_ = drawIntoNewDc(image.handle(), width_, height_, angle);
    image.dispose();
    if (!dc_) width_ = height_ = 0;
    return static_cast<bool>(dc_);
}

bool PictureBuffer::loadFromImage(platform::GpImage* image, std::optional<float> angle) {
    if (dc_) release();
    // The liveness test stands before the size reads, so a disposed image is turned away before
    // its fields are touched.
    if (image == nullptr || !platform::isLiveImage(image) || image->width() < 1 || image->height() < 1) return false;
    width_ = image->width();
    height_ = image->height();
    dc_ = drawIntoNewDc(image, width_, height_, angle);
    if (!dc_) width_ = height_ = 0;
    return static_cast<bool>(dc_);
}

// May be called repeatedly: without a DC there is nothing to delete, which lets the destructor
// follow an explicit release.
void PictureBuffer::release() {
    if (dc_) platform::DeleteDC(dc_);
    dc_ = platform::Hdc();
    width_ = 0;
    height_ = 0;
}

}  // namespace sonivex
