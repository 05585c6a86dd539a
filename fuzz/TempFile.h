// One scratch file per fuzz process, for the parsers that read only from files. It lives in
// the temporary folder under a name made by mkstemps and is removed when the process ends.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// The scratch file's path (UTF-8 and plain ASCII, so it is also a valid GBK path), holding
// the given bytes.
const std::string& scratchFile(std::string_view bytes, std::string_view suffix = ".bin");

}  // namespace fuzz
