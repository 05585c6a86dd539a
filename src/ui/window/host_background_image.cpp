// HostWindow: the background picture, the background image already decoded and drawn
// into a DC of its own size, which the skin painter blends into the background layer.
#include <string>

#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

void HostWindow::setBackgroundImage(const std::string& bytes) {
    deleteDc(backgroundImageDc_);
    backgroundImageDc_ = Hdc();
    backgroundImageWidth_ = backgroundImageHeight_ = 0;
    if (bytes.empty()) return;
    GdiImage image;
    image.loadFromBytes(bytes);
    // Bytes that are no image leave an empty picture of size 0 x 0, which draws nothing.
    if (!image.handle() || image.width() < 1 || image.height() < 1) return;
    backgroundImageWidth_ = image.width();
    backgroundImageHeight_ = image.height();
    backgroundImageDc_ = createMemoryDibDc({0, 0, backgroundImageWidth_, backgroundImageHeight_});
    Canvas canvas;
    canvas.beginOnDc(backgroundImageDc_, {}, 0, hwnd_);
    canvas.drawImageScaled(image.handle(), static_cast<float>(backgroundImageX_), static_cast<float>(backgroundImageY_),
                           static_cast<float>(backgroundImageWidth_), static_cast<float>(backgroundImageHeight_));
    canvas.end();
}

void HostWindow::setBackgroundImageOffset(int x, int y) {
    backgroundImageX_ = x;
    backgroundImageY_ = y;
}

}  // namespace sonivex
