// Fetches a sound by http or https address into memory, for the decoder to read while it
// arrives.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/AudioTypes.h"
#include "platform/audio/StreamBuffer.h"
#include "platform/net/Address.h"

namespace platform::audio {

using net::isWebAddress;

// Trace kind of a fetch: while tracing records, the address (GBK) is recorded and
// nothing is fetched, so the sound ends without playing.
inline constexpr std::string_view kTraceFetch = "audio-fetch";

// The whole body of a successful (2xx, after redirects) answer; nothing on a refused
// connection, an error status, a time-out, a certificate that does not check out, a body
// above the size limit, or when cancel becomes true. percent follows the download (0-100,
// 100 at the end).
std::optional<std::string> fetchAddress(const std::string& utf8Address, const AudioFetchLimits& limits,
                                        const std::atomic<bool>& cancel, std::atomic<int>& percent);

// The same fetch, appending the body into a stream buffer as it arrives and finishing it
// (ok or failed) at the end; also ends when the buffer's reader abandons it, and, failed,
// when no memory for the bytes is left (said on the standard error). Returns whether the
// whole body arrived.
bool streamAddress(const std::string& utf8Address, const AudioFetchLimits& limits, const std::atomic<bool>& cancel,
                   std::atomic<int>& percent, StreamBuffer& into);

using net::escapeAddress;

}  // namespace platform::audio
