// Putting a colour matrix into image attributes, and the tinting of icons.
#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/ColorMatrix.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"

namespace sonivex {

namespace {

platform::ColorMatrix toGdip(const ColorMatrix& matrix) {
    platform::ColorMatrix m;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) m.m[row][column] = matrix.entry(row * 5 + column);
    }
    return m;
}

}  // namespace

bool applyColorMatrix(platform::GpImageAttributes* attributes, const ColorMatrix& matrix,
                      const ColorMatrix* greyMatrix, int flags, int adjustType) {
    const platform::ColorMatrix m = toGdip(matrix);
    platform::ColorMatrix grey;
    if (greyMatrix != nullptr) grey = toGdip(*greyMatrix);
    lastGdipStatus = attributes == nullptr
                         ? platform::GpStatus::InvalidParameter
                         : platform::GdipSetImageAttributesColorMatrix(attributes, adjustType, 1, &m,
                                                                       greyMatrix != nullptr ? &grey : nullptr, flags);
    return lastGdipStatus == platform::GpStatus::Ok;
}

namespace {

// Source alpha adds the colour to each channel: black pixels become the colour in
// proportion to their opacity, white stays white.
platform::GpImageAttributes* tintAttributes(platform::ColorRef colour, int alphaScale) {
    ColorMatrix matrix;
    matrix.setEntry15(static_cast<float>(colour.r() / 255.0));
    matrix.setEntry16(static_cast<float>(colour.g() / 255.0));
    matrix.setEntry17(static_cast<float>(colour.b() / 255.0));
    matrix.setEntry18(static_cast<float>(alphaScale));
    platform::GpImageAttributes* attributes = nullptr;
    platform::GdipCreateImageAttributes(&attributes);
    applyColorMatrix(attributes, matrix);
    return attributes;
}

// Draws the source over (0, 0, width, height) of the graphics through the attributes.
void drawThrough(platform::GpGraphics* graphics, platform::GpImage* source, int width, int height,
                platform::GpImageAttributes* attributes) {
    float sourceWidth = 0;
    float sourceHeight = 0;
    platform::GdipGetImageDimension(source, &sourceWidth, &sourceHeight);
    platform::GdipSetSmoothingMode(graphics, platform::SmoothingMode::AntiAlias);
    platform::GdipDrawImageRectRect(graphics, source, 0, 0, static_cast<float>(width), static_cast<float>(height), 0,
                                    0, sourceWidth, sourceHeight, platform::GpUnit::Pixel, attributes, nullptr, nullptr);
}

// A new width x height PNG with the source (when there is one) drawn over it through the
// attributes; empty when no picture can be made.
std::string drawnCopy(platform::GpImage* source, int width, int height, platform::GpImageAttributes* attributes) {
    platform::GpBitmap* bitmap = nullptr;
    platform::GdipCreateBitmapFromScan0(width, height, 0, platform::PixelFormat32bppARGB, nullptr, &bitmap);
    if (bitmap == nullptr) return {};
    platform::GpGraphics* graphics = nullptr;
    platform::GdipGetImageGraphicsContext(bitmap, &graphics);
    if (graphics != nullptr && source != nullptr) drawThrough(graphics, source, width, height, attributes);
    if (graphics != nullptr) platform::GdipDeleteGraphics(graphics);
    std::string bytes = imageToBytes(bitmap);
    platform::GdipDisposeImage(bitmap);
    return bytes;
}

}  // namespace

std::string tintedImageCopy(int width, int height, const std::string& imageBytes, platform::ColorRef colour,
                            int alphaScale) {
    GdiImage source;
    source.loadFromBytes(imageBytes);
    platform::GpImageAttributes* attributes = tintAttributes(colour, alphaScale);
    std::string bytes;
    if (source.handle() != nullptr && source.width() == width && source.height() == height) {
        // At its own size the decoded picture (this call's own copy) is recoloured where it
        // lies, replacing its pixels: no second picture is made and blended.
        platform::GpGraphics* graphics = nullptr;
        platform::GdipGetImageGraphicsContext(source.handle(), &graphics);
        if (graphics != nullptr) {
            platform::GdipSetCompositingMode(graphics, platform::CompositingMode::SourceCopy);
            drawThrough(graphics, source.handle(), width, height, attributes);
            platform::GdipDeleteGraphics(graphics);
            bytes = imageToBytes(source.handle());
        }
    } else {
        bytes = drawnCopy(source.handle(), width, height, attributes);
    }
    if (attributes != nullptr) platform::GdipDisposeImageAttributes(attributes);
    source.dispose();
    return bytes;
}

std::string colorMatrixImageCopy(const std::string& imageBytes) {
    GdiImage source;
    source.loadFromBytes(imageBytes);
    if (source.handle() == nullptr || source.width() <= 0 || source.height() <= 0) return {};
    // Each output channel is the same weighted sum of the input's red, green and blue.
    ColorMatrix grey;
    grey.grayscale();
    platform::GpImageAttributes* attributes = nullptr;
    platform::GdipCreateImageAttributes(&attributes);
    applyColorMatrix(attributes, grey);
    const std::string bytes = drawnCopy(source.handle(), source.width(), source.height(), attributes);
    if (attributes != nullptr) platform::GdipDisposeImageAttributes(attributes);
    source.dispose();
    return bytes;
}

}  // namespace sonivex
