// The controls' copy operations: a copy is independent of its original, takes nothing
// native (buffer, timers, tooltip window) from it, and either may go first (the
// sanitizer build finds any double free).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/image_fixtures.h"
#include "platform/win/win.h"
#include "ui/controls/AnimatedImage.h"
#include "ui/controls/ButtonElement.h"
#include "ui/controls/ColourPicker.h"
#include "ui/controls/LabelElement.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/MovableText.h"
#include "ui/controls/PictureElement.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ShapeElement.h"
#include "ui/controls/Slider.h"
#include "ui/controls/SpinButton.h"
#include "ui/controls/SwitchElement.h"
#include "ui/controls/ToolbarElement.h"
#include "ui/controls/control_scene.h"
#include "ui/draw/draw_fixtures.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Builds a GIF of two 2 x 2 frames. The bytes are copied into the string by range, so zero bytes
// inside the data survive.
std::string twoFrameGif() {
    const std::uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    std::vector<testing_images::GifFrame> frames;
    // Frame k fills its four pixels with palette index k: frame 0 is all 0xFF0000 and frame 1 all
    // 0x00FF00, so the two frames differ.
    for (std::uint8_t k = 0; k < 2; ++k) frames.push_back({.x = 0, .y = 0, .w = 2, .h = 2, .indices = {k, k, k, k}, .delay = 2});
    const auto bytes = testing_images::makeGif(2, 2, palette, frames);
    return std::string(bytes.begin(), bytes.end());
}

// One control kind: how an original is made on the host, and its copy.
struct CopyCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    // Gives null when the element could not be created.
    std::function<std::unique_ptr<ElementBase>(Hwnd)> make;
    // Must be handed an element that the same case's make produced, because the cast inside it is
    // unchecked.
    std::function<std::unique_ptr<ElementBase>(ElementBase&)> copy;
};

// Hides the concrete type T behind ElementBase, so one test body serves every control. T has to be
// named at the call, since it cannot be deduced from a lambda passed for a std::function.
template <typename T>
CopyCase kind(const char* name, std::function<int(T&, Hwnd)> create) {
    return {name,
            [create](Hwnd host) {
                auto e = std::make_unique<T>();
                // Creation gives a positive index on success. With zero or less the new element is
                // dropped and null returned, which stops the test at its first assertion.
                return create(*e, host) > 0 ? std::unique_ptr<ElementBase>(std::move(e)) : nullptr;
            },
            [](ElementBase& e) { return std::unique_ptr<ElementBase>(static_cast<T&>(e).copy()); }};
}

// Works for any argument struct with these five members. It overwrites them, so captions, images
// and other settings are added to the result afterwards.
template <typename Args>
Args placed(Hwnd host, Args args) {
    args.host = host;
    args.left = 10;
    args.top = 20;
    args.width = 60;
    args.height = 30;
    return args;
}

// The list is built while gtest registers the tests, before there is a host window. Each case
// therefore holds only functions, and the elements are made once a test passes its window in.
std::vector<CopyCase> copyCases() {
    return {
        kind<ButtonElement>("Button", [](ButtonElement& e, Hwnd h) {
            TextButtonArgs args;
            args.caption = "按钮";
            args.tooltipText = "提示";
            return e.createTextButton(h, args);
        }),
        kind<LabelElement>("Label", [](LabelElement& e, Hwnd h) {
            LabelCreateArgs args;
            args.caption = "标签";
            return e.create(h, args);
        }),
        kind<SwitchElement>("Switch", [](SwitchElement& e, Hwnd h) {
            SwitchMarkImageArgs args;
            args.caption = "开关";
            return e.createDefault(h, args);
        }),
        kind<PictureElement>("Picture", [](PictureElement& e, Hwnd h) {
            PictureCreateArgs args;
            args.width = args.height = 20;
            args.image = fixtures::solidPng(8, 8, 0xFF3060C0);
            return e.create(h, args);
        }),
        kind<ToolbarElement>("Toolbar", [](ToolbarElement& e, Hwnd h) {
            ImageList images;
            images.appendFrame(fixtures::solidPng(16, 16, 0xFFC02020));
            // The index is kept because it, and not the result of addItem, tells kind() whether
            // creation worked.
            const int index = e.create(h, images);
            ToolbarItemArgs item;
            item.tipText = "项";
            e.addItem(1, item);
            return index;
        }),
        kind<SliderElement>("Slider", [](SliderElement& e, Hwnd h) { return e.create(placed(h, SliderCreateArgs{})); }),
        kind<ProgressBarElement>("ProgressBar", [](ProgressBarElement& e, Hwnd h) {
            ProgressBarCreateArgs args = placed(h, ProgressBarCreateArgs{});
            args.glowMode = 1;
            return e.create(args);
        }),
        kind<LinkLabelElement>("LinkLabel", [](LinkLabelElement& e, Hwnd h) {
            LinkLabelCreateArgs args = placed(h, LinkLabelCreateArgs{});
            args.caption = "链接";
            return e.create(args);
        }),
        kind<ShapeElement>("Shape", [](ShapeElement& e, Hwnd h) {
            ShapeCreateArgs args = placed(h, ShapeCreateArgs{});
            args.image = fixtures::solidPng(4, 4, 0xFF20A040);
            return e.create(args);
        }),
        kind<RadioButtonElement>("RadioButton", [](RadioButtonElement& e, Hwnd h) {
            RadioCommonArgs args = placed(h, RadioCommonArgs{});
            args.caption = "单选";
            return e.createStandard(args);
        }),
        kind<MovableTextElement>("MovableText", [](MovableTextElement& e, Hwnd h) {
            return e.create(placed(h, MovableTextCreateArgs{}));
        }),
        kind<AnimatedImageElement>("AnimatedImage", [](AnimatedImageElement& e, Hwnd h) {
            AnimatedImageCreateArgs args = placed(h, AnimatedImageCreateArgs{});
            args.image = twoFrameGif();
            const int index = e.create(args);
            // Started before the test takes its copy, so the animation is copied after play() and
            // not in its initial state.
            e.play();
            return index;
        }),
        kind<VScrollBarElement>("VScrollBar", [](VScrollBarElement& e, Hwnd h) {
            return e.create(placed(h, ScrollBarCreateArgs{}));
        }),
        kind<HScrollBarElement>("HScrollBar", [](HScrollBarElement& e, Hwnd h) {
            return e.create(placed(h, ScrollBarCreateArgs{}));
        }),
        kind<SpinButtonElement>("SpinButton", [](SpinButtonElement& e, Hwnd h) {
            return e.create(placed(h, SpinButtonCreateArgs{}));
        }),
        kind<ColorPickerElement>("ColourPicker", [](ColorPickerElement& e, Hwnd h) {
            return e.create(placed(h, ColourPickerCreateArgs{}));
        }),
    };
}

// ControlScene is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ControlCopies : public ControlScene, public ::testing::WithParamInterface<CopyCase> {
protected:
    // The tooltip windows there are.
    static int tooltipWindowCount() {
        // Walks the top-level windows of the tooltip class, each search resuming behind the last
        // window found, until none is left. It counts the tips of all elements, so callers compare
        // two counts instead of expecting a fixed number.
        int n = 0;
        for (Hwnd w = FindWindowEx(Hwnd(), Hwnd(), "ToolTips_class32", nullptr); w;
             w = FindWindowEx(Hwnd(), w, "ToolTips_class32", nullptr))
            ++n;
        return n;
    }
};

// The copy holds the original's values as its own and belongs to no host; whichever goes
// first, the other keeps working, and the original's timers still run.
TEST_P(ControlCopies, ACopyIsIndependentAndEitherMayGoFirst) {
    const CopyCase& c = GetParam();
    // Each pass makes a fresh pair, as both elements are gone at its end.
    for (const bool copyGoesFirst : {true, false}) {
        SCOPED_TRACE(copyGoesFirst ? "copy first" : "original first");
        std::unique_ptr<ElementBase> original = c.make(window);
        ASSERT_TRUE(original);
        // Set before copying, so the twin's 7 can only have come from the original.
        original->setValue(7);
        original->paint(9);
        // Counted after the original is made and painted, so its own tooltip windows are part of
        // the baseline.
        const int tipsBefore = tooltipWindowCount();
        std::unique_ptr<ElementBase> twin = c.copy(*original);
        ASSERT_TRUE(twin);
        // Created elements have indexes above 0; the copy has not been created in any host.
        EXPECT_EQ(twin->getIndex(), 0);
        EXPECT_EQ(twin->isCreated(), 0);
        EXPECT_EQ(twin->getValue(), 7);
        EXPECT_EQ(twin->getCaptionText(), original->getCaptionText());
        EXPECT_EQ(twin->getHostLeft(), original->getHostLeft());
        EXPECT_EQ(tooltipWindowCount(), tipsBefore);  // none made for it

        // Changing the twin shows up state shared with the original, which must still hold 7 and
        // its own caption.
        twin->setValue(9);
        twin->setCaptionText("副本");
        EXPECT_EQ(original->getValue(), 7);
        EXPECT_NE(original->getCaptionText(), "副本");

        if (copyGoesFirst) {
            twin.reset();
            EXPECT_EQ(tooltipWindowCount(), tipsBefore);
            // Runs the original's due timers with the twin already gone; the paint and the buffer
            // check then show that the twin did not take the buffer with it.
            tick(30);
            original->paint(9);
            EXPECT_GT(rec(original->getIndex()).bufferDc.raw(), 0u);
            original->destroyElement();
            original.reset();
        } else {
            // The original goes first here, and the clock then runs on so that a timer left behind
            // by it would fire while only the twin exists. The twin must still hold its 9.
            original->destroyElement();
            original.reset();
            tick(30);
            EXPECT_EQ(twin->getValue(), 9);
            twin.reset();
        }
    }
}

// The case name ends the test name, as in
// Controls/ControlCopies.ACopyIsIndependentAndEitherMayGoFirst/Button.
INSTANTIATE_TEST_SUITE_P(Controls, ControlCopies, ::testing::ValuesIn(copyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy created in the host is an element of its own, painted and destroyed apart from
// its original.
TEST_F(ControlScene, ACreatedCopyIsAnElementOfItsOwn) {
    LabelCreateArgs args;
    args.left = args.top = 5;
    args.width = 40;
    args.height = 20;
    args.caption = "原";
    LabelElement label;
    ASSERT_GT(label.create(window, args), 0);
    auto twin = label.copy();
    // The label covers 5 to 45 across, so a twin starting at 60 does not overlap it.
    args.left = 60;
    args.caption = "副";
    ASSERT_GT(twin->create(window, args), 0);
    EXPECT_NE(twin->getIndex(), label.getIndex());
    twin->paint(9);
    EXPECT_EQ(label.getCaptionText(), "原");
    twin->destroyElement();
    twin.reset();
    // With the twin destroyed, the label's index must still be found in the host and agree with
    // its record.
    EXPECT_EQ(getElementClassCode(window, label.getIndex()), rec(label.getIndex()).classCode);
    label.paint(9);
}

}  // namespace
}  // namespace sonivex::testing
