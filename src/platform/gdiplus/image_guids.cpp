// GUIDs of image formats, frame dimensions and encoders, and their text forms.
#include <cstdio>

#include "platform/gdiplus/image.h"
#include "platform/kernel/codepage.h"

namespace platform {

namespace {

// The image formats of GDI+ share one GUID apart from the first word.
constexpr Guid imageFormat(std::uint32_t first) {
    return Guid{first, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

// Takes both letter cases, so lower-case GUID text parses too; -1 marks a character that is no hex
// digit.
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos]; false on anything else.
bool readHex(const char16_t* text, int pos, int digits, std::uint32_t& value) {
    // Cleared first because CLSIDFromString passes the same variable again and again; digits of an
    // earlier field would otherwise stay in the upper bits.
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int v = hexValue(text[pos + i]);
        if (v < 0) return false;
        // Earlier digits move up four bits: "1F" gives 1, then 0x1F. Eight digits fill the 32
        // bits, so a longer field would lose its first digits.
        value = (value << 4) | static_cast<std::uint32_t>(v);
    }
    return true;
}

}  // namespace

const Guid ImageFormatUndefined = imageFormat(0xB96B3CA9);
const Guid ImageFormatMemoryBMP = imageFormat(0xB96B3CAA);
const Guid ImageFormatBMP = imageFormat(0xB96B3CAB);
const Guid ImageFormatEMF = imageFormat(0xB96B3CAC);
const Guid ImageFormatWMF = imageFormat(0xB96B3CAD);
const Guid ImageFormatJPEG = imageFormat(0xB96B3CAE);
const Guid ImageFormatPNG = imageFormat(0xB96B3CAF);
const Guid ImageFormatGIF = imageFormat(0xB96B3CB0);
const Guid ImageFormatTIFF = imageFormat(0xB96B3CB1);
const Guid ImageFormatEXIF = imageFormat(0xB96B3CB2);
// The first word skips two values after EXIF, so it cannot be had by counting on from the line
// above.
const Guid ImageFormatIcon = imageFormat(0xB96B3CB5);

const Guid FrameDimensionTime{0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
const Guid FrameDimensionResolution{0x84236F7B, 0x3BD3, 0x428F, {0x8D, 0xAB, 0x4E, 0xA1, 0x43, 0x9C, 0xA3, 0x15}};
const Guid FrameDimensionPage{0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};

const Guid EncoderQuality{0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};

std::string guidToString(const Guid& g) {
    // The text is 38 characters, 32 digits, four dashes and two braces, and needs 39 with its
    // terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2,
                  g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                  g.data4[7]);
    return text;
}

int StringFromGUID2(const Guid& guid, char16_t* buffer, int capacity) {
    // The capacity counts characters, terminator included. A buffer too small is left untouched
    // and the result is 0.
    if (!buffer || capacity < 39) return 0;
    std::string text = guidToString(guid);
    for (int i = 0; i < 38; ++i) buffer[i] = static_cast<char16_t>(text[i]);
    buffer[38] = 0;
    return 39;
}

HRESULT CLSIDFromString(const char16_t* text, Guid* guid) {
    if (!guid) return E_INVALIDARG;
    *guid = Guid{};
    // The result is zeroed by now, so a caller that ignores the status sees a zero GUID rather
    // than an old one.
    if (!text) return CO_E_CLASSSTRING;
    // Exactly "{8-4-4-4-12}" and nothing behind it. Every character is checked before
    // the next is read, so a short text stops at its terminator.
    static constexpr char layout[] = "{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}";
    for (int i = 0; i < 38; ++i) {
        char16_t c = text[i];
        if (layout[i] == 'h' ? hexValue(c) < 0 : c != static_cast<char16_t>(layout[i])) return CO_E_CLASSSTRING;
    }
    if (text[38] != 0) return CO_E_CLASSSTRING;
    Guid g;
    std::uint32_t v = 0;
    // The results of readHex can be ignored here: the layout loop has already proved these
    // positions to be hex digits.
    readHex(text, 1, 8, g.data1);
    readHex(text, 10, 4, v);
    g.data2 = static_cast<std::uint16_t>(v);
    readHex(text, 15, 4, v);
    g.data3 = static_cast<std::uint16_t>(v);
    // The first digit of each byte pair. The step from 22 to 25 passes the dash at 24, and the
    // last pair ends just before the brace at 37.
    static constexpr int bytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        readHex(text, bytePositions[i], 2, v);
        g.data4[i] = static_cast<std::uint8_t>(v);
    }
    *guid = g;
    return S_OK;
}

bool guidFromString(const std::string& text, Guid* guid) {
    std::u16string wide(text.begin(), text.end());
    for (unsigned char c : text) {
        // Such a byte may widen to a different character where char is signed, so the text is
        // refused before the wide copy is used.
        if (c >= 0x80) {
            if (guid) *guid = Guid{};
            return false;
        }
    }
    return SUCCEEDED(CLSIDFromString(wide.c_str(), guid));
}

}  // namespace platform
