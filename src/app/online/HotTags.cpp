/*
 * Fetches the raw tag block, cuts it into short texts and computes each tag's place, in functions
 * that share no state. The block is a plain string, so it can be fetched on one thread and parsed
 * later on another.
 */
#include "app/online/HotTags.h"

#include <array>

#include "app/online/RegexObject.h"
#include "app/online/SitePatterns.h"
#include "app/online/SoundSearch.h"
#include "app/online/WebRequest.h"
#include "base/TextUtils.h"

namespace sonivex {
namespace {

// The first tag of each column, with the column's frame and left edge.
struct Column {
    int first;
    int frame;
    int left;
};

constexpr std::array<Column, 6> kColumns{{{1, 0, 20}, {7, 0, 100}, {12, 1, 20}, {18, 1, 100}, {23, 2, 20}, {29, 2, 100}}};

}  // namespace

std::string hotTagIndexAddress() { return soundSiteBase() + "/yinxiao/"; }

std::string fetchHotTagsBlock() {
    WebRequestArgs args;
    args.url = hotTagIndexAddress();
    const std::string page = webRequest(args);
    if (!args.status.starts_with("2")) return {};
    return textBetweenMarkers(page, kHotTagBlockStart, kHotTagBlockEnd);
}

std::vector<std::string> hotTagTexts(std::string_view block) {
    RegexObject links;
    links.compile(kHotTagLinkPattern, block);
    std::vector<std::string> texts;
    for (int n = 1; n <= links.matchCount() && n <= kHotTagCount; ++n) {
        // The bold marks go before the cut, or they would use up some of the four characters.
        const std::string text = replaceTexts(links.submatch(n, 2), std::nullopt, 1, false, {{"<b>", ""}, {"</b>", ""}});
        texts.push_back(cutToFullWidth(text, 4));
    }
    return texts;
}

HotTagPlace hotTagPlace(int n) {
    const Column* column = &kColumns.front();
    for (const Column& each : kColumns) {
        // The last column that starts at or before n wins, so kColumns must stay sorted by first.
        if (n >= each.first) column = &each;
    }
    const int row = n - column->first;
    // Tag 20 falls in the column starting at 18: row 2, frame 1, left 100, top 60.
    return {column->frame, column->left, row == 0 ? 6 : row * 30};
}

}  // namespace sonivex
