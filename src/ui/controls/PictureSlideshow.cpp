// The picture's slideshow: the slide list, its two timers and the cross-fade steps.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ElementPaintTarget.h"
#include "ui/controls/PictureElement.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/window/HostComposition.h"

namespace sonivex {

using namespace platform;

namespace {

// Twelve visible steps of 21; the twelfth (252) is drawn opaque and the thirteenth tick
// ends the fade.
constexpr int kFadeAlphaStep = 21;
constexpr int kFadeLastStep = 13;
constexpr int kFadeAlmostOpaque = 252;

}  // namespace

// Slides are numbered from 1, so the count returned is also the new slide's number. A running
// slideshow picks it up, as the count is read afresh at each slide tick.
int PictureElement::addSlide(const std::string& image) {
    slides_.push_back(image);
    return slideCount();
}

// Stops first, so the picture from before the slides is back on show when the list empties. Index
// 0 makes the next start begin at slide 1.
void PictureElement::clearSlides() {
    stopSlideshow();
    slides_.clear();
    fadeStep_ = fadeAlpha_ = slideIndex_ = 0;
}

// An interval of 500 becomes 1000 and none becomes 3000. The slide index is left alone, so a
// restart goes on from the current slide.
void PictureElement::startSlideshow(std::optional<int> interval, int stretch) {
    slideInterval_ = std::max(interval.value_or(kDefaultSlideIntervalMs), kMinimumSlideIntervalMs);
    stretchSlides_ = stretch;
    slideshowRunning_ = 1;
    resumeSlideshow();
}

void PictureElement::resumeSlideshow() {
    const int count = slideCount();
    // The list may have shrunk since: index 5 with 3 slides left becomes 3.
    if (slideIndex_ > 0 && slideIndex_ > count) {
        slideIndex_ = count;
        if (count == 0) return;
    }
    if (slideIndex_ <= 0) slideIndex_ = 1;
    keepCurrentFrame();
    // Old timers go before new ones start, or their ids would be overwritten and they could no
    // longer be stopped.
    stopSlideTimers();
    // Resumed before any start, the interval is still 0: it takes the shortest one.
    slideTimerId_ = startTimer(std::max(slideInterval_, kMinimumSlideIntervalMs));
    fadeTimerId_ = startTimer(kSlideFadeStepMs);
}

void PictureElement::pauseSlideshow(int clearRunning) {
    if (clearRunning != 0) slideshowRunning_ = 0;
    stopSlideTimers();
    if (previousFrameDc_) {
        // Covers a half-faded slide with the frame from before it. Without a buffer the frame is
        // just dropped.
        if (const Hdc buffer = bufferDc()) BitBlt(buffer, 0, 0, width_, height_, previousFrameDc_, 0, 0, SRCCOPY);
        dropKeptFrame();
    }
    present();
}

void PictureElement::keepCurrentFrame() {
    dropKeptFrame();
    previousFrameDc_ = createBuffer();
    if (const Hdc buffer = bufferDc()) BitBlt(previousFrameDc_, 0, 0, width_, height_, buffer, 0, 0, SRCCOPY);
}

void PictureElement::dropKeptFrame() {
    if (previousFrameDc_) DeleteDC(previousFrameDc_);
    // The handle is cleared after deletion, so calling this again does nothing.
    previousFrameDc_ = Hdc();
}

void PictureElement::stopSlideTimers() {
    for (std::intptr_t* id : {&slideTimerId_, &fadeTimerId_}) {
        if (*id != 0) stopTimer(*id);
        *id = 0;
    }
}

std::intptr_t PictureElement::onTimer(Hwnd, UINT, std::intptr_t id, DWORD) {
    // A stopped timer's field holds 0, so an id of 0 would otherwise match it.
    if (id == 0) return 0;
    if (id == slideTimerId_)
        onSlideTick();
    else if (id == fadeTimerId_)
        onFadeTick();
    return 0;
}

// Moves to the next slide, from the last back to 1, and restarts the fade from alpha 0 even if one
// is unfinished. With the shortest interval of 1000 ms about ten fade ticks fit in, reaching alpha
// 210.
void PictureElement::onSlideTick() {
    ++slideIndex_;
    if (slideIndex_ > slideCount()) slideIndex_ = 1;
    if (fadeTimerId_ != 0) stopTimer(fadeTimerId_);
    fadeStep_ = fadeAlpha_ = 0;
    fadeTimerId_ = startTimer(kSlideFadeStepMs);
}

void PictureElement::onFadeTick() {
    ++fadeStep_;
    if (fadeStep_ < kFadeLastStep) {
        fadeAlpha_ += kFadeAlphaStep;
        // The equality holds on the twelfth step because the alpha starts at 0 and grows by 21: 12
        // * 21 = 252. At 255 nothing of the old slide remains.
        if (fadeAlpha_ == kFadeAlmostOpaque) fadeAlpha_ = 255;
        drawSlide();
        return;
    }
    stopTimer(fadeTimerId_);
    fadeTimerId_ = 0;
    fadeStep_ = fadeAlpha_ = 0;
}

// The slide is drawn over the kept frame and that whole picture blended over what the
// buffer shows at the step's alpha, so the old slide fades into the new one.
void PictureElement::drawSlide() {
    // Skipped while a paint runs, since both draw into the same buffer. The fade tick has already
    // counted, so a skipped step is not made up.
    if (isCreated() == 0 || getVisibleFlag() == 0 || painting_ != 0 || slides_.empty()) return;
    if (slideIndex_ < 1 || slideIndex_ > slideCount()) return;
    const Hdc paintDc = bufferDc();
    if (!paintDc) return;
    const Hdc frame = createBuffer();
    // Where a slide is transparent or smaller than the picture, this kept frame shows through, not
    // the slide before it.
    if (previousFrameDc_) BitBlt(frame, 0, 0, width_, height_, previousFrameDc_, 0, 0, SRCCOPY);
    Canvas canvas;
    ElementPaintTarget target;
    if (!target.begin(canvas, *this, frame)) {
        DeleteDC(frame);
        return;
    }
    GpGraphics* g = canvas.graphics();
    StateSkin look;
    int b = 0;
    if (skin(&look) != 0) {
        b = look.borderWidth();
        look.setArea(0, 0, width_, height_);
        OwnedPath inside;
        GdipCreatePath(FillMode::Alternate, inside.out());
        addRoundRectPath(inside.get(), float(b), float(b), float(width_ - 2 * b), float(height_ - 2 * b),
                         look.cornerRadius());
        GdipSetClipPath(g, inside.get(), CombineMode::Intersect);
    }
    GdiImage slide;
    slide.loadFromBytes(slides_[static_cast<std::size_t>(slideIndex_ - 1)]);
    setGraphicsQuality(g, 1);
    if (slide.handle() != nullptr) {
        if (stretchSlides_ != 0) {
            // With a border of 2, a 200 by 160 picture draws the slide at (2, 2), 196 wide and 157
            // high.
            canvas.drawImageScaled(slide.handle(), float(b), float(b), float(width_ - 2 * b),
                                   float(height_ - 2 * b + 1));
        } else {
            canvas.drawImageScaled(slide.handle(), float(b), float(b), float(slide.width()), float(slide.height()));
        }
    }
    // A snapshot is drawn on a bitmap of its own: the buffer on screen stays as it is.
    if (!FramedElement::isSnapshotRequest(cachedBitmap_)) {
        const Rect host = getHostRect();
        // The buffer already holds the earlier steps, so the blends add up: after alpha 21 and 42
        // the new slide has about 23 percent, not 16.
        alphaBlend2(paintDc, b, b, host.width() - b, host.height() - b, frame, b, b, width_ - b, height_ - b,
                    fadeAlpha_);
    }
    if (target.finish(canvas, *this, paintDc)) present();
    DeleteDC(frame);
}

}  // namespace sonivex
