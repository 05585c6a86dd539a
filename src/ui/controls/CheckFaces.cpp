/*
 * Paints a check box made of strip frames, a check box drawn from paths or from the caller's
 * images, and a capsule switch. Both check boxes set the clip, draw the box, set the clip again
 * and then place the caption beside the box by a width found while drawing. The strip and the tick
 * picture are read from disk on first use and kept for the rest of the run. The capsule sets no
 * clip; it paints from the canvas origin and leaves its text, interpolation and smoothing modes
 * set on the canvas.
 */
#include "ui/controls/CheckFaces.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using platform::ColorRef;
using platform::RectF;

namespace {

constexpr ColorRef kBlack{0x000000};
constexpr ColorRef kWhite{0xFFFFFF};
// Red 0, green 136, blue 255: the knob's blue rings.
constexpr ColorRef kRingBlue{0xFF8800};
constexpr int kFullAlpha = 254;

// Gives an empty string both when the folder cannot be resolved and when the file cannot be read.
// The callers keep the result in statics, so a file that appears later is not picked up until the
// program restarts.
std::string readAsset(const char* name) {
    const std::optional<std::string> assets = platform::programPath(platform::assetsDir());
    if (!assets) return {};
    return platform::readWholeFile(*assets + "\\ui\\" + name).value_or(std::string());
}

int truncated(float v) { return static_cast<int>(v); }

// The clip of both check boxes, computed into the caller's record when not given; the
// second setting, before the caption, uses the record as it then is.
void setCheckClip(Canvas& canvas, CheckBoxCommon& box, bool again = false) {
    // With x 10 and w 80 the right edge becomes 91, one pixel beyond the face. clipRectGiven stays
    // unset, so the next paint with this record computes the clip again and follows a moved or
    // resized box.
    if (!again && !box.clipRectGiven)
        box.clipRect = {box.x, box.y, truncated(float(box.x) + float(box.w) + 1),
                        truncated(float(box.y) + float(box.h) + 1)};
    const platform::Rect& clip = box.clipRect;
    platform::GdipSetClipRectI(canvas.graphics(), clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top,
                               platform::CombineMode::Replace);
}

// Size of the last frame or image a check box drew.
struct Drawn {
    int width = 0;
    int height = 0;
};

// Draws the image bytes scaled by `scale` and centred in the box the image would take
// at its own size, whose left edge is `left` and which is centred on the face's height.
Drawn drawCentred(Canvas& canvas, const std::string& bytes, float left, float y, float h, float scale = 1.0f) {
    GdiImage image;
    image.loadFromBytes(bytes);
    const Drawn size{image.width(), image.height()};
    if (image.handle() == nullptr) return size;
    const float w = float(size.width) * scale;
    const float ih = float(size.height) * scale;
    // A 20 by 20 image at scale 0.6 is drawn 12 by 12 and moved 4 pixels right, so it shrinks
    // about its own centre. The size returned is the unscaled one, which keeps the caption still
    // while the tick grows.
    canvas.drawImageScaled(image.handle(), left + (float(size.width) - w) / 2, y + (h - ih) / 2, w, ih);
    return size;
}

GlowTextOptions glowOptions(const CaptionFont& font, int align, platform::GpStringFormat* format) {
    return captionGlowOptions(font.face, font.size, font.style, font.glowRadius, align, format);
}

// One line unless the caller asks for other flags; near, centred vertically.
platform::GpStringFormat* checkCaptionFormat(int formatFlags) {
    // Zero means "not given", so a caller cannot ask for a format with no flags at all. The format
    // belongs to the caller; both check boxes hold it in an OwnedFormat.
    return newStringFormat(formatFlags != 0 ? formatFlags : platform::StringFormatFlagsNoWrap, 0, 1);
}

// A check box's caption: plain in its rectangle, or through the glow drawer in the glow
// rectangle (near, one line, no ellipsis).
void drawCheckCaption(Canvas& canvas, const CheckBoxCommon& box, const RectF& plainRect, const RectF& glowRect,
                      platform::GpStringFormat* format) {
    const CaptionFont& font = box.font;
    if (font.glow == 0) {
        drawPlainText(canvas, box.caption, plainRect, font.face, float(font.size), font.style, kUnitPixel, font.colour,
                      format);
        return;
    }
    GlowTextOptions options = glowOptions(font, 0, format);
    options.wordWrap = 1;
    drawTextGdiplus(canvas, box.caption, glowRect, font.colour, font.glowColour, options);
}

// The dotted focus rectangle round the measured caption.
void drawFocusCue(Canvas& canvas, const FrameCheckBoxArgs& box, RectF textRect, platform::GpStringFormat* format) {
    // Measures with the same face, size, style and format as the plain caption, so that the
    // rectangle fits the text. textRect is a copy: raising it by 1 here and the drawn rectangle by
    // 1 more puts the cue two pixels above the caption's own bounds.
    OwnedFont font(createGdipFont(box.font.face, float(box.font.size), box.font.style, kUnitPixel));
    textRect.y -= 1;
    RectF bounds;
    canvas.measureString(box.caption, font.get(), textRect, format, bounds);
    if (box.font.glow != 0) bounds.w += 2;
    OwnedPen pen(newPen(kBlack, 200));
    platform::GdipSetPenDashStyle(pen.get(), platform::DashStyle::Dot);
    canvas.drawRectangle(pen.get(), bounds.x, bounds.y - 1, bounds.w, bounds.h);
}

// The caller owns the path and has to put it in an OwnedPath, directly or through rectanglePath.
platform::GpPath* newPath() {
    platform::GpPath* path = nullptr;
    platform::GdipCreatePath(platform::FillMode::Alternate, &path);
    return path;
}

platform::GpPath* rectanglePath(float x, float y, float w, float h) {
    platform::GpPath* path = newPath();
    platform::GdipAddPathRectangle(path, x, y, w, h);
    return path;
}

void fillSolid(Canvas& canvas, platform::GpPath* path, ColorRef colour, int alpha) {
    OwnedBrush brush(newSolidBrush(colour, alpha));
    canvas.fillPath(brush.get(), path);
}

// Blends from the centre colour to the surround colour at the outline. The focus is the share of
// the shape, about its centre, that keeps the full centre colour: 0.4 on an 18-pixel square leaves
// about 7 pixels of it.
void fillPathGradient(Canvas& canvas, platform::GpPath* path, platform::Argb centre, platform::Argb surround,
                      float focus, std::optional<float> linearBlend = {}) {
    OwnedBrush brush;
    platform::GdipCreatePathGradientFromPath(path, brush.out());
    if (brush.get() == nullptr) return;
    platform::GdipSetPathGradientCenterColor(brush.get(), centre);
    // One surround colour serves the whole outline. The call takes the count by pointer because it
    // also writes it back.
    int count = 1;
    platform::GdipSetPathGradientSurroundColorsWithCount(brush.get(), &surround, &count);
    if (linearBlend) platform::GdipSetPathGradientLinearBlend(brush.get(), *linearBlend, 1.0f);
    platform::GdipSetPathGradientFocusScales(brush.get(), focus, focus);
    canvas.fillPath(brush.get(), path);
}

// The glowing ring round a hovered vector box: the clip keeps only what lies between
// the box and a rounded square round it.
void drawHoverRing(Canvas& canvas, const CheckBoxArgs& box, platform::GpPath* boxPath, float bt) {
    platform::GpGraphics* g = canvas.graphics();
    const auto x = float(box.x);
    // The box spans x + 2 to x + 14 and the ring x - 1 to x + 17, three pixels more on every side.
    // Intersecting with the box and then combining by Xor with the ring removes the box from the
    // ring. The order matters, and the result may reach one pixel left of the face's own clip.
    platform::GdipSetClipPath(g, boxPath, platform::CombineMode::Intersect);
    OwnedPath ring(newPath());
    addRoundRectPathF(ring.get(), x - 1, bt - 3, 18, 18, 6);
    platform::GdipSetClipPath(g, ring.get(), platform::CombineMode::Xor);
    // White goes down first so that the translucent accent colour above it looks bright on a dark
    // background too.
    fillPathGradient(canvas, ring.get(), argbFromRgb(kWhite, kFullAlpha), argbFromRgb(kWhite, 0), 0.4f);
    fillPathGradient(canvas, ring.get(), argbFromRgb(box.accentColor, 255), argbFromRgb(kWhite, 0), 0.3f);
    // Removes the whole clip, not just the ring's. The shade below has to reach the inside of the
    // box, which the ring clip shut out; drawCheckBox sets the face's clip again before the
    // caption.
    platform::GdipResetClip(g);
    const float gy = float(box.y) + (float(box.h) - 11) / 2;
    OwnedBrush shade(newLineBrush({x, gy}, {x + 12, gy + 12}, argbFromRgb(box.accentColor, 90),
                                  argbFromRgb(kWhite, 30)));
    canvas.fillPath(shade.get(), boxPath);
}

// Draws the image of the box's images at the left edge, centred on the height; the
// caption's box width becomes its width when it decodes.
void drawCheckImage(Canvas& canvas, const CheckBoxArgs& box, CheckImage which, int& boxWidth) {
    const Drawn drawn = drawCentred(canvas, box.images[which], float(box.x), float(box.y), float(box.h));
    // A picture that does not decode leaves the width as it was, 13 at first, so the caption still
    // has a place to start.
    if (drawn.width > 0) boxWidth = drawn.width;
}

}  // namespace

const ImageList& switchImages() {
    // Initialised once, on the first call, even if several threads arrive together. The list is
    // shared by every frame check box and handed out as const.
    static const ImageList frames = [] {
        ImageList list;
        list.loadStrip(readAsset("check_box_strip.png"));
        return list;
    }();
    return frames;
}

const std::string& builtInTickImage() {
    static const std::string tick = readAsset("check_mark.png");
    return tick;
}

void drawFrameCheckBox(Canvas& canvas, FrameCheckBoxArgs& box) {
    setCheckClip(canvas, box);
    const ImageList& frames = switchImages();
    // All frames share this left edge and are centred on the height one by one, so frames of
    // different heights still line up.
    const float left = float(box.x) - 1;
    const float y = float(box.y);
    const float h = float(box.h);
    const auto frame = [&](int n, float scale = 1.0f) { return drawCentred(canvas, frames.frameBytes(n), left, y, h, scale); };
    Drawn last;
    if (box.animating == 1) {
        // While animating, the empty box is the base and the frame of the current phase is painted
        // over it; hover and disabled have no effect on the box here.
        last = frame(CHECK_FRAME_NORMAL_BOX);
        // Phase 0 paints no tick. The caption is placed as if a 21-pixel frame had been drawn: x -
        // 1 + 21 - 2 = x + 18.
        if (box.phase == 0) last = {21, 21};
        else if (box.phase == CHECK_FRAME_TICK_START) last = frame(box.phase, box.checked != 0 ? 0.6f : 0.5f);
        else last = frame(box.phase);
    } else {
        // Disabled wins over hover.
        last = frame(box.disabled != 0 ? CHECK_FRAME_DISABLED_BOX
                     : box.hover != 0  ? CHECK_FRAME_HOVER_BOX
                                       : CHECK_FRAME_NORMAL_BOX);
        // The tick lies over the box frame, and its width replaces the box's as the measure for
        // the caption.
        if (box.checked != 0) last = frame(CHECK_FRAME_SMALL_TICK);
    }

    setCheckClip(canvas, box, true);
    OwnedFormat format(checkCaptionFormat(box.formatFlags));
    const float textLeft = left + float(last.width) - 2;
    drawCheckCaption(canvas, box, RectF{textLeft, y + 2, float(box.w), h + 1}, RectF{textLeft, y, float(box.w), h + 1},
                     format.get());
    // Uses the plain caption's rectangle even when the caption glows, although the glow text
    // itself starts two pixels higher.
    if (box.focused != 0 && box.showFocus != 0)
        drawFocusCue(canvas, box, RectF{textLeft, y + 2, float(box.w), h + 1}, format.get());
}

void drawCheckBox(Canvas& canvas, CheckBoxArgs& box) {
    setCheckClip(canvas, box);
    const auto x = float(box.x);
    // Top of the 12-pixel box, centred on the height: h 20 gives y + 4.
    const float bt = float(box.y) + (float(box.h) - 12) / 2;
    const bool imageMode = box.imageMode != 0;
    const bool on = box.checked != 0;
    int boxWidth = 13;
    OwnedPath boxPath;
    if (!imageMode) {
        boxPath.reset(rectanglePath(x + 3, bt + 1, 11, 11));
        fillSolid(canvas, boxPath.get(), kWhite, kFullAlpha);
        OwnedBrush shade(newLineBrush({x, bt}, {x, bt + 12}, argbFromRgb(kBlack, 40), argbFromRgb(kWhite, kFullAlpha)));
        canvas.fillPath(shade.get(), boxPath.get());
        // From here boxPath is the outline, one pixel further left and up than the filled square,
        // and serves both the hover ring and the border. In image mode it stays empty and is not
        // used.
        boxPath.reset(rectanglePath(x + 2, bt, 12, 12));
    }
    const bool hoverShown = box.hover != 0 && box.disabled == 0;
    if (hoverShown) {
        if (imageMode) drawCheckImage(canvas, box, on ? CHECK_ON_HOVER : CHECK_OFF_HOVER, boxWidth);
        else drawHoverRing(canvas, box, boxPath.get(), bt);
    }
    // The border comes after the hover ring so that the ring's shade does not tint it.
    if (!imageMode) {
        OwnedPen pen(newPen(kBlack, 100));
        canvas.drawPath(pen.get(), boxPath.get());
        pen.reset(newPen(kWhite, kFullAlpha));
        canvas.drawRectangle(pen.get(), x + 4, bt + 1, 9, 9);
    }
    // Painted over the hover image when there is one. Without a hover image, the state's own image
    // follows on top further down.
    if (box.pressed != 0 && imageMode) drawCheckImage(canvas, box, on ? CHECK_ON_PRESSED : CHECK_OFF_PRESSED, boxWidth);
    if (on && !imageMode) {
        GdiImage tick;
        // tintTickImage hands back encoded bytes, so each paint of a checked vector box decodes,
        // recolours, encodes and decodes the tick again.
        tick.loadFromBytes(tintTickImage());
        if (tick.handle() != nullptr) canvas.drawImageScaled(tick.handle(), x + 2, bt, 13, 12);
    } else if (imageMode && !hoverShown) {
        // The state's own image whenever no hover image was drawn, so a disabled box
        // under the mouse still shows.
        const CheckImage image = on ? (box.disabled != 0 ? CHECK_ON_DISABLED : CHECK_ON_NORMAL)
                                    : (box.disabled != 0 ? CHECK_OFF_DISABLED : CHECK_OFF_NORMAL);
        drawCheckImage(canvas, box, image, boxWidth);
    }

    // Needed above all after drawHoverRing, which removed the clip: without it, a long caption of
    // a hovered box would run past the face.
    setCheckClip(canvas, box, true);
    OwnedFormat format(checkCaptionFormat(box.formatFlags));
    const float b = float(boxWidth);
    const auto top = float(box.y);
    // With a box width of 13 and w 100 the plain caption starts at x + 15 and is 89 wide, ending
    // at x + 104. The computed clip ends at x + 101, so it is the clip that cuts a long caption.
    drawCheckCaption(canvas, box, RectF{x + b + 2, top + 1, float(box.w) - b + 2, float(box.h)},
                     RectF{x + b + 3, top - 1, float(box.w), float(box.h) + 1}, format.get());
}

std::string tintTickImage(std::optional<ColorRef> colour, const std::string& tickBytes) {
    GdiImage image;
    image.loadFromBytes(tickBytes.empty() ? builtInTickImage() : tickBytes);
    platform::GpImage* bitmap = image.handle();
    // Bytes that do not decode give an empty result, which drawCheckBox meets by painting no tick.
    if (bitmap == nullptr) return {};
    const std::uint32_t tint = colour.value_or(kDefaultTickTint).value;
    // A COLORREF keeps red in its low byte: 0xFF8800 splits into red 0, green 136, blue 255. The
    // top byte has to be zero, or bt passes 255 and spills into the neighbouring channels when the
    // pixel is packed.
    const std::uint32_t rt = tint % 256;
    const std::uint32_t gt = (tint % 65536) / 256;
    const std::uint32_t bt = tint / 65536;
    const int width = image.width();
    const int height = image.height();
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            platform::Argb pixel;
            platform::GdipBitmapGetPixel(bitmap, x, y, &pixel);
            // Darkness becomes the new alpha. Pure white is kept; so is a pixel with no
            // alpha at all, whose colour the premultiplied store cannot keep (it reads
            // as black and would otherwise turn into an opaque black square).
            if ((pixel.value & 0xFFFFFF) == 0xFFFFFF || pixel.a() == 0) continue;
            const std::uint32_t r = pixel.r();
            const std::uint32_t g = pixel.g();
            const std::uint32_t b = pixel.b();
            // The pixel's old alpha is dropped and taken from its darkness: (60, 100, 80) has grey
            // 80 and so alpha 175.
            const std::uint32_t grey = (r + g + b) / 3;
            // Scales the tint by the pixel's own brightness in that channel: own 100 with tint 136
            // gives 53. A black pixel therefore stays black and fully opaque whatever the tint.
            const auto channel = [](std::uint32_t own, std::uint32_t tinted) {
                return static_cast<std::uint32_t>(double(own) / 255.0 * double(tinted));
            };
            const std::uint32_t argb = ((255 - grey) << 24) | (channel(r, rt) << 16) | (channel(g, gt) << 8) |
                                       channel(b, bt);
            platform::GdipBitmapSetPixel(bitmap, x, y, platform::Argb(argb));
        }
    }
    return imageToBytes(bitmap);
}

// --- the capsule switch ---

void addCapsulePath(platform::GpPath* path, float x, float y, float width, float height,
                    std::optional<float> diameter) {
    // The end circles get a whole-pixel diameter. The default, the height, makes them span the
    // capsule's full height when that is a whole number.
    const auto d = float(truncated(diameter.value_or(height)));
    // The right arc runs clockwise from top to bottom, the left one from bottom to top. GDI+ joins
    // them with the lower edge, and closing the figure adds the upper edge; swapping the start
    // angles would cross the lines. At 50 by 20 the circles sit at x + 30 and x.
    platform::GdipAddPathArc(path, x + width - d, y, d, d, 270, 180);
    platform::GdipAddPathArc(path, x, y, d, d, 90, 180);
    platform::GdipClosePathFigure(path);
}

CapsuleLayout layoutCapsule(int width, int height, int value) {
    CapsuleLayout layout;
    // For a face of 60 by 24 the track is {5, 4, 55, 20}, and the knob is {0, 0, 24, 24} when on
    // and {36, 0, 60, 24} when off. The knob thus stands 4 pixels above and below the track and 5
    // past its end.
    layout.trackRect = {5, 4, width - 5, height - 4};
    // On puts the knob at the left and its text at the right.
    layout.knobRect = value != 0 ? platform::Rect{0, 0, height, height} : platform::Rect{width - height, 0, width, height};
    return layout;
}

namespace {

void drawCapsuleTrack(Canvas& canvas, const CapsuleFace& face, const platform::Rect& t) {
    const float tw = float(t.width());
    const float th = float(t.height());
    OwnedPath path(newPath());
    addCapsulePath(path.get(), float(t.left), float(t.top), tw, th);
    // The white undercoat keeps the colour close to its own shade on any background: two layers of
    // alpha 200 cover about 95 percent of what lies beneath.
    fillSolid(canvas, path.get(), kWhite, 200);
    // Disabled wins over the value, so a disabled switch has the same grey track on and off.
    const ColorRef colour = face.disabled != 0 ? ColorRef(0x808080) : face.value != 0 ? face.onColor : face.offColor;
    fillSolid(canvas, path.get(), colour, 200);
    OwnedBrush shade(newLineBrush({float(t.left), float(t.top)}, {float(t.left), float(t.bottom)},
                                  argbFromRgb(kBlack, 50), argbFromRgb(kWhite, 50)));
    canvas.fillPath(shade.get(), path.get());
    OwnedPen pen(newPen(kBlack, 130));
    canvas.drawPath(pen.get(), path.get());
    // The path is reused for a light line one pixel inside the border; without the reset the outer
    // capsule would be stroked again too.
    platform::GdipResetPath(path.get());
    addCapsulePath(path.get(), float(t.left) + 1, float(t.top) + 1, tw - 2, th - 2);
    pen.reset(newPen(kWhite, 80));
    canvas.drawPath(pen.get(), path.get());
}

void drawCapsuleKnob(Canvas& canvas, const CapsuleFace& face, const platform::Rect& k) {
    const bool on = face.value != 0;
    const float kw = float(k.width());
    const float kh = float(k.height());
    // The ellipse inset by `inset` on every side.
    const auto ellipse = [&](platform::GpPath* path, float inset) {
        platform::GdipResetPath(path);
        // The width shrinks by twice the inset so that the ellipse stays centred: a 24-pixel knob
        // with inset 3 gives an 18-pixel circle.
        platform::GdipAddPathEllipse(path, float(k.left) + inset, float(k.top) + inset, kw - 2 * inset,
                                     kh - 2 * inset);
    };
    OwnedPath body(newPath());
    ellipse(body.get(), 3);
    fillSolid(canvas, body.get(), kWhite, kFullAlpha);
    fillSolid(canvas, body.get(), face.knobColor, 200);
    // On has a light centre and a dark rim; off has a faint dark centre and a light rim.
    fillPathGradient(canvas, body.get(), on ? argbFromRgb(kWhite, 220) : argbFromRgb(kBlack, 20),
                     on ? argbFromRgb(kBlack, 80) : argbFromRgb(kWhite, 220), 0.6f, 1.0f);

    struct Ring {
        float inset;
        ColorRef colour;
        int alpha;
        bool onOnly;
    };
    // Painted in this order, later rings over earlier ones. Both states get the last three; the
    // first two are added when on.
    static constexpr Ring kRings[] = {{3, kWhite, 50, true},      {1, kRingBlue, 80, true},
                                      {2, kRingBlue, 80, false},  {3, kBlack, 180, false},
                                      {4, kRingBlue, 80, false}};
    // The starting colour is never seen: each ring sets its own before it is drawn.
    OwnedPen pen(newPen(kBlack, 0));
    OwnedPath ring(newPath());
    for (const Ring& r : kRings) {
        if (r.onOnly && !on) continue;
        platform::GdipSetPenColor(pen.get(), argbFromRgb(r.colour, r.alpha));
        ellipse(ring.get(), r.inset);
        canvas.drawPath(pen.get(), ring.get());
    }
}

void drawCapsuleText(Canvas& canvas, const CapsuleFace& face, const CapsuleLayout& layout) {
    const platform::Rect& t = layout.trackRect;
    const platform::Rect& k = layout.knobRect;
    // The text takes the side the knob leaves free. At 60 by 24, on gives x 24 and width 26, from
    // the track's width; off gives x 5 and width 36, from the face's width.
    const RectF rect = face.value != 0
                           ? RectF{float(k.right), float(t.top) + 1, float(t.width() - k.width()), float(t.height())}
                           : RectF{float(t.left), float(t.top) + 1, float(face.width - k.width()), float(t.height())};
    const std::string& text = face.value != 0 ? face.onText : face.offText;
    GlowTextOptions centred;
    centred.align = 1;
    centred.lineAlign = 1;
    OwnedFormat format(glowTextFormat(centred));
    const CaptionFont& font = face.font;
    if (font.glow != 0) {
        drawTextGdiplus(canvas, text, rect, font.colour, font.glowColour, glowOptions(font, 1, format.get()));
    } else {
        drawPlainText(canvas, text, rect, font.face, float(font.size), font.style, kUnitWorld, font.colour,
                      format.get());
    }
}

}  // namespace

void paintCapsuleFace(Canvas& canvas, const CapsuleFace& face) {
    platform::GpGraphics* g = canvas.graphics();
    platform::GdipSetTextRenderingHint(g, platform::TextRenderingHint::SingleBitPerPixelGridFit);
    platform::GdipSetInterpolationMode(g, platform::InterpolationMode::HighQuality);
    platform::GdipSetSmoothingMode(g, platform::SmoothingMode::AntiAlias);
    // Both images are needed; with only one of them the capsule is drawn instead.
    if (!face.checkedImage.empty() && !face.uncheckedImage.empty()) {
        GdiImage image;
        image.loadFromBytes(face.value != 0 ? face.checkedImage : face.uncheckedImage);
        // An image that does not decode leaves the face unpainted, since the return below skips
        // the drawn capsule.
        if (image.handle() != nullptr) canvas.drawImageScaled(image.handle(), 0, 0);
        return;
    }
    const CapsuleLayout layout = layoutCapsule(face.width, face.height, face.value);
    // The knob has to follow the track, whose end it covers, and the text comes last so that
    // nothing paints over it.
    drawCapsuleTrack(canvas, face, layout.trackRect);
    drawCapsuleKnob(canvas, face, layout.knobRect);
    drawCapsuleText(canvas, face, layout);
}

}  // namespace sonivex
