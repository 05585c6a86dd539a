// A category's title: its name followed by its sound count between "(" and ")" ("(空)"
// while it is new and empty). The count is renewed whenever sounds join or leave.
#pragma once

#include <string>
#include <string_view>

namespace sonivex {

// The title with the text between its first "(" and the first ")" after it replaced by
// the count: "默认音效(12)" gives "默认音效(13)", "铃声(空)" gives "铃声(1)". A title
// without such a pair comes back unchanged.
std::string withCategoryCount(std::string_view title, int count);

}  // namespace sonivex
