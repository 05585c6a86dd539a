// Radio button: the group rule across the three radio classes, check messages, press,
// leave and release, the create variants, mark images, the tip rectangle, and which
// built-in marks the standard look draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/control_scene.h"
#include "ui/controls/host_control_scene.h"
#include "ui/controls/face_recorder.h"
#include "ui/draw/draw_test_support.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Creates radio elements on a test window, sends them mouse, focus and check messages, and reads
// back check states, stored images, drawn marks, buffer pixels and tip windows. A test builds its
// arguments with at(), creates the radios, then either calls click() or sends the down and up
// halves apart when something has to happen between them. states() turns several radios into one
// vector, so a single comparison shows both the radio that changed and those that had to stay as
// they were. The tip tests use a second fixture on a real host, where hovering works on host
// coordinates.
class RadioButtonTest : public ControlScene {
protected:
    // Hides the inherited at() that builds a mouse point, which is why the code here writes
    // ControlScene::at for points. Width and height keep their defaults, so tests place radios
    // side by side by varying left alone.
    RadioCommonArgs at(int parent, int left, int checked = 0) const {
        return {.host = window, .parentIndex = parent, .left = left, .top = 5, .caption = "r", .checked = checked};
    }
    // Press and release land on the same point inside the radio, with nothing in between. That
    // pair is what selects a radio; the press and leave test shows that a broken pair does not.
    void click(RadioButtonElement& r) {
        send(r, WM_LBUTTONDOWN, 0, ControlScene::at(r, 3, 3));
        send(r, WM_LBUTTONUP, 0, ControlScene::at(r, 3, 3));
    }
    // The result follows the order of the list passed in, so expected vectors have to be written
    // in that same order.
    std::vector<int> states(const std::vector<RadioButtonElement*>& radios) {
        std::vector<int> out;
        for (RadioButtonElement* r : radios) out.push_back(r->checked());
        return out;
    }
};

TEST_F(RadioButtonTest, OneGroupPerParentAcrossTheThreeClasses) {
    // The panel is a second parent on the same host. It gives the last two radios a group of their
    // own, and it logs messages so the test can see whether it was asked for a check state.
    TestElement panel;
    ASSERT_GT(panel.create(window, 0, {0, 100, 400, 200}), 0);
    RadioButtonElement standard, image, states3, other1, other2;
    ASSERT_GT(standard.createStandard(at(0, 0, 1)), 0);
    ASSERT_GT(image.createWithImage({.common = at(0, 90), .image = fixtures::solidPng(8, 8, 0xFF00FF00)}), 0);
    ASSERT_GT(states3.create({.common = at(0, 180), .normal = fixtures::solidPng(8, 8, 0xFF0000FF)}), 0);
    ASSERT_GT(other1.createStandard(at(panel.getIndex(), 0, 1)), 0);
    ASSERT_GT(other2.createStandard(at(panel.getIndex(), 90)), 0);
    // The three create calls yield three different class codes, yet the steps below treat these
    // radios as one group because they share a parent.
    EXPECT_EQ(getElementClassCode(window, standard.getIndex()), RADIO_CLASS_STANDARD);
    EXPECT_EQ(getElementClassCode(window, image.getIndex()), RADIO_CLASS_IMAGE);
    EXPECT_EQ(getElementClassCode(window, states3.getIndex()), RADIO_CLASS_STATE_IMAGES);
    const std::vector<RadioButtonElement*> all = {&standard, &image, &states3, &other1, &other2};
    // The steps build on each other: a row starts from the state the row before it left. The
    // columns are standard, image, states3, other1, other2. Clicking image turns 1,0,0 into 0,1,0
    // in the first group and leaves 1,0 in the panel's group.
    const struct {
        RadioButtonElement* clicked;
        std::vector<int> after;
    } steps[] = {{&image, {0, 1, 0, 1, 0}},
                 {&states3, {0, 0, 1, 1, 0}},
                 {&states3, {0, 0, 1, 1, 0}},  // an already checked radio stays checked
                 {&other2, {0, 0, 1, 0, 1}},
                 {&standard, {1, 0, 0, 0, 1}}};
    for (const auto& s : steps) {
        click(*s.clicked);
        EXPECT_EQ(states(all), s.after);
    }
    EXPECT_EQ(panel.countOf(BM_GETCHECK), 0);  // other classes are never asked
}

TEST_F(RadioButtonTest, CheckMessagesAndTheCheckedOperation) {
    RadioButtonElement a, b;
    ASSERT_GT(a.createStandard(at(0, 0, 1)), 0);
    ASSERT_GT(b.createStandard(at(0, 90)), 0);
    EXPECT_EQ(send(a, BM_GETCHECK), 1);
    EXPECT_EQ(send(b, BM_GETCHECK), 0);
    // Only a word of exactly 1 checks the radio; 2 and -1 both give 0. The second 1 sets the check
    // again so that the following 0 has something to clear.
    const struct {
        WPARAM w;
        int checked;
    } cases[] = {{1, 1}, {2, 0}, {1, 1}, {0, 0}, {static_cast<WPARAM>(-1), 0}};
    for (const auto& c : cases) {
        send(b, BM_SETCHECK, c.w);
        EXPECT_EQ(b.checked(), c.checked) << c.w;
    }
    // The call returns the new state. Nothing sets a again after the messages above, so the
    // expectation on a covers BM_SETCHECK as well.
    EXPECT_EQ(b.checked(1), 1);
    EXPECT_EQ(a.checked(), 1);  // the operation leaves the group alone
}

TEST_F(RadioButtonTest, PressLeaveReleaseChangesNothing) {
    RadioButtonElement a, b;
    ASSERT_GT(a.createStandard(at(0, 0, 1)), 0);
    ASSERT_GT(b.createStandard(at(0, 90)), 0);
    send(b, WM_LBUTTONDOWN, 0, ControlScene::at(b, 3, 3));
    EXPECT_EQ(b.pressed(), 1);
    // The leave comes between the halves of the click, so the release finds no press to complete.
    // Had it counted, the states would be 0,1.
    send(b, WM_MOUSELEAVE);
    send(b, WM_LBUTTONUP, 0, ControlScene::at(b, 3, 3));
    EXPECT_EQ(states({&a, &b}), (std::vector<int>{1, 0}));
    send(b, WM_LBUTTONDOWN, 0, ControlScene::at(b, 3, 3));
    send(b, WM_KILLFOCUS);  // the focus leaving ends the press too
    send(b, WM_LBUTTONUP, 0, ControlScene::at(b, 3, 3));
    EXPECT_EQ(states({&a, &b}), (std::vector<int>{1, 0}));
}

TEST_F(RadioButtonTest, StateImageCreateWithAndWithoutSkinOrImages) {
    // Declared before the radios, so it is destroyed after them; the create call receives its
    // address.
    StateSkin skin;
    skin.initialize();
    skin.setColorMode(Argb(0xFF112233));
    RadioButtonElement skinned, bare, images;
    ASSERT_GT(skinned.create({.common = at(0, 0), .skin = &skin}), 0);
    // A skin turns the caption on although the arguments did not ask for it. The bare radio asks
    // for it but has neither skin nor images, and reports 0.
    EXPECT_EQ(skinned.captionOnImages(), 1);
    ASSERT_GT(bare.create({.common = at(0, 90), .captionOnImages = 1}), 0);
    EXPECT_EQ(bare.captionOnImages(), 0);
    EXPECT_TRUE(bare.stateImages()[0].empty());
    const std::string normal = fixtures::solidPng(4, 4, 0xFF00FF00), hover = fixtures::solidPng(4, 4, 0xFFFF0000);
    ASSERT_GT(images.create({.common = at(0, 180), .normal = normal, .hover = hover}), 0);
    // The slots without an image of their own take the normal image, here the third and fourth.
    EXPECT_EQ(images.stateImages(), (std::array<std::string, 4>{normal, hover, normal, normal}));
    RadioButtonElement refused;
    // The host is a plain window that was never set up as one, so creation returns 0.
    RadioCommonArgs foreign = at(0, 0);
    foreign.host = plainWindow({0, 0, 50, 50});
    EXPECT_EQ(refused.createStandard(foreign), 0);
    // Creating again on a live radio gives back its existing index, even through a different
    // create variant.
    EXPECT_EQ(images.createStandard(at(0, 0)), images.getIndex());
}

TEST_F(RadioButtonTest, MarkImagesTakeTheNormalImageOfTheirHalf) {
    RadioButtonElement r;
    ASSERT_GT(r.createStandard(at(0, 0)), 0);
    // Plain strings are enough because only the stored bytes are compared. The first four slots
    // are the checked half and the last four the unchecked half; a missing image takes the normal
    // one of its own half, so the checked hover slot gets C while the unchecked one keeps UH.
    r.setMarkImages({.checkedNormal = "C", .uncheckedNormal = "U", .uncheckedHover = "UH"});
    EXPECT_EQ(r.markImages(), (std::array<std::string, 8>{"C", "C", "C", "C", "U", "UH", "U", "U"}));
}

// The tip on a real host: shown where the radio is, following its moves, silent while it
// is hidden, and gone with the radio.
class RadioTipTest : public HostControlScene {};

TEST_F(RadioTipTest, TheTipShowsOnTheRadioFollowsItsMovesAndEndsWithIt) {
    RadioButtonElement r;
    // The radio covers x 20 to 92 and y 20 to 70, so the point 50,40 is inside. After the move to
    // 150,100 that point is outside and 190,120 is inside.
    const RadioCommonArgs at{.host = window, .left = 20, .top = 20, .width = 72, .height = 50};
    ASSERT_GT(r.create({.common = at, .normal = fixtures::solidPng(72, 50, 0xFF00FF00), .tooltip = "软件首页"}), 0);
    const Hwnd tip = r.tooltip().getWindow();
    ASSERT_TRUE(IsWindow(tip));
    EXPECT_EQ(r.tooltip().getToolCount(), 1);
    hover({50, 40});
    EXPECT_EQ(GetTooltipShownText(tip), "软件首页");

    // Leaving the host between steps makes the next hover a fresh one, so the text read afterwards
    // belongs to the new position.
    leaveHost();
    r.move(150, 100);
    hover({50, 40});
    EXPECT_EQ(GetTooltipShownText(tip), "") << "the tip stayed where the radio was";
    hover({190, 120});
    EXPECT_EQ(GetTooltipShownText(tip), "软件首页");

    leaveHost();
    r.visible(0);
    hover({190, 120});
    EXPECT_EQ(GetTooltipShownText(tip), "") << "a hidden radio showed its tip";
    leaveHost();
    r.visible(1);
    hover({190, 120});
    EXPECT_EQ(GetTooltipShownText(tip), "软件首页");

    // The destroy event goes to the element alone while the host lives on, so the tip window has
    // to be ended by the radio itself.
    sendElementEvent(r.getIndex(), window, WM_DESTROY, 0, 0);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(r.tooltipText(), "");
}

TEST_F(RadioTipTest, OnlyAStateImageRadioWithATextGetsATipWindow) {
    // None of the three is given a tip text. The last one is of the state image kind, so it shows
    // that the kind alone does not bring a tip window.
    RadioButtonElement plain, image, untipped;
    ASSERT_GT(plain.createStandard({.host = window, .left = 0, .top = 0}), 0);
    ASSERT_GT(image.createWithImage({.common = {.host = window, .left = 90, .top = 0},
                                     .image = fixtures::solidPng(8, 8, 0xFF00FF00)}),
              0);
    ASSERT_GT(untipped.create({.common = {.host = window, .left = 180, .top = 0},
                               .normal = fixtures::solidPng(8, 8, 0xFF00FF00)}),
              0);
    for (const RadioButtonElement* r : {&plain, &image, &untipped}) EXPECT_FALSE(r->tooltip().getWindow());
}

TEST_F(RadioButtonTest, HoverAndLeaveCrossFadeToTheNewLook) {
    RadioButtonElement r;
    ASSERT_GT(r.createStandard(at(0, 0, 1)), 0);
    const int markX = 7, markY = 12;  // inside the dot of a 25-high radio
    // Brings the radio to its resting look and lets a running fade end, so the first sample is a
    // settled colour. Sampling during a fade would give a mixture that the last comparison could
    // not match.
    send(r, WM_MOUSELEAVE);
    tick(1000);
    const std::uint32_t plain = bufferPixel(r.getIndex(), markX, markY);
    send(r, WM_MOUSEHOVER);
    EXPECT_NE(r.findRunningAnimation(1), 0);  // fading, not drawn over at once
    tick(1000);
    EXPECT_EQ(r.findRunningAnimation(1), 0);
    const std::uint32_t hovered = bufferPixel(r.getIndex(), markX, markY);
    EXPECT_NE(hovered, plain);  // the darker dot of the hover look
    send(r, WM_MOUSELEAVE);
    tick(1000);
    EXPECT_EQ(bufferPixel(r.getIndex(), markX, markY), plain);
}

TEST_F(RadioButtonTest, StandardLookDrawsItsMarksByState) {
    const ImageList& marks = uiLibrary().radioImages;
    // The first frame depends on the look and the second appears only when checked. Pressed uses
    // the same pair as plain. Disabled wins over hover: the last row expects frame 5, not the
    // hover frame 4.
    const struct {
        int mode, disabled, checked;
        std::vector<int> frames;
    } cases[] = {{RADIO_PAINT_PLAIN, 0, 0, {1}},     {RADIO_PAINT_PLAIN, 0, 1, {1, 2}},
                 {RADIO_PAINT_HOVER, 0, 1, {4, 3}},  {RADIO_PAINT_PRESSED, 0, 1, {1, 2}},
                 {RADIO_PAINT_PLAIN, 1, 1, {5, 2}},  {RADIO_PAINT_HOVER, 1, 0, {5}}};
    for (const auto& c : cases) {
        RadioButtonElement r;
        ASSERT_GT(r.createStandard(at(0, 0, c.checked)), 0);
        r.disabled(c.disabled);
        RecordingHook hook;
        std::vector<std::string> drawn;
        hook.inspect = [&](const DrawHookArgs& args) {
            if (static_cast<DrawOp>(args[HOOK_OPCODE]) == DrawOp::DRAW_OP_IMAGE_RECT) {
                // The image is turned into bytes inside the callback, while the paint that
                // supplied the pointer is still running.
                drawn.push_back(imageToBytes(reinterpret_cast<GpImage*>(args[5])));
            }
        };
        r.setDrawHook(hook.routine(), 1);
        r.paint(c.mode);
        // Has to stop the test on a mismatch, because the loop below indexes c.frames by the
        // number of images drawn.
        ASSERT_EQ(drawn.size(), c.frames.size()) << c.mode << " " << c.disabled << " " << c.checked;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i], marks.frameBytes(c.frames[i])) << "mode " << c.mode << " mark " << i;
        }
        // The hook is declared after the radio and so goes out of scope first. Destroying the
        // element here ends it while its hook still exists.
        r.destroyElement();
    }
}

}  // namespace
}  // namespace sonivex::testing
