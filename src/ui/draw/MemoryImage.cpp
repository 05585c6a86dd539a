/*
 * Keeps a decoded GDI+ image together with the stream and memory block it was read from. Loading
 * drops the previous image, copies the bytes into a new block and decodes through a stream on it.
 * The size is read later, at the first size query.
 */
#include "ui/draw/MemoryImage.h"

#include <cstring>

#include "platform/gdi/global_memory.h"
#include "platform/gdiplus/image.h"

namespace sonivex {

void MemoryImage::release() {
    // Users go before what they use: the image reads from the stream, and the stream lies on the
    // block.
    if (image_ != nullptr) platform::GdipDisposeImage(image_);
    image_ = nullptr;
    if (stream_ != nullptr) stream_->Release();
    stream_ = nullptr;
    if (block_) platform::GlobalFree(block_);
    block_ = platform::Hglobal();
    width_ = 0;
    height_ = 0;
}

bool MemoryImage::loadFromBytes(const std::string& bytes) {
    release();
    if (bytes.size() <= 4) return false;
    block_ = platform::GlobalAlloc(platform::GMEM_MOVEABLE, bytes.size());
    void* data = nullptr;
    // The 0 leaves the block with this object when the stream goes, so release() frees it itself.
    if (block_ && platform::SUCCEEDED(platform::CreateStreamOnHGlobal(block_, 0, &stream_)) && stream_ != nullptr) {
        data = platform::GlobalLock(block_);
    }
    platform::GpBitmap* bitmap = nullptr;
    if (data != nullptr) {
        std::memcpy(data, bytes.data(), bytes.size());
        platform::GlobalUnlock(block_);
        // GDI+ may go back to the stream after this call, so stream and block stay until
        // release().
        if (platform::GdipCreateBitmapFromStream(stream_, &bitmap) != platform::GpStatus::Ok) bitmap = nullptr;
    }
    image_ = bitmap;
    // Nothing half-made is kept: an object that failed to load is empty.
    if (image_ == nullptr) release();
    return image_ != nullptr;
}

void MemoryImage::readSize() {
    // A width of 0 means not read yet.
    if (image_ == nullptr || width_ != 0) return;
    platform::UINT w = 0;
    platform::UINT h = 0;
    platform::GdipGetImageWidth(image_, &w);
    platform::GdipGetImageHeight(image_, &h);
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    if (width_ == 0 || height_ == 0) release();
}

int MemoryImage::width() {
    readSize();
    return width_;
}

int MemoryImage::height() {
    readSize();
    return height_;
}

void MemoryImage::size(int& width, int& height) {
    readSize();
    width = width_;
    height = height_;
}

}  // namespace sonivex
