/*
 * A compile stores the subject, builds the regex and runs it at once; reading afterwards only
 * slices the stored subject by the spans of the kept matches. matchText and submatch both read
 * through groupText, which holds the range checks, while replace runs the regex again over the
 * same subject.
 */
#include "app/online/RegexObject.h"

namespace sonivex {
namespace {

// Each search resumes just after the last marker, so a"b comes out of a#引号b and the text behind
// the last marker is appended at the end.
std::string withQuotes(std::string_view pattern) {
    static constexpr std::string_view kMarker = "#引号";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = pattern.find(kMarker); at != std::string_view::npos; at = pattern.find(kMarker, from)) {
        out.append(pattern.substr(from, at - from));
        out += '"';
        from = at + kMarker.size();
    }
    out.append(pattern.substr(from));
    return out;
}

}  // namespace

bool RegexObject::compile(std::string_view pattern, std::string_view subject, bool caseSensitive, bool multiline,
                          bool global, bool quoteMarker) {
    // The old regex and matches go first, so that neither early return below leaves results of an
    // earlier compile to be read.
    regex_.reset();
    matches_.clear();
    subject_.assign(subject);
    pattern_ = quoteMarker ? withQuotes(pattern) : std::string(pattern);
    options_ = {!caseSensitive, multiline, global};
    std::optional<platform::net::Regex> regex = platform::net::Regex::compile(pattern_, options_);
    if (!regex) return false;
    regex_ = std::make_shared<const platform::net::Regex>(std::move(*regex));
    std::optional<std::vector<platform::net::RegexMatch>> matches = regex_->matchAll(subject_);
    // Here the pattern was good and only the run failed: regex_ stays set, so replace still tries,
    // while a refused pattern makes it return the empty text.
    if (!matches) return false;
    matches_ = std::move(*matches);
    return true;
}

int RegexObject::matchCount() const { return static_cast<int>(matches_.size()); }

int RegexObject::submatchCount() const {
    // Entry 0 of the groups is the whole match, so 3 entries mean 2 submatches.
    return matches_.empty() ? 0 : static_cast<int>(matches_.front().groups.size()) - 1;
}

std::string_view RegexObject::groupText(int n, int m, int* position) const {
    // Set before the checks, so that every early return reports -2.
    if (position != nullptr) *position = -2;
    if (n < 1 || n > matchCount() || m < 0) return {};
    const platform::net::RegexMatch& match = matches_[static_cast<std::size_t>(n - 1)];
    if (static_cast<std::size_t>(m) >= match.groups.size() || !match.groups[static_cast<std::size_t>(m)].matched) {
        return {};
    }
    const platform::net::GroupSpan& span = match.groups[static_cast<std::size_t>(m)];
    // A span that runs backwards (a "\K" in a look-ahead) or past the subject reads as a
    // group that took no part: a read never throws.
    if (span.begin > span.end || span.end > subject_.size()) return {};
    if (position != nullptr) *position = static_cast<int>(span.begin);
    return std::string_view(subject_).substr(span.begin, span.end - span.begin);
}

std::string RegexObject::matchText(int n, int* position) const { return std::string(groupText(n, 0, position)); }

std::string RegexObject::submatch(int n, int m, int* position) const {
    // Group 0 would be the whole match, which matchText gives; here it counts as missing.
    if (m < 1) {
        if (position != nullptr) *position = -2;
        return {};
    }
    return std::string(groupText(n, m, position));
}

int RegexObject::firstIndex(int n) const {
    if (n < 1 || n > matchCount()) return -1;
    return static_cast<int>(matches_[static_cast<std::size_t>(n - 1)].firstIndex);
}

std::string RegexObject::replace(std::string_view replacement) const {
    if (!regex_) return {};
    return regex_->replace(subject_, replacement).value_or(subject_);
}

std::unique_ptr<RegexObject> RegexObject::copy() const {
    auto twin = std::make_unique<RegexObject>();
    // The compiled regex is const and shared; a later compile on either object puts a new one in
    // its own pointer and leaves the other's alone.
    twin->regex_ = regex_;
    twin->matches_ = matches_;
    twin->subject_ = subject_;
    twin->pattern_ = pattern_;
    twin->options_ = options_;
    return twin;
}

}  // namespace sonivex
