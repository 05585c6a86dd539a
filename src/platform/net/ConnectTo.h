// Where the program's host names connect to, as curl's connect-to entries
// ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT"). Empty (the default) connects every host
// by its own name. Tests map the outside sites' host names onto a local server this way:
// the request still names the site (Host header, address), only the connection goes
// elsewhere. Applies to every transfer started after the call; safe from any thread.
#pragma once

#include <string>
#include <vector>

namespace platform::net {

void setConnectTo(std::vector<std::string> entries);
std::vector<std::string> connectTo();

}  // namespace platform::net
