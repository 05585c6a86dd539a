// The hot search tags on the home page: the links built once at start-up from the site's
// index block, and a click on one that searches its text. Main thread only.
#pragma once

#include <string>

namespace sonivex {

// Creates a link in its hot-tag frame for each tag text of globals().values.hotTagsBlock,
// at most kHotTagCount (HotTags.h), with no address: a click searches, it opens nothing.
// The number of links made; a block without tags makes none.
int buildHotTags();

// The left-button handler of the tag links: the tag with that element index searches its
// caption on page 1 (the search keeps two characters), then page button "1" is marked. An
// index that names no tag searches nothing, but the mark is still set.
void onHotTagClick(int elementIndex);

}  // namespace sonivex
