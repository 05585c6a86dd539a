// The category titles of the sound store. A category's title is its name followed by its
// sound count in brackets, "默认音效(12)"; the same title is the caption of the category's
// group in `soundGroupList` and the text of its row in `categoryList` (group n is row n).
#pragma once

#include <string>
#include <string_view>

namespace sonivex {

// The title of a category made just now, before it holds a sound: the name and "(空)".
std::string newCategoryTitle(std::string_view name);
// The default category's title with its count.
std::string defaultCategoryTitle(int count);
// The title with the text between its first "(" and the first ")" after it replaced by
// the count; a title without such a pair comes back unchanged.
std::string titleWithCount(std::string_view title, int count);
// After sounds were added to or removed from the category shown on the board: writes the
// board's row count into the category's group caption and its row of the category list.
// Nothing for a category that is not in the store.
void renewCategoryCount(int category);

}  // namespace sonivex
