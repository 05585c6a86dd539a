// One curl transfer with the options every transfer of the program shares: http and https
// only (redirects too), certificates checked on https, no signals, and the connect-to
// mapping of ConnectTo.h. Platform code only: the one place that makes curl handles.
#pragma once

#include "platform/net/CurlLibrary.h"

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

}  // namespace platform::net
