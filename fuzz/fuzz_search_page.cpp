// Pages of the sound site and the patterns run over them: a pattern (GBK), NUL, then the
// page. Beyond "no crash": every match and group is the subject's own text at the position
// reported, its UTF-16 start lies at or before its byte position, matches come in order, and
// the result rows of a page are texts of that page.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFields.h"
#include "app/online/RegexObject.h"
#include "app/online/SitePatterns.h"
#include "app/online/SoundSearch.h"

namespace {

void checkMatches(const sonivex::RegexObject& regex, std::string_view subject) {
    int previous = -1;
    for (int n = 1; n <= regex.matchCount(); ++n) {
        int position = 0;
        const std::string text = regex.matchText(n, &position);
        fuzz::check(position >= 0 && static_cast<std::size_t>(position) + text.size() <= subject.size(),
                    "a match lies outside its subject");
        fuzz::check(subject.substr(static_cast<std::size_t>(position), text.size()) == text,
                    "a match's text is not the subject's text at its position");
        fuzz::check(position >= previous, "matches out of order");
        fuzz::check(regex.firstIndex(n) >= 0 && regex.firstIndex(n) <= position,
                    "a UTF-16 start lies after the byte position");
        previous = position;
        for (int m = 1; m <= regex.submatchCount(); ++m) {
            int groupPosition = 0;
            const std::string group = regex.submatch(n, m, &groupPosition);
            if (groupPosition == -2) {
                fuzz::check(group.empty(), "a group that took no part has a text");
                continue;
            }
            fuzz::check(subject.substr(static_cast<std::size_t>(groupPosition), group.size()) == group,
                        "a group's text is not the subject's text at its position");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Fields fields(data, size);
    const std::string_view pattern = fields.next();
    const std::string_view page = fields.rest();
    for (const std::string_view each : {pattern, sonivex::kResultPattern, sonivex::kPagerPattern,
                                        sonivex::kHotTagLinkPattern, sonivex::kCharsetPattern}) {
        sonivex::RegexObject regex;
        if (regex.compile(each, page)) checkMatches(regex, page);
        (void)regex.replace("[$1$&$`]");
    }
    const sonivex::ParsedResults parsed = sonivex::parseSearchPage(page, 1);
    for (const sonivex::SearchRow& row : parsed.rows) {
        fuzz::check(page.find(row.title) != std::string_view::npos, "a title that is not on the page");
    }
    return 0;
}
