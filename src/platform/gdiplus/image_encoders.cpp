// The encoder list with the GUIDs GDI+ gives its built-in encoders, and saving images.
// JPEG goes through gdk-pixbuf; BMP is written here; PNG has its own file (image_png.cpp).
#include <cstring>

#include "platform/gdi/blend.h"
#include "platform/gdiplus/PixbufLibrary.h"
#include "platform/gdiplus/image_internal.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"

namespace platform {

using namespace image_detail;

namespace {

// The built-in encoders' class ids differ only in their first field, so the rest is fixed here:
// 0x557CF401 gives {557CF401-1A04-11D3-9A73-0000F81EF32E}.
constexpr Guid encoderClsid(std::uint32_t first) {
    return Guid{first, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

// Selects the encode function in GdipSaveImageToBytes. A value with no case in that switch ends in
// FileNotFound even when its class id is in the table.
enum class Codec { Bmp, Jpeg, Png };

// One source for both the list handed to callers and the lookup when saving. The pointers are
// borrowed, so what they point at must outlive the table; string literals and namespace-level
// GUIDs do.
struct EncoderEntry {
    Codec codec;
    Guid clsid;
    const Guid* format;
    const char16_t* name;
    const char16_t* description;
    const char16_t* extensions;
    const char16_t* mime;
    std::vector<std::uint8_t> signature;
};

// Built on the first call and never changed after, so references to its entries stay valid. Its
// order is the order callers see.
const std::vector<EncoderEntry>& encoderTable() {
    static const std::vector<EncoderEntry> table = {
        {Codec::Bmp, encoderClsid(0x557CF400), &ImageFormatBMP, u"Built-in BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE",
         u"image/bmp", {0x42, 0x4D}},
        {Codec::Jpeg, encoderClsid(0x557CF401), &ImageFormatJPEG, u"Built-in JPEG Codec", u"JPEG",
         u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", {0xFF, 0xD8}},
        {Codec::Png, encoderClsid(0x557CF406), &ImageFormatPNG, u"Built-in PNG Codec", u"PNG", u"*.PNG", u"image/png",
         {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}},
    };
    return table;
}

// Counts the terminating zero, since the copies are read as zero-terminated text: u"BMP" takes (3
// + 1) * 2 = 8 bytes.
std::size_t textBytes(const char16_t* text) { return (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t); }

// Bytes the records and everything they point at take.
std::size_t encoderBufferSize() {
    std::size_t size = encoderTable().size() * sizeof(ImageCodecInfo);
    // The signature counts twice, for the pattern and for a mask of equal length: PNG's 8 bytes
    // take 16. The pair is always an even number of bytes, which keeps the next entry's UTF-16
    // text aligned. This sum must match what GdipGetImageEncoders places.
    for (const EncoderEntry& e : encoderTable())
        size += textBytes(e.name) + textBytes(e.description) + textBytes(e.extensions) + textBytes(e.mime) +
                2 * e.signature.size();
    return size;
}

}  // namespace

// Gives the two numbers that GdipGetImageEncoders demands back unchanged; size covers the texts
// and signatures as well as the records.
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size) {
    if (!count || !size) return GpStatus::InvalidParameter;
    *count = static_cast<UINT>(encoderTable().size());
    *size = static_cast<UINT>(encoderBufferSize());
    return GpStatus::Ok;
}

GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
    // Both numbers must match exactly; a larger buffer is refused too. The copying below has no
    // bounds checks of its own and relies on this one.
    if (!encoders || count != encoderTable().size() || size != encoderBufferSize()) return GpStatus::InvalidParameter;
    auto* base = reinterpret_cast<std::uint8_t*>(encoders);
    // The records fill the front of the buffer and their variable-length data follows. The
    // pointers stored in the records lead back into this same buffer, so it is one block to free,
    // and a bytewise copy of it would still point into the original.
    std::uint8_t* next = base + count * sizeof(ImageCodecInfo);
    auto place = [&next](const void* data, std::size_t bytes) {
        std::uint8_t* at = next;
        std::memcpy(at, data, bytes);
        next += bytes;
        return at;
    };
    auto placeText = [&](const char16_t* text) {
        return reinterpret_cast<const char16_t*>(place(text, textBytes(text)));
    };
    for (UINT i = 0; i < count; ++i) {
        const EncoderEntry& e = encoderTable()[i];
        ImageCodecInfo info;
        info.Clsid = e.clsid;
        info.FormatID = *e.format;
        info.CodecName = placeText(e.name);
        // Null, so encoderBufferSize reserves nothing for it.
        info.DllName = nullptr;
        info.FormatDescription = placeText(e.description);
        info.FilenameExtension = placeText(e.extensions);
        info.MimeType = placeText(e.mime);
        info.Flags = ImageCodecFlagsEncoder | ImageCodecFlagsDecoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
        info.Version = 1;
        info.SigCount = 1;
        info.SigSize = static_cast<DWORD>(e.signature.size());
        info.SigPattern = place(e.signature.data(), e.signature.size());
        // All bits set: every bit of the signature counts in a comparison.
        std::vector<std::uint8_t> mask(e.signature.size(), 0xFF);
        info.SigMask = place(mask.data(), mask.size());
        std::memcpy(encoders + i, &info, sizeof info);
    }
    return GpStatus::Ok;
}

// ---- encoders ----------------------------------------------------------------------------------

namespace image_detail {

namespace {

// Requires gdk-pixbuf to be loaded, which encodeJpeg checks first. The caller keeps ownership of
// the pixbuf.
GpStatus savePixbuf(GdkPixbuf* pixbuf, const char* type, const char* key, const char* value,
                    std::vector<std::uint8_t>& out) {
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    // The closing null ends the variadic list of option pairs.
    gboolean ok = gdkPixbuf()->saveToBuffer(pixbuf, &buffer, &size, type, &error, key, value, nullptr);
    g_clear_error(&error);
    if (!ok) return GpStatus::Win32Error;
    // The buffer belongs to GLib, so it is copied out and then released with g_free.
    out.assign(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    return GpStatus::Ok;
}

// Writes the low byte first whatever the host's byte order: 54 in four bytes becomes 36 00 00 00.
// At most four bytes, as a 32-bit value cannot be shifted further.
void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// A 32-bit BI_RGB bottom-up BMP with straight alpha, as GDI+ writes ARGB bitmaps.
GpStatus encodeBmp(const Surface& pixels, std::vector<std::uint8_t>& out) {
    if (pixels.empty()) return GpStatus::InvalidParameter;
    // Four-byte pixels make every row a multiple of four bytes, so rows need no padding. A 10 x 2
    // picture has 80 bytes of pixels and makes a file of 14 + 40 + 80 = 134.
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(pixels.width) * pixels.height * 4;
    out.clear();
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    putLe(out, 54 + imageBytes, 4);
    putLe(out, 0, 4);
    putLe(out, 54, 4);
    putLe(out, 40, 4);
    putLe(out, static_cast<std::uint32_t>(pixels.width), 4);
    // A positive height declares bottom-up rows, so the loop below must write the last row first.
    putLe(out, static_cast<std::uint32_t>(pixels.height), 4);
    putLe(out, 1, 2);
    putLe(out, 32, 2);
    putLe(out, 0, 4);  // BI_RGB
    putLe(out, imageBytes, 4);
    // Resolution is stored in pixels per metre: 96 / 0.0254 is about 3780.
    putLe(out, 3780, 4);  // 96 dpi
    putLe(out, 3780, 4);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    for (int y = pixels.height - 1; y >= 0; --y) {
        const std::uint32_t* row = pixels.row(y);
        // Surface pixels are premultiplied and the file's are not. Low byte first turns ARGB into
        // the B, G, R, A order of a BMP: opaque red 0xFFFF0000 is written as 00 00 FF FF.
        for (int x = 0; x < pixels.width; ++x) putLe(out, unpremultiply(row[x]), 4);
    }
    return GpStatus::Ok;
}

GpStatus encodeJpeg(const Surface& pixels, int quality, std::vector<std::uint8_t>& out) {
    if (pixels.empty()) return GpStatus::InvalidParameter;
    // Without gdk-pixbuf the save fails as one the library refused.
    const GdkPixbufFunctions* px = gdkPixbuf();
    if (px == nullptr) return GpStatus::Win32Error;
    // No alpha channel, hence the three-byte step per pixel below.
    GdkPixbuf* pixbuf = px->create(GDK_COLORSPACE_RGB, FALSE, 8, pixels.width, pixels.height);
    if (!pixbuf) return GpStatus::OutOfMemory;
    guint8* bytes = px->getPixels(pixbuf);
    // Rows may be padded, so each one is found through the stride and not as width * 3.
    const int stride = px->getRowstride(pixbuf);
    for (int y = 0; y < pixels.height; ++y) {
        guint8* p = bytes + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < pixels.width; ++x, p += 3) {
            // JPEG has no alpha: transparent areas come out black, as from GDI+.
            std::uint32_t c = unpremultiply(pixels.row(y)[x]);
            std::uint32_t a = c >> 24;
            p[0] = static_cast<guint8>(mul255((c >> 16) & 0xFF, a));
            p[1] = static_cast<guint8>(mul255((c >> 8) & 0xFF, a));
            p[2] = static_cast<guint8>(mul255(c & 0xFF, a));
        }
    }
    // The option travels as text, clamped first: 150 is sent as "100". The temporary string lives
    // until the call returns.
    GpStatus status = savePixbuf(pixbuf, "jpeg", "quality", std::to_string(std::clamp(quality, 0, 100)).c_str(), out);
    g_object_unref(pixbuf);
    return status;
}

}  // namespace image_detail

// ---- saving ----------------------------------------------------------------------------------

namespace {

// The first usable quality entry wins; without one the answer is 75. The value is returned
// unclamped, as encodeJpeg limits it.
int jpegQuality(const EncoderParameters* params) {
    if (!params) return 75;
    for (UINT i = 0; i < params->Count; ++i) {
        const EncoderParameter& p = params->Parameter[i];
        if (p.Guid == EncoderQuality && p.NumberOfValues >= 1 && p.Value) {
            std::int32_t value = 0;
            // Value is untyped, so the number is copied out rather than read through a cast
            // pointer. It must point at four readable bytes or more.
            std::memcpy(&value, p.Value, 4);
            return value;
        }
    }
    return 75;
}

}  // namespace

// The shared path of the stream and file saves. Clearing out first means that a refused image or
// an unknown class id leaves it empty. Only JPEG looks at params.
GpStatus GdipSaveImageToBytes(GpImage* image, const Guid* encoderClsid, const EncoderParameters* params,
                              std::vector<std::uint8_t>& out) {
    out.clear();
    if (!encoderClsid || !isLiveImage(image)) return GpStatus::InvalidParameter;
    for (const EncoderEntry& e : encoderTable()) {
        if (e.clsid != *encoderClsid) continue;
        switch (e.codec) {
        case Codec::Bmp: return encodeBmp(image->pixels, out);
        case Codec::Jpeg: return encodeJpeg(image->pixels, jpegQuality(params), out);
        case Codec::Png: return encodePng(image->pixels, out);
        }
    }
    // GDI+ answers a class id that names no encoder with FileNotFound.
    return GpStatus::FileNotFound;
}

// Takes no class id or parameters: the pixels go straight to encodePictureBytes.
GpStatus GdipSaveImageToPictureBytes(GpImage* image, std::vector<std::uint8_t>& out) {
    out.clear();
    if (!isLiveImage(image)) return GpStatus::InvalidParameter;
    return encodePictureBytes(image->pixels, out);
}

GpStatus GdipSaveImageToStream(GpImage* image, IStream* stream, const Guid* encoderClsid,
                               const EncoderParameters* params) {
    if (!stream) return GpStatus::InvalidParameter;
    std::vector<std::uint8_t> bytes;
    // Encoding finishes in memory before the first write, so a failed encode leaves the stream
    // untouched.
    GpStatus status = GdipSaveImageToBytes(image, encoderClsid, params, bytes);
    if (status != GpStatus::Ok) return status;
    std::uint32_t written = 0;
    // A write that reports success but took fewer bytes is a failure too; what it did take stays
    // in the stream.
    if (FAILED(stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written)) ||
        written != bytes.size())
        return GpStatus::Win32Error;
    return GpStatus::Ok;
}

// As with streams, the file is touched only once encoding has succeeded.
GpStatus GdipSaveImageToFile(GpImage* image, const char16_t* fileName, const Guid* encoderClsid,
                             const EncoderParameters* params) {
    if (!fileName) return GpStatus::InvalidParameter;
    std::vector<std::uint8_t> bytes;
    GpStatus status = GdipSaveImageToBytes(image, encoderClsid, params, bytes);
    if (status != GpStatus::Ok) return status;
    // The view borrows the encoded bytes without copying, so the vector must live until the write
    // is done.
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return writeWholeFile(utf16ToGbk(fileName), view) ? GpStatus::Ok : GpStatus::Win32Error;
}

}  // namespace platform
