// The element buffer, presenting on the three kinds of host, and animation ticks on the
// virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/gdi/gdi.h"
#include "ui/core/Presenting.h"
#include "virtual_time.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/support/HiddenHost.h"
#include "ui/support/HostScene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// An element that paints its whole buffer in one colour, as a class's paint would.
class FillElement final : public ElementBase {
public:
    FillElement() {
        initComponentBase();
        initElementBase();
    }
    int create(Hwnd host, int parent, Rect r, int visible = 1) {
        return ElementBase::create(ElementCreateArgs::at(host, parent, r, visible), CLASS_PICTURE, 0);
    }
    std::intptr_t paint(int mode) override {
        ++paints;
        const Hdc dc = beginPaint(1);
        if (isSnapshotRequest()) {
            ++drawn;
            cachedBitmap(std::string("drawn"));
            return 0;
        }
        if (!dc) return 0;
        ++drawn;
        if (Surface* s = GetDCSurface(dc)) s->fill(colour);
        if (mode == 9) present();
        return 0;
    }
    void blitRounded(int position) override {
        ++steps;
        if (position >= 1 && position <= static_cast<int>(animations_.size())) {
            AnimationEntry& e = animations_[static_cast<std::size_t>(position - 1)];
            if (e.done == 0) e.progress += stepSize[e.key];
        }
        ElementBase::blitRounded(position);
    }
    const std::vector<AnimationEntry>& animations() const { return animations_; }
    bool isSnapshotRequest() { return cachedBitmap() == std::string(1, '\x01'); }
    std::uint32_t colour = kRed;
    int paints = 0;
    int drawn = 0;  // paints that drew (a buffer or a snapshot)
    int steps = 0;
    std::map<std::intptr_t, int> stepSize;
};

class ElementBuffer : public HostScene {
protected:
    void SetUp() override {
        HostScene::SetUp();
        SetProp(window, prop::Fc_Ckscxswc, 1);  // the host has been shown
        clearHost();
    }
    // Paints the host window white, so presented areas stand out.
    void clearHost() {
        const Hdc dc = GetDC(window);
        const Hbrush white = CreateSolidBrush(ColorRef(0xFFFFFF));
        const Rect all{0, 0, 400, 300};
        FillRect(dc, &all, white);
        DeleteObject(white);
        ReleaseDC(window, dc);
    }
    std::uint32_t shown(int x, int y) {
        const Surface* s = GetWindowSurface(window);
        return s ? s->at(x, y) : 0;
    }
};

TEST_F(ElementBuffer, BufferHasTheElementsSizeAndIsKeptClearedWhileItStays) {
    FillElement e;
    ASSERT_EQ(e.create(window, 0, {10, 20, 60, 45}), 1);
    const Hdc own = e.createBuffer();
    ASSERT_NE(GetDCSurface(own), nullptr);
    EXPECT_EQ(GetDCSurface(own)->width, 50);
    EXPECT_EQ(GetDCSurface(own)->height, 25);
    DeleteDC(own);
    e.paint(9);
    const Hdc first = rec(1).bufferDc;
    ASSERT_EQ(GetDCSurface(first)->at(5, 5), kRed);
    ExcludeClipRect(first, 0, 0, 50, 25);
    // The next paint starts from transparent pixels and no clip, in the same picture.
    const Hdc second = e.beginPaint();
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetDCSurface(second)->at(5, 5), 0u);
    std::vector<Rect> clip;
    EXPECT_FALSE(GetDCClipRects(second, clip));
    // Another size takes a new picture.
    e.move({}, {}, 80, 30);
    const Hdc third = e.beginPaint();
    EXPECT_EQ(rec(1).bufferDc, third);
    EXPECT_EQ(GetDCSurface(third)->width, 80);
}

// Nothing of a top-level host is in view before its first paint after the show: what its
// elements change until then (shown, re-coloured) is drawn once, by that paint. A snapshot
// of an element's own paint is still drawn when asked for.
TEST_F(ElementBuffer, ElementsOfAHostNotYetShownDrawOnlyAtItsFirstPaint) {
    HostWindow hidden;
    const Hwnd w = createHiddenHost(hidden, {600, 100, 800, 250});
    ASSERT_TRUE(w);
    FillElement e;
    ASSERT_EQ(e.create(w, 0, {10, 10, 40, 40}), 1);
    FillElement hiddenAtShow;
    ASSERT_EQ(hiddenAtShow.create(w, 0, {50, 10, 80, 40}), 2);
    EXPECT_EQ(e.paints, 0);
    ShowWindow(w, SW_SHOW);  // the first paint is posted, not yet run
    ASSERT_TRUE(hidden.elementsWaitForFirstShow());
    e.colour = kBlue;
    e.redraw();
    e.visible(0);
    e.visible(1);
    hiddenAtShow.visible(0);
    EXPECT_EQ(e.drawn, 0) << "nothing drawn before the first paint";
    EXPECT_FALSE(e.snapshot(nullptr, {}, {}, 1).empty()) << "a snapshot of its own paint is drawn";
    pump();
    EXPECT_FALSE(hidden.elementsWaitForFirstShow());
    EXPECT_EQ(e.drawn, 2) << "the snapshot and the first paint";
    EXPECT_EQ(hiddenAtShow.drawn, 0);
    EXPECT_EQ(GetWindowSurface(w)->at(20, 20), kBlue);
    EXPECT_NE(GetWindowSurface(w)->at(60, 20), kRed);
    // From the first paint on an element draws at once, and a new one at its creation.
    e.colour = kRed;
    e.redraw();
    EXPECT_EQ(e.drawn, 3);
    EXPECT_EQ(GetWindowSurface(w)->at(20, 20), kRed);
    FillElement later;
    ASSERT_EQ(later.create(w, 0, {90, 10, 120, 40}), 3);
    EXPECT_EQ(later.drawn, 1);
    DestroyWindow(w);
}

TEST_F(ElementBuffer, PaintingAndPresentingShowsTheElementOnItsHost) {
    FillElement e;
    ASSERT_EQ(e.create(window, 0, {10, 20, 60, 45}), 1);
    e.paint(9);
    EXPECT_EQ(shown(10, 20), kRed);
    EXPECT_EQ(shown(59, 44), kRed);
    EXPECT_EQ(shown(60, 44), 0xFFFFFFFFu);
    EXPECT_EQ(GetProp(window, prop::Fc_Gxzy), 0);
}

TEST_F(ElementBuffer, AHiddenElementPaintsNothingAndKeepsNoBuffer) {
    FillElement e;
    ASSERT_EQ(e.create(window, 0, {10, 20, 60, 45}), 1);
    e.paint(9);
    ASSERT_EQ(shown(20, 30), kRed);
    e.setVisibleFlag(0);
    EXPECT_FALSE(e.beginPaint(0));
    EXPECT_FALSE(rec(1).bufferDc);
    EXPECT_EQ(shown(20, 30), kRed);  // not refreshed without being asked
    e.colour = kBlue;
    e.paint(9);  // asks for its area to be refreshed: the host shows what lies below
    EXPECT_FALSE(rec(1).bufferDc);
    EXPECT_EQ(shown(20, 30) >> 24, 0u);
}

TEST_F(ElementBuffer, PresentCopiesOnlyTheElementsAreaGrownByItsStateStyle) {
    FillElement left, right;
    ASSERT_EQ(left.create(window, 0, {10, 10, 50, 30}), 1);
    ASSERT_EQ(right.create(window, 0, {50, 10, 90, 30}), 2);
    clearHost();  // creation drew both
    left.paint(9);
    right.colour = kBlue;
    right.paint(0);  // drawn into its buffer, not yet shown
    left.present();
    EXPECT_EQ(shown(50, 15), 0xFFFFFFFFu);
    rec(1).stateStyle.size = 2;
    left.present();
    EXPECT_EQ(shown(53, 15), kBlue);  // 2 x 2 pixels to the right
    EXPECT_EQ(shown(54, 15), 0xFFFFFFFFu);
    EXPECT_EQ(shown(20, 33) >> 24, 0u);  // and down: the host's empty background there
}

// The plain route recomposes the element's area in the host's composed layer, the picture
// a repaint of the window copies: a new look is kept there, and a look that became
// transparent leaves nothing of the old one behind.
TEST_F(ElementBuffer, PresentKeepsTheComposedLayerCurrentOnAPlainHost) {
    FillElement left, right;
    ASSERT_EQ(left.create(window, 0, {10, 10, 50, 30}), 1);
    ASSERT_EQ(right.create(window, 0, {50, 10, 90, 30}), 2);
    host.paint(1, 1);
    const Hdc layer(GetProp(window, prop::Fcsx_gycj));
    ASSERT_TRUE(layer);
    const std::uint32_t empty = GetDCSurface(layer)->at(5, 5);  // the background alone
    left.colour = kBlue;
    left.paint(9);
    right.colour = 0;
    right.paint(9);
    const Surface* composed = GetDCSurface(Hdc(GetProp(window, prop::Fcsx_gycj)));
    ASSERT_NE(composed, nullptr);
    EXPECT_EQ(composed->at(20, 20), kBlue);
    EXPECT_EQ(composed->at(60, 20), empty);
    EXPECT_EQ(shown(20, 20), kBlue);
}

TEST_F(ElementBuffer, APresentAskedForDuringAnotherRunsAfterIt) {
    FillElement a, b;
    ASSERT_EQ(a.create(window, 0, {10, 10, 40, 40}), 1);
    ASSERT_EQ(b.create(window, 0, {100, 10, 140, 40}), 2);
    clearHost();  // creation drew both
    a.paint(0);
    b.paint(0);
    SetProp(window, prop::Fc_Gxzy, 1);  // as while a present draws on this host
    b.present();
    EXPECT_EQ(shown(110, 20), 0xFFFFFFFFu);  // nothing drawn in the middle of the other
    SetProp(window, prop::Fc_Gxzy, 0);
    a.present();
    EXPECT_EQ(shown(20, 20), kRed);
    EXPECT_EQ(shown(110, 20), kRed);  // b's waiting present ran right after a's
    EXPECT_EQ(GetProp(window, prop::Fc_Gxzy), 0);
}

TEST_F(ElementBuffer, NothingIsDrawnBeforeTheHostWasShownOrWithoutAHost) {
    FillElement e;
    ASSERT_EQ(e.create(window, 0, {10, 10, 40, 40}), 1);
    SetProp(window, prop::Fc_Ckscxswc, 0);
    clearHost();  // creation drew it
    e.paint(9);
    EXPECT_EQ(shown(20, 20), 0xFFFFFFFFu);
    FillElement loose;
    EXPECT_FALSE(loose.beginPaint(1));
    loose.present();
    EXPECT_EQ(loose.blendToDc(GetDC(window), 1), 0);
}

TEST_F(ElementBuffer, LayeredHostsAndTheirChildWindowsShowThroughTheLayeredUpdate) {
    HostWindow layered;
    const Hwnd lw = layered.create({300, 300, 500, 400}, "layered");
    SetWindowLong(lw, GWL_EXSTYLE, GetWindowLong(lw, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetProp(lw, prop::FC_Jytm, 1);
    SetProp(lw, prop::Fc_Ckscxswc, 1);
    FillElement e;
    ASSERT_EQ(e.create(lw, 0, {20, 10, 60, 30}), 1);
    e.paint(9);
    const Surface* s = GetWindowSurface(lw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->at(25, 15), kRed);
    EXPECT_EQ(s->at(70, 15) >> 24, 0u);
    // The layered update replaces the whole picture: another element stays in it.
    FillElement other;
    ASSERT_EQ(other.create(lw, 0, {100, 10, 140, 30}), 2);
    other.colour = kBlue;
    other.paint(9);
    e.paint(9);
    EXPECT_EQ(GetWindowSurface(lw)->at(110, 15), kBlue);
    EXPECT_EQ(GetWindowSurface(lw)->at(25, 15), kRed);

    // A child window bound as a child host of the layered host: its element appears in
    // the parent's layered picture at the child's offset.
    HostWindow childHost;
    const Hwnd child = CreateWindowEx(0, kPlainClass, "", WS_CHILD | WS_VISIBLE, 100, 50, 80, 40, lw, 0, Hmodule(), 0);
    ASSERT_EQ(childHost.attach(child), 1);
    SetProp(child, prop::Fc_Cjwzj, 1);
    SetProp(child, prop::Fc_Fjb, lw.raw());
    SetProp(child, prop::Fc_Ckscxswc, 1);
    FillElement inChild;
    ASSERT_EQ(inChild.create(child, 0, {5, 5, 25, 25}), 1);
    inChild.paint(0);
    const Hdc layer = createMemoryDibDc({0, 0, 200, 100});
    GetDCSurface(layer)->fill(0xFF00FF00);
    SetProp(lw, prop::Fcsx_bjcj, layer.raw());
    inChild.present();
    EXPECT_EQ(GetWindowSurface(lw)->at(110, 60), 0xFF00FF00u);  // the parent's area was composed
    DeleteDC(layer);
    DestroyWindow(lw);
}

TEST_F(ElementBuffer, ChildrenAreExcludedFromADrawing) {
    FillElement parent, child, hiddenChild;
    ASSERT_EQ(parent.create(window, 0, {0, 0, 100, 100}), 1);
    ASSERT_EQ(child.create(window, 1, {10, 10, 30, 30}), 2);
    ASSERT_EQ(hiddenChild.create(window, 1, {50, 50, 70, 70}, 0), 3);
    const Hdc dc = createMemoryDibDc({0, 0, 100, 100});
    parent.excludeChildrenFromDc(dc);
    const Hbrush brush = CreateSolidBrush(ColorRef(0x0000FF));
    const Rect all{0, 0, 100, 100};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    const Surface* s = GetDCSurface(dc);
    EXPECT_EQ(s->at(5, 5), kRed);
    EXPECT_EQ(s->at(20, 20), 0u);   // the shown child's area stayed untouched
    EXPECT_EQ(s->at(60, 60), kRed);  // a hidden child is painted over
    DeleteDC(dc);
}

class Animations : public HostScene {
protected:
    void run(std::uint64_t ms) { runFor(clock_, ms); }
    // Starts one animation per key on `e`, each advancing by its step size per tick.
    void animate(FillElement& e, std::map<std::intptr_t, int> stepSizes) {
        ASSERT_EQ(e.create(window, 0, {0, 0, 20, 20}), 1);
        e.stepSize = stepSizes;
        for (const auto& entry : stepSizes) e.startAnimation({entry.first, 0, 0, {}});
    }
};

TEST_F(Animations, TicksEvery45MsUntilTheLastAnimationEnds) {
    FillElement e;
    animate(e, {{1, 120}, {2, 60}});
    ASSERT_NE(e.animationTimer(), 0);
    run(44);
    EXPECT_EQ(e.steps, 0);
    run(1);
    EXPECT_EQ(e.steps, 2);
    run(45);  // key 1 reaches 240, raised to 255: done; key 2 still runs
    ASSERT_EQ(e.animations().size(), 2u);
    EXPECT_EQ(e.animations()[0].done, 1);
    EXPECT_NE(e.animationTimer(), 0);
    run(45 * 2);  // key 2: 180, then 240 -> 255
    EXPECT_TRUE(e.animations().empty());
    EXPECT_EQ(e.animationTimer(), 0);
    const int steps = e.steps;
    run(200);
    EXPECT_EQ(e.steps, steps);  // no tick after the last one ended
}

TEST_F(Animations, CancellingAllPutsEveryAnimationAtItsEndAndStopsTheTimer) {
    FillElement e;
    animate(e, {{1, 10}, {2, 10}});
    run(45);
    const int paintsBefore = e.paints;
    e.cancelAnimation(0, 0);
    EXPECT_TRUE(e.animations().empty());
    EXPECT_EQ(e.animationTimer(), 0);
    const int steps = e.steps;
    run(300);
    EXPECT_EQ(e.steps, steps);
    EXPECT_EQ(e.paints, paintsBefore);

    // One animation by its key: it lands at its end, the other runs on.
    e.startAnimation({1, 0, 0, {}});
    e.startAnimation({2, 0, 0, {}});
    e.cancelAnimation(2, 1);
    EXPECT_EQ(e.animations()[1].progress, 255);
    EXPECT_EQ(e.animations()[1].done, 1);
    EXPECT_EQ(e.animations()[0].done, 0);
    EXPECT_NE(e.animationTimer(), 0);
}

TEST_F(Animations, ADisabledElementStopsEveryAnimationAtItsNextStep) {
    FillElement e;
    animate(e, {{1, 10}});
    e.setDisabledFlag(1);
    run(45);
    EXPECT_TRUE(e.animations().empty());
    EXPECT_EQ(e.animationTimer(), 0);
}

}  // namespace
}  // namespace sonivex::testing
