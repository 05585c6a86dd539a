#include "app/frame/WindowShadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/win/FirstPicture.h"
#include "platform/win/win.h"
#include "ui/draw/DrawHelpers.h"

namespace sonivex {

using namespace platform;

namespace {

// The alphas of the built-in pictures' bands, from the outer edge inward.
constexpr std::array<int, 5> kBand5 = {15, 31, 53, 79, 111};
constexpr std::array<int, 10> kBand10 = {11, 19, 28, 40, 53, 68, 85, 105, 122, 137};
constexpr int kBuiltinSide = 100;
constexpr int kMaxShadowSize = 1000;

Hwnd shadowOf(Hwnd owner) { return Hwnd(GetProp(owner, kShadowProp)); }

// Until the process's first picture is out, a shadow that comes out of hiding is placed but
// not drawn: the window system maps a shadow only once its owner is in view, so its rings
// would only hold up the picture they lie around. The owner's first message after the
// picture has it drawn, or else a poll soon after.
constexpr const char* kShadowOwedProp = "Pelox.WndShadow.Owed";
constexpr UINT kOwedShadowPollMs = 10;
int owedShadows = 0;

void paintOwedShadow(Hwnd owner) {
    if (owedShadows == 0 || !firstPictureShown()) return;
    const Hwnd shadow = shadowOf(owner);
    if (shadow && IsWindow(shadow) && GetProp(shadow, kShadowOwedProp) != 0) paintDropShadow(owner, 0, 0);
}

void oweShadowPicture(Hwnd owner, Hwnd shadow) {
    if (GetProp(shadow, kShadowOwedProp) != 0) return;
    SetProp(shadow, kShadowOwedProp, 1);
    ++owedShadows;
    SetTimer(Hwnd(), 0, kOwedShadowPollMs, MakeTimerProc([owner](Hwnd, UINT, std::intptr_t timer, DWORD) {
                 if (IsWindow(owner) && !firstPictureShown()) return;
                 KillTimer(Hwnd(), timer);
                 if (IsWindow(owner)) paintOwedShadow(owner);
             }));
}

// Places the shadow around its owner; the picture is drawn again only when its size
// changes, the shadow comes out of hiding or `repaint` asks (a new colour or size): a
// move keeps the layered picture, and the rings are the costliest drawing of a start.
void placeShadow(Hwnd owner, std::optional<bool> visible, bool repaint) {
    const Hwnd shadow = shadowOf(owner);
    if (!shadow || !IsWindow(shadow)) return;
    const bool shown = visible.value_or(IsWindowVisible(owner) != 0);
    if (!shown || IsZoomed(owner) || IsIconic(owner)) {
        ShowWindow(shadow, SW_HIDE);
        return;
    }
    if (!IsWindowVisible(shadow)) {
        ShowWindow(shadow, SW_SHOWNA);
        repaint = true;
    }
    Rect r;
    GetWindowRect(owner, &r);
    if (r.width() == 0 || r.height() == 0) return;
    const int s = static_cast<int>(GetProp(shadow, kShadowSizeProp));
    Rect before;
    GetWindowRect(shadow, &before);
    SetWindowPos(shadow, Hwnd(), r.left - s, r.top - s, r.width() + 2 * s, r.height() + 2 * s,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (repaint || before.width() != r.width() + 2 * s || before.height() != r.height() + 2 * s) {
        if (firstPictureShown())
            paintDropShadow(owner, r.width() + 2 * s, r.height() + 2 * s);
        else
            oweShadowPicture(owner, shadow);
    }
}

// Every message goes to the procedure that was in place first; a move, resize or show
// then places the shadow. The show message's own flag decides, since the window's
// visibility has not changed yet when it arrives.
LRESULT dropShadowOwnerProc(Hwnd window, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = GetProp(window, kShadowProcProp);
    const LRESULT result = previous ? CallWindowProc(previous, window, msg, wParam, lParam)
                                    : DefWindowProc(window, msg, wParam, lParam);
    if (msg == WM_MOVE || msg == WM_SIZE) {
        placeDropShadow(window);
    } else if (msg == WM_SHOWWINDOW) {
        placeDropShadow(window, wParam != 0);
    }
    paintOwedShadow(window);
    return result;
}

void removeWindowShadow(Hwnd window) {
    const Hwnd shadow = shadowOf(window);
    if (shadow && IsWindow(shadow)) {
        if (GetProp(shadow, kShadowOwedProp) != 0) --owedShadows;
        RemoveProp(shadow, kShadowOwedProp);
        RemoveProp(shadow, kShadowColourProp);
        RemoveProp(shadow, kShadowSizeProp);
        DestroyWindow(shadow);
    }
    RemoveProp(window, kShadowProp);
    if (const WNDPROC previous = GetProp(window, kShadowProcProp)) {
        SetWindowLong(window, GWL_WNDPROC, previous);
        RemoveProp(window, kShadowProcProp);
    }
}

// Alpha of the built-in picture at (x, y): the band's value by the distance from the
// outer edge, measured round the inner corner point in the corners so that they soften.
int builtinAlpha(const int* band, int bandWidth, int x, int y) {
    const int dx = std::min(x, kBuiltinSide - 1 - x), dy = std::min(y, kBuiltinSide - 1 - y);
    if (dx >= bandWidth && dy >= bandWidth) return 0;
    if (dx >= bandWidth || dy >= bandWidth) return band[std::min(dx, dy)];
    const double fromInner = std::hypot(bandWidth - 1 - dx, bandWidth - 1 - dy);
    const int depth = bandWidth - 1 - static_cast<int>(std::lround(fromInner));
    return depth < 0 ? 0 : band[depth];
}

GpImage* makeBuiltinShadowImage(const int* band, int bandWidth) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kBuiltinSide) * kBuiltinSide);
    for (int y = 0; y < kBuiltinSide; ++y)
        for (int x = 0; x < kBuiltinSide; ++x)
            pixels[static_cast<std::size_t>(y * kBuiltinSide + x)] =
                static_cast<std::uint32_t>(builtinAlpha(band, bandWidth, x, y)) << 24;
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(kBuiltinSide, kBuiltinSide, kBuiltinSide * 4, PixelFormat32bppARGB,
                              reinterpret_cast<std::uint8_t*>(pixels.data()), &bitmap);
    return bitmap;
}

void drawRings(GpGraphics* graphics, ColorRef colour, int size, int width, int height) {
    // Nothing is drawn over the area the window itself covers.
    GdipSetClipRect(graphics, static_cast<REAL>(size), static_cast<REAL>(size), static_cast<REAL>(width - 2 * size),
                    static_cast<REAL>(height - 2 * size), CombineMode::Xor);
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    GdipSetCompositingQuality(graphics, CompositingQuality::AssumeLinear);
    for (int i = 1; i <= size; ++i) {
        GpPen* pen = nullptr;
        GdipCreatePen1(dropShadowArgb(colour, dropShadowRingAlpha(size, i)), 1.0f, GpUnit::Pixel, &pen);
        GpPath* path = dropShadowRoundRectPath(static_cast<float>(i - 1), static_cast<float>(i - 1),
                                               static_cast<float>(width - 2 * i + 1),
                                               static_cast<float>(height - 2 * i + 1), 4);
        GdipDrawPath(graphics, pen, path);
        GdipDeletePath(path);
        GdipDeletePen(pen);
    }
    GdipResetClip(graphics);
}

// How far in from a side a ring still bends round its corner (the corner radius, the
// pen's half width and the anti-aliased pixel beside it, with a pixel to spare).
constexpr int kRingCornerReach = 6;

// The rings on a picture that is still clear, pixel for pixel as drawRings draws them
// there. Along a side each ring is a straight line, so every column (row) of a side away
// from the corners is the same; the rings are drawn once on a picture that holds the four
// corners and one column and row of the sides, and copied out: the corners as they are,
// the middle column and row stretched along the sides (nearest neighbour, so copied).
// Drawing the rings round a whole window was the costliest drawing of a start.
void drawRingsOnClearPicture(Hdc dc, ColorRef colour, int size, int width, int height) {
    const int corner = size + kRingCornerReach;
    const int side = 2 * corner + 1;
    if (width <= side || height <= side) {
        GpGraphics* graphics = nullptr;
        GdipCreateFromHDC(dc, &graphics);
        drawRings(graphics, colour, size, width, height);
        GdipDeleteGraphics(graphics);
        return;
    }
    const Hdc pattern = createMemoryDibDc({0, 0, side, side});
    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(pattern, &graphics);
    drawRings(graphics, colour, size, side, side);
    GdipDeleteGraphics(graphics);
    const int far = corner + 1, midW = width - 2 * corner, midH = height - 2 * corner;
    BitBlt(dc, 0, 0, corner, corner, pattern, 0, 0, SRCCOPY);
    BitBlt(dc, width - corner, 0, corner, corner, pattern, far, 0, SRCCOPY);
    BitBlt(dc, 0, height - corner, corner, corner, pattern, 0, far, SRCCOPY);
    BitBlt(dc, width - corner, height - corner, corner, corner, pattern, far, far, SRCCOPY);
    StretchBlt(dc, corner, 0, midW, corner, pattern, corner, 0, 1, corner, SRCCOPY);
    StretchBlt(dc, corner, height - corner, midW, corner, pattern, corner, far, 1, corner, SRCCOPY);
    StretchBlt(dc, 0, corner, corner, midH, pattern, 0, corner, corner, 1, SRCCOPY);
    StretchBlt(dc, width - corner, corner, corner, midH, pattern, far, corner, corner, 1, SRCCOPY);
    DeleteDC(pattern);
}

bool drawnAsRings(ColorRef colour, int size) { return size > 0 && !((size == 5 || size == 10) && colour.value == 0); }

}  // namespace

int setWindowShadow(Hwnd window, std::optional<ColorRef> colour, std::optional<int> size) {
    if (!IsWindow(window)) return 0;
    if (size && *size < 1) {
        removeWindowShadow(window);
        return 0;
    }
    const Hwnd shadow = createDropShadowWindow(window);
    if (!shadow) return 0;
    SetProp(shadow, kShadowColourProp, colour.value_or(ColorRef(0)).value);
    // Rings beyond 150 pixels are fully transparent; the cap keeps a wild size from making
    // a window (and a picture) larger than any screen, or overflowing the arithmetic.
    SetProp(shadow, kShadowSizeProp, std::min(size.value_or(5), kMaxShadowSize));
    placeShadow(window, {}, true);
    if (!GetProp(window, kShadowProcProp))
        SetProp(window, kShadowProcProp,
                SetWindowLong(window, GWL_WNDPROC, WndProcFromFunction(&dropShadowOwnerProc)));
    return 1;
}

Hwnd createDropShadowWindow(Hwnd owner) {
    const Hwnd existing = shadowOf(owner);
    if (existing && IsWindow(existing)) return existing;
    if (registerDropShadowClass(kDropShadowClass) == 0) return Hwnd();
    const Hwnd shadow = CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, kDropShadowClass, "",
                                       WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, 0, 0, 0, owner, 0,
                                       GetModuleHandle(nullptr), 0);
    if (!shadow) return Hwnd();
    // As the links window's callout is cut to what may show where no compositor blends it
    // with what lies below, the shadow is cut to nothing: every pixel of it is faint, and
    // shown without its alpha it would be a hard dark frame. Under a compositor the cut only
    // bounds the mouse, which the shadow lets through anyway, and the shadow shows; the
    // window system follows a compositor that starts or ends.
    SetWindowRgn(shadow, CreateRectRgn(0, 0, 0, 0), 0);
    SetProp(owner, kShadowProp, shadow.raw());
    return shadow;
}

int registerDropShadowClass(const std::string& name) {
    WNDCLASSEX known;
    if (GetClassInfoEx(GetModuleHandle(nullptr), name, &known)) return 1;
    WNDCLASSEX wc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = name;
    wc.lpfnWndProc = WndProcFromFunction(&DefWindowProc);
    return RegisterClassEx(wc) != 0 ? 1 : 0;
}

void placeDropShadow(Hwnd owner, std::optional<bool> visible) { placeShadow(owner, visible, false); }

void paintDropShadow(Hwnd owner, int width, int height) {
    const Hwnd shadow = shadowOf(owner);
    if (!shadow || !IsWindow(shadow)) return;
    if (GetProp(shadow, kShadowOwedProp) != 0) {
        SetProp(shadow, kShadowOwedProp, 0);
        --owedShadows;
    }
    if (width == 0 || height == 0) {
        Rect r;
        GetWindowRect(shadow, &r);
        width = r.width(), height = r.height();
        if (width <= 0 || height <= 0) return;
    }
    // The picture goes to the window by UpdateLayeredWindow alone: no window DC is taken,
    // which would make the window a picture of its own only to have it replaced.
    // The rings' sides reach every row, so every page of the picture is written.
    const Hdc memoryDc = createWholeDibDc({0, 0, width, height});
    const ColorRef colour(static_cast<std::uint32_t>(GetProp(shadow, kShadowColourProp)));
    const int ringCount = static_cast<int>(GetProp(shadow, kShadowSizeProp));
    if (drawnAsRings(colour, ringCount))
        drawRingsOnClearPicture(memoryDc, colour, ringCount, width, height);
    else
        drawDropShadow(shadow, memoryDc, width, height);
    // The picture is the shadow's own from here: the window takes it without a copy.
    if (Surface* picture = GetDCSurface(memoryDc))
        UpdateLayeredWindowSurface(shadow, nullptr, std::move(*picture), Size{width, height});
    DeleteDC(memoryDc);
}

void drawDropShadow(Hwnd shadow, Hdc dc, int width, int height) {
    const ColorRef colour(static_cast<std::uint32_t>(GetProp(shadow, kShadowColourProp)));
    const int size = static_cast<int>(GetProp(shadow, kShadowSizeProp));
    GpGraphics* graphics = nullptr;
    GdipCreateFromHDC(dc, &graphics);
    if (drawnAsRings(colour, size)) {
        drawRings(graphics, colour, size, width, height);
    } else if (size > 0) {
        drawShadowNineSlice(graphics, builtinShadowImage(size), static_cast<float>(width),
                            static_cast<float>(height));
    }
    GdipDeleteGraphics(graphics);
}

Argb dropShadowArgb(ColorRef colour, int alpha) { return toArgb(colour, static_cast<std::uint8_t>(alpha)); }

int dropShadowRingAlpha(int size, int ring) { return size < 1 ? 0 : (size < 9 ? 100 : 150) / size * ring; }

GpPath* dropShadowRoundRectPath(float x, float y, float width, float height, int radius) {
    GpPath* path = nullptr;
    GdipCreatePath(FillMode::Alternate, &path);
    if (radius <= 0) {
        GdipAddPathRectangle(path, x, y, width, height);
        return path;
    }
    const float d = 2.0f * static_cast<float>(std::clamp(radius, 1, 100));
    GdipAddPathArc(path, x, y, d, d, 180, 90);
    GdipAddPathArc(path, x + width - d, y, d, d, 270, 90);
    GdipAddPathArc(path, x + width - d, y + height - d, d, d, 0, 90);
    GdipAddPathArc(path, x, y + height - d, d, d, 90, 90);
    GdipClosePathFigure(path);
    return path;
}

void drawShadowNineSlice(GpGraphics* graphics, GpImage* image, float width, float height) {
    if (!graphics || !image) return;
    UINT iwRaw = 0, ihRaw = 0;
    GdipGetImageWidth(image, &iwRaw);
    GdipGetImageHeight(image, &ihRaw);
    const float iw = static_cast<float>(iwRaw), ih = static_cast<float>(ihRaw);
    const float m = (iw - 80 > 1e-7f && ih - 80 > 1e-7f) ? 20.0f : (iw - 50 > 1e-7f && ih - 50 > 1e-7f) ? 10.0f : 5.0f;
    // Stretched sizes are whole pixels, cut toward zero.
    const float midW = std::trunc(width - 2 * m), midH = std::trunc(height - 2 * m);
    const float srcX[3] = {0, m, iw - m}, srcW[3] = {m, iw - 2 * m, m};
    const float srcY[3] = {0, m, ih - m}, srcH[3] = {m, ih - 2 * m, m};
    const float dstX[3] = {0, m, width - m}, dstW[3] = {m, midW, m};
    const float dstY[3] = {0, m, height - m}, dstH[3] = {m, midH, m};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            GdipDrawImageRectRect(graphics, image, dstX[col], dstY[row], dstW[col], dstH[row], srcX[col], srcY[row],
                                  srcW[col], srcH[row], GpUnit::Pixel, nullptr, nullptr, nullptr);
}

GpImage* builtinShadowImage(int bandWidth) {
    // Kept for the program's life, as the other built-in pictures are.
    static GpImage* const image5 = makeBuiltinShadowImage(kBand5.data(), 5);
    static GpImage* const image10 = makeBuiltinShadowImage(kBand10.data(), 10);
    return bandWidth == 10 ? image10 : image5;
}

}  // namespace sonivex
