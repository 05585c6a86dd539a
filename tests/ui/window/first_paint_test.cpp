// The first picture of a host: every control shows its laid-out state from its first
// paint on, whether it is created on a shown host or on a hidden one shown later, so
// the surface the desktop shows first equals a full repaint of the same host.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win/win.h"
#include "ui/controls/ButtonElement.h"
#include "ui/controls/ColourPicker.h"
#include "ui/controls/LabelElement.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ShapeElement.h"
#include "ui/controls/Slider.h"
#include "ui/controls/SpinButton.h"
#include "ui/controls/SwitchElement.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/support/UiDesktop.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;

// One of every control kind that draws a still picture, each with content that shows
// whether it was laid out: a slider's track and thumb off the left, a scroll bar's thumb
// off the top, a text box's text.
struct EveryControl {
    LabelElement label;
    ButtonElement button;
    SwitchElement toggle;
    RadioButtonElement radio;
    ProgressBarElement progress;
    SliderElement slider;
    VScrollBarElement vertical;
    HScrollBarElement horizontal;
    SpinButtonElement spin;
    ColorPickerElement picker;
    LinkLabelElement link;
    ShapeElement shape;
    TextBoxElement box;

    // Each create call returns the new element's index, so a result above 0 means success. EXPECT
    // rather than ASSERT lets the remaining controls be created after one fails. The host must
    // already exist, shown or hidden.
    void create(Hwnd host) {
        LabelCreateArgs text;
        text.left = 10, text.top = 10, text.width = 120, text.height = 24;
        text.caption = "音效板";
        EXPECT_GT(label.create(host, text), 0);
        TextButtonArgs ok;
        ok.left = 140, ok.top = 10, ok.width = 80, ok.height = 28;
        ok.caption = "确定";
        EXPECT_GT(button.createTextButton(host, ok), 0);
        SwitchMarkImageArgs on;
        on.place.left = 230, on.place.top = 10;
        on.caption = "开";
        EXPECT_GT(toggle.createDefault(host, on), 0);
        RadioCommonArgs choice;
        // Created checked, so the mark belongs to the state the first paint has to show, not just
        // the empty ring.
        choice.host = host, choice.left = 10, choice.top = 44, choice.caption = "单选", choice.checked = 1;
        EXPECT_GT(radio.createStandard(choice), 0);
        ProgressBarCreateArgs bar;
        bar.host = host, bar.left = 100, bar.top = 48, bar.position = 60, bar.showText = 1;
        EXPECT_GT(progress.create(bar), 0);
        SliderCreateArgs seek;
        // Position 7 moves the thumb away from the left end. A slider painted before its layout
        // would differ here from the repaint.
        seek.host = host, seek.left = 10, seek.top = 80, seek.width = 200, seek.height = 20, seek.position = 7;
        EXPECT_GT(slider.create(seek), 0);
        ScrollBarCreateArgs down;
        down.host = host, down.left = 360, down.top = 10, down.height = 150, down.maximum = 50, down.position = 30;
        EXPECT_GT(vertical.create(down), 0);
        ScrollBarCreateArgs across;
        across.host = host, across.left = 10, across.top = 110, across.width = 200, across.maximum = 20;
        across.position = 15;
        EXPECT_GT(horizontal.create(across), 0);
        SpinButtonCreateArgs steps;
        steps.host = host, steps.left = 230, steps.top = 80;
        EXPECT_GT(spin.create(steps), 0);
        ColourPickerCreateArgs colour;
        colour.host = host, colour.left = 230, colour.top = 110, colour.colour = 0x2060C0;
        EXPECT_GT(picker.create(colour), 0);
        LinkLabelCreateArgs address;
        address.host = host, address.left = 10, address.top = 140, address.width = 120, address.height = 20;
        address.caption = "帮助";
        EXPECT_GT(link.create(address), 0);
        ShapeCreateArgs square;
        square.host = host, square.left = 140, square.top = 140, square.width = 40, square.height = 30;
        square.fillColor = 0x40A040, square.fillAlpha = 255;
        EXPECT_GT(shape.create(square), 0);
        TextBoxCreateArgs words;
        words.left = 10, words.top = 180, words.width = 300, words.height = 60;
        words.text = "中文文本 plain host";
        EXPECT_GT(box.create(host, words), 0);
    }
};

// Holds one host and its controls for a test. A test calls createHost, then controls.create on the
// window it gave, and compares pictures last, because the comparison itself repaints the host.
class FirstPaint : public testing::UiDesktop {
protected:
    // The base desktop comes up before the module globals, and TearDown undoes the two in the
    // opposite order.
    void SetUp() override {
        UiDesktop::SetUp();
        initModuleGlobals();
    }
    void TearDown() override {
        // The window has to go while the module globals and the desktop still exist. IsWindow
        // skips this when createHost gave no window and the test stopped early.
        if (IsWindow(window)) DestroyWindow(window);
        freeModuleGlobals();
        UiDesktop::TearDown();
    }

    // Keeps the handle in window, which shown() and TearDown read. The visible flag decides
    // whether the host can paint before it has any controls.
    Hwnd createHost(bool visible) {
        HostCreateArgs args;
        args.x = 50, args.y = 50, args.width = 400, args.height = 260;
        args.backgroundColor = 0xF0E8E0;
        args.visible = visible ? 1 : 0;
        window = host.create(args);
        return window;
    }

    // Returns a copy, because the next paint changes the surface's own pixels. A window without a
    // surface gives an empty vector.
    std::vector<std::uint32_t> shown() const {
        const Surface* s = GetWindowSurface(window);
        return s ? s->pixels : std::vector<std::uint32_t>{};
    }

    // Pixels that differ between what the desktop showed first and a full repaint.
    int differencesFromFullRepaint() {
        // The first picture must be copied before paint() is called, or both copies would hold the
        // repainted state. The pump lets the repaint reach the window's surface before the second
        // copy is taken.
        const std::vector<std::uint32_t> first = shown();
        host.paint(1, 1);
        pump();
        const std::vector<std::uint32_t> full = shown();
        EXPECT_EQ(first.size(), full.size());
        int differ = 0;
        // Counts whole pixels, not channels: a pixel that is off in all its channels adds 1. The
        // loop stops at the shorter picture, so a size mismatch is reported above without reading
        // past an end.
        for (std::size_t i = 0; i < first.size() && i < full.size(); ++i) differ += first[i] != full[i] ? 1 : 0;
        return differ;
    }

    // Members are destroyed in reverse order, so the controls go before the host they were created
    // on. TearDown has destroyed the window by then.
    HostWindow host;
    Hwnd window;
    EveryControl controls;
};

TEST_F(FirstPaint, ControlsCreatedOnAShownHostShowTheirLaidOutState) {
    ASSERT_TRUE(createHost(true));
    // This pump paints the bare host first, so the controls arrive on a window that already has a
    // picture and have to bring their own state onto it.
    pump();
    controls.create(window);
    pump();
    EXPECT_EQ(differencesFromFullRepaint(), 0);
}

TEST_F(FirstPaint, ControlsCreatedOnAHiddenHostShowTheirLaidOutStateAtTheFirstShow) {
    ASSERT_TRUE(createHost(false));
    // No pump comes before the show: the controls are created while nothing is visible, and the
    // picture compared is the one ShowWindow brings up.
    controls.create(window);
    ShowWindow(window, SW_SHOW);
    pump();
    EXPECT_EQ(differencesFromFullRepaint(), 0);
}

}  // namespace
}  // namespace sonivex
