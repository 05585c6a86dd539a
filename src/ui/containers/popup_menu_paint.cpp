// The popup menu's picture: the whole menu drawn into a 32-bit memory surface when the
// window is shown (transparent outside the frame), and single items repaired on it when
// the hot item changes; each time the layered window is updated from the surface.
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/containers/PopupMenu.h"
#include "ui/core/Events.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using namespace platform;

namespace {

// Draws the menu into the memory surface held in f_.memoryDc and updates the layered window from
// it. paint() makes a new surface of the client size, draws frame and background, then sends the
// items through drawItem() in mode 1 on the canvas it has open. In mode 0 drawItem() works alone:
// it opens its own canvas on the kept surface, restores the background under one item and updates
// the window itself. It relies on paint() having made that surface first. Both modes finish in
// drawItemContent().
constexpr int kIconBox = 17;
constexpr int kHotKeyPrefixNoWrap = 0x1000;
constexpr int kRotate270FlipNone = 3;
constexpr ColorRef kBlack{0};
constexpr ColorRef kDisabledText{0x606060};
constexpr int kDisabledTextAlpha = 240;
constexpr int kTextAlpha = 254;

// The settings stay on the graphics until changed, so paint() turns them on for the frame's edge,
// off again, and on once more before the items.
void setQuality(GpGraphics* graphics, bool smooth) {
    GdipSetInterpolationMode(graphics, smooth ? InterpolationMode::HighQuality : InterpolationMode::Default);
    GdipSetSmoothingMode(graphics, smooth ? SmoothingMode::AntiAlias : SmoothingMode::Default);
}

void fill(Canvas& canvas, ColorRef colour, int alpha, float x, float y, float width, float height) {
    OwnedBrush brush(newSolidBrush(colour, alpha));
    canvas.fillRectangle(brush.get(), x, y, width, height);
}

void outline(Canvas& canvas, GpPath* path, ColorRef colour, int alpha, float width) {
    OwnedPen pen(newPen(colour, alpha, width));
    canvas.drawPath(pen.get(), path);
}

// One of the library's pictures at its own size, turned when asked.
void drawPicture(Canvas& canvas, const std::string& bytes, int x, int y, int rotateFlip = -1) {
    GdiImage image;
    if (bytes.empty() || image.loadFromBytes(bytes) != 0) return;
    // The turn comes before the size is read, because a quarter turn swaps width and height. The
    // default of -1 skips it.
    if (rotateFlip >= 0) GdipImageRotateFlip(image.handle(), rotateFlip);
    canvas.drawImageSized(image.handle(), static_cast<float>(x), static_cast<float>(y),
                          static_cast<float>(image.width()), static_cast<float>(image.height()));
}

// Decodes the picture only to measure it, so that a caller can place it before drawPicture()
// decodes it again. Pass both the same rotateFlip, or the place is worked out for the unturned
// shape. Bytes that are empty or do not load give an empty size, and drawPicture() then draws
// nothing.
Size pictureSize(const std::string& bytes, int rotateFlip = -1) {
    GdiImage image;
    if (bytes.empty() || image.loadFromBytes(bytes) != 0) return {};
    if (rotateFlip >= 0) GdipImageRotateFlip(image.handle(), rotateFlip);
    return {image.width(), image.height()};
}

}  // namespace

// The background under the items: the skin's normal state over the client area when a
// skin is set, then the icon stripe. Both paths of painting share it, so a repaired item
// matches the whole paint.
void PopupMenuElement::paintBackground(Canvas& canvas, int width, int height, bool skinFrame) {
    // paint() passes false because it has already drawn the skin; a single repair passes true
    // because its clear has just wiped the skin away under the item.
    if (skinFrame && f_.frameSkin.isSet() != 0) {
        f_.frameSkin.setArea(0, 0, width, height);
        f_.frameSkin.drawNormal(canvas);
    }
    if (f_.stripeShown == 0) return;
    const int b = f_.borderWidth;
    const auto x = static_cast<float>(b + 2), y = static_cast<float>(b + 2);
    // The stripe keeps 2 pixels clear of the border at both ends: with a border of 1 and a height
    // of 200 it starts at 3 and is 194 high, ending at 197.
    const auto stripeHeight = static_cast<float>(height - 2 * b - 4);
    if (f_.flatStyle == 0) fill(canvas, kBlack, 30, x, y, static_cast<float>(f_.stripeWidth), stripeHeight);
    fill(canvas, f_.stripeColor, f_.stripeAlpha, x, y, static_cast<float>(f_.stripeWidth), stripeHeight);
}

void PopupMenuElement::paint() {
    Rect client;
    GetClientRect(f_.window, &client);
    const int width = client.width(), height = client.height();
    if (f_.memoryDc) DeleteDC(f_.memoryDc);
    f_.memoryDc = createMemoryDibDc({0, 0, width, height});
    Canvas canvas;
    canvas.beginOnDc(f_.memoryDc, {}, f_.drawHook, f_.window, 1);
    GpGraphics* g = canvas.graphics();
    GdipSetTextRenderingHint(g, TextRenderingHint::AntiAliasGridFit);

    const int b = f_.borderWidth;
    OwnedPath frame;
    GdipCreatePath(FillMode::Alternate, frame.out());
    // The extra 1 makes the margins equal, counted to the last pixel: with a width of 200 and a
    // border of 1 the path runs from 1 to 198, one short of column 199.
    const auto fx = static_cast<float>(b), fw = static_cast<float>(width - 2 * b - 1),
               fh = static_cast<float>(height - 2 * b - 1);
    if (f_.cornerRadius > 0)
        addRoundRectPathF(frame.get(), fx, fx, fw, fh, static_cast<float>(f_.cornerRadius));
    else
        GdipAddPathRectangle(frame.get(), fx, fx, fw, fh);
    // The clear obeys the clip, so the pixels outside the frame, rounded corners included, are
    // left untouched.
    GdipSetClipPath(g, frame.get(), CombineMode::Replace);
    GdipGraphicsClear(g, argbFromRgb(f_.backgroundColor, f_.backgroundAlpha));

    if (f_.frameSkin.isSet() != 0) {
        // The skin is drawn without the clip, so its picture may reach past the frame path to the
        // edge of the window.
        GdipResetClip(g);
        f_.frameSkin.setArea(0, 0, width, height);
        f_.frameSkin.drawNormal(canvas);
    } else {
        setQuality(g, true);
        GdipResetClip(g);
        // With the inside excluded, only the part of the 2-pixel pen that falls outside the path
        // lands on the surface.
        GdipSetClipPath(g, frame.get(), CombineMode::Exclude);
        outline(canvas, frame.get(), kBlack, 50, 2);  // a soft outer edge
        GdipResetClip(g);
        outline(canvas, frame.get(), kBlack, 100, 1);
        outline(canvas, frame.get(), f_.borderColor, 60, 1);
        setQuality(g, false);
    }
    // The clip returns so that stripe and items cannot spill over the corners. GDI+ keeps the clip
    // as a region of its own, which is why the path can be freed right after.
    GdipSetClipPath(g, frame.get(), CombineMode::Replace);
    frame.reset();
    paintBackground(canvas, width, height, false);

    setQuality(g, true);
    for (int i = 1; i <= itemCount(); ++i) drawItem(i, canvas, 1);

    // Modes 1 and 2 skip this call. The routine gets 17 values: the window twice, the graphics,
    // the surface's DC and zeros. It runs before canvas.end(), while the graphics still exists,
    // and draws over the finished items.
    if (f_.drawHook != 0 && f_.drawHookMode != 1 && f_.drawHookMode != 2) {
        std::vector<std::intptr_t> values(17, 0);
        values[0] = values[1] = f_.window.raw();
        values[2] = reinterpret_cast<std::intptr_t>(g);
        values[3] = f_.memoryDc.raw();
        callRoutine(f_.drawHook, values);
    }
    canvas.end();
    updateLayeredWindowFromDc(f_.window, f_.memoryDc);
}

void PopupMenuElement::drawItem(int index, Canvas& canvas, int mode) {
    const PopupMenuItem* it = item(index);
    if (!it || it->hidden != 0) return;
    if (mode == 0) {
        // Hidden, the menu has no surface: the item is drawn with the next show.
        if (!f_.memoryDc || !IsWindowVisible(f_.window)) return;
        Rect client;
        GetClientRect(f_.window, &client);
        canvas.beginOnDc(f_.memoryDc, {}, f_.drawHook, f_.window, 1);
        GpGraphics* g = canvas.graphics();
        GdipSetTextRenderingHint(g, TextRenderingHint::AntiAliasGridFit);
        setQuality(g, true);
        const Rect& r = it->bounds;
        // The clear is held to the item and one pixel more to the right and below. It is needed
        // because the fills are translucent: drawn over the old picture, they would add up and a
        // former highlight would show through.
        GdipSetClipRectI(g, r.left, r.top, r.width() + 1, r.height() + 1, CombineMode::Replace);
        GdipGraphicsClear(g, argbFromRgb(f_.backgroundColor, f_.backgroundAlpha));
        // The size passed is the whole menu's, not the item's, so that skin and stripe fall
        // exactly where paint() put them; the clip cuts out the piece.
        paintBackground(canvas, client.width(), client.height(), true);
        GdipResetClip(g);
    }
    drawItemContent(index, canvas);
    if (mode == 0) {
        canvas.end();
        updateLayeredWindowFromDc(f_.window, f_.memoryDc);
    }
}

void PopupMenuElement::drawItemContent(int index, Canvas& canvas) {
    // The pointer is not tested here: drawItem() has already turned away an index without an item.
    const PopupMenuItem& it = *item(index);
    const Rect& r = it.bounds;
    const auto left = static_cast<float>(r.left), top = static_cast<float>(r.top);
    if (it.separator != 0) {
        const float middle = top + static_cast<float>(r.height()) / 2 - 1;
        const auto from = static_cast<float>(r.left + f_.stripeWidth + 1), to = static_cast<float>(r.right - 2);
        OwnedPen dark(newPen(kBlack, 100));
        OwnedPen light(newPen(f_.highlightColor, 100));
        // Both lines lie at the same height, so the highlight colour blends over the black one. An
        // item 9 high at top 50 has them at 53.5.
        canvas.drawLine(dark.get(), from, middle, to, middle);
        canvas.drawLine(light.get(), from, middle, to, middle);
        return;
    }
    // A disabled item never shows hot, even when it was disabled under the mouse.
    const bool hot = index == f_.hotItem && it.disabled == 0;
    if (hot) {
        const auto w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
        if (f_.flatStyle == 0) fill(canvas, kBlack, 100, left, top, w, h);
        fill(canvas, f_.highlightColor, f_.highlightAlpha, left, top, w, h);
    }
    const BuiltinImages& images = uiLibrary().images;
    // A check or radio mark takes the icon's place in the stripe, so a checked item does not show
    // its icon.
    if (it.checked != 0) {
        const std::string& mark = it.radioGroup != 0 ? images.menuRadioMark : images.menuCheckMark;
        const Size size = pictureSize(mark);
        drawPicture(canvas, mark, r.left + (f_.stripeWidth - size.cx) / 2, r.top + (f_.itemHeight - size.cy) / 2);
    } else if (it.icon > 0) {
        GdiImage icon;
        if (icon.loadFromBytes(f_.imageList.frameBytes(it.icon)) == 0) {
            // A size of 0 is replaced for good in the menu's own fields, so it holds for later
            // icons too. The position is always worked out from the 17-pixel box; a larger icon
            // grows to the right and downwards from there.
            if (f_.iconWidth == 0) f_.iconWidth = kIconBox;
            if (f_.iconHeight == 0) f_.iconHeight = kIconBox;
            canvas.drawImageSized(icon.handle(), left + static_cast<float>(f_.stripeWidth - kIconBox) / 2 - 2,
                                  top + static_cast<float>(f_.itemHeight - kIconBox) / 2,
                                  static_cast<float>(f_.iconWidth), static_cast<float>(f_.iconHeight));
        }
    }
    float textWidth = static_cast<float>(r.width() - f_.stripeWidth);
    if (it.submenuWindow) {
        // The down arrow turned by 270 degrees points right. For bounds from 3 to 197, a stripe of
        // 26 and an arrow 7 wide, the arrow starts at 185 and the text runs from 30 to 181.
        const Size arrow = pictureSize(images.arrowDown, kRotate270FlipNone);
        drawPicture(canvas, images.arrowDown, r.right - arrow.cx - 5, r.top + (f_.itemHeight - arrow.cy) / 2,
                    kRotate270FlipNone);
        textWidth -= static_cast<float>(arrow.cx + 10);
    }
    const RectF layoutRect{static_cast<float>(r.left + f_.stripeWidth + 1), top + 1, textWidth,
                           static_cast<float>(r.height())};
    const ColorRef colour = hot ? f_.hotTextColor : it.disabled != 0 ? kDisabledText : it.textColor;
    // This alpha reaches only the plain text at the end; the glow branch passes the colour without
    // it.
    const int alpha = !hot && it.disabled != 0 ? kDisabledTextAlpha : kTextAlpha;
    OwnedFormat format(newStringFormat(kHotKeyPrefixNoWrap, 0, 1, true, true));
    if (it.glow != 0) {
        GlowTextOptions options;
        options.fontName = it.fontName;
        options.fontStyle = it.fontStyle;
        options.fontSize = static_cast<float>(it.fontSize);
        options.format = format.get();
        drawTextGdiplus(canvas, it.text, layoutRect, colour, it.glowColor, options);
        return;
    }
    OwnedFont font(createGdipFont(it.fontName, static_cast<float>(it.fontSize), it.fontStyle, 0));
    OwnedBrush brush(newSolidBrush(colour, alpha));
    canvas.drawString(it.text, font.get(), brush.get(), layoutRect, format.get());
}

}  // namespace sonivex
