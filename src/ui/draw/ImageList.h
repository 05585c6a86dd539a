// A numbered series of small images (switch and radio images, title-bar buttons, menu
// icons), usually cut from one strip whose frames are separated by one-pixel columns of
// a key colour. Frames are kept as encoded image bytes with their sizes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {
struct GpImage;
}

namespace sonivex {
class GdiImage;
}

namespace sonivex {

// Separator colour of strips that name none.
inline constexpr platform::ColorRef kMagentaMarker{0xFF00FF};

struct ImageFrame {
    std::string bytes;  // PNG when the list cut it, else the bytes as given
    int width = 0;
    int height = 0;
    friend bool operator==(const ImageFrame&, const ImageFrame&) = default;
};

// A value type: a copy duplicates every frame.
class ImageList {
public:
    // Reset, key colour as given (magenta when not), then cutAtSeparators.
    int loadStrip(const std::string& stripBytes, std::optional<platform::ColorRef> keyColor = {});
    // Frees all frames with their sizes; the key colour stays.
    void reset();
    // Reset with the key colour as given (magenta when not); returns it.
    platform::ColorRef clear(std::optional<platform::ColorRef> keyColor = {});
    // Replaces all frames by frames of equal width (height) cut from the image; the
    // mark-centre flag draws nine-grid marker lines around each frame's centre. A size
    // below 1 gives no frame; a remainder narrower than a frame is not cut.
    int cutByWidth(const std::string& imageBytes, int frameWidth, bool markCentre = false);
    int cutByHeight(const std::string& imageBytes, int frameHeight, bool markCentre = false);
    // Reset, then `number` frames side by side from the top edge; areas outside the image
    // give no frame.
    int cutByCount(const std::string& imageBytes, int number, int frameWidth, int frameHeight);
    // Appends the bytes as a frame; the new count, 0 for empty bytes.
    int appendFrame(const std::string& imageBytes);
    // 1, or 0 when n names no frame.
    int removeFrame(int n);
    // Appends the frames between key-colour columns (read in pixel row 2); the frame
    // count, 0 for empty bytes. The height becomes the strip's, the total width the sum
    // of all frames' widths.
    int cutAtSeparators(const std::string& stripBytes);
    std::string frameBytes(int n) const;
    int frameCount() const { return static_cast<int>(frames_.size()); }
    int totalWidth() const { return totalWidth_; }
    int height() const { return height_; }
    int frameWidth(int n) const;
    int frameHeight(int n) const;
    // All frames joined into one PNG strip, each followed by a separator column.
    std::string toStrip(std::optional<platform::ColorRef> colour = {}) const;
    platform::ColorRef keyColor(std::optional<platform::ColorRef> colour = {});
    bool isLoaded() const { return !frames_.empty() && totalWidth_ > 0; }
    int replaceFrame(int n, const std::string& imageBytes);

    const std::vector<ImageFrame>& frames() const {
        encodePendingFrames();
        return frames_;
    }

private:
    // A frame cut from a strip whose PNG bytes are made at their first use: most lists are
    // loaded at start for menus and dialogs that are not shown yet.
    struct PendingCut {
        std::size_t frame = 0;
        int left = 0;
        bool lastFrame = false;  // copied out of the strip, where the others are drawn from it
    };
    void encodePendingFrames() const;

    bool validFrame(int n) const { return n >= 1 && n <= frameCount(); }
    int widthOfFrames() const;
    int cutEqual(const std::string& imageBytes, int frameSize, bool markCentre, bool alongWidth);

    int totalWidth_ = 0;
    int height_ = 0;
    // Frames and the cuts still to encode; copies share the decoded strip, which no one
    // changes.
    mutable std::vector<ImageFrame> frames_;
    mutable std::vector<PendingCut> pendingCuts_;
    mutable std::shared_ptr<GdiImage> pendingStrip_;
    // 0 on a new list: loadStrip and clear set it (magenta when no colour is given).
    platform::ColorRef keyColor_{0};
};

// The frames' images side by side in one PNG strip, each followed by a one-pixel
// separator column in the colour (magenta when none); as high as the tallest frame.
std::string joinFramesToStrip(const std::vector<std::string>& frames,
                              std::optional<platform::ColorRef> colour = {});
// The area ((index - 1) x width, y, width, height) of the image as PNG; width and
// height default to the image's. Empty when the area does not lie inside the image.
std::string cloneImageAreaAsPng(int index, const std::string& imageBytes, int y, std::optional<int> width = {},
                                std::optional<int> height = {});
// The rectangle's area of the image drawn 1:1 into a new 32-bit ARGB image, as PNG.
std::string cutImageAreaToPng(const std::string& imageBytes, const platform::RectF& rect);
// The same from an image already decoded (none gives an empty, transparent area).
std::string cutImageAreaToPng(platform::GpImage* source, const platform::RectF& rect);

}  // namespace sonivex
