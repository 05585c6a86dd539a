// The pictures and sounds the program ships, read from the "app" folder of its assets.
#pragma once

#include <string>
#include <string_view>

namespace sonivex {

// The bytes of assets/app/<file>; empty when the file is missing or unreadable, so that an
// element built from it simply shows no picture.
std::string appAssetBytes(std::string_view file);
// The UTF-8 path of assets/app/<file>.
std::string appAssetPath(std::string_view file);

}  // namespace sonivex
