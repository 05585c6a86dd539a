// The text rules the two list files share: lines end in CR LF, fields are joined by "←→"
// (GBK A1 FB A1 FA), and the escape that keeps a field's own "{", "}", "←→" and line breaks
// from being read as the file's structure.
//
// The escape. The files hold GBK text, in which the byte 0xFF never occurs (it is neither a
// lead nor a trail byte), so files written without the escape read exactly as they always
// did. A field is escaped byte for byte, since the readers search their markers byte for
// byte ("{" and "}" are also possible GBK trail bytes):
//
//     "{" -> FF "("    "}" -> FF ")"    "←→" -> FF "<"    CR -> FF "r"    LF -> FF "n"
//     FF  -> FF FF
//
// Reading, FF followed by one of those codes gives the byte or bytes back; any other FF (a
// damaged or foreign file) is kept as it stands. No escaped field contains a marker, and
// every text comes back from escapeField/unescapeField as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

inline constexpr std::string_view kFieldSeparator = "←→";
inline constexpr std::string_view kLineEnd = "\r\n";

std::string escapeField(std::string_view text);
std::string unescapeField(std::string_view text);

// The program's split: empty pieces between separators are kept, the empty text gives no
// piece, and an empty piece behind a trailing separator is dropped. At most maxPieces are
// given (the first ones); readers take the fields they use, however many a line holds.
std::vector<std::string_view> splitPieces(std::string_view text, std::string_view separator,
                                          std::size_t maxPieces = SIZE_MAX);
// The same pieces one by one, without a list of them (a file may hold millions of lines);
// visit returns false to stop.
template <class Visit>
void forEachPiece(std::string_view text, std::string_view separator, Visit visit) {
    if (text.empty()) return;
    if (separator.empty()) {
        visit(text);
        return;
    }
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            if (start < text.size()) visit(text.substr(start));
            return;
        }
        if (!visit(text.substr(start, at - start))) return;
        start = at + separator.size();
    }
}

// What a reader left out of a damaged file: where (byte offset, from 0), why, and the
// beginning of the bytes themselves.
struct SkippedText {
    std::size_t offset = 0;
    std::string reason;
    std::string excerpt;
};
SkippedText makeSkippedText(std::size_t offset, std::string_view reason, std::string_view bytes);

}  // namespace sonivex
