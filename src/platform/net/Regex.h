// Regular expressions over program text (GBK) on PCRE2, with the dialect the program's
// patterns are written in: "." matches a carriage return but not a line feed, "^" and
// "$" stop at line feeds in multi-line mode, "\w" is ASCII only, lazy quantifiers, groups
// numbered from 1.
//
// The GBK subject is converted to UTF-8 once for matching, so a pattern's Chinese text
// matches whole characters and never a trail byte followed by a lead byte. Results come
// back as byte ranges of the GBK subject (texts are slices of it, never re-encoded), and
// a match's start is also given in UTF-16 units, the index other regular-expression
// objects report.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

struct RegexOptions {
    bool ignoreCase = true;
    bool multiline = true;
    bool global = true;
};

// One group's range in the GBK subject; absent when the group took no part in the match.
struct GroupSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool matched = false;
};

struct RegexMatch {
    std::vector<GroupSpan> groups;  // [0] is the whole match, then groups 1..n
    std::size_t firstIndex = 0;     // start of the whole match in UTF-16 units
};

// A compiled pattern. Compiling is the expensive step (PCRE2's JIT where the machine has
// it); a pattern object may be run over many subjects, by one thread at a time.
class Regex {
public:
    // Nothing when PCRE2 refuses the pattern or the pattern is not valid GBK.
    static std::optional<Regex> compile(std::string_view gbkPattern, const RegexOptions& options);

    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

    // Every match (the first only when the options are not global), in order; nothing when
    // the run failed (PCRE2's match limit on a pattern that backtracks without end).
    std::optional<std::vector<RegexMatch>> matchAll(std::string_view gbkSubject) const;

    // The subject with its matches replaced by the replacement, in which $1..$99 stand for
    // a group (empty when it took no part), $& for the match, $` and $' for the text before
    // and after it, and $$ for "$". Nothing when the run failed.
    std::optional<std::string> replace(std::string_view gbkSubject, std::string_view gbkReplacement) const;

    // The number of groups of the pattern.
    std::size_t groupCount() const;
    const RegexOptions& options() const;

private:
    struct Compiled;
    explicit Regex(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace platform::net
