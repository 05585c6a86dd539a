#include "app/online/SoundSearch.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <utility>

#include "app/online/RegexObject.h"
#include "app/online/SitePatterns.h"
#include "app/online/WebRequest.h"
#include "app/settings/StartupConfig.h"
#include "base/TextUtils.h"
#include "base/Threads.h"

namespace sonivex {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

std::string percentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits as a number, one beyond any page count cut to the largest int rather than
// overflowing.
int cappedNumber(std::string_view digits) {
    int number = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec != std::errc())
        number = std::numeric_limits<int>::max();
    return number;
}

// A pager link's page as a number: digits, blanks around them allowed; nothing for a link
// that names no page (a word the site put there, 0).
std::optional<int> pageNumber(std::string_view link) {
    while (!link.empty() && isBlank(link.front())) link.remove_prefix(1);
    while (!link.empty() && isBlank(link.back())) link.remove_suffix(1);
    if (link.empty() || !std::all_of(link.begin(), link.end(), isDigit)) return std::nullopt;
    const int number = cappedNumber(link);
    return number > 0 ? std::optional<int>(number) : std::nullopt;
}

// The page the next-page link leads to: the digits its address starts with (the rest of the
// match is the link's attributes), 0 where there are none. Cut as pageNumber cuts: read with
// atoi, a page past 2^32 wrapped round to a small count.
int nextPageNumber(std::string_view link) {
    while (!link.empty() && isBlank(link.front())) link.remove_prefix(1);
    const std::size_t digits = std::find_if_not(link.begin(), link.end(), isDigit) - link.begin();
    return digits == 0 ? 0 : cappedNumber(link.substr(0, digits));
}

// The page count of a page whose pager gives no number before a next-page link: the
// highest page the pager links to, or the page itself when that is higher (the last page
// is no link). A link that names no page counts for none.
std::string highestPage(const RegexObject& pager, int currentPage) {
    int highest = currentPage;
    for (int n = 1; n <= pager.matchCount(); ++n)
        if (const std::optional<int> number = pageNumber(pager.submatch(n, 1))) highest = std::max(highest, *number);
    return std::to_string(highest);
}

}  // namespace

const std::string& soundSiteBase() { return startupConfig().soundSiteBase; }
void setSoundSiteBase(std::string base) { startupConfig().soundSiteBase = std::move(base); }

std::string searchWordOf(std::string_view word) { return cutToFullWidth(word, 2); }

std::string searchAddress(std::string_view searchWord, int page) {
    return soundSiteBase() + "/query.aspx?keyword=" + percentEncode(searchWord) +
           "&issale=&classID=14&page=" + std::to_string(page);
}

FetchedPage fetchSearchPage(std::string_view searchWord, int page) {
    WebRequestArgs args;
    args.url = searchAddress(searchWord, page);
    FetchedPage fetched;
    fetched.text = webRequest(args);
    fetched.status = args.status;
    // Only a whole answer of the 2xx kind is a page; an error page or a page cut short is
    // a failed search, not a search without results.
    fetched.failed = !args.status.starts_with("2") || args.responseHeaders.empty();
    if (fetched.failed) fetched.text.clear();
    return fetched;
}

std::string mirrorAddress(std::string_view address) {
    return replaceTexts(address, std::nullopt, 1, false,
                        {{std::string(kSoundFileHost), std::string(kSoundMirrorHost)}});
}

ParsedResults parseSearchPage(std::string_view page, int currentPage) {
    ParsedResults parsed;
    RegexObject results;
    results.compile(kResultPattern, page);
    if (results.matchCount() == 0) return parsed;
    for (int n = 1; n <= results.matchCount(); ++n) {
        parsed.rows.push_back({results.submatch(n, 4), mirrorAddress(results.submatch(n, 1))});
    }
    RegexObject pager;
    pager.compile(kPagerPattern, page);
    for (int m = 1; m <= pager.matchCount(); ++m) {
        const std::string link = pager.submatch(m, 1);
        if (link.find("nextpage") == std::string::npos) continue;
        const std::optional<int> before = m > 1 ? pageNumber(pager.submatch(m - 1, 1)) : std::nullopt;
        if (before) {
            parsed.pageCount = std::to_string(*before);
            return parsed;
        }
        // A pager that starts with its next-page link, or whose link before it names no page
        // (a word), has no count to read there: the page the next-page link leads to is
        // there, and so is every page the pager links to.
        parsed.pageCount = highestPage(pager, std::max(currentPage, nextPageNumber(link)));
        return parsed;
    }
    parsed.pageCount = highestPage(pager, currentPage);
    return parsed;
}

std::string searchSummary(std::string_view word, std::string_view pageCount, std::int64_t elapsedMs) {
    const std::int64_t results = std::atoll(std::string(pageCount).c_str()) * kResultsPerPage;
    return "恭喜你!共找到与★" + std::string(word) + "★相关音效" + std::to_string(results) + "个      共计" +
           std::string(pageCount) + "个分页      本次用时（" + std::to_string(elapsedMs) + "毫秒）";
}

SearchFetcher::Ticket SearchFetcher::start(std::string searchWord, int page) {
    Ticket ticket;
    ticket.generation = ++generation_;
    ticket.page = std::make_shared<FetchedPage>();
    running_ = true;
    std::shared_ptr<FetchedPage> slot = ticket.page;
    ticket.thread = startThread(
        [slot, word = std::move(searchWord), page](std::intptr_t) -> std::intptr_t {
            *slot = fetchSearchPage(word, page);
            return 0;
        },
        0);
    return ticket;
}

std::optional<FetchedPage> SearchFetcher::wait(const Ticket& ticket) {
    // A quit cuts the wait short while the worker may still be writing its page: the
    // search is dropped, as the window it would fill is going.
    if (ticket.thread != platform::Hthread{} && !waitThreadPumping(ticket.thread)) return std::nullopt;
    if (ticket.generation != generation_) return std::nullopt;
    running_ = false;
    if (ticket.thread == platform::Hthread{}) return FetchedPage{};  // no worker: a failed fetch
    return *ticket.page;
}

}  // namespace sonivex
