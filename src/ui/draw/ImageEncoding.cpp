/*
 * Encodes GDI+ images and device contexts into byte strings and converts the GUIDs and texts this
 * takes. In imageToBytes an empty format goes straight to the picture encoder, while a named one
 * is looked up by encoderClsidForFormat, which reads the whole encoder list on each call, and is
 * saved into a memory stream. encodeDcImage copies the pixels into a bitmap of its own and then
 * goes through imageToBytes, which leaves its outcome in the shared lastGdipStatus.
 */
#include "ui/draw/ImageEncoding.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

#include "platform/gdi/gdi.h"
#include "platform/gdi/global_memory.h"
#include "platform/gdiplus/image.h"
#include "platform/kernel/codepage.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/MemoryStream.h"

namespace sonivex {

namespace {

// Building a string from a null pointer is undefined, so a missing text becomes an empty one here.
std::u16string terminatedText(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : std::u16string();
}

std::string copyBytes(const std::uint8_t* data, std::size_t size) {
    return data != nullptr && size > 0 ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// The EncoderParameters block GDI+ takes: the count, then the parameters, each pointing
// at its value bytes, which the strings of `parameters` keep alive.
class PackedParameters {
public:
    explicit PackedParameters(const std::vector<EncoderParameter>& parameters) {
        // Room for one entry is kept even with no parameters, because the block type itself
        // contains the first one. The byte size is then rounded up to whole aligned units: with an
        // 8-byte head, 32-byte entries and 16-byte units, three parameters need 104 bytes and get
        // 7 units, or 112.
        const std::size_t count = parameters.empty() ? 1 : parameters.size();
        const std::size_t bytes =
            offsetof(platform::EncoderParameters, Parameter) + count * sizeof(platform::EncoderParameter);
        storage_.resize((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
        block_ = new (storage_.data()) platform::EncoderParameters();
        block_->Count = static_cast<platform::UINT>(parameters.size());
        auto* entries = block_->Parameter;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            platform::EncoderParameter* entry = new (&entries[i]) platform::EncoderParameter();
            entry->Guid = textToGuid(parameters[i].guid);
            entry->NumberOfValues = static_cast<std::uint32_t>(parameters[i].numberOfValues);
            entry->Type = static_cast<std::uint32_t>(parameters[i].type);
            // Only the address is stored, so the caller's parameters must stay alive and unchanged
            // until the save is done.
            entry->Value = const_cast<char*>(parameters[i].values.data());
        }
    }
    const platform::EncoderParameters* get() const { return block_; }

private:
    std::vector<std::max_align_t> storage_;
    platform::EncoderParameters* block_ = nullptr;
};

}  // namespace

std::string wideToText(const std::u16string& text) { return platform::utf16ToGbk(text); }

std::u16string textToWide(const std::string& text) { return platform::gbkToUtf16(text); }

std::string guidToText(const platform::Guid& guid) {
    // Room for the 38 characters and the closing zero.
    char16_t buffer[39] = {};
    if (platform::StringFromGUID2(guid, buffer, 39) == 0) return {};
    return wideToText(buffer);
}

platform::Guid textToGuid(const std::string& text) {
    const std::u16string wide = textToWide(text);
    platform::Guid guid;
    if (platform::FAILED(platform::CLSIDFromString(wide.c_str(), &guid))) return platform::Guid();
    return guid;
}

int listImageEncoders(std::vector<ImageEncoderInfo>& encoders) {
    encoders.clear();
    platform::UINT count = 0;
    platform::UINT size = 0;
    if (platform::GdipGetImageEncodersSize(&count, &size) != platform::GpStatus::Ok || count == 0) return 0;
    // GDI+ puts the texts and signatures into this same buffer behind the records, so it must hold
    // the full reported size, not just count records, and everything is copied out before it goes.
    // Units of max_align_t keep the records aligned: 1000 bytes in 16-byte units make 63, plus one
    // spare.
    std::vector<std::max_align_t> buffer((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1);
    auto* codecs = reinterpret_cast<platform::ImageCodecInfo*>(buffer.data());
    if (platform::GdipGetImageEncoders(count, size, codecs) != platform::GpStatus::Ok) return 0;
    for (platform::UINT i = 0; i < count; ++i) {
        const platform::ImageCodecInfo& codec = codecs[i];
        ImageEncoderInfo info;
        info.clsid = guidToText(codec.Clsid);
        info.formatId = guidToText(codec.FormatID);
        info.codecName = wideToText(terminatedText(codec.CodecName));
        info.dllName = wideToText(terminatedText(codec.DllName));
        info.formatDescription = wideToText(terminatedText(codec.FormatDescription));
        info.filenameExtension = wideToText(terminatedText(codec.FilenameExtension));
        info.mimeType = wideToText(terminatedText(codec.MimeType));
        info.flags = static_cast<std::int32_t>(codec.Flags);
        info.version = static_cast<std::int32_t>(codec.Version);
        info.sigCount = static_cast<std::int32_t>(codec.SigCount);
        info.sigSize = static_cast<std::int32_t>(codec.SigSize);
        // Pattern and mask have the same length: 2 signatures of 4 bytes give 8 bytes each. They
        // are copied by length, since a zero byte may be part of a signature.
        const std::size_t sigBytes = static_cast<std::size_t>(codec.SigCount) * codec.SigSize;
        info.sigPattern = copyBytes(codec.SigPattern, sigBytes);
        info.sigMask = copyBytes(codec.SigMask, sigBytes);
        encoders.push_back(std::move(info));
    }
    return static_cast<int>(encoders.size());
}

std::string encoderClsidForFormat(const std::string& formatText) {
    std::vector<ImageEncoderInfo> encoders;
    // The count can be ignored: a list that cannot be read comes back empty, and the loop then
    // finds nothing.
    listImageEncoders(encoders);
    for (const ImageEncoderInfo& encoder : encoders) {
        // Byte for byte: GDI+ lists its GUIDs in capitals, so small letters match nothing.
        if (encoder.formatId == formatText) return encoder.clsid;
    }
    return {};
}

std::string imageToBytes(platform::GpImage* image, const std::string& formatText,
                         const std::vector<EncoderParameter>* parameters) {
    if (formatText.empty()) {
        // The program's own picture interchange: PNG straight from the encoder, without
        // looking the encoder up through its list and texts at every picture (no image is
        // an invalid parameter there, as here).
        std::vector<std::uint8_t> bytes;
        lastGdipStatus = platform::GdipSaveImageToPictureBytes(image, bytes);
        if (lastGdipStatus != platform::GpStatus::Ok) return {};
        return std::string(bytes.begin(), bytes.end());
    }
    MemoryStream target;
    const platform::Guid clsid = textToGuid(encoderClsidForFormat(formatText));
    platform::IStream* stream = target.fromBytes({});
    // No GDI+ call has run on this path, so the status is set by hand; otherwise the caller would
    // read that of an earlier call.
    if (stream == nullptr || image == nullptr) {
        lastGdipStatus = platform::GpStatus::InvalidParameter;
        return {};
    }
    // Declared outside the condition so that the block lives through the save. Without parameters
    // the encoder gets null and uses its defaults.
    std::optional<PackedParameters> packed;
    if (parameters != nullptr) packed.emplace(*parameters);
    lastGdipStatus = platform::GdipSaveImageToStream(image, stream, &clsid, packed ? packed->get() : nullptr);
    if (lastGdipStatus != platform::GpStatus::Ok) return {};
    return target.toBytes();
}

std::string encodeDcImage(platform::Hdc dc, int width, int height, const std::string& formatText) {
    // The copy starts at the DC's origin and gives GDI+ a bitmap of just this size, whatever is
    // selected into the source DC.
    const platform::Hdc copy = createMemoryDibDc({0, 0, width, height});
    platform::BitBlt(copy, 0, 0, width, height, dc, 0, 0, platform::SRCCOPY);
    platform::GpBitmap* bitmap = nullptr;
    std::string bytes;
    if (platform::GdipCreateBitmapFromHBITMAP(platform::GetCurrentBitmap(copy), nullptr, &bitmap) ==
            platform::GpStatus::Ok &&
        bitmap) {
        // The bytes are complete before the bitmap is disposed, and the DC it was made from is
        // deleted last.
        bytes = imageToBytes(bitmap, formatText);
        platform::GdipDisposeImage(bitmap);
    }
    if (copy) platform::DeleteDC(copy);
    return bytes;
}

}  // namespace sonivex
