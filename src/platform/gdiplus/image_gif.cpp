// GIFs as people have them. The file's blocks are walked first: that gives the frame
// count, the delays and the loop count, which the decoder does not tell, and where each
// frame's data ends. A GIF is decoded as far as its data is complete: a file cut short,
// or one that lacks only its final trailer byte, gives the frames it holds whole. A GIF
// whose frames together exceed the decoding cap gives its first frames up to the cap.
// The animation is stepped by each frame's own delay, so every frame comes out
// composited as it is shown.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdiplus/image_pixbuf.h"

namespace platform::image_detail {

namespace {

inline constexpr std::size_t kHeaderBytes = 13;  // signature, canvas size, flags
inline constexpr std::size_t kMostFrames = 100000;

std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }

struct GifLayout {
    long long canvasWidth = 0;
    long long canvasHeight = 0;
    std::vector<std::size_t> frameEnds;  // offset just past each complete frame's data
    std::vector<int> delays;             // 1/100 s, one per complete frame
    int loopCount = 0;                   // 0 = for ever
    long long largestFrame = 0;          // pixels of the largest frame rectangle
    bool trailer = false;                // the blocks end with the trailer byte
};

std::size_t colourTableBytes(std::uint8_t packed) { return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0u; }

GifLayout readLayout(const std::uint8_t* d, std::size_t n) {
    GifLayout layout;
    layout.canvasWidth = le16(d + 6);
    layout.canvasHeight = le16(d + 8);
    std::size_t pos = kHeaderBytes + colourTableBytes(d[10]);
    // Skips data sub-blocks; false when the data ends inside them.
    auto skipSubBlocks = [&]() {
        while (pos < n) {
            const std::size_t length = d[pos++];
            if (length == 0) return true;
            pos += length;
        }
        return false;
    };
    int pendingDelay = 0;
    while (pos < n && layout.frameEnds.size() < kMostFrames) {
        const std::uint8_t kind = d[pos++];
        if (kind == 0x3B) {
            layout.trailer = true;
            break;
        }
        if (kind == 0x21) {
            if (pos >= n) break;
            const std::uint8_t label = d[pos++];
            if (label == 0xF9 && pos + 5 < n && d[pos] >= 4) pendingDelay = static_cast<int>(le16(d + pos + 2));
            if (label == 0xFF && pos + 16 < n && d[pos] == 11 && std::memcmp(d + pos + 1, "NETSCAPE2.0", 11) == 0 &&
                d[pos + 12] >= 3 && d[pos + 13] == 1)
                layout.loopCount = static_cast<int>(le16(d + pos + 14));
            if (!skipSubBlocks()) break;
        } else if (kind == 0x2C) {
            if (pos + 9 > n) break;
            layout.largestFrame =
                std::max<long long>(layout.largestFrame, static_cast<long long>(le16(d + pos + 4)) * le16(d + pos + 6));
            pos += 9 + colourTableBytes(d[pos + 8]) + 1;  // descriptor, local table, LZW code size
            if (!skipSubBlocks()) break;
            layout.frameEnds.push_back(pos);
            layout.delays.push_back(pendingDelay);
            pendingDelay = 0;
        } else {
            break;  // not a block GIF knows: the rest is not read
        }
    }
    return layout;
}

// How many frames a decode keeps: the complete ones, fewer past the decoding cap; 0 when
// the file cannot be decoded at all.
std::size_t framesKept(const GifLayout& layout) {
    if (exceedsDecodeCap(layout.canvasWidth, layout.canvasHeight) || layout.largestFrame > kMaxDecodedPixels) return 0;
    std::size_t frames = layout.frameEnds.size();
    const long long canvas = layout.canvasWidth * layout.canvasHeight;
    if (canvas > 0) frames = std::min<std::size_t>(frames, static_cast<std::size_t>(kMaxDecodedPixels / canvas));
    return frames;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Steps the animation by each frame's own delay and keeps up to `frames` composited
// frames, fewer when the decoder's canvas is larger than the file declared.
GpStatus readFrames(GdkPixbufAnimation* animation, std::size_t frames, GpImage& image) {
    const GdkPixbufFunctions& px = *gdkPixbuf();
    const long long area = static_cast<long long>(px.animationGetWidth(animation)) * px.animationGetHeight(animation);
    if (area > 0) frames = std::min<std::size_t>(frames, static_cast<std::size_t>(kMaxDecodedPixels / area));
    if (frames == 0) return GpStatus::OutOfMemory;
    GTimeVal now{0, 0};
    GdkPixbufAnimationIter* iter = px.animationGetIter(animation, &now);
    for (std::size_t i = 0; i < frames; ++i) {
        GdkPixbuf* frame = px.iterGetPixbuf(iter);
        if (!frame) break;
        image.frames.push_back(toSurface(frame));
        const int delay = px.iterGetDelayTime(iter);
        if (delay < 0) break;
        const long long micros = now.tv_usec + static_cast<long long>(delay) * 1000;
        now.tv_sec += static_cast<glong>(micros / 1000000);
        now.tv_usec = static_cast<glong>(micros % 1000000);
        px.iterAdvance(iter, &now);
    }
    g_object_unref(iter);
    if (image.frames.empty()) return GpStatus::InvalidParameter;
    image.frameDelays.resize(image.frames.size(), 0);
    image.pixels = image.frames.front();
    return GpStatus::Ok;
}
#pragma GCC diagnostic pop

// A still GIF is decoded here when `ownStill`, the rest through gdk-pixbuf.
GpStatus decodeLaidOut(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out, bool ownStill) {
    out.reset();
    if (size < kHeaderBytes) return GpStatus::InvalidParameter;
    const GifLayout layout = readLayout(data, size);
    if (exceedsDecodeCap(layout.canvasWidth, layout.canvasHeight) || layout.largestFrame > kMaxDecodedPixels)
        return GpStatus::OutOfMemory;
    if (layout.frameEnds.empty()) return GpStatus::InvalidParameter;
    if (ownStill && decodeStillGif(data, size, out)) {
        out->loopCount = layout.loopCount;
        out->frameDelays.assign(1, layout.delays.front());
        return GpStatus::Ok;
    }
    const std::size_t frames = framesKept(layout);
    if (frames == 0) return GpStatus::OutOfMemory;
    // The decoder sees the complete frames kept, then the trailer.
    std::vector<std::uint8_t> complete;
    const std::uint8_t* bytes = data;
    std::size_t length = size;
    if (frames < layout.frameEnds.size() || !layout.trailer) {
        complete.assign(data, data + layout.frameEnds[frames - 1]);
        complete.push_back(0x3B);
        bytes = complete.data();
        length = complete.size();
    }

    GpStatus status = GpStatus::Ok;
    LoaderPtr loader = runLoader("gif", bytes, length, status);
    if (!loader) return status;
    std::unique_ptr<GpImage> image = stillImage(loaderPicture(loader), ImageFormatGIF, PixelFormat8bppIndexed);
    image->loopCount = layout.loopCount;
    image->frameDelays.assign(layout.delays.begin(), layout.delays.begin() + static_cast<std::ptrdiff_t>(frames));
    GdkPixbufAnimation* animation = gdkPixbuf()->loaderGetAnimation(loader.get());
    if (frames > 1 && animation && !gdkPixbuf()->animationIsStaticImage(animation)) {
        status = readFrames(animation, frames, *image);
        if (status != GpStatus::Ok) return status;
    } else {
        image->frameDelays.resize(1);
    }
    out = std::move(image);
    return GpStatus::Ok;
}

}  // namespace

GpStatus decodeGif(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out) {
    return decodeLaidOut(data, size, out, true);
}

GpStatus decodeGifThroughPixbuf(const std::uint8_t* data, std::size_t size, std::unique_ptr<GpImage>& out) {
    return decodeLaidOut(data, size, out, false);
}

}  // namespace platform::image_detail

namespace platform {

GpStatus GdipGetGifFrameLayout(const void* data, std::size_t size, UINT* frameCount, std::vector<int>* delays) {
    if (!frameCount) return GpStatus::InvalidParameter;
    *frameCount = 0;
    if (delays) delays->clear();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || size < image_detail::kHeaderBytes || std::memcmp(bytes, "GIF8", 4) != 0) return GpStatus::InvalidParameter;
    const image_detail::GifLayout layout = image_detail::readLayout(bytes, size);
    const std::size_t frames = image_detail::framesKept(layout);
    if (frames == 0) return layout.frameEnds.empty() ? GpStatus::InvalidParameter : GpStatus::OutOfMemory;
    *frameCount = static_cast<UINT>(frames);
    if (delays) delays->assign(layout.delays.begin(), layout.delays.begin() + static_cast<std::ptrdiff_t>(frames));
    return GpStatus::Ok;
}

}  // namespace platform
