// The bytes of a list file made in pieces: blocks of kListBlockBytes, every block but the
// last one full, kept from one use to the next. Whatever size the file reaches, an append
// never moves what was made before it (a buffer grown by doubling copies the whole file
// into fresh memory at once, which on the window's thread holds the window for as long),
// and a block is only ever filled, so the work a maker does in a step stays the work of
// its pieces.
//
// The blocks are the file's own cut: a file is written block by block, and its hash
// (listBytesHash) is the same for its bytes in one piece or in blocks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

inline constexpr std::size_t kListBlockBytes = std::size_t{1} << 20;

class ListBytes {
public:
    // Empties the bytes; the blocks' memory stays for the next use.
    void clear();
    // Gives the memory back.
    void release();
    // May throw std::bad_alloc, with the bytes made so far kept.
    void append(std::string_view piece);

    std::size_t size() const { return size_; }
    // The bytes in order, in blocks of kListBlockBytes (the last one shorter).
    std::vector<std::string_view> blocks() const;
    // Tests: the bytes in one piece.
    std::string joined() const;

private:
    std::vector<std::string> blocks_;
    std::size_t used_ = 0;  // blocks holding bytes; the last of them takes the next append
    std::size_t size_ = 0;
};

// The bytes in one piece cut as ListBytes cuts them.
std::vector<std::string_view> listBlocks(std::string_view bytes);
// A hash of the bytes that the blocks hold, in order (as ListBytes or listBlocks cut them).
std::size_t listBytesHash(const std::vector<std::string_view>& blocks);

}  // namespace sonivex
