/*
 * Holds a picture in one form at a time: keeping an image clears the bytes, and encoding it drops
 * this object's share of the image.
 */
#include "ui/draw/PictureBytes.h"

#include "ui/draw/ImageEncoding.h"

namespace sonivex {

void PictureBytes::keepPicture(platform::GpImage* picture) {
    bytes_.clear();
    picture_.reset(picture, [](platform::GpImage* p) { platform::GdipDisposeImage(p); });
}

const std::string& PictureBytes::bytes() const {
    if (picture_) {
        bytes_ = imageToBytes(picture_.get());
        picture_.reset();
    }
    return bytes_;
}

}  // namespace sonivex
