// The transfers libcurl carries (Transfer.h says which): one curl handle per transfer
// with the options every transfer shares (http and https only, redirects too,
// certificates checked on https, no signals, the connect-to mapping of ConnectTo.h), and
// the request's own. Platform code only: the one place that makes curl handles.
#pragma once

#include "platform/net/CurlLibrary.h"
#include "platform/net/TransferRequest.h"

namespace platform::net {

class CurlTransfer {
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // nullptr when curl could not make a handle or could not be loaded.
    CURL* handle() const { return curl_; }

private:
    CURL* curl_ = nullptr;
    curl_slist* connectTo_ = nullptr;
};

// Carries the transfer through curl, loading it at the first call.
TransferReport carryOverCurl(const TransferRequest& request, const TransferEvents& events);

}  // namespace platform::net
