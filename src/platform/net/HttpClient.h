// The program's own HTTP/1.1 client on plain sockets, the carrier of http:// transfers
// (Transfer.h says which it carries and why). Each request has a connection of its own,
// closed at the answer's end; nothing is kept between transfers (no connection, no
// cookie, no name cache). The answer is read by HttpResponseParser.
//
// Requests go out as curl sends them: the request line, Host (unless the caller gives
// one), Proxy-Authorization and Authorization (basic) when asked for, the caller's lines
// as given ("Name:" alone sends nothing, "Name;" an empty header), Content-Length when a
// body goes; through an HTTP proxy the request line names the whole address.
//
// Redirects (300, 301, 302, 303, 307, 308 with a Location) are followed while allowed,
// up to the request's limit: 303, and 301 and 302 after a POST, go on as a GET without the
// body; the others keep method and body. A redirect to another host, port or scheme drops
// the credentials and the caller's Authorization and Cookie lines. A redirect to https is
// not carried here but handed back, to go on through curl.
#pragma once

#include <optional>

#include "platform/net/TransferRequest.h"

namespace platform::net {

// Whether the own client carries the transfer: an http:// address, not limited to https,
// without a proxy or with an HTTP one.
bool ownClientCarries(const TransferRequest& request);

// Carries the transfer. When a redirect leads to an https:// address, it stops there and
// fills handOver with the request to go on with: its address, method and body, and the
// redirects and time it has left.
TransferReport carryOverHttp(const TransferRequest& request, const TransferEvents& events,
                             std::optional<TransferRequest>& handOver);

}  // namespace platform::net
