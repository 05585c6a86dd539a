/*
 * Collects bytes in fixed-size blocks and cuts or hashes byte runs by the same block size. append
 * fills the last used block and then takes the next, reusing one left by clear before allocating.
 * The views from blocks() point into that memory, so they must not be used after clear or release.
 */
#include "app/core/ListBytes.h"

#include <algorithm>
#include <functional>

namespace sonivex {

void ListBytes::clear() {
    for (std::size_t b = 0; b < used_; ++b) blocks_[b].clear();
    used_ = 0;
    size_ = 0;
}

void ListBytes::release() {
    // Swapping with an empty temporary frees the memory, which the vector's own clear would not
    // promise.
    std::vector<std::string>().swap(blocks_);
    used_ = 0;
    size_ = 0;
}

void ListBytes::append(std::string_view piece) {
    while (!piece.empty()) {
        if (used_ == 0 || blocks_[used_ - 1].size() == kListBlockBytes) {
            if (used_ == blocks_.size()) {
                std::string block;
                block.reserve(kListBlockBytes);
                // used_ is raised only after this, so a failed allocation leaves the counts
                // matching the bytes.
                blocks_.push_back(std::move(block));
            }
            ++used_;
        }
        std::string& block = blocks_[used_ - 1];
        // With 6 bytes of room left, a piece of 10 puts 6 here and 4 into the next block.
        const std::size_t taken = std::min(piece.size(), kListBlockBytes - block.size());
        block.append(piece.substr(0, taken));
        size_ += taken;
        piece.remove_prefix(taken);
    }
}

std::vector<std::string_view> ListBytes::blocks() const {
    return std::vector<std::string_view>(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(used_));
}

std::string ListBytes::joined() const {
    std::string bytes;
    bytes.reserve(size_);
    for (std::size_t b = 0; b < used_; ++b) bytes += blocks_[b];
    return bytes;
}

std::vector<std::string_view> listBlocks(std::string_view bytes) {
    std::vector<std::string_view> blocks;
    for (std::size_t at = 0; at < bytes.size(); at += kListBlockBytes) blocks.push_back(bytes.substr(at, kListBlockBytes));
    return blocks;
}

std::size_t listBytesHash(const std::vector<std::string_view>& blocks) {
    // Each block's hash folded into the one before, as boost::hash_combine folds them.
    std::size_t hash = std::hash<std::string_view>{}(std::string_view());
    // The result depends on where the cuts fall, so hashes compare only between equally cut bytes.
    for (const std::string_view block : blocks)
        hash ^= std::hash<std::string_view>{}(block) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash;
}

}  // namespace sonivex
