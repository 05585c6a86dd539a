// Composing a host from its layers, state frames, the after-paint hook and presenting.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/PaintedElement.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::PaintedElement;
using testing::RecordingRoutine;

constexpr std::uint32_t kBack = 0xFF102030;  // the host's background colour 0x302010
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

std::uint32_t pixel(Hdc dc, int x, int y) {
    const Surface* s = GetDCSurface(dc);
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return 0xDEADBEEF;
    return s->row(y)[x];
}

// A 200 x 150 layered host with A (red) and B (green) side by side.
class HostPaint : public testing::HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        HostCreateArgs args;
        args.x = 50, args.y = 40, args.width = 200, args.height = 150;
        args.backgroundColor = 0x302010;
        w = host.create(args);
        ASSERT_TRUE(w);
        ASSERT_EQ(a.create(w, 0, {10, 10, 60, 60}), 1);
        ASSERT_EQ(b.create(w, 0, {100, 10, 150, 60}), 2);
        pump();
    }
    ElementRecord& rec(int i) { return *hostTable().recordOfWindow(w)->element(i); }
    Hdc composedLayer() { return Hdc(GetProp(w, prop::Fcsx_gycj)); }
    Hdc render(RenderRequest request = {}) {
        const Hdc dc = renderChildren(w, request);
        dcs.push_back(dc);
        return dc;
    }
    void TearDown() override {
        for (Hdc dc : dcs) deleteDc(dc);
        HostDesktop::TearDown();
    }

    HostWindow host;
    Hwnd w;
    PaintedElement a{kRed}, b{kGreen};
    std::vector<Hdc> dcs;
};

TEST_F(HostPaint, AFullCompositionLaysTheElementsOverTheBackgroundAndIsKept) {
    const Hdc full = render();
    EXPECT_EQ(pixel(full, 5, 5), kBack);
    EXPECT_EQ(pixel(full, 10, 10), kRed);
    EXPECT_EQ(pixel(full, 59, 59), kRed);
    EXPECT_EQ(pixel(full, 60, 60), kBack);
    EXPECT_EQ(pixel(full, 120, 30), kGreen);
    EXPECT_EQ(pixel(composedLayer(), 120, 30), kGreen);
    EXPECT_NE(composedLayer(), full);  // the window keeps its own copy
    // The desktop shows the first presentation of the layered window.
    const Surface* shown = GetWindowSurface(w);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->row(30)[20], kRed);
    EXPECT_EQ(shown->row(100)[20], kBack);
}

TEST_F(HostPaint, PartialCompositionsChangeOnlyTheirDirtyArea) {
    render();
    a.colour = kBlue;
    b.colour = kBlue;
    a.paint(0);
    b.paint(0);  // B's new look is not composed by A's element mode
    RenderRequest element;
    element.elementIndex = 1;
    const Hdc e = render(element);
    EXPECT_EQ(pixel(e, 30, 30), kBlue);
    EXPECT_EQ(pixel(e, 120, 30), kGreen);
    EXPECT_EQ(pixel(composedLayer(), 30, 30), kBlue);
    EXPECT_EQ(pixel(composedLayer(), 120, 30), kGreen);
    // A rectangle over B's left half.
    RenderRequest rect;
    rect.dirtyRect = Rect{90, 0, 125, 150};
    const Hdc r = render(rect);
    EXPECT_EQ(pixel(r, 110, 30), kBlue);
    EXPECT_EQ(pixel(r, 130, 30), kGreen);
    EXPECT_EQ(pixel(composedLayer(), 130, 30), kGreen);
}

// An element's present (the component core's, not the test element's own) goes through
// the host's composition, which keeps the composed layer current: a later present of
// another element takes the rest of the window from it.
TEST_F(HostPaint, APresentedLookSurvivesTheNextElementsPresent) {
    ASSERT_EQ(GetProp(w, prop::FC_Jytm), 1);
    SetProp(w, prop::Fc_Ckscxswc, 1);
    host.paint(1, 1);
    a.colour = kBlue;
    a.paint(0);
    a.ElementBase::present();
    b.colour = kRed;
    b.paint(0);
    b.ElementBase::present();
    const Surface* shown = GetWindowSurface(w);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->row(30)[30], kBlue);
    EXPECT_EQ(shown->row(30)[120], kRed);
    EXPECT_EQ(shown->row(100)[30], kBack);
    EXPECT_EQ(pixel(composedLayer(), 30, 30), kBlue);
    EXPECT_EQ(pixel(composedLayer(), 120, 30), kRed);
}

// During a fade the old image lies under the new background, which is blended at the fade
// alpha; elements stay at full alpha. A present shows what the host's paint would.
TEST_F(HostPaint, APresentDuringAFadeLaysTheOldImageUnderTheBackground) {
    SetProp(w, prop::Fc_Ckscxswc, 1);
    const Hdc old = createMemoryDibDc({0, 0, 200, 150});
    dcs.push_back(old);
    GetDCSurface(old)->fill(kGreen);
    SetProp(w, prop::Fc_Bjjbz, 1);
    SetProp(w, prop::Fc_Jbcj, old.raw());
    SetProp(w, prop::Fc_Jbtmd, 128);
    rec(1).stateStyle.size = 2;  // no frame colour: the area grows over the background
    a.paint(0);
    a.ElementBase::present();
    const Hdc painted = render(fadingRequest(w));
    SetProp(w, prop::Fc_Bjjbz, 0);
    SetProp(w, prop::Fc_Jbcj, 0);
    const Surface* shown = GetWindowSurface(w);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->row(30)[30], kRed);
    const std::uint32_t faded = shown->row(30)[62];
    EXPECT_NE(faded, kBack);
    EXPECT_NE(faded, kGreen);
    EXPECT_EQ(faded, pixel(painted, 62, 30));
    EXPECT_EQ(shown->row(62)[62], pixel(painted, 62, 62));
}

TEST_F(HostPaint, ElementsAreCutAtTheWindowAndClippedByTheirAncestors) {
    PaintedElement edge(kBlue), parent(0), child(kBlue);
    ASSERT_EQ(edge.create(w, 0, {-10, -10, 30, 5}), 3);
    ASSERT_EQ(parent.create(w, 0, {20, 80, 80, 140}), 4);
    rec(4).clipInset = 3;
    ASSERT_EQ(child.create(w, 4, {-10, -10, 100, 100}), 5);
    rec(1).shown = 0;  // A out of the way
    const Hdc full = render();
    EXPECT_EQ(pixel(full, 0, 0), kBlue);    // the visible part starts at the window edge
    EXPECT_EQ(pixel(full, 29, 4), kBlue);
    EXPECT_EQ(pixel(full, 30, 4), kBack);
    EXPECT_EQ(pixel(full, 23, 83), kBlue);  // inside the parent less its inset
    EXPECT_EQ(pixel(full, 22, 83), kBack);
    EXPECT_EQ(pixel(full, 76, 136), kBlue);
    EXPECT_EQ(pixel(full, 77, 136), kBack);
    EXPECT_EQ(pixel(full, 90, 100), kBack);  // the child reaches here, its parent does not
}

TEST_F(HostPaint, AStateFrameGrowsTheBufferInTheStatesThatHaveAColour) {
    StateStyle& style = rec(1).stateStyle;
    style.size = 2;
    style.normalColor = 0;  // no frame when normal
    style.hoverColor = kBlue;
    a.paint(0);
    EXPECT_EQ(GetDCSurface(rec(1).bufferDc)->width, 50);
    for (int state : {VISUAL_STATE_HOT, VISUAL_STATE_RELEASED}) {
        SCOPED_TRACE(state);
        rec(1).visualState = state;
        a.paint(0);
        const Surface* framed = GetDCSurface(rec(1).bufferDc);
        EXPECT_EQ(framed->width, 54);
        EXPECT_EQ(framed->height, 54);
        EXPECT_EQ(framed->row(0)[0], kBlue);
        EXPECT_EQ(framed->row(2)[2], kRed);  // the image sits inside the frame
    }
    // The buffer the element drew on stays a DC until its canvas has ended, and goes at
    // the host's next paint.
    RecordingRoutine hook(0, 16);
    a.setDrawHook(hook.handle, 0);
    a.paint(0);
    ASSERT_EQ(hook.calls.size(), 1u);
    const Hdc drawnOn(hook.calls[0][3]);
    EXPECT_NE(drawnOn, rec(1).bufferDc);
    EXPECT_TRUE(IsDC(drawnOn));
    host.paint();
    EXPECT_FALSE(IsDC(drawnOn));
    a.setDrawHook(0, 0);
    // The composition places the framed buffer at the element's corner, growing right and down.
    const Hdc full = render();
    EXPECT_EQ(pixel(full, 10, 10), kBlue);
    EXPECT_EQ(pixel(full, 63, 63), kBlue);
    EXPECT_EQ(pixel(full, 64, 64), kBack);
}

TEST_F(HostPaint, TheAfterPaintHookIsCalledOnceWithTheStateUnlessItTakesPrimitives) {
    RecordingRoutine hook(0, 16);
    a.setDrawHook(hook.handle, 0);
    rec(1).visualState = VISUAL_STATE_PRESSED;
    a.paint(0);
    ASSERT_EQ(hook.calls.size(), 1u);
    EXPECT_EQ(hook.calls[0][0], w.raw());
    EXPECT_EQ(hook.calls[0][1], 1);
    EXPECT_EQ(hook.calls[0][3], rec(1).bufferDc.raw());
    EXPECT_EQ(hook.calls[0][14], 0);  // the end-of-paint opcode
    EXPECT_EQ(hook.calls[0][15], VISUAL_STATE_PRESSED);
    // A hook that takes primitives one by one (enable 1 or 2) gets no after-paint call;
    // a hook that answers non-zero makes the result 0.
    hook.calls.clear();
    EXPECT_EQ(presentElement(w, hook.handle, 1, 1, nullptr, rec(1).bufferDc), 1);
    EXPECT_EQ(presentElement(w, hook.handle, 2, 1, nullptr, rec(1).bufferDc), 1);
    EXPECT_TRUE(hook.calls.empty());
    hook.result = 1;
    EXPECT_EQ(presentElement(w, hook.handle, 0, 1, nullptr, rec(1).bufferDc), 0);
    EXPECT_EQ(presentElement(w, 0, 0, 1, nullptr, rec(1).bufferDc), 1);
    // The host's own paint passes its window in place of an element, and state 0.
    RecordingRoutine hostHook(0, 16);
    host.setDrawHook(hostHook.handle, 0);
    hostHook.calls.clear();
    host.paint();
    ASSERT_EQ(hostHook.calls.size(), 1u);
    EXPECT_EQ(hostHook.calls[0][1], w.raw());
    EXPECT_EQ(hostHook.calls[0][15], 0);
}

// A paint composes into the layer the window keeps: what the last paint left there never
// shows through, on a plain repaint or under a fade's translucent old image.
TEST_F(HostPaint, ARepaintPresentsAFreshComposition) {
    const Hdc old = createMemoryDibDc({0, 0, 200, 150});
    dcs.push_back(old);
    GetDCSurface(old)->fill(0x80008000);  // half-transparent green
    for (const bool fading : {false, true}) {
        SCOPED_TRACE(fading ? "fading" : "plain");
        rec(1).shown = 1;
        host.paint(1, 0);
        SetProp(w, prop::Fc_Bjjbz, fading ? 1 : 0);
        SetProp(w, prop::Fc_Jbcj, fading ? old.raw() : 0);
        SetProp(w, prop::Fc_Jbtmd, 128);
        rec(1).shown = 0;  // A leaves the picture
        host.paint(1, 0);
        const Hdc fresh = render(fadingRequest(w));
        SetProp(w, prop::Fc_Bjjbz, 0);
        SetProp(w, prop::Fc_Jbcj, 0);
        const Surface* shown = GetWindowSurface(w);
        const Surface* kept = GetDCSurface(composedLayer());
        const Surface* expected = GetDCSurface(fresh);
        ASSERT_TRUE(shown && kept && expected);
        EXPECT_NE(expected->row(30)[30], kRed);
        EXPECT_EQ(expected->row(30)[120], kGreen);
        EXPECT_EQ(shown->pixels, expected->pixels);
        EXPECT_EQ(kept->pixels, expected->pixels);
    }
}

TEST_F(HostPaint, PaintWithoutPresentRenewsTheBackgroundLayerOnly) {
    const int presented = headless::presentCount(w);
    // The layer is kept between paints and painted anew: a mark on it goes.
    constexpr std::uint32_t kMark = 0x01020304;
    GetDCSurface(host.backgroundLayer())->fill(kMark);
    host.paint(0, 0);
    EXPECT_NE(GetDCSurface(host.backgroundLayer())->at(0, 0), kMark);
    EXPECT_EQ(GetProp(w, prop::Fcsx_bjcj), host.backgroundLayer().raw());
    EXPECT_EQ(headless::presentCount(w), presented);
    a.paintCount = 0;
    host.paint(1, 1);
    EXPECT_EQ(a.paintCount, 1);
    EXPECT_EQ(headless::presentCount(w), presented + 1);
}

// A child host of the layered host is composed into the layer it keeps, the same picture
// while its size stays, and the parent's picture is what a fresh composition gives.
TEST_F(HostPaint, AChildHostIsComposedInTheLayerItKeeps) {
    const Hwnd page = plainWindow({90, 40, 170, 100}, WS_CHILD | WS_VISIBLE, w);
    HostWindow child;
    HostCreateArgs args;
    args.owner = w;
    ASSERT_EQ(child.attachAsChild(page, args), page);
    PaintedElement inPage(kBlue);
    ASSERT_EQ(inPage.create(page, 0, {5, 5, 45, 45}), 1);
    inPage.paint(0);
    const auto sameAsFresh = [&](const char* step) {
        SCOPED_TRACE(step);
        const Hdc fresh = render();
        EXPECT_EQ(GetDCSurface(composedLayer())->pixels, GetDCSurface(fresh)->pixels);
    };
    recomposeLayer(w, RenderRequest{});
    const Hdc kept(GetProp(page, prop::Fcsx_gycj));
    ASSERT_TRUE(kept);
    EXPECT_EQ(pixel(composedLayer(), 100, 50), kBlue);
    sameAsFresh("whole");

    inPage.colour = kRed;
    inPage.paint(0);
    RenderRequest part;
    part.dirtyRect = Rect{95, 45, 115, 65};  // the page's element, in part
    recomposeLayer(w, part);
    EXPECT_EQ(Hdc(GetProp(page, prop::Fcsx_gycj)), kept);
    EXPECT_EQ(pixel(composedLayer(), 100, 50), kRed);
    EXPECT_EQ(pixel(composedLayer(), 130, 80), kBlue) << "outside the dirty area the last composition stays";
    inPage.paint(0);
    recomposeLayer(w, RenderRequest{});
    EXPECT_EQ(Hdc(GetProp(page, prop::Fcsx_gycj)), kept);
    sameAsFresh("partial");

    SetWindowPos(page, Hwnd(), 0, 0, 100, 70, SWP_NOMOVE | SWP_NOZORDER);
    recomposeLayer(w, RenderRequest{});
    const Surface* grown = GetDCSurface(Hdc(GetProp(page, prop::Fcsx_gycj)));
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->width, 100);
    EXPECT_EQ(grown->height, 70);
    sameAsFresh("resized");
    DestroyWindow(page);
}

}  // namespace
}  // namespace sonivex
