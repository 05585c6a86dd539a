// The text box's running widths in blocks (TextBoxEdges.h).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "ui/controls/TextBoxEdges.h"

namespace sonivex {

int TextEdges::step(int edge, float width) {
    return static_cast<int>(std::trunc(static_cast<float>(edge) + width));
}

// An edge e is an integer and a width w = f + r (f its whole part). Below 2^23 the float sum
// e + w rounds r to a multiple of the spacing of floats where the sum lies, and e + f is a
// multiple of twice that spacing, so the rounding (ties to even included) does not depend
// on e: the step from e is f, or f + 1 when r rounds up to 1, the same for every e whose
// sums lie between the same two powers of two. The sums of a run lie between the edge
// before it and its last edge plus one, moved or not.
std::int64_t TextEdges::shiftLimit(int before, int delta) {
    const std::int64_t low = std::min<std::int64_t>(before, std::int64_t{before} + delta);
    if (low < 1 || low >= (std::int64_t{1} << 23)) return 0;
    return std::int64_t{1} << std::bit_width(static_cast<std::uint64_t>(low));
}

bool TextEdges::keptBelow(std::int64_t limit, int last, int delta) {
    return std::max<std::int64_t>(last, std::int64_t{last} + delta) + 1 < limit;
}

std::size_t TextEdges::blockOf(std::size_t i) const {
    if (hint_ < blocks_.size()) {
        const Block& b = blocks_[hint_];
        if (i >= b.start && i < b.end()) return hint_;
        if (i >= b.end() && hint_ + 1 < blocks_.size() && i < blocks_[hint_ + 1].end()) return ++hint_;
    }
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), i,
                                        [](std::size_t place, const Block& b) { return place < b.start; });
    hint_ = static_cast<std::size_t>(after - blocks_.begin()) - 1;
    return hint_;
}

int TextEdges::operator[](std::size_t i) const {
    const Block& b = blocks_[blockOf(i)];
    return b.base + b.values[i - b.start];
}

void TextEdges::set(std::size_t i, int value) {
    Block& b = blocks_[blockOf(i)];
    b.values[i - b.start] = value - b.base;
}

void TextEdges::renumberFrom(std::size_t k) {
    std::size_t start = k > 0 ? blocks_[k - 1].end() : 0;
    for (; k < blocks_.size(); ++k) {
        blocks_[k].start = start;
        start = blocks_[k].end();
    }
}

void TextEdges::splitIfLong(std::size_t k) {
    if (blocks_[k].values.size() <= 2 * kBlock) return;
    Block whole = std::move(blocks_[k]);
    std::vector<Block> pieces;
    for (std::size_t at = 0; at < whole.values.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, whole.values.size() - at);
        const auto from = whole.values.begin() + static_cast<std::ptrdiff_t>(at);
        pieces.push_back({whole.start + at, whole.base, std::vector<int>(from, from + static_cast<std::ptrdiff_t>(n))});
    }
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(k));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(k), std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
}

void TextEdges::rebalance() {
    std::vector<int> all(size_);
    for (const Block& b : blocks_)
        for (std::size_t j = 0; j < b.values.size(); ++j) all[b.start + j] = b.base + b.values[j];
    blocks_.clear();
    for (std::size_t at = 0; at < size_; at += kBlock) {
        const auto from = all.begin() + static_cast<std::ptrdiff_t>(at);
        const auto n = static_cast<std::ptrdiff_t>(std::min(kBlock, size_ - at));
        blocks_.push_back({at, 0, std::vector<int>(from, from + n)});
    }
    hint_ = 0;
}

void TextEdges::insert(std::size_t at, std::size_t count) {
    if (count == 0) return;
    at = std::min(at, size_);
    if (blocks_.empty()) blocks_.push_back({});
    const std::size_t k = at == size_ ? blocks_.size() - 1 : blockOf(at);
    Block& b = blocks_[k];
    b.values.insert(b.values.begin() + static_cast<std::ptrdiff_t>(at - b.start), count, -b.base);
    size_ += count;
    renumberFrom(k + 1);
    splitIfLong(k);
}

void TextEdges::erase(std::size_t at, std::size_t count) {
    at = std::min(at, size_);
    count = std::min(count, size_ - at);
    if (count == 0) return;
    const std::size_t first = blockOf(at);
    std::size_t k = first;
    for (std::size_t left = count; left > 0;) {
        // Blocks after the first still carry their old starts, none below `at`.
        Block& b = blocks_[k];
        const std::size_t from = at > b.start ? at - b.start : 0;
        const std::size_t n = std::min(left, b.values.size() - from);
        b.values.erase(b.values.begin() + static_cast<std::ptrdiff_t>(from),
                       b.values.begin() + static_cast<std::ptrdiff_t>(from + n));
        left -= n;
        if (b.values.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
    size_ -= count;
    hint_ = 0;
    if (blocks_.size() > 2 * (size_ / kBlock) + 8) {
        rebalance();
    } else {
        renumberFrom(first);
    }
}

void TextEdges::resize(std::size_t n) {
    if (n < size_) {
        erase(n, size_ - n);
    } else {
        insert(size_, n - size_);
    }
}

std::size_t TextEdges::movableEnd(const Block& b, std::size_t i, std::int64_t limit, int delta) const {
    std::size_t low = i, high = b.end();  // the run [i, low) moves; [i, high + 1) may not
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (keptBelow(limit, b.base + b.values[mid - 1 - b.start], delta)) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

void TextEdges::sumFrom(const GapBuffer<float>& widths, std::size_t from, std::size_t freshEnd) {
    if (from >= size_) return;
    freshEnd = std::max(freshEnd, from);
    int edge = from > 0 ? (*this)[from - 1] : 0;
    int delta = 0;  // the last old place's new edge less its old one
    std::int64_t limit = 0;  // moved old places whose edges stay below it keep their steps
    std::size_t i = from;
    for (std::size_t k = blockOf(from); k < blocks_.size(); ++k) {
        Block& b = blocks_[k];
        while (i < b.end()) {
            // Old places whose steps the move keeps are moved, a whole block by its base.
            if (i > freshEnd && i == b.start && keptBelow(limit, b.base + b.values.back(), delta)) {
                b.base += delta;
                edge = b.base + b.values.back();
                i = b.end();
                continue;
            }
            if (i > freshEnd) {
                limit = shiftLimit(edge - delta, delta);
                const std::size_t moved = movableEnd(b, i, limit, delta);
                for (std::size_t q = i; q < moved; ++q) b.values[q - b.start] += delta;
                if (moved > i) {
                    edge = b.base + b.values[moved - 1 - b.start];
                    i = moved;
                    continue;
                }
            }
            const int next = step(edge, widths[i]);
            int& value = b.values[i - b.start];
            if (i >= freshEnd) {
                delta = next - (b.base + value);
                // An old place summed to what it held: every later one holds its edge too.
                if (delta == 0) return;
            }
            value = next - b.base;
            edge = next;
            ++i;
        }
    }
}

}  // namespace sonivex
