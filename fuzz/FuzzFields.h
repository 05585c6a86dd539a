// Splits a fuzz input into fields at NUL bytes. The entry points take their names, texts and
// options this way, so that a corpus file can be written by hand with printf and a fuzzer
// that changes one field leaves the others where they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fuzz {

class Fields {
public:
    Fields(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    // The next field without its NUL; the empty text once the input is used up.
    std::string_view next() {
        const auto end = rest_.find('\0');
        const std::string_view field = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return field;
    }
    // The first byte of the next field (0 when there is none); the field is taken.
    unsigned char flags() {
        const std::string_view field = next();
        return field.empty() ? 0 : static_cast<unsigned char>(field.front());
    }
    // Everything not taken yet, NUL bytes included.
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// A little-endian integer from up to eight bytes at the given offset (missing bytes are 0).
inline std::uint64_t readLe(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i)
        value |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// Stops the run with a message naming the broken promise; the sanitizers and AFL++ take an
// abort as a crash, and the replay's output shows the input it came from.
[[noreturn]] void fail(const char* what);

inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

}  // namespace fuzz
