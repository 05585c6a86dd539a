// The list's frames and the cutting of images into frames.
#include "ui/draw/ImageList.h"

#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"

namespace sonivex {

using platform::ColorRef;
using platform::GpImage;
using platform::GpStatus;

namespace {

// The row whose pixels tell separator columns.
constexpr int kSeparatorRow = 2;

// Magenta marker lines one pixel either side of the frame's centre, crossing row 1 and
// column 1, so that every frame is also a marked nine-grid image.
void drawCentreMarks(GpImage* frame, float width, float height) {
    Canvas canvas;
    if (!canvas.beginOnImage(frame)) return;
    platform::GpPen* pen = nullptr;
    platform::GdipCreatePen1(argbFromRgb(kMagentaMarker), 1.0f, platform::GpUnit::World, &pen);
    if (pen != nullptr) {
        canvas.drawLine(pen, 0, height / 2 - 1, width, height / 2 - 1);
        canvas.drawLine(pen, 0, height / 2 + 1, width, height / 2 + 1);
        canvas.drawLine(pen, width / 2 - 1, 0, width / 2 - 1, height);
        canvas.drawLine(pen, width / 2 + 1, 0, width / 2 + 1, height);
    }
    canvas.end();
    if (pen != nullptr) platform::GdipDeletePen(pen);
}

ImageFrame frameOf(const std::string& bytes) {
    GdiImage image;
    image.loadFromBytes(bytes);
    return {bytes, image.width(), image.height()};
}

}  // namespace

// The key colour stays: only loadStrip, clear and keyColor set it, and the owners that
// reset a list and cut it again rely on keeping their own separator colour.
void ImageList::reset() {
    totalWidth_ = 0;
    height_ = 0;
    frames_.clear();
    pendingCuts_.clear();
    pendingStrip_.reset();
}

void ImageList::encodePendingFrames() const {
    if (pendingCuts_.empty()) return;
    GpImage* strip = pendingStrip_->handle();
    for (const PendingCut& cut : pendingCuts_) {
        ImageFrame& frame = frames_[cut.frame];
        const platform::RectF area{static_cast<float>(cut.left), 0, static_cast<float>(frame.width),
                                   static_cast<float>(frame.height)};
        if (!cut.lastFrame) {
            frame.bytes = cutImageAreaToPng(strip, area);
            continue;
        }
        GpImage* last = nullptr;
        platform::GdipCloneBitmapArea(area.x, area.y, area.w, area.h, platform::PixelFormat32bppARGB, strip, &last);
        if (last != nullptr) {
            frame.bytes = imageToBytes(last);
            platform::GdipDisposeImage(last);
        }
    }
    pendingCuts_.clear();
    pendingStrip_.reset();
}

int ImageList::widthOfFrames() const {
    long long sum = 0;
    for (const ImageFrame& frame : frames_) sum += frame.width;
    return static_cast<int>(sum);
}

int ImageList::loadStrip(const std::string& stripBytes, std::optional<ColorRef> keyColor) {
    reset();
    keyColor_ = keyColor.value_or(kMagentaMarker);
    return cutAtSeparators(stripBytes);
}

ColorRef ImageList::clear(std::optional<ColorRef> keyColor) {
    reset();
    keyColor_ = keyColor.value_or(kMagentaMarker);
    return keyColor_;
}

ColorRef ImageList::keyColor(std::optional<ColorRef> colour) {
    if (colour) keyColor_ = *colour;
    return keyColor_;
}

std::string ImageList::frameBytes(int n) const {
    if (!validFrame(n)) return {};
    encodePendingFrames();
    return frames_[n - 1].bytes;
}

int ImageList::frameWidth(int n) const { return validFrame(n) ? frames_[n - 1].width : 0; }

int ImageList::frameHeight(int n) const { return validFrame(n) ? frames_[n - 1].height : 0; }

int ImageList::appendFrame(const std::string& imageBytes) {
    encodePendingFrames();
    if (imageBytes.empty()) return 0;
    ImageFrame frame = frameOf(imageBytes);
    totalWidth_ += frame.width;
    if (height_ < 1) height_ = frame.height;
    frames_.push_back(std::move(frame));
    return frameCount();
}

int ImageList::removeFrame(int n) {
    encodePendingFrames();
    if (!validFrame(n)) return 0;
    totalWidth_ -= frames_[n - 1].width;
    frames_.erase(frames_.begin() + (n - 1));
    // The list's height is the strip's, not a sum of frames: it only goes back to 0 with
    // the last frame, instead of dropping to 0 while frames of that height remain.
    if (frames_.empty()) height_ = 0;
    return 1;
}

int ImageList::replaceFrame(int n, const std::string& imageBytes) {
    encodePendingFrames();
    if (!validFrame(n)) return 0;
    ImageFrame& frame = frames_[n - 1];
    totalWidth_ -= frame.width;
    frame = frameOf(imageBytes);
    totalWidth_ += frame.width;
    return 1;
}

std::string ImageList::toStrip(std::optional<ColorRef> colour) const {
    encodePendingFrames();
    std::vector<std::string> bytes;
    bytes.reserve(frames_.size());
    for (const ImageFrame& frame : frames_) bytes.push_back(frame.bytes);
    return joinFramesToStrip(bytes, colour.value_or(keyColor_));
}

int ImageList::cutAtSeparators(const std::string& stripBytes) {
    if (stripBytes.empty()) return 0;
    // Cuts of an earlier strip still to encode come from that strip.
    encodePendingFrames();
    auto strip = std::make_shared<GdiImage>();
    strip->loadFromBytes(stripBytes);
    const int W = strip->width();
    const int H = strip->height();
    height_ = H;
    if (strip->handle() == nullptr) return frameCount();
    const platform::Argb key = argbFromRgb(keyColor_);

    int runStart = 0;
    for (int x = 1; x <= W - 1; ++x) {
        platform::Argb pixel;
        if (platform::GdipBitmapGetPixel(strip->handle(), x, kSeparatorRow, &pixel) != GpStatus::Ok) continue;
        if (pixel != key) continue;
        const int runWidth = x - runStart;
        if (runWidth > 0) pendingCuts_.push_back({frames_.size(), runStart, false});
        frames_.push_back({std::string(), runWidth, H});
        runStart = x + 1;
    }
    if (W - runStart >= 1) {
        pendingCuts_.push_back({frames_.size(), runStart, true});
        frames_.push_back({std::string(), W - runStart, H});
    }
    if (!pendingCuts_.empty()) pendingStrip_ = std::move(strip);
    // The frames' widths without the separator columns, as the owners read it and as
    // removeFrame and appendFrame keep it.
    totalWidth_ = widthOfFrames();
    return frameCount();
}

int ImageList::cutEqual(const std::string& imageBytes, int frameSize, bool markCentre, bool alongWidth) {
    frames_.clear();
    pendingCuts_.clear();
    pendingStrip_.reset();
    GdiImage source;
    source.loadFromBytes(imageBytes);
    const int W = source.width();
    const int H = source.height();
    totalWidth_ = W;
    height_ = H;
    // A frame size below 1 would never advance.
    if (source.handle() == nullptr || frameSize < 1) return 0;
    const int extent = alongWidth ? W : H;
    for (int offset = 0; offset + frameSize <= extent; offset += frameSize) {
        const int x = alongWidth ? offset : 0;
        const int y = alongWidth ? 0 : offset;
        const int w = alongWidth ? frameSize : W;
        const int h = alongWidth ? H : frameSize;
        GpImage* clone = nullptr;
        platform::GdipCloneBitmapArea(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                      static_cast<float>(h), platform::PixelFormat32bppARGB, source.handle(), &clone);
        if (clone == nullptr) break;
        if (markCentre) drawCentreMarks(clone, static_cast<float>(w), static_cast<float>(h));
        frames_.push_back({imageToBytes(clone), w, h});
        platform::GdipDisposeImage(clone);
    }
    source.dispose();
    return frameCount();
}

int ImageList::cutByWidth(const std::string& imageBytes, int frameWidth, bool markCentre) {
    return cutEqual(imageBytes, frameWidth, markCentre, true);
}

int ImageList::cutByHeight(const std::string& imageBytes, int frameHeight, bool markCentre) {
    return cutEqual(imageBytes, frameHeight, markCentre, false);
}

int ImageList::cutByCount(const std::string& imageBytes, int number, int frameWidth, int frameHeight) {
    reset();
    for (int i = 1; i <= number; ++i) {
        const std::string bytes = cloneImageAreaAsPng(i, imageBytes, 0, frameWidth, frameHeight);
        // Areas further right lie outside too: stop rather than decode the image again
        // for every one of a count that may be huge.
        if (bytes.empty()) break;
        appendFrame(bytes);
    }
    return frameCount();
}

}  // namespace sonivex
