/*
 * Reads a decimal time in a 64-bit sum, which ten digits cannot overflow, so 4294967296 is noticed
 * as too large and gives 0.
 */
#include "platform/kernel/usertime.h"

namespace platform {

std::uint32_t userTimeFromDigits(std::string_view digits) {
    std::uint64_t time = 0;
    if (digits.empty() || digits.size() > 10) return 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return 0;
        time = time * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return time <= UINT32_MAX ? static_cast<std::uint32_t>(time) : 0;
}

}  // namespace platform
