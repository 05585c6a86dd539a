// Code-page conversion at the platform boundary. Program text is GBK (code page 936);
// the system UTF-8, drawing UTF-16. A literal is GBK too (-fexec-charset=GBK; u8"..." is UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int CP_ACP = 0;
inline constexpr int CP_OEMCP = 1;
inline constexpr int CP_GBK = 936;
inline constexpr int CP_UTF8 = 65001;

// Converts between two charsets by iconv name ("GBK", "UTF-8", "UTF-16LE", ...). GBK,
// UTF-8 and UTF-16LE convert among themselves without iconv (exactly as iconv maps them);
// other charsets go through iconv descriptors kept per thread. A character that has no
// form in the target, or a byte sequence that is no character, becomes one "?" when
// lossy, else the whole conversion fails. A lead byte whose next byte cannot follow it
// counts as one bad byte: the next byte is read on its own.
std::optional<std::string> convertCharset(std::string_view bytes, const char* from, const char* to,
                                          bool lossy);

// Strict forms: nothing when a character has no form on the other side.
std::optional<std::string> utf8ToGbkStrict(std::string_view utf8);
std::optional<std::string> gbkToUtf8Strict(std::string_view gbk);

// Lossy forms for display text: an unconvertible character becomes "?".
std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);
std::u16string gbkToUtf16(std::string_view gbk);
std::string utf16ToGbk(std::u16string_view text);
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view text);
// Appends the UTF-8 form of text to out, as utf16ToUtf8 converts it, without a
// temporary string: for callers that build one UTF-8 text from many pieces.
void appendUtf16AsUtf8(std::u16string_view text, std::string& out);

// A code-page number as the program gives it (0 and 1 mean GBK here) to an iconv name;
// nullptr when unknown.
const char* codePageName(int codePage);

// MultiByteToWideChar / WideCharToMultiByte with code-page numbers (CP_ACP and CP_OEMCP
// are GBK here). Nothing when the code page is unknown. Characters that have no form in
// the target become "?" as the system's default character does.
std::optional<std::u16string> multiByteToWideChar(int codePage, std::string_view bytes);
std::optional<std::string> wideCharToMultiByte(int codePage, std::u16string_view text);

// LCMapString FULLWIDTH / HALFWIDTH for the ASCII range: U+0020 <-> U+3000 and
// U+0021..U+007E <-> U+FF01..U+FF5E; everything else is left as it is.
std::u16string toFullWidth(std::u16string_view text);
std::u16string toHalfWidth(std::u16string_view text);

// Is byte b the lead byte of a GBK double-byte character?
constexpr bool isGbkLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace platform
