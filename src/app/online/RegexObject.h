// RegexObject: the program's regular-expression class. One compile runs a pattern over a
// subject text and keeps every match; the reading operations then take matches and their
// groups by 1-based number. Texts are GBK; the matching itself is PCRE2's (see
// platform/net/Regex.h for the dialect: "." takes CR but not LF, ASCII "\w", lazy
// quantifiers).
//
// Reading a match or group that does not exist gives the empty text (and 0 for counts),
// never an error. An object belongs to one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Regex.h"

namespace sonivex {

class RegexObject {
public:
    RegexObject() = default;
    RegexObject(const RegexObject&) = delete;
    RegexObject& operator=(const RegexObject&) = delete;

    // Runs the pattern over the subject, replacing what an earlier compile kept. With the
    // quote marker every "#引号" of the pattern stands for a double quote. True when the
    // run produced its matches (none is fine); false when the pattern is refused or the run
    // fails, which leaves no matches.
    bool compile(std::string_view pattern, std::string_view subject, bool caseSensitive = false,
                 bool multiline = true, bool global = true, bool quoteMarker = false);

    // The object's properties as the last compile set them.
    bool ignoreCase() const { return options_.ignoreCase; }
    bool multiline() const { return options_.multiline; }
    bool global() const { return options_.global; }
    const std::string& pattern() const { return pattern_; }

    int matchCount() const;
    int submatchCount() const;  // the pattern's groups, 0 without a match

    // The text of match n; position (when given) becomes its 0-based byte offset in the
    // subject, -2 when there is no match n.
    std::string matchText(int n, int* position = nullptr) const;
    // The text of group m of match n; empty when either does not exist or the group took
    // no part (position -2 then).
    std::string submatch(int n, int m, int* position = nullptr) const;
    // Where match n starts, in UTF-16 units of the subject; -1 when there is no match n.
    int firstIndex(int n) const;

    // The subject of the last compile with its matches replaced ($1..$99, $&, $`, $', $$);
    // the subject unchanged when the run fails, "" before the first compile.
    std::string replace(std::string_view replacement = {}) const;

    // A new object with the same pattern, subject and matches.
    std::unique_ptr<RegexObject> copy() const;

    // Does nothing; kept in the operation table.
    void reserved() {}

private:
    std::string_view groupText(int n, int m, int* position) const;

    std::shared_ptr<const platform::net::Regex> regex_;
    std::vector<platform::net::RegexMatch> matches_;
    std::string subject_;
    std::string pattern_;
    platform::net::RegexOptions options_;
};

}  // namespace sonivex
