// The sound search without its screen: the query address, the page fetch on a worker with a
// generation per search (an abandoned search is let finish and its page dropped, never
// killed), the reading of a result page into titles, addresses and the page count, and the
// summary text. Only the main thread touches elements; these functions touch none.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace sonivex {

// The sound site: the host its sound files live on and the mirror host they are fetched
// from. Its search base is a start-up value (kSoundSiteBase, StartupConfig.h).
inline constexpr std::string_view kSoundFileHost = "file.sound-site.test";
inline constexpr std::string_view kSoundMirrorHost = "mirror.sound-site.test";
inline constexpr int kResultsPerPage = 24;

// The search base in use, startupConfig().soundSiteBase: kSoundSiteBase unless the start-up
// pointed the program at another site. Set only before any worker runs; the hot-tag index
// derives from it too.
const std::string& soundSiteBase();
void setSoundSiteBase(std::string base);

// The word as it enters the query: its first two characters.
std::string searchWordOf(std::string_view word);

// The query address of a page of a search; the word's GBK bytes are percent-encoded, so
// "&", "#", "%", "+" and blanks stay part of the word.
std::string searchAddress(std::string_view searchWord, int page);

struct FetchedPage {
    std::string text;    // the page as GBK text; empty when the fetch failed
    std::string status;  // the request's status text
    bool failed = true;  // no usable answer: no page, an error status, a broken body
};

// Fetches a page of a search; blocks, so it runs on a worker.
FetchedPage fetchSearchPage(std::string_view searchWord, int page);

struct SearchRow {
    std::string title;
    std::string address;  // on the mirror host when the site gave the file host
};

struct ParsedResults {
    std::vector<SearchRow> rows;
    // The page count as decimal text; nothing when the page tells none (no results).
    std::optional<std::string> pageCount;
};

// Reads a result page. The count is the page number before the first next-page link; a
// page without one (the last page, or a result of one page), or whose link before it names
// no page (a word), counts up to the highest page it names or is: a link that is no page
// number counts for none.
ParsedResults parseSearchPage(std::string_view page, int currentPage);

// The address with every occurrence of the file host (any case) replaced by the mirror host.
std::string mirrorAddress(std::string_view address);

// "恭喜你!共找到与★W★相关音效N个      共计P个分页      本次用时（T毫秒）", N = P x 24.
std::string searchSummary(std::string_view word, std::string_view pageCount, std::int64_t elapsedMs);

// Runs the fetches of searches on workers. Each start begins a new search and abandons the
// one before it: that worker runs on to its end and its page is dropped.
class SearchFetcher {
public:
    struct Ticket {
        std::uint64_t generation = 0;
        platform::Hthread thread{};
        std::shared_ptr<FetchedPage> page;
    };

    Ticket start(std::string searchWord, int page);
    // Waits, handling messages, until the search's worker has ended; its page, or nothing
    // when a later search has started meanwhile or a quit ended the wait.
    std::optional<FetchedPage> wait(const Ticket& ticket);
    // A search has started and its wait has not yet returned its page.
    bool running() const { return running_; }

private:
    std::uint64_t generation_ = 0;
    bool running_ = false;
};

}  // namespace sonivex
