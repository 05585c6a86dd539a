// Value types, codes and object handles of the GDI+ flat API of our stand-in. The codes
// keep GDI+'s numbers, because callers store and pass them as plain integers.
#pragma once

#include <cstdint>

#include "platform/gdiplus/GpImage.h"
#include "platform/types.h"

namespace platform {

using WCHAR = char16_t;
using REAL = float;

// GDI+'s integer rectangle keeps a corner and a size (platform::Rect keeps edges).
struct RectI {
    // The far edges are x + w and y + h and lie outside. A Rect with edges 10, 20, 40, 60 becomes
    // {10, 20, 30, 40} here.
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // Compares all four fields, so two empty rectangles at different corners are not equal.
    friend constexpr bool operator==(RectI, RectI) = default;
};

// Objects behind the handles; defined inside the stand-in.
struct GpGraphics;
// Only declared here, so code that includes just this header can pass pointers to these objects
// but not create, copy or read them.
struct GpPen;
struct GpBrush;
struct GpPath;
struct GpRegion;
struct GpMatrix;
struct GpFontFamily;
struct GpFont;
struct GpStringFormat;
struct GpCachedBitmap;
struct GpFontCollection;
struct GpImageAttributes;  // the image functions own it

// Every brush kind is the same object; the functions that need one kind check it.
using GpSolidFill = GpBrush;
using GpHatch = GpBrush;
using GpTexture = GpBrush;
using GpLineGradient = GpBrush;
using GpPathGradient = GpBrush;

using GraphicsState = std::uint32_t;
using DrawImageAbort = bool (*)(void*);

// A point is 1/72 inch and a document unit 1/300 inch, so 12 points at 96 dots per inch are 16
// pixels.
enum class GpUnit : int {
    World = 0,
    Display = 1,
    Pixel = 2,
    Point = 3,
    Inch = 4,
    Document = 5,
    Millimeter = 6,
};

// For two nested squares drawn in the same direction, Alternate leaves the inner one as a hole and
// Winding fills it. rasterizePath treats any value other than Winding as Alternate.
enum class FillMode : int { Alternate = 0, Winding = 1 };

// Prepend makes the new transform act before the existing one. With a translation by 10 in place,
// adding a scale of 2 takes x = 5 to 20 when prepended and to 30 when appended.
enum class MatrixOrder : int { Prepend = 0, Append = 1 };

// The region is the left operand and the new shape the right one. validCombine relies on these
// values running from 0 to 5 without a gap.
enum class CombineMode : int {
    Replace = 0,
    Intersect = 1,
    Union = 2,
    Xor = 3,
    Exclude = 4,
    Complement = 5,
};

enum class SmoothingMode : int {
    Invalid = -1,
    Default = 0,
    HighSpeed = 1,
    HighQuality = 2,
    None = 3,
    AntiAlias = 4,
    AntiAlias8x8 = 5,
};

enum class TextRenderingHint : int {
    SystemDefault = 0,
    SingleBitPerPixelGridFit = 1,
    SingleBitPerPixel = 2,
    AntiAliasGridFit = 3,
    AntiAlias = 4,
    ClearTypeGridFit = 5,
};

enum class InterpolationMode : int {
    Invalid = -1,
    Default = 0,
    LowQuality = 1,
    HighQuality = 2,
    Bilinear = 3,
    Bicubic = 4,
    NearestNeighbor = 5,
    HighQualityBilinear = 6,
    HighQualityBicubic = 7,
};

enum class PixelOffsetMode : int {
    Invalid = -1,
    Default = 0,
    HighSpeed = 1,
    HighQuality = 2,
    None = 3,
    Half = 4,
};

// SourceOver blends by the source's alpha; SourceCopy overwrites the target, alpha included.
enum class CompositingMode : int { SourceOver = 0, SourceCopy = 1 };

enum class CompositingQuality : int {
    Invalid = -1,
    Default = 0,
    HighSpeed = 1,
    HighQuality = 2,
    GammaCorrected = 3,
    AssumeLinear = 4,
};

enum class DashStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };

// The anchor caps have bit 0x10 set, which keeps them apart from the plain caps.
enum class LineCap : int {
    Flat = 0,
    Square = 1,
    Round = 2,
    Triangle = 3,
    NoAnchor = 0x10,
    SquareAnchor = 0x11,
    RoundAnchor = 0x12,
    DiamondAnchor = 0x13,
    ArrowAnchor = 0x14,
};

// The numbers match LineCap's for the same shapes, which is why 1 is skipped: Square has no dash
// counterpart.
enum class DashCap : int { Flat = 0, Round = 2, Triangle = 3 };

enum class LineJoin : int { Miter = 0, Bevel = 1, Round = 2, MiterClipped = 3 };

// All brush kinds share one C++ type, so the compiler cannot tell them apart; this value does.
enum class BrushType : int { SolidColor = 0, HatchFill = 1, TextureFill = 2, PathGradient = 3, LinearGradient = 4 };

// The flips act as bits: 1 mirrors in x, 2 in y, and 3 is both. Clamp is a separate value, not a
// further bit to combine.
enum class WrapMode : int { Tile = 0, TileFlipX = 1, TileFlipY = 2, TileFlipXY = 3, Clamp = 4 };

enum class LinearGradientMode : int { Horizontal = 0, Vertical = 1, ForwardDiagonal = 2, BackwardDiagonal = 3 };

// The hatch styles, by GDI+ number.
enum class HatchStyle : int {
    // The numbers run from 0 to 52 without a gap, so a range check is enough to validate one.
    Horizontal = 0,
    Vertical = 1,
    ForwardDiagonal = 2,
    BackwardDiagonal = 3,
    Cross = 4,
    DiagonalCross = 5,
    Percent05 = 6,
    Percent10 = 7,
    Percent20 = 8,
    Percent25 = 9,
    Percent30 = 10,
    Percent40 = 11,
    Percent50 = 12,
    Percent60 = 13,
    Percent70 = 14,
    Percent75 = 15,
    Percent80 = 16,
    Percent90 = 17,
    LightDownwardDiagonal = 18,
    LightUpwardDiagonal = 19,
    DarkDownwardDiagonal = 20,
    DarkUpwardDiagonal = 21,
    WideDownwardDiagonal = 22,
    WideUpwardDiagonal = 23,
    LightVertical = 24,
    LightHorizontal = 25,
    NarrowVertical = 26,
    NarrowHorizontal = 27,
    DarkVertical = 28,
    DarkHorizontal = 29,
    DashedDownwardDiagonal = 30,
    DashedUpwardDiagonal = 31,
    DashedHorizontal = 32,
    DashedVertical = 33,
    SmallConfetti = 34,
    LargeConfetti = 35,
    ZigZag = 36,
    Wave = 37,
    DiagonalBrick = 38,
    HorizontalBrick = 39,
    Weave = 40,
    Plaid = 41,
    Divot = 42,
    DottedGrid = 43,
    DottedDiamond = 44,
    Shingle = 45,
    Trellis = 46,
    Sphere = 47,
    SmallGrid = 48,
    SmallCheckerBoard = 49,
    LargeCheckerBoard = 50,
    OutlinedDiamond = 51,
    SolidDiamond = 52,
};

// Near is the side where reading starts: left for left-to-right text, right when the right-to-left
// flag is set.
enum class StringAlignment : int { Near = 0, Center = 1, Far = 2 };

enum class StringTrimming : int {
    None = 0,
    Character = 1,
    Word = 2,
    EllipsisCharacter = 3,
    EllipsisWord = 4,
    EllipsisPath = 5,
};

// Show underlines the character after an ampersand, Hide drops the ampersand without underlining,
// and None draws it as ordinary text.
enum class HotkeyPrefix : int { None = 0, Show = 1, Hide = 2 };

// String format flags (bits).
inline constexpr int StringFormatFlagsDirectionRightToLeft = 0x0001;
// The flags are separate bits to be joined with |, and their values have gaps, so they cannot be
// counted through.
inline constexpr int StringFormatFlagsDirectionVertical = 0x0002;
inline constexpr int StringFormatFlagsNoFitBlackBox = 0x0004;
inline constexpr int StringFormatFlagsDisplayFormatControl = 0x0020;
inline constexpr int StringFormatFlagsNoFontFallback = 0x0400;
inline constexpr int StringFormatFlagsMeasureTrailingSpaces = 0x0800;
inline constexpr int StringFormatFlagsNoWrap = 0x1000;
inline constexpr int StringFormatFlagsLineLimit = 0x2000;
inline constexpr int StringFormatFlagsNoClip = 0x4000;

// Font style bits.
inline constexpr int FontStyleRegular = 0;
// Styles add up as bits: bold italic is 1 | 2 = 3. Regular is 0, so it cannot be tested with &.
inline constexpr int FontStyleBold = 1;
inline constexpr int FontStyleItalic = 2;
inline constexpr int FontStyleUnderline = 4;
inline constexpr int FontStyleStrikeout = 8;

// Driver-string flags (bits).
inline constexpr int DriverStringOptionsCmapLookup = 1;
// Without CmapLookup a driver string holds glyph indices instead of characters.
inline constexpr int DriverStringOptionsVertical = 2;
inline constexpr int DriverStringOptionsRealizedAdvance = 4;
inline constexpr int DriverStringOptionsLimitSubpixel = 8;

// A half-open range: first = 2 with length = 3 covers positions 2, 3 and 4.
struct CharacterRange {
    int first = 0;
    int length = 0;
};

// The defaults ask for version 1 of the interface, with no debug callback and neither suppression
// set.
struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = 0;
    BOOL SuppressExternalCodecs = 0;
};

struct GdiplusStartupOutput {
    // Both hooks start as null, so a caller can tell whether they were filled in.
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

}  // namespace platform
