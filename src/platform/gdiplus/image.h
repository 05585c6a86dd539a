// The image half of the GDI+ stand-in: bitmaps from encoded bytes, streams, files,
// pixels, GDI bitmaps and icons; pixel access, cloning, frames of animated GIFs;
// encoders with their real GUIDs; image attributes with colour matrices.
//
// Decoding works from the bytes themselves: the format is recognised by its signature
// (PNG, JPEG, GIF, BMP, ICO), never from a file name, and nothing else is handed to a
// decoder. PNG goes through libpng, a plain GIF of one frame through a decoder of our
// own, the rest through gdk-pixbuf. Truncated or corrupt data gives an error status, and
// so does a picture over the decoding cap (OutOfMemory), except that a GIF gives the
// frames whose data is complete, up to the cap. Decoded pictures are cached by their bytes; every
// image handed out is its caller's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/global_memory.h"
#include "platform/gdiplus/GpImage.h"
#include "platform/gdiplus/gptypes.h"
#include "platform/types.h"

namespace platform {

// ---- GUIDs ---------------------------------------------------------------------------

// Image formats (GdipGetImageRawFormat) and the encoders' class ids, as GDI+ has them.
extern const Guid ImageFormatUndefined;
extern const Guid ImageFormatMemoryBMP;
extern const Guid ImageFormatBMP;
extern const Guid ImageFormatEMF;
extern const Guid ImageFormatWMF;
extern const Guid ImageFormatJPEG;
extern const Guid ImageFormatPNG;
extern const Guid ImageFormatGIF;
extern const Guid ImageFormatTIFF;
extern const Guid ImageFormatEXIF;
extern const Guid ImageFormatIcon;

extern const Guid FrameDimensionTime;
extern const Guid FrameDimensionResolution;
extern const Guid FrameDimensionPage;

extern const Guid EncoderQuality;

// StringFromGUID2: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals, 38 characters
// and a terminator; returns 39, or 0 when the buffer holds fewer than 39 characters.
int StringFromGUID2(const Guid& guid, char16_t* buffer, int capacity);
// CLSIDFromString: the braced form only (either case of hex digits); CO_E_CLASSSTRING
// and a zero GUID for anything else.
HRESULT CLSIDFromString(const char16_t* text, Guid* guid);
// The same two as 8-bit texts.
std::string guidToString(const Guid& guid);
bool guidFromString(const std::string& text, Guid* guid);

// ---- encoders ------------------------------------------------------------------------

inline constexpr DWORD ImageCodecFlagsEncoder = 0x00000001;
inline constexpr DWORD ImageCodecFlagsDecoder = 0x00000002;
inline constexpr DWORD ImageCodecFlagsSupportBitmap = 0x00000004;
inline constexpr DWORD ImageCodecFlagsBuiltin = 0x00010000;

struct ImageCodecInfo {
    Guid Clsid;
    Guid FormatID;
    const char16_t* CodecName = nullptr;
    const char16_t* DllName = nullptr;
    const char16_t* FormatDescription = nullptr;
    const char16_t* FilenameExtension = nullptr;
    const char16_t* MimeType = nullptr;
    DWORD Flags = 0;
    DWORD Version = 0;
    DWORD SigCount = 0;
    DWORD SigSize = 0;
    const std::uint8_t* SigPattern = nullptr;
    const std::uint8_t* SigMask = nullptr;
};

// The installed encoders: BMP, JPEG and PNG, in that order. `size` is the bytes that
// GdipGetImageEncoders needs: the records followed by the texts and signatures they
// point at, all inside the caller's buffer.
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size);
GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);

struct EncoderParameter {
    ::platform::Guid Guid;
    std::uint32_t NumberOfValues = 0;
    std::uint32_t Type = 0;  // 4 = EncoderParameterValueTypeLong
    void* Value = nullptr;
};
struct EncoderParameters {
    UINT Count = 0;
    EncoderParameter Parameter[1];
};

// Encodes the current frame with the encoder of that class id (JPEG takes an
// EncoderQuality parameter, 0..100). An unknown class id gives FileNotFound, as GDI+
// does when no encoder matches.
GpStatus GdipSaveImageToStream(GpImage* image, IStream* stream, const Guid* encoderClsid,
                               const EncoderParameters* params);
GpStatus GdipSaveImageToFile(GpImage* image, const char16_t* fileName, const Guid* encoderClsid,
                             const EncoderParameters* params);
// Our in-memory form: the encoded bytes replace `out`.
GpStatus GdipSaveImageToBytes(GpImage* image, const Guid* encoderClsid,
                              const EncoderParameters* params, std::vector<std::uint8_t>& out);
// PNG bytes of the current frame for the program's own use (pictures handed between its
// parts and decoded again here), made with less work for small pictures than a file's;
// `out` is replaced.
GpStatus GdipSaveImageToPictureBytes(GpImage* image, std::vector<std::uint8_t>& out);

// ---- creating and disposing ----------------------------------------------------------

// Reads the stream from its current position to its end and decodes it.
GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap);
GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image);
// Decodes bytes held in memory.
GpStatus GdipCreateBitmapFromBytes(const void* data, std::size_t size, GpBitmap** bitmap);
// The same, for a caller that keeps all it derives from the picture: bytes not decoded
// before are not kept for a later request, which spares a copy of all the pixels.
GpStatus CreateBitmapFromBytesUnkept(const void* data, std::size_t size, GpBitmap** bitmap);
// Forgets every decoded picture kept for the next request of the same bytes (the program
// is quiet: the next paint decodes what it draws again); the bytes they held.
std::size_t ReleaseDecodedImages();
// The file is named in UTF-16 (program paths converted with MultiByteToWideChar); "\"
// and "/" both separate folders.
GpStatus GdipCreateBitmapFromFile(const char16_t* fileName, GpBitmap** bitmap);
GpStatus GdipLoadImageFromFile(const char16_t* fileName, GpImage** image);

// A new bitmap of width x height. With no scan0 it is transparent black; with scan0 the
// rows (stride bytes apart, negative for bottom-up) are copied in: our bitmaps never
// alias the caller's memory. Formats: 32bppARGB, 32bppPARGB, 32bppRGB, 24bppRGB.
GpStatus GdipCreateBitmapFromScan0(int width, int height, int stride, int format,
                                   std::uint8_t* scan0, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromHICON(Hicon icon, GpBitmap** bitmap);
// A 32-bit GDI bitmap becomes an opaque image: GDI+ ignores the alpha of BI_RGB DIBs.
GpStatus GdipCreateBitmapFromHBITMAP(Hbitmap bitmap, void* palette, GpBitmap** out);
// A new 32-bit DIB holding the image composed over the background colour (0 keeps the
// image's own alpha, premultiplied).
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, Hbitmap* out, Argb background);
GpStatus GdipCreateHICONFromBitmap(GpBitmap* bitmap, Hicon* out);

GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipCloneImage(GpImage* image, GpImage** clone);
// Is this a live image made by these functions? (Pointers kept as integers are checked
// against this registry, never trusted.)
bool isLiveImage(const GpImage* image);

// ---- queries -------------------------------------------------------------------------

GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipGetImageDimension(GpImage* image, float* width, float* height);
GpStatus GdipGetImageRawFormat(GpImage* image, Guid* format);
GpStatus GdipGetImagePixelFormat(GpImage* image, int* format);
GpStatus GdipGetImageHorizontalResolution(GpImage* image, float* dpi);
GpStatus GdipGetImageVerticalResolution(GpImage* image, float* dpi);

// ---- pixels --------------------------------------------------------------------------

// Un-premultiplied ARGB; InvalidParameter outside the bitmap.
GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, int x, int y, Argb* colour);
GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, int x, int y, Argb colour);

// The area must lie inside the bitmap (InvalidParameter otherwise). The float form
// truncates toward zero. The clone's raw format is MemoryBMP.
GpStatus GdipCloneBitmapArea(float x, float y, float width, float height, int format,
                             GpBitmap* source, GpBitmap** clone);
GpStatus GdipCloneBitmapAreaI(int x, int y, int width, int height, int format,
                              GpBitmap* source, GpBitmap** clone);

inline constexpr UINT ImageLockModeRead = 1;
inline constexpr UINT ImageLockModeWrite = 2;
inline constexpr UINT ImageLockModeUserInputBuf = 4;
struct BitmapData {
    UINT Width = 0;
    UINT Height = 0;
    int Stride = 0;
    int PixelFormat = 0;
    void* Scan0 = nullptr;
    std::uintptr_t Reserved = 0;
};
// 32bppARGB, 32bppPARGB and 32bppRGB views of a rectangle (nullptr: the whole bitmap).
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const Rect* rect, UINT flags, int format,
                            BitmapData* data);
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data);

// Rotate/flip types 0..7 (RotateNoneFlipNone .. Rotate270FlipX).
GpStatus GdipImageRotateFlip(GpImage* image, int type);

// ---- frames --------------------------------------------------------------------------

GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count);
GpStatus GdipImageGetFrameDimensionsList(GpImage* image, Guid* dimensions, UINT count);
// FrameDimensionTime for GIFs, FrameDimensionPage otherwise; every image has 1 frame
// at least.
GpStatus GdipImageGetFrameCount(GpImage* image, const Guid* dimension, UINT* count);
GpStatus GdipImageSelectActiveFrame(GpImage* image, const Guid* dimension, UINT index);

inline constexpr std::uint32_t PropertyTagFrameDelay = 0x5100;
inline constexpr std::uint32_t PropertyTagLoopCount = 0x5101;
inline constexpr std::uint16_t PropertyTagTypeShort = 3;
inline constexpr std::uint16_t PropertyTagTypeLong = 4;
struct PropertyItem {
    std::uint32_t id = 0;
    std::uint32_t length = 0;  // bytes of the value
    std::uint16_t type = 0;
    void* value = nullptr;     // points just behind this record, inside the same buffer
};
// Frame delays (LONG per frame, 1/100 s) and the loop count (SHORT) of GIFs;
// PropertyNotFound for anything else.
GpStatus GdipGetPropertyItemSize(GpImage* image, std::uint32_t propId, UINT* size);
GpStatus GdipGetPropertyItem(GpImage* image, std::uint32_t propId, UINT size, PropertyItem* buffer);

// ---- image attributes ----------------------------------------------------------------

inline constexpr int ColorAdjustTypeDefault = 0;
inline constexpr int ColorAdjustTypeBitmap = 1;
inline constexpr int ColorAdjustTypeBrush = 2;
inline constexpr int ColorAdjustTypePen = 3;
inline constexpr int ColorAdjustTypeText = 4;
inline constexpr int ColorAdjustTypeCount = 5;

inline constexpr int ColorMatrixFlagsDefault = 0;
inline constexpr int ColorMatrixFlagsSkipGrays = 1;
inline constexpr int ColorMatrixFlagsAltGray = 2;

// GDI+'s ColorMatrix: the row vector (r, g, b, a, 1), components 0..1, times m.
struct ColorMatrix {
    float m[5][5] = {};
};

struct GpImageAttributes {
    struct Adjust {
        bool enabled = false;
        ColorMatrix matrix;
        bool hasGrey = false;
        ColorMatrix grey;
        int flags = ColorMatrixFlagsDefault;
    };
    Adjust adjust[ColorAdjustTypeCount];
    WrapMode wrapMode = WrapMode::Clamp;
    Argb wrapColour{0};
    bool wrapClamp = false;
};

GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes);
GpStatus GdipCloneImageAttributes(const GpImageAttributes* attributes, GpImageAttributes** clone);
GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes);
// enable FALSE clears the matrix of that adjust type. AltGray without a grey matrix is
// InvalidParameter, as is an adjust type outside 0..4 or flags outside 0..2.
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, int adjustType,
                                           BOOL enable, const ColorMatrix* matrix,
                                           const ColorMatrix* grey, int flags);
GpStatus GdipSetImageAttributesWrapMode(GpImageAttributes* attributes, WrapMode wrap, Argb colour,
                                        BOOL clamp);

// What drawing an image with these attributes does to its pixels: the bitmap adjust
// type's matrix when one is set, else the default type's, applied to un-premultiplied
// colours, clamped, then premultiplied again. No attributes or no matrix: a copy.
Surface applyImageAttributes(const GpImageAttributes* attributes, const Surface& source);
void applyImageAttributesInPlace(const GpImageAttributes* attributes, Surface& pixels);

// ---- GIF frame layout, without decoding -----------------------------------------------

// From the file's blocks alone: the frames a decode of these GIF bytes gives (fewer past
// the decoding cap) and their delays in 1/100 s as the file has them (0 kept). The pixel
// decoder may still give fewer for a damaged file. Not a GIF, or no complete frame:
// InvalidParameter; past the decoding cap: OutOfMemory; both with a count of 0.
GpStatus GdipGetGifFrameLayout(const void* data, std::size_t size, UINT* frameCount, std::vector<int>* delays);

}  // namespace platform
