#include "platform/net/Transfer.h"

#include <new>
#include <optional>

#include "platform/net/CurlTransfer.h"
#include "platform/net/HttpClient.h"

namespace platform::net {

TransferReport runTransfer(const TransferRequest& request, const TransferEvents& events) {
    if (!ownClientCarries(request)) return carryOverCurl(request, events);
    std::optional<TransferRequest> handOver;
    TransferReport report;
    // The own client is C++ throughout: memory that runs out in it or in a callback ends
    // the transfer here as libcurl's does (CurlTransfer.cpp), the connection closed on the way.
    try {
        report = carryOverHttp(request, events, handOver);
    } catch (const std::bad_alloc&) {
        report.end = TransferEnd::OutOfMemory;
        report.error = kOutOfMemoryError;
        return report;
    }
    return handOver ? carryOverCurl(*handOver, events) : report;
}

}  // namespace platform::net
