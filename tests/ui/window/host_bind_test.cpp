// Binding existing windows to hosts and detaching them again: styles, caption,
// subclassing, refusals, child hosts, and what a host leaves behind when its window goes.
#include <gtest/gtest.h>

#include "platform/win/win.h"
#include "ui/core/ComponentFonts.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/controls/LabelElement.h"
#include "ui/controls/PictureElement.h"
#include "platform/backend/headless/Headless.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/core/ElementBase.h"
#include "ui/window/HostWindow.h"
#include "ui/window/WindowBinding.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::HostDesktop;

constexpr DWORD kPopup = 0x80000000, kChild = 0x40000000;

class HostBind : public HostDesktop {
protected:
    // A recording window with the given style and text.
    Hwnd form(DWORD style, const std::string& text = "Form", Rect r = {10, 20, 210, 120}) {
        const Hwnd w = recordingWindow(r);
        SetWindowLong(w, GWL_STYLE, style);
        SetWindowText(w, text);
        return w;
    }
    static DWORD styleOf(Hwnd w) { return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)); }
    // The time for a show and its effect, then the desktop's picture of the window has
    // each colour (RGB) at its point; then the window goes.
    struct Spot {
        const char* what;
        int x, y;
        std::uint32_t rgb;
    };
    void expectShownThenDestroy(Hwnd w, std::initializer_list<Spot> spots) {
        for (int ms = 0; ms < 1000; ms += 20) {
            clock_->advance(20);
            pump();
        }
        const Surface* shown = headless::shownPicture(w);
        ASSERT_NE(shown, nullptr);
        for (const Spot& s : spots) EXPECT_EQ(shown->at(s.x, s.y) & 0xFFFFFF, s.rgb) << s.what;
        DestroyWindow(w);
        pump();
    }
};

struct FormStyleCase {
    const char* name;
    DWORD style;
    int layered;
    DWORD after;  // WS_SYSMENU added and WS_CLIPCHILDREN removed in every case
};

class FormStyles : public HostBind, public ::testing::WithParamInterface<FormStyleCase> {};

TEST_P(FormStyles, BindingStripsTheFormFrameOfALayeredHost) {
    const FormStyleCase& c = GetParam();
    const Hwnd w = form(c.style);
    HostWindow host;
    HostCreateArgs args;
    args.layered = c.layered;
    ASSERT_EQ(host.attach(w, args), w);
    EXPECT_EQ(styleOf(w), c.after);
}

const FormStyleCase kFormStyles[] = {
    {"CaptionAndFrame", 0x06CE0000, 1, 0x040A0000},
    {"CaptionAndFrameVisible", 0x16CE0000, 1, 0x040A0000},
    {"DialogFrame", 0x06400000, 1, 0x040A0000},
    {"MaximizeBoxOnly", kPopup | 0x10010000, 1, 0x040A0000},
    {"PlainPopupKeepsItsStyle", kPopup | 0x10000000, 1, kPopup | 0x10080000},
    {"NearMissKeepsItsStyle", 0x06CC0000, 1, 0x04CC0000 | 0x00080000},
    {"NotLayeredKeepsTheFrame", 0x06CE0000, 0, 0x04CE0000},
};

INSTANTIATE_TEST_SUITE_P(Styles, FormStyles, ::testing::ValuesIn(kFormStyles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostBind, DefaultsLayerTheWindowTakeItsTextAndSubclassIt) {
    const Hwnd w = form(kPopup | 0x10000000, "声音面板");
    const WNDPROC own = GetWindowLong(w, GWL_WNDPROC);
    HostWindow host;
    ASSERT_EQ(host.attach(w, {}), w);
    EXPECT_EQ(host.getCaptionText(), "声音面板");
    EXPECT_EQ(host.isLayered(), 1);
    EXPECT_EQ(GetProp(w, prop::FC_Jytm), 1);
    EXPECT_NE(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(host.dragMove(), 1);
    EXPECT_EQ(host.opacity(), 255);
    EXPECT_EQ(host.backgroundColor(), -1);
    EXPECT_EQ(host.edgeBandWidth(), 3);
    EXPECT_EQ(host.dblClickMaximizeHeight(), -1);
    EXPECT_TRUE(host.windowClassName().empty());
    EXPECT_EQ(GetProp(w, prop::Fc_hProc), own);
    EXPECT_EQ(host.savedWindowProc(), own);
    EXPECT_NE(GetWindowLong(w, GWL_WNDPROC), own);
    EXPECT_EQ(GetProp(w, prop::Fc_lbID), hostTable().indexOfWindow(w));
    EXPECT_GE(GetProp(w, prop::Fc_lbID), 1);
    EXPECT_EQ(GetProp(w, prop::CK_Fcck), 1);
}

TEST_F(HostBind, ABoundWindowOrABoundHostRefusesASecondBind) {
    const Hwnd w = form(kPopup);
    const Hwnd other = form(kPopup);
    HostWindow first, second;
    ASSERT_EQ(first.attach(w, {}), w);
    EXPECT_FALSE(second.attach(w, {}));
    EXPECT_FALSE(second.attachAsChild(w, {}));
    EXPECT_FALSE(first.attach(other, {}));
    EXPECT_EQ(GetProp(other, prop::Fc_lbID), 0);
    // A window another list already claims is not taken either.
    SetProp(other, prop::Hw_lbID, 1);
    EXPECT_FALSE(second.attach(other, {}));
    EXPECT_FALSE(second.attach(Hwnd(9999), {}));
}

TEST_F(HostBind, TheComponentIsTheWindowsOwnSizeAndAFollowerKeepsItWhenMoved) {
    HostWindow owner;
    const Hwnd ownerWindow = owner.create({100, 100, 500, 400});
    const Hwnd w = form(kPopup | 0x10000000, "f", {10, 20, 210, 120});
    HostWindow host;
    HostCreateArgs args;
    args.owner = ownerWindow;
    args.followsOwner = 1;
    ASSERT_EQ(host.attach(w, args), w);
    EXPECT_EQ(host.width(), 200);
    EXPECT_EQ(host.height(), 100);
    EXPECT_EQ(host.layerWidth(), 200);
    Rect r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (Rect{110, 120, 310, 220}));
    ASSERT_EQ(host.ownerEntryIndex(), 1);
    const AttachedWindow& entry = hostTable().recordOfWindow(ownerWindow)->attachedWindows[0];
    EXPECT_EQ(entry.window, w);
    EXPECT_EQ(entry.free, 0);
    // The follower goes: the owner stops moving it.
    DestroyWindow(w);
    EXPECT_EQ(hostTable().recordOfWindow(ownerWindow)->attachedWindows[0].free, 1);
}

TEST_F(HostBind, AnOwnerWithAListOfItsOwnIsToldWhenTheWindowGoes) {
    const Hwnd owner = recordingWindow({0, 0, 300, 300});
    SetProp(owner, prop::Hw_lbID, 4);
    const Hwnd w = form(kPopup | 0x10000000);
    HostWindow host;
    HostCreateArgs args;
    args.owner = owner;
    ASSERT_EQ(host.attach(w, args), w);
    heard(owner).clear();
    DestroyWindow(w);
    EXPECT_EQ(std::count(heard(owner).begin(), heard(owner).end(), 1078u), 1);
}

TEST_F(HostBind, ABoundWindowGetsItsProcedureBackAndTheRecordIsFreed) {
    const Hwnd w = form(kPopup | 0x10000000);
    HostWindow host;
    ASSERT_EQ(host.attach(w, {}), w);
    const int index = static_cast<int>(GetProp(w, prop::Fc_lbID));
    heard(w).clear();
    SendMessage(w, WM_USER + 7, 0, 0);
    DestroyWindow(w);
    // Messages the host leaves over, the last one included, reached the window's own procedure.
    ASSERT_FALSE(heard(w).empty());
    EXPECT_EQ(heard(w).front(), WM_USER + 7);
    EXPECT_EQ(heard(w).back(), WM_NCDESTROY);
    EXPECT_FALSE(host.getHwnd());
    EXPECT_EQ(hostTable().record(index)->freed, 1);
    EXPECT_EQ(findFreeHostRecord(), index);
    // The detached host binds again and takes the freed record.
    const Hwnd again = form(kPopup);
    ASSERT_EQ(host.attach(again, {}), again);
    EXPECT_EQ(GetProp(again, prop::Fc_lbID), index);
}

// An element that took the focus while a child window of the host has the keyboard sends
// what the host leaves over to the default procedure; the window's own messages, in the
// program's range, still reach its procedure (a form's tray clicks and ending signal), and
// input does not.
TEST_F(HostBind, TheWindowsOwnMessagesReachItWhileAnElementBesideAChildWindowHasTheFocus) {
    const Hwnd w = form(kPopup);
    HostWindow host;
    ASSERT_EQ(host.attach(w, {}), w);
    testing::TestElement element;
    ASSERT_EQ(element.create(w, 0, {5, 5, 55, 55}), 1);
    SetFocus(plainWindow({60, 5, 120, 25}, WS_VISIBLE, w));
    sendElementEvent(1, w, WM_SETFOCUS, 0, 0);
    ASSERT_EQ(GetProp(w, prop::Fc_hProc), elementDefaultProc());
    struct Row {
        UINT message;
        bool reachesTheWindow;
    };
    for (const Row& row : {Row{0x8000, true}, Row{0x8000 + 0x5F8, true}, Row{0xBFFF, true}, Row{WM_CHAR, false},
                           Row{WM_USER + 7, false}, Row{0xC000, false}}) {
        heard(w).clear();
        SendMessage(w, row.message, 15, 0);
        EXPECT_EQ(std::count(heard(w).begin(), heard(w).end(), row.message) == 1, row.reachesTheWindow) << row.message;
    }
    // Given back the focus, the element puts the window's procedure back for everything.
    sendElementEvent(1, w, WM_KILLFOCUS, 0, 0);
    heard(w).clear();
    SendMessage(w, WM_USER + 7, 0, 0);
    EXPECT_EQ(heard(w), (std::vector<UINT>{WM_USER + 7}));
}

TEST_F(HostBind, APopupBoundAsAChildHostBecomesAChildOfTheGivenParent) {
    HostWindow parent;
    const Hwnd parentWindow = parent.create({100, 100, 500, 400});
    const Hwnd w = form(kPopup | 0x10000000 | WS_CLIPCHILDREN, "page", {150, 160, 350, 260});
    HostWindow child;
    HostCreateArgs args;
    args.owner = parentWindow;
    ASSERT_EQ(child.attachAsChild(w, args), w);
    const DWORD style = styleOf(w);
    EXPECT_NE(style & kChild, 0u);
    EXPECT_EQ(style & (kPopup | WS_CLIPCHILDREN), 0u);
    EXPECT_EQ(GetParent(w), parentWindow);
    EXPECT_EQ(child.isReparented(), 1);
    EXPECT_EQ(child.isChildMode(), 1);
    EXPECT_EQ(child.isLayered(), 0);
    EXPECT_EQ(child.opacity(), 0);
    EXPECT_EQ(child.frameAlpha(), 255);
    EXPECT_EQ(GetProp(w, prop::Fc_Fjb), parentWindow.raw());
    EXPECT_EQ(GetProp(w, prop::Fc_Cjwzj), 1);
    EXPECT_EQ(GetProp(w, prop::FC_Jytm), 0);
    EXPECT_EQ(child.getCaptionText(), "page");
    const auto& children = hostTable().recordOfWindow(parentWindow)->childWindows;
    EXPECT_EQ(std::count(children.begin(), children.end(), w), 1);
}

TEST_F(HostBind, AChildHostThatHidesLeavesItsLayeredOwnersPicture) {
    HostWindow parent;
    HostCreateArgs parentArgs;
    parentArgs.x = 100, parentArgs.y = 100, parentArgs.width = 400, parentArgs.height = 300;
    const Hwnd parentWindow = parent.create(parentArgs);
    ASSERT_EQ(GetProp(parentWindow, prop::FC_Jytm), 1);
    const Hwnd w = form(kPopup | 0x10000000, "page", {150, 160, 350, 260});
    HostWindow child;
    HostCreateArgs args;
    args.owner = parentWindow;
    ASSERT_EQ(child.attachAsChild(w, args), w);
    ShowWindow(w, SW_SHOW);
    pump();
    // The owner composes the child host into its own picture, so it composes itself
    // again, without the child, when the child hides.
    const int redraws = parent.fullRedraws();
    ShowWindow(w, SW_HIDE);
    pump();
    EXPECT_EQ(parent.fullRedraws(), redraws + 1);
}

// A form is sized when it is made, while still hidden: the host it is bound to shows its
// picture from the form's first show on, layered or not, with or without a show effect.
TEST_F(HostBind, AHiddenFormBoundToAHostShowsItsPictureWhenFirstShown) {
    initUiLibrary();
    for (const int layered : {0, 1}) {
        for (const int effect : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "layered " << layered << ", show effect " << effect);
            const Hwnd w = plainWindow({50, 50, 250, 190}, kPopup);
            HostWindow host;
            HostCreateArgs args;
            args.layered = layered;
            args.backgroundColor = 0xFFFFFF;
            args.showEffect = effect;
            ASSERT_EQ(host.attach(w, args), w);
            PictureElement band;
            PictureCreateArgs strip;
            strip.width = 40, strip.height = 140;
            strip.backColor = 0x302823;
            strip.backAlpha = 255;
            ASSERT_GT(band.create(w, strip), 0);
            ShowWindow(w, SW_SHOWNORMAL);
            expectShownThenDestroy(w, {{"the band", 20, 70, 0x232830u}, {"the background", 120, 70, 0xFFFFFFu}});
        }
    }
    freeUiLibrary();
}

// A form changed before its first paint, between its show and that paint or while still
// hidden, and a host created shown whose elements are made and changed before its first
// paint: the first picture is the whole window (the background and every element), not
// only the element that changed.
enum class ChangedWhen { AfterTheShow, BeforeTheShow, OnAHostCreatedShown, OnAChildHost };

struct ChangeBeforePaintCase {
    const char* name;
    int layered;
    int showEffect;
    ChangedWhen when;
    void (*change)(HostWindow& host, LabelElement& label);
};

const ChangeBeforePaintCase kChangesBeforePaint[] = {
    {"Caption", 0, 0, ChangedWhen::AfterTheShow, [](HostWindow&, LabelElement& l) { l.caption("更新失败"); }},
    {"CaptionUnderAFade", 0, 1, ChangedWhen::AfterTheShow, [](HostWindow&, LabelElement& l) { l.caption("更新失败"); }},
    {"SizeUnderAFade", 0, 1, ChangedWhen::AfterTheShow, [](HostWindow&, LabelElement& l) { l.width(60), l.height(40); }},
    {"Place", 0, 0, ChangedWhen::AfterTheShow, [](HostWindow&, LabelElement& l) { l.left(120); }},
    {"HiddenAndShownAgain", 0, 0, ChangedWhen::AfterTheShow, [](HostWindow&, LabelElement& l) { l.visible(0), l.visible(1); }},
    {"HostRedraw", 0, 0, ChangedWhen::AfterTheShow, [](HostWindow& h, LabelElement&) { h.redraw(); }},
    {"HostRedrawWhileHidden", 0, 0, ChangedWhen::BeforeTheShow, [](HostWindow& h, LabelElement&) { h.redraw(); }},
    {"HostRedrawOnTheNextPaint", 0, 0, ChangedWhen::AfterTheShow, [](HostWindow& h, LabelElement&) { h.redraw(0); }},
    {"HostRedrawOnTheNextPaintWhileHidden", 0, 0, ChangedWhen::BeforeTheShow,
     [](HostWindow& h, LabelElement&) { h.redraw(0); }},
    {"LayeredRedrawOnTheNextPaintWhileHidden", 1, 0, ChangedWhen::BeforeTheShow,
     [](HostWindow& h, LabelElement&) { h.redraw(0); }},
    {"PlaceWhileHidden", 0, 0, ChangedWhen::BeforeTheShow, [](HostWindow&, LabelElement& l) { l.left(120); }},
    {"CaptionOfALayeredForm", 1, 0, ChangedWhen::AfterTheShow, [](HostWindow&, LabelElement& l) { l.caption("更新失败"); }},
    {"PlaceOnALayeredForm", 1, 0, ChangedWhen::AfterTheShow, [](HostWindow&, LabelElement& l) { l.left(120); }},
    {"HostRedrawOfALayeredForm", 1, 0, ChangedWhen::AfterTheShow, [](HostWindow& h, LabelElement&) { h.redraw(); }},
    {"PlaceOnAPlainHostCreatedShown", 0, 0, ChangedWhen::OnAHostCreatedShown,
     [](HostWindow&, LabelElement& l) { l.left(120); }},
    {"RedrawOfAPlainHostCreatedShown", 0, 0, ChangedWhen::OnAHostCreatedShown,
     [](HostWindow& h, LabelElement&) { h.redraw(); }},
    {"PlaceOnALayeredHostCreatedShown", 1, 0, ChangedWhen::OnAHostCreatedShown,
     [](HostWindow&, LabelElement& l) { l.left(120); }},
    {"PlaceOnAChildOfAPlainHost", 0, 0, ChangedWhen::OnAChildHost, [](HostWindow&, LabelElement& l) { l.left(120); }},
    {"PlaceOnAChildOfALayeredHost", 1, 0, ChangedWhen::OnAChildHost,
     [](HostWindow&, LabelElement& l) { l.left(120); }},
    {"RedrawOfAChildOfAPlainHost", 0, 0, ChangedWhen::OnAChildHost, [](HostWindow& h, LabelElement&) { h.redraw(); }},
};

class ChangeBeforePaint : public HostBind, public ::testing::WithParamInterface<ChangeBeforePaintCase> {};

TEST_P(ChangeBeforePaint, TheFirstPaintDrawsTheWholeWindow) {
    const ChangeBeforePaintCase& c = GetParam();
    initUiLibrary();
    HostWindow owner, host;
    HostCreateArgs args;
    args.layered = c.layered;
    args.backgroundColor = 0xFFFFFF;
    args.showEffect = c.showEffect;
    Hwnd w, shownWindow;
    if (c.when == ChangedWhen::OnAChildHost) {
        // The child host fills the top left of a shown owner of another colour; the owner's
        // picture shows it.
        HostCreateArgs outer = args;
        outer.x = 50, outer.y = 50, outer.width = 300, outer.height = 200;
        outer.backgroundColor = 0x303030;
        outer.visible = 1;
        shownWindow = owner.create(outer);
        ASSERT_TRUE(shownWindow);
        pump();
        w = plainWindow({0, 0, 200, 140}, kChild, shownWindow);
        args.owner = shownWindow;
        args.opacity = 255;  // a child host's background is clear unless asked
        ASSERT_EQ(host.attachAsChild(w, args), w);
    } else if (c.when == ChangedWhen::OnAHostCreatedShown) {
        args.x = 50, args.y = 50, args.width = 200, args.height = 140;
        args.visible = 1;
        w = host.create(args);
        ASSERT_TRUE(w);
    } else {
        w = plainWindow({50, 50, 250, 190}, kPopup);
        ASSERT_EQ(host.attach(w, args), w);
    }
    PictureElement band;
    PictureCreateArgs strip;
    strip.width = 40, strip.height = 140;
    strip.backColor = 0x302823, strip.backAlpha = 255;
    ASSERT_GT(band.create(w, strip), 0);
    PictureElement block;
    PictureCreateArgs square;
    square.left = 150, square.top = 10, square.width = 40, square.height = 40;
    square.backColor = 0x2060C0, square.backAlpha = 255;
    ASSERT_GT(block.create(w, square), 0);
    LabelElement label;
    LabelCreateArgs text;
    text.left = 60, text.top = 100, text.width = 70, text.height = 24;
    text.caption = "下载中";
    text.backColour = 0x40A040, text.backAlpha = 255;
    ASSERT_GT(label.create(w, text), 0);

    if (!shownWindow) shownWindow = w;
    if (c.when == ChangedWhen::BeforeTheShow) c.change(host, label);
    if (c.when != ChangedWhen::OnAHostCreatedShown) ShowWindow(w, SW_SHOWNORMAL);
    if (c.when != ChangedWhen::BeforeTheShow) c.change(host, label);
    for (int ms = 0; ms < 1000; ms += 20) {
        clock_->advance(20);
        pump();
    }
    const Surface* shown = headless::shownPicture(shownWindow);
    ASSERT_NE(shown, nullptr);
    const Rect moved = label.getHostRect();
    struct Spot {
        const char* what;
        int x, y;
        std::uint32_t rgb;
    };
    const Spot spots[] = {
        {"the band", 20, 70, 0x232830u},
        {"the square", 170, 30, 0xC06020u},
        {"the background above the label", 90, 60, 0xFFFFFFu},
        {"the background at the bottom right", 190, 130, 0xFFFFFFu},
        {"the label's back at its far corner", moved.right - 2, moved.bottom - 2, 0x40A040u},
    };
    for (const Spot& s : spots) EXPECT_EQ(shown->at(s.x, s.y) & 0xFFFFFF, s.rgb) << s.what;
    DestroyWindow(w);
    pump();
    freeUiLibrary();
}

INSTANTIATE_TEST_SUITE_P(Bind, ChangeBeforePaint, ::testing::ValuesIn(kChangesBeforePaint),
                         [](const auto& info) { return std::string(info.param.name); });

// A child host of a plain host that has not been shown yet shows with its parent's first
// picture: nothing of the parent reaches the desktop before that picture (with a show
// effect, its first frame), and the picture has the child in its place.
TEST_F(HostBind, AChildHostAppearsWithItsParentsFirstPicture) {
    initUiLibrary();
    for (const int effect : {0, 2}) {
        SCOPED_TRACE(::testing::Message() << "show effect " << effect);
        HostWindow parent, child;
        HostCreateArgs outer;
        outer.x = 50, outer.y = 50, outer.width = 300, outer.height = 200;
        outer.backgroundColor = 0x303030;
        outer.layered = 0;
        outer.visible = 0;
        outer.showEffect = effect;
        const Hwnd parentWindow = parent.create(outer);
        ASSERT_TRUE(parentWindow);
        const Hwnd w = plainWindow({20, 30, 220, 130}, kChild, parentWindow);
        HostCreateArgs inner;
        inner.owner = parentWindow;
        inner.opacity = 255;
        inner.backgroundColor = 0x2060C0;
        ASSERT_EQ(child.attachAsChild(w, inner), w);
        // The child's paint, posted as it showed, is still queued when the parent shows.
        ShowWindow(w, SW_SHOWNA);
        headless::takePresentedAreas(parentWindow);
        ShowWindow(parentWindow, SW_SHOWNORMAL);
        pump();
        const std::vector<Rect> presented = headless::takePresentedAreas(parentWindow);
        ASSERT_FALSE(presented.empty());
        EXPECT_EQ(presented.front(), (Rect{0, 0, 300, 200})) << "the first picture is the whole window";
        expectShownThenDestroy(parentWindow,
                               {{"the child", 120, 80, 0xC06020u}, {"the parent's background", 280, 180, 0x303030u}});
    }
    freeUiLibrary();
}

TEST_F(HostBind, AChildWindowKeepsItsPlaceInItsParent) {
    HostWindow parent;
    const Hwnd parentWindow = parent.create({100, 100, 500, 400});
    const Hwnd w = plainWindow({30, 40, 130, 90}, kChild | 0x10000000, parentWindow);
    HostWindow child;
    ASSERT_EQ(child.attachAsChild(w, {}), w);
    EXPECT_EQ(child.isReparented(), 0);
    EXPECT_EQ(child.getLocalRect(), (Rect{30, 40, 130, 90}));
    EXPECT_EQ(child.layerHeight(), 50);
}

TEST_F(HostBind, APopupWithoutAParentIsRefusedAndLeftAsItWas) {
    const Hwnd w = form(kPopup | 0x10000000);
    HostWindow child;
    EXPECT_FALSE(child.attachAsChild(w, {}));
    EXPECT_EQ(styleOf(w), kPopup | 0x10000000);
    EXPECT_EQ(GetProp(w, prop::Fc_lbID), 0);
}

TEST_F(HostBind, SetWindowLongByKindPicksTheIndexAndIgnoresOtherKinds) {
    const Hwnd w = form(kPopup);
    setWindowLongByKind(w, 77, 3);
    EXPECT_EQ(GetWindowLong(w, GWL_ID), 77);
    setWindowLongByKind(w, WS_EX_TRANSPARENT, 1);
    EXPECT_EQ(GetWindowLong(w, GWL_EXSTYLE), WS_EX_TRANSPARENT);
    EXPECT_EQ(setWindowLongByKind(w, 5, 0), 0);
    EXPECT_EQ(setWindowLongByKind(w, 5, 8), 0);
    EXPECT_EQ(GetWindowLong(w, GWL_ID), 77);
}

// ---- The derived background ------------------------------------------------------------------

// Red at the left edge, blue at the right, green between (the colour it samples to):
// the edges that fade take that colour, the others keep theirs.
std::string halvesImage() {
    fixtures::Bitmap halves(20, 10, 0xFF00FF00);
    halves.fill(0, 0, 3, 10, 0xFFFF0000);
    halves.fill(17, 0, 3, 10, 0xFF0000FF);
    return halves.png();
}

bool near(std::uint32_t argb, std::int32_t colourRef) {
    const auto channel = [](std::uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
    const auto ref = static_cast<std::uint32_t>(colourRef);
    return std::abs(channel(argb, 16) - channel(ref, 0)) <= 40 && std::abs(channel(argb, 8) - channel(ref, 8)) <= 40 &&
           std::abs(channel(argb, 0) - channel(ref, 16)) <= 40;
}

struct DerivedCase {
    const char* name;
    bool child;
    int layered, mode;
    bool derived, leftFades;
};

class DerivedBackground : public HostBind, public ::testing::WithParamInterface<DerivedCase> {};

TEST_P(DerivedBackground, AnImageAtATopCornerOfAPlainWindowFadesIntoItsOwnColour) {
    const DerivedCase& c = GetParam();
    HostWindow parent;
    const Hwnd parentWindow = parent.create({100, 100, 500, 400});
    const Hwnd w = c.child ? plainWindow({30, 40, 130, 90}, kChild | 0x10000000, parentWindow) : form(kPopup);
    const std::string image = halvesImage();
    HostCreateArgs args;
    args.layered = c.layered;
    args.backgroundImage = image;
    args.backgroundMode = c.mode;
    HostWindow host;
    ASSERT_EQ(c.child ? host.attachAsChild(w, args) : host.attach(w, args), w);
    EXPECT_TRUE(host.backgroundImageDc());
    if (!c.derived) {
        EXPECT_EQ(host.backgroundColor(), -1);
        EXPECT_EQ(host.backgroundImage(), image);
        return;
    }
    const std::int32_t sampled = imageSampleColor(image);
    ASSERT_FALSE(near(0xFFFF0000, sampled) || near(0xFF0000FF, sampled));
    EXPECT_EQ(host.backgroundColor(), sampled);
    EXPECT_EQ(host.opacity(), 255);
    const std::string& faded = host.backgroundImage();
    EXPECT_TRUE(near(fixtures::pixelOf(faded, 10, 9), sampled));  // the bottom band always
    EXPECT_EQ(near(fixtures::pixelOf(faded, 0, 2), sampled), c.leftFades);
    EXPECT_EQ(near(fixtures::pixelOf(faded, 19, 2), sampled), !c.leftFades);
    EXPECT_EQ(fixtures::pixelOf(faded, c.leftFades ? 19 : 0, 2), c.leftFades ? 0xFF0000FFu : 0xFFFF0000u);
}

const DerivedCase kDerived[] = {
    {"TopLeftFadesRightAndBottom", false, 0, 0, true, false},
    {"TopRightFadesLeftAndBottom", false, 0, 1, true, true},
    {"ChildAtTopRightFadesRight", true, 0, 1, true, false},
    {"LayeredKeepsImageAndColour", false, 1, 0, false, false},
    {"CentredKeepsImageAndColour", false, 0, 2, false, false},
};

INSTANTIATE_TEST_SUITE_P(Bind, DerivedBackground, ::testing::ValuesIn(kDerived),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The title font ---------------------------------------------------------------------------

TEST_F(HostBind, BindingSetsTheTitleFontAndDetachResetsIt) {
    const Hwnd w = form(kPopup | 0x10000000);
    HostWindow host;
    HostCreateArgs args;
    args.titleIcon = fixtures::solidPng(4, 4, 0xFFFF0000);
    args.backgroundImage = fixtures::solidPng(8, 8, 0xFF00FF00);
    ASSERT_EQ(host.attach(w, args), w);
    const bool yahei = isFontInstalled("微软雅黑") == 1;
    FontSpec font = host.titleFont();
    EXPECT_EQ(font.face, yahei ? "微软雅黑" : "宋体");
    EXPECT_EQ(font.size, 13);
    EXPECT_EQ(font.style, yahei ? 0 : 1);
    EXPECT_EQ(font.colour, 0xFFFFFF);
    EXPECT_EQ(font.glow, 1);
    EXPECT_EQ(font.glowColour, 0x808080);
    host.setFont({}, {}, {}, {}, {}, {}, 5);
    host.paint();
    EXPECT_EQ(host.titleIconAlign(), 4);

    DestroyWindow(w);
    font = host.titleFont();
    EXPECT_EQ(font.face, "宋体");
    EXPECT_EQ(font.size, 14);
    EXPECT_EQ(font.style, 0);
    EXPECT_EQ(font.colour, 0xFFFFFF);
    EXPECT_EQ(font.glow, 1);
    EXPECT_EQ(font.glowColour, 0);
    EXPECT_EQ(font.glowRadius, 5);  // the radius is not the detach's to reset
    EXPECT_FALSE(host.backgroundImageDc());
    EXPECT_EQ(host.titleIconAlign(), 0);
    EXPECT_EQ(host.titleTextRect(), Rect{});
}

}  // namespace
}  // namespace sonivex
