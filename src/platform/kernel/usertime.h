// The desktop's time of a user's action as a start hands it on in text.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// A desktop time of the user's action written in decimal digits, as a launcher's id ends with
// it ("_TIME<n>") and a later start's call carries it: 1 to 10 digits alone, a value of the
// desktop's 32-bit clock; 0 for anything else.
std::uint32_t userTimeFromDigits(std::string_view digits);

}  // namespace platform
