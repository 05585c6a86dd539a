// Where the program's host names connect to, as curl's connect-to entries
// ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT"). Empty (the default) connects every host
// by its own name. Tests map the outside sites' host names onto a local server this way:
// the request still names the site (Host header, address), only the connection goes
// elsewhere. Applies to every transfer started after the call; safe from any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::net {

void setConnectTo(std::vector<std::string> entries);
std::vector<std::string> connectTo();

// Where a connection to host:port goes: the first entry whose host (empty: any) and port
// (empty: any) match says where, an empty part of its target keeping the host's or port's
// own; host:port itself when none matches.
std::pair<std::string, int> mappedConnection(const std::string& host, int port);

}  // namespace platform::net

// ---- Trusted certificates ---------------------------------------------------------------
namespace platform::net {

// A PEM file of certificates trusted in place of the system's store on https (tests trust
// their own local server's certificate this way); the empty text, the default, goes back to
// the system's store. Certificates are checked either way. Applies to every transfer
// started after the call; safe from any thread.
void setTrustedCertificates(std::string pemFile);
std::string trustedCertificates();

}  // namespace platform::net
