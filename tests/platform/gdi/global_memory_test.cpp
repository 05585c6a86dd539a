// Global memory blocks and streams on them.
#include "platform/gdi/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform {
namespace {

TEST(GlobalMemory, BlocksAreZeroedSizedAndFreedOnce) {
    Hglobal block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
    ASSERT_TRUE(block);
    EXPECT_EQ(GlobalSize(block), 10u);
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], 0);
    bytes[9] = 7;
    GlobalUnlock(block);
    // Growing keeps the handle and the old contents, so the 7 at offset 9 survives. The added
    // bytes 10 to 19 read zero although this call passes no GMEM_ZEROINIT.
    EXPECT_EQ(GlobalReAlloc(block, 20, GMEM_MOVEABLE), block);
    EXPECT_EQ(GlobalBytes(block)[9], 7);
    EXPECT_EQ(GlobalBytes(block)[19], 0);
    // A null handle means success here. A failed free hands the block back, which is how the
    // second call reports that the block is already gone.
    EXPECT_EQ(GlobalFree(block), Hglobal());
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_FALSE(GlobalAlloc(GMEM_MOVEABLE, kMaxGlobalBlock + 1));
}

TEST(Streams, ReadSeekAndGrowTheBlockAsTheyWrite) {
    Hglobal block = GlobalAlloc(GMEM_MOVEABLE, 0);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, 0, &stream), S_OK);
    std::uint32_t done = 0;
    ASSERT_EQ(stream->Write("hello", 5, &done), S_OK);
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(GlobalSize(block), 5u);
    std::uint64_t position = 0;
    // Seeking past the end is allowed and does not fail. The one-byte write at 8 then stretches
    // the block from 5 to 8 + 1 = 9 bytes.
    ASSERT_EQ(stream->Seek(8, STREAM_SEEK_SET, &position), S_OK);
    ASSERT_EQ(stream->Write("!", 1, &done), S_OK);
    EXPECT_EQ(GlobalSize(block), 9u);  // the gap is zero-filled
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, &position), STG_E_INVALIDFUNCTION);
    // An offset from the end is added to the size: 9 - 4 = 5. Four bytes remain from there, so the
    // read of 8 comes up short and buffer[3] holds byte 8, the '!'.
    ASSERT_EQ(stream->Seek(-4, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position, 5u);
    char buffer[8] = {};
    EXPECT_EQ(stream->Read(buffer, 8, &done), S_FALSE);  // short read at the end
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(buffer[3], '!');
    std::uint64_t size = 0;
    ASSERT_EQ(stream->GetSize(&size), S_OK);
    EXPECT_EQ(size, 9u);
    Hglobal fromStream;
    ASSERT_EQ(GetHGlobalFromStream(stream, &fromStream), S_OK);
    EXPECT_EQ(fromStream, block);
    // Without deleteOnRelease the block outlives the stream.
    stream->AddRef();
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);
    EXPECT_EQ(std::memcmp(GlobalBytes(block).data(), "hello\0\0\0!", 9), 0);
    GlobalFree(block);
}

TEST(Streams, AFreedBlockMakesTheStreamFailAndOwnedBlocksGoWithTheStream) {
    Hglobal block = GlobalAlloc(GMEM_MOVEABLE, 4);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(block, 0, &stream), S_OK);
    GlobalFree(block);
    char buffer[4];
    // Starts at a value no call here would report, so the 0 below proves that a failing Read still
    // writes the count.
    std::uint32_t done = 9;
    EXPECT_EQ(stream->Read(buffer, 4, &done), E_FAIL);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(stream->Write(buffer, 4, &done), E_FAIL);
    stream->Release();

    IStream* owning = nullptr;
    // Given no block, the stream makes an empty one of its own, and the 1 has it freed on the last
    // Release. The handle is fetched beforehand because the stream cannot be asked afterwards.
    ASSERT_EQ(CreateStreamOnHGlobal(Hglobal(), 1, &owning), S_OK);
    Hglobal made = owning->block();
    EXPECT_TRUE(made);
    EXPECT_EQ(GlobalSize(made), 0u);
    owning->Release();
    EXPECT_EQ(GlobalFree(made), made);  // already freed with the stream

    EXPECT_EQ(CreateStreamOnHGlobal(Hglobal(123456789), 0, &owning), E_INVALIDARG);
    // The variable still held the released stream's pointer, so null shows that the failed call
    // clears its output.
    EXPECT_EQ(owning, nullptr);
}

}  // namespace
}  // namespace platform
