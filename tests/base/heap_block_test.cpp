#include "base/HeapBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace sonivex {
namespace {

TEST(HeapBlock, ZeroFilledBlocksAndTheSharedEmptyArray) {
    HeapBlock block = allocHeapBlock(16);
    ASSERT_FALSE(block.isSharedEmpty());
    EXPECT_EQ(block.count(), 16);
    EXPECT_EQ(block.bytes(), std::string(16, '\0'));
    EXPECT_FALSE(block.setCount(17));
    HeapBlock empty = allocHeapBlock(0);
    EXPECT_FALSE(empty.setCount(0));  // the shared empty array is never written
    EXPECT_EQ(empty.data(), nullptr);
    // A move hands the storage over and leaves the shared empty array behind.
    HeapBlock moved = std::move(block);
    EXPECT_EQ(moved.allocated(), 16);
    EXPECT_TRUE(block.isSharedEmpty());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace sonivex
