#include "platform/kernel/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// iconv descriptors are not thread-safe; each conversion opens its own.
struct IconvHandle {
    iconv_t cd;
    IconvHandle(const char* from, const char* to) : cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Length of the source character at p, so that a lossy conversion skips whole characters.
std::size_t characterLength(const char* charset, const char* p, std::size_t left) {
    const auto lead = static_cast<unsigned char>(*p);
    std::size_t n = 1;
    if (std::strcmp(charset, "UTF-8") == 0) {
        n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    } else if (std::strcmp(charset, "GBK") == 0 || std::strcmp(charset, "BIG5") == 0) {
        n = isGbkLeadByte(lead) ? 2 : 1;
    } else if (std::strncmp(charset, "UTF-16", 6) == 0) {
        // A surrogate pair is one character: skip both halves together.
        const bool bigEndian = std::strcmp(charset, "UTF-16BE") == 0;
        const auto high = static_cast<unsigned char>(left >= 2 ? p[bigEndian ? 0 : 1] : 0);
        n = (high >= 0xD8 && high <= 0xDB) ? 4 : 2;
    } else if (std::strncmp(charset, "UTF-32", 6) == 0) {
        n = 4;
    }
    return n < left ? n : left;
}

std::size_t minimumUnit(const char* charset) {
    return (std::strncmp(charset, "UTF-16", 6) == 0) ? 2 : (std::strncmp(charset, "UTF-32", 6) == 0 ? 4 : 1);
}

}  // namespace

std::optional<std::string> convertCharset(std::string_view bytes, const char* from, const char* to,
                                          bool lossy) {
    IconvHandle conv(from, to);
    if (!conv.ok()) return std::nullopt;
    std::string out;
    std::vector<char> chunk(4096);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* dst = chunk.data();
        std::size_t dstLeft = chunk.size();
        std::size_t r = iconv(conv.cd, &in, &inLeft, &dst, &dstLeft);
        out.append(chunk.data(), chunk.size() - dstLeft);
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        if (!lossy) return std::nullopt;
        // EILSEQ or EINVAL: skip one character of the input and mark the loss.
        std::size_t n = characterLength(from, in, inLeft);
        in += n;
        inLeft -= n;
        out += (minimumUnit(to) == 2) ? std::string("?\0", 2) : std::string("?");
    }
    char* dst = chunk.data();
    std::size_t dstLeft = chunk.size();
    iconv(conv.cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(chunk.data(), chunk.size() - dstLeft);
    return out;
}

std::optional<std::string> utf8ToGbkStrict(std::string_view utf8) {
    return convertCharset(utf8, "UTF-8", "GBK", false);
}

std::optional<std::string> gbkToUtf8Strict(std::string_view gbk) {
    return convertCharset(gbk, "GBK", "UTF-8", false);
}

std::string gbkToUtf8(std::string_view gbk) { return convertCharset(gbk, "GBK", "UTF-8", true).value_or(""); }

std::string utf8ToGbk(std::string_view utf8) { return convertCharset(utf8, "UTF-8", "GBK", true).value_or(""); }

namespace {

std::u16string bytesToU16(const std::string& bytes) {
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

std::string_view u16Bytes(std::u16string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * 2};
}

}  // namespace

std::u16string gbkToUtf16(std::string_view gbk) {
    return bytesToU16(convertCharset(gbk, "GBK", "UTF-16LE", true).value_or(""));
}

std::string utf16ToGbk(std::u16string_view text) {
    return convertCharset(u16Bytes(text), "UTF-16LE", "GBK", true).value_or("");
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    return bytesToU16(convertCharset(utf8, "UTF-8", "UTF-16LE", true).value_or(""));
}

std::string utf16ToUtf8(std::u16string_view text) {
    return convertCharset(u16Bytes(text), "UTF-16LE", "UTF-8", true).value_or("");
}

const char* codePageName(int codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_OEMCP:
        case CP_GBK:
            return "GBK";
        case CP_UTF8:
            return "UTF-8";
        case 1200:
            return "UTF-16LE";
        case 1201:
            return "UTF-16BE";
        case 950:
            return "BIG5";
        case 1252:
            return "WINDOWS-1252";
        case 28591:
            return "ISO-8859-1";
        default:
            return nullptr;
    }
}

}  // namespace platform

namespace platform {

std::optional<std::u16string> multiByteToWideChar(int codePage, std::string_view bytes) {
    const char* name = codePageName(codePage);
    if (name == nullptr) return std::nullopt;
    const auto wide = convertCharset(bytes, name, "UTF-16LE", true);
    if (!wide) return std::nullopt;
    std::u16string out(wide->size() / 2, u'\0');
    std::memcpy(out.data(), wide->data(), out.size() * 2);
    return out;
}

std::optional<std::string> wideCharToMultiByte(int codePage, std::u16string_view text) {
    const char* name = codePageName(codePage);
    if (name == nullptr) return std::nullopt;
    return convertCharset({reinterpret_cast<const char*>(text.data()), text.size() * 2}, "UTF-16LE", name, true);
}

std::u16string toFullWidth(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c == u' ') {
            c = u'\u3000';
        } else if (c >= 0x21 && c <= 0x7E) {
            c = static_cast<char16_t>(c - 0x21 + 0xFF01);
        }
    }
    return out;
}

std::u16string toHalfWidth(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c == u'\u3000') {
            c = u' ';
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            c = static_cast<char16_t>(c - 0xFF01 + 0x21);
        }
    }
    return out;
}

}  // namespace platform
