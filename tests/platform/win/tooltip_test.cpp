// The tooltip common control: tools that watch their owner's mouse, the show delay, hiding,
// empty rectangles and texts, wrapping at the maximum width, on the headless desktop.
#include "WinFixture.h"

namespace wintest {
namespace {

namespace hl = platform::headless;

class Tooltip : public WinFixture {
protected:
    void SetUp() override {
        WinFixture::SetUp();
        host = make("host", {100, 100, 400, 300});
        tip = makeTip(TTS_ALWAYSTIP);
        ASSERT_TRUE(tip);
        EXPECT_EQ(SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 600), -1);
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = host;
        tool.uId = 7;
        tool.lpszText = "";
        EXPECT_EQ(SendMessage(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)), 1);
    }
    Hwnd makeTip(DWORD style) {
        return CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, Hwnd(), 0, Hmodule(), 0);
    }
    void run(std::uint64_t ms) {
        std::uint64_t end = clock_->nowMs() + ms;
        pump();
        while (clock_->nowMs() < end) {
            MsgWaitForCondition(nullptr, static_cast<DWORD>(end - clock_->nowMs()));
            pump();
        }
    }
    void setTool(Hwnd to, Rect r, const char* text) {
        TOOLINFO ti = tool;
        ti.rect = r;
        ti.lpszText = text;
        SendMessage(to, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessage(to, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    }
    Hwnd host, tip;
    TOOLINFO tool;
};

TEST_F(Tooltip, ShowsAfterTheDelayOnTheToolAndHidesOffItOrOnAPress) {
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    hl::mouseMove({150, 150});
    run(1000);
    EXPECT_EQ(GetTooltipShownText(tip), "") << "an all-zero rectangle covers nothing";

    setTool(tip, {40, 40, 80, 80}, "播放");
    hl::mouseMove({151, 151});
    run(GetDoubleClickTime() - 1);
    EXPECT_FALSE(IsWindowVisible(tip));
    run(1);
    EXPECT_EQ(GetTooltipShownText(tip), "播放");
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(hl::zOrder().front(), tip);
    Rect r;
    GetWindowRect(tip, &r);
    EXPECT_GE(r.top, 151 + 20);  // below the pointer
    EXPECT_NE(GetActiveWindow(), tip);
    EXPECT_TRUE(GetWindowLong(tip, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);  // never on the taskbar
    EXPECT_EQ(WindowFromPoint({r.left + 2, r.top + 2}), host) << "the mouse passes through the tip";
    EXPECT_EQ(seen({WM_MOUSEMOVE}).size(), 2u) << "the owner still hears its mouse";

    hl::mouseMove({300, 250});  // off the tool
    run(0);
    EXPECT_FALSE(IsWindowVisible(tip));

    hl::mouseMove({150, 150});
    run(GetDoubleClickTime());
    EXPECT_TRUE(IsWindowVisible(tip));
    hl::click({150, 150});
    hl::mouseMove({152, 152});
    run(2000);
    EXPECT_FALSE(IsWindowVisible(tip)) << "no tip again until the pointer leaves the tool";

    hl::mouseMove({300, 250});
    hl::mouseMove({150, 150});
    run(GetDoubleClickTime());
    EXPECT_TRUE(IsWindowVisible(tip));
    run(5000);
    EXPECT_FALSE(IsWindowVisible(tip)) << "a tip goes after five seconds";

    hl::mouseMove({300, 250});
    hl::mouseMove({150, 150});
    run(GetDoubleClickTime());
    setTool(tip, {0, 0, 0, 0}, "播放");
    EXPECT_FALSE(IsWindowVisible(tip)) << "an emptied rectangle hides the tip at once";
    hl::mouseMove({151, 150});
    run(1000);
    EXPECT_FALSE(IsWindowVisible(tip));

    SendMessage(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    DestroyWindow(tip);
    hl::mouseMove({160, 160});  // the owner's mouse after its tooltip is gone
    run(1000);
}

TEST_F(Tooltip, LongTextsWrapAtTheMaximumWidth) {
    setTool(tip, {0, 0, 300, 200}, "短");
    hl::mouseMove({150, 150});
    run(GetDoubleClickTime());
    Rect one;
    GetWindowRect(tip, &one);
    ASSERT_TRUE(IsWindowVisible(tip));
    std::string longText;
    for (int i = 0; i < 120; ++i) longText += "长";
    setTool(tip, {0, 0, 300, 200}, longText.c_str());
    EXPECT_EQ(GetTooltipShownText(tip), longText);
    Rect wrapped;
    GetWindowRect(tip, &wrapped);
    EXPECT_LE(wrapped.width(), 600);
    EXPECT_GT(wrapped.width(), 300);
    EXPECT_GE(wrapped.height(), 2 * one.height() - 4) << "wrapped onto several lines";
}

TEST_F(Tooltip, WithoutAlwaysTipOnlyWhileTheOwnerIsActive) {
    Hwnd quiet = makeTip(0);
    SendMessage(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessage(quiet, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    setTool(quiet, {0, 0, 300, 200}, "提示");
    Hwnd other = make("other", {600, 600, 700, 700});
    ASSERT_EQ(GetActiveWindow(), other);
    hl::mouseMove({150, 150});
    run(1000);
    EXPECT_FALSE(IsWindowVisible(quiet));
    SetActiveWindow(host);
    hl::mouseMove({151, 150});
    run(GetDoubleClickTime());
    EXPECT_EQ(GetTooltipShownText(quiet), "提示");
}

}  // namespace
}  // namespace wintest
