/*
 * Checks the life of a host window from binding to destruction, mostly by calling the host and
 * then reading the result back elsewhere: in window properties, in the host table's record or from
 * the window system. Creating the host gives its window a record index, which is kept as a window
 * property and leads to the host object, the window procedure and the elements. Elements are
 * numbered from 1 within their host, and focus and hover are kept by the host and asked for by the
 * elements. Closing the window ends the elements first-hand through their destroy routines and
 * frees the record, which the next host then takes over.
 */
#include "ui/window/HostWindow.h"

#include <gtest/gtest.h>

#include "platform/win/win.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/DrawHook.h"
#include "ui/support/HostScene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;
using testing::TestElement;

class HostWindowTest : public testing::HostScene {};

TEST_F(HostWindowTest, BindingMarksTheWindowAndPutsTheHostProcedureFirst) {
    const int index = static_cast<int>(GetProp(window, prop::Fc_lbID));
    // Indexes of bound hosts start at 1, which lets a reading of 0 mean that the window is no
    // host.
    ASSERT_GE(index, 1);
    EXPECT_EQ(hostTable().record(index)->hostObject, &host);
    EXPECT_EQ(drawHookRegistry().hostIndexOfWindow(window), index);
    EXPECT_EQ(GetProp(window, prop::CK_Fcck), 1);
    EXPECT_NE(GetProp(window, prop::Fc_hProc), 0);
    EXPECT_EQ(GetWindowLong(window, GWL_WNDPROC), hostTable().record(index)->hostProcThunk);
    EXPECT_EQ(host.tagText(), "0");
    EXPECT_EQ(host.isHost(), 1);
    EXPECT_EQ(host.getIndex(), 0);
    // A window that was never a host reads 0 and names no record.
    const Hwnd plain = plainWindow({0, 0, 10, 10});
    EXPECT_EQ(GetProp(plain, prop::Fc_lbID), 0);
    EXPECT_EQ(drawHookRegistry().hostIndexOfWindow(plain), 0);
    EXPECT_EQ(hostBrushMode(plain, 2), -1);
}

TEST_F(HostWindowTest, SizesAreHeldToTheMinimums) {
    host.setMinimumWidth(120);
    // The setter answers with the size actually applied: 50 is raised to the minimum of 120. No
    // minimum height is set here, yet 10 becomes 30, so a lower limit of 30 holds without one.
    EXPECT_EQ(host.width(50), 120);
    EXPECT_EQ(host.width(), 120);
    EXPECT_EQ(host.height(10), 30);
    EXPECT_EQ(host.height(), 30);
    EXPECT_EQ(host.height(200), 200);
    host.left(15);
    Rect r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 15);
}

TEST_F(HostWindowTest, ASetSkinAsksForARefreshOnlyFromTheSecondCallOn) {
    HostWindow fresh;
    ASSERT_TRUE(fresh.create({0, 0, 200, 100}));  // binding is the first call
    StateSkin skin;
    ASSERT_EQ(skin.setColorMode(Argb(0xFF336699)), 1);
    CommonProperties values;
    values.skinEnabled = 1;
    values.skin = &skin;
    fresh.setCommonProperties(values);
    EXPECT_EQ(fresh.skinRefreshes(), 1);
    CommonProperties none;
    fresh.setCommonProperties(none);
    // Properties without a skin count as a call too, so the refresh does not depend on there being
    // a skin to show.
    EXPECT_EQ(fresh.skinRefreshes(), 2);
}

TEST_F(HostWindowTest, DisablingShowsThroughTheSkinStateOnlyWithAStateStyle) {
    EXPECT_EQ(host.disabled(1), 1);
    EXPECT_FALSE(IsWindowEnabled(window));
    // The window is disabled by now, but without a state style the skin state is left alone.
    EXPECT_NE(GetProp(window, prop::CK_yyzt), WINDOW_STATE_DISABLED);
    hostRec().stateStyle.size = 2;
    hostRec().stateStyle.normalColor = 0xFF00FF00;
    // The host is already disabled. The repeated call still writes the state, now that the record
    // has a style.
    host.disabled(1);
    EXPECT_EQ(GetProp(window, prop::CK_yyzt), WINDOW_STATE_DISABLED);
    host.disabled(0);
    EXPECT_EQ(GetProp(window, prop::CK_yyzt), WINDOW_STATE_ACTIVE);
    EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(HostWindowTest, AProgramHiddenChildHostIsMarked) {
    // Child mode is switched on before hiding, since the mark being tested is the one for a child
    // host.
    host.setChildMode(1);
    host.visible(0);
    EXPECT_EQ(GetProp(window, prop::Fc_Ckmqyc), 1);
    EXPECT_EQ(host.visible(), 0);
    host.visible(1);
    EXPECT_EQ(GetProp(window, prop::Fc_Ckmqyc), 0);
    EXPECT_EQ(host.visible(), 1);
}

TEST_F(HostWindowTest, DestroyingTheWindowTearsDownEveryElementAndFreesTheRecord) {
    TestElement parent, child, other;
    ASSERT_EQ(parent.create(window, 0, {0, 0, 100, 100}), 1);
    ASSERT_EQ(child.create(window, 1, {0, 0, 10, 10}), 2);
    ASSERT_EQ(other.create(window, 0, {200, 0, 220, 20}), 3);
    RecordingRoutine onDestroy(0, 2);
    for (TestElement* e : {&parent, &child, &other}) e->setDestroyHandler(onDestroy.handle);
    RecordingRoutine hostDestroyed(0, 1);
    host.setDestroyHandler(hostDestroyed.handle);
    // Read before the close, because afterwards the window no longer exists to be looked up.
    const int index = hostTable().indexOfWindow(window);
    // The host's destroy routine belongs to a close that goes on; the close destroys.
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(onDestroy.calls.size(), 3u);  // each once, the child before nothing twice
    ASSERT_EQ(hostDestroyed.calls.size(), 1u);
    EXPECT_EQ(hostDestroyed.calls[0][0], window.raw());
    for (TestElement* e : {&parent, &child, &other}) EXPECT_EQ(e->getIndex(), 0);
    // The record stays reachable by its index after the close and is only marked as free, which is
    // what makes its reuse below possible.
    EXPECT_EQ(hostTable().record(index)->freed, 1);
    EXPECT_EQ(host.getHwnd(), Hwnd());
    // The next host takes the freed record: the same "Fc_lbID" names the new window.
    HostWindow next;
    const Hwnd again = next.create({0, 0, 100, 100});
    ASSERT_TRUE(again);
    EXPECT_EQ(GetProp(again, prop::Fc_lbID), index);
    // The reused record must not carry over the three elements of the host before it.
    EXPECT_EQ(hostTable().record(index)->elementCount(), 0);
}

TEST_F(HostWindowTest, BrushModeOnceSetStays) {
    EXPECT_EQ(hostBrushMode(window, 0), 0);
    EXPECT_EQ(hostBrushMode(window, 2), 2);
    // Passing 0 does not reset the mode. It answers with the mode in force, here the 2 set on the
    // line before.
    EXPECT_EQ(hostBrushMode(window, 0), 2);
    EXPECT_EQ(drawHookRegistry().brushMode(hostTable().indexOfWindow(window)), 2);
}

TEST_F(HostWindowTest, FocusGoesThroughTheHost) {
    TestElement a, b;
    ASSERT_EQ(a.create(window, 0, {0, 0, 10, 10}), 1);
    ASSERT_EQ(b.create(window, 0, {20, 0, 30, 10}), 2);
    RecordingRoutine onFocus(0, 2), onBlur(0, 2);
    a.setKillFocusHandler(onBlur.handle);
    b.setFocusHandler(onFocus.handle);
    EXPECT_EQ(a.setFocus(1), 1);
    EXPECT_EQ(b.setFocus(), 1);
    EXPECT_EQ(host.focusedElement(), 2);
    // Nobody told `a` to give up the focus; its routine ran because the host moved the focus to
    // `b`.
    EXPECT_EQ(onBlur.calls.size(), 1u);
    ASSERT_EQ(onFocus.calls.size(), 1u);
    EXPECT_EQ(onFocus.calls[0], (std::vector<std::intptr_t>{window.raw(), 2}));
    EXPECT_EQ(sendHostEvent(window, MSG_HOST_SET_FOCUS, 7, 0), 0);  // no element 7
    host.setHoverElement(1);
    // Hover is set on the host alone, and each element answers by whether the host names it.
    EXPECT_EQ(a.isHovered(), 1);
    EXPECT_EQ(b.isHovered(), 0);
}

}  // namespace
}  // namespace sonivex
