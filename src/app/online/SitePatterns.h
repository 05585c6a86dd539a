// The patterns that read the sound site's pages. The site's markup is outside the
// program: these are the only places that know its shape.
#pragma once

#include <string_view>

namespace sonivex {

// One result of a result page: group 1 the sound file's address, 2 the player link, 3 the
// detail link, 4 the title. Six lines joined by CR LF, the last ending in a lone CR; the
// indentation is the site's and must match exactly (40 and 36 blanks).
inline constexpr std::string_view kResultPattern =
    "thumb=\"(.*?)\">\r\n"
    "                                        <a target=\"_blank\" href=\"(.*?)\" "
    "title=\"正在加载播放，请稍等片刻…\" class=\"audio-player\">\r\n"
    "                                        </a>\r\n"
    "                                    </p>\r\n"
    "                                    <p class=\"z\">\r\n"
    "                                        <a target=\"_blank\" href=\"(.*?)\" title=\"(.*?)\">\r";

// The pager's links: group 1 is the page number, or the number followed by the next-page
// link's class ("2\" class=\"nextpage").
inline constexpr std::string_view kPagerPattern = "&page=(.*?)\">";

// The hot-tag index: the block between these markers holds the links, each "</a>" followed
// by CR; group 1 is the address, 2 the tag text.
inline constexpr std::string_view kHotTagBlockStart = "<h3>热门推荐</h3>";
inline constexpr std::string_view kHotTagBlockEnd = "yxsousuo";
inline constexpr std::string_view kHotTagLinkPattern = "href=\"(.*?)\">(.*?)</a>\r";

// The character set a page declares in its head; group 1 is its name.
inline constexpr std::string_view kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";

}  // namespace sonivex
