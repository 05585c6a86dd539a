// The image element: one image (PNG, JPEG, GIF or BMP bytes) in one of the placements of
// drawPictureImage, optionally turned about its centre, under an optional back colour and
// skin; or a slideshow of several images cross-fading into each other on a timer. The
// image is decoded once into a memory DC of its own size (a turned image keeps that
// size, its corners cut off), so a paint only blends that DC onto the buffer; a picture
// with nothing but a back colour keeps no buffer, only that colour (paintOneColour).
// Mouse moves go to an application routine of the picture's own; other events are the
// element's.
//
// Slideshow: one timer per slide interval advances the slide, and a 100 ms fade timer
// blends the new slide over what the picture shows in twelve steps of alpha (21, 42, ...,
// 231, 255), stopping on its thirteenth tick. Hiding the picture pauses the slideshow
// and showing it resumes it from the current slide. Slideshow code is in
// PictureSlideshow.cpp.
#pragma once

#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/core/ElementBase.h"
#include "ui/draw/PictureBuffer.h"

namespace platform {
struct GpGraphics;
}

namespace sonivex {

class Canvas;

// Placements of drawPictureImage.
enum PicturePlacement : int {
    PICTURE_TOP_LEFT = 0,
    PICTURE_TOP_RIGHT = 1,
    PICTURE_CENTRED = 2,
    PICTURE_STRETCHED = 3,
    PICTURE_TILED = 4,  // only from image bytes: an image held as a DC is not tiled
};

inline constexpr int kDefaultSlideIntervalMs = 3000;
inline constexpr int kMinimumSlideIntervalMs = 1000;
inline constexpr int kSlideFadeStepMs = 100;

// What drawPictureImage takes after the canvas and the box.
struct PictureImageArgs {
    std::int32_t backColor = -1;  // below 0: none
    int backAlpha = 0;
    std::string image = {};
    int drawMode = PICTURE_TOP_LEFT;
    StateSkin* skin = nullptr;
    // The image already rendered: blended from here onto targetDc instead of decoded.
    const PictureBuffer* imageDc = nullptr;
    platform::Hdc targetDc = {};
};

// Draws the image placed in the box, the back colour over it and the skin's normal
// state over both; with a skin the image and colour stay inside the skin's border.
void drawPictureImage(Canvas& canvas, int x, int y, int width, int height, const PictureImageArgs& args);
// The quality settings of the picture's paints.
void setGraphicsQuality(platform::GpGraphics* graphics, int antiAlias, int gridFitText = 0);

struct PictureCreateArgs {
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    std::optional<int> width = {};   // 200
    std::optional<int> height = {};  // 160
    std::string image = {};
    int drawMode = PICTURE_TOP_LEFT;
    std::optional<std::int32_t> backColor = {};  // -1, none
    int backAlpha = 0;
    const StateSkin* skin = nullptr;
};

class PictureElement final : public ElementBase {
public:
    PictureElement() {
        initComponentBase();
        initElementBase();
    }
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<PictureElement> copy() const;
    // The same copy into an object that exists and was never created (a member of
    // another object that is being copied).
    void copyFrom(const PictureElement& other);
    ~PictureElement() override;
    PictureElement(const PictureElement&) = delete;
    PictureElement& operator=(const PictureElement&) = delete;

    // The element index, or 0 when the window is no host of the library; a picture that
    // is created already answers its index and changes nothing.
    int create(platform::Hwnd hostWindow, const PictureCreateArgs& args = {});

    // ---- The image ----------------------------------------------------------------------
    // Replaces what is given and renders the image again, turned by the current rotation;
    // presents with redraw, else only draws into the buffer.
    void setImage(const std::optional<std::string>& image, std::optional<int> drawMode = {}, int redraw = 0);
    // Without an angle: the rotation in degrees. With one: renders the image turned by it
    // and presents; answers the angle.
    float rotation(std::optional<float> angle = {});
    std::string getImage() const { return image_; }
    int drawMode() const { return drawMode_; }
    int imageWidth() const { return imageDc_.width(); }
    int imageHeight() const { return imageDc_.height(); }
    // Called with (host window, element index, x, y) on every mouse move over the picture.
    void setMouseMoveHandler(Routine routine) { mouseMoveHandler_ = routine; }

    // ---- Slideshow (PictureSlideshow.cpp) -------------------------------------------------
    // Appends a copy; the new number of slides.
    int addSlide(const std::string& image);
    void clearSlides();
    // The interval defaults to 3000 ms and is at least 1000 ms; stretch fits the slides
    // inside the skin's border.
    void startSlideshow(std::optional<int> interval = {}, int stretch = 0);
    // Starts both timers again from the current slide, the frame shown now kept to fade from.
    void resumeSlideshow();
    // Stops the timers and shows the kept frame again; clearRunning also ends the slideshow.
    void pauseSlideshow(int clearRunning);
    void stopSlideshow() { pauseSlideshow(1); }
    // One step of the cross-fade to the current slide.
    void drawSlide();
    int isSlideshowRunning() const { return slideshowRunning_; }
    int slideIndex() const { return slideIndex_; }
    int slideCount() const { return static_cast<int>(slides_.size()); }
    int slideInterval() const { return slideInterval_; }
    int fadeAlpha() const { return fadeAlpha_; }
    int fadeStep() const { return fadeStep_; }
    std::intptr_t slideTimerId() const { return slideTimerId_; }
    std::intptr_t fadeTimerId() const { return fadeTimerId_; }

    // Clears the picture's members on WM_DESTROY.
    void resetPictureMembers();

    // Mode 0 draws into the buffer only, any other mode presents too. A paint that comes
    // while one runs does nothing.
    std::intptr_t paint(int mode) override;
    std::intptr_t onTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id, platform::DWORD time) override;

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    void renderImage();
    // The one premultiplied pixel the whole picture is (0: nothing drawn) when that is known
    // before drawing: no image, slides or skin, nothing but the back colour. None otherwise.
    std::optional<std::uint32_t> onePixelPicture(const StateSkin& look);
    // The DC the host composes this element from now; none while hidden or unregistered.
    platform::Hdc bufferDc();
    // Keeps a copy of the buffer as the frame the slides fade from (none without a buffer).
    void keepCurrentFrame();
    void dropKeptFrame();
    void stopSlideTimers();
    void onSlideTick();
    void onFadeTick();

    std::string image_;
    int drawMode_ = 0;
    std::intptr_t slideTimerId_ = 0;
    std::vector<std::string> slides_;
    int slideIndex_ = 0;
    int slideInterval_ = 0;
    int fadeAlpha_ = 0;
    std::intptr_t fadeTimerId_ = 0;
    int fadeStep_ = 0;
    int stretchSlides_ = 0;
    platform::Hdc previousFrameDc_;
    int slideshowRunning_ = 0;
    int painting_ = 0;
    PictureBuffer imageDc_;
    float rotationAngle_ = 0;
    Routine mouseMoveHandler_ = 0;
};

}  // namespace sonivex
