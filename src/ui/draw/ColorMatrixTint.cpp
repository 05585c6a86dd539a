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

std::string tintedImageCopy(int width, int height, const std::string& imageBytes, platform::ColorRef colour,
                            int alphaScale) {
    ColorMatrix matrix;
    platform::GpBitmap* bitmap = nullptr;
    platform::GdipCreateBitmapFromScan0(width, height, 0, platform::PixelFormat32bppARGB, nullptr, &bitmap);
    if (bitmap == nullptr) return {};
    platform::GpGraphics* graphics = nullptr;
    platform::GdipGetImageGraphicsContext(bitmap, &graphics);

    GdiImage source;
    source.loadFromBytes(imageBytes);
    float sourceWidth = 0;
    float sourceHeight = 0;
    if (source.handle() != nullptr) platform::GdipGetImageDimension(source.handle(), &sourceWidth, &sourceHeight);

    platform::GpImageAttributes* attributes = nullptr;
    platform::GdipCreateImageAttributes(&attributes);
    // Source alpha adds the colour to each channel: black pixels become the colour in
    // proportion to their opacity, white stays white.
    matrix.setEntry15(static_cast<float>(colour.r() / 255.0));
    matrix.setEntry16(static_cast<float>(colour.g() / 255.0));
    matrix.setEntry17(static_cast<float>(colour.b() / 255.0));
    matrix.setEntry18(static_cast<float>(alphaScale));
    applyColorMatrix(attributes, matrix);

    if (graphics != nullptr && source.handle() != nullptr) {
        platform::GdipSetSmoothingMode(graphics, platform::SmoothingMode::AntiAlias);
        platform::GdipDrawImageRectRect(graphics, source.handle(), 0, 0, static_cast<float>(width),
                                        static_cast<float>(height), 0, 0, sourceWidth, sourceHeight,
                                        platform::GpUnit::Pixel, attributes, nullptr, nullptr);
    }
    if (graphics != nullptr) platform::GdipDeleteGraphics(graphics);
    std::string bytes = imageToBytes(bitmap);
    platform::GdipDisposeImage(bitmap);
    if (attributes != nullptr) platform::GdipDisposeImageAttributes(attributes);
    source.dispose();
    return bytes;
}

}  // namespace sonivex
