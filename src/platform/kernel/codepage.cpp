#include "platform/kernel/codepage.h"

#include "platform/kernel/charset_codecs.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

using codecs::Charset;

// iconv descriptors for the charsets the fast codecs do not cover (the charsets a page
// declares, BIG5, Windows-1252...), kept per thread because a descriptor is not
// thread-safe, and opened once because opening loads the conversion modules.
class KeptConverters {
public:
    KeptConverters() = default;
    KeptConverters(const KeptConverters&) = delete;
    KeptConverters& operator=(const KeptConverters&) = delete;
    ~KeptConverters() {
        for (const Entry& e : entries_) iconv_close(e.cd);
    }

    // A descriptor in its initial state, or nothing when iconv knows no such conversion.
    std::optional<iconv_t> get(const char* from, const char* to) {
        for (const Entry& e : entries_) {
            if (e.from == from && e.to == to) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        }
        const iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
        if (entries_.size() == kMaxKept) {
            iconv_close(entries_.front().cd);
            entries_.erase(entries_.begin());
        }
        entries_.push_back({from, to, cd});
        return cd;
    }

private:
    static constexpr std::size_t kMaxKept = 8;
    struct Entry {
        std::string from;
        std::string to;
        iconv_t cd;
    };
    std::vector<Entry> entries_;
};

KeptConverters& keptConverters() {
    thread_local KeptConverters converters;
    return converters;
}

// Length of the source character at the start of rest, so that a lossy conversion skips
// whole characters; a lead byte whose next byte cannot follow it is skipped alone.
std::size_t characterLength(const char* charset, std::string_view rest) {
    const Charset known = codecs::charsetOf(charset);
    if (known != Charset::Other) return codecs::readChar(known, rest, 0).length;
    const auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t n = 1;
    if (std::strcmp(charset, "BIG5") == 0) {
        const auto next = static_cast<unsigned char>(rest.size() > 1 ? rest[1] : 0);
        n = (isGbkLeadByte(lead) && next >= 0x40 && next != 0x7F && next != 0xFF) ? 2 : 1;
    } else if (std::strncmp(charset, "UTF-16", 6) == 0) {
        // A surrogate pair is one character: skip both halves together.
        const bool bigEndian = std::strcmp(charset, "UTF-16BE") == 0;
        const auto high = static_cast<unsigned char>(rest.size() >= 2 ? rest[bigEndian ? 0 : 1] : 0);
        n = (high >= 0xD8 && high <= 0xDB) ? 4 : 2;
    } else if (std::strncmp(charset, "UTF-32", 6) == 0) {
        n = 4;
    }
    return n < rest.size() ? n : rest.size();
}

std::string_view replacementMark(const char* charset) {
    return std::strncmp(charset, "UTF-16", 6) == 0 ? std::string_view("?\0", 2) : std::string_view("?");
}

std::optional<std::string> convertWithIconv(std::string_view bytes, const char* from, const char* to, bool lossy) {
    const auto cd = keptConverters().get(from, to);
    if (!cd) return std::nullopt;
    std::string out;
    char chunk[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* dst = chunk;
        std::size_t dstLeft = sizeof chunk;
        const std::size_t r = iconv(*cd, &in, &inLeft, &dst, &dstLeft);
        out.append(chunk, sizeof chunk - dstLeft);
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        if (!lossy) return std::nullopt;
        // EILSEQ or EINVAL: skip one character of the input and mark the loss.
        const std::size_t n = characterLength(from, {in, inLeft});
        in += n;
        inLeft -= n;
        out += replacementMark(to);
    }
    char* dst = chunk;
    std::size_t dstLeft = sizeof chunk;
    iconv(*cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(chunk, sizeof chunk - dstLeft);
    return out;
}

// The converters without iconv serve both charsets when they know them (and GBK only
// when its tables could be built, or when the text is ASCII and needs none).
bool fastPair(Charset source, Charset target, std::string_view bytes) {
    const bool needsGbk = source == Charset::Gbk || target == Charset::Gbk;
    return source != Charset::Other && target != Charset::Other &&
           (!needsGbk || (source != Charset::Utf16Le && codecs::isAscii(bytes)) || codecs::gbkAvailable());
}

}  // namespace

std::optional<std::string> convertCharset(std::string_view bytes, const char* from, const char* to,
                                          bool lossy) {
    const Charset source = codecs::charsetOf(from);
    const Charset target = codecs::charsetOf(to);
    if (fastPair(source, target, bytes)) return codecs::transcode(bytes, source, target, lossy);
    return convertWithIconv(bytes, from, to, lossy);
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

// Lossy conversion to UTF-16 units, straight into the result when the source is one of
// the fast charsets.
std::optional<std::u16string> toUtf16(std::string_view bytes, const char* from) {
    const Charset source = codecs::charsetOf(from);
    if (fastPair(source, Charset::Utf16Le, bytes)) return codecs::transcodeToUtf16(bytes, source, true);
    const auto wide = convertWithIconv(bytes, from, "UTF-16LE", true);
    if (!wide) return std::nullopt;
    return bytesToU16(*wide);
}

std::string_view u16Bytes(std::u16string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * 2};
}

}  // namespace

std::u16string gbkToUtf16(std::string_view gbk) { return toUtf16(gbk, "GBK").value_or(u""); }

std::string utf16ToGbk(std::u16string_view text) {
    return convertCharset(u16Bytes(text), "UTF-16LE", "GBK", true).value_or("");
}

std::u16string utf8ToUtf16(std::string_view utf8) { return toUtf16(utf8, "UTF-8").value_or(u""); }

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    codecs::appendUtf8(text, out);
    return out;
}

void appendUtf16AsUtf8(std::u16string_view text, std::string& out) { codecs::appendUtf8(text, out); }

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
    return toUtf16(bytes, name);
}

std::optional<std::string> wideCharToMultiByte(int codePage, std::u16string_view text) {
    const char* name = codePageName(codePage);
    if (name == nullptr) return std::nullopt;
    return convertCharset(u16Bytes(text), "UTF-16LE", name, true);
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
