// The hot search tags without their labels: the index page's tag block fetched (on a
// worker), the tag texts read from it, and where each of the 33 tags stands in the three
// hot-tag frames. Nothing here touches an element.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

inline constexpr int kHotTagCount = 33;

// The sound site's sound-effects index, which lists the hot tags.
std::string hotTagIndexAddress();

// The index page's tag block: the text between the first "<h3>热门推荐</h3>" and the next
// "yxsousuo"; empty when the request failed or a marker is missing. Blocks: run it on a
// worker.
std::string fetchHotTagsBlock();

// The tag texts of a block, at most kHotTagCount: each link's text without "<b>" and "</b>"
// (any case), cut to its first four characters.
std::vector<std::string> hotTagTexts(std::string_view block);

struct HotTagPlace {
    int frame;  // index into hotTagFrames
    int left;
    int top;
};

// Where tag n (1 to kHotTagCount) stands inside its frame: two columns a frame, six tags on
// the left and five on the right, 30 apart, the first of a column at 6.
HotTagPlace hotTagPlace(int n);

}  // namespace sonivex
