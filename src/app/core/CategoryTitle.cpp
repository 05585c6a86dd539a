/*
 * Rebuilds a title from the text through its first "(", the new number and the rest from ")" on; a
 * count of 0 is written as "0".
 */
#include "app/core/CategoryTitle.h"

namespace sonivex {

std::string withCategoryCount(std::string_view title, int count) {
    const std::size_t open = title.find('(');
    if (open == std::string_view::npos) return std::string(title);
    const std::size_t close = title.find(')', open + 1);
    if (close == std::string_view::npos) return std::string(title);
    std::string renewed(title.substr(0, open + 1));
    renewed += std::to_string(count);
    renewed += title.substr(close);
    return renewed;
}

}  // namespace sonivex
