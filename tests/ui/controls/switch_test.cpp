// Switch element: what a press and release do to the value in each look, the check-mark
// animation's phases and frames on the virtual clock, the capsule's layout and pixels,
// the button faces' state images, the create variants, the tip and the teardown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "ui/controls/CheckFaces.h"
#include "ui/controls/SwitchElement.h"
#include "ui/controls/control_scene.h"
#include "ui/controls/face_recorder.h"
#include "ui/controls/host_control_scene.h"
#include "ui/controls/window_timers.h"
#include "ui/core/ElementTimers.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/draw/draw_test_support.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Checks a switch in its different looks by sending it messages, moving the virtual clock and
// reading back its getters, buffer pixels and recorded draw calls. The first fixture feeds
// messages straight to the element, while the tip fixture works through the host's pointer. A
// press arms the switch and the release that follows changes the value; in the animated check box
// that change starts one of two timers, whose ticks step the phase and paint. The draw hook and
// its start flag are shared by the fixture, so one recorder listens at a time and starting another
// replaces it.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

class SwitchTest : public ControlScene {
protected:
    void press(SwitchElement& s) { send(s, WM_LBUTTONDOWN, 0, at(s, 3, 3)); }
    void release(SwitchElement& s) { send(s, WM_LBUTTONUP, 0, at(s, 3, 3)); }
    void click(SwitchElement& s) {
        press(s);
        release(s);
    }
    int labelled(SwitchElement& s, int initial, int animated = 1) {
        return s.createLabelled(
            window,
            {.place = {.left = kLeft, .top = kTop}, .caption = "选项", .initialState = initial, .animated = animated});
    }
    // The check-box strip frames each paint of the switch draws, as frame numbers (0 for an
    // image that is no frame), and the rectangles they are drawn to.
    struct DrawnFrames {
        // Both lists grow together: rects[p][i] is where the image numbered paints[p][i] was
        // drawn.
        std::vector<std::vector<int>> paints;
        std::vector<std::vector<RectF>> rects;
    };
    // The hook keeps a reference to the record passed in, which must live for as long as the
    // switch may paint through it. A second call replaces the inspector, so the first record gets
    // nothing more.
    void recordFrames(SwitchElement& s, DrawnFrames& out) {
        startNew = true;
        hook_.inspect = [this, &out](const DrawHookArgs& args) {
            const auto op = static_cast<DrawOp>(args[HOOK_OPCODE]);
            // A paint is opened by its first draw call and not by this end mark, so no empty entry
            // trails the last one.
            if (op == DrawOp::DRAW_OP_END_PAINT) {
                startNew = true;
                return;
            }
            if (startNew) {
                out.paints.emplace_back();
                out.rects.emplace_back();
                startNew = false;
            }
            if (op != DrawOp::DRAW_OP_IMAGE_SCALED) return;
            // The hook passes a bare image pointer, which tells nothing about its frame, so the
            // image is encoded and its bytes compared with those of frames 1 to 6. An image that
            // matches none keeps 0.
            const std::string png = imageToBytes(reinterpret_cast<GpImage*>(args[5]));
            int frame = 0;
            for (int n = 1; n <= 6; ++n) {
                if (switchImages().frameBytes(n) == png) frame = n;
            }
            const QuadF& q = *reinterpret_cast<const QuadF*>(args[4]);
            out.paints.back().push_back(frame);
            out.rects.back().push_back({q[0], q[1], q[2], q[3]});
        };
        s.setDrawHook(hook_.routine(), 1);
    }
    RecordingHook hook_;
    bool startNew = true;
};

TEST_F(SwitchTest, OnlyAPressOnTheSwitchTogglesItByTheLowBit) {
    // The value after a click depends on the low bit alone: 2 has it clear and becomes 1, 3 has it
    // set and becomes 0. A release counts once and after a press; leaving or losing the focus
    // between them takes the press back.
    const struct {
        const char* name;
        int initial;
        std::vector<UINT> messages;
        int after;
    } cases[] = {
        {"off clicked", 0, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {"on clicked", 1, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 0},
        {"two clicked", 2, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
        {"three clicked", 3, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 0},
        {"release alone", 0, {WM_LBUTTONUP}, 0},
        {"pressed, left, released", 0, {WM_LBUTTONDOWN, WM_MOUSELEAVE, WM_LBUTTONUP}, 0},
        {"pressed, focus lost, released", 1, {WM_LBUTTONDOWN, WM_KILLFOCUS, WM_LBUTTONUP}, 1},
        {"clicked twice", 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}, 0},
        {"second release", 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONUP}, 1},
    };
    for (const auto& c : cases) {
        SwitchElement s;
        ASSERT_GT(labelled(s, c.initial, 0), 0);
        for (UINT m : c.messages) send(s, m, 0, at(s, 3, 3));
        EXPECT_EQ(s.checked(), c.after) << c.name;
        EXPECT_EQ(s.pressed(), 0) << c.name;
        s.destroyElement();
    }
}

TEST_F(SwitchTest, SwitchingOnRunsThePhases4313AndOff1340At50Ms) {
    SwitchElement s;
    ASSERT_GT(labelled(s, 0), 0);
    // One switch runs both directions in turn. Switching on comes to rest at phase 3, so the
    // second round also shows that switching off starts anew at phase 1.
    for (const auto& [state, phases] : {std::pair{1, std::vector<int>{4, 3, 1, 3}}, {0, {1, 3, 4, 0}}}) {
        click(s);
        ASSERT_EQ(s.checked(), state);
        std::vector<int> seen = {s.animationPhase()};
        std::vector<int> when = {0};
        // Notes a phase when it differs from the last one noted; the two 3s of switching on have a
        // 1 between them, so neither is lost. Running 300 ms, twice the 150 needed, would reveal a
        // step too many.
        tick(300, [&](int ms) {
            if (s.animationPhase() == seen.back()) return;
            seen.push_back(s.animationPhase());
            when.push_back(ms);
        });
        EXPECT_EQ(seen, phases) << "state " << state;
        EXPECT_EQ(when, (std::vector<int>{0, 50, 100, 150})) << "state " << state;
        EXPECT_EQ(s.checkTimerId(), 0);
        EXPECT_EQ(s.uncheckTimerId(), 0);
        EXPECT_EQ(elementTimerCount(window), 0) << "a timer outlived its animation";
    }
}

TEST_F(SwitchTest, EachAnimationStepDrawsTheBoxAndItsPhaseFrame) {
    SwitchElement s;
    ASSERT_GT(labelled(s, 0), 0);
    tick(1);  // the host's first paint of the new switch
    DrawnFrames on, off;
    recordFrames(s, on);
    click(s);
    tick(200);
    recordFrames(s, off);
    click(s);
    tick(200);
    // The press paints first; then one paint per phase.
    const std::vector<std::vector<int>> onFrames = {{5, 4}, {5, 3}, {5, 1}, {5, 3}};
    // The first number is the box, the second the phase's own frame. Phase 0 has none, so the last
    // paint of switching off draws the box alone.
    const std::vector<std::vector<int>> offFrames = {{5, 1}, {5, 3}, {5, 4}, {5}};
    ASSERT_GE(on.paints.size(), 5u);
    EXPECT_EQ(std::vector(on.paints.end() - 4, on.paints.end()), onFrames);
    ASSERT_GE(off.paints.size(), 5u);
    EXPECT_EQ(std::vector(off.paints.end() - 4, off.paints.end()), offFrames);
    // Frame 4 shrinks to 60 % switching on and 50 % switching off, centred in its 21 x 16
    // box one pixel left of the switch and in the middle of its 25 pixels.
    const RectF shrunkOn = on.rects[on.rects.size() - 4][1];
    // Frame 4 is the third of the four phases when switching off, hence two from the end, and
    // index 1 passes over the box.
    const RectF shrunkOff = off.rects[off.rects.size() - 2][1];
    // 21 x 0.6 = 12.6 and 16 x 0.6 = 9.6, so the left edge is -1 + 4.2 = 3.2 and the top 15.4 / 2
    // = 7.7; at half size they are 4.25 and 8.5.
    expectRect(shrunkOn, -1 + (21 - 12.6f) / 2, (25 - 9.6f) / 2, 12.6f, 9.6f, "on");
    expectRect(shrunkOff, -1 + (21 - 10.5f) / 2, (25 - 8.0f) / 2, 10.5f, 8.0f, "off");
}

TEST_F(SwitchTest, AClickDuringTheOnAnimationTurnsItBackFromPhase1) {
    SwitchElement s;
    ASSERT_GT(labelled(s, 0), 0);
    click(s);
    tick(60);
    ASSERT_EQ(s.animationPhase(), 3);
    const std::intptr_t onTimer = s.checkTimerId();
    ASSERT_NE(onTimer, 0);
    click(s);
    // A change of direction has to stop the old timer as well as start the new one. With both
    // alive, two ticks would move one phase; the host's count of 1 rules that out.
    EXPECT_EQ(s.checkTimerId(), 0) << "the stopped timer's id stays behind";
    EXPECT_NE(s.uncheckTimerId(), 0);
    EXPECT_EQ(s.animationPhase(), 1);
    EXPECT_EQ(elementTimerCount(window), 1);
    tick(200);
    EXPECT_EQ(s.animationPhase(), 0);
    EXPECT_EQ(elementTimerCount(window), 0);
}

TEST_F(SwitchTest, CheckedShowsTheStateAnimatedOrAtOnce) {
    SwitchElement animatedBox, plainBox;
    ASSERT_GT(labelled(animatedBox, 0), 0);
    ASSERT_GT(plainBox.createLabelled(window, {.place = {.left = 100, .top = 0}, .caption = "b", .animated = 0}), 0);
    EXPECT_EQ(animatedBox.checked(1), 1);
    EXPECT_NE(animatedBox.checkTimerId(), 0);
    // Asked again in the same direction: still one timer, from phase 4.
    tick(60);
    // Phase 3 was reached at 50 ms, so reading 4 shows a restart; a second timer beside the first
    // would make the count 2.
    EXPECT_EQ(animatedBox.checked(1), 1);
    EXPECT_EQ(animatedBox.animationPhase(), 4);
    EXPECT_EQ(elementTimerCount(window), 1);
    // At once: the running animation stops with it, so no old frame is drawn later.
    EXPECT_EQ(animatedBox.checked(0, 1), 0);
    EXPECT_EQ(animatedBox.checkTimerId(), 0);
    EXPECT_EQ(animatedBox.uncheckTimerId(), 0);
    EXPECT_EQ(elementTimerCount(window), 0);
    // The number is kept as given and not cut down to 1. By the low-bit rule a click would take
    // this 5 to 0.
    EXPECT_EQ(plainBox.checked(5), 5);
    EXPECT_EQ(plainBox.checked(), 5);
    EXPECT_EQ(elementTimerCount(window), 0);
}

TEST_F(SwitchTest, AnUncreatedSwitchAnswersTheStateItWasGiven) {
    SwitchElement loose;
    EXPECT_EQ(loose.checked(1), 1);
    EXPECT_EQ(loose.checked(), 1);
    EXPECT_EQ(loose.checkTimerId(), 0) << "no host, no timer: the animation stays on its first frame";
    EXPECT_EQ(loose.animationPhase(), 0);
}

TEST_F(SwitchTest, TheAnimatedCheckBoxOutlinesItsCaptionWhileFocusedWhenAsked) {
    SwitchElement s, other;
    ASSERT_GT(labelled(s, 0), 0);
    ASSERT_GT(other.createLabelled(window, {.place = {.left = 100, .top = 0}, .caption = "b"}), 0);
    int outlines = 0;
    hook_.inspect = [&](const DrawHookArgs& args) {
        if (static_cast<DrawOp>(args[HOOK_OPCODE]) == DrawOp::DRAW_OP_RECTANGLE) ++outlines;
    };
    s.setDrawHook(hook_.routine(), 1);
    const struct {
        bool focused;
        int optionFlag;
        int outlines;
    } cases[] = {{false, 1, 0}, {true, 1, 1}, {true, 0, 0}};
    for (const auto& c : cases) {
        (c.focused ? s : other).setFocus();
        s.optionFlag(c.optionFlag);
        // Moving the focus or changing the flag may paint too, so the count starts again just
        // before the paint under test.
        outlines = 0;
        s.paint(9);
        EXPECT_EQ(outlines, c.outlines) << "focused " << c.focused << " optionFlag " << c.optionFlag;
    }
}

TEST_F(SwitchTest, ATimerTickOfAnotherIdChangesNothing) {
    SwitchElement s;
    ASSERT_GT(labelled(s, 0), 0);
    click(s);
    const std::intptr_t id = s.checkTimerId();
    s.onTimer(window, WM_TIMER, id + 1000, 0);
    // The off timer is idle and its id reads 0, so an id of 0 must not be taken for it.
    s.onTimer(window, WM_TIMER, 0, 0);
    EXPECT_EQ(s.animationPhase(), 4);
    s.onTimer(window, WM_TIMER, id, 0);
    EXPECT_EQ(s.animationPhase(), 3);
}

TEST_F(SwitchTest, CapsuleLayoutAndItsFlipAtOnce) {
    SwitchElement s;
    ASSERT_GT(s.createWithImages(window, {.place = {.left = kLeft, .top = kTop}}), 0);
    EXPECT_EQ(getElementClassCode(window, s.getIndex()), CLASS_SWITCH_IMAGES);
    EXPECT_EQ(s.width(), 65);
    EXPECT_EQ(s.height(), 26);
    // The track is set in by 5 at the sides and 4 above and below: 65 - 5 = 60, 26 - 4 = 22. The
    // knob is as wide as the switch is high, so off it starts at 65 - 26 = 39 and on it ends at
    // 26.
    EXPECT_EQ(s.trackRect(), (Rect{5, 4, 60, 22}));
    EXPECT_EQ(s.knobRect(), (Rect{39, 0, 65, 26})) << "off puts the knob at the right";
    EXPECT_EQ(s.getFont().colour, 0xFFFFFF);
    EXPECT_TRUE(s.cursor());
    const SwitchAppearance look = s.appearance();
    EXPECT_EQ(look.onText, "开启");
    EXPECT_EQ(look.offText, "关闭");
    EXPECT_EQ(look.onColor, 0x00CC00);
    // Colours set on the switch hold red in the low byte, so 0x0000FF is red, while buffer pixels
    // are ARGB with red at bit 16. The checks below shift accordingly.
    EXPECT_EQ(look.offColor, 0x0000FF);
    EXPECT_EQ(look.knobColor, 0xFFFFFF);

    click(s);
    EXPECT_EQ(s.checked(), 1);
    EXPECT_EQ(s.knobRect(), (Rect{0, 0, 26, 26}));
    EXPECT_EQ(elementTimerCount(window), 0);
    // The knob's white body at its end, the green track where the knob left.
    const std::uint32_t knob = bufferPixel(s.getIndex(), 13, 13);
    const std::uint32_t track = bufferPixel(s.getIndex(), 57, 13);
    // Neither track colour has any blue, so a high blue byte tells the white knob from the track.
    // The knob's centre is at x = 13 when on and at 39 + 13 = 52 when off.
    EXPECT_GT(knob & 0xFF, 0xC0u) << std::hex << knob;
    EXPECT_GT((track >> 8) & 0xFF, 2 * ((track >> 16) & 0xFF)) << std::hex << track;
    s.checked(0);
    EXPECT_EQ(s.knobRect(), (Rect{39, 0, 65, 26}));
    EXPECT_GT(bufferPixel(s.getIndex(), 52, 13) & 0xFF, 0xC0u);
    const std::uint32_t red = bufferPixel(s.getIndex(), 8, 13);
    EXPECT_GT((red >> 16) & 0xFF, 2 * ((red >> 8) & 0xFF)) << std::hex << red;
}

TEST_F(SwitchTest, CapsuleTextSitsBesideTheKnob) {
    SwitchElement s;
    ASSERT_GT(s.createWithImages(window, {.place = {.left = kLeft, .top = kTop}}), 0);
    std::vector<std::pair<std::string, RectF>> strings;
    hook_.inspect = [&](const DrawHookArgs& args) {
        // Arguments 4 and 5 hold different types for different opcodes, so they are cast after the
        // opcode is known: here a rectangle and a string, in recordFrames a quad and an image.
        if (static_cast<DrawOp>(args[HOOK_OPCODE]) != DrawOp::DRAW_OP_STRING) return;
        strings.emplace_back(*reinterpret_cast<const std::string*>(args[5]), *reinterpret_cast<const RectF*>(args[4]));
    };
    s.setDrawHook(hook_.routine(), 1);
    s.paint(9);
    s.checked(1);
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0].first, "关闭");
    expectRect(strings[0].second, 5, 5, 39, 18, "off text");
    EXPECT_EQ(strings[1].first, "开启");
    expectRect(strings[1].second, 26, 5, 29, 18, "on text");
}

TEST_F(SwitchTest, CapsuleImagesNeedBoth) {
    SwitchElement both, one;
    ASSERT_GT(both.createWithImages(window, {.place = {.left = 0, .top = 0},
                                             .checkedImage = fixtures::solidPng(65, 26, kBlue),
                                             .uncheckedImage = fixtures::solidPng(65, 26, kYellow)}),
              0);
    ASSERT_GT(one.createWithImages(
                  window, {.place = {.left = 0, .top = 40}, .checkedImage = fixtures::solidPng(65, 26, kBlue)}),
              0);
    both.paint(9);
    // (30, 2) lies above the drawn track, whose top is 4, and clear of the knob in either state,
    // so the colour there comes from the image.
    EXPECT_EQ(bufferPixel(both.getIndex(), 30, 2), kYellow);
    both.checked(1);
    EXPECT_EQ(bufferPixel(both.getIndex(), 30, 2), kBlue);
    one.checked(1);
    EXPECT_NE(bufferPixel(one.getIndex(), 30, 2), kBlue) << "one image alone replaced the track";
    // Only what is given changes.
    one.setAppearance({.onText = "开", .offColor = 0x123456});
    const SwitchAppearance look = one.appearance();
    EXPECT_EQ(look.onText, "开");
    EXPECT_EQ(look.offText, "关闭");
    EXPECT_EQ(look.offColor, 0x123456);
    EXPECT_EQ(look.onColor, 0x00CC00);
}

TEST_F(SwitchTest, AnOnStateImageFaceShowsHoverOrPressedImage) {
    const std::string normal = fixtures::solidPng(80, 25, kRed), hover = fixtures::solidPng(80, 25, kGreen),
                      pressedImage = fixtures::solidPng(80, 25, kBlue);
    for (const auto& [showsPressed, colour] : {std::pair{0, kGreen}, {1, kBlue}}) {
        SwitchElement s;
        ASSERT_GT(s.create(window, {.place = {.left = kLeft, .top = kTop},
                                    .normalImage = normal,
                                    .hoverImage = hover,
                                    .pressedImage = pressedImage,
                                    .initialState = 1,
                                    .checkedShowsPressed = showsPressed}),
                  0);
        s.paint(9);
        EXPECT_EQ(bufferPixel(s.getIndex(), 40, 12), colour) << "checkedShowsPressed " << showsPressed;
        s.checked(0);
        EXPECT_EQ(bufferPixel(s.getIndex(), 40, 12), kRed) << "checkedShowsPressed " << showsPressed;
        s.destroyElement();
    }
}

TEST_F(SwitchTest, HoverFadesTheFacesButNotTheAnimatedCheckBox) {
    SwitchElement face, box;
    ASSERT_GT(
        face.createDefault(
            window, {.place = {.left = 0, .top = 0}, .caption = "f", .markImage = fixtures::solidPng(8, 8, kRed)}),
        0);
    ASSERT_GT(labelled(box, 0), 0);
    // The same message goes to both: the face starts a fade and the animated check box does not.
    // Once animated is 0 the check box fades as well, which the leave message shows.
    send(face, WM_MOUSEHOVER);
    send(box, WM_MOUSEHOVER);
    EXPECT_NE(face.findRunningAnimation(face.getIndex()), 0);
    EXPECT_EQ(box.findRunningAnimation(box.getIndex()), 0);
    box.animated(0);
    send(box, WM_MOUSELEAVE);
    EXPECT_NE(box.findRunningAnimation(box.getIndex()), 0) << "the drawn check box fades";
}

TEST_F(SwitchTest, CreateVariantsKeepTheirDefaults) {
    StateSkin skin;
    skin.setColorMode(Argb(0xFF112233));
    SwitchElement stateFace, skinned, bare, mark, box;
    const std::string normal = fixtures::solidPng(4, 4, kGreen), hover = fixtures::solidPng(4, 4, kRed);
    ASSERT_GT(stateFace.create(window, {.normalImage = normal, .hoverImage = hover, .drawTextOnImages = 1}), 0);
    EXPECT_EQ(stateFace.stateImages(), (std::array<std::string, 4>{normal, hover, normal, normal}));
    EXPECT_EQ(stateFace.drawTextOnImages(), 1);
    ASSERT_GT(skinned.create(window, {.normalImage = normal, .skin = &skin}), 0);
    // Text over a skin is on without being asked for, while the bare switch below asks for it and,
    // with neither image nor skin, ends up at 0.
    EXPECT_EQ(skinned.drawTextOnImages(), 1);
    EXPECT_TRUE(skinned.stateImages()[0].empty()) << "a skin takes the place of the images";
    ASSERT_GT(bare.create(window, {.drawTextOnImages = 1}), 0);
    EXPECT_EQ(bare.drawTextOnImages(), 0);
    ASSERT_GT(mark.createDefault(window, {.caption = "m", .markImage = normal}), 0);
    EXPECT_EQ(mark.accentColor(), 0xFFFFFF);
    EXPECT_EQ(mark.faceKind(), 0);
    ASSERT_GT(box.createLabelled(window), 0);
    EXPECT_EQ(box.animated(), 1);
    EXPECT_EQ(box.optionFlag(), 1);
    const struct {
        SwitchElement* s;
        int classCode;
    } codes[] = {{&stateFace, CLASS_SWITCH}, {&mark, CLASS_SWITCH_DEFAULT}, {&box, CLASS_SWITCH_LABELLED}};
    for (const auto& c : codes) {
        EXPECT_EQ(getElementClassCode(window, c.s->getIndex()), c.classCode);
        EXPECT_EQ(c.s->width(), 80);
        EXPECT_EQ(c.s->height(), 25);
    }
    // Asking a created switch for another look answers its present index, and capsuleMode staying
    // 0 shows that it did not become a capsule.
    EXPECT_EQ(box.createWithImages(window), box.getIndex()) << "a created switch is created again";
    EXPECT_EQ(box.capsuleMode(), 0);
    SwitchElement refused;
    EXPECT_EQ(refused.createLabelled(plainWindow({0, 0, 50, 50})), 0);
}

TEST_F(SwitchTest, CheckImagesTakeTheNormalImageOfTheirHalf) {
    SwitchElement s;
    ASSERT_GT(labelled(s, 1), 0);
    s.setCheckImages({.checkedNormal = "C", .checkedPressed = "CP", .uncheckedNormal = "U", .uncheckedHover = "UH"});
    // Four entries for on come first, then four for off. An empty one takes the normal image of
    // its own half, so a missing on image is not replaced by an off one.
    EXPECT_EQ(s.getCheckImages(), (std::array<std::string, 8>{"C", "C", "CP", "C", "U", "UH", "U", "U"}));
    // Giving images turns the animation off, which is why the click below starts no timer.
    EXPECT_EQ(s.animated(), 0);
    EXPECT_EQ(s.checkImageMode(), 1);
    // An image check box draws the image of its state.
    s.setCheckImages(
        {.checkedNormal = fixtures::solidPng(14, 14, kBlue), .uncheckedNormal = fixtures::solidPng(14, 14, kYellow)},
        1);
    EXPECT_EQ(bufferPixel(s.getIndex(), 5, 12), kBlue);
    click(s);
    EXPECT_EQ(elementTimerCount(window), 0);
    tick(1000);
    EXPECT_EQ(bufferPixel(s.getIndex(), 5, 12), kYellow);
}

TEST_F(SwitchTest, DestroyStopsTheAnimationAndClearsTheSwitch) {
    SwitchElement s;
    ASSERT_GT(labelled(s, 0), 0);
    click(s);
    ASSERT_EQ(elementTimerCount(window), 1);
    const std::size_t timersBefore = liveTimers();
    s.destroyElement();
    EXPECT_EQ(s.checkTimerId(), 0);
    EXPECT_EQ(s.animated(), 0);
    EXPECT_EQ(s.optionFlag(), 0);
    EXPECT_LT(liveTimers(), timersBefore);
    tick(200);  // no tick reaches the torn-down switch
}

TEST_F(SwitchTest, ASwitchObjectGoneMidAnimationLeavesNoTimer) {
    {
        SwitchElement s;
        ASSERT_GT(labelled(s, 0), 0);
        click(s);
        ASSERT_EQ(elementTimerCount(window), 1);
    }
    // There was no destroyElement: the destructor alone has to stop the timer, or the tick below
    // would call into an object that is gone.
    EXPECT_EQ(elementTimerCount(window), 0);
    tick(200);
}

// The tip on a real host: it follows the switch's moves and is silent while hidden.
class SwitchTipTest : public HostControlScene {};

TEST_F(SwitchTipTest, TheTipFollowsTheSwitchAndHidesWithIt) {
    SwitchElement s;
    ASSERT_GT(s.create(window, {.place = {.left = 20, .top = 20, .width = 72, .height = 50},
                                .normalImage = fixtures::solidPng(72, 50, kGreen),
                                .tooltipText = "静音"}),
              0);
    const Hwnd tip = s.tooltip().getWindow();
    ASSERT_TRUE(IsWindow(tip));
    // The switch covers (20, 20) to (92, 70), so this point is on it. After the move it covers
    // (150, 100) to (222, 150), which leaves the old point outside and takes in (190, 120).
    hover({50, 40});
    EXPECT_EQ(GetTooltipShownText(tip), "静音");
    leaveHost();
    s.move(150, 100);
    hover({50, 40});
    EXPECT_EQ(GetTooltipShownText(tip), "");
    hover({190, 120});
    EXPECT_EQ(GetTooltipShownText(tip), "静音");
    leaveHost();
    s.visible(0);
    hover({190, 120});
    EXPECT_EQ(GetTooltipShownText(tip), "");
    sendElementEvent(s.getIndex(), window, WM_DESTROY, 0, 0);
    EXPECT_FALSE(IsWindow(tip));

    SwitchElement untipped;
    ASSERT_GT(
        untipped.create(window, {.place = {.left = 0, .top = 0}, .normalImage = fixtures::solidPng(8, 8, kGreen)}), 0);
    EXPECT_FALSE(untipped.tooltip().getWindow());
}

// Real pointer input through the host: the application's handlers find the value
// changed, and a press dragged off the switch changes nothing.
TEST_F(SwitchTipTest, ClicksWithThePointerToggleBeforeTheHandlersRun) {
    SwitchElement s;
    ASSERT_GT(s.createWithImages(window, {.place = {.left = 40, .top = 40}}), 0);
    std::vector<int> seen;
    // The handler notes the value it finds while it runs, so a toggle made after the handlers
    // would show as 0 here.
    const std::intptr_t reader = RegisterCallable(
        [&](const std::intptr_t*, int) {
            seen.push_back(s.checked());
            return std::intptr_t(0);
        },
        5);
    s.setLeftButtonUpHandler(reader);
    hover({60, 50});
    headless::click({60, 50});
    pump();
    EXPECT_EQ(s.checked(), 1);
    EXPECT_EQ(seen, std::vector<int>{1});
    headless::mouseDown({60, 50});
    // The switch covers (40, 40) to (105, 66), so both moves end outside it and the press is given
    // up before the release.
    headless::mouseMove({250, 150});
    headless::mouseMove({260, 160});
    headless::mouseUp({260, 160});
    pump();
    EXPECT_EQ(s.checked(), 1) << "a press dragged off the switch toggled it";
    // The callable holds references to s and seen, so it is released before they go out of scope.
    ReleaseCallable(reader);
}

}  // namespace
}  // namespace sonivex::testing
