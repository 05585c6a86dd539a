// ByteBuffer under a script of operations. Input: operations separated by NUL bytes; each is
// an operation byte (1..13), a position byte and a count byte (both 0x80 for 0, so that they
// are never NUL) and the operation's bytes.
//
// After every operation the buffer must agree with itself: middle() is length() bytes long,
// single bytes read as middle() shows them, and whatever find() and findBackwards() report
// lies inside the content and holds the bytes looked for, in the buffer and in its copy.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzFields.h"
#include "base/ByteBuffer.h"
#include "platform/kernel/process.h"

namespace {

using sonivex::ByteBuffer;

void checkFound(const ByteBuffer& buffer, std::string_view needle, std::int32_t at, const char* what) {
    if (at == -1) return;
    fuzz::check(at >= 1 && static_cast<std::int64_t>(at) + static_cast<std::int64_t>(needle.size()) - 1 <= buffer.length(),
                what);
    if (!needle.empty())
        fuzz::check(buffer.middle(at, static_cast<std::int32_t>(needle.size())) == needle, what);
}

void checkConsistent(const ByteBuffer& buffer, std::string_view probe, std::int32_t position) {
    const std::string content = buffer.middle();
    fuzz::check(static_cast<std::int64_t>(content.size()) == buffer.length(), "middle() differs from length()");
    fuzz::check(buffer.length() <= buffer.capacity(), "length beyond the capacity");
    for (const std::int32_t at : {std::int32_t{1}, buffer.length(), position})
        if (at >= 1 && at <= buffer.length())
            fuzz::check(buffer.readValue(at) == static_cast<unsigned char>(content[at - 1]), "readValue differs from middle()");
    // A NUL byte too, which an operation's bytes cannot hold and fresh storage is full of.
    for (const std::string_view needle : {probe, std::string_view("\0", 1)}) {
        checkFound(buffer, needle, buffer.find(needle, position), "find() reported bytes outside the content");
        checkFound(buffer, needle, buffer.findBackwards(needle, position),
                   "findBackwards() reported bytes outside the content");
    }
}

void apply(std::unique_ptr<ByteBuffer>& buffer, std::string_view op) {
    const int code = op.empty() ? 0 : static_cast<unsigned char>(op[0]) % 16;
    const auto position = static_cast<std::int32_t>(fuzz::readLe(op, 1, 1)) - 0x80;
    const auto count = static_cast<std::int32_t>(fuzz::readLe(op, 2, 1)) - 0x80;
    const std::string_view bytes = op.size() > 3 ? op.substr(3) : std::string_view();
    const std::string before = buffer->middle();
    switch (code) {
    case 1: buffer->setContent(bytes); break;
    case 2: buffer->insert(position, bytes); break;
    case 3: buffer->remove(position, count); break;
    case 4: buffer->replaceRange(position, count, bytes); break;
    case 5: buffer->replaceAll(bytes.substr(0, bytes.size() / 2), bytes.substr(bytes.size() / 2), position); break;
    case 6: {
        std::unique_ptr<ByteBuffer> twin = buffer->copy();
        fuzz::check(twin->middle() == before, "a copy holds other bytes");
        buffer = std::move(twin);
        break;
    }
    case 7: buffer->clear(); break;
    case 8: buffer->reset(); break;
    case 9: buffer->setGrowthStep(count); break;
    case 10: buffer->reserve(static_cast<std::int32_t>(fuzz::readLe(op, 1, 2) % 8192)); break;
    case 11: buffer->setLength(position < 0 ? position : std::min(position, buffer->length())); break;
    case 12:
    case 13:
        // With the heap limited to count bytes (12) or without a limit (13), appending either
        // adds every byte or, when memory runs out, changes nothing.
        if (code == 12) platform::setHeapLimitForTesting(static_cast<std::size_t>(count < 1 ? 1 : count));
        buffer->appendBytes(bytes);
        platform::setHeapLimitForTesting(0);
        fuzz::check(buffer->middle() == before + std::string(bytes) || buffer->middle() == before,
                    "appendBytes lost or changed bytes");
        break;
    default: break;
    }
    checkConsistent(*buffer, bytes, position);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Fields fields(data, size);
    auto buffer = std::make_unique<ByteBuffer>();
    for (int step = 0; step < 256 && !fields.rest().empty(); ++step) apply(buffer, fields.next());
    return 0;
}
