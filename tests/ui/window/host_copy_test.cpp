// The host window's copy: it holds the original's look and settings as its own, takes
// nothing of the original's window (handle, thunks, layers, icons, timers), and either
// object may go first (the sanitizer build finds a DC, thunk or icon freed twice).
#include <gtest/gtest.h>

#include <memory>

#include "platform/win/win.h"
#include "ui/controls/CaptionToolbar.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/support/HostDesktop.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;

// The caption bar a host holds is the caption toolbar control.
const CaptionToolbar& toolbarOf(const HostWindow& host) {
    return static_cast<const CaptionToolbar&>(host.captionButtons());
}

class HostCopy : public testing::HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        initUiLibrary();  // the caption strips
    }
    void TearDown() override {
        HostDesktop::TearDown();
        freeUiLibrary();
    }
    static HostCreateArgs args() {
        HostCreateArgs a;
        a.x = 40, a.y = 30, a.width = 300, a.height = 200;
        a.title = "原窗口";
        a.backgroundColor = 0x336699;
        a.opacity = 200;
        a.captionButtons = CAPTION_BUTTON_CLOSE | CAPTION_BUTTON_MINIMIZE;
        return a;
    }
    void advance(int ms) {
        for (int i = 0; i < ms; i += 10) {
            clock_->advance(10);
            pump();
        }
    }
};

TEST_F(HostCopy, ACopyIsIndependentOfItsWindowAndEitherMayGoFirst) {
    for (const bool copyGoesFirst : {true, false}) {
        SCOPED_TRACE(copyGoesFirst ? "copy first" : "original first");
        auto original = std::make_unique<HostWindow>();
        const Hwnd window = original->create(args());
        ASSERT_TRUE(window);
        pump();
        original->setFont("宋体", 0x00FF00, 16);
        original->addSkinEntry(fixtures::solidPng(8, 8, 0xFF00FF00), 5, 5);
        original->setCloseButtonHandler(77);
        // A fade under way: the original's timer and fade layer must stay its own.
        original->setBackground(0x0000FF, {}, {}, {}, 1);
        ASSERT_GT(original->methodThunkCount(), 0u);
        ASSERT_TRUE(original->backgroundLayer());

        std::unique_ptr<HostWindow> twin = original->copy();
        const HostWindow& t = *twin;
        // The look and settings are its own ...
        EXPECT_EQ(t.getCaptionText(), "原窗口");
        EXPECT_EQ(t.backgroundColor(), 0x0000FF);
        EXPECT_EQ(t.opacity(), 200);
        EXPECT_EQ(t.titleFont(), original->titleFont());
        EXPECT_EQ(t.imageEntryCount(), 1u);
        EXPECT_EQ(t.getCaptionButtonMask(), original->getCaptionButtonMask());
        EXPECT_EQ(toolbarOf(t).itemCount(), 2);
        EXPECT_EQ(toolbarOf(t).itemTipText(1), toolbarOf(*original).itemTipText(1));
        EXPECT_NE(&t.captionButtons(), &original->captionButtons());
        // ... and nothing of the window is.
        EXPECT_FALSE(t.getHwnd());
        EXPECT_EQ(toolbarOf(t).getIndex(), 0);
        EXPECT_EQ(t.methodThunkCount(), 0u);
        EXPECT_FALSE(t.backgroundLayer());
        EXPECT_FALSE(t.hitLayerDc());
        EXPECT_TRUE(t.windowClassName().empty());
        EXPECT_TRUE(t.disabledWindows().empty());

        twin->setCaptionText("副本");
        twin->setFont("黑体", 0xFF0000, 20);
        EXPECT_EQ(original->getCaptionText(), "原窗口");
        EXPECT_EQ(original->titleFont().size, 16);

        if (copyGoesFirst) {
            twin.reset();
            advance(700);  // the fade ends on the original's own timer
            EXPECT_EQ(GetProp(window, prop::Fc_Jbtmd), 0);
            original->redraw();
            EXPECT_TRUE(IsWindow(window));
            EXPECT_EQ(toolbarOf(*original).itemCount(), 2);
            DestroyWindow(window);
        } else {
            DestroyWindow(window);
            original.reset();
            advance(700);
            EXPECT_EQ(twin->getCaptionText(), "副本");
            // The copy makes a window of its own, with its own caption toolbar.
            HostCreateArgs again = args();
            again.title = "副本";
            const Hwnd copyWindow = twin->create(again);
            ASSERT_TRUE(copyWindow);
            EXPECT_NE(copyWindow, window);
            pump();
            EXPECT_GT(toolbarOf(*twin).getIndex(), 0);
            DestroyWindow(copyWindow);
        }
    }
}

}  // namespace
}  // namespace sonivex
