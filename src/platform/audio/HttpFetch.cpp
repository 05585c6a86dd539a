#include "platform/audio/HttpFetch.h"

#include <algorithm>
#include <cstdio>

#include "platform/net/Address.h"
#include "platform/net/Transfer.h"

namespace platform::audio {

std::optional<std::string> fetchAddress(const std::string& utf8Address, const AudioFetchLimits& limits,
                                        const std::atomic<bool>& cancel, std::atomic<int>& percent) {
    StreamBuffer body;
    if (!streamAddress(utf8Address, limits, cancel, percent, body)) return std::nullopt;
    return body.take();
}

bool streamAddress(const std::string& utf8Address, const AudioFetchLimits& limits, const std::atomic<bool>& cancel,
                   std::atomic<int>& percent, StreamBuffer& into) {
    net::TransferRequest request;
    request.address = net::escapeAddress(utf8Address);
    // curl's own default, kept as the sound sites have always seen it.
    request.headers = {"Accept: */*"};
    request.maxRedirects = 5;
    request.failOnErrorStatus = true;
    request.connectTimeoutMs = limits.connectTimeoutMs;
    request.stallTimeoutMs = limits.stallTimeoutMs <= 0 ? 1000 : limits.stallTimeoutMs;
    request.totalTimeoutMs = limits.totalTimeoutMs;
    // An announced length above the limit is refused before any of the body is played.
    request.maxBodyBytes = limits.maxBytes;
    // No content coding asked for: the announced length is then the length of the bytes
    // the decoder reads, which lets it play a sound that is still arriving.

    std::int64_t received = 0;
    net::TransferEvents events;
    events.cancelled = [&] { return cancel.load() || into.abandoned(); };
    events.onBody = [&](const net::ResponseHead& head, std::string_view bytes) {
        if (received == 0 && head.contentLength >= 0) into.setExpectedSize(head.contentLength);
        received += static_cast<std::int64_t>(bytes.size());
        if (head.contentLength > 0)
            percent.store(static_cast<int>(std::min<std::int64_t>(received * 100 / head.contentLength, 99)));
        // Memory that runs out here ends the transfer (Transfer.h), and the sound ends
        // with what arrived.
        into.append(bytes.data(), bytes.size());
        return !events.cancelled();
    };
    const net::TransferEnd end = net::runTransfer(request, events).end;
    const bool ok = end == net::TransferEnd::Done && !events.cancelled();
    if (end == net::TransferEnd::OutOfMemory)
        std::fprintf(stderr, "sonivex: %s: no memory is left for the sound's bytes, it ends with those that came\n",
                     utf8Address.c_str());
    if (ok) percent.store(100);
    into.finish(ok);
    return ok;
}

}  // namespace platform::audio
