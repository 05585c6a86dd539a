// Images to bytes and back: encoding through the encoder registered for a format GUID,
// the encoder list, and the GUID and text conversions they need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdiplus/GpImage.h"

namespace sonivex {

// Format GUIDs as GDI+ writes them (capitals, in braces). Lookups compare these texts
// byte for byte, so a format given in small letters finds no encoder.
inline constexpr const char* kImageFormatPngText = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kImageFormatBmpText = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kImageFormatGifText = "{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kImageFormatJpegText = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kImageFormatIconText = "{B96B3CB5-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kImageFormatMemoryBmpText = "{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}";

// One installed image encoder, its texts converted from UTF-16.
struct ImageEncoderInfo {
    std::string clsid;
    std::string formatId;
    std::string codecName;
    std::string dllName;
    std::string formatDescription;
    std::string filenameExtension;
    std::string mimeType;
    std::int32_t flags = 0;
    std::int32_t version = 0;
    std::int32_t sigCount = 0;
    std::int32_t sigSize = 0;
    std::string sigPattern;  // sigCount x sigSize bytes
    std::string sigMask;
};

// One encoder parameter: a GUID text, the number of values, their type and bytes.
struct EncoderParameter {
    std::string guid;
    std::int32_t numberOfValues = 0;
    std::int32_t type = 0;
    std::string values;
};

// The encoded bytes of the image; empty bytes when no encoder matches the format or saving
// fails (the status is in lastGdipStatus). With no format text: PNG for the program's own
// use, made for a quick decode here (what a file should hold takes the PNG format text).
std::string imageToBytes(platform::GpImage* image, const std::string& formatText = {},
                         const std::vector<EncoderParameter>* parameters = nullptr);

// The encoded bytes of a DC's (0, 0, width, height) in the format, alpha dropped (a bitmap
// made from a DIB is opaque); empty when encoding fails.
std::string encodeDcImage(platform::Hdc dc, int width, int height, const std::string& formatText);

// The CLSID text of the first encoder whose format text equals formatText exactly; "".
std::string encoderClsidForFormat(const std::string& formatText);
// Fills one record per encoder in the order they are listed; their number, 0 when the
// list cannot be read.
int listImageEncoders(std::vector<ImageEncoderInfo>& encoders);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals, 38 characters.
std::string guidToText(const platform::Guid& guid);
// The GUID of a text in that form (either case); all zero when the text is no GUID.
platform::Guid textToGuid(const std::string& text);

// UTF-16 to 8-bit text and back (the program's code page).
std::string wideToText(const std::u16string& text);
std::u16string textToWide(const std::string& text);

}  // namespace sonivex
