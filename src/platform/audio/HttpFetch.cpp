#include "platform/audio/HttpFetch.h"

#include <cstdio>

#include "platform/net/Address.h"
#include "platform/net/CurlTransfer.h"

namespace platform::audio {
namespace {

namespace curl = net::curl;

struct Transfer {
    CURL* curl = nullptr;
    StreamBuffer* into = nullptr;
    std::int64_t received = 0;
    std::int64_t maxBytes = 0;
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<int>* percent = nullptr;
    bool tooLarge = false;
    bool sizeAnnounced = false;

    bool cancelled() const { return cancel->load() || into->abandoned(); }
};

size_t writeCallback(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->cancelled()) return 0;
    if (transfer->received + static_cast<std::int64_t>(bytes) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    if (!transfer->sizeAnnounced) {
        // The first body bytes come from the final answer (redirect bodies are not
        // written), so its length is the sound's.
        transfer->sizeAnnounced = true;
        curl_off_t length = -1;
        if (curl::getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
            transfer->into->setExpectedSize(static_cast<std::int64_t>(length));
        }
    }
    transfer->received += static_cast<std::int64_t>(bytes);
    transfer->into->append(data, bytes);
    return bytes;
}

int progressCallback(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (total > 0) {
        const curl_off_t share = now * 100 / total;
        transfer->percent->store(static_cast<int>(share > 99 ? 99 : share));
    }
    if (total > transfer->maxBytes) transfer->tooLarge = true;
    return (transfer->cancelled() || transfer->tooLarge) ? 1 : 0;
}

}  // namespace

std::optional<std::string> fetchAddress(const std::string& utf8Address, const AudioFetchLimits& limits,
                                        const std::atomic<bool>& cancel, std::atomic<int>& percent) {
    StreamBuffer body;
    if (!streamAddress(utf8Address, limits, cancel, percent, body)) return std::nullopt;
    return body.take();
}

bool streamAddress(const std::string& utf8Address, const AudioFetchLimits& limits, const std::atomic<bool>& cancel,
                   std::atomic<int>& percent, StreamBuffer& into) {
    net::CurlTransfer handle;
    CURL* curl = handle.handle();
    if (curl == nullptr) {
        into.finish(false);
        return false;
    }

    Transfer transfer;
    transfer.curl = curl;
    transfer.into = &into;
    transfer.maxBytes = limits.maxBytes;
    transfer.cancel = &cancel;
    transfer.percent = &percent;
    const std::string address = net::escapeAddress(utf8Address);
    const long stallSeconds = limits.stallTimeoutMs <= 0 ? 1 : (limits.stallTimeoutMs + 999) / 1000;

    curl::setopt(curl, CURLOPT_URL, address.c_str());
    curl::setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl::setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl::setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl::setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
    curl::setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeoutMs));
    curl::setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl::setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    // An announced length above the limit is refused before any of the body is played.
    curl::setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl::setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback);
    curl::setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl::setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl::setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl::setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // No content coding asked for: the announced length is then the length of the bytes
    // the decoder reads, which lets it play a sound that is still arriving.

    const CURLcode result = curl::perform(curl);
    const bool ok = result == CURLE_OK && !transfer.tooLarge && !transfer.cancelled();
    if (ok) percent.store(100);
    into.finish(ok);
    return ok;
}

}  // namespace platform::audio
