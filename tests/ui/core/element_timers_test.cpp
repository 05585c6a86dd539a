// Element timers and fades on the virtual clock: the alpha steps of a fade, keys and
// record reuse, what ends a fade early, and a host that goes in the middle of one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "ui/core/ElementTimers.h"
#include "ui/draw/DrawHelpers.h"
#include "solid_pictures.h"
#include "ui/support/HostScene.h"
#include "virtual_time.h"

namespace sonivex::testing {
namespace {

using platform::Hdc;
using platform::Rect;


// An element with a buffer of its own size that counts its presents, paints and plain
// timer ticks.
class FadeElement final : public ElementBase {
public:
    FadeElement() {
        initComponentBase();
        initElementBase();
    }
    int create(platform::Hwnd host, Rect r) { return ElementBase::create(ElementCreateArgs::at(host, 0, r), 1, 1); }
    // Makes the buffer on the first paint and keeps it afterwards, so pixels drawn by a fade
    // survive later paints. Without a record only the mode is noted.
    std::intptr_t paint(int mode) override {
        paints.push_back(mode);
        if (ElementRecord* r = record(); r && !r->bufferDc) r->bufferDc = createBuffer();
        return 0;
    }
    void present() override { ++presents; }
    std::intptr_t onTimer(platform::Hwnd, platform::UINT, std::intptr_t, platform::DWORD) override {
        ++ticks;
        return 0;
    }
    const std::vector<AnimationEntry>& fades() const { return animations_; }
    // Call this only on a created element that already has its buffer, with coordinates inside
    // that buffer.
    std::uint32_t bufferPixel(int x, int y) {
        const platform::Surface* s = platform::GetDCSurface(record()->bufferDc);
        return s->row(y)[x];
    }

    std::vector<int> paints;
    int presents = 0;
    int ticks = 0;
};


// Pixels hold eight bits per channel: alpha at shift 24, red at 16 and blue at 0.
std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

class ElementFades : public HostScene {
protected:
    void SetUp() override {
        HostScene::SetUp();
        // The element is 100 by 60 and its buffer starts at its own corner, so pixel (50, 30) is
        // the middle.
        ASSERT_GE(e.create(window, {10, 10, 110, 70}), 1);
    }
    // A running fade takes one step per 45 ms of virtual time. A count of 0 lets no time pass.
    void tick(int count = 1) { runFor(clock_, 45 * static_cast<std::uint64_t>(count)); }

    FadeElement e;
};

// The stored alpha runs one step ahead: it is 50 after the start and 225 after seven ticks. Above
// 200 nothing is blended any more, so the eighth tick draws the picture opaque, drops the record
// and stops the timer.
TEST_F(ElementFades, DefaultFadeStepsBy25AndEndsOpaqueOnTheEighthTick) {
    ASSERT_EQ(e.startAnimation(solidPicture(kRed)), 1);
    ASSERT_NE(e.animationTimer(), 0);
    EXPECT_EQ(e.presents, 1);
    // The alpha drawn last is the stored one less a step: 25 at once, then 50 .. 200.
    std::vector<int> drawn = {e.fades()[0].progress - 25};
    for (int i = 1; i <= 7; ++i) {
        tick();
        drawn.push_back(e.fades()[0].progress - 25);
    }
    EXPECT_EQ(drawn, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200}));
    EXPECT_LT(channel(e.bufferPixel(50, 30), 24), 255u);
    tick();
    EXPECT_TRUE(e.fades().empty());
    EXPECT_EQ(e.animationTimer(), 0);
    EXPECT_EQ(e.bufferPixel(50, 30), kRed);
}

// 201 is the first start value past the limit. The finished record stays in the list, marked done
// and without a snapshot.
TEST_F(ElementFades, AStartAlphaAbove200DrawsTheFinalFrameAtOnce) {
    FadeArgs args;
    args.startAlpha = 201;
    ASSERT_EQ(e.startAnimation(solidPicture(kBlue), args), 1);
    ASSERT_EQ(e.fades().size(), 1u);
    EXPECT_EQ(e.fades()[0].done, 1);
    EXPECT_FALSE(e.fades()[0].snapshotDc);
    EXPECT_EQ(e.bufferPixel(0, 0), kBlue);
}

// The picture covers x 20 to 49 and y 10 to 29. So (49, 29) is its last pixel and (50, 30) lies
// just past its corner, where 0 shows that the buffer was left untouched.
TEST_F(ElementFades, ThePictureGoesToItsPlaceAndSize) {
    FadeArgs args;
    args.startAlpha = 255;
    args.left = 20;
    args.top = 10;
    args.width = 30;
    args.height = 20;
    e.startAnimation(solidPicture(kRed), args);
    EXPECT_EQ(e.bufferPixel(20, 10), kRed);
    EXPECT_EQ(e.bufferPixel(49, 29), kRed);
    EXPECT_EQ(e.bufferPixel(50, 30), 0u);
    EXPECT_EQ(e.bufferPixel(19, 10), 0u);
}

TEST_F(ElementFades, TheSameKeyFinishesTheRunningFadeAndReusesItsRecord) {
    e.startAnimation(solidPicture(kRed));
    e.startAnimation(solidPicture(kBlue));
    ASSERT_EQ(e.fades().size(), 1u);
    // The red fade ended opaque; blue is blended over it at 25.
    const std::uint32_t p = e.bufferPixel(50, 30);
    // Blending at alpha 25 keeps 230 of the 255 red and adds 25 blue; the margin of 1 allows for
    // rounding.
    EXPECT_EQ(channel(p, 24), 255u);
    EXPECT_NEAR(static_cast<int>(channel(p, 16)), 230, 1);
    EXPECT_NEAR(static_cast<int>(channel(p, 0)), 25, 1);
}

TEST_F(ElementFades, OtherKeysRunTogetherOnOneTimerAndReuseFinishedRecords) {
    e.startAnimation(solidPicture(kRed), {.key = 1});
    const std::intptr_t timer = e.animationTimer();
    // A start alpha of 255 finishes key 2 at once, so key 3 can take over its record. The list
    // stays at two entries while key 1 keeps running on the same timer.
    e.startAnimation(solidPicture(kBlue), {.startAlpha = 255, .key = 2});
    ASSERT_EQ(e.fades().size(), 2u);
    EXPECT_EQ(e.fades()[1].done, 1);
    EXPECT_EQ(e.animationTimer(), timer);
    e.startAnimation(solidPicture(kBlue), {.key = 3});
    ASSERT_EQ(e.fades().size(), 2u);
    EXPECT_EQ(e.fades()[1].key, 3);
    EXPECT_EQ(e.findRunningAnimation(1), 1);
    EXPECT_EQ(e.findRunningAnimation(2), 0);
    EXPECT_EQ(e.firstAnimation(), 0);
}

TEST_F(ElementFades, DisablingStopsTheTimerOnTheNextTickAndDropsEveryFade) {
    e.startAnimation(solidPicture(kRed), {.key = 1});
    e.startAnimation(solidPicture(kBlue), {.key = 2});
    e.disabled(1);
    // The fades go when the timer next ticks, so one tick has to pass before the list is checked.
    tick();
    EXPECT_TRUE(e.fades().empty());
    EXPECT_EQ(e.animationTimer(), 0);
    // A disabled element refuses a fade and deletes the picture it was given.
    const Hdc refused = solidPicture(kRed);
    EXPECT_EQ(e.startAnimation(refused), 0);
    EXPECT_EQ(platform::GetDCSurface(refused), nullptr);
    EXPECT_EQ(e.startAnimation(Hdc()), 0);
}

TEST_F(ElementFades, AnElementWithoutAHostRefusesAndDeletesThePicture) {
    FadeElement loose;
    // The refusing call deletes the picture itself, so the caller must neither use nor delete it
    // afterwards.
    const Hdc refused = solidPicture(kRed);
    EXPECT_EQ(loose.startAnimation(refused), 0);
    EXPECT_EQ(platform::GetDCSurface(refused), nullptr);
    EXPECT_TRUE(loose.fades().empty());
    EXPECT_EQ(loose.startTimer(10), 0);
}

TEST_F(ElementFades, ResizingTheHostsParentEndsEveryFadeAndRedraws) {
    const platform::Hwnd owner = plainWindow({0, 0, 600, 500});
    HostWindow owned;
    const platform::Hwnd ownedWindow = owned.create({50, 50, 300, 300}, "owned", true, owner);
    ASSERT_TRUE(ownedWindow);
    FadeElement f;
    ASSERT_GE(f.create(ownedWindow, {0, 0, 100, 60}), 1);
    f.startAnimation(solidPicture(kRed), {.key = 1});
    // This fade starts at x 50, so pixel (0, 0) belongs to the red one alone and can show later
    // that it ended opaque.
    f.startAnimation(solidPicture(kBlue), {.key = 2, .left = 50});
    tick();
    ASSERT_EQ(f.fades().size(), 2u);
    f.paints.clear();
    // This changes the width of the owner, not of the host. By the end of the following tick both
    // fades are over, with a single paint of mode 9 for the two of them.
    platform::MoveWindow(owner, 0, 0, 640, 500, 0);
    tick();
    EXPECT_TRUE(f.fades().empty());
    EXPECT_EQ(f.animationTimer(), 0);
    EXPECT_EQ(f.paints, (std::vector<int>{9}));
    EXPECT_EQ(f.bufferPixel(0, 0), kRed);
    platform::DestroyWindow(ownedWindow);
}

TEST_F(ElementFades, PlainTimersTickUntilStopped) {
    const std::intptr_t id = e.startTimer(10);
    ASSERT_NE(id, 0);
    EXPECT_EQ(elementTimerCount(window), 1);
    // In 35 ms a timer of 10 ms is due at 10, 20 and 30, which makes three ticks.
    runFor(clock_, 35);
    EXPECT_EQ(e.ticks, 3);
    EXPECT_EQ(e.stopTimer(id), 1);
    EXPECT_EQ(elementTimerCount(window), 0);
    runFor(clock_, 50);
    EXPECT_EQ(e.ticks, 3);
    // The first stop used up the id, so a second one reports 0.
    EXPECT_EQ(e.stopTimer(id), 0);
}

// The host goes at every tick of a running fade (before the first, during, at the last and
// after it), with a plain timer running too; nothing calls back afterwards, whichever of
// the element and the host object is freed first.
TEST_F(ElementFades, AHostClosedAtAnyTickOfAFadeNeverCallsBack) {
    // A fade ends on its eighth tick, so 0 closes the host before the first step, 8 right after
    // the last one and 9 later still.
    for (int closeAt = 0; closeAt <= 9; ++closeAt) {
        SCOPED_TRACE(closeAt);
        auto owner = std::make_unique<HostWindow>();
        const platform::Hwnd w = owner->create({0, 0, 200, 200}, "closing");
        ASSERT_TRUE(w);
        auto element = std::make_unique<FadeElement>();
        ASSERT_GE(element->create(w, {0, 0, 100, 60}), 1);
        ASSERT_EQ(element->startAnimation(solidPicture(kRed)), 1);
        ASSERT_NE(element->startTimer(20), 0);
        tick(closeAt);
        platform::DestroyWindow(w);
        EXPECT_EQ(elementTimerCount(w), 0);
        EXPECT_EQ(element->animationTimer(), 0);
        const int presents = element->presents, ticks = element->ticks;
        // Even rounds free the element before the host object, odd rounds the other way round. A
        // freed element has no counters left to compare; there the test is that the next 12 ticks
        // run without a call into it.
        if (closeAt % 2 == 0) element.reset();
        tick(12);
        if (element) {
            EXPECT_EQ(element->presents, presents);
            EXPECT_EQ(element->ticks, ticks);
        }
        owner.reset();
        tick(2);
    }
}

}  // namespace
}  // namespace sonivex::testing
