/*
 * Draws a picture element and keeps its rendered image in step with its settings. A change of
 * image or angle renders the image DC again and then paints. A paint lays that DC, the back colour
 * and the skin into the element's buffer, while a picture that is just a back colour takes a
 * shorter way with one pixel and no buffer. The drawing routine also works from raw image bytes
 * when no rendered DC is given. While a slideshow runs, a finished paint becomes the frame the
 * slides fade from, so painting and slideshow share that kept frame.
 */
#include "ui/controls/PictureElement.h"

#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/controls/ElementPaintTarget.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/core/Events.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/window/HostComposition.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kDefaultWidth = 200, kDefaultHeight = 160;

// Clips the graphics (intersect) to the inside of the skin's border.
void clipInsideSkin(GpGraphics* g, const StateSkin& skin, int x, int y, int width, int height) {
    // The border is taken off both sides: a box 200 wide with a border of 2 leaves 196, starting
    // at x + 2.
    const int b = skin.borderWidth();
    const int r = skin.cornerRadius();
    if (r < 1) {
        GdipSetClipRectI(g, x + b, y + b, width - 2 * b, height - 2 * b, CombineMode::Intersect);
        return;
    }
    OwnedPath inside;
    GdipCreatePath(FillMode::Alternate, inside.out());
    addRoundRectPathF(inside.get(), float(x + b), float(y + b), float(width - 2 * b), float(height - 2 * b), float(r));
    // Intersecting leaves a clip that is already set on the graphics in force; the new one can
    // only narrow it.
    GdipSetClipPath(g, inside.get(), CombineMode::Intersect);
}

// The image's place in the box for placements 0 to 3; false for any other placement.
bool placeImage(int mode, float x, float y, float width, float height, float iw, float ih, RectF& out) {
    switch (mode) {
        case PICTURE_TOP_LEFT: out = {x, y, iw, ih}; return true;
        case PICTURE_TOP_RIGHT: out = {x + width - iw, y, iw, ih}; return true;
        // An image larger than the box gets a negative offset and hangs over equally on both
        // sides: 300 in a box of 200 starts at x - 50.
        case PICTURE_CENTRED: out = {x + (width - iw) / 2, y + (height - ih) / 2, iw, ih}; return true;
        case PICTURE_STRETCHED: out = {x, y, width, height}; return true;
        default: return false;
    }
}

// The rendered image blended onto the target DC; without a target (a paint into a
// snapshot bitmap) its pixels are drawn through the canvas instead, so the snapshot
// holds the image too.
void drawRenderedImage(Canvas& canvas, int x, int y, int width, int height, const PictureImageArgs& a) {
    const PictureBuffer& rendered = *a.imageDc;
    const int iw = rendered.width(), ih = rendered.height();
    RectF place;
    // The rendered image is placed on whole pixels.
    if (!placeImage(a.drawMode, float(x), float(y), float(width), float(height), float(iw), float(ih), place)) return;
    // Integer division drops the half pixel that placeImage would give: an image 101 wide in a box
    // of 200 starts at 49, not 49.5.
    if (a.drawMode == PICTURE_CENTRED)
        place = {float(x + (width - iw) / 2), float(y + (height - ih) / 2), place.w, place.h};
    if (a.targetDc) {
        // The source is the whole rendered image and the target is the placed size, so the
        // stretched placement scales here. The constant alpha of 255 leaves the image's own alpha
        // as the only transparency.
        alphaBlend(a.targetDc, int(place.x), int(place.y), int(place.w), int(place.h), rendered.dc(), 0, 0, iw, ih,
                   255);
        return;
    }
    Surface* pixels = GetDCSurface(rendered.dc());
    // The bitmap below reads iw by ih pixels straight from the surface, so a smaller surface would
    // be read past its end.
    if (pixels == nullptr || pixels->width < iw || pixels->height < ih) return;
    OwnedImage copy;
    // GDI+ does not copy these pixels: the bitmap reads the surface's memory and must go before
    // it, which its local scope ensures. The stride comes from the surface's width, as its rows
    // may be longer than the image's.
    GdipCreateBitmapFromScan0(iw, ih, pixels->width * 4, PixelFormat32bppPARGB,
                              reinterpret_cast<std::uint8_t*>(pixels->pixels.data()),
                              reinterpret_cast<GpBitmap**>(copy.out()));
    if (copy.get() != nullptr) canvas.drawImageScaled(copy.get(), place.x, place.y, place.w, place.h);
}

// The pixel a fill of the colour at the alpha leaves on a transparent buffer, drawn as a
// paint draws it; the few fills the pictures use are kept.
std::uint32_t filledPixel(std::int32_t colour, int alpha) {
    struct Fill {
        std::int32_t colour;
        int alpha;
        std::uint32_t pixel;
    };
    // Shared by all pictures and not locked, so it relies on painting happening on one thread.
    static std::vector<Fill> kept;
    for (const Fill& f : kept) {
        if (f.colour == colour && f.alpha == alpha) return f.pixel;
    }
    const Hdc sample = createMemoryDibDc({0, 0, 1, 1});
    Canvas canvas;
    if (canvas.beginOnDc(sample)) {
        // These must be the settings paint() uses, or the kept pixel could differ from what a
        // buffered paint of the same colour shows.
        setGraphicsQuality(canvas.graphics(), 1);
        drawPictureImage(canvas, 0, 0, 1, 1, PictureImageArgs{.backColor = colour, .backAlpha = alpha});
    }
    // The canvas ends before the pixel is read, so that drawing still held back by GDI+ has
    // reached the bitmap.
    canvas.end();
    const Surface* pixels = GetDCSurface(sample);
    const std::uint32_t pixel = pixels ? pixels->at(0, 0) : 0;
    deleteDc(sample);
    // The list is emptied at 16 entries, so a colour that changes constantly cannot make it grow;
    // a dropped fill is simply drawn again when next asked for.
    if (kept.size() >= 16) kept.clear();
    kept.push_back({colour, alpha, pixel});
    return pixel;
}

// Decodes the bytes anew on every call, which is why the element's own paint passes a rendered DC
// instead. Bytes that do not decode draw nothing.
void drawImageBytes(Canvas& canvas, int x, int y, int width, int height, const PictureImageArgs& a) {
    GdiImage image;
    image.loadFromBytes(a.image);
    if (image.handle() == nullptr) return;
    RectF place;
    if (placeImage(a.drawMode, float(x), float(y), float(width), float(height), float(image.width()),
                   float(image.height()), place)) {
        canvas.drawImageScaled(image.handle(), place.x, place.y, place.w, place.h);
        return;
    }
    // placeImage refuses tiling along with unknown placements; only tiling goes on from here.
    if (a.drawMode != PICTURE_TILED) return;
    OwnedBrush tiles;
    GdipCreateTexture(image.handle(), WrapMode::Tile, reinterpret_cast<GpTexture**>(tiles.out()));
    if (tiles.get() == nullptr) return;
    // A texture brush starts its pattern at the graphics' origin. Moving it to the box's corner
    // makes the first tile begin whole at (x, y): in a box at x = 10 the tile's left edge lies at
    // 10.
    GdipTranslateTextureTransform(reinterpret_cast<GpTexture*>(tiles.get()), float(x), float(y), MatrixOrder::Prepend);
    canvas.fillRectangle(tiles.get(), float(x), float(y), float(width), float(height));
}

}  // namespace

// Shape smoothing and text smoothing go opposite ways: with antiAlias 1 shapes are smooth and text
// is single-bit, otherwise shapes are hard-edged and text is smooth. gridFitText therefore counts
// only when antiAlias is not 1.
void setGraphicsQuality(GpGraphics* g, int antiAlias, int gridFitText) {
    if (antiAlias == 1) {
        GdipSetSmoothingMode(g, SmoothingMode::AntiAlias);
        GdipSetTextRenderingHint(g, TextRenderingHint::SingleBitPerPixel);
    } else {
        GdipSetSmoothingMode(g, SmoothingMode::None);
        GdipSetTextRenderingHint(g,
                                 gridFitText == 1 ? TextRenderingHint::AntiAliasGridFit : TextRenderingHint::AntiAlias);
    }
    GdipSetInterpolationMode(g, InterpolationMode::HighQuality);
    GdipSetCompositingQuality(g, CompositingQuality::HighSpeed);
    // Source-over is what lets a back colour with an alpha below 255 tint the image under it;
    // source-copy would replace the image.
    GdipSetCompositingMode(g, CompositingMode::SourceOver);
    GdipSetPixelOffsetMode(g, PixelOffsetMode::HighQuality);
}

void drawPictureImage(Canvas& canvas, int x, int y, int width, int height, const PictureImageArgs& a) {
    GpGraphics* g = canvas.graphics();
    const bool skinned = a.skin != nullptr && a.skin->isSet() != 0;
    if (skinned) {
        // One less than the box, so that an outline drawn on the far edge falls on the last pixel
        // inside: a box 200 wide at 0 ends at 199.
        a.skin->setArea(x, y, width - 1, height - 1);
        clipInsideSkin(g, *a.skin, x, y, width, height);
    }
    if (!a.image.empty()) {
        // A rendered image that is given but has no DC draws nothing; the bytes are not decoded as
        // a fallback.
        if (a.imageDc != nullptr) {
            if (a.imageDc->dc()) drawRenderedImage(canvas, x, y, width, height, a);
        } else {
            drawImageBytes(canvas, x, y, width, height, a);
        }
    }
    // Over the image: a half-transparent colour tints it.
    if (a.backColor >= 0 && a.backAlpha >= 1) {
        OwnedBrush fill(newSolidBrush(ColorRef(static_cast<std::uint32_t>(a.backColor)), a.backAlpha));
        canvas.fillRectangle(fill.get(), float(x), float(y), float(width), float(height));
    }
    if (skinned) {
        // The clip covers only the inside of the border, so it has to go before the skin draws, or
        // the border itself would be cut off.
        GdipResetClip(g);
        a.skin->drawNormal(canvas);
    }
    // The graphics is left without a clip even when there was no skin, so a clip set by the caller
    // does not survive this call.
    GdipResetClip(g);
}

// ---- The picture --------------------------------------------------------------------------

PictureElement::~PictureElement() {
    // Timers stop first, so that no tick finds the kept frame or the native parts already gone.
    stopSlideTimers();
    dropKeptFrame();
    releaseNative();
}

int PictureElement::create(Hwnd hostWindow, const PictureCreateArgs& args) {
    if (getIndex() > 0) return getIndex();
    // A window without this property is no host, and the picture is left untouched for a later
    // create.
    if (GetProp(hostWindow, prop::Fc_lbID) == 0) return 0;
    setHwnd(hostWindow);
    drawMode_ = args.drawMode;
    image_ = args.image;
    renderImage();
    const int width = args.width.value_or(kDefaultWidth), height = args.height.value_or(kDefaultHeight);
    ElementCreateArgs base = ElementCreateArgs::at(hostWindow, args.parentIndex,
                                                   {args.left, args.top, args.left + width, args.top + height});
    base.backColour = args.backColor.value_or(-1);
    base.backAlpha = args.backAlpha;
    base.skin = args.skin;
    return ElementBase::create(base, CLASS_PICTURE, 0);
}

void PictureElement::renderImage() {
    // Released even when no image follows, so an emptied or undecodable image cannot leave the
    // earlier one on show.
    imageDc_.release();
    if (!image_.empty()) imageDc_.loadFromBytes(image_, rotationAngle_);
}

void PictureElement::setImage(const std::optional<std::string>& image, std::optional<int> drawMode, int redraw) {
    if (image) image_ = *image;
    if (drawMode) drawMode_ = *drawMode;
    // The new image is turned as rotation() reports, not shown upright under a stale angle.
    renderImage();
    paint(redraw != 0 ? 9 : 0);
}

float PictureElement::rotation(std::optional<float> angle) {
    if (!angle) return rotationAngle_;
    rotationAngle_ = *angle;
    renderImage();
    paint(9);
    return *angle;
}

Hdc PictureElement::bufferDc() { return currentBuffer(); }

std::optional<std::uint32_t> PictureElement::onePixelPicture(const StateSkin& look) {
    // Slides rule out the shortcut even while the slideshow is stopped, because the fade needs a
    // buffer to blend into.
    if (!image_.empty() || !slides_.empty() || slideshowRunning_ != 0 || look.isSet() != 0) return std::nullopt;
    if (!drawsOnlyItsOwnPaint()) return std::nullopt;
    // Zero is a real answer, a fully transparent picture, and differs from no answer, which sends
    // paint() through the buffer.
    return backColour_ >= 0 && backAlpha_ >= 1 ? filledPixel(backColour_, backAlpha_) : 0;
}

std::intptr_t PictureElement::paint(int mode) {
    // Set for the whole paint and cleared on every way out; a return that left it set would block
    // this picture's paints and slide steps from then on.
    if (painting_ != 0) return 0;
    painting_ = 1;
    StateSkin look;
    skin(&look);
    if (const std::optional<std::uint32_t> pixel = onePixelPicture(look)) {
        // A fill and nothing over it: no buffer.
        if (paintOneColour(*pixel, mode != 0 ? 1 : 0)) {
            if (mode != 0) present();
        } else {
            dropKeptFrame();
        }
        painting_ = 0;
        return 0;
    }
    const Hdc paintDc = beginPaint(mode != 0 ? 1 : 0);
    if (!paintDc) {
        // Without a buffer the kept frame no longer matches anything on show, so no later fade or
        // pause may bring it back.
        dropKeptFrame();
        painting_ = 0;
        return 0;
    }
    Canvas canvas;
    ElementPaintTarget target;
    if (target.begin(canvas, *this, paintDc)) {
        setDrawContext();
        setGraphicsQuality(canvas.graphics(), 1);
        PictureImageArgs picture;
        picture.backColor = backColour_;
        picture.backAlpha = backAlpha_;
        picture.image = image_;
        picture.drawMode = drawMode_;
        picture.skin = &look;
        picture.imageDc = &imageDc_;
        // A snapshot bitmap is the canvas' own target: the image is drawn there, not blended
        // onto the buffer.
        if (!FramedElement::isSnapshotRequest(cachedBitmap_)) picture.targetDc = paintDc;
        // The box starts at 0, 0 because the buffer holds this element alone, not the whole host.
        drawPictureImage(canvas, 0, 0, width_, height_, picture);
        if (target.finish(canvas, *this, paintDc)) {
            // A paint during a slideshow renews the frame to fade from; otherwise the next slide
            // step would bring back the look from before the paint.
            if (slideshowRunning_ != 0) keepCurrentFrame();
            if (mode != 0) present();
        }
    }
    painting_ = 0;
    return 0;
}

void PictureElement::resetPictureMembers() {
    dropKeptFrame();
    stopSlideTimers();
    // The buffer is the host record's: teardown deletes it.
    imageDc_.release();
    image_.clear();
    slides_.clear();
    drawMode_ = 0;
    slideIndex_ = slideInterval_ = fadeAlpha_ = fadeStep_ = stretchSlides_ = slideshowRunning_ = painting_ = 0;
}

std::optional<LRESULT> PictureElement::onMessage(Hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY:
            // Comes before the reset because pausing copies the kept frame back into the buffer,
            // and the reset drops that frame.
            stopSlideshow();
            resetPictureMembers();
            break;
        case WM_SHOWWINDOW:
            // A hidden slideshow stays marked running and goes on when shown again.
            if (slideshowRunning_ != 0) {
                // wParam is 0 when the window is being hidden. Passing 0 to the pause keeps the
                // running mark, which the later show tests before it resumes.
                if (wParam == 0)
                    pauseSlideshow(0);
                else
                    resumeSlideshow();
            }
            break;
        case WM_MOUSEMOVE:
            // Signed words, as the host packs them: a held mouse left of the host is at x < 0.
            if (mouseMoveHandler_ != 0) {
                callRoutine(mouseMoveHandler_,
                            {hwnd_.raw(), elementIndex_, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            }
            break;
        default: break;
    }
    return std::nullopt;
}

}  // namespace sonivex
