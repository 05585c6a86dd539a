// HostWindow: the background picture, the background image already decoded and drawn
// into a DC of its own size, which the skin painter blends into the background layer.
// The image is decoded once and everything the host derives from it (nine-grid test,
// colour, faded edges, picture) is taken from that one picture: bytes that are no image
// then cost one failed decode, not one per derived picture. A picture decoded for the host
// alone and drawn unscaled at the corner takes the decoded pixels over instead of a copy.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/DrawHook.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/NineGrid.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

bool decodedPicture(const GdiImage& image) { return image.handle() && image.width() >= 1 && image.height() >= 1; }

// The image drawn unscaled at the top-left corner of a new transparent DC of its size
// gives the image's own pixels: copied, not drawn.
bool copyPixels(const GpImage& image, Hdc dc) {
    Surface* target = GetDCSurface(dc);
    const Surface& source = image.pixels;
    if (target == nullptr || target->width != source.width || target->height != source.height ||
        target->pixels.size() != source.pixels.size())
        return false;
    prepareForWriting(target->pixels.data(), target->pixels.size() * sizeof(std::uint32_t));
    std::copy(source.pixels.begin(), source.pixels.end(), target->pixels.begin());
    return true;
}

// A DC holding the image's own pixels, taken over without a copy: for an image nobody
// else holds, drawn unscaled at the corner. None when the size is refused.
Hdc dcTakingPixels(GpImage& image) {
    const Hdc dc = CreateCompatibleDC(Hdc());
    const Hbitmap bitmap = dc ? CreateBitmapFromSurface(std::move(image.pixels)) : Hbitmap();
    if (!bitmap) {
        DeleteDC(dc);
        return Hdc();
    }
    SelectObject(dc, bitmap);
    return dc;
}

}  // namespace

void HostWindow::setBackgroundImage(const std::string& bytes) {
    GdiImage image;
    if (!bytes.empty()) image.loadFromBytes(bytes);
    drawBackgroundPicture(decodedPicture(image) ? image.handle() : nullptr);
}

void HostWindow::drawBackgroundPicture(GpImage* image, bool pixelsFree) {
    deleteDc(backgroundImageDc_);
    backgroundImageDc_ = Hdc();
    backgroundImageWidth_ = backgroundImageHeight_ = 0;
    // Bytes that are no image leave an empty picture of size 0 x 0, which draws nothing.
    if (image == nullptr) return;
    backgroundImageWidth_ = image->width();
    backgroundImageHeight_ = image->height();
    Canvas canvas;
    // A window's draw hook is offered the drawing, so only an unhooked one is copied.
    int hooked = 0;
    DrawHook routine = 0;
    canvas.findDrawHook(drawHookRegistry().hostIndexOfWindow(hwnd_), 0, hooked, routine);
    const bool copiesPixels = !hooked && backgroundImageX_ == 0 && backgroundImageY_ == 0;
    if (copiesPixels && pixelsFree) {
        backgroundImageDc_ = dcTakingPixels(*image);
        if (backgroundImageDc_) return;
    }
    backgroundImageDc_ = createMemoryDibDc({0, 0, backgroundImageWidth_, backgroundImageHeight_});
    canvas.beginOnDc(backgroundImageDc_, {}, 0, hwnd_);
    if (!copiesPixels || !copyPixels(*image, backgroundImageDc_)) {
        canvas.drawImageScaled(image, static_cast<float>(backgroundImageX_), static_cast<float>(backgroundImageY_),
                               static_cast<float>(backgroundImageWidth_), static_cast<float>(backgroundImageHeight_));
    }
    canvas.end();
}

void HostWindow::deriveBackground(bool leftSide) { loadBackgroundImage(true, leftSide); }

void HostWindow::loadBackgroundImage(bool deriveColour, bool leftSide) {
    GdiImage image;
    // Everything the host needs of the picture is derived here and kept.
    if (!backgroundImage_.empty()) image.loadFromBytesUnkept(backgroundImage_.bytes());
    const bool decoded = decodedPicture(image);
    backgroundNineGrid_ =
        decoded && backgroundImage_.bytes().size() <= kNineGridMaxBytes && hasNineGridMarkers(image.handle()) ? 1 : 0;
    if (backgroundNineGrid_) backgroundSkin_.setNineGridMode(backgroundImage_.bytes());
    if (deriveColour && decoded && (backgroundMode_ == 0 || backgroundMode_ == 1) && !backgroundNineGrid_ &&
        !layered_) {
        backgroundColor_ = imageSampleColor(image.handle());
        opacity_ = 255;
        if (GpBitmap* faded = fadeImageEdges(image, backgroundColor_, leftSide)) {
            drawBackgroundPicture(faded);
            // Kept as the picture: its PNG bytes are made only if someone reads them.
            backgroundImage_.keepPicture(faded);
            return;
        }
    }
    // The image was decoded for this picture alone: the picture may take its pixels.
    drawBackgroundPicture(decoded ? image.handle() : nullptr, true);
}

void HostWindow::setBackgroundImageOffset(int x, int y) {
    backgroundImageX_ = x;
    backgroundImageY_ = y;
}

}  // namespace sonivex
