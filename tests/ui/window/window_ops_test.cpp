// Window operations of a host: moving it (minimums, attached windows and their offsets),
// the caption handlers, per-pixel alpha on and off, closing at once, the object variables
// that stand for hosts, and the activation a popup menu gives back.
#include <gtest/gtest.h>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;

using Args = std::vector<std::intptr_t>;

// Creates hosts on the headless back end, calls one window operation at a time and compares what
// the window system, the host object and the recording routines report afterwards. The usual path
// runs from at(), which fills in the geometry, through make(), which creates the window and pumps
// its messages, to the call under test. Handlers are set after make(), so the messages of creation
// do not count as results. Operations that finish through posted messages need another pump()
// before their outcome is read.
class WindowOps : public testing::HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        initUiLibrary();  // the caption buttons' pictures
    }
    // The desktop is torn down while the library is still initialised. The host member outlives
    // both steps, since gtest destroys the fixture object only after TearDown.
    void TearDown() override {
        HostDesktop::TearDown();
        freeUiLibrary();
    }
    // Takes the arguments by value, so filling in a background colour leaves the caller's copy
    // alone. The handle comes back unchecked, and the tests assert it themselves where they depend
    // on it.
    Hwnd make(HostWindow& h, HostCreateArgs args) {
        if (!args.backgroundColor) args.backgroundColor = 0x303030;
        const Hwnd made = h.create(args);
        pump();
        return made;
    }
    static HostCreateArgs at(int x, int y, int width, int height) {
        HostCreateArgs args;
        args.x = x, args.y = y, args.width = width, args.height = height;
        return args;
    }
    // Screen coordinates with exclusive right and bottom edges: a 300 x 200 window at (100, 100)
    // gives {100, 100, 400, 300}.
    static Rect rectOf(Hwnd w) {
        Rect r;
        GetWindowRect(w, &r);
        return r;
    }

    HostWindow host;
};

// ---- Move -----------------------------------------------------------------------------------

struct MoveCase {
    const char* name;
    // An empty optional leaves that part of the geometry to the window's present value.
    std::optional<int> x, y, width, height;
    // Edges rather than a size, so the expected width is right minus left.
    Rect expected;
};

class Moves : public WindowOps, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, KeepWhatIsNotGivenAndHoldTheMinimums) {
    const MoveCase& c = GetParam();
    const Hwnd w = make(host, at(100, 100, 300, 200));
    ASSERT_TRUE(w);
    // The window is already 300 wide here, so the limit shows its effect only in the move that
    // follows.
    host.setSizeLimits(120);
    EXPECT_EQ(host.move(c.x, c.y, c.width, c.height), 1);
    EXPECT_EQ(rectOf(w), c.expected);
    // The host's own idea of its place and the width of its layers must agree with the window
    // system, or later painting would use stale geometry.
    EXPECT_EQ(host.getLocalRect(), c.expected);
    EXPECT_EQ(host.layerWidth(), c.expected.width());
}

// Each row starts from 100, 100, 300 x 200. A width of 80 is raised to the limit of 120, so right
// is 100 + 120 = 220; a height of 20 becomes 30, so bottom is 130. A move to (50, 60) alone keeps
// the size and ends at 350, 260.
const MoveCase kMoveCases[] = {
    {"NothingGivenKeepsAll", {}, {}, {}, {}, {100, 100, 400, 300}},
    {"OnlyThePositionKeepsTheSize", 50, 60, {}, {}, {50, 60, 350, 260}},
    {"AHeightOf20Becomes30", {}, {}, {}, 20, {100, 100, 400, 130}},
    {"AWidthBelowTheMinimumTakesIt", {}, {}, 80, {}, {100, 100, 220, 300}},
    {"EverythingGiven", 10, 20, 200, 150, {10, 20, 210, 170}},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, Moves, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowOps, AMoveRaisesTheMovedAndResizedEvents) {
    const Hwnd w = make(host, at(100, 100, 300, 200));
    // The first number is the routine's answer, the second how many arguments it records.
    RecordingRoutine moved(1, 3), resized(1, 3);
    host.setMovedHandler(moved.handle);
    host.setResizedHandler(resized.handle);
    host.move(40, 50, 320, 210);
    ASSERT_FALSE(moved.calls.empty());
    // Only the last call is compared, so intermediate notifications are allowed as long as the
    // final one carries the new position.
    EXPECT_EQ(moved.calls.back(), (Args{w.raw(), 40, 50}));
    ASSERT_FALSE(resized.calls.empty());
    EXPECT_EQ(resized.calls.back(), (Args{w.raw(), 320, 210}));
}

TEST_F(WindowOps, AHostWithoutAWindowDoesNotMove) {
    EXPECT_EQ(host.move(10, 10, 100, 100), 0);
    EXPECT_EQ(host.getLocalRect(), Rect{});
}

TEST_F(WindowOps, AnAttachedWindowMovesByOffsetsFromItsOwnerAndFollowsIt) {
    HostWindow owner;
    const Hwnd ownerWindow = make(owner, at(200, 150, 400, 300));
    ASSERT_TRUE(ownerWindow);
    HostCreateArgs args = at(5, 5, 100, 80);
    args.owner = ownerWindow;
    args.followsOwner = 1;
    const Hwnd w = make(host, args);
    ASSERT_TRUE(w);
    ASSERT_GT(host.ownerEntryIndex(), 0);
    // The host's entry index counts from 1, hence the subtraction; the assertion above keeps 0
    // from wrapping round. Being a reference, the entry shows the offsets that the move below
    // writes.
    const AttachedWindow& entry =
        hostTable().recordOfWindow(ownerWindow)->attachedWindows[static_cast<std::size_t>(host.ownerEntryIndex() - 1)];

    // With the owner at (200, 150), offsets (10, 20) land on (210, 170), and the 100 x 80 size
    // gives the far corner (310, 250).
    EXPECT_EQ(host.move(10, 20), 1);
    EXPECT_EQ(rectOf(w), (Rect{210, 170, 310, 250}));
    EXPECT_EQ(entry.offsetX, 10);
    EXPECT_EQ(entry.offsetY, 20);
    // The owner takes its attached window along, at the recorded offsets.
    owner.move(300, 250);
    EXPECT_EQ(rectOf(w), (Rect{310, 270, 410, 350}));
}

// ---- Handlers -------------------------------------------------------------------------------

// Caption items named by number, as the caption toolbar names them by tip text.
class NamedItemsHost final : public HostWindow {
protected:
    // Items count from 1, so slot 0 is a filler; a number outside 1 to 5 gets an empty name
    // instead of reading past the array.
    std::string captionItemName(int item) override {
        static const char* const kNames[] = {"", "菜单", "换肤", "最小化", "最大化", "关闭"};
        return item >= 1 && item <= 5 ? kNames[item] : "";
    }
};

TEST_F(WindowOps, CaptionHandlersAreStoredInOrderAndOmittedOnesRemoved) {
    NamedItemsHost named;
    const Hwnd w = make(named, at(100, 100, 300, 200));
    ASSERT_TRUE(w);
    // Routines that answer 1 take the click, so no window command runs.
    RecordingRoutine menu(1, 1), skin(1, 1), minimize(1, 1), maximize(1, 2), close(1, 1), close2(1, 1);
    named.setCaptionHandlers(menu.handle, skin.handle, minimize.handle, maximize.handle, close.handle);
    for (int item = 1; item <= 5; ++item) named.runCaptionCommand(w, 0, item);
    // One call apiece shows that no handler was stored under another item's name.
    for (const RecordingRoutine* r : {&menu, &skin, &minimize, &maximize, &close}) EXPECT_EQ(r->calls.size(), 1u);

    // A zero takes the earlier handler away rather than keeping it, so the counts for items 1 and
    // 2 must stay at 1.
    named.setCaptionHandlers(0, 0, 0, 0, close2.handle);
    named.runCaptionCommand(w, 0, 1);
    named.runCaptionCommand(w, 0, 2);
    named.runCaptionCommand(w, 0, 5);
    EXPECT_EQ(menu.calls.size(), 1u);
    EXPECT_EQ(skin.calls.size(), 1u);
    EXPECT_EQ(close2.calls, (std::vector<Args>{{w.raw()}}));
    // Without its routine the minimise button minimises.
    named.runCaptionCommand(w, 0, 3);
    EXPECT_EQ(minimize.calls.size(), 1u);
    EXPECT_TRUE(IsIconic(w));
}

// ---- Per-pixel alpha ------------------------------------------------------------------------

TEST_F(WindowOps, SetLayeredSwitchesTheStyleThePropertyAndTheRegion) {
    HostCreateArgs args = at(100, 100, 300, 200);
    args.frameBorder = 1;
    args.roundCorners = 1;
    args.captionButtons = 1 | 2 | 4;  // 98 pixels of buttons
    const Hwnd w = make(host, args);
    ASSERT_TRUE(w);
    // A layered window has no round region (its corners are see-through pixels instead).
    ASSERT_EQ(WindowFromPoint({110, 110}), w);

    host.setLayered(0);
    EXPECT_EQ(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(GetProp(w, prop::FC_Jytm), 0);
    EXPECT_EQ(host.isLayered(), 0);
    EXPECT_NE(WindowFromPoint({100, 100}), w);  // the corner is cut now
    EXPECT_EQ(WindowFromPoint({250, 200}), w);

    // Taken before the switch, so that only a redraw caused by turning the layers back on can
    // raise the count.
    const int presented = headless::presentCount(w);
    host.setLayered(1);
    EXPECT_NE(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(GetProp(w, prop::FC_Jytm), 1);
    EXPECT_EQ(host.isLayered(), 1);
    EXPECT_GT(headless::presentCount(w), presented);  // redrawn through the layers
    // The buttons sit where the placement puts them: W - 98 - b + 2, b - 2 with b = 2.
    const Rect buttons = host.getCaptionButtonsRect();
    // For W = 300 this is 300 - 98 - 2 + 2 = 202.
    EXPECT_EQ(buttons.left, 300 - 98);
    EXPECT_EQ(buttons.top, 0);
}

// ---- Closing at once ------------------------------------------------------------------------

TEST_F(WindowOps, CloseNowLetsTheCloseThroughWhereTheSystemsIsSwallowed) {
    HostCreateArgs args = at(100, 100, 300, 200);
    const Hwnd w = make(host, args);
    ASSERT_TRUE(w);
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4 and the system menu
    pump();
    ASSERT_TRUE(IsWindow(w));
    host.closeNow();
    // Read before the pump: closeNow() marks the host at once, whereas the window is checked only
    // after its messages have run.
    EXPECT_EQ(host.isClosing(), 1);
    pump();
    EXPECT_FALSE(IsWindow(w));
    // With no window to close, the call must leave the closing mark unset.
    HostWindow never;
    never.closeNow();
    EXPECT_EQ(never.isClosing(), 0);
}

TEST_F(WindowOps, AfterCloseNowTheWindowTakesNoMoreDroppedFiles) {
    HostCreateArgs args = at(100, 100, 300, 200);
    args.acceptFiles = 1;
    const Hwnd w = make(host, args);
    ASSERT_TRUE(w);
    RecordingRoutine dropped(0, 4), refuse(0, 1);
    host.setDropFilesHandler(dropped.handle);
    host.setClosingHandler(refuse.handle);  // the window stays: its closing handler says no
    headless::dropFiles({200, 200}, {"/tmp/a.wav"});
    pump();
    // Proves that a drop at this point reaches the handler, without which the unchanged count at
    // the end would mean nothing.
    ASSERT_EQ(dropped.calls.size(), 1u);
    host.closeNow();
    pump();
    // The window must still be there, so that the missing second call comes from closeNow() and
    // not from a vanished target.
    ASSERT_TRUE(IsWindow(w));
    headless::dropFiles({200, 200}, {"/tmp/b.wav"});
    pump();
    EXPECT_EQ(dropped.calls.size(), 1u);
}

// ---- Object variables -----------------------------------------------------------------------

TEST_F(WindowOps, HostVariablesFollowOnlyLiveHosts) {
    const Hwnd w = make(host, at(100, 100, 300, 200));
    HostWindow other;
    const Hwnd otherWindow = make(other, at(500, 100, 200, 200));
    ASSERT_TRUE(w && otherWindow);
    const auto otherIndex = static_cast<std::intptr_t>(GetProp(otherWindow, prop::Fc_lbID));
    int notAHost = 7;

    struct Case {
        const char* name;
        Hwnd window;
        // Carries either a record index or the address of a host object; referToHost() has to tell
        // them apart.
        std::intptr_t n;
        HostWindow* expected;  // nullptr: refused, the variable unchanged
    };
    const Case cases[] = {
        {"TheWindowsHostFirst", w, otherIndex, &host},
        {"ARecordIndex", Hwnd(), otherIndex, &other},
        {"ALiveHostObject", Hwnd(), reinterpret_cast<std::intptr_t>(&other), &other},
        {"ZeroIsRefused", Hwnd(), 0, nullptr},
        {"MinusOneIsRefused", Hwnd(), -1, nullptr},
        {"AnIndexPastTheTable", Hwnd(), 99, nullptr},
        {"AnAddressOfSomethingElse", Hwnd(), reinterpret_cast<std::intptr_t>(&notAHost), nullptr},
    };
    for (const Case& c : cases) {
        // Starting from null makes a refusal visible as a variable that is still null.
        HostWindow* variable = nullptr;
        HostWindow* before = referToHost(variable, c.window, c.n);
        EXPECT_EQ(before, nullptr) << c.name;
        EXPECT_EQ(variable, c.expected) << c.name;
    }
    // The answer is the object held before.
    HostWindow* variable = &other;
    // Each call returns the old object and stores the new one: other gives way to host here, and
    // host to other two lines on. A plain window has no host, so it returns null and the variable
    // keeps other.
    EXPECT_EQ(referToHost(variable, w, 0), &other);
    EXPECT_EQ(variable, &host);
    EXPECT_EQ(referToWindowHost(variable, otherWindow), &host);
    EXPECT_EQ(variable, &other);
    EXPECT_EQ(referToWindowHost(variable, plainWindow({0, 0, 5, 5})), nullptr);
    EXPECT_EQ(variable, &other);
    EXPECT_EQ(setObjectChecked(variable, nullptr), 0);
    EXPECT_EQ(setObjectChecked(variable, &host), 1);
    EXPECT_EQ(variable, &host);
    // A destroyed host's record no longer stands for it.
    DestroyWindow(otherWindow);
    HostWindow* after = nullptr;
    // The C++ object still exists at this address, but with its window destroyed the address alone
    // is no longer accepted.
    EXPECT_EQ(referToHost(after, Hwnd(), reinterpret_cast<std::intptr_t>(&other)), nullptr);
    EXPECT_EQ(after, nullptr);
}

// ---- Activation after a popup menu ----------------------------------------------------------

TEST_F(WindowOps, AMouseActivationAfterAPopupMenuGivesTheActivationBack) {
    const Hwnd w = make(host, at(100, 100, 300, 200));
    const Hwnd menuOwner = plainWindow({500, 100, 700, 300});
    SetActiveWindow(w);
    // Without the flag the activation is left to the system.
    SendMessage(w, WM_MOUSEACTIVATE, static_cast<WPARAM>(menuOwner.raw()), 0);
    EXPECT_EQ(GetActiveWindow(), w);
    // The flag works once: the next mouse activation hands activation to the window named in
    // wParam and clears it.
    uiLibrary().popupMenuShown = 1;
    SendMessage(w, WM_MOUSEACTIVATE, static_cast<WPARAM>(menuOwner.raw()), 0);
    EXPECT_EQ(GetActiveWindow(), menuOwner);
    EXPECT_EQ(uiLibrary().popupMenuShown, 0);
}

}  // namespace
}  // namespace sonivex
