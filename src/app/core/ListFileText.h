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

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

inline constexpr std::string_view kFieldSeparator = "←→";
inline constexpr std::string_view kLineEnd = "\r\n";

std::string escapeField(std::string_view text);
std::string unescapeField(std::string_view text);

// The escaped field in pieces, in order, without making it: runs of the text as they stand
// and the two-byte codes between them. A writer that adds up the pieces' sizes first can
// make room for a whole file at once.
template <class Emit>
void forEachEscapedPiece(std::string_view text, Emit emit);
// The size escapeField gives the text.
std::size_t escapedFieldSize(std::string_view text);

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

namespace listfile_detail {
inline constexpr char kEscape = '\xFF';
struct EscapeCode {
    std::string_view plain;
    char code;
};
// The separator first: its bytes hold no other marker, so its order only matters for speed.
inline constexpr EscapeCode kEscapes[] = {
    {kFieldSeparator, '<'}, {"{", '('}, {"}", ')'}, {"\r", 'r'}, {"\n", 'n'}, {"\xFF", '\xFF'},
};
// Whether a byte starts a plain text above: a run without such bytes is copied as it stands.
inline constexpr std::array<bool, 256> kStartsEscape = [] {
    std::array<bool, 256> starts{};
    for (const auto& e : kEscapes) starts[static_cast<unsigned char>(e.plain[0])] = true;
    return starts;
}();
}  // namespace listfile_detail

template <class Emit>
void forEachEscapedPiece(std::string_view text, Emit emit) {
    using namespace listfile_detail;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t at = i;
        while (at < text.size() && !kStartsEscape[static_cast<unsigned char>(text[at])]) ++at;
        if (at == text.size()) {
            emit(text.substr(i));
            return;
        }
        if (at > i) emit(text.substr(i, at - i));
        i = at;
        bool escaped = false;
        for (const auto& e : kEscapes) {
            if (text.substr(i, e.plain.size()) == e.plain) {
                const char pair[2] = {kEscape, e.code};
                emit(std::string_view(pair, 2));
                i += e.plain.size();
                escaped = true;
                break;
            }
        }
        // A lead byte of another character than the separator's.
        if (!escaped) emit(text.substr(i++, 1));
    }
}

}  // namespace sonivex
