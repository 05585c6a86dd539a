/*
 * Checks the component base by itself, then the functions around it that deliver events, judge
 * state styles, call routines and bring shadows. The first tests need no window: they drive a bare
 * component through its child list, reset, worker and handler table. The later ones use a fixture
 * with a desktop and the module globals, and work on plain windows. Such a window becomes a host
 * once it has a slot in the host table and that slot's index is stored on it as a window property.
 * Results are read from return values, from the host table and from counters in substitute
 * callbacks.
 */
#include "ui/core/ComponentBase.h"

#include <gtest/gtest.h>

#include "platform/win/Callables.h"
#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/UiDesktop.h"

namespace sonivex {
namespace {

using namespace platform;

// The smallest component: the base's members and operations, nothing of its own.
class PlainComponent final : public ComponentBase {
public:
    // The base is set up by this explicit call, so the component is ready before a test touches
    // it. The using line below opens the handler table, letting tests write slots directly.
    PlainComponent() { initComponentBase(); }
    using ComponentBase::handlers_;
};

TEST(ComponentBase, RemovingAChildThatIsNotListedFailsAndChangesNothing) {
    PlainComponent c;
    c.addChild(4);
    EXPECT_EQ(c.removeChild(9), 0);  // a one-entry list: failure must not look like success
    EXPECT_EQ(c.children(), (std::vector<int>{4}));
    c.addChild(7);
    c.addChild(4);
    EXPECT_EQ(c.removeChild(4), 1);  // the first occurrence goes
    EXPECT_EQ(c.children(), (std::vector<int>{7, 4}));
    // The old contents must vanish: getChildren replaces {1, 2, 3} with {7, 4} and returns the new
    // count, 2.
    std::vector<int> copy{1, 2, 3};
    EXPECT_EQ(c.getChildren(copy), 2);
    EXPECT_EQ(copy, c.children());
}

TEST(ComponentBase, ResetKeepsDestroyHandlerDisabledAndTag) {
    PlainComponent c;
    CommonProperties values;
    values.hostLeft = 5;
    values.hostTop = 6;
    values.localLeft = 1;
    values.localTop = 2;
    values.width = 30;
    values.height = 40;
    values.visible = 1;
    values.disabled = 1;
    c.setCommonProperties(values);
    c.caption(std::string("按钮"));
    c.tagText(std::string("0"));
    // Each slot gets its own number, so the check after the reset can tell a handler that stayed
    // in place from one that ended up under another kind.
    for (int kind = 0; kind < kEventKindCount; ++kind) c.handlers_[static_cast<std::size_t>(kind)] = 100 + kind;
    c.addChild(3);
    c.setMessageHook(77, 1);
    c.resetMembers();
    EXPECT_EQ(c.getHostRect(), (Rect{}));
    EXPECT_EQ(c.getLocalRect(), (Rect{}));
    EXPECT_EQ(c.getVisibleFlag(), 0);
    EXPECT_EQ(c.getCaptionText(), "");
    EXPECT_TRUE(c.children().empty());
    EXPECT_EQ(c.getMessageHook(0), 0);
    for (int kind = 0; kind < kEventKindCount; ++kind) {
        EXPECT_EQ(c.storedHandler(kind), kind == EVENT_DESTROYED ? 100 + kind : 0) << kind;
    }
    EXPECT_EQ(c.getDisabledFlag(), 1);
    EXPECT_EQ(c.tagText(), "0");
}

TEST(ComponentBase, WorkerStartsOnlyWithARoutine) {
    PlainComponent c;
    EXPECT_EQ(c.runWorker(), 0);
    // Asking for an interval without a routine is an error and starts nothing, whereas the call
    // without arguments above just answers 0.
    EXPECT_EQ(c.runWorker(50), -1);
    EXPECT_FALSE(c.worker().running());
    c.setWorkerRoutine(4242);
    // The index comes back as the worker's timerId, so it is set before the start.
    c.setIndex(3);
    EXPECT_EQ(c.runWorker(50, 1), 0);
    ASSERT_TRUE(c.worker().running());
    EXPECT_EQ(c.worker().settings().routine, 4242);
    EXPECT_EQ(c.worker().settings().interval, 50);
    EXPECT_EQ(c.worker().settings().threadMode, 1);
    EXPECT_EQ(c.worker().settings().timerId, 3);
    EXPECT_EQ(c.worker().settings().waitMode, 1);
    // An interval of 0 stops the worker. The answer is 0, the same as for a successful start, so
    // running() has to tell the two apart.
    EXPECT_EQ(c.runWorker(0), 0);
    EXPECT_FALSE(c.worker().running());
}

TEST(ComponentBase, KindsOutsideTheTableHaveNoHandler) {
    PlainComponent c;
    c.handlers_[EVENT_NONE] = 55;  // nothing stores kind 7; even if something did, it is never raised
    // One index below the table, the first one past its end and a distant one: each must answer 0
    // instead of reading outside handlers_.
    for (int kind : {-1, kEventKindCount, 1000}) EXPECT_EQ(c.getEventHandler(kind), 0) << kind;
}

class Events : public testing::UiDesktop {
protected:
    void SetUp() override {
        UiDesktop::SetUp();
        initModuleGlobals();
    }
    // The globals are freed while the desktop still stands, the reverse of the order in SetUp.
    void TearDown() override {
        freeModuleGlobals();
        UiDesktop::TearDown();
    }
};

TEST_F(Events, CodesToWindowsThatAreNoHostsReachNothing) {
    int calls = 0;
    const Hwnd window = plainWindow({0, 0, 100, 100});
    EXPECT_EQ(sendHostEvent(window, 1166, 0, 0), -1);
    EXPECT_EQ(sendElementEvent(1, window, 1166, 0, 0), -1);
    EXPECT_EQ(sendElementEvent(1, Hwnd(987654), 1166, 0, 0), -1);
    // An index beyond the table reads as no host.
    SetProp(window, prop::Fc_lbID, 5);
    EXPECT_EQ(sendHostEvent(window, 1166, 0, 0), -1);
    const int host = hostTable().take(window, nullptr);
    SetProp(window, prop::Fc_lbID, host);
    // The thunk receives four arguments, with the code in a[1] and the value after it in a[2]. The
    // call below therefore returns 1166 + 4 = 1170, which proves both the argument order and that
    // the result is passed back.
    hostTable().record(host)->hostProcThunk =
        buildMethodThunk([&](const std::intptr_t* a) { ++calls; return a[1] + a[2]; }, 4);
    EXPECT_EQ(sendHostEvent(window, 1166, 4, 0), 1170);
    // The window is a host by now, but it has no element 0 or 1. Both calls fail without falling
    // back to the host's thunk, so calls stays at 1.
    EXPECT_EQ(sendElementEvent(0, window, 1166, 0, 0), -1);
    EXPECT_EQ(sendElementEvent(1, window, 1166, 0, 0), -1);
    EXPECT_EQ(calls, 1);
}

TEST_F(Events, StateStyleCountsOnlyWhenInForce) {
    const Hwnd window = plainWindow({0, 0, 100, 100});
    const int host = hostTable().take(window, nullptr);
    HostRecord& record = *hostTable().record(host);
    struct Row {
        const char* name;
        StateStyle style;
        int expected;
    };
    StateStyle glowWithImage;
    glowWithImage.size = 4;
    // Mode 1 needs an image to count: clearing glowImages[0] alone turns the answer from 1 to 0,
    // with size and mode unchanged.
    glowWithImage.mode = 1;
    glowWithImage.glowImages[0] = "png";
    StateStyle glowWithoutImage = glowWithImage;
    glowWithoutImage.glowImages[0].clear();
    StateStyle coloursOnly;
    coloursOnly.size = 2;
    coloursOnly.normalColor = 0xFF00FF00;
    // A size of 0 switches the style off even though a colour is set.
    StateStyle noSize = coloursOnly;
    noSize.size = 0;
    StateStyle nothingSet;
    nothingSet.size = 3;
    for (const Row& row : {Row{"glow with image", glowWithImage, 1}, Row{"glow without image", glowWithoutImage, 0},
                           Row{"colours", coloursOnly, 1}, Row{"no size", noSize, 0},
                           Row{"no mode or colour", nothingSet, 0}}) {
        record.stateStyle = row.style;
        EXPECT_EQ(hasStateStyle(host, 0), row.expected) << row.name;
        EXPECT_EQ(hasStateStyle(host, 7), row.expected) << row.name;  // no element 7: the host's style
    }
    // Index 0 and an index that was never taken both answer 0.
    EXPECT_EQ(hasStateStyle(0, 0), 0);
    EXPECT_EQ(hasStateStyle(host + 1, 0), 0);
}

TEST_F(Events, RoutinesTakeTheArrayInOrder) {
    std::vector<std::intptr_t> seen;
    const std::intptr_t routine = RegisterCallable(
        [&](const std::intptr_t* a, int n) {
            seen.assign(a, a + n);
            return std::intptr_t(-7);
        },
        3);
    EXPECT_EQ(callRoutine(routine, {10, 20, 30}), -7);
    EXPECT_EQ(seen, (std::vector<std::intptr_t>{10, 20, 30}));
    // Routine 0 means none: nothing is called and the answer is 0.
    EXPECT_EQ(callRoutine(0, {1}), 0);
    // The callable holds a reference to the local seen, so it is released before the locals go.
    ReleaseCallable(routine);
}


TEST_F(Events, AComponentOfAWindowThatIsNoHostKeepsItsHookToItself) {
    PlainComponent c;
    c.setHwnd(plainWindow({0, 0, 50, 50}));
    c.setIndex(1);
    EXPECT_EQ(c.setDrawHook(4242, 5, true), 1);
    EXPECT_EQ(c.getDrawHook(0), 4242);
    EXPECT_EQ(c.getDrawHook(1), 1);
    // The hook lives in the component. Storing it must not take a host slot for the plain window.
    EXPECT_EQ(hostTable().count(), 0);
    c.setDrawContext(1, 2, 3, 4);  // no host record to fill: nothing happens
    EXPECT_EQ(hostTable().count(), 0);
}

// The counters are static so that the lambdas put into the seam can reach them without capturing
// anything.
struct ShadowCalls {
    static inline int created = 0;
    static inline int updated = 0;
};

TEST_F(Events, ASkinRefreshBringsTheShadowOfPlainWindowsTaggedZero) {
    ShadowWindowSeam& seam = shadowWindowSeam();
    // The seam is reached by reference and shared, so the original is kept and put back at the
    // end. The loop uses EXPECT, which carries on after a failure, so the restoring line is still
    // reached.
    const ShadowWindowSeam saved = seam;
    seam.create = [](Hwnd, bool shown) { ShadowCalls::created += shown ? 1 : 0; };
    seam.update = [](Hwnd, bool repaint) { ShadowCalls::updated += repaint ? 1 : 0; };
    ShadowCalls::created = ShadowCalls::updated = 0;
    struct Row {
        const char* name;
        DWORD exStyle;
        const char* tag;
        bool refresh;
        int expected;
    };
    // Each row after the first breaks one condition: the window is layered, the tag is not "0", or
    // no refresh is asked for. The shadow is expected only when all three hold.
    for (const Row& row : {Row{"plain", 0, "0", true, 1}, Row{"layered", WS_EX_LAYERED, "0", true, 0},
                           Row{"other tag", 0, "1", true, 0}, Row{"no refresh", 0, "0", false, 0}}) {
        PlainComponent c;
        c.setHwnd(plainWindow({0, 0, 50, 50}, WS_POPUP | WS_VISIBLE, {}, row.exStyle));
        c.tagText(std::string(row.tag));
        // Cleared after the window and tag are set, so only calls made by skin() are counted.
        ShadowCalls::created = ShadowCalls::updated = 0;
        StateSkin copy;
        EXPECT_EQ(c.skin(&copy, row.refresh), 0) << row.name;
        EXPECT_EQ(ShadowCalls::created, row.expected) << row.name;
        EXPECT_EQ(ShadowCalls::updated, row.expected) << row.name;
    }
    seam = saved;
}

}  // namespace
}  // namespace sonivex
