// Caption buttons: the toolbar every host builds from its mask (widths, order, names,
// place, minimum size), where it goes when the window is resized, what a click on it runs
// (the handler of the clicked button, then the window command unless the handler takes
// the click), and that building and tearing hosts down leaves nothing behind.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/controls/CaptionToolbar.h"
#include "ui/controls/host_control_scene.h"
#include "ui/controls/window_timers.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/png_pixels.h"
#include "ui/core/virtual_time.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;

// The caption bar a host holds is the caption toolbar control.
const CaptionToolbar& toolbarOf(const HostWindow& host) {
    return static_cast<const CaptionToolbar&>(host.captionButtons());
}

// A host whose caption items are named as the caption toolbar would name them, and which
// notes the window commands it runs.
class NamedCaptionHost final : public HostWindow {
public:
    std::string command;

protected:
    void maximize() override { command = "maximize"; }
    void minimize() override { command = "minimize"; }
    void restore() override { command = "restore"; }
    std::string captionItemName(int item) override {
        static const std::map<int, std::string> names{{1, "关闭"}, {2, "最小化"}, {3, "最大化"},
                                                      {4, "还原"}, {5, "换肤"},   {6, "菜单"}};
        const auto it = names.find(item);
        return it == names.end() ? std::string("帮助") : it->second;
    }
};

struct CaptionCase {
    const char* name;
    int item;
    std::optional<std::intptr_t> handlerAnswer;  // no handler when not given
    int commandsDisabled;
    std::vector<std::intptr_t> handlerArgs;      // the first is the window; empty = not called
    const char* command;                         // the window command that runs, "" for none
};

class HostCaption : public testing::HostDesktop {
protected:
    // The caption strips are among the library's built-in pictures.
    void SetUp() override {
        HostDesktop::SetUp();
        initUiLibrary();
    }
    void TearDown() override {
        HostDesktop::TearDown();
        freeUiLibrary();
    }
    // A 420 x 300 host at the screen's corner, painted and opaque to the pointer.
    Hwnd captionHost(HostWindow& host, int mask, int style = 0, int frameBorder = 0) {
        HostCreateArgs args;
        args.x = 0, args.y = 0;
        args.backgroundColor = 0x303030;
        args.captionButtons = mask;
        args.captionStyle = style;
        args.frameBorder = frameBorder;
        const Hwnd w = host.create(args);
        pump();
        return w;
    }
    // The live caption toolbars (class 19 records) of the window.
    static int liveToolbars(Hwnd w) {
        const HostRecord* host = hostTable().recordOfWindow(w);
        int count = 0;
        for (int i = 1; host && i <= host->elementCount(); ++i) {
            const ElementRecord* e = host->element(i);
            if (e->released == 0 && e->object && e->classCode == CLASS_TOOLBAR) ++count;
        }
        return count;
    }
    static std::vector<std::string> tips(const ToolbarElement& bar) {
        std::vector<std::string> out;
        for (int i = 1; i <= bar.itemCount(); ++i) out.push_back(bar.itemTipText(i));
        return out;
    }
    // The window's answer to WM_GETMINMAXINFO, from a record of sentinels.
    static MINMAXINFO sizeLimits(Hwnd w) {
        MINMAXINFO info;
        info.ptMinTrackSize = {-7, -7};
        info.ptMaxTrackSize = {-7, -7};
        SendMessage(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        return info;
    }
    // Clicks the middle of a caption item (the host sits at the screen's corner), then lets
    // the double-click time pass.
    void clickItem(HostWindow& host, int item) {
        const Rect bar = host.getCaptionButtonsRect();
        const Rect r = toolbarOf(host).itemRect(item);
        const Point at{bar.left + (r.left + r.right) / 2, bar.top + (r.top + r.bottom) / 2};
        headless::mouseMove(at);
        headless::click(at);
        testing::runFor(clock_, GetDoubleClickTime() + 100);
    }
};

TEST_F(HostCaption, EveryHostBuildsItsCaptionToolbarFromTheMask) {
    struct Row {
        const char* name;
        int mask, style, frameBorder;
        int width;
        Point at;
        std::vector<std::string> tips;
        std::vector<int> itemWidths;
        int maximizeItem;
        int minimumWidth;  // 0: no size limits
    };
    const std::vector<std::string> three{"最小化", "最大化", "关闭"};
    const Row rows[] = {
        {"close, maximise, minimise", 7, 0, 0, 98, {322, 0}, three, {28, 28, 42}, 2, 98},
        {"the same, flat strip", 7, 1, 0, 95, {325, -1}, three, {28, 28, 39}, 2, 95},
        {"all five", 31, 0, 0, 154, {266, 0},
         {"换肤", "菜单", "最小化", "最大化", "关闭"}, {28, 28, 28, 28, 42}, 4, 154},
        {"framed window", 7, 0, 1, 98, {322, 0}, three, {28, 28, 42}, 2, 102},
        {"framed window, flat strip", 7, 1, 1, 95, {325, -1}, three, {28, 28, 39}, 2, 99},
        {"close alone, flat strip", 1, 1, 0, 39, {381, -1}, {"关闭"}, {39}, 0, 39},
        {"menu and skin", 24, 0, 0, 56, {364, 0}, {"换肤", "菜单"}, {28, 28}, 0, 56},
        {"no strip for the style: limits only", 2, 2, 0, 0, {}, {}, {}, 0, 28},
        {"no strip, close is 0 wide: nothing", 1, 2, 0, 0, {}, {}, {}, 0, 0},
        {"no buttons", 0, 0, 0, 0, {}, {}, {}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostWindow host;
        const Hwnd w = captionHost(host, row.mask, row.style, row.frameBorder);
        ASSERT_TRUE(w);
        const ToolbarElement& bar = toolbarOf(host);
        EXPECT_EQ(liveToolbars(w), row.width > 0 ? 1 : 0);
        EXPECT_EQ(host.methodThunkCount(), row.width > 0 ? 1u : 0u);
        EXPECT_EQ(host.maximizeItem(), row.maximizeItem);
        EXPECT_EQ(host.captionImageList().frameCount(), 0);
        EXPECT_EQ(host.getCaptionStyle(), row.style);
        EXPECT_EQ(tips(bar), row.tips);
        if (row.width > 0) {
            EXPECT_EQ(host.getCaptionButtonsRect(), (Rect{row.at.x, row.at.y, row.at.x + row.width, row.at.y + 21}));
            EXPECT_NE(bar.itemClickHandler(), 0);
            EXPECT_EQ(bar.images().frameCount(), row.style == 0 ? 30 : 18);
            EXPECT_EQ(hostTable().recordOfWindow(w)->topList, std::vector<int>{bar.getIndex()});
        } else {
            EXPECT_EQ(host.getCaptionButtonsRect(), Rect{});
        }
        for (int i = 1; i <= bar.itemCount(); ++i) {
            EXPECT_EQ(bar.item(i)->width, row.itemWidths[static_cast<std::size_t>(i - 1)]);
            EXPECT_EQ(bar.item(i)->height, 20);
        }
        const MINMAXINFO limits = sizeLimits(w);
        if (row.minimumWidth > 0) {
            EXPECT_EQ(limits.ptMinTrackSize, (Point{row.minimumWidth, 30}));
            EXPECT_EQ(limits.ptMaxTrackSize, (Point{1024, 738}));  // the work area
        } else {
            EXPECT_EQ(limits.ptMinTrackSize, (Point{-7, -7}));
        }
        DestroyWindow(w);
    }
}

TEST_F(HostCaption, TheItemsShowTheirFramesOfTheStrip) {
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        HostWindow host;
        const Hwnd w = captionHost(host, 31, style);
        const ToolbarElement& bar = toolbarOf(host);
        const ImageList& frames = bar.images();
        const Hdc buffer = hostTable().recordOfWindow(w)->element(bar.getIndex())->bufferDc;
        for (int i = 1; i <= bar.itemCount(); ++i) {
            SCOPED_TRACE(bar.itemTipText(i));
            const testing::PngPixels frame = testing::decodePng(frames.frameBytes(bar.item(i)->normalImage));
            const Rect r = bar.itemRect(i);
            ASSERT_EQ(frame.width, r.width());
            // The glyph's coverage, pixel for pixel, at the item's place.
            int inked = 0;
            for (int y = 0; y < frame.height; ++y) {
                for (int x = 0; x < frame.width; ++x) {
                    inked += frame.alpha(x, y) > 0 ? 1 : 0;
                    EXPECT_EQ(testing::pixelOf(buffer, r.left + x, r.top + y) >> 24, frame.alpha(x, y))
                        << x << "," << y;
                }
            }
            EXPECT_GT(inked, 0);
        }
        DestroyWindow(w);
    }
}

TEST_F(HostCaption, TheToolbarKeepsToTheCornerWhenTheWindowIsResized) {
    HostWindow plain, framed;
    const Hwnd a = captionHost(plain, 7, 0);
    const Hwnd b = captionHost(framed, 7, 1, 1);
    MoveWindow(a, 0, 0, 500, 200, 1);
    MoveWindow(b, 0, 0, 300, 200, 1);
    pump();
    EXPECT_EQ(plain.getCaptionButtonsRect(), (Rect{402, 0, 500, 21}));
    EXPECT_EQ(framed.getCaptionButtonsRect(), (Rect{205, -1, 300, 20}));
}

TEST_F(HostCaption, BuildingAgainLeavesOneToolbarAndOneThunk) {
    HostWindow host;
    const Hwnd w = captionHost(host, 7, 0);
    const Thunk thunk = host.makeElementThunk(1, 3);
    EXPECT_NE(thunk, 0);
    EXPECT_EQ(host.makeElementThunk(1, 3), thunk);
    EXPECT_EQ(host.makeElementThunk(2, 3), 0);
    EXPECT_EQ(toolbarOf(host).itemClickHandler(), thunk);

    host.buildCaptionButtons(7);
    host.buildCaptionButtons(31);
    EXPECT_EQ(liveToolbars(w), 1);
    EXPECT_EQ(toolbarOf(host).itemCount(), 5);
    EXPECT_EQ(host.methodThunkCount(), 1u);
    EXPECT_EQ(hostTable().recordOfWindow(w)->topList.size(), 1u);

    EXPECT_GT(host.refreshCaption(7, 1), 0);
    EXPECT_EQ(host.getCaptionStyle(), 1);
    EXPECT_EQ(host.getCaptionButtonsRect(), (Rect{325, -1, 420, 20}));
    host.setCaptionStyle(31, 0);
    EXPECT_EQ(host.getCaptionButtonsRect(), (Rect{266, 0, 420, 21}));
    EXPECT_EQ(liveToolbars(w), 1);
    // A mask with no buttons takes the toolbar away.
    EXPECT_EQ(host.maximizeItem(), 4);
    EXPECT_EQ(host.refreshCaption(0), 0);
    EXPECT_EQ(host.maximizeItem(), 0);
    EXPECT_EQ(liveToolbars(w), 0);
    EXPECT_EQ(host.getCaptionButtonsRect(), Rect{});
}

TEST_F(HostCaption, ClickingACaptionButtonRunsItsCommand) {
    HostWindow host;
    const Hwnd w = captionHost(host, 31, 0);
    RecordingRoutine skin(0, 1), closing(1, 1);
    host.setSkinButtonHandler(skin.handle);
    host.setCloseButtonHandler(closing.handle);  // takes the click: the window stays
    clickItem(host, 1);
    EXPECT_EQ(skin.calls, (std::vector<std::vector<std::intptr_t>>{{w.raw()}}));
    clickItem(host, 5);
    EXPECT_EQ(closing.calls, (std::vector<std::vector<std::intptr_t>>{{w.raw()}}));
    EXPECT_TRUE(IsWindow(w));

    // Maximise relabels its button as the restore button, and back.
    const ToolbarElement& bar = toolbarOf(host);
    clickItem(host, 4);
    EXPECT_EQ(host.isMaximized(), 1);
    EXPECT_EQ(bar.itemTipText(4), "还原");
    EXPECT_EQ(bar.item(4)->normalImage, 23);
    EXPECT_EQ(bar.item(4)->disabledImage, 26);
    EXPECT_EQ(host.getCaptionButtonsRect().right, 1024);  // at the corner of the work area
    clickItem(host, 4);
    EXPECT_EQ(host.isMaximized(), 0);
    EXPECT_EQ(bar.itemTipText(4), "最大化");
    EXPECT_EQ(bar.item(4)->normalImage, 19);
    EXPECT_EQ(host.getCaptionButtonsRect().right, 420);

    clickItem(host, 3);
    EXPECT_EQ(host.isMinimized(), 1);
}

TEST_F(HostCaption, AHundredHostsLeaveNoToolbarWindowOrTimerBehind) {
    const std::size_t windowsBefore = platform::detail::cross().live.size();
    const std::size_t timersBefore = testing::liveTimers();
    HostWindow reused;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        HostWindow fresh;
        HostWindow& host = i % 2 == 0 ? reused : fresh;
        const Hwnd w = captionHost(host, 31, i % 3 == 0 ? 1 : 0);
        ASSERT_TRUE(w);
        EXPECT_EQ(liveToolbars(w), 1);
        EXPECT_EQ(toolbarOf(host).itemCount(), 5);
        // A fade left running when the window goes.
        const Rect bar = host.getCaptionButtonsRect();
        headless::mouseMove({bar.left + 5, bar.top + 10});
        headless::mouseMove({bar.left + 40, bar.top + 10});
        pump();
        DestroyWindow(w);
        pump();
        EXPECT_EQ(toolbarOf(host).isCreated(), 0);
        EXPECT_EQ(toolbarOf(host).itemCount(), 0);
        EXPECT_FALSE(toolbarOf(host).tooltip().getWindow());
        EXPECT_EQ(host.methodThunkCount(), 0u);
    }
    EXPECT_EQ(platform::detail::cross().live.size(), windowsBefore);
    EXPECT_EQ(testing::liveTimers(), timersBefore);
}

TEST_F(HostCaption, ABuiltHostHasAnEmptyCaptionToolbar) {
    HostWindow host;
    EXPECT_EQ(toolbarOf(host).isCreated(), 0);
    EXPECT_EQ(toolbarOf(host).itemCount(), 0);
    EXPECT_EQ(toolbarOf(host).itemTipText(1), "");
    EXPECT_EQ(host.getCaptionButtonsRect(), Rect{});
}

TEST_F(HostCaption, AClickRunsTheHandlerAndTheCommandItLetsThrough) {
    const CaptionCase cases[] = {
        {"close without a handler", 1, {}, 0, {}, "close"},
        {"close with a handler that answers 0", 1, 0, 0, {0}, "close"},
        {"close with a handler that takes it", 1, 1, 0, {0}, ""},
        {"close while commands are off: not even the handler", 1, 0, 1, {}, ""},
        {"minimise", 2, 0, 0, {0}, "minimize"},
        {"maximise passes 1", 3, 0, 0, {0, 1}, "maximize"},
        {"restore passes 0", 4, 0, 0, {0, 0}, "restore"},
        {"the menu button while commands are off", 6, 1, 1, {0}, ""},
        {"the skin button", 5, 0, 0, {0}, ""},
        {"an unknown name", 7, 0, 0, {}, ""},
        {"no item", 0, 0, 0, {}, ""},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        NamedCaptionHost host;
        const Hwnd w = host.create(HostCreateArgs{});
        ASSERT_TRUE(w);
        RecordingRoutine handler(c.handlerAnswer.value_or(0), c.handlerArgs.size() == 2 ? 2 : 1);
        if (c.handlerAnswer) {
            for (auto set : {&HostWindow::setCloseButtonHandler, &HostWindow::setMinimizeButtonHandler,
                             &HostWindow::setMaximizeButtonHandler, &HostWindow::setSkinButtonHandler,
                             &HostWindow::setMenuButtonHandler}) {
                (host.*set)(handler.handle);
            }
        }
        host.setCaptionCommandsDisabled(c.commandsDisabled);
        EXPECT_EQ(host.runCaptionCommand(w, 1, c.item), 1);
        if (c.handlerArgs.empty()) {
            EXPECT_TRUE(handler.calls.empty());
        } else {
            std::vector<std::intptr_t> expected = c.handlerArgs;
            expected[0] = w.raw();
            EXPECT_EQ(handler.calls, (std::vector<std::vector<std::intptr_t>>{expected}));
        }
        EXPECT_EQ(host.isClosing() == 1 ? std::string("close") : host.command, c.command);
        if (c.item == 3 || c.item == 4) {
            EXPECT_EQ(host.maximizeItem(), c.item);
        }
    }
}

TEST_F(HostCaption, AHostWithoutARecordRunsNothing) {
    NamedCaptionHost host;
    EXPECT_EQ(host.runCaptionCommand(Hwnd(), 1, 1), 0);
    EXPECT_EQ(host.isClosing(), 0);
}

}  // namespace
}  // namespace sonivex
