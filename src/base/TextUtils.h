// Text, path and code-page utilities on GBK texts. Positions count bytes from 1.
// Path helpers walk whole GBK characters: a trail byte 0x5C is not a "\".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sonivex {

// The extension with its dot (".mp3"), or the empty text when the file name has none.
std::string fileExtension(std::string_view path);

// The file-name part of a path, without its extension unless keepExtension is true; the
// empty text when the path ends in a separator.
std::string fileNameFromPath(std::string_view path, bool keepExtension = false);

// The first n characters of the text, every character counted as one whether it is one or
// two bytes wide: through full width and back, so full-width ASCII comes back half-width.
std::string cutToFullWidth(std::string_view text, int n);

// The text between the first startMarker found (from startPosition) and the next
// endMarker; "#引号" in a marker stands for a double quote. Empty when either is missing.
std::string textBetweenMarkers(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                               int startPosition = 1, bool ignoreCase = false);

// Up to five replace steps applied in order. Each replaces every occurrence from
// startPosition on (or the first count ones); letters compare case-insensitively unless
// caseSensitive is true. An empty find text changes nothing; a count of 0 replaces nothing.
struct Replacement {
    std::string find;
    std::string with;
};
std::string replaceTexts(std::string_view text, std::optional<int> count, int startPosition, bool caseSensitive,
                         const std::vector<Replacement>& steps);

// The UTF-16LE bytes of a GBK text with the terminating zero character, or without it when
// dropTerminator is true; the empty text gives no bytes.
std::string gbkToUtf16Bytes(std::string_view text, bool dropTerminator = false);

// The bytes read as zero-terminated text in the code page (UTF-8 by default) as UTF-16LE
// bytes with the terminating zero character.
std::string multiByteToWide(std::string_view bytes, int codePage = 65001);

// Zero-terminated UTF-16LE bytes as a text in the code page (the system's, GBK, by default).
std::string wideToMultiByte(std::string_view wideBytes, int codePage = 0);

std::string utfEightToGbk(std::string_view utf8);

// Percent-decoding ("+" stays "+"). A "%" that is not followed by two hexadecimal digits,
// and "%00", are kept as they stand, so that a short or broken escape at the end of a text
// never reads past it and a NUL never cuts the text short. With toGbk the decoded bytes are
// read as UTF-8 and given in GBK.
std::string urlDecode(std::string_view text, bool toGbk = false);

}  // namespace sonivex
