// A picture's bytes that may be kept as the picture itself until they are first asked
// for: encoding a large picture as PNG costs more than anything else done with it, and a
// picture drawn once and never read back as bytes need not be encoded at all.
#pragma once

#include <memory>
#include <string>

#include "platform/gdiplus/image.h"

namespace sonivex {

class PictureBytes {
public:
    PictureBytes() = default;
    PictureBytes& operator=(std::string bytes) {
        bytes_ = std::move(bytes);
        picture_.reset();
        return *this;
    }
    // Keeps `picture` (taken over, disposed with the last copy) in place of bytes; its bytes
    // are imageToBytes(picture) once asked for.
    void keepPicture(platform::GpImage* picture);
    bool empty() const { return !picture_ && bytes_.empty(); }
    void clear() {
        bytes_.clear();
        picture_.reset();
    }
    // The bytes, encoded from the kept picture the first time they are asked for. Copies of
    // a kept picture share it until then.
    const std::string& bytes() const;

private:
    mutable std::string bytes_;
    mutable std::shared_ptr<platform::GpImage> picture_;
};

}  // namespace sonivex
