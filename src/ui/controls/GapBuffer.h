// A sequence that keeps its free room as a gap at the place it was last edited, so that
// edits near one another (typing, deleting at a caret) move only what lies between them,
// never the tail. Positions and counts are those of the sequence without the gap; `Whole`
// is the contiguous type its pieces are handed out as (std::u16string, std::vector).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace sonivex {

template <class T, class Whole = std::vector<T>>
class GapBuffer {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    GapBuffer() = default;
    explicit GapBuffer(const Whole& whole) : store_(whole.begin(), whole.end()) {}
    GapBuffer& operator=(const Whole& whole) {
        store_.assign(whole.begin(), whole.end());
        gapStart_ = gapLength_ = 0;
        return *this;
    }

    std::size_t size() const { return store_.size() - gapLength_; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return store_[i < gapStart_ ? i : i + gapLength_]; }
    T& operator[](std::size_t i) { return store_[i < gapStart_ ? i : i + gapLength_]; }
    const T& back() const { return (*this)[size() - 1]; }

    void insert(std::size_t at, std::size_t count, const T& value) {
        if (count == 0) return;
        openGap(at, count);
        std::fill_n(store_.begin() + static_cast<std::ptrdiff_t>(gapStart_), count, value);
        gapStart_ += count;
        gapLength_ -= count;
    }
    void insert(std::size_t at, const Whole& values) { insertRange(at, values.begin(), values.size()); }
    void append(const Whole& values) { insert(size(), values); }
    void append(const GapBuffer& other) {
        const std::size_t n = other.size();
        if (n == 0) return;
        openGap(size(), n);
        other.copyTo(store_.begin() + static_cast<std::ptrdiff_t>(gapStart_), 0, n);
        gapStart_ += n;
        gapLength_ -= n;
    }
    void erase(std::size_t at, std::size_t count = npos) {
        at = std::min(at, size());
        count = std::min(count, size() - at);
        if (count == 0) return;
        moveGap(at);
        gapLength_ += count;
    }
    // Grows or shrinks at the end, new places taking the value; the same size moves nothing.
    void resize(std::size_t n, const T& value = T()) {
        if (n < size()) {
            erase(n);
        } else {
            insert(size(), n - size(), value);
        }
    }
    void assign(std::size_t n, const T& value) {
        store_.assign(n, value);
        gapStart_ = gapLength_ = 0;
    }

    // `count` places from `at` (as many as there are), contiguous.
    Whole slice(std::size_t at, std::size_t count = npos) const {
        at = std::min(at, size());
        count = std::min(count, size() - at);
        Whole out(count, T());
        copyTo(out.begin(), at, count);
        return out;
    }
    Whole whole() const { return slice(0); }
    void appendTo(Whole& out) const {
        const std::size_t at = out.size();
        out.resize(at + size());
        copyTo(out.begin() + static_cast<std::ptrdiff_t>(at), 0, size());
    }

private:
    // Copies places [at, at + count) to `out`, across the gap.
    template <class Out>
    void copyTo(Out out, std::size_t at, std::size_t count) const {
        const auto data = store_.begin();
        const std::size_t before = at < gapStart_ ? std::min(count, gapStart_ - at) : 0;
        out = std::copy_n(data + static_cast<std::ptrdiff_t>(at), before, out);
        std::copy_n(data + static_cast<std::ptrdiff_t>(at + before + gapLength_), count - before, out);
    }
    template <class In>
    void insertRange(std::size_t at, In from, std::size_t count) {
        if (count == 0) return;
        openGap(at, count);
        std::copy_n(from, count, store_.begin() + static_cast<std::ptrdiff_t>(gapStart_));
        gapStart_ += count;
        gapLength_ -= count;
    }
    // Moves the gap to `at` (held to the size), moving only the places between.
    void moveGap(std::size_t at) {
        at = std::min(at, size());
        const auto data = store_.begin();
        if (at < gapStart_) {
            std::move_backward(data + static_cast<std::ptrdiff_t>(at), data + static_cast<std::ptrdiff_t>(gapStart_),
                               data + static_cast<std::ptrdiff_t>(gapStart_ + gapLength_));
        } else if (at > gapStart_) {
            std::move(data + static_cast<std::ptrdiff_t>(gapStart_ + gapLength_),
                      data + static_cast<std::ptrdiff_t>(at + gapLength_), data + static_cast<std::ptrdiff_t>(gapStart_));
        }
        gapStart_ = at;
    }
    // The gap at `at`, with room for at least `count` places; a grown gap takes an eighth
    // of the size besides, so that typing reallocates rarely.
    void openGap(std::size_t at, std::size_t count) {
        moveGap(at);
        if (gapLength_ >= count) return;
        const std::size_t grow = count - gapLength_ + size() / 8 + 16;
        store_.insert(store_.begin() + static_cast<std::ptrdiff_t>(gapStart_ + gapLength_), grow, T());
        gapLength_ += grow;
    }

    std::vector<T> store_;  // the places, with the gap among them
    std::size_t gapStart_ = 0;
    std::size_t gapLength_ = 0;
};

}  // namespace sonivex
