/*
 * Keeps a run of bytes in one HeapBlock, which is swapped for a larger one when room runs out.
 * Positions from callers are normalised by resolve; operations that add bytes secure room with
 * growTo and finish in setLength, which keeps length_ and the block's count word equal. That
 * pairing matters because searches and middle read through the count word while bounds checks use
 * length_. replaceRange and replaceAll edit a string copy and store it with setContent, so a
 * failed allocation leaves the old bytes in place.
 */
#include "base/ByteBuffer.h"

#include "platform/kernel/filehandle.h"
#include "platform/kernel/files.h"

#include <cstring>
#include <limits>

namespace sonivex {

namespace {

constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

std::int32_t toInt32(std::size_t n) {
    return n > static_cast<std::size_t>(kMaxLength) ? -1 : static_cast<std::int32_t>(n);
}

}  // namespace

void initByteBuffer(ByteBuffer& buffer) {
    buffer.growthStep_ = ByteBuffer::kDefaultGrowthStep;
    buffer.block_ = allocHeapBlock(ByteBuffer::kDefaultGrowthStep);
    // Without a block the buffer has no room at all; the shared empty array is not written.
    buffer.capacity_ = buffer.block_.isSharedEmpty() ? 0 : ByteBuffer::kDefaultGrowthStep;
    if (buffer.length_ > buffer.capacity_) buffer.length_ = 0;
    // allocHeapBlock leaves the count word at the full 10240, so it is lowered here; otherwise a
    // new buffer would appear to hold 10240 zero bytes.
    buffer.block_.setCount(buffer.length_);
}

ByteBuffer::ByteBuffer() { initByteBuffer(*this); }

std::unique_ptr<ByteBuffer> ByteBuffer::copy() const {
    auto twin = std::make_unique<ByteBuffer>();
    twin->growthStep_ = growthStep_;
    twin->block_ = allocHeapBlock(capacity_);
    // A capacity of 0, as after reset, also yields the shared empty block, so that result is a
    // failure only for a larger capacity.
    if (twin->block_.isSharedEmpty() && capacity_ > 0) return nullptr;  // no memory for the copy
    twin->capacity_ = capacity_;
    twin->length_ = length_;
    if (length_ > 0) std::memcpy(twin->block_.data(), block_.data(), static_cast<std::size_t>(length_));
    // A new block's count word holds its size; the copy's must hold the length, or the spare
    // bytes would be searched and handed out as content.
    twin->block_.setCount(length_);
    return twin;
}

int ByteBuffer::loadFile(std::string_view path) {
    using namespace platform;
    auto file = File::open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (!file) return 0;
    const auto size = file->size();
    if (!size || *size > kMaxLength) return 0;
    const auto bytes = file->read(static_cast<std::size_t>(*size));
    file->close();
    return bytes ? setContent(*bytes) : 0;
}

int ByteBuffer::saveFile(std::string_view path) const {
    return platform::writeWholeFile(path, middle()) ? 1 : 0;
}

std::int32_t ByteBuffer::resolve(std::int32_t position) const {
    std::int64_t p = position;
    if (p == 0) p = 1;
    // With length 10, -1 becomes 10, -10 becomes 1 and -11 becomes 0, which callers treat as out
    // of range. The 64-bit sum keeps the arithmetic from overflowing.
    if (p < 0) p = static_cast<std::int64_t>(length_) + p + 1;
    return p < 1 ? 0 : static_cast<std::int32_t>(p > kMaxLength ? kMaxLength : p);
}

std::string ByteBuffer::middle(std::int32_t position, std::int32_t count) const {
    const std::int32_t p = resolve(position);
    if (p == 0 || p > length_) return {};
    const std::int32_t available = length_ - p + 1;
    const std::int32_t n = (count <= 0 || count > available) ? available : count;
    return std::string(block_.bytes().substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(n)));
}

int ByteBuffer::setContent(std::string_view bytes) {
    const std::int32_t n = toInt32(bytes.size());
    // reserve reports the capacity, not success, so a value below n is the only sign that growth
    // failed.
    if (n < 0 || reserve(n) < n) return 0;
    if (n > 0) std::memcpy(block_.data(), bytes.data(), bytes.size());
    setLength(n);
    return 1;
}

void ByteBuffer::clear() { setLength(0); }

void ByteBuffer::reset() {
    block_ = HeapBlock();
    length_ = 0;
    capacity_ = 0;
}

int ByteBuffer::appendBytes(std::string_view bytes) {
    if (bytes.empty()) return 1;
    const std::int64_t need = static_cast<std::int64_t>(length_) + static_cast<std::int64_t>(bytes.size());
    if (!growTo(need)) return 0;
    std::memcpy(block_.data() + length_, bytes.data(), bytes.size());
    setLength(static_cast<std::int32_t>(need));
    return 1;
}

int ByteBuffer::appendText(std::string_view text) { return appendBytes(text); }

int ByteBuffer::insert(std::int32_t position, std::string_view bytes) {
    const std::int32_t p = resolve(position);
    if (p == 0 || p > length_ + 1) return 0;
    if (bytes.empty()) return 1;
    const std::int64_t need = static_cast<std::int64_t>(length_) + static_cast<std::int64_t>(bytes.size());
    if (!growTo(need)) return 0;
    // Taken only after growTo, which may replace the block and leave earlier pointers dangling.
    std::uint8_t* at = block_.data() + (p - 1);
    std::memmove(at + bytes.size(), at, static_cast<std::size_t>(length_ - p + 1));
    std::memcpy(at, bytes.data(), bytes.size());
    setLength(static_cast<std::int32_t>(need));
    return 1;
}

int ByteBuffer::remove(std::int32_t position, std::int32_t count) {
    const std::int32_t p = resolve(position);
    if (p == 0 || p > length_ || count < 0) return 0;
    // Comparing with the bytes that remain avoids adding p and count, which could overflow for a
    // huge count. A count of 0 succeeds without change.
    const std::int32_t n = count > length_ - p + 1 ? length_ - p + 1 : count;
    std::uint8_t* at = block_.data() + (p - 1);
    std::memmove(at, at + n, static_cast<std::size_t>(length_ - (p - 1) - n));
    setLength(length_ - n);
    return 1;
}

int ByteBuffer::readValue(std::int32_t position) const {
    const std::int32_t p = resolve(position);
    if (p == 0 || p > length_) return 0;
    return block_.data()[p - 1];
}

std::int32_t ByteBuffer::find(std::string_view bytes, std::int32_t start) const {
    const std::int32_t p = resolve(start);
    if (p == 0 || p > length_ + 1) return -1;
    // string_view counts from 0, hence p - 1 going in and + 1 coming out: in "abcabc", searching
    // "abc" from 2 gives 4.
    const auto at = block_.bytes().find(bytes, static_cast<std::size_t>(p - 1));
    return at == std::string_view::npos ? -1 : static_cast<std::int32_t>(at + 1);
}

std::int32_t ByteBuffer::findBackwards(std::string_view bytes, std::int32_t start) const {
    std::int32_t p = start == 0 ? length_ : resolve(start);
    if (p > length_) p = length_;
    if (p < 1) return -1;
    // rfind limits where a match starts, not where it ends: in "abcabc", a start of 4 still finds
    // the "abc" at 4 to 6.
    const auto at = block_.bytes().rfind(bytes, static_cast<std::size_t>(p - 1));
    return at == std::string_view::npos ? -1 : static_cast<std::int32_t>(at + 1);
}

int ByteBuffer::replaceRange(std::int32_t position, std::int32_t count, std::string_view bytes) {
    const std::int32_t p = resolve(position);
    // Unlike remove, a count that reaches past the end is refused, not cut.
    if (p == 0 || count < 0 || p > length_ || static_cast<std::int64_t>(p) + count > length_ + 1) return 0;
    std::string content = middle();
    content.replace(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(count), bytes);
    return setContent(content);
}

int ByteBuffer::replaceAll(std::string_view findBytes, std::string_view replacement, std::int32_t start,
                           std::optional<std::int32_t> count) {
    const std::int32_t p = resolve(start);
    if (findBytes.empty() || p == 0 || p > length_) return 1;
    std::string content = middle();
    std::size_t at = static_cast<std::size_t>(p - 1);
    std::int32_t done = 0;
    while ((!count || done < *count) && (at = content.find(findBytes, at)) != std::string::npos) {
        content.replace(at, findBytes.size(), replacement);
        // Steps over the bytes just put in, so replacing "a" with "aa" ends instead of matching
        // its own output.
        at += replacement.size();
        ++done;
    }
    return done > 0 ? setContent(content) : 1;
}

int ByteBuffer::setGrowthStep(std::int32_t n) {
    if (n < 2) return 0;
    growthStep_ = n;
    return 1;
}

std::int32_t ByteBuffer::reserve(std::int32_t need) {
    growTo(need);
    return capacity_;
}

bool ByteBuffer::growTo(std::int64_t need) {
    if (need <= capacity_) return true;
    if (need > kMaxLength) return false;
    // The step is spare room: a need of 12000 with step 10240 allocates 22240, so small appends
    // that follow fit without another allocation.
    std::int64_t size = need + growthStep_;
    if (size > kMaxLength) size = kMaxLength;
    HeapBlock grown = allocHeapBlock(static_cast<std::int32_t>(size));
    if (grown.isSharedEmpty()) return false;  // out of memory: the old block stays as it was
    if (length_ > 0) std::memcpy(grown.data(), block_.data(), static_cast<std::size_t>(length_));
    // The old block is given up only here, after its bytes are copied. The new one's count word
    // holds its full size until setCount brings it back to length_.
    block_ = std::move(grown);
    capacity_ = static_cast<std::int32_t>(size);
    block_.setCount(length_);
    return true;
}

void ByteBuffer::setLength(std::int32_t n) {
    if (n < 0 || n > capacity_) return;
    // The shared empty block refuses a count, but length 0 is still accepted so that clear works
    // after reset. Raising the length exposes whatever bytes already lie in the block.
    if (!block_.setCount(n) && n > 0) return;
    length_ = n;
}

}  // namespace sonivex
