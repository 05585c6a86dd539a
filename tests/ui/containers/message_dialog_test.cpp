// The message dialog on the headless desktop: the result of every button of every style,
// size and placement, where the elements go, the countdown on the virtual clock, the
// check box reaching the caller, nested dialogs from the pool, and the other windows
// disabled for the dialog's time.
#include <gtest/gtest.h>

#include <algorithm>

#include "container_scene.h"
#include "platform/trace.h"
#include "ui/containers/MessageDialog.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/TextMeasure.h"
#include "ui/draw/draw_fixtures.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::ContainerScene;

// A modal show does not return until the box has ended, so each test hands its checks and its
// press to shownHandler before it calls showMessageDialog. What the handler sees is carried out
// through locals captured by reference, which stay alive because the show is still running in the
// same test body.
class MessageDialogs : public ContainerScene {
protected:
    // Every test starts with the pool as start-up builds it.
    void SetUp() override {
        // The scene goes up before the pool and comes down after it, so the dialogs live wholly
        // inside the desktop they were built on.
        ContainerScene::SetUp();
        buildMessageDialogs();
    }
    void TearDown() override {
        // Some tests free the pool themselves, so this call also has to accept a pool that is
        // already empty.
        freeMessageDialogs();
        ContainerScene::TearDown();
    }

    // Finds the pool entry by the window it holds now. An idle entry holds a null window, so
    // asking with Hwnd() gives the first idle dialog, which the title countdown test uses. A
    // dialog made by copy() is not in the pool and is not found here.
    static MessageDialog* dialogOf(Hwnd window) {
        for (const auto& dialog : messageDialogs())
            if (dialog->window() == window) return dialog.get();
        return nullptr;
    }
    // Queues a click on button n of the dialog whose window this is; the dialog's own
    // loop takes it.
    static void clickButton(Hwnd window, int n) {
        MessageDialog* dialog = dialogOf(window);
        ASSERT_NE(dialog, nullptr);
        // The button's rectangle is measured from the window's corner while the click needs
        // desktop coordinates, so the window's own origin is added to the middle of the button. A
        // button from 309 to 389 in a window standing at 150 is clicked at x = 150 + 349 = 499.
        const Rect b = dialog->button(n).getHostRect();
        Rect w;
        GetWindowRect(window, &w);
        headless::click({w.left + (b.left + b.right) / 2, w.top + (b.top + b.bottom) / 2});
    }
    // Turns the body into the integer routine handle that shownHandler takes; the body is given
    // the window of the dialog being shown. Tests that must act inside the callback itself, not
    // after it, build their handler with routine or routines.make instead.
    std::intptr_t whenShown(std::function<void(Hwnd)> body) { return routines.afterShown(1, std::move(body)); }
    std::intptr_t pressWhenShown(int n) {
        // The number is captured by value, because the handler runs after this helper has
        // returned.
        return whenShown([n](Hwnd w) { clickButton(w, n); });
    }
};

// ---- Construction, the pool and copies -----------------------------------------------------------

// Each member object is built with its own initialisers, in declaration order, before the
// dialog's own initialiser runs.
TEST(MessageDialogConstruction, MembersAreBuiltInOrderBeforeTheDialogsInitialiser) {
    std::vector<std::pair<std::string, const void*>> steps;
    // The sink holds a reference to the local list, so it is taken off again before the list can
    // go. It surrounds the dialog's constructor alone, and nothing built later is recorded.
    setConstructionSink([&steps](std::string_view name, const void* object) { steps.emplace_back(name, object); });
    MessageDialog dialog;
    setConstructionSink(nullptr);
    // The initialisers that ran on the dialog and on its own member objects (theirs in turn
    // are the classes' concern).
    const std::vector<const void*> members = {&dialog.host(),      &dialog.label(),     &dialog.iconPicture(),
                                              &dialog.button(1),   &dialog.button(2),   &dialog.button(3),
                                              &dialog.checkBox(),  &dialog.buttonBar(), &dialog.body(), &dialog};
    std::vector<std::pair<std::string, const void*>> seen;
    // Steps are matched by object address, which drops those that ran on parts inside the members
    // but keeps the order of the rest.
    for (const auto& step : steps)
        if (std::find(members.begin(), members.end(), step.second) != members.end()) seen.push_back(step);
    // The host window comes first and has a pair of its own; unlike the members after it, it gets
    // no element initialiser.
    std::vector<std::pair<std::string, const void*>> expected = {{"initComponentBase", &dialog.host()},
                                                                 {"initHostWindow", &dialog.host()}};
    // The bounds leave out the host at index 0 and the dialog itself at the end, which makes i run
    // from 1 to 8. With two steps for each of those eight, one more for each of the three buttons,
    // the host's two and the dialog's one, 22 steps are expected.
    for (std::size_t i = 1; i + 1 < members.size(); ++i) {
        expected.emplace_back("initComponentBase", members[i]);
        expected.emplace_back("initElementBase", members[i]);
        if (i >= 3 && i <= 5) expected.emplace_back("initButtonElement", members[i]);  // the buttons
    }
    // The dialog's own initialiser has to be the last step, since it may rely on members that are
    // already built.
    expected.emplace_back("initMessageDialog", &dialog);
    EXPECT_EQ(seen, expected);
}

TEST_F(MessageDialogs, TheFirstShowUsesTheDialogBuiltAtStartUp) {
    ASSERT_EQ(messageDialogs().size(), 1u);
    // Only the address is kept, to compare identity. The comparison has to come before the pool is
    // freed further down, after which this pointer refers to nothing.
    const MessageDialog* built = messageDialogs()[0].get();
    const MessageDialog* shown = nullptr;
    MessageDialogArgs args;
    args.shownHandler = whenShown([&](Hwnd w) {
        shown = dialogOf(w);
        clickButton(w, 1);
    });
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_OK);
    EXPECT_EQ(shown, built);
    // A pool still of one entry shows that the first show reused the start-up dialog and did not
    // add a second one.
    EXPECT_EQ(messageDialogs().size(), 1u);
    freeMessageDialogs();
    EXPECT_TRUE(messageDialogs().empty());
}

// A caller that gives no icons gets the library's own, one frame for each icon kind.
TEST_F(MessageDialogs, WithoutIconsOfTheCallersTheLibrarysOwnAreShown) {
    ImageList icons;
    // loadStrip answers the number of frames. The test stops here if that is not four, because the
    // rows below index frames up to 3.
    ASSERT_EQ(icons.loadStrip(uiLibrary().images.messageIconStrip), 4);
    // Warning and stop share frame 3, and no row expects frame 0. The question row also carries a
    // button style, to show that the icon bits are read apart from the button bits.
    const struct {
        const char* name;
        int style;
        int frame;
    } rows[] = {
        {"question", MSGDLG_OKCANCEL | MSGDLG_ICON_QUESTION, 1},
        {"information", MSGDLG_ICON_INFORMATION, 2},
        {"warning", MSGDLG_ICON_WARNING, 3},
        {"stop", MSGDLG_ICON_STOP, 3},
    };
    for (const auto& row : rows) {
        MessageDialogArgs args;
        args.messageText = "text";
        args.dialogStyle = row.style;
        args.dialogWidth = 400;
        args.dialogHeight = 150;
        args.shownHandler = whenShown([&](Hwnd w) {
            PictureElement& icon = dialogOf(w)->iconPicture();
            ASSERT_EQ(icon.isCreated(), 1) << row.name;
            EXPECT_EQ(icon.getImage(), icons.frameBytes(row.frame)) << row.name;
            // The frame is 32 by 32 at the left edge of the body. Its top is 56, the same as for
            // the 40 pixel tall icon in the placement test below, so the top follows from the
            // dialog's height and not from the icon's.
            EXPECT_EQ(icon.getHostRect(), (Rect{1, 56, 33, 88})) << row.name;
            clickButton(w, 1);
        });
        showMessageDialog(args);
    }
}

// A copy made while the dialog is on screen is an idle dialog of its own; whichever goes
// first, the other keeps working.
TEST_F(MessageDialogs, ACopyTakesTheDialogsSettingsAndElementsButNotItsShow) {
    bool remembered = false;
    std::unique_ptr<MessageDialog> survivor;
    MessageDialogArgs args;
    args.ownerWindow = owner;
    args.messageText = "复制";
    args.windowTitle = "标题";
    args.dialogStyle = MSGDLG_YESNO | MSGDLG_ICON_INFORMATION;
    args.showCheckBox = 1;
    args.checkBoxResult = &remembered;
    args.shownHandler = whenShown([&](Hwnd w) {
        MessageDialog& d = *dialogOf(w);
        // The copy is made while the original is inside its modal loop. Settings such as captions,
        // icon strip and font must come across, but the window, the busy state and the created
        // elements belong to the running show and must not.
        auto twin = d.copy();
        EXPECT_EQ(twin->isBusy(), 0);
        EXPECT_FALSE(twin->window());
        EXPECT_FALSE(twin->host().getHwnd());
        EXPECT_EQ(twin->host().getCaptionText(), "标题");
        EXPECT_EQ(twin->label().getCaptionText(), "复制");
        EXPECT_EQ(twin->button(2).getCaptionText(), "否");
        EXPECT_EQ(twin->button(2).isCreated(), 0);
        EXPECT_EQ(twin->iconStrip(), d.iconStrip());
        EXPECT_EQ(twin->messageFont(), d.messageFont());
        EXPECT_EQ(twin->checkBoxWidth(), d.checkBoxWidth());
        // A single button can be copied too, with the same rule: it keeps its caption but is not
        // created on any window.
        const auto no = d.buttonCopy(2);
        EXPECT_EQ(no->getCaptionText(), "否");
        EXPECT_EQ(no->isCreated(), 0);
        // Destroying the first copy while the original is still on screen checks that the two
        // share nothing the original needs in order to go on. The second copy then checks the
        // other order, by outliving the original.
        twin.reset();
        survivor = d.copy();
        // The box is ticked on the original after both copies were made, so the value that reaches
        // the caller can only come from the original.
        d.checkBox().checked(1);
        clickButton(w, 2);  // the original's buttons still answer through its own thunks
    });
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_NO);
    EXPECT_TRUE(remembered);

    freeMessageDialogs();  // the original goes first
    ASSERT_TRUE(survivor);
    MessageDialogArgs again;
    again.dialogStyle = MSGDLG_YESNO;
    // The survivor is outside the pool, so dialogOf could not find it by its window. The handler
    // therefore ignores the window and presses the button through the pointer.
    again.shownHandler = whenShown([&](Hwnd) { survivor->pressButton(1); });
    // run is called on the copy itself, since showMessageDialog would take its dialog from the
    // pool.
    EXPECT_EQ(survivor->run(again), MSGDLG_RESULT_YES);
    EXPECT_EQ(survivor->isBusy(), 0);
}

// ---- Results ------------------------------------------------------------------------------------

struct ResultCase {
    const char* name;
    int style;
    // Counted from 1, in the left to right order of the buttons on the bar.
    int button;
    const char* caption;
    int expected;
};

// Results are tied to a button's position within its style, not to its number alone. Yes/No/Cancel
// puts Cancel first, so its button 1 answers cancel while button 1 of Yes/No answers yes. The rows
// with extra bits show that these do not disturb the choice of buttons.
TEST_F(MessageDialogs, EachButtonAnswersTheResultOfItsStyle) {
    const ResultCase cases[] = {
        {"OK", MSGDLG_OK, 1, "确定", MSGDLG_RESULT_OK},
        {"OK with other bits", 0x1000, 1, "确定", MSGDLG_RESULT_OK},
        {"OK/Cancel: OK", MSGDLG_OKCANCEL, 1, "确定", MSGDLG_RESULT_OK},
        {"OK/Cancel: Cancel", MSGDLG_OKCANCEL, 2, "取消", MSGDLG_RESULT_CANCEL},
        {"Abort/Retry/Ignore: Abort", MSGDLG_ABORTRETRYIGNORE, 1, "放弃", MSGDLG_RESULT_ABORT},
        {"Abort/Retry/Ignore: Retry", MSGDLG_ABORTRETRYIGNORE, 2, "重试", MSGDLG_RESULT_RETRY},
        {"Abort/Retry/Ignore: Ignore", MSGDLG_ABORTRETRYIGNORE, 3, "忽略", MSGDLG_RESULT_IGNORE},
        {"Yes/No/Cancel: Cancel first", MSGDLG_YESNOCANCEL, 1, "取消", MSGDLG_RESULT_CANCEL},
        {"Yes/No/Cancel: Yes", MSGDLG_YESNOCANCEL, 2, "是", MSGDLG_RESULT_YES},
        {"Yes/No/Cancel: No", MSGDLG_YESNOCANCEL, 3, "否", MSGDLG_RESULT_NO},
        {"Yes/No: Yes", MSGDLG_YESNO, 1, "是", MSGDLG_RESULT_YES},
        {"Yes/No: No", MSGDLG_YESNO, 2, "否", MSGDLG_RESULT_NO},
        {"Retry/Cancel: Retry", MSGDLG_RETRYCANCEL, 1, "重试", MSGDLG_RESULT_RETRY},
        {"Retry/Cancel: Cancel", MSGDLG_RETRYCANCEL, 2, "取消", MSGDLG_RESULT_CANCEL},
        {"OK/Cancel with the question icon", MSGDLG_OKCANCEL | MSGDLG_ICON_QUESTION, 2, "取消", MSGDLG_RESULT_CANCEL},
    };
    for (const ResultCase& c : cases) {
        std::string caption;
        MessageDialogArgs args;
        args.ownerWindow = owner;
        args.messageText = "message";
        args.dialogStyle = c.style;
        args.shownHandler = whenShown([&](Hwnd w) {
            // The caption is read before the click is queued, because the elements belong to the
            // show and the dialog may be torn down once the click is taken.
            caption = dialogOf(w)->button(c.button).caption();
            clickButton(w, c.button);
        });
        EXPECT_EQ(showMessageDialog(args), c.expected) << c.name;
        EXPECT_EQ(caption, c.caption) << c.name;
    }
    // The size can stay at one only if every show gives its entry back as idle before the next
    // show looks for one.
    EXPECT_EQ(messageDialogs().size(), 1u) << "one entry serves every show in turn";
}

// Buttons 2 and 3 exist as members of every dialog even when the style does not create them.
// Pressing one on a plain OK box still ends the box, with the same value as OK, whereas a number
// beyond 3 has no effect at all.
TEST_F(MessageDialogs, PressesOfButtonsAStyleLacksAnswerZero) {
    for (int n : {2, 3}) {
        MessageDialogArgs args;
        args.dialogStyle = MSGDLG_OK;
        args.shownHandler = whenShown([n](Hwnd w) { dialogOf(w)->pressButton(n); });
        EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_OK) << "button " << n;
    }
    MessageDialogArgs args;
    args.dialogStyle = MSGDLG_YESNO;
    args.shownHandler = whenShown([](Hwnd w) {
        dialogOf(w)->pressButton(4);  // nothing
        // Since the press of button 4 leaves the box open, something else has to end it. The close
        // is posted, so the handler returns first and the dialog's own loop handles the message.
        PostMessage(w, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_NONE) << "closed without a button";
}

// The keys a user answers a box with, typed where the keyboard is: the box has it from
// the moment it shows.
TEST_F(MessageDialogs, EnterSpaceAndEscAnswerTheBoxThatHasTheKeyboard) {
    // Space on Yes/No/Cancel has to press Yes, which is button 2 there, so the key cannot simply
    // be tied to the first button.
    struct KeyCase {
        const char* name;
        int style;
        int key;
        int expected;
    } cases[] = {
        {"Enter on OK/Cancel", MSGDLG_OKCANCEL, VK_RETURN, MSGDLG_RESULT_OK},
        {"Space on OK/Cancel", MSGDLG_OKCANCEL, VK_SPACE, MSGDLG_RESULT_OK},
        {"Space on Yes/No/Cancel presses Yes", MSGDLG_YESNOCANCEL, VK_SPACE, MSGDLG_RESULT_YES},
        {"Esc on OK/Cancel", MSGDLG_OKCANCEL, VK_ESCAPE, MSGDLG_RESULT_CANCEL},
    };
    for (const KeyCase& c : cases) {
        // The keyboard is put on the owner before each row. The check inside the handler then
        // proves that the box took the focus and the foreground itself, and did not inherit them
        // from the row before.
        SetForegroundWindow(owner);
        SetFocus(owner);
        bool focused = false;
        std::intptr_t guard = 0;
        MessageDialogArgs args;
        args.ownerWindow = owner;
        args.dialogStyle = c.style;
        args.shownHandler = whenShown([&](Hwnd w) {
            focused = GetFocus() == w && GetForegroundWindow() == w;
            headless::pressKey(c.key);
            // A box the key did not answer must not hold the test.
            guard = SetTimer(Hwnd(), 0, 1000, routines.make([w](const std::intptr_t*) { PostMessage(w, WM_CLOSE, 0, 0); }));
        });
        EXPECT_EQ(showMessageDialog(args), c.expected) << c.name;
        // The guard is stopped whichever way the box ended, otherwise it would fire during a later
        // row and post a close to a window that is already gone.
        KillTimer(Hwnd(), guard);
        EXPECT_TRUE(focused) << c.name << ": the box had not the keyboard";
    }
}

// A menu that shows when a box opens (the box raised by a timer) goes before the box
// shows, and gives the mouse and the keys back with it.
TEST_F(MessageDialogs, AMenuShowingWhenABoxOpensClosesFirst) {
    // A submenu is opened as well as its parent, because both levels have to go before the box
    // shows.
    PopupMenuElement root, sub;
    fill(sub, {"x"});
    fill(root, {"a"});
    root.insertItem({.text = "opener", .submenu = sub.getWindow()});
    root.popup(300, 200, 1);
    pump();
    // The submenu opens by hovering over its opener, the second item of the root after "a". The
    // assertion that follows makes sure both menus really show, since the test would otherwise
    // pass with nothing to close.
    hoverAt(itemPoint(root, 2));
    ASSERT_TRUE(shown(sub));
    bool menusGone = false;
    MessageDialogArgs args;
    args.ownerWindow = owner;
    args.shownHandler = whenShown([&](Hwnd w) {
        // The library's own count of menus on screen has to fall to zero together with the
        // windows. Visibility is sampled while the box is up, as by the end of the show the menus
        // could have closed for another reason.
        menusGone = !shown(root) && !shown(sub) && uiLibrary().popupMenuShown == 0;
        clickButton(w, 1);
    });
    showMessageDialog(args);
    EXPECT_TRUE(menusGone);
    EXPECT_FALSE(shown(root));
    // The box disables other windows for its time, so a menu closed on the way in must still come
    // out enabled. Showing it once more below proves that it was hidden in an orderly way and can
    // be used again.
    EXPECT_TRUE(IsWindowEnabled(root.getWindow())) << "the menu can show again";
    root.popup(300, 200, 1);
    pump();
    EXPECT_TRUE(shown(root));
}

// ---- Size, place and elements ---------------------------------------------------------------------

TEST_F(MessageDialogs, TheWindowIsSizedByTheTextAndCentredOnTheOwner) {
    // A dialogWidth or dialogHeight of 0 means that the size is worked out from the text.
    struct Case {
        const char* name;
        std::string text;
        int dialogWidth, dialogHeight;
        bool withOwner;
        int widest = 0;  // the widest the box may grow, 0 for no bound
    } cases[] = {
        {"short text", "短", 0, 0, true},
        {"text wider than the screen allows", std::string(200, 'W') + " " + std::string(200, 'W'), 0, 0, true},
        {"given size, centred in the work area", "x", 400, 200, false},
        {"text wider than the widest given: wrapped in it", std::string(80, 'W') + "/" + std::string(80, 'W'), 0, 0,
         true, 450},
        {"a short text under the widest given", "短", 0, 0, true, 450},
    };
    for (const Case& c : cases) {
        Rect shown;
        LRESULT opacity = 0;
        MessageDialogArgs args;
        args.ownerWindow = c.withOwner ? owner : Hwnd();
        args.messageText = c.text;
        args.dialogWidth = c.dialogWidth;
        args.dialogHeight = c.dialogHeight;
        args.widestWidth = c.widest;
        args.shownHandler = whenShown([&](Hwnd w) {
            GetWindowRect(w, &shown);
            opacity = SendMessage(w, MSG_HOST_GET_OPACITY, 0, 0);
            clickButton(w, 1);
        });
        showMessageDialog(args);
        // The expected size is computed here from the same text measures. The check box's width
        // counts although no check box is shown and its caption is empty, which gives the box a
        // least width of that measure plus 320.
        const int checkWidth = measureText("", "宋体", 12, 0) + 20;
        const int textWidth = measureText(c.text, "宋体", 14, 0) + 88;
        // A given width wins outright. Otherwise the wider of the check box row and the text is
        // taken, but at most 1024 - 300 = 724. The caller's widest bound comes last, so it can
        // narrow the box further but never widen it.
        int width = c.dialogWidth > 0 ? c.dialogWidth : std::min(std::max(checkWidth + 300, textWidth), 1024 - 300);
        if (c.widest > 0) width = std::min(width, c.widest);
        // The text wraps in the width left after 88 pixels of margin: a 724 pixel box gives it
        // 636, and one bounded to 450 gives it 362. The height depends on this, so the width has
        // to be final first. 90 more pixels go to the rest of the box, and 150 is the least
        // height.
        const int wrapped = measureTextInRect(c.text, "宋体", 14, 0, width - 88, 100000).height + 90;
        const int height = c.dialogHeight > 0 ? c.dialogHeight : std::max(wrapped, 150);
        // Without an owner the box is centred in the work area: one of 400 by 200 stands at (1024
        // - 400) / 2 = 312 and (738 - 200) / 2 = 269.
        const Rect ref = c.withOwner ? Rect{100, 100, 600, 500} : Rect{0, 0, 1024, 738};
        EXPECT_EQ(shown.width(), width) << c.name;
        EXPECT_EQ(shown.height(), height) << c.name;
        // Centred, and held inside the work area where that would cross its edge.
        EXPECT_EQ(shown.left, std::clamp(ref.left + (ref.width() - width) / 2, 0, 1024 - width)) << c.name;
        // The clamp matters for wide boxes. One 724 wide over the owner at 100 to 600 would start
        // at 100 + (500 - 724) / 2 = -12, and is held at 0 instead.
        EXPECT_EQ(shown.top, std::clamp(ref.top + (ref.height() - height) / 2, 0, 738 - height)) << c.name;
        EXPECT_EQ(opacity, 230) << c.name << ": the front end's opacity";
    }
}

// The desktop here has a work area 738 pixels tall. However long the message and wherever
// the owner stands, the box stands inside it: a message of more lines than fit keeps its
// opening lines and says in its last one how many it leaves out.
TEST_F(MessageDialogs, EveryBoxStandsInsideTheWorkArea) {
    std::string sixtyRows = "以下音效的快捷键已被占用或无效,按下不会播放,请更换：";
    // Together with the heading this makes 61 lines, far more than fit in 738 pixels.
    for (int n = 1; n <= 60; ++n) sixtyRows += "\r\n音效" + std::to_string(n) + "【快捷键Ctrl + Alt + J】";
    HostCreateArgs low;
    // This owner ends at 730, just above the bottom of the work area. A box 150 tall centred on it
    // would run from 590 to 740, so it has to move up by 2 pixels.
    low.x = 300, low.y = 600, low.width = 300, low.height = 130;
    HostWindow lowHost;
    const Hwnd lowOwner = lowHost.create(low);
    ASSERT_TRUE(lowOwner);
    struct Case {
        const char* name;
        std::string text;
        Hwnd owner;
        int dialogHeight;
        bool cut;
    } cases[] = {
        {"sixty lines over the owner", sixtyRows, owner, 0, true},
        {"sixty lines without an owner", sixtyRows, Hwnd(), 0, true},
        {"a short text over an owner at the bottom", "短", lowOwner, 0, false},
        {"a given height taller than the work area", "x", owner, 2000, false},
    };
    const Rect area{0, 0, 1024, 738};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect shown;
        std::string label;
        MessageDialogArgs args;
        args.ownerWindow = c.owner;
        args.messageText = c.text;
        args.dialogHeight = c.dialogHeight;
        args.shownHandler = whenShown([&](Hwnd w) {
            GetWindowRect(w, &shown);
            label = dialogOf(w)->label().caption();
            clickButton(w, 1);
        });
        // The click goes to a point on the desktop, so it can only be answered if the button is
        // really visible there. That makes the result itself a check of the placement.
        EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_OK) << "the button was not on the screen to press";
        EXPECT_GE(shown.top, area.top);
        EXPECT_LE(shown.bottom, area.bottom);
        EXPECT_GE(shown.left, area.left);
        EXPECT_LE(shown.right, area.right);
        if (!c.cut) {
            // Text that fits must reach the label unchanged. This holds for the overlong given
            // height too, where the box shrinks but the message stays whole.
            EXPECT_EQ(label, c.text);
            continue;
        }
        // The kept lines are the message's own opening, and the last line counts the rest.
        const std::size_t lastBreak = label.rfind("\r\n");
        ASSERT_NE(lastBreak, std::string::npos);
        // The break itself is kept in the piece, so the comparison with the message ends on a line
        // boundary and a line cut off halfway would be noticed.
        const std::string kept = label.substr(0, lastBreak + 2);
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << "the kept lines are not the message's opening";
        const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n') + 1; };
        // The kept piece ends in a break, so counting its lines gives one too many, hence the - 1.
        // If 30 of the 61 lines were kept, the piece would hold 30 breaks, count as 31 and give
        // 30, leaving 31 for the last line to report.
        const long keptLines = lines(kept) - 1, left = lines(c.text) - keptLines;
        EXPECT_GT(keptLines, 10) << "fewer lines kept than the screen holds";
        EXPECT_EQ(label.substr(lastBreak + 2), "……还有" + std::to_string(left) + "行未显示");
        // The box is as tall as its lines, not cut by the screen's edge.
        const int textHeight = measureTextInRect(label, "宋体", 14, 0, shown.width() - 88, 100000).height;
        // The label now holds the shortened text, so its measured height plus the 90 pixels around
        // it must give the box exactly. A box cut down without shortening its text would come out
        // smaller.
        EXPECT_EQ(shown.height(), textHeight + 90);
    }
}

// Buttons are laid from the right edge of the bar in steps of 82. With the box 400 wide the bar is
// 398, so the last button starts at 308, the one before it at 226 and the first of three at 144.
// One button alone takes the last place.
TEST_F(MessageDialogs, ElementsStandWhereTheStyleAndSizePutThem) {
    struct Case {
        const char* name;
        int style;
        std::vector<int> buttonLefts;  // inside the bar, B = W - 2
        int iconFrame;                 // 0: no icon
        const char* beep;
    } cases[] = {
        {"plain OK", MSGDLG_OK, {400 - 2 - 90}, 0, "64"},
        {"OK/Cancel with question", MSGDLG_OKCANCEL | MSGDLG_ICON_QUESTION, {398 - 172, 398 - 90}, 1, "48"},
        {"three buttons with information", MSGDLG_YESNOCANCEL | MSGDLG_ICON_INFORMATION,
         {398 - 254, 398 - 172, 398 - 90}, 2, "64"},
        {"warning", MSGDLG_OK | MSGDLG_ICON_WARNING, {398 - 90}, 3, "48"},
    };
    const std::string icon = fixtures::solidPng(32, 40, 0xFF2060C0);
    for (const Case& c : cases) {
        // A new trace scope for each row keeps the beeps of earlier rows out of the check at the
        // end, which expects exactly one.
        trace::Scope traced;
        MessageDialogArgs args;
        args.messageText = "text";
        args.dialogStyle = c.style;
        args.dialogWidth = 400;
        args.dialogHeight = 150;
        args.iconStrip = icon;
        args.shownHandler = whenShown([&](Hwnd w) {
            MessageDialog& d = *dialogOf(w);
            EXPECT_EQ(d.body().getHostRect(), (Rect{1, 1, 399, 111})) << c.name;
            EXPECT_EQ(d.buttonBar().getHostRect(), (Rect{1, 110, 399, 149})) << c.name;
            for (std::size_t i = 0; i < c.buttonLefts.size(); ++i) {
                const int n = static_cast<int>(i) + 1;
                // buttonPosition is relative to the bar, while getHostRect is relative to the
                // window. The bar starts at x = 1, and that is the 1 added in the next check.
                EXPECT_EQ(d.buttonPosition(n), (Point{c.buttonLefts[i], 9})) << c.name << " button " << n;
                EXPECT_EQ(d.button(n).getHostRect().left, 1 + c.buttonLefts[i]) << c.name;
            }
            for (int n = static_cast<int>(c.buttonLefts.size()) + 1; n <= 3; ++n)
                EXPECT_EQ(d.button(n).isCreated(), 0) << c.name << " button " << n;
            const Rect label = d.label().getHostRect();
            if (c.iconFrame == 0) {
                // Without an icon the picture element is not created at all, and the label starts
                // at the left of the body.
                EXPECT_EQ(d.iconPicture().isCreated(), 0) << c.name;
                EXPECT_EQ(label, (Rect{1, 30, 1 + 395, 30 + 80})) << c.name << ": the label takes the body";
            } else {
                // Centred: trunc(150 / 2 - 57 / 2 + 10) = 56, at the body's left.
                EXPECT_EQ(d.iconPicture().getHostRect(), (Rect{1, 56, 33, 96})) << c.name;
                // The label starts one pixel after the icon, at 34, and is 362 wide, so its right
                // edge is 396. That is the same edge as without an icon (1 + 395): the icon takes
                // its room from the left only.
                EXPECT_EQ(label.left, 1 + 1 + 32) << c.name;
                EXPECT_EQ(label.width(), 398 - 1 - 32 - 3) << c.name;
            }
            clickButton(w, 1);
        });
        showMessageDialog(args);
        // The question icon beeps with the same value as the warning, and a plain box with the
        // same one as information.
        EXPECT_EQ(trace::texts("message-beep"), std::vector<std::string>{c.beep}) << c.name;
    }
}

TEST_F(MessageDialogs, CustomCaptionsReplaceTheDefaultsOnlyWhenTheyFit) {
    // Whether captions fit is decided by their count. Two captions suit the two buttons of
    // OK/Cancel, while a single one is dropped as a whole and both buttons keep their defaults.
    for (const auto& [captions, expected] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"保存", "放弃"}, "保存"}, {{"only one"}, "确定"}}) {
        std::string first;
        MessageDialogArgs args;
        args.dialogStyle = MSGDLG_OKCANCEL;
        args.customCaptions = captions;
        args.shownHandler = whenShown([&](Hwnd w) {
            first = dialogOf(w)->button(1).caption();
            clickButton(w, 2);
        });
        // Button 2 still answers cancel under a custom caption, since a caption changes only what
        // is displayed and the style still decides the result.
        EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_CANCEL);
        EXPECT_EQ(first, expected);
    }
}

// The handlers run in order: the created handler first, with the window, width and height as its
// arguments, then the shown handler. An icon placed in the first must still be in its place in the
// second, so the dialog's own layout may not move it back in between.
TEST_F(MessageDialogs, TheCreatedHandlerMayPlaceTheIconAndKeysReachTheKeyUpHandler) {
    std::vector<std::intptr_t> created, keys;
    MessageDialogArgs args;
    args.dialogStyle = MSGDLG_ICON_INFORMATION;
    args.iconStrip = fixtures::solidPng(32, 40, 0xFF2060C0);
    args.dialogWidth = 400;
    args.dialogHeight = 160;
    args.createdHandler = routine([&](const std::intptr_t* a) {
        // The three arguments are copied, as the checks on them are made after the show has ended.
        created.assign(a, a + 3);
        const Hwnd w(a[0]);
        // The rectangle is given as left, top, width and height: {10, 20, 24, 30} becomes the host
        // rectangle 10, 20, 34, 50 checked below.
        EXPECT_EQ(dialogOf(w)->setIconRect({10, 20, 24, 30}, {}), 0) << "no offset given";
    });
    args.keyUpHandler = routine([&](const std::intptr_t* a) { keys.push_back(a[1]); });
    args.shownHandler = whenShown([&](Hwnd w) {
        EXPECT_EQ(dialogOf(w)->iconPicture().getHostRect(), (Rect{10, 20, 34, 50}));
        headless::pressKey('Y');
        // The key has to be delivered before the click is queued, or the box could close before
        // its key-up handler heard anything.
        pump();
        clickButton(w, 1);
    });
    showMessageDialog(args);
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[1], 400);
    EXPECT_EQ(created[2], 160);
    EXPECT_EQ(keys, std::vector<std::intptr_t>{'Y'});
}

// Restyling rebuilds the button from the look of another one, yet the new button has to keep the
// old one's role, so the press is checked as well as the caption, tooltip and size.
TEST_F(MessageDialogs, ARestyledButtonTakesTheSourceLookAtItsOwnPlace) {
    ButtonElement source;
    TextButtonArgs look;
    look.width = 120;
    look.height = 30;
    look.caption = "知道了";
    look.tooltipText = "second";
    ASSERT_GT(source.createTextButton(owner, look), 0);
    struct Case {
        // Number 7 is beyond the three buttons and is taken as the third.
        int n, rebuilt;
    } cases[] = {{1, 1}, {7, 3}};
    for (const Case& c : cases) {
        MessageDialogArgs args;
        args.dialogStyle = MSGDLG_ABORTRETRYIGNORE;
        args.dialogWidth = 400;
        args.shownHandler = whenShown([&](Hwnd w) {
            MessageDialog& d = *dialogOf(w);
            d.restyleButton(c.n, source);
            ButtonElement& rebuilt = d.button(c.rebuilt);
            EXPECT_EQ(rebuilt.caption(), "知道了");
            EXPECT_EQ(rebuilt.tooltipText(), "second");
            EXPECT_EQ(rebuilt.getHostRect().width(), 120);
            // The position is read after the restyle, so the check follows the place that the
            // wider button was given.
            EXPECT_EQ(rebuilt.getHostRect().left, 1 + d.buttonPosition(c.rebuilt).x);
            d.pressButton(c.rebuilt);
        });
        EXPECT_EQ(showMessageDialog(args), c.rebuilt == 1 ? MSGDLG_RESULT_ABORT : MSGDLG_RESULT_IGNORE)
            << "the press still answers the style's result";
    }
}

// ---- Countdown ------------------------------------------------------------------------------------

TEST_F(MessageDialogs, ACountdownOnAButtonPressesItWhenItRunsOut) {
    // The handler presses nothing here. The box has to end by itself, and the result must be that
    // of the targeted button 2, exactly as if it had been clicked.
    std::string atStart;
    std::vector<std::string> captions;
    MessageDialogArgs args;
    args.dialogStyle = MSGDLG_YESNO;
    args.dialogWidth = 400;
    args.countdownSeconds = 3;
    args.countdownTarget = 2;
    args.shownHandler = whenShown([&](Hwnd w) {
        MessageDialog& d = *dialogOf(w);
        atStart = d.button(2).caption();
        const Rect yes = d.button(1).getHostRect(), no = d.button(2).getHostRect();
        // The countdown text makes the button wider, and it grows to the left: its right edge
        // stays at 389, its width becomes that of the new caption, and button 1 is pushed along to
        // keep a gap of 4.
        EXPECT_EQ(no.right, 1 + 398 - 10) << "the right edge stays";
        EXPECT_EQ(no.width(), measureText(atStart, "宋体", 14, 0));
        EXPECT_EQ(yes.right, no.left - 4);
    });
    // Time is read from the scene's virtual clock. The three seconds must really have passed on
    // it, and less than one second more.
    const std::uint64_t started = clock_->nowMs();
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_NO);
    EXPECT_EQ(atStart, "否倒计时：【3】");
    EXPECT_GE(clock_->nowMs() - started, 3000u);
    EXPECT_LT(clock_->nowMs() - started, 4000u);
}

// With no target set, the countdown goes to the title and presses no button when it runs out, so
// there is no result to give. In the template the $ stands for the seconds and the rest is
// literal, which turns "($s)" into "(2s)" after the title.
TEST_F(MessageDialogs, ACountdownOnTheTitleClosesTheWindowWithoutAResult) {
    std::vector<std::string> titles;
    MessageDialogArgs args;
    args.windowTitle = "提示";
    args.countdownSeconds = 2;
    args.countdownTemplate = "($s)";
    args.shownHandler = whenShown([&](Hwnd w) { titles.push_back(GetWindowText(w)); });
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_NONE);
    EXPECT_EQ(titles, std::vector<std::string>{"提示(2s)"});
    // An entry whose window is null again is found by a null handle, which shows that the dialog
    // let go of its window when the time ran out.
    EXPECT_EQ(dialogOf(Hwnd()), messageDialogs()[0].get()) << "idle again";
}

// ---- The first picture ------------------------------------------------------------------------

// A dialog whose elements change while it is built or right after its show: the first
// picture the desktop shows is the whole dialog, equal to a full repaint of it.
struct FirstPictureCase {
    const char* name;
    int countdownTarget;  // -1 no countdown
    int showEffect;
    // These are plain function pointers, so the rows' lambdas cannot capture anything and are
    // handed the dialog and the look as parameters.
    void (*whileBuilt)(MessageDialog& d, ButtonElement& look);
    void (*rightAfterShow)(MessageDialog& d);
};

TEST_F(MessageDialogs, TheFirstPictureIsTheWholeDialogWhateverChangedBeforeIt) {
    ButtonElement look;
    TextButtonArgs source;
    source.width = 90, source.height = 30, source.caption = "知道了";
    ASSERT_GT(look.createTextButton(owner, source), 0);
    const FirstPictureCase cases[] = {
        {"a countdown on a button", 2, 0, nullptr, nullptr},
        {"a countdown on the title", 0, 0, nullptr, nullptr},
        {"a button restyled while built", -1, 0, [](MessageDialog& d, ButtonElement& l) { d.restyleButton(1, l); },
         nullptr},
        {"a button restyled while built, shown with a fade", -1, 1,
         [](MessageDialog& d, ButtonElement& l) { d.restyleButton(1, l); }, nullptr},
        {"a button moved right after the show", -1, 0, nullptr,
         [](MessageDialog& d) { d.button(1).left(d.button(1).left() - 30); }},
        {"a caption changed right after the show", -1, 0, nullptr, [](MessageDialog& d) { d.button(1).caption("好"); }},
    };
    for (const FirstPictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so that a handler that never came to compare the pictures fails the test,
        // instead of passing as zero differences.
        int differ = -1;
        std::size_t lit = 0;
        MessageDialogArgs args;
        args.dialogStyle = MSGDLG_YESNO;
        args.dialogWidth = 400;
        args.showEffect = c.showEffect;
        if (c.countdownTarget >= 0) {
            // Long enough not to run out before the comparison. The result tells them apart: a
            // countdown on button 2 would answer no and one on the title nothing, while the test
            // presses yes.
            args.countdownSeconds = 9;
            args.countdownTarget = c.countdownTarget;
        }
        // Built with routines.make so that the change to the dialog happens inside the callback
        // itself, before the first picture. The later steps are started from here by calling
        // afterShown routines by hand with the window as their argument.
        args.shownHandler = routines.make([&](const std::intptr_t* a) {
            const Hwnd w(a[0]);
            if (c.whileBuilt) c.whileBuilt(*dialogOf(w), look);
            if (c.rightAfterShow) {
                callRoutine(routines.afterShown(0, [&](Hwnd shown) { c.rightAfterShow(*dialogOf(shown)); }), {a[0]});
            }
            callRoutine(routines.afterShown(600, [&](Hwnd shown) {
                MessageDialog& d = *dialogOf(shown);
                const Surface* picture = headless::shownPicture(shown);
                ASSERT_NE(picture, nullptr);
                // The pixels are copied, because the repaint below may draw into the same surface
                // and the picture would then be compared with itself.
                const std::vector<std::uint32_t> first = picture->pixels;
                // The mask leaves out the top byte, so a pixel counts as lit only if it has some
                // colour. Without this count two wholly black pictures would pass as equal.
                for (std::uint32_t p : first) lit += (p & 0xFFFFFF) != 0 ? 1 : 0;
                d.host().paint(1, 1);
                pump();
                const std::vector<std::uint32_t>& full = headless::shownPicture(shown)->pixels;
                differ = 0;
                for (std::size_t i = 0; i < first.size() && i < full.size(); ++i) differ += first[i] != full[i] ? 1 : 0;
                d.pressButton(1);
            }), {a[0]});
        });
        EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_YES);
        EXPECT_EQ(differ, 0) << "pixels of the first picture that a full repaint draws otherwise";
        EXPECT_GT(lit, 0u) << "the first picture is not black";
        settle();
    }
}

// ---- Check box, nesting, modality ---------------------------------------------------------------------

TEST_F(MessageDialogs, TheCheckBoxStateReachesTheCallerOfAModalShowOnly) {
    bool remembered = false;
    MessageDialogArgs args;
    args.showCheckBox = 1;
    args.checkBoxCaption = "不再提示";
    args.checkBoxResult = &remembered;
    args.shownHandler = whenShown([](Hwnd w) {
        MessageDialog& d = *dialogOf(w);
        // The check box stands 10 pixels in and 9 down from the corner of the bar, which is at 1,
        // 110. The 110 depends on the height of 150 set just below, before the show.
        EXPECT_EQ(d.checkBox().getHostRect(), (Rect{1 + 10, 110 + 9, 1 + 10 + d.checkBoxWidth(), 110 + 9 + 25}));
        d.checkBox().checked(1);
        clickButton(w, 1);
    });
    args.dialogHeight = 150;
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_OK);
    EXPECT_TRUE(remembered);

    bool untouched = false;
    args.checkBoxResult = &untouched;
    args.modal = 0;
    // The handler of the first show would tick the box and click, so it is taken away and the
    // second box stays up until the test ends it.
    args.shownHandler = 0;
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_NONE) << "a non-modal show answers at once";
    // The entry used by the modal show was idle again, so the non-modal one has taken it.
    MessageDialog& d = *messageDialogs()[0];
    ASSERT_TRUE(IsWindow(d.window()));
    d.checkBox().checked(1);
    d.pressButton(1);
    // No modal loop runs for this box, so the test itself has to pump for the press to be carried
    // out and the window to go.
    pump();
    settle();
    // createResult is asked because window() is null on an idle dialog and would say nothing about
    // the window that was made.
    EXPECT_FALSE(IsWindow(d.createResult()));
    EXPECT_FALSE(untouched) << "the caller's variable is not kept past the run";
}

TEST_F(MessageDialogs, NestedShowsTakeNewEntriesWithoutMovingTheOuterOnes) {
    MessageDialog* outer = nullptr;
    // Starts at a value that is expected of no show, so an inner show that never ran cannot pass.
    int innerResult = -2;
    MessageDialogArgs args;
    args.dialogStyle = MSGDLG_YESNO;
    args.shownHandler = whenShown([&](Hwnd w) {
        outer = dialogOf(w);
        for (int depth = 0; depth < 3; ++depth) {
            MessageDialogArgs inner;
            inner.messageText = "inner";
            inner.shownHandler = pressWhenShown(1);
            innerResult = showMessageDialog(inner);
        }
        EXPECT_EQ(messageDialogs().size(), 2u) << "the inner shows reuse one entry in turn";
        // The outer dialog is still running while the pool grows, so its address must not change.
        // The pool holds pointers to the dialogs, and adding an entry leaves the dialogs
        // themselves where they are.
        EXPECT_EQ(messageDialogs()[0].get(), outer);
        EXPECT_EQ(outer->window(), w);
        clickButton(w, 2);
    });
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_NO);
    EXPECT_EQ(innerResult, MSGDLG_RESULT_OK);
    // The answer counts from 1, so this is the first entry, the one the outer show had used.
    EXPECT_EQ(findIdleMessageDialog(), 1) << "the pool is reused afterwards";
}

TEST_F(MessageDialogs, ADialogStillClosingIsNotTakenByANestedShow) {
    // Counted from 1, with 0 meaning that the nested window was never found in the pool.
    int nestedEntry = 0;
    // This window exists to start a nested show at an awkward moment: the closing handler posts
    // WM_USER to it, and the message is taken while the first dialog is still cleaning up.
    const WNDPROC proc = MakeWndProc([&](Hwnd h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) {
            MessageDialogArgs inner;
            inner.shownHandler = whenShown([&](Hwnd w) {
                for (std::size_t i = 0; i < messageDialogs().size(); ++i)
                    if (messageDialogs()[i]->window() == w) nestedEntry = static_cast<int>(i) + 1;
                clickButton(w, 1);
            });
            showMessageDialog(inner);
        }
        return DefWindowProc(h, m, wp, lp);
    });
    WNDCLASSEX wc;
    wc.lpszClassName = "SxNester";
    wc.lpfnWndProc = proc;
    RegisterClassEx(wc);
    const Hwnd nester = CreateWindowEx(0, "SxNester", "", WS_POPUP, 0, 0, 10, 10, Hwnd(), 0, Hmodule(), 0);
    MessageDialogArgs args;
    // The message is handled by the clean-up's own pump, after the window member is gone.
    args.closingHandler = routine([&](const std::intptr_t*) { PostMessage(nester, WM_USER, 0, 0); });
    args.shownHandler = pressWhenShown(1);
    EXPECT_EQ(showMessageDialog(args), MSGDLG_RESULT_OK);
    // Entry 1 no longer has a window at that moment but is not finished, so a null window alone
    // must not make an entry free. The nested show has to get a second entry.
    EXPECT_EQ(nestedEntry, 2);
    // The window goes before the callable behind its procedure, as destroying it still sends
    // messages there.
    DestroyWindow(nester);
    ReleaseCallable(proc);
}

// Dialog A shows dialog B over the same owner; one of them ends at 1 s (its countdown,
// or its window destroyed without a close), the other at 3 s. At 2 s the one left is
// still modal, so the owner must still be disabled; after both it is enabled again.
TEST_F(MessageDialogs, TheOwnerStaysDisabledUntilTheLastNestedDialogHasEnded) {
    struct End {
        int seconds;
        bool destroyed;  // its window destroyed at `seconds` instead of a countdown
    };
    struct Row {
        const char* name;
        End outer, inner;
    };
    const Row rows[] = {
        {"the outer countdown ends first", {1, false}, {3, false}},
        {"the inner countdown ends first", {3, false}, {1, false}},
        {"the outer window destroyed first", {1, true}, {3, false}},
        {"the inner window destroyed first", {3, false}, {1, true}},
    };
    const auto after = [this](int ms, std::function<void()> body) {
        // Makes a timer that fires once. Its id is known only after SetTimer returns, while the
        // callback needs it to stop the timer, so both share it through a pointer that lives as
        // long as the callback.
        auto timer = std::make_shared<std::intptr_t>(0);
        *timer = SetTimer(Hwnd(), 0, static_cast<UINT>(ms), routines.make([body, timer](const std::intptr_t*) {
            KillTimer(Hwnd(), *timer);
            body();
        }));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hwnd outerWindow, innerWindow;
        // Both start at the failing value, so a check at two seconds that never ran shows up as a
        // failure.
        bool oneLeftAtTwo = false, ownerEnabledAtTwo = true;
        const auto argsFor = [&](End end, Hwnd& window, std::function<void()> shown) {
            MessageDialogArgs args;
            args.ownerWindow = owner;
            if (!end.destroyed) args.countdownSeconds = end.seconds;
            // The window is captured by reference, since the check at two seconds reads it, while
            // the rest is copied because argsFor has returned by the time the handler runs.
            args.shownHandler = routines.make([&window, end, shown, after](const std::intptr_t* a) {
                window = Hwnd(a[0]);
                if (end.destroyed) after(end.seconds * 1000, [&window] { DestroyWindow(window); });
                // The body is started from a timer, which lets the shown handler of the outer
                // dialog return before the nested show blocks.
                if (shown) after(0, shown);
            });
            return args;
        };
        MessageDialogArgs outer = argsFor(row.outer, outerWindow, [&] {
            // Set before the inner show begins, as that call does not return until the inner
            // dialog has ended. The timer is then served by whichever loop is running.
            after(2000, [&] {
                // True when exactly one of the two windows is left, which is the situation the
                // owner check is about.
                oneLeftAtTwo = (IsWindow(outerWindow) != 0) != (IsWindow(innerWindow) != 0);
                ownerEnabledAtTwo = IsWindowEnabled(owner) != 0;
            });
            showMessageDialog(argsFor(row.inner, innerWindow, {}));
        });
        // The inner show runs inside a callback of the outer one's loop, so this call cannot
        // return before the inner has ended, even where the outer window goes first. The owner is
        // therefore checked after both.
        showMessageDialog(outer);
        EXPECT_TRUE(oneLeftAtTwo);
        EXPECT_FALSE(ownerEnabledAtTwo);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(MessageDialogs, OtherWindowsIgnoreInputWhileTheDialogIsUpAndComeBackOnce) {
    // This window has nothing to do with the dialog. It is here to show that the box disables
    // other windows as well as its owner, and that it leaves itself enabled.
    const Hwnd watcher = recordingWindow({700, 100, 800, 200});
    bool disabledMeanwhile = false;
    MessageDialogArgs args;
    args.ownerWindow = owner;
    args.shownHandler = whenShown([&](Hwnd w) {
        disabledMeanwhile = !IsWindowEnabled(owner) && !IsWindowEnabled(watcher) && IsWindowEnabled(w);
        clickButton(w, 1);
    });
    showMessageDialog(args);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowEnabled(watcher));
    // The count catches repeated switching, which the state checks above would miss: a window
    // disabled or enabled twice would still end up enabled.
    EXPECT_EQ(std::count(heard(watcher).begin(), heard(watcher).end(), WM_ENABLE), 2) << "off once, on once";
}

}  // namespace
}  // namespace sonivex
