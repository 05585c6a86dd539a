// One HTTP transfer from start to end, the face under every request, download and network
// sound of the program (HttpRequest, FileDownload, the player's fetch). The address's
// scheme picks what carries it, so callers choose nothing:
//  - an http:// address goes through the program's own HTTP/1.1 client on plain sockets
//    (HttpClient.h): a start, and a whole session on an http:// site, never load libcurl,
//    which brings TLS, Kerberos, LDAP, SSH and some twenty more libraries with it (about
//    8 MB resident, and libcrypto cannot be unloaded once initialised);
//  - an https:// address, a proxy the own client does not speak (socks...), and a
//    transfer limited to https go through libcurl (CurlTransfer.h), loaded at first use;
//  - an http:// transfer redirected to an https:// address is handed over to libcurl at
//    the redirect, with the method, the redirects and the time it has left.
// Both carry the same request the same way: the caller's header lines after Host and
// nothing of their own besides Content-Length (no Accept, no Expect, no content coding
// asked for), basic credentials, http and https only (redirects too), the same redirect
// rules, time-outs and ends, and the connect-to mapping of ConnectTo.h.
#pragma once

#include "platform/net/TransferRequest.h"

namespace platform::net {

TransferReport runTransfer(const TransferRequest& request, const TransferEvents& events);

}  // namespace platform::net
