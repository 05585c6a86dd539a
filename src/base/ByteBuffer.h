// A growable byte buffer with 1-based positions, spare capacity and a growth step, in
// which a file is assembled before it is written in one piece.
//
// Positions: 0 stands for 1 (for findBackwards: the length) and a negative position counts
// from the end (-1 is the last byte). A position that still lies before the first byte
// after that (below -length) is out of range: getters give 0, -1 or the empty text and
// changing operations return 0 and change nothing.
#pragma once

#include "base/HeapBlock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sonivex {

class ByteBuffer {
public:
    static constexpr std::int32_t kDefaultGrowthStep = 10240;

    ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer() = default;

    // A new buffer with its own copy of the content and the same capacity and step; nothing
    // when there is no memory for it.
    std::unique_ptr<ByteBuffer> copy() const;

    // Reads the whole file as the content; 0 (content unchanged) when it cannot be opened
    // or its length read.
    int loadFile(std::string_view path);
    // Writes the content as the file, replacing it as a whole; 1 or 0.
    int saveFile(std::string_view path) const;

    std::int32_t length() const { return length_; }
    std::int32_t capacity() const { return capacity_; }
    std::int32_t growthStep() const { return growthStep_; }

    // count bytes from position; count <= 0 means up to the end; no arguments: everything.
    std::string middle(std::int32_t position = 0, std::int32_t count = 0) const;
    // The operations that add bytes return 1, or 0 with the content unchanged when the
    // room for the bytes cannot be allocated.
    int setContent(std::string_view bytes);
    void clear();
    // Drops the storage: length and capacity 0, the growth step kept.
    void reset();
    int appendBytes(std::string_view bytes);
    int appendText(std::string_view text);
    int insert(std::int32_t position, std::string_view bytes);
    // 0 when the position is beyond the content or the count is negative; a count reaching
    // beyond the end is cut there.
    int remove(std::int32_t position, std::int32_t count);
    int readValue(std::int32_t position) const;
    std::int32_t find(std::string_view bytes, std::int32_t start = 0) const;
    std::int32_t findBackwards(std::string_view bytes, std::int32_t start = 0) const;
    int replaceRange(std::int32_t position, std::int32_t count, std::string_view bytes);
    // 1 when the content holds the result (also when nothing was found), 0 when memory ran out.
    int replaceAll(std::string_view findBytes, std::string_view replacement, std::int32_t start = 0,
                   std::optional<std::int32_t> count = std::nullopt);
    int setGrowthStep(std::int32_t n);
    // Makes room for need bytes (need + growth step when it grows); returns the capacity,
    // which stays below need when memory ran out.
    std::int32_t reserve(std::int32_t need);
    // Sets the length within the capacity; a length outside 0..capacity is refused.
    void setLength(std::int32_t n);

private:
    friend void initByteBuffer(ByteBuffer& buffer);

    // A position counted from 1, as the program's texts count, as an index, or 0 when out of range.
    std::int32_t resolve(std::int32_t position) const;
    bool growTo(std::int64_t need);

    HeapBlock block_;
    std::int32_t length_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t growthStep_ = kDefaultGrowthStep;
};

// Start values of every ByteBuffer: capacity and growth step 10,240 and a zeroed block.
// When the block cannot be allocated the buffer starts with no room (capacity 0) instead of
// writing its length into the shared empty array; the next append allocates again.
void initByteBuffer(ByteBuffer& buffer);

}  // namespace sonivex
