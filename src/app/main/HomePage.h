// The home page of the main window and what the left strip and the top bar carry: the
// logo and the links button, the search box, the search animation, the hot-tag frames,
// the footer and the navigation buttons.
#pragma once

namespace sonivex {

void buildLeftStripItems();        // logo and links button
void buildSearchBox();             // search box look, box and button
void buildHomePageAndNavigation();  // search animation, hot-tag frames, footer, navigation

}  // namespace sonivex
