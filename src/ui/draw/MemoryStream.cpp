#include "ui/draw/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/global_memory.h"

namespace sonivex {

platform::IStream* MemoryStream::fromBytes(const std::string& bytes, std::optional<std::size_t> size) {
    // The old block goes too when it was made here: nothing else refers to it, and
    // keeping it would leak. An attached one is left to its maker.
    release(ownsBlock_);
    block_ = platform::Hglobal();
    ownsBlock_ = false;
    const std::size_t blockSize = size.value_or(bytes.size());
    block_ = platform::GlobalAlloc(platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT, blockSize);
    if (!block_) return nullptr;
    ownsBlock_ = true;
    if (platform::FAILED(platform::CreateStreamOnHGlobal(block_, 0, &stream_))) {
        stream_ = nullptr;
        return nullptr;
    }
    // A size larger than the bytes leaves the rest zero instead of reading past them.
    const std::size_t copied = std::min(blockSize, bytes.size());
    if (copied > 0) {
        lockedPointer_ = platform::GlobalLock(block_);
        if (lockedPointer_ != nullptr) std::memcpy(lockedPointer_, bytes.data(), copied);
        platform::GlobalUnlock(block_);
        lockedPointer_ = nullptr;
    }
    return stream_;
}

void MemoryStream::release(bool freeBlock) {
    if (stream_ != nullptr) {
        stream_->Release();
        stream_ = nullptr;
    }
    if (freeBlock && block_) {
        platform::GlobalFree(block_);
        block_ = platform::Hglobal();
        ownsBlock_ = false;
    }
}

std::size_t MemoryStream::size() const { return block_ ? platform::GlobalSize(block_) : 0; }

bool MemoryStream::attachStream(platform::IStream* stream) {
    // The new reference first: attaching the stream already held must not drop it.
    if (stream != nullptr) stream->AddRef();
    if (stream_ != nullptr) stream_->Release();
    stream_ = stream;
    if (stream_ == nullptr) return false;
    platform::Hglobal block;
    if (platform::FAILED(platform::GetHGlobalFromStream(stream_, &block)) || !block) return false;
    // A block made here has no other user once its stream is gone; one attached earlier
    // is its maker's.
    if (block_ && block_ != block && ownsBlock_) platform::GlobalFree(block_);
    if (block_ != block) ownsBlock_ = false;
    block_ = block;
    return true;
}

std::string MemoryStream::toBytes() const {
    if (!block_) return {};
    const std::size_t size = platform::GlobalSize(block_);
    const void* data = platform::GlobalLock(block_);
    std::string bytes;
    if (data != nullptr && size > 0) bytes.assign(static_cast<const char*>(data), size);
    platform::GlobalUnlock(block_);
    return bytes;
}

}  // namespace sonivex
