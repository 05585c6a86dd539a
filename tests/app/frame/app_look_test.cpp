// The shared look on the headless desktop: the records built from the skin colour, and the
// program's message box (its one button, frame, countdown and nesting), driven by timers
// that fire inside the box's own loop.
#include <gtest/gtest.h>

#include <memory>

#include "app/frame/AppLook.h"
#include "ui/containers/container_scene.h"

namespace sonivex {
namespace {

using namespace platform;

class AppLookTest : public testing::ContainerScene {
protected:
    void SetUp() override {
        ContainerScene::SetUp();
        appLook() = AppLook{};
        buildMessageDialogs();
    }
    void TearDown() override {
        freeMessageDialogs();
        appLook() = AppLook{};
        ContainerScene::TearDown();
    }

    // Runs `body` once, `delayMs` from now, from whatever loop is pumping then.
    void after(int delayMs, std::function<void()> body) {
        auto timer = std::make_shared<std::intptr_t>(0);
        *timer = SetTimer(Hwnd(), 0, static_cast<UINT>(delayMs), routine([body, timer](const std::intptr_t*) {
                              KillTimer(Hwnd(), *timer);
                              body();
                          }));
    }
    // The newest dialog that is on screen.
    static MessageDialog* shownDialog() {
        MessageDialog* found = nullptr;
        for (const auto& dialog : messageDialogs())
            if (dialog->window()) found = dialog.get();
        return found;
    }
    static void clickButton(MessageDialog& dialog, int n) {
        const Rect b = dialog.button(n).getHostRect();
        const Rect w = windowRect(dialog.window());
        headless::click({w.left + (b.left + b.right) / 2, w.top + (b.top + b.bottom) / 2});
    }
};

TEST_F(AppLookTest, RecordsCarryTheSkinColourOfTheirMaking) {
    const DialogButtonColours oldColours = makeDialogButtonColours();
    const ButtonStyle oldStyle = makeSkinButtonStyle();
    appLook().skinColour = ColorRef(0x00A000);
    const DialogButtonColours colours = makeDialogButtonColours();
    const ButtonStyle style = makeSkinButtonStyle();

    EXPECT_EQ(oldColours, (DialogButtonColours{0xF25845, 50, 0xFFFFFF, 255}));
    EXPECT_EQ(colours, (DialogButtonColours{0x00A000, 50, 0xFFFFFF, 255}));
    EXPECT_EQ(oldStyle.normal.fillColor, 0xF25845) << "built before the change";
    const struct {
        const char* name;
        const ButtonLook& look;
        int alpha;
    } looks[] = {{"normal", style.normal, 255}, {"pressed", style.pressed, 200}, {"hover", style.hover, 230}};
    for (const auto& row : looks) {
        ButtonLook expected;
        expected.fillColor = expected.overlayColor = 0x00A000;
        expected.fillAlpha = expected.overlayAlpha = row.alpha;
        EXPECT_EQ(row.look, expected) << row.name << ": plain fills, no gloss and no pens";
    }
    EXPECT_EQ(style.cornerRadius, 0) << "the caller gives the radius";
}

// Without a countdown the box waits for the user however long it takes; it shows the caption,
// the message and one "确定" button, framed in the skin colour.
TEST_F(AppLookTest, TheMessageBoxWaitsForItsOneButton) {
    appLook().skinColour = ColorRef(0x2080E0);
    bool stillOpen = false;
    std::string title, message, okCaption;
    int buttons = 0;
    Rect box;
    std::uint32_t framePixel = 0;
    after(10, [&] {
        MessageDialog& d = *shownDialog();
        title = GetWindowText(d.window());
        message = d.label().caption();
        okCaption = d.button(1).caption();
        for (int n = 1; n <= 3; ++n) buttons += d.button(n).isCreated() == 1 && d.button(n).getVisibleFlag() == 1;
        box = windowRect(d.window());
    });
    after(20000, [&] {
        MessageDialog& d = *shownDialog();
        stillOpen = IsWindow(d.window()) != 0;
        const Surface* picture = headless::shownPicture(d.window());
        if (picture) framePixel = picture->row(picture->height / 2)[0];
        clickButton(d, 1);
    });
    const std::uint64_t started = clock_->nowMs();
    showAppMessage("提示", "已保存");
    EXPECT_GE(clock_->nowMs() - started, 20000u);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(title, "提示");
    EXPECT_EQ(message, "已保存");
    EXPECT_EQ(okCaption, "确定");
    EXPECT_EQ(buttons, 1);
    EXPECT_NEAR(box.left + box.width() / 2, 1024 / 2, 1) << "centred in the work area";
    EXPECT_NEAR(box.top + box.height() / 2, 738 / 2, 1);
    EXPECT_EQ(framePixel, 0xFFE08020u) << "frame in the skin colour";
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(AppLookTest, ACountdownShowsOnTheButtonAndClosesTheBox) {
    std::string atStart;
    after(10, [&] { atStart = shownDialog()->button(1).caption(); });
    const std::uint64_t started = clock_->nowMs();
    showAppMessage("提示", "下载完成", 3);
    EXPECT_EQ(atStart, "确定倒计时：【3】");
    EXPECT_GE(clock_->nowMs() - started, 3000u);
    EXPECT_LT(clock_->nowMs() - started, 4000u);
}

// A box shown while another is open takes a second dialog; each returns when its own box
// is closed, the inner one first.
TEST_F(AppLookTest, ANestedBoxTakesASecondDialog) {
    std::vector<std::string> order;
    after(10, [&] {
        MessageDialog* outer = shownDialog();
        after(10, [&, outer] {
            MessageDialog* inner = shownDialog();
            EXPECT_NE(inner, outer);
            clickButton(*inner, 1);
        });
        showAppMessage("提示", "内");
        order.push_back("inner");
        after(10, [outer] { clickButton(*outer, 1); });
    });
    showAppMessage("提示", "外");
    order.push_back("outer");
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(messageDialogs().size(), 2u);
}

}  // namespace
}  // namespace sonivex
