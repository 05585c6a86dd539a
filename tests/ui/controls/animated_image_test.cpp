// Animated image: GIF frames and delays, the frame timing on the virtual clock, stop and
// resume, one frame timer at most (also across a second play and a destroy), rotation,
// the frame count's low byte and the cached method thunks; the frames decoded only when
// first needed, a damaged file's count corrected then, no frame timer while hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdiplus/image_fixtures.h"
#include "ui/controls/AnimatedImage.h"
#include "ui/controls/control_scene.h"
#include "ui/controls/window_timers.h"
#include "ui/draw/draw_fixtures.h"

namespace sonivex::testing {
namespace {

using namespace platform;
using platform::testing_images::GifFrame;

constexpr std::uint32_t kPalette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// A 2 x 2 GIF whose frame k is filled with palette colour k, with the given delays.
std::string gifWithDelays(const std::vector<int>& delays) {
    std::vector<GifFrame> frames;
    for (std::size_t k = 0; k < delays.size(); ++k) {
        const auto colour = static_cast<std::uint8_t>(k % 4);
        frames.push_back({.x = 0, .y = 0, .w = 2, .h = 2, .indices = {colour, colour, colour, colour},
                          .delay = delays[k]});
    }
    const auto bytes = platform::testing_images::makeGif(2, 2, kPalette, frames);
    return std::string(bytes.begin(), bytes.end());
}

class AnimatedImageTest : public ControlScene {
protected:
    void make(std::string image, int drawMode = 1) {
        ASSERT_GT(anim.create(onHost(AnimatedImageCreateArgs{.width = 20, .height = 10, .image = std::move(image),
                                                             .drawMode = drawMode})),
                  0);
    }
    // The times (ms after play) at which the shown frame changed, with the frame.
    std::vector<std::pair<int, int>> run(int ms) {
        std::vector<std::pair<int, int>> shown;
        int last = anim.playIndex();
        tick(ms, [&](int t) {
            if (anim.playIndex() != last) shown.emplace_back(t, last = anim.playIndex());
        });
        return shown;
    }
    AnimatedImageElement anim;
};

TEST_F(AnimatedImageTest, FramesFollowTheirOwnDelaysAndZeroMeansSeventyMilliseconds) {
    make(gifWithDelays({10, 0, 20}));
    EXPECT_EQ(anim.frameCount(), 3);
    EXPECT_EQ(anim.frameDelays(), (std::vector<int>{10, 7, 20}));
    anim.play();
    const std::vector<std::pair<int, int>> expected = {{10, 2}, {80, 3}, {280, 1}, {380, 2}, {450, 3}};
    EXPECT_EQ(run(450), expected);
    // The frame shown is the one the buffer holds: frame 3 is palette colour 2, blue.
    EXPECT_EQ(bufferPixel(anim.getIndex(), 5, 5), 0xFF0000FFu);
}

TEST_F(AnimatedImageTest, FramesWithoutADelayShowSeventyMilliseconds) {
    // The same GIF without its graphic control blocks: no delay is known for any frame.
    std::string bytes = gifWithDelays({10, 0, 20});
    for (std::size_t at = bytes.find("\x21\xF9\x04"); at != std::string::npos; at = bytes.find("\x21\xF9\x04")) {
        bytes.erase(at, 8);
    }
    make(bytes);
    ASSERT_EQ(anim.frameCount(), 3);
    anim.play();
    EXPECT_EQ(run(220), (std::vector<std::pair<int, int>>{{10, 2}, {80, 3}, {150, 1}, {220, 2}}));
}

TEST_F(AnimatedImageTest, StopEndsTheTicksAndPlayWithOneResumes) {
    make(gifWithDelays({10, 0, 20}));
    anim.play();
    run(80);  // frame 3 showing
    anim.stop();
    EXPECT_EQ(anim.isStopped(), 1);
    EXPECT_TRUE(run(1000).empty());
    anim.play(1);
    EXPECT_EQ(run(10), (std::vector<std::pair<int, int>>{{10, 1}}));
    anim.stop();
    anim.play();  // rewinds: the first tick shows frame 2
    EXPECT_EQ(run(10), (std::vector<std::pair<int, int>>{{10, 2}}));
}

TEST_F(AnimatedImageTest, ASecondPlayLeavesOneTimerAndDestroyingLeavesNone) {
    const std::size_t before = liveTimers();
    make(gifWithDelays({5, 5}));
    anim.play();
    tick(30);
    anim.play();
    anim.play();
    EXPECT_EQ(liveTimers(), before + 1);
    // One chain: frames change once per 50 ms, not three times.
    EXPECT_EQ(run(100), (std::vector<std::pair<int, int>>{{10, 2}, {60, 1}}));
    anim.destroyElement();
    EXPECT_EQ(liveTimers(), before);
    tick(200);  // nothing reaches the destroyed element
}

TEST_F(AnimatedImageTest, ImagesThatAreNoGifGiveNoFrames) {
    for (const std::string& bytes : {fixtures::solidPng(4, 4, 0xFF00FF00), std::string("\xFF\xD8\xFF\xE0 not really"),
                                     std::string(), std::string("GIF89a broken")}) {
        AnimatedImageElement e;
        ASSERT_GT(e.create(onHost(AnimatedImageCreateArgs{.width = 4, .height = 4, .image = bytes,
                                                          .backColor = 0x0000FF, .backAlpha = 255})),
                  0);
        EXPECT_EQ(e.frameCount(), 0);
        e.play();
        tick(50);
        e.paint(9);
        EXPECT_EQ(bufferPixel(e.getIndex(), 1, 1), 0xFFFF0000u);  // the background only (red)
        e.destroyElement();
    }
}

TEST_F(AnimatedImageTest, AHiddenAnimationKnowsItsFramesAtOnceAndDecodesThemOnFirstPlay) {
    ASSERT_GT(anim.create(onHost(AnimatedImageCreateArgs{.width = 20, .height = 10,
                                                         .image = gifWithDelays({10, 0, 20}), .visible = 0})),
              0);
    EXPECT_EQ(anim.frameCount(), 3);
    EXPECT_EQ(anim.frameDelays(), (std::vector<int>{10, 7, 20}));
    EXPECT_FALSE(anim.framesDecoded());
    anim.play();  // before any paint
    EXPECT_TRUE(anim.framesDecoded());
    EXPECT_EQ(anim.frameCount(), 3);
    // Hidden, it plays without a timer; shown, it runs from the first tick.
    EXPECT_EQ(anim.frameTimerId(), 0);
    EXPECT_EQ(anim.isStopped(), 0);
    EXPECT_TRUE(run(100).empty());
    anim.visible(1);
    EXPECT_EQ(run(80), (std::vector<std::pair<int, int>>{{10, 2}, {80, 3}}));
    anim.visible(0);
    EXPECT_EQ(anim.frameTimerId(), 0);
    EXPECT_TRUE(run(500).empty());
}

TEST_F(AnimatedImageTest, DamagedGifsCorrectTheirCountWhenDecoded) {
    const std::string whole = gifWithDelays({10, 10, 10});
    std::string badCodeSize = whole;  // the first frame's LZW code size is past what GIF allows
    badCodeSize[whole.find('\x2C') + 10] = 14;
    const struct {
        const char* name;
        std::string bytes;
        int countBefore;
        int countAfter;
    } cases[] = {
        {"cut inside its last frame", whole.substr(0, whole.size() - 4), 2, 2},
        {"cut inside its first frame", whole.substr(0, whole.find('\x2C') + 12), 0, 0},
        {"undecodable frame data", badCodeSize, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedImageElement e;
        ASSERT_GT(e.create(onHost(AnimatedImageCreateArgs{.width = 4, .height = 4, .image = c.bytes, .visible = 0})),
                  0);
        EXPECT_EQ(e.frameCount(), c.countBefore);
        e.play();
        EXPECT_EQ(e.frameCount(), c.countAfter);
        e.visible(1);
        tick(100);
        EXPECT_GE(e.playIndex(), 1);
        EXPECT_LE(e.playIndex(), std::max(c.countAfter, 1));
        e.destroyElement();
    }
}

TEST_F(AnimatedImageTest, FrameCountIsItsLowByte) {
    make(gifWithDelays(std::vector<int>(300, 1)));
    EXPECT_EQ(anim.frameCount(), 44);
}

TEST_F(AnimatedImageTest, RotationTruncatesRewindsAndPlays) {
    make(gifWithDelays({10, 10}));
    const struct {
        float angle;
        float stored;
    } cases[] = {{45.9f, 45}, {-10.5f, -10}, {0.4f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(anim.rotation(c.angle), c.stored);
        EXPECT_EQ(anim.rotation(), c.stored);
        EXPECT_EQ(anim.playIndex(), 1);
        EXPECT_EQ(anim.isStopped(), 0);
    }
    AnimatedImageElement empty;
    ASSERT_GT(empty.create(onHost(AnimatedImageCreateArgs{.width = 4, .height = 4})), 0);
    empty.rotation(30.f);
    EXPECT_EQ(empty.isStopped(), 1);  // no frames: nothing to play
}

TEST_F(AnimatedImageTest, MethodThunksAreMadeOncePerElement) {
    EXPECT_EQ(anim.methodThunk(1, 4), 0);  // not created yet
    make(gifWithDelays({10, 10}));
    const Thunk first = anim.methodThunk(8, 0);
    ASSERT_NE(first, 0);
    EXPECT_EQ(anim.methodThunk(8, 0), first);
    anim.play();
    callThunk(first, {});
    EXPECT_EQ(anim.isStopped(), 1);
}

}  // namespace
}  // namespace sonivex::testing
