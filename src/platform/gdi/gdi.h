// The GDI stand-in: device contexts on surfaces, bitmaps and DIB sections, regions,
// clipping, raster copies and alpha blends, pixels, solid brushes and icons.
//
// Handles come from one table of GDI objects (bitmaps, regions, brushes, icons) and
// one table of device contexts. A handle value is never given out twice in a run, so
// a stale handle names nothing instead of somebody else's object.
//
// Coordinates of a DC are device coordinates (no mapping modes). A DC made on a window
// surface has an origin inside the surface and a bounding rectangle (the window's
// visible area); its clip region, when one is selected, further limits drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/types.h"

namespace platform {

// ---- constants -------------------------------------------------------------------------

// Region types (results of region and clip calls).
inline constexpr int RGN_ERROR = 0;  // Win32 ERROR
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// Region combination modes (CombineRgn, ExtSelectClipRgn).
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD CAPTUREBLT = 0x40000000;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Alpha blending.
inline constexpr std::uint8_t AC_SRC_OVER = 0;
inline constexpr std::uint8_t AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
    std::uint8_t BlendOp = AC_SRC_OVER;
    std::uint8_t BlendFlags = 0;
    std::uint8_t SourceConstantAlpha = 255;
    std::uint8_t AlphaFormat = 0;
};

// Bitmap headers (only 32-bit BI_RGB DIBs are made).
inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: bottom-up rows; negative: top-down
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 32;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    std::uint32_t bmiColors[1] = {0};
};

// GetObject on a bitmap.
struct BITMAP {
    std::int32_t bmType = 0;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    std::int32_t bmWidthBytes = 0;
    std::uint16_t bmPlanes = 1;
    std::uint16_t bmBitsPixel = 32;
    void* bmBits = nullptr;  // DIB sections only
};
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;  // biHeight keeps the sign it was created with
};

// GetDeviceCaps indexes.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// DrawIconEx flags.
inline constexpr UINT DI_MASK = 1;
inline constexpr UINT DI_IMAGE = 2;
inline constexpr UINT DI_NORMAL = 3;

inline constexpr std::uint32_t CLR_INVALID = 0xFFFFFFFF;

// ---- device contexts --------------------------------------------------------------------

// A DC drawing into a surface the caller owns (a window's composed surface): device
// point (0, 0) is `origin` in the surface, and nothing is drawn outside `bounds`
// (surface coordinates). The surface must outlive the DC; DeleteDC releases it.
Hdc CreateSurfaceDC(Surface* surface, Point origin, Rect bounds);
// Moves a surface DC (the window moved inside its top-level or was resized).
bool SetSurfaceDCPlacement(Hdc dc, Point origin, Rect bounds);
// The surface a DC draws into (a memory DC: its selected bitmap's pixels) and, when
// asked, the surface position of device point (0, 0). nullptr for an unknown DC.
Surface* GetDCSurface(Hdc dc, Point* origin = nullptr);
// The area a DC may draw into, as rectangles in surface coordinates: the surface DC's
// bounds and/or the selected clip region, cut to the surface. False when the DC has
// neither (all of the surface may be drawn) or is unknown.
bool GetDCClipRects(Hdc dc, std::vector<Rect>& rects);

// A memory DC holding a 1x1 stock bitmap until a bitmap is selected. `like` is ignored.
Hdc CreateCompatibleDC(Hdc like);
// Deletes any DC. A memory DC that still holds the bitmap first selected into it frees
// that bitmap too: callers of the component library only ever delete the DC.
BOOL DeleteDC(Hdc dc);
bool IsDC(Hdc dc);

int GetDeviceCaps(Hdc dc, int index);
int SetBkMode(Hdc dc, int mode);
ColorRef SetTextColor(Hdc dc, ColorRef colour);

// ---- bitmaps ------------------------------------------------------------------------

// A 32-bit BI_RGB DIB section, zero-initialised. `*bits` (when asked) points at the
// pixels, width x |height| 32-bit words, stored TOP-DOWN and premultiplied whatever the
// sign of biHeight; the sign is kept (GetObject with DIBSECTION, IsBottomUpDIB) for
// readers that walk raw rows. Other formats give 0.
Hbitmap CreateDIBSection(Hdc dc, const BITMAPINFO* info, UINT usage, void** bits,
                         Hglobal section = Hglobal(), DWORD offset = 0);
// A 32-bit bitmap of width x height, zero-initialised (0 for sizes below 1).
Hbitmap CreateCompatibleBitmap(Hdc dc, int width, int height);
// A bitmap holding a copy of the given premultiplied pixels (for the image functions).
Hbitmap CreateBitmapFromSurface(const Surface& pixels);
// The same taking the pixels over, without a copy: the surface is left empty, unless the
// size is refused (no bitmap), which leaves it as it was.
Hbitmap CreateBitmapFromSurface(Surface&& pixels);
// The pixels of a bitmap (nullptr when unknown); valid until the bitmap is deleted.
Surface* GetBitmapSurface(Hbitmap bitmap);
bool IsBottomUpDIB(Hbitmap bitmap);
// Size query: fills BITMAP (or DIBSECTION) and returns the bytes written, 0 on error.
int GetObject(Hbitmap bitmap, int size, void* out);
// The bitmap selected into a DC (the stock one when none was).
Hbitmap GetCurrentBitmap(Hdc dc);
// The pixels of deleted large bitmaps are kept for the next bitmaps of their sizes, which
// a burst of painting makes and drops again and again. Whether large bitmaps were made or
// deleted since the last call: the message loop's measure of such a burst.
bool LargeBitmapsChangedSinceAsked();
// Gives the kept pixels back once the burst is over; the bytes let go of.
std::size_t ReleaseSparePixels();
// The bytes of pixels kept so.
std::size_t SparePixelBytes();

// ---- selection and deletion ----------------------------------------------------------

// Selects a bitmap into a memory DC; returns the previous one, 0 on failure (a window
// DC, or a bitmap already selected into another DC).
Hbitmap SelectObject(Hdc dc, Hbitmap bitmap);
Hbrush SelectObject(Hdc dc, Hbrush brush);
// Selects a copy of the region as the clip region (SelectClipRgn); returns its type.
int SelectObject(Hdc dc, Hrgn region);

// Deleting a bitmap still selected into a DC fails, as in Win32.
BOOL DeleteObject(Hbitmap bitmap);
BOOL DeleteObject(Hrgn region);
BOOL DeleteObject(Hbrush brush);

// ---- regions -----------------------------------------------------------------------

Hrgn CreateRectRgn(int left, int top, int right, int bottom);
Hrgn CreateRectRgnIndirect(const Rect& rect);
// Rounded rectangle: the region covers left..right-1 and top..bottom-1 (the right and
// bottom edges are outside, as in GDI), with elliptical corners of width x height.
Hrgn CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
Hrgn CreateEllipticRgn(int left, int top, int right, int bottom);
// The union of a list of rectangles (a rasterised path, a window shape).
Hrgn CreateRgnFromRects(const std::vector<Rect>& rects);
// The region's rectangles (bands, top to bottom); false for an unknown region.
bool GetRegionRects(Hrgn region, std::vector<Rect>& rects);
// dest = src1 op src2 (RGN_COPY: dest = src1); the type of the result.
int CombineRgn(Hrgn dest, Hrgn src1, Hrgn src2, int mode);
int OffsetRgn(Hrgn region, int dx, int dy);
int GetRgnBox(Hrgn region, Rect* box);
BOOL PtInRegion(Hrgn region, int x, int y);
BOOL RectInRegion(Hrgn region, const Rect* rect);
BOOL EqualRgn(Hrgn a, Hrgn b);
BOOL SetRectRgn(Hrgn region, int left, int top, int right, int bottom);

// ---- clipping ----------------------------------------------------------------------

// With no clip region yet, these start from the whole device area of the DC.
int ExcludeClipRect(Hdc dc, int left, int top, int right, int bottom);
int IntersectClipRect(Hdc dc, int left, int top, int right, int bottom);
// A copy of the region becomes the clip region; no region removes clipping.
int SelectClipRgn(Hdc dc, Hrgn region);
// Modes RGN_AND .. RGN_COPY; RGN_COPY with no region removes clipping.
int ExtSelectClipRgn(Hdc dc, Hrgn region, int mode);
// 1 with a copy of the clip region in `region` (which must exist), 0 when the DC has
// none, -1 on error.
int GetClipRgn(Hdc dc, Hrgn region);
// The bounding box of what may be drawn, in device coordinates; the region type.
int GetClipBox(Hdc dc, Rect* box);

// ---- raster operations ---------------------------------------------------------------

// SRCCOPY (with or without CAPTUREBLT), BLACKNESS and WHITENESS; pixels are copied with
// their alpha. Parts of the source outside its surface leave the destination alone.
BOOL BitBlt(Hdc dest, int x, int y, int width, int height, Hdc src, int srcX, int srcY,
            DWORD rop);
// Nearest-neighbour scaling; negative sizes mirror, as in GDI.
BOOL StretchBlt(Hdc dest, int x, int y, int width, int height, Hdc src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop);
// Two formulas, per channel including alpha, with SCA the constant alpha:
//   AC_SRC_ALPHA: dst = src*SCA/255 + dst*(1 - srcA*SCA/255^2)   (premultiplied over)
//   0:            dst = src*SCA/255 + dst*(1 - SCA/255)
// Fails (FALSE, nothing drawn) for negative sizes or a source rectangle that is not
// inside the source surface. The source is scaled nearest-neighbour.
BOOL GdiAlphaBlend(Hdc dest, int x, int y, int width, int height, Hdc src, int srcX, int srcY,
                   int srcWidth, int srcHeight, BLENDFUNCTION blend);
BOOL AlphaBlend(Hdc dest, int x, int y, int width, int height, Hdc src, int srcX, int srcY,
                int srcWidth, int srcHeight, BLENDFUNCTION blend);

// The stored colour as a COLORREF, alpha ignored; CLR_INVALID outside the surface or
// the clip.
ColorRef GetPixel(Hdc dc, int x, int y);
// Writes an opaque pixel; returns the colour written or CLR_INVALID.
ColorRef SetPixel(Hdc dc, int x, int y, ColorRef colour);

Hbrush CreateSolidBrush(ColorRef colour);
// Fills with an opaque colour, right and bottom edges excluded.
int FillRect(Hdc dc, const Rect* rect, Hbrush brush);

// ---- rectangles and system colours ------------------------------------------------------

// The Win32 rectangle helpers the painters call. A rectangle whose right edge is not
// right of its left edge (or bottom not below top) is empty, inverted ones included.
BOOL SetRectEmpty(Rect* rect);
BOOL IsRectEmpty(const Rect* rect);
BOOL OffsetRect(Rect* rect, int dx, int dy);

inline constexpr int COLOR_BTNFACE = 15;
// The classic button-face grey for COLOR_BTNFACE (no theme is read); 0 for indexes
// nobody asks for, as Win32 answers an unknown index.
ColorRef GetSysColor(int index);

// ---- icons ---------------------------------------------------------------------------

// An icon or cursor image from premultiplied pixels (the image functions and the cursor
// loaders make them).
Hicon CreateIconFromSurface(const Surface& pixels, bool isIcon = true, Point hotSpot = {});
// The icon's pixels (nullptr when unknown).
const Surface* GetIconSurface(Hicon icon);
bool GetIconHotSpot(Hicon icon, Point* hotSpot, bool* isIcon);
Hicon CopyIcon(Hicon icon);
BOOL DestroyIcon(Hicon icon);
// An icon or cursor from the bytes of one icon resource: a BITMAPINFOHEADER DIB (height
// counting the AND mask) or a PNG; for a cursor (isIcon FALSE) the bytes start with the
// hot spot as two 16-bit words. cx and cy (0: the image's own size) scale the picture.
// 0 for data that is cut short or does not decode; the bytes are never read past size.
Hicon CreateIconFromResourceEx(const std::uint8_t* bytes, DWORD size, BOOL isIcon, DWORD version, int cx, int cy,
                               UINT flags);
// Draws the icon (scaled to cx x cy, 0 meaning its own size) with per-pixel alpha.
BOOL DrawIconEx(Hdc dc, int x, int y, Hicon icon, int cx, int cy, UINT step, Hbrush background,
                UINT flags);

}  // namespace platform
