// A GDI+ bitmap decoded from bytes, made and dropped around one drawing.
#pragma once

#include <string>

#include "platform/gdiplus/GpImage.h"
#include "ui/draw/MemoryStream.h"

namespace sonivex {

class GdiImage {
public:
    GdiImage() = default;
    // An image this object decoded is disposed with it; one handed in by setHandle stays
    // its owner's.
    ~GdiImage();
    GdiImage(const GdiImage&) = delete;
    GdiImage& operator=(const GdiImage&) = delete;

    // Disposes the image and frees the bytes it was read from.
    void dispose();
    // Decodes the bytes; the status (0 = success), also left in lastGdipStatus.
    int loadFromBytes(const std::string& bytes, bool useColorManagement = false);
    // The same for an image whose holder keeps all it derives from it: not kept for a
    // later decode of the same bytes.
    int loadFromBytesUnkept(const std::string& bytes);
    // Hands the image over: the caller disposes of it.
    platform::GpImage* release();
    platform::GpImage* handle() const { return image_; }
    void setHandle(platform::GpImage* image);

    int width() const { return image_ != nullptr ? image_->width() : 0; }
    int height() const { return image_ != nullptr ? image_->height() : 0; }

private:
    // Takes a decode's result: the bitmap on success; the status, left in lastGdipStatus.
    int adoptDecoded(platform::GpStatus status, platform::GpBitmap* bitmap);

    platform::GpImage* image_ = nullptr;
    MemoryStream source_;
    bool owned_ = false;
};

}  // namespace sonivex
