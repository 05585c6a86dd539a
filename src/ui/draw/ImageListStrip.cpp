// Cutting areas out of encoded images and joining frames into strips.
#include <algorithm>

#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/ImageList.h"

namespace sonivex {

using platform::GpImage;

// The index counts from 1 in steps of the width: in an image 64 wide, index 3 at width 16 starts
// at x = 32, while index 5 would start at 64 and gives nothing.
std::string cloneImageAreaAsPng(int index, const std::string& imageBytes, int y, std::optional<int> width,
                                std::optional<int> height) {
    GdiImage image;
    image.loadFromBytes(imageBytes);
    if (image.handle() == nullptr) return {};
    const int w = width.value_or(image.width());
    const int h = height.value_or(image.height());
    // Multiplied as long long, so a large index cannot overflow before the range check; index 0
    // gives a negative x and is refused there.
    const long long x = static_cast<long long>(index - 1) * w;
    if (w < 1 || h < 1 || x < 0 || x + w > image.width() || y < 0 || y + h > image.height()) return {};
    GpImage* clone = nullptr;
    // The clone keeps the source's pixel format, unlike cutImageAreaToPng, which redraws into
    // 32-bit ARGB.
    platform::GdipCloneBitmapAreaI(static_cast<int>(x), y, w, h, image.handle()->pixelFormat, image.handle(), &clone);
    if (clone == nullptr) return {};
    std::string bytes = imageToBytes(clone);
    platform::GdipDisposeImage(clone);
    return bytes;
}

std::string cutImageAreaToPng(const std::string& imageBytes, const platform::RectF& rect) {
    GdiImage source;
    source.loadFromBytes(imageBytes);
    return cutImageAreaToPng(source.handle(), rect);
}

std::string cutImageAreaToPng(GpImage* source, const platform::RectF& rect) {
    GpImage* target = nullptr;
    // Fractions of the size are cut off, so 16.9 makes 16 pixels. The rectangle is not checked
    // against the image, as cloneImageAreaAsPng does.
    platform::GdipCreateBitmapFromScan0(static_cast<int>(rect.w), static_cast<int>(rect.h), 0,
                                        platform::PixelFormat32bppARGB, nullptr, &target);
    if (target == nullptr) return {};
    if (source != nullptr) {
        Canvas canvas;
        if (canvas.beginOnImage(target)) {
            canvas.drawImageRects(source, 0, 0, rect.w, rect.h, rect.x, rect.y, rect.w, rect.h);
            // Drawing has to end before the target is encoded.
            canvas.end();
        }
    }
    std::string bytes = imageToBytes(target);
    platform::GdipDisposeImage(target);
    return bytes;
}

std::string joinFramesToStrip(const std::vector<std::string>& frames, std::optional<platform::ColorRef> colour) {
    // Decoded per call: nothing is shared between calls.
    std::vector<GdiImage> decoded(frames.size());
    // Starts at the frame count because each frame brings one separator column: frames 16 and 20
    // wide make 2 + 36 = 38, with separators at x = 16 and x = 37.
    int stripWidth = static_cast<int>(frames.size());
    int stripHeight = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        decoded[i].loadFromBytes(frames[i]);
        stripWidth += decoded[i].width();
        stripHeight = std::max(stripHeight, decoded[i].height());
    }
    GpImage* strip = nullptr;
    platform::GdipCreateBitmapFromScan0(stripWidth, stripHeight, 0, platform::PixelFormat32bppARGB, nullptr, &strip);
    // Also the way out for an empty list, whose strip would be 0 by 0.
    if (strip == nullptr) return {};
    Canvas canvas;
    platform::GpPen* pen = nullptr;
    platform::GdipCreatePen1(argbFromRgb(colour.value_or(kMagentaMarker)), 1.0f, platform::GpUnit::Pixel, &pen);
    if (canvas.beginOnImage(strip)) {
        float x = 0;
        for (GdiImage& frame : decoded) {
            if (frame.handle() != nullptr) canvas.drawImageRect(frame.handle(), x, 0);
            // Advances for a frame without an image too, so the number of separators still matches
            // the number of frames.
            x += static_cast<float>(frame.width() + 1);
            if (pen != nullptr) canvas.drawLine(pen, x - 1, 0, x - 1, static_cast<float>(stripHeight + 1));
            // Frees the decoded pixels as soon as they are drawn; the width has to be read before
            // this.
            frame.dispose();
        }
        canvas.end();
    }
    std::string bytes = imageToBytes(strip);
    platform::GdipDisposeImage(strip);
    if (pen != nullptr) platform::GdipDeletePen(pen);
    return bytes;
}

}  // namespace sonivex
