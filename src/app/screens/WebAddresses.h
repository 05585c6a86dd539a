// The maker's addresses that the program hands to the desktop's browser, and the one way
// it hands them over.
#pragma once

#include <string>

namespace sonivex {

// Opens the address in the browser. The maker's host names are kept without a scheme, so
// an address that is no http or https address gets "http://" in front: the browser is
// only ever handed web addresses.
void openWebAddress(const std::string& address);

// The maker's home page, as the footer's maker link and the main menu open it.
std::string makerSiteAddress();
// The chat link to the maker's contact, as the feedback button and the main menu open it.
std::string feedbackAddress();

}  // namespace sonivex
