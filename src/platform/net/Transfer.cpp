#include "platform/net/Transfer.h"

#include <optional>

#include "platform/net/CurlTransfer.h"
#include "platform/net/HttpClient.h"

namespace platform::net {

TransferReport runTransfer(const TransferRequest& request, const TransferEvents& events) {
    if (!ownClientCarries(request)) return carryOverCurl(request, events);
    std::optional<TransferRequest> handOver;
    TransferReport report = carryOverHttp(request, events, handOver);
    return handOver ? carryOverCurl(*handOver, events) : report;
}

}  // namespace platform::net
