/*
 * Turns the stored tag block into link labels, and a click on one into a search. Slot n - 1 of
 * hotTagLinks takes text n and place n. The main frame and the hot-tag frames must exist before
 * buildHotTags runs, because it reads their handle and indices.
 */
#include "app/online/HotTagLinks.h"

#include "app/globals/AppGlobals.h"
#include "app/online/HotTags.h"
#include "app/frame/AppLook.h"
#include "app/online/SearchScreen.h"

namespace sonivex {

namespace {

constexpr int kTagWidth = 70;

}  // namespace

int buildHotTags() {
    AppGlobals& g = globals();
    const std::vector<std::string> texts = hotTagTexts(g.values.hotTagsBlock);
    const AppLook& look = appLook();
    int made = 0;
    for (int n = 1; n <= static_cast<int>(texts.size()); ++n) {
        const HotTagPlace place = hotTagPlace(n);
        LinkLabelCreateArgs link;
        link.host = g.mainFrame.getHwnd();
        link.parentIndex = g.hotTagFrames[static_cast<std::size_t>(place.frame)].getIndex();
        link.left = place.left;
        link.top = place.top;
        link.width = kTagWidth;
        link.caption = texts[static_cast<std::size_t>(n - 1)];
        link.hoverColor = look.skinColour;
        link.visitedColor = look.textColour;
        // A link that fails to be created is left out of the count, but the later tags keep their
        // slots and places.
        if (g.hotTagLinks[static_cast<std::size_t>(n - 1)].create(link) > 0) ++made;
    }
    return made;
}

void onHotTagClick(int elementIndex) {
    AppGlobals& g = globals();
    for (int k = 0; k < kHotTagCount; ++k) {
        LinkLabelElement& tag = g.hotTagLinks[static_cast<std::size_t>(k)];
        // The test for a positive index keeps a slot whose index is 0 from matching an
        // elementIndex of 0.
        if (tag.getIndex() > 0 && tag.getIndex() == elementIndex) {
            startSoundSearch(tag.caption(), 1);
            break;
        }
    }
    highlightPageButton(g.pageNumberButton(0));
}

}  // namespace sonivex
