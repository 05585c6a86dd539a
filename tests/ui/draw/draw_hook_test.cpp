// Which hook a canvas calls, with which context and state, and the end-of-paint call.
#include <gtest/gtest.h>

#include <cstring>

#include "draw_test_support.h"

namespace sonivex {
namespace {

using testing::BrushHolder;
using testing::FakeHostTable;
using testing::HeadlessDesktop;
using testing::ImageHolder;
using testing::MemorySurface;
using testing::PenHolder;
using testing::RecordingHook;

// Exercises hook dispatch from a Canvas by drawing on a small memory surface, an image or a
// headless window, then inspecting what the recording hooks received. A fake host table, which
// installs itself as the hook registry when constructed, maps the window to a host and its
// elements. Each canvas is begun with a window and an element number, or with a routine handle in
// mode 1, and the drawing calls and end() then reach the hooks through that table. The table has
// to be filled before drawing, and recorded calls are read afterwards.
constexpr platform::Hwnd kWindow{777};

// Shares one host with three elements, of which just element 1 has a hook, so elements 2 and 3
// stand for the hookless case. The host's and the element's contexts differ in every value, so a
// mix-up shows in the arguments.
class DrawHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = hosts.addHost(kWindow, 3);
        hosts.host(host).routine = hostHook.routine();
        hosts.host(host).enabled = 1;
        hosts.host(host).context = {{1, 2, 3, 4}, "按钮索引"};
        hosts.element(host, 1).routine = elementHook.routine();
        hosts.element(host, 1).enabled = 1;
        hosts.element(host, 1).context = {{5, 6, 7, 8}, "当前位置"};
        hosts.element(host, 1).visualState = 1;
    }

    // One line drawn on a canvas of the element (0 = the host itself).
    void drawLineOn(std::intptr_t element, int hookMode = 0) {
        // A fatal assertion here leaves only this helper, not the calling test, so callers still
        // check the recorded calls themselves.
        Canvas canvas;
        ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, element, kWindow, hookMode));
        canvas.drawLineI(pen.pen, 0, 5, 20, 5);
        canvas.end();
    }

    // Declared before the hooks and so destroyed after them: the registry stays installed while
    // the hooks release their callables.
    FakeHostTable hosts;
    RecordingHook hostHook;
    RecordingHook elementHook;
    MemorySurface surface{24, 24};
    PenHolder pen{0xFFFF0000, 1};
    int host = 0;
};

TEST_F(DrawHookTest, ElementCanvasCallsOnlyTheElementsHookAndHostCanvasOnlyTheHosts) {
    drawLineOn(1);
    EXPECT_EQ(elementHook.opcodes(), (std::vector<DrawOp>{DrawOp::DRAW_OP_LINE_I, DrawOp::DRAW_OP_END_PAINT}));
    EXPECT_TRUE(hostHook.calls.empty());
    // This reference points into the recorded calls and dangles once they are cleared below.
    const DrawHookArgs& line = elementHook.calls[0].args;
    // The four context numbers travel in values 9 to 12, so element 1's 5, 6, 7, 8 put 5 first and
    // 8 last.
    EXPECT_EQ(line[9], 5);
    EXPECT_EQ(line[12], 8);
    EXPECT_STREQ(reinterpret_cast<const char*>(line[HOOK_CONTEXT_NAMES]), "当前位置");
    EXPECT_EQ(line[HOOK_STATE], 1);

    elementHook.calls.clear();
    drawLineOn(0);
    EXPECT_TRUE(elementHook.calls.empty());
    ASSERT_EQ(hostHook.opcodes(), std::vector<DrawOp>{DrawOp::DRAW_OP_LINE_I}) << "no end-of-paint for a host canvas";
    EXPECT_EQ(hostHook.calls[0].args[9], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(hostHook.calls[0].args[HOOK_CONTEXT_NAMES]), "按钮索引");
    EXPECT_EQ(hostHook.calls[0].args[HOOK_STATE], 0);
}

TEST_F(DrawHookTest, AnElementWithoutAHookIsNotOfferedToItsHost) {
    drawLineOn(2);
    EXPECT_TRUE(hostHook.calls.empty());
    EXPECT_TRUE(elementHook.calls.empty());
    // Finding no hook does not suppress drawing; the line still lands on the surface.
    EXPECT_FALSE(surface.blank());
}

TEST_F(DrawHookTest, AnIndexBeyondTheElementListIsTreatedAsTheHost) {
    // A state other than 0 on a real element makes the zero expected below meaningful. Index 9
    // lies past the three elements.
    hosts.element(host, 1).visualState = 3;
    drawLineOn(9);
    ASSERT_FALSE(hostHook.calls.empty());
    // The hook still receives the number the caller passed, 9, although the host's routine was
    // chosen.
    EXPECT_EQ(hostHook.calls[0].args[HOOK_ELEMENT], 9);
    EXPECT_EQ(hostHook.calls[0].args[9], 1) << "the host's context";
    EXPECT_EQ(hostHook.calls[0].args[HOOK_STATE], 0) << "no element state";
    EXPECT_TRUE(elementHook.calls.empty());
}

TEST_F(DrawHookTest, OnlyAnEnabledFlagOfExactlyOneCounts) {
    // Testing for nonzero would let 2 and -1 through, so both are tried beside 0.
    for (const std::intptr_t enabled : {std::intptr_t(0), std::intptr_t(2), std::intptr_t(-1)}) {
        hosts.element(host, 1).enabled = enabled;
        drawLineOn(1);
        EXPECT_TRUE(elementHook.calls.empty()) << "enabled = " << enabled;
    }
    // Enabled again, so that the missing routine alone can explain the silence.
    hosts.element(host, 1).enabled = 1;
    hosts.element(host, 1).routine = 0;
    drawLineOn(1);
    EXPECT_TRUE(elementHook.calls.empty()) << "no routine";
}

TEST_F(DrawHookTest, ImageCanvasNeverCallsAHook) {
    ImageHolder image(10, 10, 0);
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnImage(image.image));
    // Host indexes start at 1, so 0 means the canvas belongs to no host.
    EXPECT_EQ(canvas.hostIndex(), 0);
    EXPECT_TRUE(canvas.drawLineI(pen.pen, 0, 5, 9, 5));
    EXPECT_TRUE(canvas.end());
    EXPECT_TRUE(hostHook.calls.empty());
    EXPECT_TRUE(elementHook.calls.empty());
    platform::Argb pixel;
    platform::GdipBitmapGetPixel(image.image, 4, 5, &pixel);
    // The image starts fully transparent, so a red pixel proves the default line drawing ran.
    EXPECT_EQ(pixel, platform::Argb(0xFFFF0000));
}

TEST_F(DrawHookTest, ModeOneCallsTheRoutineInTheElementFieldWithoutContextOrState) {
    RecordingHook menuHook;
    // In mode 1 the element argument is itself the handle to call; it is not looked up in the
    // table.
    drawLineOn(menuHook.routine(), 1);
    ASSERT_EQ(menuHook.opcodes(), (std::vector<DrawOp>{DrawOp::DRAW_OP_LINE_I, DrawOp::DRAW_OP_END_PAINT}));
    const DrawHookArgs& line = menuHook.calls[0].args;
    EXPECT_EQ(line[HOOK_ELEMENT], menuHook.routine());
    for (int i = 9; i <= 13; ++i) EXPECT_EQ(line[i], 0) << "value " << i;
    EXPECT_EQ(line[HOOK_STATE], 0);
    EXPECT_TRUE(hostHook.calls.empty());
    EXPECT_TRUE(elementHook.calls.empty());
}

TEST_F(DrawHookTest, ModeOneWithNoRoutineOrNoHostCallsNothing) {
    drawLineOn(0, 1);
    EXPECT_TRUE(hostHook.calls.empty()) << "mode 1 with element 0 is not the host";

    RecordingHook menuHook;
    Canvas canvas;
    // No host is registered for this window, so its host index is 0 and even a valid routine goes
    // uncalled.
    ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, menuHook.routine(), platform::Hwnd(31337), 1));
    canvas.drawLineI(pen.pen, 0, 5, 20, 5);
    canvas.end();
    EXPECT_TRUE(menuHook.calls.empty()) << "the host is tested before the mode";
}

TEST_F(DrawHookTest, StateIsReadAgainAtEveryCall) {
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 1, kWindow));
    canvas.drawLineI(pen.pen, 0, 5, 20, 5);
    // Changed while the canvas is open: a state cached at begin would report 1 twice instead of 1,
    // then 2.
    hosts.element(host, 1).visualState = 2;
    canvas.drawLineI(pen.pen, 0, 6, 20, 6);
    canvas.end();
    ASSERT_GE(elementHook.calls.size(), 2u);
    EXPECT_EQ(elementHook.calls[0].args[HOOK_STATE], 1);
    EXPECT_EQ(elementHook.calls[1].args[HOOK_STATE], 2);
}

TEST_F(DrawHookTest, ZeroDcOrUnknownHostAnswersZeroWithoutACall) {
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 1, kWindow));
    // Three ways to be refused: a null DC with a valid host, host 0, and host 2 when just host 1
    // exists.
    EXPECT_EQ(canvas.callDrawHook(kWindow, host, 1, platform::Hdc(), 0, 0, 0, 0, 0, DrawOp::DRAW_OP_LINE), 0);
    EXPECT_EQ(canvas.callDrawHook(kWindow, 0, 1, surface.dc(), 0, 0, 0, 0, 0, DrawOp::DRAW_OP_LINE), 0);
    EXPECT_EQ(canvas.callDrawHook(kWindow, 2, 1, surface.dc(), 0, 0, 0, 0, 0, DrawOp::DRAW_OP_LINE), 0);
    // The hook's own default answer is also 0, so the empty record is what proves it was not
    // called. This must be checked before end(), which adds the end-of-paint call.
    EXPECT_TRUE(elementHook.calls.empty());
    // Both outputs start at -1, a value the lookup should overwrite, so stale contents cannot pass
    // for a result.
    int found = -1;
    DrawHook routine = -1;
    EXPECT_EQ(canvas.findDrawHook(host, 1, found, routine), 1);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(routine, elementHook.routine());
    EXPECT_EQ(canvas.findDrawHook(5, 1, found, routine), 0);
    // A failed lookup resets the index, which still held 1 from the lookup before.
    EXPECT_EQ(found, 0);
    canvas.end();
}

TEST_F(DrawHookTest, ATakenOverPrimitiveReportsThePreviousStatus) {
    // A reply of 1 tells the canvas that the hook has done the drawing, so the default drawing is
    // skipped.
    elementHook.answer = 1;
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 1, kWindow));
    // With no GDI+ drawing call made, the result comes from whatever status was left behind:
    // InvalidParameter gives false, Ok gives true. It is set after begin so that begin cannot
    // overwrite it.
    lastGdipStatus = platform::GpStatus::InvalidParameter;
    EXPECT_FALSE(canvas.drawLine(pen.pen, 0, 5, 20, 5));
    lastGdipStatus = platform::GpStatus::Ok;
    EXPECT_TRUE(canvas.drawLine(pen.pen, 0, 5, 20, 5));
    canvas.end();
    EXPECT_TRUE(surface.blank());
}

TEST_F(DrawHookTest, PointsTheHookMovesReachTheDefaultDrawing) {
    BrushHolder red(0xFFFF0000);
    elementHook.inspect = [](const DrawHookArgs& args) {
        // Value 4 is a pointer to the points only for this opcode; at the end of paint it is 0,
        // and dereferencing it would crash.
        if (args[HOOK_OPCODE] != static_cast<std::intptr_t>(DrawOp::DRAW_OP_FILL_POLYGON)) return;
        auto& points = *reinterpret_cast<std::vector<platform::PointF>*>(args[4]);
        for (platform::PointF& p : points) p.x += 12;
    };
    // Shifted by 12, the square spans x 12 to 22 and still fits the 24-pixel surface. Thus (5, 5)
    // lies only in the old place and (17, 5) only in the new one.
    std::vector<platform::PointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 1, kWindow));
    EXPECT_TRUE(canvas.fillPolygon(red.brush, square));
    canvas.end();
    EXPECT_EQ(surface.alphaAt(5, 5), 0);
    EXPECT_EQ(surface.alphaAt(17, 5), 255);
    EXPECT_EQ(square[0].x, 12) << "the caller's own points were changed";
}

TEST_F(DrawHookTest, EndOfPaintCarriesTheFinishedTextOnlyForElementCanvases) {
    elementHook.answer = 1;  // ignored for the end of paint
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 1, kWindow));
    // Read while the canvas is still open, to compare with the handle the hook gets during end().
    const std::intptr_t graphics = reinterpret_cast<std::intptr_t>(canvas.graphics());
    EXPECT_TRUE(canvas.end());
    ASSERT_EQ(elementHook.opcodes(), std::vector<DrawOp>{DrawOp::DRAW_OP_END_PAINT});
    const DrawHookArgs& end = elementHook.calls[0].args;
    ASSERT_FALSE(hosts.valueCounts.empty());
    // This count is taken in the registry, before the routine is called; the next one is what
    // arrived in the callable.
    EXPECT_EQ(hosts.valueCounts.back(), 17) << "seventeen values for the end of paint";
    EXPECT_EQ(end.count, 17) << "the hook itself receives all seventeen";
    EXPECT_EQ(end[HOOK_WINDOW], kWindow.raw());
    EXPECT_EQ(end[HOOK_ELEMENT], 1);
    EXPECT_EQ(end[HOOK_GRAPHICS], graphics);
    EXPECT_EQ(end[HOOK_DC], surface.dc().raw());
    for (int i = 4; i <= 12; ++i) EXPECT_EQ(end[i], 0) << "value " << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(end[13]), "绘画完毕");
    // Four characters at two bytes each in GBK; UTF-8 would need twelve.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(end[13])), 8u) << "GBK bytes";
    EXPECT_EQ(end[14], 0);
    EXPECT_EQ(end[15], 0);
    EXPECT_EQ(end[16], 0);

    drawLineOn(0);
    for (const RecordingHook::Call& c : hostHook.calls) {
        EXPECT_NE(c.args[HOOK_OPCODE], 0) << "host canvas got an end of paint";
    }
}

// The hook may still draw on the window's DC when it hears that painting ended: the DC
// is given back only after the hook and the Graphics are done with it.
TEST(DrawHookOnWindow, HookDrawsAtTheEndOfPaintBeforeTheWindowDcIsReleased) {
    // Comes first so that the window system starts before the window is made and shuts down after
    // the other locals are gone.
    HeadlessDesktop desktop;
    const platform::Hwnd window = desktop.window(30, 20);
    ASSERT_TRUE(window);
    FakeHostTable hosts;
    const int host = hosts.addHost(window, 1);
    RecordingHook hook;
    hosts.element(host, 1).routine = hook.routine();
    hosts.element(host, 1).enabled = 1;
    BrushHolder blue(0xFF0000FF);
    bool dcAliveDuringHook = false;
    // Kept outside the hook so the same handle can be tested again once end() has returned.
    platform::Hdc windowDc;
    hook.inspect = [&](const DrawHookArgs& args) {
        // Opcode 0 is the end of paint; other calls are left alone.
        if (args[HOOK_OPCODE] != 0) return;
        windowDc = platform::Hdc(args[HOOK_DC]);
        dcAliveDuringHook = platform::IsDC(windowDc);
        auto* graphics = reinterpret_cast<platform::GpGraphics*>(args[HOOK_GRAPHICS]);
        platform::GdipFillRectangleI(graphics, blue.brush, 0, 0, 30, 20);
    };

    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnWindow(window, 0, std::nullopt, 1));
    EXPECT_EQ(canvas.hostIndex(), host);
    EXPECT_TRUE(canvas.end());
    // Nothing was drawn, yet the end of paint is still announced.
    EXPECT_EQ(hook.opcodes(), std::vector<DrawOp>{DrawOp::DRAW_OP_END_PAINT});
    EXPECT_TRUE(dcAliveDuringHook);
    EXPECT_FALSE(platform::IsDC(windowDc)) << "released after the end of paint";
    const platform::Surface* picture = platform::GetWindowSurface(window);
    ASSERT_NE(picture, nullptr);
    // Blue at the window's centre shows that the hook's fill reached the window itself and
    // survived the end of painting.
    EXPECT_EQ(picture->at(15, 10), 0xFF0000FFu);
}

}  // namespace
}  // namespace sonivex
