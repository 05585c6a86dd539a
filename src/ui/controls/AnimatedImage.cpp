/*
 * Plays a GIF as a chain of single timers: a tick stops its own timer, moves the 1-based play
 * index on, paints, and starts the next timer with the delay of the frame now shown. The image is
 * read in two stages: reloadFrames takes count and delays from the raw bytes, and
 * ensureFramesDecoded, called by play and by painting, turns them into pictures and replaces the
 * count. playing_ says that the animation should run, frameTimerId_ that a timer is running;
 * startTimerIfShown brings the two together with visibility, so a hidden element keeps playing_
 * set while no timer runs.
 */
#include "ui/controls/AnimatedImage.h"

#include <cmath>
#include <cstring>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/image.h"
#include "platform/win/messages.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/core/Records.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"

namespace sonivex {

using namespace platform;

namespace {

// The wait after play or after showing; later ticks wait for the delay of the frame they show.
constexpr int kFirstTickMs = 10;

// The delays of the GIF's frame-delay property; false when it has none.
bool readFrameDelays(GpImage* image, std::vector<int>& delays) {
    UINT size = 0;
    // A size below the fixed header is refused, since the subtraction further down would wrap
    // around.
    if (GdipGetPropertyItemSize(image, PropertyTagFrameDelay, &size) != GpStatus::Ok || size < sizeof(PropertyItem)) {
        return false;
    }
    std::vector<std::uint8_t> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (GdipGetPropertyItem(image, PropertyTagFrameDelay, size, item) != GpStatus::Ok) return false;
    // The smaller of the stated length and the bytes really present counts, at 4 bytes a delay: a
    // length of 12 with 8 bytes behind the header gives 2 delays.
    const std::size_t count = std::min<std::size_t>(item->length, size - sizeof(PropertyItem)) / 4;
    delays.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        std::memcpy(&value, static_cast<const std::uint8_t*>(item->value) + 4 * i, 4);
        delays[i] = value;
    }
    return true;
}

}  // namespace

DecodedFrames decodeGifFrames(const std::string& bytes) {
    DecodedFrames out;
    if (bytes.empty() || static_cast<std::uint8_t>(bytes[0]) != 0x47) return out;
    GdiImage image;
    image.loadFromBytes(bytes);
    if (image.handle() == nullptr) return out;
    UINT count = 0;
    // A failed count gives no frames, yet the delays are still read and returned.
    if (GdipImageGetFrameCount(image.handle(), &FrameDimensionTime, &count) != GpStatus::Ok) count = 0;
    out.delaysRead = readFrameDelays(image.handle(), out.delays);
    for (int& delay : out.delays) {
        if (delay == 0) delay = kMissingFrameDelay;
    }
    for (UINT j = 0; j < count; ++j) {
        GdipImageSelectActiveFrame(image.handle(), &FrameDimensionTime, j);
        out.frames.push_back(imageToBytes(image.handle()));
    }
    return out;
}

AnimatedImageElement::AnimatedImageElement() {
    initComponentBase();
    initElementBase();
    playIndex_ = 1;
}

AnimatedImageElement::~AnimatedImageElement() {
    // Stopped before the native parts are released, so no frame timer outlives the element.
    stop();
    releaseNative();
}

int AnimatedImageElement::create(const AnimatedImageCreateArgs& args) {
    // The rectangle takes edges, not sizes: left 10 and width 100 give a right edge of 110.
    ElementCreateArgs base =
        ElementCreateArgs::at(args.host, args.parentIndex, {args.left, args.top, args.left + args.width, args.top + args.height});
    base.backColour = args.backColor;
    base.backAlpha = args.backAlpha;
    base.visible = args.visible;
    base.disabled = args.disabled;
    base.skin = args.skin;
    base.clipInset = args.borderInset;
    base.clipCorner = args.cornerRadius;
    const int index = createTimed(base, CLASS_ANIMATED_IMAGE, 1);
    hostWindow_ = args.host;
    drawMode_ = args.drawMode;
    imageBytes_ = args.image;
    // Reads count and delays only. Playing does not begin here; it takes a call to play, or to
    // rotation with an angle while there are frames.
    reloadFrames();
    return index;
}

float AnimatedImageElement::rotation(std::optional<float> angle) {
    if (!angle) return float(rotation_);
    stop();
    // Clamping keeps the value inside the range of int before the cast, and NaN or infinity
    // becomes 0. Truncation goes towards zero: 45.9 gives 45 and -45.9 gives -45.
    rotation_ = std::isfinite(*angle) ? static_cast<int>(std::trunc(std::clamp(*angle, -1e9f, 1e9f))) : 0;
    paint(9);
    if (frameCount_ > 0) play();
    return float(rotation_);
}

void AnimatedImageElement::reloadFrames() {
    frames_.clear();
    framesDecoded_ = false;
    playIndex_ = 1;
    UINT count = 0;
    std::vector<int> delays;
    if (GdipGetGifFrameLayout(imageBytes_.data(), imageBytes_.size(), &count, &delays) == GpStatus::Ok) {
        for (int& delay : delays) {
            if (delay == 0) delay = kMissingFrameDelay;
        }
        frameDelays_ = std::move(delays);
    }
    frameCount_ = static_cast<int>(count);
}

void AnimatedImageElement::ensureFramesDecoded() {
    // Decoding happens once per loaded image; reloadFrames clears the flag.
    if (framesDecoded_ || frameCount_ <= 0) return;
    DecodedFrames decoded = decodeGifFrames(imageBytes_);
    frames_ = std::move(decoded.frames);
    // If the decoder gives no delays, those that reloadFrames found stay in use.
    if (decoded.delaysRead) frameDelays_ = std::move(decoded.delays);
    framesDecoded_ = true;
    // A damaged file decodes to fewer frames than its blocks promised.
    frameCount_ = static_cast<int>(frames_.size());
    if (playIndex_ > frameCount_) playIndex_ = 1;
}

int AnimatedImageElement::visible(std::optional<int> value, std::optional<int> notify) {
    // The base runs first because the code below tests visible_ after the change. Hiding with no
    // timer running also reaches the else branch, where startTimerIfShown does nothing.
    const int result = TimedElementBase::visible(value, notify);
    if (!value) return result;
    if (visible_ == 0 && frameTimerId_ != 0) {
        stopFrameTimer(frameTimerId_);
        frameTimerId_ = 0;
    } else {
        startTimerIfShown();
    }
    return result;
}

void AnimatedImageElement::startTimerIfShown() {
    if (playing_ != 0 && visible_ != 0 && frameTimerId_ == 0) frameTimerId_ = startFrameTimer(kFirstTickMs);
}

void AnimatedImageElement::setImage(const std::string& bytes) {
    imageBytes_ = bytes;
    reloadFrames();
}

void AnimatedImageElement::play(int keepPosition) {
    ensureFramesDecoded();
    if (keepPosition == 0) playIndex_ = 1;
    // Set before startTimerIfShown, which tests it. On a hidden element no timer starts yet, and
    // visible starts it later.
    playing_ = 1;
    // A second play while running would otherwise leave the first chain ticking forever.
    if (frameTimerId_ != 0) stopFrameTimer(frameTimerId_);
    frameTimerId_ = 0;
    startTimerIfShown();
}

void AnimatedImageElement::stop() {
    playing_ = 0;
    if (frameTimerId_ != 0) stopFrameTimer(frameTimerId_);
    frameTimerId_ = 0;
}

std::intptr_t AnimatedImageElement::onTimer(Hwnd, UINT, std::intptr_t id, DWORD) {
    if (id != frameTimerId_) {
        stopFrameTimer(id);  // a tick of a chain that was replaced
        return 0;
    }
    stopFrameTimer(frameTimerId_);
    frameTimerId_ = 0;
    if (visible_ == 0) return 0;  // showing the element starts the chain again
    ++playIndex_;
    // Wraps to the first frame: with 3 frames, index 3 becomes 4 and then 1.
    if (playIndex_ > frameCount_ || playIndex_ < 1) playIndex_ = 1;
    paint(9);
    const std::size_t slot = static_cast<std::size_t>(playIndex_ - 1);
    const int delay = slot < frameDelays_.size() ? frameDelays_[slot] : kMissingFrameDelay;
    // Delays are hundredths of a second and the timer takes milliseconds, so 7 becomes 70.
    frameTimerId_ = startFrameTimer(delay * 10);
    return 0;
}

ThunkMethod AnimatedImageElement::ownMethod(int n) {
    switch (n) {
        // The angle arrives as a whole number and is converted by value, not by its bits.
        case 1: return [this](const std::intptr_t* a) { return std::intptr_t(rotation(float(a[0]))); };
        case 2: return [this](const std::intptr_t*) { reloadFrames(); return std::intptr_t(0); };
        case 3:
            return [this](const std::intptr_t* a) {
                setImage(*reinterpret_cast<const std::string*>(a[0]));
                return std::intptr_t(0);
            };
        // Hands out the address of the member itself, so the text behind it changes with the next
        // setImage.
        case 4: return [this](const std::intptr_t*) { return reinterpret_cast<std::intptr_t>(&imageBytes_); };
        case 5: return [this](const std::intptr_t* a) { play(static_cast<int>(a[0])); return std::intptr_t(0); };
        case 6: return [this](const std::intptr_t*) { return std::intptr_t(frameCount()); };
        case 7: return [this](const std::intptr_t*) { return std::intptr_t(isStopped()); };
        case 8: return [this](const std::intptr_t*) { stop(); return std::intptr_t(0); };
        default: return {};
    }
}

// No filter step and no "after" phase: the frame timer does all the work.
LRESULT AnimatedImageElement::handleMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    callMessageHook(0, msg, wParam, lParam);
    // The timer ends before the event is dispatched, so handlers of the destroy event find the
    // element stopped.
    if (msg == WM_DESTROY) stop();
    return dispatchEvent(hwnd, msg, wParam, lParam);
}

std::intptr_t AnimatedImageElement::paint(int mode) {
    paintFrame(mode, [this](Canvas& canvas) {
        // Comes before the draw context because decoding can change both numbers passed there. The
        // text names them in order: play index, then number of images.
        ensureFramesDecoded();
        setDrawContext(playIndex_, frameCount_, {}, {}, std::string("播放索引|图片总数"));
        draw(canvas);
        setDrawContext();
    });
    return 0;
}

void AnimatedImageElement::draw(Canvas& canvas) {
    const float w = float(width_), h = float(height_);
    fillRectSolid(canvas, 0, 0, w, h, argbFromRgb(ColorRef(static_cast<std::uint32_t>(backColour_)), backAlpha_));
    // The background is already filled, so an element without frames still shows its back colour.
    if (frameCount_ <= 0 || playIndex_ > frameCount_ || playIndex_ < 1) return;
    GdiImage frame;
    frame.loadFromBytes(frames_[static_cast<std::size_t>(playIndex_ - 1)]);
    if (frame.handle() == nullptr) return;
    const float fw = float(frame.width()), fh = float(frame.height());
    RectF dest{0, 0, fw, fh};
    PointF pivot{fw / 2, fh / 2};
    if (drawMode_ == 1) {
        dest = {0, 0, w, h};
        pivot = {w / 2, h / 2};
    } else if (drawMode_ == 2) {
        // An element 200 wide puts a frame 120 wide at x = 40; a frame 300 wide starts at -50 and
        // overhangs equally on both sides.
        dest = {(w - fw) / 2, (h - fh) / 2, fw, fh};
        pivot = {w / 2, h / 2};
    }
    GpGraphics* g = canvas.graphics();
    if (rotation_ != 0) {
        // With Prepend the step added last acts first: the pivot moves to the origin, the frame
        // turns there, and the pivot moves back.
        GdipTranslateWorldTransform(g, pivot.x, pivot.y, MatrixOrder::Prepend);
        GdipRotateWorldTransform(g, float(rotation_), MatrixOrder::Prepend);
        GdipTranslateWorldTransform(g, -pivot.x, -pivot.y, MatrixOrder::Prepend);
    }
    canvas.drawImageScaled(frame.handle(), dest.x, dest.y, dest.w, dest.h);
    // Later drawing on this canvas must not inherit the rotation.
    GdipResetWorldTransform(g);
}

}  // namespace sonivex
