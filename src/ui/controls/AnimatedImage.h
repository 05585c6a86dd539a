// An animated GIF shown frame by frame. Setting the image reads only the file's frame
// count and delays; the frames are decoded into PNG bytes when first needed (the first
// paint or play), and the count is corrected then should the decoder give fewer. Playing
// runs one timer per frame whose interval is that frame's delay (70 ms where the file
// gives none), looping until stopped; while the element is hidden the timer does not run
// and showing it resumes. There is never more than one frame timer: play replaces a
// running one and destroying stops it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/TimedElement.h"

namespace sonivex {

inline constexpr int kMissingFrameDelay = 7;  // hundredths of a second

struct AnimatedImageCreateArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string image = {};
    std::int32_t backColor = 0;
    int backAlpha = 0;
    int visible = 1;
    int disabled = 0;
    const StateSkin* skin = nullptr;
    int borderInset = 0;
    int cornerRadius = 0;
    int drawMode = 0;  // 1 stretched, 2 centred, other: top-left at its own size
};

// The frames of GIF bytes as PNG bytes, and the delays; no frames for anything else.
struct DecodedFrames {
    std::vector<std::string> frames;
    std::vector<int> delays;  // hundredths of a second, 0 replaced
    bool delaysRead = false;
};
DecodedFrames decodeGifFrames(const std::string& bytes);

class AnimatedImageElement final : public TimedElementBase {
public:
    AnimatedImageElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<AnimatedImageElement> copy() const;
    ~AnimatedImageElement() override;
    AnimatedImageElement(const AnimatedImageElement&) = delete;
    AnimatedImageElement& operator=(const AnimatedImageElement&) = delete;

    int create(const AnimatedImageCreateArgs& args);
    // Stops, stores the angle truncated, repaints and, with frames, plays from the start.
    float rotation(std::optional<float> angle = {});
    void reloadFrames();
    void setImage(const std::string& bytes);
    const std::string& image() const { return imageBytes_; }
    // Keeps the frame when keepPosition is 1, else rewinds; any running timer is replaced.
    void play(int keepPosition = 0);
    // The low byte of the frame count.
    int frameCount() const { return frameCount_ & 0xFF; }
    int isStopped() const { return playing_ == 0 ? 1 : 0; }
    void stop();

    int playIndex() const { return playIndex_; }
    std::intptr_t frameTimerId() const { return frameTimerId_; }
    bool framesDecoded() const { return framesDecoded_; }
    // Hiding stops the frame timer and showing restarts it while playing.
    int visible(std::optional<int> value = {}, std::optional<int> notify = {}) override;
    const std::vector<int>& frameDelays() const { return frameDelays_; }

    platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    std::intptr_t paint(int mode) override;
    std::intptr_t onTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id, platform::DWORD time) override;

protected:
    // Own methods for callbacks, in table order after create: 1 rotation (angle), 2
    // reloadFrames, 3 setImage (text address), 4 image, 5 play (keep), 6 frameCount,
    // 7 isStopped, 8 stop.
    ThunkMethod ownMethod(int n) override;

private:
    void draw(Canvas& canvas);
    void ensureFramesDecoded();
    void startTimerIfShown();

    int playIndex_ = 1;
    int frameCount_ = 0;
    std::string imageBytes_;
    platform::Hwnd hostWindow_;
    std::vector<std::string> frames_;
    bool framesDecoded_ = false;
    std::vector<int> frameDelays_;
    int drawMode_ = 0;
    int rotation_ = 0;
    int playing_ = 0;
    std::intptr_t frameTimerId_ = 0;
};

}  // namespace sonivex
