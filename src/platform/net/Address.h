// Web addresses as the platform hands them to curl.
#pragma once

#include <string>
#include <string_view>

namespace platform::net {

// Does the text start with "http://" or "https://" (any case)?
bool isWebAddress(std::string_view text);

// An address as curl takes it: bytes outside printable ASCII and spaces percent-encoded.
std::string escapeAddress(std::string_view utf8Address);

}  // namespace platform::net
