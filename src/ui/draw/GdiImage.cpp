/*
 * Holds one GDI+ image together with a flag saying whether this object must dispose of it. Both
 * loaders drop an owned image first, decode, and pass the result to adoptDecoded, which takes
 * ownership only on success. release and setHandle move an image out or in and leave this object
 * owning nothing.
 */
#include "ui/draw/GdiImage.h"

#include "platform/gdi/global_memory.h"
#include "platform/gdiplus/image.h"
#include "ui/draw/Canvas.h"

namespace sonivex {

GdiImage::~GdiImage() {
    if (owned_) dispose();
}

void GdiImage::dispose() {
    // The image goes before its source bytes, because GDI+ may still read from the stream for as
    // long as a bitmap made from it lives.
    if (image_ != nullptr) platform::GdipDisposeImage(image_);
    image_ = nullptr;
    owned_ = false;
    if (source_.hglobal()) source_.release(true);
}

int GdiImage::loadFromBytes(const std::string& bytes, bool useColorManagement) {
    if (owned_) dispose();
    image_ = nullptr;
    platform::GpStatus status = platform::GpStatus::InvalidParameter;
    platform::GpBitmap* bitmap = nullptr;
    if (platform::IStream* stream = source_.fromBytes(bytes)) {
        status = useColorManagement ? platform::GdipCreateBitmapFromStreamICM(stream, &bitmap)
                                    : platform::GdipCreateBitmapFromStream(stream, &bitmap);
    }
    return adoptDecoded(status, bitmap);
}

int GdiImage::loadFromBytesUnkept(const std::string& bytes) {
    if (owned_) dispose();
    image_ = nullptr;
    platform::GpBitmap* bitmap = nullptr;
    const platform::GpStatus status = platform::CreateBitmapFromBytesUnkept(bytes.data(), bytes.size(), &bitmap);
    return adoptDecoded(status, bitmap);
}

int GdiImage::adoptDecoded(platform::GpStatus status, platform::GpBitmap* bitmap) {
    if (status == platform::GpStatus::Ok) {
        image_ = bitmap;
        owned_ = true;
    }
    lastGdipStatus = status;
    return static_cast<int>(status);
}

platform::GpImage* GdiImage::release() {
    platform::GpImage* image = image_;
    image_ = nullptr;
    owned_ = false;
    return image;
}

void GdiImage::setHandle(platform::GpImage* image) {
    // Setting the handle already held disposes of nothing; it only ends the ownership.
    if (owned_ && image_ != image) dispose();
    image_ = image;
    owned_ = false;
}

}  // namespace sonivex
