// The three charsets the program converts between all the time (GBK, UTF-8, UTF-16LE),
// read and written one character at a time without iconv's per-call set-up. The GBK
// tables are taken from iconv itself once per process, so a character converts exactly as
// iconv converts it; iconv stays the converter for every other charset (codepage.cpp). The
// tables are built as far as the texts need them: nothing for ASCII text (paths, keys), a
// lead byte's row at its first character read, a character's code at its first writing.
//
// Used by codepage.cpp only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::codecs {

enum class Charset { Gbk, Utf8, Utf16Le, Other };

// By the iconv name the platform passes ("GBK", "UTF-8", "UTF-16LE"); Other for the rest.
Charset charsetOf(const char* name);

// False when the system's iconv has no GBK converter to build the tables from. Asking
// builds the tables; a text of ASCII alone converts without them.
bool gbkAvailable();
// How much of the tables this process has built (tests): the converter opened, the lead
// bytes' rows, the characters whose code was asked for to write them.
struct GbkTablesBuilt {
    bool opened = false;
    int rows = 0;
    int written = 0;
};
GbkTablesBuilt gbkTablesBuilt();
// Whether every byte is below 0x80: the same text in GBK and UTF-8.
bool isAscii(std::string_view bytes);

// One character read at a byte index. When it is not a valid character, valid is false and
// length is the number of bytes to pass over: the lead byte together with only those
// following bytes that could belong to it, so a stray lead byte never takes an ASCII byte
// (a line break, a quote) with it.
struct ReadChar {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};
ReadChar readChar(Charset charset, std::string_view bytes, std::size_t at);

// The whole text from one of the three charsets to another; a character that has no form
// in the target, or a sequence that is no character, becomes "?" when lossy, else the
// result is nothing.
std::optional<std::string> transcode(std::string_view bytes, Charset from, Charset to, bool lossy);
std::optional<std::u16string> transcodeToUtf16(std::string_view bytes, Charset from, bool lossy);

// UTF-16 to UTF-8 for text that is already in UTF-16 units: a lone surrogate becomes "?".
void appendUtf8(std::u16string_view text, std::string& out);

}  // namespace platform::codecs
