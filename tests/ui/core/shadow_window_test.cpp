// The shadow window around a skinned host, and the host's attached and child windows.
#include <gtest/gtest.h>

#include <map>

#include "ui/core/Events.h"
#include "ui/core/HostEvents.h"
#include "ui/core/ShadowWindow.h"
#include "ui/core/StateStyle.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostScene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Starts the library on top of the host scene, since that start registers the window class of the
// shadow. TearDown undoes the two in reverse order, while the window system is still there.
class ShadowScene : public HostScene {
protected:
    void SetUp() override {
        HostScene::SetUp();
        initUiLibrary();
    }
    void TearDown() override {
        freeUiLibrary();
        HostScene::TearDown();
    }
    // A glow style of size w on the host, then the skin refresh that makes the shadow.
    Hwnd shadowWithGlow(int w) {
        // With redraw at 0 the style call leaves the refresh to the explicit skin call below,
        // which then makes the shadow.
        setElementStyle(host, {.size = w, .mode = 1, .normalColor = 0xFF2060C0u, .redraw = 0});
        host.skin(nullptr, true);
        // The host window keeps its shadow's handle as a property. Without a shadow the result is
        // empty, so the tests assert it before use.
        return Hwnd(GetProp(window, prop::Yyck_yyWxck));
    }
    // Reads the window's own surface, with x and y counted from its top left corner. A missing
    // surface also answers 0, so a zero proves a hole only together with a non-zero reading
    // elsewhere.
    std::uint32_t alphaAt(Hwnd w, int x, int y) {
        const Surface* s = GetWindowSurface(w);
        return s ? s->at(x, y) >> 24 : 0;
    }
};

TEST_F(ShadowScene, ShadowIsLargerWithAHoleAndLetsClicksThrough) {
    const int w = 8;
    const Hwnd shadow = shadowWithGlow(w);
    ASSERT_TRUE(shadow);
    // The link runs both ways: the host's property names the shadow, and this one names the host.
    // The glow width is stored on the shadow as well.
    EXPECT_EQ(GetProp(shadow, prop::Yyck_yyfck), window.raw());
    EXPECT_EQ(GetProp(shadow, prop::Yyck_yykd), w);
    Rect hostRect, shadowRect;
    GetWindowRect(window, &hostRect);
    GetWindowRect(shadow, &shadowRect);
    // The shadow grows by w on each side, so with w = 8 it is 16 px wider and 16 px higher than
    // the host.
    EXPECT_EQ(shadowRect, (Rect{hostRect.left - w, hostRect.top - w, hostRect.right + w, hostRect.bottom + w}));
    EXPECT_TRUE(GetWindowLong(shadow, GWL_EXSTYLE) & WS_EX_TRANSPARENT);

    // The glow lies in the border; the host's area is left empty.
    EXPECT_GT(alphaAt(shadow, w / 2, shadowRect.height() / 2), 0u);
    // The host's origin lies at (w, w) in the shadow's coordinates, so this is the host's centre
    // and the next check is its pixel (1, 1), close to the corner.
    EXPECT_EQ(alphaAt(shadow, w + hostRect.width() / 2, w + hostRect.height() / 2), 0u);
    EXPECT_EQ(alphaAt(shadow, w + 1, w + 1), 0u);

    // A click on the shadow's border reaches whatever lies below, never the shadow.
    const Point border{shadowRect.left + 2, shadowRect.top + shadowRect.height() / 2};
    EXPECT_NE(WindowFromPoint(border), shadow);
}

TEST_F(ShadowScene, ShadowFollowsMovesAndVisibility) {
    const int w = 5;
    const Hwnd shadow = shadowWithGlow(w);
    ASSERT_TRUE(shadow);
    MoveWindow(window, 40, 60, 300, 200, 1);
    Rect shadowRect;
    GetWindowRect(shadow, &shadowRect);
    // The host now spans 40 to 340 and 60 to 260, so with w = 5 the shadow spans 35 to 345 and 55
    // to 265.
    EXPECT_EQ(shadowRect, (Rect{40 - w, 60 - w, 340 + w, 260 + w}));
    ShowWindow(window, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shadow));
    ShowWindow(window, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(shadow));
    // The host object's own visibility call is a second route besides ShowWindow, and the shadow
    // has to follow both.
    host.visible(0);
    EXPECT_FALSE(IsWindowVisible(shadow));
    host.visible(1);
    EXPECT_TRUE(IsWindowVisible(shadow));
}

TEST_F(ShadowScene, OneShadowPerHostAndWidthZeroCoversTheHost) {
    const Hwnd shadow = shadowWithGlow(0 + 1);
    ASSERT_TRUE(shadow);
    StateSkin skin;
    host.skin(&skin);
    // Asking again for a host that has a shadow answers the existing handle instead of making a
    // second window.
    EXPECT_EQ(createShadowWindow(window, skin, true), shadow);
    // The sync reads the width from this property each time, so a changed value takes effect
    // without making the shadow anew.
    SetProp(shadow, prop::Yyck_yykd, 0);
    syncShadowWindow(window, 0, 0);
    Rect hostRect, shadowRect;
    GetWindowRect(window, &hostRect);
    GetWindowRect(shadow, &shadowRect);
    EXPECT_EQ(shadowRect, hostRect);
    // A skin that is not set makes no shadow.
    HostWindow bare;
    const Hwnd other = bare.create({0, 0, 50, 50});
    EXPECT_FALSE(createShadowWindow(other, StateSkin(), true));
    DestroyWindow(other);
}

TEST_F(ShadowScene, DestroyedShadowForgetsItsHostAndSkin) {
    const Hwnd shadow = shadowWithGlow(4);
    ASSERT_TRUE(shadow);
    ASSERT_NE(GetProp(shadow, prop::Yyck_txbkzz), 0);
    // Both start at -1, so a 0 afterwards shows that WM_DESTROY was seen and the property was
    // cleared, not that the probe never ran.
    std::intptr_t skinAfter = -1, hostAfter = -1;
    // Read the properties from inside the class's own WM_DESTROY handling.
    const WNDPROC probe = MakeWndProc([&](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
        // The class's procedure has to run first: the properties are read after its cleanup but
        // while the window can still be asked.
        const LRESULT r = shadowWindowProc(h, m, wp, lp);
        if (m == WM_DESTROY) skinAfter = GetProp(h, prop::Yyck_txbkzz), hostAfter = GetProp(h, prop::Yyck_yyfck);
        return r;
    });
    SetWindowLong(shadow, GWL_WNDPROC, probe);
    DestroyWindow(shadow);
    EXPECT_EQ(skinAfter, 0);
    EXPECT_EQ(hostAfter, 0);
    // The window sends its messages through the probe until it is gone, so the probe is released
    // only after DestroyWindow.
    ReleaseCallable(probe);
}

class AttachedWindows : public HostScene {
protected:
    // Enters the window straight into the host's record. The offsets count from the host's top
    // left corner and may be negative; the window's size is left alone when the host moves.
    Hwnd attach(Rect r, int offsetX, int offsetY, bool visible) {
        const Hwnd w = plainWindow(r, WS_POPUP | (visible ? WS_VISIBLE : 0));
        hostRec().attachedWindows.push_back({w, 0, offsetX, offsetY});
        return w;
    }
};

TEST_F(AttachedWindows, FollowTheirFrameHostsVisibilityAndMoves) {
    const Hwnd shown = attach({0, 0, 30, 20}, 10, -25, true);
    const Hwnd hidden = attach({0, 0, 40, 40}, 400, 0, false);
    ShowWindow(window, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));
    ShowWindow(window, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(shown));
    // Showing the host also shows a window that was hidden when it was attached; its earlier state
    // is not kept.
    EXPECT_TRUE(IsWindowVisible(hidden));

    MoveWindow(window, 200, 150, 400, 300, 1);
    Rect r;
    GetWindowRect(shown, &r);
    // The host's corner (200, 150) plus the offset (10, -25) gives (210, 125), and the 30 x 20
    // size stays.
    EXPECT_EQ(r, (Rect{210, 125, 240, 145}));
    GetWindowRect(hidden, &r);
    EXPECT_EQ(r, (Rect{600, 150, 640, 190}));

    // A show message with a non-zero flag on a visible host hides nothing.
    moveAttachedWindows(window, 1, 1, 1);
    EXPECT_TRUE(IsWindowVisible(shown));
    // A destroyed attached window is skipped.
    DestroyWindow(hidden);
    // The destroyed window's entry is still in the list here, and the walk must get past it and
    // still hide the other one.
    ShowWindow(window, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shown));
}

TEST_F(AttachedWindows, OnlyAFrameHostMovesThem) {
    const Hwnd shown = attach({5, 5, 35, 25}, 10, 10, true);
    // Clearing this property makes the host no frame host, after which neither its moves nor its
    // hiding reach the attached windows.
    SetProp(window, prop::CK_Fcck, 0);
    MoveWindow(window, 300, 300, 400, 300, 1);
    Rect r;
    GetWindowRect(shown, &r);
    EXPECT_EQ(r, (Rect{5, 5, 35, 25}));
    ShowWindow(window, SW_HIDE);
    EXPECT_TRUE(IsWindowVisible(shown));
}

TEST_F(AttachedWindows, ChildHostsHearRedrawsAndChildrenRepaint) {
    // Keyed by raw handle. Looking up a window that heard nothing creates an empty list, which the
    // empty checks below rely on.
    std::map<std::intptr_t, std::vector<UINT>> heard;
    WNDCLASSEX wc;
    wc.lpszClassName = "SxRecordingChild";
    wc.lpfnWndProc = MakeWndProc([&](Hwnd h, UINT m, WPARAM wp, LPARAM lp) {
        // Only these two messages are noted, so those sent while the windows are created do not
        // disturb the exact comparisons.
        if (m == MSG_HOST_REDRAW || m == WM_NCACTIVATE) heard[h.raw()].push_back(m);
        return DefWindowProc(h, m, wp, lp);
    });
    ASSERT_NE(RegisterClassEx(wc), 0u);
    auto child = [&](Hwnd parent, bool childHost) {
        const Hwnd c = CreateWindowEx(0, "SxRecordingChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent, 0,
                                      Hmodule(), 0);
        // This property marks a child as a host of its own, and it decides which of the two calls
        // below reaches the window.
        if (childHost) SetProp(c, prop::Fc_Cjwzj, 1);
        return c;
    };
    const Hwnd bound = child(window, true);
    const Hwnd nested = child(bound, true);
    const Hwnd plain = child(window, false);
    // The broadcast goes down through marked children, so nested, a child of bound, hears it too.
    // Each hears it exactly once and the unmarked child not at all.
    broadcastToAttachedChildren(window);
    EXPECT_EQ(heard[bound.raw()], std::vector<UINT>{MSG_HOST_REDRAW});
    EXPECT_EQ(heard[nested.raw()], std::vector<UINT>{MSG_HOST_REDRAW});
    EXPECT_TRUE(heard[plain.raw()].empty());
    heard.clear();
    // Here the roles are reversed: the unmarked child gets WM_NCACTIVATE and the marked one gets
    // nothing.
    invalidateAttachedChildren(window, true);
    EXPECT_TRUE(heard[bound.raw()].empty());
    EXPECT_EQ(heard[plain.raw()], std::vector<UINT>{WM_NCACTIVATE});

    hostRec().cursorElement = 3;
    clearCursorElement(window);
    EXPECT_EQ(hostRec().cursorElement, 0);
    clearCursorElement(plain);  // no host: nothing happens
}

}  // namespace
}  // namespace sonivex::testing
