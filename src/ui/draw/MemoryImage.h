// A long-lived GDI+ bitmap decoded from bytes, with its size read on first use (the
// window-shadow images).
#pragma once

#include <string>

#include "platform/gdiplus/GpImage.h"
#include "platform/types.h"

namespace platform {
class IStream;
}

namespace sonivex {

class MemoryImage {
public:
    MemoryImage() = default;
    ~MemoryImage() { release(); }
    MemoryImage(const MemoryImage&) = delete;
    MemoryImage& operator=(const MemoryImage&) = delete;

    // Disposes the image, drops the stream, frees the block; sizes back to 0.
    void release();
    // True when an image was made; 4 bytes or fewer are no image.
    bool loadFromBytes(const std::string& bytes);
    int width();
    int height();
    void size(int& width, int& height);
    platform::GpImage* handle() const { return image_; }

private:
    void readSize();

    platform::Hglobal block_{};
    platform::IStream* stream_ = nullptr;
    platform::GpImage* image_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace sonivex
