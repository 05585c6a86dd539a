// Global memory blocks and COM streams on them: the way images travel as bytes into
// and out of the image functions (GlobalAlloc, CreateStreamOnHGlobal, GetHGlobalFromStream).
//
// A block is a growable byte array behind a handle; a stream on a block looks the block
// up on every call, so a block freed under a stream makes the stream fail instead of
// touching freed memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
inline constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Blocks larger than this are refused (an allocation size from a file is never trusted).
inline constexpr std::size_t kMaxGlobalBlock = std::size_t(1) << 30;

// 0 when the size is too large. Blocks are always zero-filled.
Hglobal GlobalAlloc(UINT flags, std::size_t bytes);
// Keeps the contents up to the new size; the block may move. 0 on failure.
Hglobal GlobalReAlloc(Hglobal block, std::size_t bytes, UINT flags);
// The block's bytes (nullptr for an unknown block or a block of size 0); valid until
// the block is resized or freed.
void* GlobalLock(Hglobal block);
BOOL GlobalUnlock(Hglobal block);
std::size_t GlobalSize(Hglobal block);
// 0 on success, the handle back when it names no block.
Hglobal GlobalFree(Hglobal block);

// Seek origins.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

// The IStream of a memory block: read, write (growing the block), seek, size, and a
// reference count. Release at count 0 deletes the stream and, when the stream was made
// to own it, frees the block.
class IStream {
public:
    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read);
    HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written);
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* newPosition);
    HRESULT SetSize(std::uint64_t size);
    // The size of the underlying block (Stat's cbSize).
    HRESULT GetSize(std::uint64_t* size);
    std::uint32_t AddRef();
    std::uint32_t Release();

    Hglobal block() const { return block_; }
    std::uint64_t position() const { return position_; }

    // Reads the rest of the stream from the current position (for the decoders).
    bool readToEnd(std::vector<std::uint8_t>& out);

private:
    friend HRESULT CreateStreamOnHGlobal(Hglobal, BOOL, IStream**);
    IStream(Hglobal block, bool ownsBlock) : block_(block), ownsBlock_(ownsBlock) {}
    ~IStream();

    Hglobal block_;
    bool ownsBlock_;
    std::uint64_t position_ = 0;
    std::atomic<std::uint32_t> refs_{1};
};

// A stream on the block (a new block of size 0 when none is given), at position 0, with
// one reference. With deleteOnRelease the last Release frees the block.
HRESULT CreateStreamOnHGlobal(Hglobal block, BOOL deleteOnRelease, IStream** stream);
HRESULT GetHGlobalFromStream(IStream* stream, Hglobal* block);

// Convenience for tests and the image functions: a stream owning a copy of the bytes.
IStream* CreateStreamOnBytes(const void* data, std::size_t size);
// A copy of a whole block (empty for an unknown block).
std::vector<std::uint8_t> GlobalBytes(Hglobal block);

}  // namespace platform
