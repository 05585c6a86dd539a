// A text box on a headless host: its creation settings, what a paint draws in which
// order (through the element's draw hook), and the caret blinking on the virtual clock
// without the text being painted again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/Surface.h"
#include "platform/win/win.h"
#include "ui/core/WindowProperties.h"

#include "platform/win/messages.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/virtual_time.h"
#include "ui/draw/DrawHook.h"
#include "ui/support/HostScene.h"
#include "ui/draw/StateSkin.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/text.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/TextMeasure.h"
#include <cairo.h>

namespace sonivex::testing {
namespace {

class TextBoxOnHost : public HostScene {
protected:
    // Records the opcode and the draw context of every primitive offered to the hook;
    // answers 0 so that everything is still drawn.
    struct Primitive {
        int opcode;
        std::intptr_t context0, context1;
    };
    void hookInto(TextBoxElement& box) {
        hook_ = platform::RegisterCallable(
            [this](const std::intptr_t* args, int) {
                primitives.push_back({static_cast<int>(args[HOOK_OPCODE]), args[HOOK_CONTEXT0], args[HOOK_CONTEXT0 + 1]});
                return std::intptr_t{0};
            },
            17);
        box.setDrawHook(hook_, 1);
    }
    std::vector<int> opcodes(int only = -1) const {
        std::vector<int> out;
        for (const Primitive& p : primitives)
            if (only < 0 || p.opcode == only) out.push_back(p.opcode);
        return out;
    }
    void TearDown() override {
        if (hook_) platform::ReleaseCallable(hook_);
        HostScene::TearDown();
    }
    void run(std::uint64_t ms) { runFor(clock_, ms); }

    std::vector<Primitive> primitives;
    std::intptr_t hook_ = 0;
};

constexpr int OP_FILL_RECT = 68, OP_RECT = 18, OP_DRIVER_W = 23, OP_FILL_REGION = 73, OP_LINE = 56;

TEST_F(TextBoxOnHost, CreationSettingsAndTheirDefaults) {
    struct Row {
        const char* name;
        TextBoxCreateArgs args;
        int borderWidth;
        std::int32_t borderColour;
        int mode, lineSpacing, paragraphSpacing;
        std::int32_t caretColour;
    } rows[] = {
        {"defaults", {}, 2, 0, 0, 1, 0, 0x808080},
        {"noBorder", {.borderShown = 0, .borderColour = 0xC0C0C0}, 0, -1, 0, 1, 0, 0x808080},
        {"borderColour", {.borderColour = 0xC0C0C0}, 2, 0xC0C0C0, 0, 1, 0, 0x808080},
        {"multiLinePassword", {.inputMode = 2, .multiLine = 1}, 2, 0, 0, 1, 0, 0x808080},
        {"spacingZero", {.spacing = 0}, 2, 0, 0, 1, 0, 0x808080},
        {"spacingFive", {.spacing = 5, .caretColour = 0x00FF00}, 2, 0, 0, 5, 5, 0x00FF00},
    };
    for (const Row& r : rows) {
        TextBoxElement box;
        ASSERT_GT(box.create(window, r.args), 0) << r.name;
        EXPECT_EQ(box.borderWidth(), r.borderWidth) << r.name;
        EXPECT_EQ(box.borderColor(), r.borderColour) << r.name;
        EXPECT_EQ(box.inputMode(), r.mode) << r.name;
        EXPECT_EQ(box.lineSpacing(), r.lineSpacing) << r.name;
        EXPECT_EQ(box.paragraphSpacing(), r.paragraphSpacing) << r.name;
        EXPECT_EQ(box.caretColor(), r.caretColour) << r.name;
        EXPECT_EQ(box.caretAlpha(), 254) << r.name;
        EXPECT_EQ(box.paddingLeft(), 3) << r.name;
        EXPECT_EQ(box.caret(), (TextPlace{1, 1, 0})) << r.name;
        EXPECT_EQ(box.width(), 100) << r.name;
        EXPECT_EQ(box.height(), 80) << r.name;
        box.destroyElement();
    }
}

TEST_F(TextBoxOnHost, CreationWithTextAndPasswordAndAWindowThatIsNoHost) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.text = "a\r\nb", .multiLine = 1}), 0);
    EXPECT_EQ(box.paragraphCount(), 2);
    EXPECT_EQ(box.caption(), "a\r\nb");
    EXPECT_EQ(box.lineHeight(), static_cast<float>(box.getFont().size));

    TextBoxElement secret;
    ASSERT_GT(secret.create(window, {.text = "pw", .inputMode = 2, .passwordChar = "#"}), 0);
    EXPECT_EQ(TextBoxElement::fromWide(secret.paragraph(1)->text.whole()), "##");
    EXPECT_EQ(secret.caption(), "pw");

    TextBoxElement stray;
    const platform::Hwnd plain = plainWindow({0, 0, 50, 50});
    EXPECT_EQ(stray.create(plain, {}), 0);
    EXPECT_EQ(stray.paragraphCount(), 0);
}

TEST_F(TextBoxOnHost, PaintDrawsBackgroundBorderSelectionThenOneStringPerVisibleLine) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.width = 120, .height = 60, .text = "one\r\ntwo", .multiLine = 1}), 0);
    box.setSelectionWords({1, 1, 2, 1, 1, 3});
    hookInto(box);
    box.redraw();
    const std::vector<int> order = opcodes();
    const std::vector<int> expected{OP_FILL_RECT, OP_RECT, OP_RECT, OP_FILL_REGION, OP_DRIVER_W, OP_DRIVER_W};
    ASSERT_GE(order.size(), expected.size());
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + static_cast<long>(expected.size())), expected);
    // Each line is drawn under the context (paragraph, line).
    std::vector<std::pair<std::intptr_t, std::intptr_t>> contexts;
    for (const Primitive& p : primitives)
        if (p.opcode == OP_DRIVER_W) contexts.emplace_back(p.context0, p.context1);
    EXPECT_EQ(contexts, (std::vector<std::pair<std::intptr_t, std::intptr_t>>{{1, 1}, {2, 1}}));
    EXPECT_TRUE(box.cleanDc());
}

TEST_F(TextBoxOnHost, ACopyLeavesThePaintedBoxItsOwnBuffers) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.width = 120, .height = 60, .text = "one"}), 0);
    box.redraw();
    const platform::Hdc clean = box.cleanDc();
    ASSERT_TRUE(clean);
    {
        const auto copy = box.copy();
        EXPECT_FALSE(copy->cleanDc());
        EXPECT_EQ(copy->text(), "one");
    }
    // The copy's end freed nothing of the original's.
    EXPECT_EQ(box.cleanDc(), clean);
    EXPECT_NE(platform::GetDCSurface(clean), nullptr);
}

// A keystroke repaints the box once, and its scroll bar only when the bar's range or
// thumb changed with it.
TEST_F(TextBoxOnHost, AKeystrokePaintsTheBoxOnceAndTheBarOnlyWhenItChanged) {
    TextBoxElement box;
    std::string text = "1";
    for (int i = 2; i <= 30; ++i) text += "\r\n" + std::to_string(i % 10);
    ASSERT_GT(box.create(window, {.width = 120, .height = 60, .text = text, .multiLine = 1}), 0);
    box.redraw();
    box.setCaretPlace({1, 1, 1});
    RecordingRoutine barPaints(0, 17);
    box.scrollBar().setDrawHook(barPaints.handle, 1);
    hookInto(box);
    const struct Row {
        const char* name;
        int code;
        bool barChanges;
    } rows[] = {{"a letter", 'x', false}, {"a line break", 13, true}};
    for (const Row& r : rows) {
        primitives.clear();
        barPaints.calls.clear();
        box.onCharWith(r.code, 0, 0);
        EXPECT_EQ(opcodes(OP_FILL_RECT).size(), 1u) << r.name;
        EXPECT_EQ(!barPaints.calls.empty(), r.barChanges) << r.name;
    }
}

// A character that scrolls a long single line sideways paints the box once, as one that
// does not.
TEST_F(TextBoxOnHost, ACharacterThatScrollsTheLineSidewaysPaintsOnce) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.width = 120, .height = 30, .text = std::string(300, 'a')}), 0);
    box.redraw();
    hookInto(box);
    for (const TextPlace place : {TextPlace{1, 1, 1}, TextPlace{1, 1, 300}}) {
        box.setCaretPlace(place);
        box.redraw();
        const int scrolled = box.scrollLeft();
        primitives.clear();
        box.onCharWith('b', 0, 0);
        EXPECT_EQ(opcodes(OP_FILL_RECT).size(), 1u) << place.column;
        if (place.column == 300) {
            EXPECT_NE(box.scrollLeft(), scrolled);
        }
    }
}

TEST_F(TextBoxOnHost, NoBorderMeansNoRectangles) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.text = "x", .borderShown = 0}), 0);
    hookInto(box);
    box.redraw();
    EXPECT_TRUE(opcodes(OP_RECT).empty());
    EXPECT_EQ(opcodes(OP_DRIVER_W).size(), 1u);
}

TEST_F(TextBoxOnHost, CaretBlinksEvery500MsWithoutPaintingTheText) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.text = "blink"}), 0);
    box.redraw();
    box.setFocus(1);
    run(0);
    box.placeCaret(1, 1, 5);
    box.startCaretBlink();
    ASSERT_NE(box.caretTimerId(), 0);
    hookInto(box);
    EXPECT_EQ(box.caretShown(), 1);
    run(499);
    EXPECT_EQ(box.caretShown(), 1);
    run(1);
    EXPECT_EQ(box.caretShown(), 0);
    run(500);
    EXPECT_EQ(box.caretShown(), 1);
    EXPECT_TRUE(opcodes(OP_DRIVER_W).empty());
    EXPECT_EQ(opcodes(OP_LINE).size(), 1u);  // the caret line, drawn in the shown phase only

    box.stopCaretBlink();
    EXPECT_EQ(box.caretShown(), 0);
    EXPECT_EQ(box.caretTimerId(), 0);
    run(1000);
    EXPECT_EQ(box.caretShown(), 0);
}

// A blink and a typed letter hand the window only what they changed (the caret's place, the
// line the letter went into), and the desktop then shows what a present of the whole box
// would.
TEST_F(TextBoxOnHost, TheCaretAndATypedLetterPresentOnlyWhatChanged) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.width = 200, .height = 120, .text = "one\r\ntwo\r\nthree\r\nfour", .multiLine = 1}), 0);
    box.redraw();
    box.setFocus(1);
    run(0);
    box.placeCaret(2, 1, 3);
    box.startCaretBlink();
    const auto shownBox = [&] {
        const platform::Surface* shown = platform::headless::shownPicture(window);
        std::vector<std::uint32_t> pixels;
        for (int y = box.top(); shown && y < box.top() + box.height(); ++y)
            for (int x = box.left(); x < box.left() + box.width(); ++x) pixels.push_back(shown->at(x, y));
        return pixels;
    };
    const auto presentedAfter = [&](const char* step, auto&& action) {
        platform::headless::takePresentedAreas(window);
        action();
        const std::vector<platform::Rect> areas = platform::headless::takePresentedAreas(window);
        EXPECT_FALSE(areas.empty()) << step;
        const std::vector<std::uint32_t> partly = shownBox();
        box.present();
        EXPECT_EQ(partly, shownBox()) << step;
        return areas;
    };

    for (const platform::Rect& area : presentedAfter("blink", [&] { run(500); })) {
        EXPECT_LE(area.width(), 6);
        EXPECT_LE(area.height(), box.caretHeight() + 8);
    }
    ASSERT_EQ(box.caretShown(), 0);
    const platform::Rect line = box.lineRect(2, 1);
    for (const platform::Rect& area : presentedAfter("letter", [&] { box.onCharWith('x', 0, 0); })) {
        EXPECT_GE(area.left, box.left());
        EXPECT_LE(area.right, box.left() + box.width());
        EXPECT_LT(area.height(), 2 * (line.bottom - line.top) + 8);
    }
    EXPECT_EQ(box.caretShown(), 1);
}

TEST_F(TextBoxOnHost, QueuedCharactersFlushOnTheTypingTimer) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {}), 0);
    // The character waiting for the window holds the queue; it reaches no box.
    platform::PostMessage(window, platform::WM_CHAR, 'z', 1);
    box.onCharWith('h', 1, 0);
    box.onCharWith('i', 1, 0);
    EXPECT_EQ(box.caption(), "");
    run(20);  // the first tick sees characters that came since the last one: it waits
    EXPECT_EQ(box.caption(), "");
    run(20);
    EXPECT_EQ(box.caption(), "hi");
    EXPECT_EQ(box.typingTimerId(), 0);
}

}  // namespace
}  // namespace sonivex::testing

namespace sonivex::testing {
namespace {

// Whether any pixel of the box's last picture is exactly the colour.
bool pictureHas(const TextBoxElement& box, std::uint32_t argb) {
    const platform::Surface* s = platform::GetDCSurface(box.cleanDc());
    if (!s) return false;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            if (s->at(x, y) == argb) return true;
    return false;
}

TEST_F(TextBoxOnHost, SkinStateIsDisabledOverPressedOverNormal) {
    constexpr std::uint32_t kNormal = 0xFFFF0000, kPressed = 0xFF0000FF, kDisabled = 0xFF808080, kHover = 0xFF00FF00;
    StateSkin skin;
    ASSERT_EQ(skin.setColorMode(platform::Argb(kNormal), platform::Argb(kHover), platform::Argb(kPressed),
                                platform::Argb(kDisabled), 0, 2, 0),
              1);
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.width = 60, .height = 30, .skin = &skin}), 0);
    box.redraw();
    EXPECT_TRUE(pictureHas(box, kNormal));
    box.setFocus(1);
    run(0);
    box.redraw();
    EXPECT_TRUE(pictureHas(box, kPressed));
    EXPECT_FALSE(pictureHas(box, kNormal));
    box.disabled(1);
    box.redraw();
    EXPECT_TRUE(pictureHas(box, kDisabled));
    EXPECT_FALSE(pictureHas(box, kPressed));
}

std::string pngOf(int width, int height, std::uint32_t argb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    for (int i = 0; i < cairo_image_surface_get_stride(s) / 4 * height; ++i) pixels[i] = argb;
    cairo_surface_mark_dirty(s);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        s,
        [](void* out, const unsigned char* data, unsigned length) {
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

TEST_F(TextBoxOnHost, TallPictureIsDrawnAsASquareOfTheTextAreaHeight) {
    TextBoxElement box;
    // Border 2, no top padding: the text area runs from y 3 to 26, 23 high.
    ASSERT_GT(box.create(window, {.width = 120, .height = 28, .text = "x"}), 0);
    const int leftBefore = box.textRect().left;
    ASSERT_EQ(box.setPicture(pngOf(64, 64, 0xFF00FF00)), 1);
    const int areaHeight = box.textRect().height();
    EXPECT_EQ(box.textRect().left, leftBefore + areaHeight + 2);
    box.redraw();
    const platform::Surface* s = platform::GetDCSurface(box.cleanDc());
    ASSERT_NE(s, nullptr);
    // Drawn at x = border + 1 = 3, areaHeight wide and high, from the text area's top.
    EXPECT_EQ(s->at(3, box.textRect().top), 0xFF00FF00u);
    EXPECT_EQ(s->at(3 + areaHeight - 1, box.textRect().top + areaHeight - 1), 0xFF00FF00u);
    EXPECT_NE(s->at(3 + areaHeight + 1, box.textRect().top + 5), 0xFF00FF00u);
}

}  // namespace
}  // namespace sonivex::testing

namespace sonivex::testing {
namespace {

// Counts the pixels of columns [x0, x1) of the text rows that are near white.
int whitish(const TextBoxElement& box, int x0, int x1) {
    const platform::Surface* s = platform::GetDCSurface(box.cleanDc());
    const platform::Rect line = box.lineRect(1, 1);
    int count = 0;
    for (int y = std::max(line.top, 0); y < line.bottom; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = s->at(x, y);
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++count;
        }
    return count;
}

TEST_F(TextBoxOnHost, SelectedCharactersAreDrawnInTheSelectedTextColour) {
    TextBoxElement box;
    // A dark box, so that only the selected-text colour can be white.
    ASSERT_GT(box.create(window, {.width = 160, .height = 30, .text = "MMMMMM", .backColour = 0x202020,
                                  .backAlpha = 255, .borderShown = 0}),
              0);
    box.setFont({.face = "宋体", .colour = 0x000000, .size = 16});
    box.setSelectionWords({1, 1, 4, 1, 1, 6});  // the last three characters
    box.redraw();
    const int split = box.columnX(1, 1, 3, 1);
    const int end = box.columnX(1, 1, 6, 1);
    EXPECT_EQ(whitish(box, box.textRect().left, split - 1), 0);
    EXPECT_GT(whitish(box, split + 1, end), 10);
}

TEST_F(TextBoxOnHost, GlowFontDrawsTheHaloPictureThenTheText) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.width = 120, .height = 30, .text = "glow"}), 0);
    box.setFont({.glow = 1, .glowColour = 0x00FFFF, .glowRadius = 3});
    box.setSelectionWords({1, 1, 1, 1, 1, 2});
    hookInto(box);
    box.redraw();
    std::vector<int> textOps;
    for (const Primitive& p : primitives)
        if (p.opcode == OP_DRIVER_W || p.opcode == 32 /* image at its own size */) textOps.push_back(p.opcode);
    // The glow picture, then the text once, on the box's canvas.
    EXPECT_EQ(textOps, (std::vector<int>{32, OP_DRIVER_W}));
}

}  // namespace
}  // namespace sonivex::testing

namespace sonivex::testing {
namespace {

TEST_F(TextBoxOnHost, SpinStepsStayInRangeAndShowTheValue) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.inputMode = TEXT_MODE_NUMERIC}), 0);
    RecordingRoutine steps(0, 3);
    box.setSpinHandler(steps.handle);
    box.setSpinRange(1, 0, 100, 100);
    struct Row {
        int step, value;
        const char* text;
    } rows[] = {{-1, 100, "100"}, {1, 99, "99"}, {-1, 100, "100"}};
    for (const Row& r : rows) {
        box.onSpin(r.step);
        EXPECT_EQ(box.spinValue(), r.value);
        EXPECT_EQ(box.caption(), r.text);
    }
    box.setSpinRange(1, 0, 100, 0);
    box.onSpin(1);
    EXPECT_EQ(box.spinValue(), 0);
    ASSERT_EQ(steps.calls.size(), 4u);
    EXPECT_EQ(steps.calls[3][2], 1);
    box.setSpinRange(0, 0, 100, 5);  // not numeric: the handler still hears the step
    box.onSpin(-1);
    EXPECT_EQ(box.spinValue(), 5);
    EXPECT_EQ(steps.calls.size(), 5u);
}

TEST_F(TextBoxOnHost, NewFontSizeMeasuresTheCharactersAgainAndAColourKeepsTheLayout) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.width = 200, .text = "ab"}), 0);
    box.setFont({.face = "宋体", .size = 12});
    EXPECT_EQ(box.paragraph(1)->charWidths.whole(), (std::vector<float>{6, 6}));
    box.setFont({.size = 20});
    EXPECT_EQ(box.paragraph(1)->charWidths.whole(), (std::vector<float>{10, 10}));
    EXPECT_FLOAT_EQ(box.lineHeight(), 20.0f);
    EXPECT_EQ(box.caretHeight(), 20);
    box.setFont({.colour = 0x0000FF});
    EXPECT_EQ(box.paragraph(1)->charWidths.whole(), (std::vector<float>{10, 10}));
    EXPECT_EQ(box.getFont().colour, 0x0000FF);
}

}  // namespace
}  // namespace sonivex::testing

namespace sonivex::testing {
namespace {

TEST_F(TextBoxOnHost, SnapshotPaintKeepsPngBytesAndLeavesTheCleanCopy) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.text = "snap"}), 0);
    box.redraw();
    const platform::Hdc clean = box.cleanDc();
    box.requestSnapshot();
    box.redraw();
    ASSERT_GT(box.cachedBitmapBytes().size(), 8u);
    EXPECT_EQ(box.cachedBitmapBytes().substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(box.cleanDc(), clean);
}

TEST_F(TextBoxOnHost, CaretOnAnUnfocusedBoxShowsOnceThenHides) {
    TextBoxElement box;
    ASSERT_GT(box.create(window, {.text = "x"}), 0);
    box.redraw();
    hookInto(box);
    box.startCaretBlink();
    EXPECT_EQ(opcodes(OP_LINE).size(), 1u);  // drawn once
    EXPECT_EQ(box.caretShown(), 0);           // then hidden, with no timer left running
    EXPECT_EQ(box.caretTimerId(), 0);
}

}  // namespace
}  // namespace sonivex::testing

namespace sonivex::testing {
namespace {

// A text box on a layered host with a two-pixel state frame: each paint goes through the
// host's presenting (framed buffer, one after-paint call), the new text shows on the
// window's composed picture, and the caret blinks over the framed image without painting
// the text or calling the hook again.
TEST_F(TextBoxOnHost, PaintsReachALayeredHostFramedAndTheCaretBlinksInsideTheFrame) {
    using namespace platform;
    HostWindow layered;
    const Hwnd lw = layered.create({300, 300, 500, 400}, "layered");
    ASSERT_TRUE(lw);
    SetWindowLong(lw, GWL_EXSTYLE, GetWindowLong(lw, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetProp(lw, prop::FC_Jytm, 1);
    SetProp(lw, prop::Fc_Ckscxswc, 1);
    TextBoxElement box;
    const int left = 20, top = 10, w = 120, h = 30, f = 2;
    ASSERT_GT(box.create(lw, {.left = left, .top = top, .width = w, .height = h, .backAlpha = 255, .borderShown = 0}),
              0);
    RecordingRoutine afterPaint(0, 16);
    box.setDrawHook(afterPaint.handle, 0);
    constexpr std::uint32_t kFrame = 0xFF0000FF;
    ElementRecord& record = *hostTable().recordOfWindow(lw)->element(box.getIndex());
    record.stateStyle.size = f;
    record.stateStyle.normalColor = kFrame;
    record.visualState = 0;

    // The image inside the frame as the window shows it, less its soft one-pixel edge.
    constexpr int kEdge = 1;
    const int innerWidth = w - 2 * kEdge;
    const auto shown = [&] {
        const Surface* s = GetWindowSurface(lw);
        std::vector<std::uint32_t> out;
        if (!s) return out;
        for (int y = top + f + kEdge; y < top + f + h - kEdge; ++y)
            for (int x = left + f + kEdge; x < left + f + w - kEdge; ++x) out.push_back(s->at(x, y));
        return out;
    };
    constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    const auto ink = [&](const std::vector<std::uint32_t>& image) {
        return std::count_if(image.begin(), image.end(), [&](std::uint32_t p) { return p != kWhite; });
    };

    box.paint(9);
    ASSERT_NE(GetWindowSurface(lw), nullptr);
    EXPECT_EQ(GetWindowSurface(lw)->at(left, top), kFrame);
    EXPECT_EQ(ink(shown()), 0);
    ASSERT_EQ(afterPaint.calls.size(), 1u);
    EXPECT_EQ(afterPaint.calls[0][1], box.getIndex());

    box.setParagraphText(1, "WWWW");
    const std::size_t before = afterPaint.calls.size();
    box.paint(9);
    const std::vector<std::uint32_t> withText = shown();
    EXPECT_GT(ink(withText), 0);
    EXPECT_EQ(GetWindowSurface(lw)->at(left, top), kFrame);
    EXPECT_EQ(afterPaint.calls.size(), before + 1);

    // Blinks: the caret line over the clean copy, the frame kept, no paint and no hook.
    box.placeCaret(1, 1, 0);
    box.setFocus(1);
    run(0);
    box.startCaretBlink();
    const std::size_t paints = afterPaint.calls.size();
    const std::vector<std::uint32_t> caretShown = shown();
    const int caretX = static_cast<int>(box.caretPoint().x);
    int changed = 0;
    for (std::size_t i = 0; i < caretShown.size(); ++i) {
        if (caretShown[i] == withText[i]) continue;
        ++changed;
        EXPECT_LE(std::abs(static_cast<int>(i) % innerWidth + kEdge - caretX), 1) << "pixel " << i;
    }
    EXPECT_GT(changed, 0);
    run(500);
    EXPECT_EQ(box.caretShown(), 0);
    EXPECT_EQ(shown(), withText);
    EXPECT_EQ(GetWindowSurface(lw)->at(left, top), kFrame);
    EXPECT_EQ(afterPaint.calls.size(), paints);
    box.setDrawHook(0, 0);
    DestroyWindow(lw);
}

}  // namespace
}  // namespace sonivex::testing

namespace sonivex::testing {
namespace {

// Which columns of a surface's rows [top, bottom) hold dark ink.
std::vector<bool> inkColumns(const platform::Surface& s, int top, int bottom) {
    std::vector<bool> inked(static_cast<std::size_t>(s.width), false);
    for (int y = std::max(top, 0); y < std::min(bottom, s.height); ++y)
        for (int x = 0; x < s.width; ++x)
            if (((s.at(x, y) >> 16) & 0xFF) < 128) inked[static_cast<std::size_t>(x)] = true;
    return inked;
}

// The half-width grid the box lays Latin letters on is the face's own spacing: the box's
// line shows the ink columns of the same words laid out by the text renderer itself, so
// its letters neither overlap nor stand apart. Every family that resolves to a song face
// is checked.
TEST_F(TextBoxOnHost, LatinLettersOnTheHalfWidthGridSitAsTheFaceSpacesThem) {
    const std::u16string words = u"Chinese text plain host";
    for (const char* face : {"宋体", "新宋体", "仿宋", "SimSun"}) {
        TextBoxElement box;
        ASSERT_GT(box.create(window, {.width = 400, .height = 40, .text = TextBoxElement::fromWide(words),
                                      .backColour = 0xFFFFFF, .backAlpha = 255, .borderShown = 0}),
                  0);
        box.setFont({.face = face, .colour = 0x000000, .size = 24});
        box.redraw();
        const platform::Rect line = box.lineRect(1, 1);
        const std::vector<bool> drawn = inkColumns(*platform::GetDCSurface(box.cleanDc()), 0, 40);

        const platform::Hdc dc = createMemoryDibDc({0, 0, 400, 40});
        platform::GpFont* font = createGdipFont(face, 24.0f, 0, kUnitPixel);
        platform::GpStringFormat* format = nullptr;
        platform::GdipStringFormatGetGenericTypographic(&format);
        platform::GpSolidFill* white = nullptr;
        platform::GpSolidFill* black = nullptr;
        platform::GdipCreateSolidFill(platform::Argb(0xFFFFFFFFu), &white);
        platform::GdipCreateSolidFill(platform::Argb(0xFF000000u), &black);
        Canvas canvas;
        ASSERT_TRUE(canvas.beginOnDc(dc));
        platform::GdipSetTextRenderingHint(canvas.graphics(), platform::TextRenderingHint(3));
        canvas.fillRectangle(white, 0, 0, 400, 40);
        canvas.drawStringW(words, font, black, {static_cast<float>(line.left), 0, 1000, 40}, format);
        canvas.end();
        const std::vector<bool> laidOut = inkColumns(*platform::GetDCSurface(dc), 0, 40);
        int differing = 0;
        for (std::size_t x = 0; x < drawn.size(); ++x) differing += drawn[x] != laidOut[x] ? 1 : 0;
        EXPECT_LE(differing, 2) << face;
        platform::GdipDeleteBrush(white);
        platform::GdipDeleteBrush(black);
        platform::GdipDeleteStringFormat(format);
        platform::GdipDeleteFont(font);
        platform::DeleteDC(dc);
        box.destroyElement();
    }
}

}  // namespace
}  // namespace sonivex::testing

#include "ui/controls/textbox_host_scene.h"

namespace sonivex::testing {
namespace {

class TextBoxLinePaint : public TextBoxScene {
protected:
    // A box made with the given arguments that holds the keyboard, as one clicked into does.
    void makeFocusedBox(TextBoxElement& box, const TextBoxCreateArgs& args) {
        const int index = makeBox(box, args);
        platform::SetForegroundWindow(window);
        platform::SetFocus(window);
        host.focusElement(index);
        pump();
    }
    // What the desktop shows of the box: the host window's picture where the box lies.
    std::vector<std::uint32_t> shownOnHost(TextBoxElement& box) const {
        const platform::Surface* shown = platform::headless::shownPicture(window);
        std::vector<std::uint32_t> pixels;
        for (int y = box.top(); shown && y < box.top() + box.height(); ++y)
            for (int x = box.left(); x < box.left() + box.width(); ++x) pixels.push_back(shown->at(x, y));
        return pixels;
    }
    // How many pixels of the box's picture a whole paint changes (-1 when it changes the size).
    static int pixelsAWholePaintChanges(TextBoxElement& box) {
        const std::vector<std::uint32_t> before = picture(box);
        box.redraw();
        const std::vector<std::uint32_t> whole = picture(box);
        if (before.size() != whole.size()) return -1;
        int differing = 0;
        for (std::size_t i = 0; i < before.size(); ++i) differing += before[i] != whole[i] ? 1 : 0;
        return differing;
    }
};

// One keystroke at a place of a box made with the given arguments.
struct Keystroke {
    const char* name;
    TextBoxCreateArgs args;
    TextPlace caret;
    int code;     // a typed character, or
    int key = 0;  // a key when the code is 0

    void typeInto(TextBoxElement& box) const {
        box.setCaretPlace(caret);
        if (code != 0)
            box.onCharWith(code, 0, 0);
        else
            box.onKeyDownWith(key, 0);
    }
};

// A typed or deleted character that moves nothing but characters of its paragraph paints
// only the lines it reached: the picture is the one a whole paint of the box gives.
TEST_F(TextBoxLinePaint, AnEditedCharacterLeavesThePictureAWholePaintGives) {
    const std::string wrapped = "gjpqy 声音 gjpqy effect 效果 line gjpqy 第二 yyy qqq ppp jjj ggg";
    const Keystroke rows[] = {
        {"Backspace inside a wrapped paragraph", {.text = wrapped + "\r\nnext gjpqy", .multiLine = 1}, {1, 2, 3}, 0, 8},
        {"Delete in a single line", {.text = "gjpqy 声音"}, {1, 1, 2}, 0, 46},
        {"inside a wrapped paragraph", {.text = wrapped + "\r\nnext gjpqy", .multiLine = 1}, {1, 2, 3}, 'x'},
        {"at a line's end", {.text = wrapped + "\r\nnext gjpqy", .multiLine = 1}, {1, 1, 10}, 0xD6D0},
        {"in a paragraph between others", {.text = "gjpqy\r\nabc\r\ngjpqy", .multiLine = 1}, {2, 1, 1}, 'j'},
        {"in a single line", {.text = "gjpqy 声音"}, {1, 1, 3}, 'y'},
        {"a line added", {.text = "gjpqy gjpqy gjpqy gjpqy gj", .multiLine = 1}, {1, 1, 20}, 0xD6D0},
        // Well into a line: the band starts near the edit, the characters before it stay.
        {"typed well into a wrapped line", {.text = wrapped + "\r\nnext gjpqy", .multiLine = 1}, {1, 2, 7}, 'f'},
        {"a wide character typed well into a line", {.text = "gjpqy 声音 ffjj"}, {1, 1, 8}, 0xD6D0},
        {"Backspace well into a wrapped line", {.text = wrapped + "\r\nnext gjpqy", .multiLine = 1}, {1, 2, 8}, 0, 8},
        {"Delete well into a single line", {.text = "gjpqy 声音 ffjj"}, {1, 1, 7}, 0, 46},
    };
    for (const Keystroke& r : rows) {
        TextBoxElement box;
        makeBox(box, r.args);
        r.typeInto(box);
        const std::vector<std::uint32_t> typed = picture(box);
        box.redraw();
        EXPECT_EQ(typed, picture(box)) << r.name;
        box.destroyElement();
    }
}

// A keystroke's picture is a whole paint's in every face the program's boxes use (the
// rename, input and search boxes' YaHei 14, the folder box's YaHei 12, the default song face)
// and in faces whose ink leaves the character's cell: italic and bold ones, whose glyphs
// lean or spread into the next cell, and descenders that hang below the line's rectangle.
TEST_F(TextBoxLinePaint, AKeystrokeLeavesAWholePaintsPictureInEveryFace) {
    const struct Face {
        const char* name;
        const char* face;
        int size;
        int style;
    } faces[] = {
        {"the rename, search and input boxes' face", "微软雅黑", 14, 0},
        {"the folder box's face", "微软雅黑", 12, 0},
        {"the default face", "宋体", 12, 0},
        {"an italic face", "微软雅黑", 14, 2},
        {"a bold song face", "宋体", 15, 1},
        {"a bold italic song face", "宋体", 16, 3},
        {"a large italic face", "微软雅黑", 24, 2},
    };
    const std::string wrapped = "gjpqy 声音 fjfj effect 效果 line gjpqy 第二 yyy qqq ppp jjj ggg fff";
    const Keystroke edits[] = {
        {"a letter well into a single line", {.width = 220, .height = 30, .text = "gjpqy 声音 ffjj fjfj"}, {1, 1, 12}, 'f'},
        {"a wide character well into a single line", {.width = 220, .height = 30, .text = "gjpqy 声音 ffjj fjfj"},
         {1, 1, 11}, 0xD6D0},
        {"Backspace well into a single line", {.width = 220, .height = 30, .text = "gjpqy 声音 ffjj fjfj"}, {1, 1, 13},
         0, 8},
        {"Delete well into a single line", {.width = 220, .height = 30, .text = "gjpqy 声音 ffjj fjfj"}, {1, 1, 10},
         0, 46},
        {"a letter in a centred line 16 pixels high", {.width = 200, .height = 16, .text = "jjgy fj", .alignment = 1},
         {1, 1, 4}, 'j'},
        {"a letter in a right-aligned line", {.width = 200, .height = 24, .text = "jjgy fj", .alignment = 2},
         {1, 1, 4}, 'f'},
        {"a letter well into a wrapped line", {.width = 160, .height = 120, .text = wrapped + "\r\nnext gjpqy", .multiLine = 1},
         {1, 2, 7}, 'f'},
        {"a letter that wraps a paragraph again",
         {.width = 160, .height = 120, .text = wrapped + "\r\nnext gjpqy", .multiLine = 1}, {1, 1, 3}, 0xD6D0},
        {"Backspace well into a wrapped line",
         {.width = 160, .height = 120, .text = wrapped + "\r\nnext gjpqy", .multiLine = 1}, {1, 2, 8}, 0, 8},
        {"a letter in a paragraph between others",
         {.width = 160, .height = 120, .text = "gjpqy fj\r\nabc ff\r\ngjpqy jj", .multiLine = 1}, {2, 1, 2}, 'j'},
    };
    for (const Face& f : faces) {
        for (const Keystroke& e : edits) {
            TextBoxElement box;
            makeBox(box, e.args);
            box.setFont({.face = f.face, .colour = 0x202020, .size = f.size, .style = f.style});
            box.redraw();
            e.typeInto(box);
            EXPECT_EQ(pixelsAWholePaintChanges(box), 0) << f.name << ", " << e.name;
            box.destroyElement();
        }
    }
}

// Keystrokes in a row each leave a whole paint's picture: what one keystroke painted for
// its lines is not what the next finds under its own, also on a see-through background,
// where a line painted over old ink would blend with it, and after the box changed size,
// background or border.
TEST_F(TextBoxLinePaint, KeystrokesInARowEachLeaveAWholePaintsPicture) {
    constexpr int kBack = 8, kDelete = 46, kLeft = 37, kResize = 0, kRecolour = 1;
    const std::string wrapped = "gjpqy 声音 fjfj effect 效果 line gjpqy 第二 yyy qqq ppp jjj ggg fff";
    const struct Row {
        const char* name;
        TextBoxCreateArgs args;
        TextPlace caret;
        // Typed characters; a key as its negative code; kResize makes the box larger, kRecolour
        // gives it another background and border, each shown by a whole paint.
        std::vector<int> steps;
    } rows[] = {
        {"letters into a wrapped paragraph on a see-through background",
         {.width = 160, .height = 120, .text = wrapped + "\r\nnext gjpqy", .multiLine = 1}, {1, 2, 7},
         {'f', 'j', 0xD6D0, 'W', 'g', 'y'}},
        {"letters then Backspaces in a single line",
         {.width = 220, .height = 30, .text = "gjpqy 声音 ffjj fjfj"}, {1, 1, 12},
         {'W', 'W', 'j', -kBack, -kBack, -kBack, 'q'}},
        {"Delete and letters on an opaque background",
         {.width = 220, .height = 30, .text = "gjpqy 声音 ffjj fjfj", .backAlpha = 255}, {1, 1, 6},
         {-kDelete, 'M', -kLeft, 'f', -kDelete, 'y'}},
        {"letters before and after the box grew",
         {.width = 160, .height = 120, .text = wrapped, .multiLine = 1}, {1, 1, 9},
         {'j', 'f', kResize, 'g', 0xD6D0, -kBack}},
        {"letters before and after the background and border changed",
         {.width = 160, .height = 120, .text = wrapped, .multiLine = 1}, {1, 1, 9},
         {'j', 'f', kRecolour, 'g', 0xD6D0, -kBack}},
    };
    const struct Face {
        const char* face;
        int size;
        int style;
    } faces[] = {{"微软雅黑", 14, 0}, {"宋体", 16, 3}, {"微软雅黑", 24, 2}};
    for (const Face& f : faces) {
        for (const Row& r : rows) {
            TextBoxElement box;
            makeBox(box, r.args);
            box.setFont({.face = f.face, .colour = 0x202020, .size = f.size, .style = f.style});
            box.redraw();
            box.setCaretPlace(r.caret);
            for (std::size_t i = 0; i < r.steps.size(); ++i) {
                const int step = r.steps[i];
                if (step == kResize) {
                    box.move({}, {}, *r.args.width + 40, *r.args.height + 30);
                    continue;
                }
                if (step == kRecolour) {
                    box.setBorder(2, 0x3050D0);
                    box.backColor(0x204060, 1);
                    continue;
                }
                if (step > 0)
                    box.onCharWith(step, 0, 0);
                else
                    box.onKeyDownWith(-step, 0);
                EXPECT_EQ(pixelsAWholePaintChanges(box), 0) << f.face << " " << f.size << ", " << r.name << ", step " << i;
            }
            box.destroyElement();
        }
    }
}

// Keystrokes with no whole paint between them, as typing goes, each leave the picture a
// whole paint of the same text gives: what the box keeps from one keystroke for the next
// (the band under the edited line, with the lines above it) is what that keystroke finds.
// Each step is checked against a second box that was given the same keys and painted whole.
TEST_F(TextBoxLinePaint, KeystrokesWithNoWholePaintBetweenThemEachLeaveAWholePaintsPicture) {
    constexpr int kBack = 8, kDelete = 46, kLeft = 37, kUp = 38, kDown = 40;
    const std::string wrapped = "gjpqy 声音 fjfj effect 效果 line gjpqy 第二 yyy qqq ppp jjj ggg fff";
    const std::string lines = "gjpqy fj\r\nabc ff\r\ngjpqy jj\r\nqqq ggg";
    const struct Row {
        const char* name;
        TextBoxCreateArgs args;
        TextPlace caret;
        std::vector<int> steps;  // typed characters; a key as its negative code
    } rows[] = {
        {"letters into the second line of a wrapped paragraph",
         {.width = 160, .height = 120, .text = wrapped, .multiLine = 1}, {1, 2, 7}, {'f', 'j', 'W', 'g', 'y', 'q'}},
        {"letters and Backspaces in a paragraph below others",
         {.width = 160, .height = 120, .text = lines, .multiLine = 1}, {3, 1, 3}, {'j', 'g', -kBack, 'y', -kBack, -kBack}},
        {"letters, Delete and a step left on an opaque background",
         {.width = 160, .height = 120, .text = lines, .backAlpha = 255, .multiLine = 1}, {2, 1, 2},
         {'q', -kDelete, -kLeft, 'j', 0xD6D0, 'g'}},
        {"letters typed into a line and the line above it in turn",
         {.width = 160, .height = 120, .text = lines, .multiLine = 1}, {3, 1, 3}, {'j', -kUp, 'y', -kDown, 'g', 'p'}},
    };
    const struct Face {
        const char* face;
        int size;
        int style;
    } faces[] = {{"微软雅黑", 14, 0}, {"宋体", 16, 3}, {"微软雅黑", 24, 2}};
    const auto press = [](TextBoxElement& box, int step) {
        if (step > 0)
            box.onCharWith(step, 0, 0);
        else
            box.onKeyDownWith(-step, 0);
    };
    for (const Face& f : faces) {
        for (const Row& r : rows) {
            const auto made = [&](TextBoxElement& box) {
                makeBox(box, r.args);
                box.setFont({.face = f.face, .colour = 0x202020, .size = f.size, .style = f.style});
                box.redraw();
                box.setCaretPlace(r.caret);
            };
            TextBoxElement typed;
            made(typed);
            for (std::size_t i = 0; i < r.steps.size(); ++i) {
                press(typed, r.steps[i]);
                TextBoxElement whole;
                made(whole);
                for (std::size_t k = 0; k <= i; ++k) press(whole, r.steps[k]);
                whole.redraw();
                EXPECT_EQ(picture(typed), picture(whole)) << f.face << " " << f.size << ", " << r.name << ", step " << i;
                whole.destroyElement();
            }
            typed.destroyElement();
        }
    }
}

// A key that leaves the text as it was (Return in a single line, an input method's result
// message whose characters never came, so that nothing was committed) repaints the caret's
// line all the same: the focused box's picture after it is the one it had, and the one a
// whole paint gives, in every alignment, on either background, masked or not. Each step is
// checked against a second box given the same steps and painted whole; the typed box's
// pictures are taken first, as the second box takes the focus from it.
TEST_F(TextBoxLinePaint, AKeyThatChangesNothingLeavesAWholePaintsPicture) {
    enum Step { kLetterT, kQueuedSpace, kQueuedW, kDelete, kNextTwoDeleted, kReturn, kResult };
    const struct Sequence {
        const char* name;
        const char* text;
        int caret;
        std::vector<Step> steps;  // the last changes nothing
    } sequences[] = {
        {"Return after typing, a commit, queued letters and deletions", "のЖjabcdpqy", 3,
         {kLetterT, kQueuedSpace, kQueuedSpace, kQueuedW, kQueuedW, kDelete, kDelete, kNextTwoDeleted, kReturn}},
        {"two input-method results with nothing committed", "Ｗ¨のqa WWの", 6, {kResult, kResult}},
    };
    const auto apply = [this](TextBoxElement& box, Step step) {
        switch (step) {
            case kLetterT: send(box, platform::WM_CHAR, 'T', 0); break;
            case kQueuedSpace: send(box, platform::WM_CHAR, ' ', 1); break;
            case kQueuedW: send(box, platform::WM_CHAR, 'W', 1); break;
            case kDelete: send(box, platform::WM_KEYDOWN, 46); break;
            case kNextTwoDeleted: {
                const TextPlace caret = box.caret();
                box.setSelection(caret.para, caret.line, caret.column + 1, caret.para, caret.line, caret.column + 2);
                send(box, platform::WM_KEYDOWN, 46);
                break;
            }
            case kReturn: send(box, platform::WM_CHAR, 13, 0); break;
            case kResult: send(box, platform::WM_IME_COMPOSITION, 63, 0x1C00); break;
        }
        pump();
    };
    for (const Sequence& q : sequences) {
        for (const std::int32_t back : {0x6687D4, 0x668765}) {
            for (const int mode : {TEXT_MODE_NORMAL, TEXT_MODE_PASSWORD}) {
                for (const int alignment : {0, 1, 2}) {
                    const auto made = [&](TextBoxElement& box) {
                        makeFocusedBox(box, {.width = 216, .height = 12, .text = q.text, .backColour = back,
                                             .backAlpha = 255, .inputMode = mode, .alignment = alignment,
                                             .paddingLeft = 3});
                        box.setCaretIndex(1, q.caret);
                    };
                    std::ostringstream name;
                    name << q.name << ", back " << std::hex << back << std::dec << ", mode " << mode << ", alignment "
                         << alignment;
                    std::vector<std::vector<std::uint32_t>> typed, shown;
                    std::string textBefore, textAfter;
                    {
                        TextBoxElement box;
                        made(box);
                        for (const Step step : q.steps) {
                            textBefore = box.text();
                            apply(box, step);
                            typed.push_back(picture(box));
                            shown.push_back(shownOnHost(box));
                        }
                        textAfter = box.text();
                        box.destroyElement();
                    }
                    ASSERT_EQ(textAfter, textBefore) << name.str() << ": the last step changes nothing";
                    ASSERT_GE(typed.size(), 2u);
                    for (std::size_t i = 0; i < q.steps.size(); ++i) {
                        TextBoxElement whole;
                        made(whole);
                        for (std::size_t k = 0; k <= i; ++k) apply(whole, q.steps[k]);
                        whole.redraw();
                        EXPECT_EQ(typed[i], picture(whole)) << name.str() << ", step " << i;
                        whole.destroyElement();
                    }
                    EXPECT_EQ(typed.back(), typed[typed.size() - 2]) << name.str() << ": the picture before the last step";
                    // What the host window shows of the box, the caret included, stays too.
                    ASSERT_FALSE(shown.back().empty()) << name.str();
                    EXPECT_EQ(shown.back(), shown[shown.size() - 2]) << name.str() << ": what the host showed";
                }
            }
        }
    }
}

// A selection the application stored from past the line's end names no character: the next
// key drops it, and it goes out of the picture with it. A key that then moves the caret, or
// deletes a character, leaves the picture a whole paint gives, not the highlight the last
// whole paint drew for it.
TEST_F(TextBoxLinePaint, ASelectionAKeyDropsGoesOutOfThePicture) {
    constexpr int kEnd = 35, kHome = 36, kLeft = 37, kDelete = 46;
    const struct Row {
        const char* name;
        const char* text;
        TextSelection selected;  // stored by the application and painted whole
        int caret;
        int key;
    } rows[] = {
        {"a step left", "のЖjT  WWpqy", {1, 1, 13, 1, 1, 6}, 9, kLeft},
        {"End", "gjpqy 声音 ab", {1, 1, 12, 1, 1, 3}, 2, kEnd},
        {"Home", "Ｗ¨のqa WWの", {1, 1, 11, 1, 1, 9}, 4, kHome},
        {"Delete", "Ｗ¨のqa WWの", {1, 1, 12, 1, 1, 4}, 3, kDelete},
    };
    for (const int mode : {TEXT_MODE_NORMAL, TEXT_MODE_PASSWORD}) {
        for (const Row& r : rows) {
            TextBoxElement box;
            makeFocusedBox(box, {.width = 216, .height = 12, .text = r.text, .backColour = 0x6687D4, .backAlpha = 255,
                                 .inputMode = mode, .paddingLeft = 3});
            box.setSelectionWords(r.selected);
            box.redraw();
            ASSERT_GT(pixelsOf(box, kSelectionArgb), 0) << r.name;
            box.setCaretIndex(1, r.caret);
            send(box, platform::WM_KEYDOWN, r.key);
            pump();
            ASSERT_FALSE(box.selection().startPara >= 1 && box.selection().endPara >= 1) << r.name;
            const std::vector<std::uint32_t> typed = picture(box);
            box.redraw();
            EXPECT_EQ(typed, picture(box)) << r.name << ", mode " << mode;
            box.destroyElement();
        }
    }
}

// Characters an input method commits over a selection replace it: the selection goes out of
// the picture with the text it held, at the first character (whose insertion may wait for
// the rest of the commit or the typing timer), and the lines it held stay out of it once
// the characters are in. Each commit is typed through the desktop into the focused box.
TEST_F(TextBoxLinePaint, ACommitOverASelectionTakesItOutOfThePicture) {
    const std::string wrapped = "gjpqy 声音 fjfj effect 效果 line gjpqy 第二 yyy qqq ppp jjj ggg fff";
    const struct Commit {
        const char* name;
        TextBoxCreateArgs args;
        TextSelection selected;
        const char* typed;
        const char* textAfter;  // once every character the box takes is in
    } commits[] = {
        {"two paragraphs replaced by two characters",
         {.width = 216, .height = 60, .text = "gjpqy fj\r\nabc ff", .backColour = 0x6687D4, .backAlpha = 255, .multiLine = 1},
         {1, 1, 1, 2, 1, 6}, "声音", "声音"},
        {"wrapped lines replaced by one character",
         {.width = 160, .height = 120, .text = wrapped, .multiLine = 1}, {1, 1, 4, 1, 3, 2}, "j", nullptr},
        {"a part of a single line, in a box that takes letters only, replaced by a letter of a commit",
         {.width = 216, .height = 12, .text = "gjpqyfjT", .backColour = 0x668765, .backAlpha = 255,
          .inputMode = TEXT_MODE_LETTERS, .paddingLeft = 3},
         {1, 1, 3, 1, 1, 7}, "T声", "gjTT"},
    };
    for (const Commit& c : commits) {
        TextBoxElement box;
        makeFocusedBox(box, c.args);
        box.setSelectionWords(c.selected);
        box.redraw();
        ASSERT_GT(pixelsOf(box, kSelectionArgb), 0) << c.name;
        platform::headless::typeText(c.typed);
        pump();
        const std::vector<std::uint32_t> first = picture(box);
        EXPECT_EQ(first, (box.redraw(), picture(box))) << c.name << ", before the typing timer";
        tick(2 * TEXT_TYPING_FLUSH_MS);
        if (c.textAfter) {
            EXPECT_EQ(box.text(), c.textAfter) << c.name;
        }
        const std::vector<std::uint32_t> typed = picture(box);
        box.redraw();
        EXPECT_EQ(typed, picture(box)) << c.name << ", text " << box.text();
        box.destroyElement();
    }
}

// Drawing the caret copies back only what differs from the caret-free image since the
// buffer last matched it (the old caret, the lines an edit painted): after edits, caret
// moves and a blink, the buffer holds what a whole paint and the caret give.
TEST_F(TextBoxLinePaint, TheBufferAfterEditsAndCaretMovesIsAWholePaintAndTheCaret) {
    constexpr int kBack = 8, kLeft = 37, kUp = 38, kDown = 40, kDelete = 46;
    const std::string wrapped = "gjpqy 声音 gjpqy effect 效果 line gjpqy 第二 yyy qqq ppp jjj ggg";
    const struct Row {
        const char* name;
        TextBoxCreateArgs args;
        TextPlace caret;
        std::vector<int> steps;  // typed characters; a key as its negative code
    } rows[] = {
        {"typing that wraps a paragraph again", {.text = wrapped + "\r\nnext gjpqy", .multiLine = 1, .caretAlpha = 255},
         {1, 1, 4},
         {'x', 'y', 0xD6D0, 'j', -kBack, 'q'}},
        {"typing and stepping in a single line", {.text = "gjpqy 声音 effect", .caretAlpha = 255}, {1, 1, 6},
         {'j', -kLeft, -kLeft, 'g', -kDelete, 'p'}},
        {"moving between lines", {.text = wrapped + "\r\nnext gjpqy", .multiLine = 1, .caretAlpha = 255}, {1, 2, 3},
         {-kUp, 'y', -kDown, -kDown, 'q', -kUp}},
    };
    auto buffer = [](const TextBoxElement& box) {
        const platform::Surface* s = platform::GetDCSurface(const_cast<TextBoxElement&>(box).getBufferDc());
        std::vector<std::uint32_t> out;
        for (int y = 0; s && y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) out.push_back(s->at(x, y));
        return out;
    };
    for (const Row& r : rows) {
        TextBoxElement box;
        makeBox(box, r.args);
        box.setFocus(1);
        pump();
        box.setCaretPlace(r.caret);
        box.showCaret();
        for (const int step : r.steps) {
            if (step > 0)
                box.onCharWith(step, 0, 0);
            else
                box.onKeyDownWith(-step, 0);
        }
        box.showCaret();
        const std::vector<std::uint32_t> edited = buffer(box);
        ASSERT_FALSE(edited.empty()) << r.name;
        EXPECT_NE(edited, picture(box)) << r.name << ": the caret is drawn";
        box.redraw();
        box.showCaret();
        EXPECT_EQ(edited, buffer(box)) << r.name;
        box.stopCaretBlink();
        EXPECT_EQ(buffer(box), picture(box)) << r.name << ": the caret hidden";
        box.destroyElement();
    }
}

// An edit far to the left of what a long single line shows moves every later character:
// the box then shows, and places every character, as one made with the edited text does.
TEST_F(TextBoxLinePaint, AnEditFarLeftOfTheVisiblePartOfALongLineLeavesWhatAFreshBoxShows) {
    std::string text;
    while (countChars(text) < 6000) text += "第一行 sound effect line gjpqy ";
    const struct Row {
        const char* name;
        void (*edit)(TextBoxElement&);
    } rows[] = {
        {"a character typed near the start", [](TextBoxElement& box) { box.insertText("x", 1, 10); }},
        {"a piece pasted", [](TextBoxElement& box) { box.insertText("声音 effect 效果", 1, 100); }},
        {"characters deleted", [](TextBoxElement& box) { box.deleteChars(1, 5, 9); }},
        {"several edits", [](TextBoxElement& box) {
             for (int k = 0; k < 20; ++k) box.insertText(k % 2 ? "j" : "声", 1, 50 * k);
             box.deleteChars(1, 700, 760);
         }},
    };
    const TextBoxCreateArgs args{.width = 300, .height = 30, .text = text};
    // The caret at the line's end, scrolled into view from the line's start, painted whole.
    auto showEnd = [](TextBoxElement& box) {
        box.setScrollLeft(0);
        box.setCaretIndex(1, box.charCount(1));
        const TextPlace caret = box.caret();
        box.scrollIntoView(caret.para, caret.line, caret.column);
        box.redraw();
    };
    for (const Row& r : rows) {
        TextBoxElement edited, fresh;
        makeBox(edited, args);
        showEnd(edited);
        r.edit(edited);
        showEnd(edited);
        makeBox(fresh, {.width = 300, .height = 30, .text = edited.text()});
        showEnd(fresh);
        ASSERT_NE(edited.text(), text) << r.name;
        const TextParagraph& a = *edited.paragraph(1);
        const TextParagraph& b = *fresh.paragraph(1);
        ASSERT_EQ(a.edges.size(), b.edges.size()) << r.name;
        int differing = 0;
        for (std::size_t i = 0; i < a.edges.size(); ++i) differing += a.edges[i] != b.edges[i] ? 1 : 0;
        EXPECT_EQ(differing, 0) << r.name;
        EXPECT_GT(fresh.scrollLeft(), 30000) << r.name;  // the edit lies far left of the view
        EXPECT_EQ(edited.scrollLeft(), fresh.scrollLeft()) << r.name;
        EXPECT_EQ(picture(edited), picture(fresh)) << r.name;
        edited.destroyElement();
        fresh.destroyElement();
    }
}

}  // namespace
}  // namespace sonivex::testing
