// An image drawn once, optionally rotated about its centre, into a memory DC of its own
// size, for plain-GDI painters (the spin button and the text box) to blend from.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace platform {
struct GpImage;
}

namespace sonivex {

class PictureBuffer {
public:
    PictureBuffer() = default;
    // Owners release explicitly; the destructor makes sure the DC never leaks.
    ~PictureBuffer() { release(); }
    PictureBuffer(const PictureBuffer&) = delete;
    PictureBuffer& operator=(const PictureBuffer&) = delete;

    // Draws the image into a new transparent DC of its size; a rotated picture keeps the
    // unrotated size, its corners cut off. False for empty or unreadable bytes (the
    // buffer is then empty).
    bool loadFromBytes(const std::string& imageBytes, std::optional<float> angle = {});
    // The same from an image that stays the caller's.
    bool loadFromImage(platform::GpImage* image, std::optional<float> angle = {});
    void release();

    platform::Hdc dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
    platform::Hdc dc_{};
};

}  // namespace sonivex
