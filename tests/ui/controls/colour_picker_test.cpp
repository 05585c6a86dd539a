// Colour picker: layout and hit test, the dialog opened by a release anywhere on it, the
// chosen and cancelled handlers, and what pickColor gives back after a cancel.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "platform/shell/dialogs.h"
#include "platform/win/messages.h"
#include "ui/controls/ColourPicker.h"
#include "ui/controls/control_scene.h"
#include "ui/draw/draw_test_support.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Answers colour dialogs from a queue (nothing queued: cancelled) and keeps the requests.
class ScriptedColours : public DialogProvider {
public:
    std::optional<ColorRef> chooseColour(const ColourRequest& request) override {
        requests.push_back(request);
        if (request.customColours) {
            offered.push_back(*request.customColours);
            if (editedCustom) *request.customColours = *editedCustom;
        }
        if (answers.empty()) return std::nullopt;
        const std::optional<ColorRef> next = answers.front();
        answers.pop_front();
        return next;
    }
    std::deque<std::optional<ColorRef>> answers;
    std::vector<ColourRequest> requests;
    std::vector<CustomColours> offered;
    std::optional<CustomColours> editedCustom;  // the user's edits, written back
};

class ColourPickerTest : public ControlScene {
protected:
    void SetUp() override {
        ControlScene::SetUp();
        setDialogProvider(&dialogs);
    }
    void TearDown() override {
        setDialogProvider(nullptr);
        ControlScene::TearDown();
    }
    void make(ColourPickerCreateArgs args = {}) {
        ASSERT_GT(picker.create(onHost(args)), 0);
        picker.setColorChosenHandler(chosen.handle);
        picker.setCancelledHandler(cancelled.handle);
    }
    ScriptedColours dialogs;
    ColorPickerElement picker;
    RecordingRoutine chosen{0, 3}, cancelled{0, 1};
};

TEST_F(ColourPickerTest, LayoutWithAndWithoutBorder) {
    const struct {
        int border, inset;
        Rect swatch, arrow;
    } cases[] = {{1, 2, {3, 3, 59, 22}, {61, 3, 77, 22}}, {0, 0, {1, 1, 61, 24}, {63, 1, 79, 24}}};
    for (const auto& c : cases) {
        ColorPickerElement e;
        ASSERT_GT(e.create(onHost(ColourPickerCreateArgs{.border = c.border})), 0);
        EXPECT_EQ(e.borderInset(), c.inset);
        EXPECT_EQ(e.swatchRect(), c.swatch);
        EXPECT_EQ(e.arrowRect(), c.arrow);
        e.destroyElement();
    }
}

TEST_F(ColourPickerTest, HitTestAndHoverPart) {
    make();
    const struct {
        int x, y, part;
    } cases[] = {{61, 3, 1}, {77, 22, 1}, {59, 22, 0}, {3, 3, 0}, {60, 10, -1}, {0, 0, -1}, {78, 10, -1}};
    for (const auto& c : cases) EXPECT_EQ(picker.hitTest(c.x, c.y), c.part) << c.x << "," << c.y;
    send(picker, WM_MOUSEMOVE, 0, at(picker, 65, 10));
    EXPECT_EQ(picker.hoverPart(), 1);
    send(picker, WM_MOUSELEAVE);
    EXPECT_EQ(picker.hoverPart(), 0);
}

TEST_F(ColourPickerTest, ReleaseAnywhereOpensTheDialogUnlessSwitchedOff) {
    make({.colour = 0x123456});
    send(picker, WM_LBUTTONUP, 0, at(picker, 10, 10));   // swatch
    send(picker, WM_LBUTTONUP, 0, at(picker, 65, 10));   // arrow
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].owner, window);
    EXPECT_EQ(dialogs.requests[0].initial, ColorRef(0x123456));
    picker.openOnClick(0);
    send(picker, WM_LBUTTONUP, 0, at(picker, 65, 10));
    EXPECT_EQ(dialogs.requests.size(), 2u);
}

TEST_F(ColourPickerTest, ChosenAndCancelledHandlersAndTheKeptColour) {
    make({.colour = -1});
    EXPECT_EQ(picker.pickColor(), -1);  // cancelled before any choice
    dialogs.answers = {ColorRef(0x00FF00), std::nullopt};
    EXPECT_EQ(picker.pickColor(), 0x00FF00);
    EXPECT_EQ(picker.pickColor(), 0x00FF00);  // a later cancel keeps the chosen colour
    EXPECT_EQ(picker.chooseColor(), std::nullopt);  // ...but says it was cancelled
    EXPECT_EQ(chosen.calls, (std::vector<std::vector<std::intptr_t>>{{window.raw(), picker.getIndex(), 0x00FF00}}));
    EXPECT_EQ(cancelled.calls.size(), 3u);
    EXPECT_EQ(cancelled.calls[0], (std::vector<std::intptr_t>{window.raw()}));
}

TEST_F(ColourPickerTest, ChoosingRepaintsTheSwatchAndCancellingDoesNot) {
    make({.colour = 0x0000FF});
    RecordingHook hook;
    picker.setDrawHook(hook.routine(), 1);
    dialogs.answers = {std::nullopt};
    picker.chooseColor();
    EXPECT_TRUE(hook.calls.empty());
    dialogs.answers = {ColorRef(0x00FF00)};
    picker.chooseColor();
    EXPECT_FALSE(hook.calls.empty());
    // COLORREF 0x00FF00 is green; the buffer holds premultiplied ARGB.
    EXPECT_EQ(bufferPixel(picker.getIndex(), 20, 12), 0xFF00FF00u);
}

// The dialog is handed the record's 16 custom colours (new random ones each time) and
// what it hands back stays in the record.
TEST_F(ColourPickerTest, TheDialogGetsTheCustomColoursAndTheEditsComeBack) {
    make();
    CustomColours white;
    white.fill(ColorRef(0xFFFFFF));
    EXPECT_EQ(picker.customColours(), white);
    picker.chooseColor();
    ASSERT_EQ(dialogs.offered.size(), 1u);
    EXPECT_NE(dialogs.offered[0], white);
    EXPECT_EQ(picker.customColours(), dialogs.offered[0]);

    CustomColours edited = white;
    edited[3] = ColorRef(0x123456);
    dialogs.editedCustom = edited;
    dialogs.answers = {ColorRef(0x00FF00)};
    picker.chooseColor();
    ASSERT_EQ(dialogs.offered.size(), 2u);
    EXPECT_NE(dialogs.offered[1], dialogs.offered[0]);
    EXPECT_EQ(picker.customColours(), edited);
}

}  // namespace
}  // namespace sonivex::testing
