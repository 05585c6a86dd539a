/*
 * Forms the maker's addresses from the start-up configuration and passes addresses on to the
 * desktop.
 */
#include "app/screens/WebAddresses.h"

#include "app/screens/MainStartup.h"
#include "platform/shell/launch.h"

namespace sonivex {

void openWebAddress(const std::string& address) {
    platform::openAddress(platform::isWebAddress(address) ? address : "http://" + address);
}

// With the scheme already in front, openWebAddress passes this address on unchanged.
std::string makerSiteAddress() { return "https://" + startupConfig().makerSiteUrl; }

std::string feedbackAddress() {
    return "https://chat.sonivex.example/msgrd?v=3&uin=" + startupConfig().makerContact + "&site=qq&menu=yes";
}

}  // namespace sonivex
