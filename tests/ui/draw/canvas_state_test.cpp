// Canvas targets, begin and end, and the shared status.
#include <gtest/gtest.h>

#include "draw_test_support.h"

namespace sonivex {
namespace {

using testing::FakeHostTable;
using testing::HeadlessDesktop;
using testing::ImageHolder;
using testing::MemorySurface;
using testing::PenHolder;
using testing::RecordingHook;

TEST(CanvasState, FreshCanvasIsIdleAndEndReturnsFalse) {
    Canvas canvas;
    EXPECT_EQ(canvas.graphics(), nullptr);
    EXPECT_FALSE(canvas.targetDc());
    EXPECT_FALSE(canvas.targetWindow());
    EXPECT_FALSE(canvas.window());
    EXPECT_EQ(canvas.hostIndex(), 0);
    EXPECT_EQ(canvas.elementIndex(), 0);
    EXPECT_EQ(canvas.hookMode(), 0);
    EXPECT_FALSE(canvas.givenDc());
    // end() tells whether a pass was open, so calling it on an idle canvas is allowed and gives
    // false.
    EXPECT_FALSE(canvas.end());
}

// The values passed in are non-zero throughout, so the zeros read back show that they were dropped
// rather than stored.
TEST(CanvasState, SetTargetStoresZerosWhileNoGraphicsIsSet) {
    Canvas canvas;
    canvas.setTarget(platform::Hdc(5), platform::Hwnd(6), 7, 8, 1);
    EXPECT_FALSE(canvas.targetDc());
    EXPECT_FALSE(canvas.targetWindow());
    EXPECT_EQ(canvas.hostIndex(), 0);
    EXPECT_EQ(canvas.elementIndex(), 0);
    EXPECT_EQ(canvas.hookMode(), 0);
}

TEST(CanvasState, DcCanvasWithoutWindowHasNoTargetEvenWithAnElementIndex) {
    FakeHostTable hosts;
    MemorySurface surface(8, 8);
    Canvas canvas;
    // Element index 3 comes without a window, so it is dropped: elementIndex() reads 0 and
    // targetDc() stays empty. The DC itself can still be read through givenDc().
    ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 3));
    EXPECT_NE(canvas.graphics(), nullptr);
    EXPECT_EQ(canvas.givenDc(), surface.dc());
    EXPECT_FALSE(canvas.targetDc());
    EXPECT_EQ(canvas.elementIndex(), 0);
    EXPECT_TRUE(canvas.end());
    EXPECT_EQ(canvas.graphics(), nullptr);
    EXPECT_FALSE(canvas.end()) << "a second end has nothing to end";
}

TEST(CanvasState, DcCanvasWithWindowTakesItsHostFromTheWindow) {
    FakeHostTable hosts;
    const platform::Hwnd window(99);
    // Another host is registered first, so a lookup that simply took the first entry would give
    // the wrong index below.
    hosts.addHost(platform::Hwnd(98));
    const int host = hosts.addHost(window, 2);
    MemorySurface surface(8, 8);
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 2, window, 1));
    EXPECT_EQ(canvas.targetDc(), surface.dc());
    EXPECT_EQ(canvas.targetWindow(), window);
    EXPECT_EQ(canvas.window(), window);
    EXPECT_EQ(canvas.hostIndex(), host);
    EXPECT_EQ(canvas.elementIndex(), 2);
    EXPECT_EQ(canvas.hookMode(), 1);

    // The copy has to be taken while the pass is open: end() sets graphics() to null, and the
    // comparison would then say nothing.
    const Canvas copy = canvas.copy();
    EXPECT_EQ(copy.graphics(), canvas.graphics()) << "a copy shares the Graphics";
    EXPECT_TRUE(canvas.end());
    EXPECT_FALSE(canvas.targetDc());
    EXPECT_EQ(canvas.hostIndex(), 0);
}

TEST(CanvasState, ImageCanvasDrawsIntoTheImage) {
    ImageHolder image(6, 6, 0);
    PenHolder pen(0xFF00FF00, 1);
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnImage(image.image));
    EXPECT_EQ(canvas.hostIndex(), 0);
    // The line runs along row 2 over the full width of 6, so pixel (3, 2), read below, lies in the
    // middle of it.
    EXPECT_TRUE(canvas.drawLineI(pen.pen, 0, 2, 6, 2));
    EXPECT_TRUE(canvas.end());
    platform::Argb pixel;
    platform::GdipBitmapGetPixel(image.image, 3, 2, &pixel);
    EXPECT_EQ(pixel, platform::Argb(0xFF00FF00));
}

// A failed begin must leave two traces: the shared lastGdipStatus is no longer Ok, and the canvas
// is still idle, so end() has nothing to end.
TEST(CanvasState, BeginOnNothingFailsAndLeavesTheStatus) {
    Canvas canvas;
    EXPECT_FALSE(canvas.beginOnImage(nullptr));
    EXPECT_NE(lastGdipStatus, platform::GpStatus::Ok);
    EXPECT_FALSE(canvas.end());

    EXPECT_FALSE(canvas.beginOnDc(platform::Hdc(123456)));
    EXPECT_NE(lastGdipStatus, platform::GpStatus::Ok);
    EXPECT_FALSE(canvas.end());
}

TEST(CanvasState, GdipAllocationGoesThroughTheCanvas) {
    Canvas canvas;
    void* block = canvas.gdipAlloc(64);
    ASSERT_NE(block, nullptr);
    canvas.gdipFree(block);
}

// Both begins use the same canvas with no end() between them. The hook sits on the host's element,
// so the one END_PAINT it has recorded by the time it is checked must come from the second begin
// closing the first pass.
TEST(CanvasOnWindow, BeginningAgainEndsThePassStillOpen) {
    HeadlessDesktop desktop;
    const platform::Hwnd window = desktop.window(20, 20);
    FakeHostTable hosts;
    const int host = hosts.addHost(window, 1);
    RecordingHook hook;
    hosts.element(host, 1).routine = hook.routine();
    hosts.element(host, 1).enabled = 1;

    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnWindow(window, 0, std::nullopt, 1));
    // The handle is kept in a local because the second begin gives the canvas another target; the
    // old one is needed to see that it was released.
    const platform::Hdc firstDc = canvas.targetDc();
    EXPECT_TRUE(platform::IsDC(firstDc));
    ASSERT_TRUE(canvas.beginOnWindow(window, 1, std::nullopt, 1));
    EXPECT_EQ(hook.opcodes(), std::vector<DrawOp>{DrawOp::DRAW_OP_END_PAINT}) << "the first pass was ended";
    EXPECT_FALSE(platform::IsDC(firstDc)) << "and its window DC released";
    EXPECT_TRUE(platform::IsDC(canvas.targetDc()));
    EXPECT_TRUE(canvas.end());
    // Passes do not nest: two begins leave one pass open, so the first end() closes it and the
    // second finds nothing.
    EXPECT_FALSE(canvas.end());
}

TEST(CanvasOnWindow, WhatTheCanvasDrawsReachesTheWindow) {
    HeadlessDesktop desktop;
    const platform::Hwnd window = desktop.window(20, 20);
    PenHolder pen(0xFFFF0000, 1);
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnWindow(window));
    EXPECT_EQ(canvas.hostIndex(), 0) << "a window that is no host";
    EXPECT_TRUE(canvas.drawLineI(pen.pen, 0, 4, 20, 4));
    EXPECT_TRUE(canvas.end());
    // The pixel is read from the window's own surface after end(), on row 4 halfway along the
    // line.
    const platform::Surface* picture = platform::GetWindowSurface(window);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->at(10, 4), 0xFFFF0000u);
}

}  // namespace
}  // namespace sonivex
