// Locale-aware text comparison for sorting (lstrcmpA under the Chinese (PRC) locale):
// the zh_CN collation, lower case before upper case for otherwise equal letters.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// < 0, 0 or > 0 as a sorts before, with or after b. Texts are GBK.
int compareTextsLocale(std::string_view gbkA, std::string_view gbkB);

// CharUpperA on GBK text: ASCII letters upper-cased, double-byte characters untouched.
std::string upperCaseGbk(std::string_view gbk);

}  // namespace platform
