// The running widths ("edges") of a text box paragraph's characters: edge i is the width of
// its display line through character i, each edge the one before plus the character's
// width, added as floats and truncated at once. They are kept in blocks, each a base and its
// places' values less the base, so that an edit that moves every later edge by the same
// amount changes one number per block, not one per character: typing in a line of 100,000
// characters sums the typed characters and the one after them, and moves the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/controls/GapBuffer.h"

namespace sonivex {

class TextEdges {
public:
    // The edge after `edge` for a character of this width, as every sum of the box makes it.
    static int step(int edge, float width);
    // When every edge of a run of characters, and the one before it (`before`, unmoved),
    // move by `delta`, the characters keep their steps as long as the run's last edge
    // stays below this limit (keptBelow); 0 when no run does.
    static std::int64_t shiftLimit(int before, int delta);
    static bool keptBelow(std::int64_t limit, int last, int delta);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int operator[](std::size_t i) const;
    int back() const { return (*this)[size_ - 1]; }
    void set(std::size_t i, int value);
    // New places hold 0.
    void insert(std::size_t at, std::size_t count);
    void erase(std::size_t at, std::size_t count);
    void resize(std::size_t n);

    // Sums the edges of one line again from place `from` (0-based; the edge before it, or 0,
    // is kept): the places [from, freshEnd) are new, every later one holds its edge as it was
    // summed before the change in front of it. Blocks the change moves alike are moved, not
    // summed, and summing stops where an edge comes out as it was.
    void sumFrom(const GapBuffer<float>& widths, std::size_t from, std::size_t freshEnd);

private:
    struct Block {
        std::size_t start = 0;
        int base = 0;
        std::vector<int> values;  // each edge less the base
        std::size_t end() const { return start + values.size(); }
    };
    static constexpr std::size_t kBlock = 256;

    // The end of the run of old places from i within block b that moving by delta keeps
    // below the limit (i itself when none).
    std::size_t movableEnd(const Block& b, std::size_t i, std::int64_t limit, int delta) const;
    // The block holding place i (i below the size).
    std::size_t blockOf(std::size_t i) const;
    void renumberFrom(std::size_t k);
    // Cuts block k into blocks of kBlock places when it has grown past twice that.
    void splitIfLong(std::size_t k);
    // Blocks of kBlock places again, once erasing has left too many small ones.
    void rebalance();

    std::vector<Block> blocks_;
    std::size_t size_ = 0;
    mutable std::size_t hint_ = 0;  // the block the last look-up found: reads run along a line
};

}  // namespace sonivex
