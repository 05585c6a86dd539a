/*
 * Tests a growing byte buffer against a plain std::string that receives the same pieces: same
 * size, same joined bytes, same hash, and full blocks except for the last. Block addresses are
 * then compared across many appends and a clear, as a pointer into an earlier block must stay
 * good. The hash is run over texts that differ in one byte or in length.
 */
#include "app/core/ListBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonivex {
namespace {

// Pieces of every size around the block's: the bytes come out in order, cut in full blocks.
TEST(ListBytes, HoldsThePiecesInOrderInFullBlocks) {
    const struct {
        const char* name;
        std::vector<std::size_t> pieces;
    } kCases[] = {
        {"nothing", {}},
        {"an empty piece", {0}},
        {"small pieces within one block", {3, 70, 1}},
        {"pieces that end on the block's end", {kListBlockBytes / 2, kListBlockBytes / 2, 5}},
        {"a piece across a block's end", {kListBlockBytes - 3, 10}},
        {"a piece of several blocks", {7, 3 * kListBlockBytes + 11}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ListBytes bytes;
        std::string expected;
        for (std::size_t p = 0; p < c.pieces.size(); ++p) {
            // A letter per piece makes a swapped or misplaced piece show in the comparison; one
            // letter throughout would only show a wrong length.
            const std::string piece(c.pieces[p], static_cast<char>('a' + p % 26));
            bytes.append(piece);
            expected += piece;
        }
        EXPECT_EQ(bytes.size(), expected.size());
        EXPECT_EQ(bytes.joined(), expected);
        const std::vector<std::string_view> blocks = bytes.blocks();
        // Rounded up: no bytes give 0 blocks, so an empty piece must not leave an empty block
        // behind, and 7 + 3 * kListBlockBytes + 11 bytes give 4.
        ASSERT_EQ(blocks.size(), (expected.size() + kListBlockBytes - 1) / kListBlockBytes);
        // b + 1 rather than size() - 1, which would wrap around when there are no blocks; the last
        // block may be short.
        for (std::size_t b = 0; b + 1 < blocks.size(); ++b) EXPECT_EQ(blocks[b].size(), kListBlockBytes) << b;
        EXPECT_EQ(listBytesHash(blocks), listBytesHash(listBlocks(expected)));
    }
}

// What was made stays where it was however much follows, and a cleared buffer makes the
// next bytes in the blocks it had.
TEST(ListBytes, AnAppendNeverMovesTheBytesBeforeIt) {
    ListBytes bytes;
    bytes.append("{first\r\n");
    const char* first = bytes.blocks().front().data();
    for (int line = 0; line < 40000; ++line) bytes.append("a sound line of some length\r\n");
    ASSERT_GT(bytes.blocks().size(), 1u);
    EXPECT_EQ(bytes.blocks().front().data(), first);
    EXPECT_EQ(bytes.blocks().front().substr(0, 8), "{first\r\n");
    std::vector<const char*> before;
    for (const std::string_view block : bytes.blocks()) before.push_back(block.data());
    bytes.clear();
    EXPECT_EQ(bytes.size(), 0u);
    EXPECT_TRUE(bytes.blocks().empty());
    bytes.append(std::string(2 * kListBlockBytes, 'x'));
    ASSERT_EQ(bytes.blocks().size(), 2u);
    EXPECT_EQ(bytes.blocks()[0].data(), before[0]);
    EXPECT_EQ(bytes.blocks()[1].data(), before[1]);
}

// The hash tells bytes apart wherever they differ, also across the blocks' cut.
TEST(ListBytes, TheHashTellsBytesApart) {
    const std::string base(2 * kListBlockBytes + 100, 'x');
    std::vector<std::string> variants{base, base.substr(1), base + "x"};
    // The two ends of the whole text and the two sides of the first cut; the last byte lies in a
    // third block of 100 bytes.
    for (const std::size_t at : {std::size_t{0}, kListBlockBytes - 1, kListBlockBytes, base.size() - 1}) {
        variants.push_back(base);
        variants.back()[at] = 'y';
    }
    for (std::size_t a = 0; a < variants.size(); ++a)
        for (std::size_t b = a + 1; b < variants.size(); ++b)
            EXPECT_NE(listBytesHash(listBlocks(variants[a])), listBytesHash(listBlocks(variants[b]))) << a << " " << b;
}

}  // namespace
}  // namespace sonivex
