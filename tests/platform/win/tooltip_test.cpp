// The tooltip common control: tools that watch their owner's mouse, the show delay, hiding,
// empty rectangles and texts, wrapping at the maximum width, on the headless desktop.
#include "WinFixture.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/text.h"

namespace wintest {
namespace {

namespace hl = platform::headless;

// A host window, an always-tip tooltip and one tool tying them together. SetUp adds the tool
// without choosing a rectangle or text; the tests give it both through setTool and then drive the
// desktop's mouse and the clock, so what they check is what the control does by itself.
class Tooltip : public WinFixture {
protected:
    void SetUp() override {
        WinFixture::SetUp();
        host = make("host", {100, 100, 400, 300});
        tip = makeTip(TTS_ALWAYSTIP);
        ASSERT_TRUE(tip);
        // The message returns the previous maximum, and -1 means that none had been set.
        // LongTextsWrapAtTheMaximumWidth relies on this 600.
        EXPECT_EQ(SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 600), -1);
        // With this flag the control listens to the host's mouse messages itself, so the tests
        // relay none to it.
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
    // Pumps before looking at the clock, so run(0) still delivers waiting messages. A wait may end
    // early, for instance for a timer, so the remainder is worked out anew on each round.
    void run(std::uint64_t ms) {
        std::uint64_t end = clock_->nowMs() + ms;
        pump();
        while (clock_->nowMs() < end) {
            MsgWaitForCondition(nullptr, static_cast<DWORD>(end - clock_->nowMs()));
            pump();
        }
    }
    // Works on a copy of `tool`, whose hwnd and uId tell the control which tool is meant. The
    // rectangle is in the host's client coordinates, about 100 less each way than the screen
    // points given to the mouse.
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
    // Longer than the show delay, so only the empty rectangle can explain the missing tip.
    run(1000);
    EXPECT_EQ(GetTooltipShownText(tip), "") << "an all-zero rectangle covers nothing";

    setTool(tip, {40, 40, 80, 80}, "播放");
    hl::mouseMove({151, 151});
    // Stopping one millisecond short and then running one more pins the delay to exactly the
    // double-click time.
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
    // No time passes here: leaving the tool hides the tip as soon as the move is handled.
    run(0);
    EXPECT_FALSE(IsWindowVisible(tip));

    hl::mouseMove({150, 150});
    run(GetDoubleClickTime());
    EXPECT_TRUE(IsWindowVisible(tip));
    hl::click({150, 150});
    hl::mouseMove({152, 152});
    run(2000);
    EXPECT_FALSE(IsWindowVisible(tip)) << "no tip again until the pointer leaves the tool";

    // The loop does not run between the two moves, yet the departure has to count, or the press
    // above would still hold the tip back.
    hl::mouseMove({300, 250});
    hl::mouseMove({150, 150});
    run(GetDoubleClickTime());
    EXPECT_TRUE(IsWindowVisible(tip));
    run(5000);
    EXPECT_FALSE(IsWindowVisible(tip)) << "a tip goes after five seconds";

    hl::mouseMove({300, 250});
    hl::mouseMove({150, 150});
    run(GetDoubleClickTime());
    // Checked without running the loop, so the hiding has to happen inside the messages setTool
    // sends.
    setTool(tip, {0, 0, 0, 0}, "播放");
    EXPECT_FALSE(IsWindowVisible(tip)) << "an emptied rectangle hides the tip at once";
    hl::mouseMove({151, 150});
    run(1000);
    EXPECT_FALSE(IsWindowVisible(tip));

    SendMessage(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
    DestroyWindow(tip);
    // Nothing is expected afterwards; the step passes if the host handles the move and the
    // following second without its tooltip.
    hl::mouseMove({160, 160});  // the owner's mouse after its tooltip is gone
    run(1000);
}

// Which pixels of a w x h picture are ink (darker than mid grey) when `text` is drawn at
// (4, 2), 12 pixels high, in `face` on white: the tip's own text area.
std::vector<bool> inkOf(const char16_t* face, const std::u16string& text, int w, int h) {
    GpBitmap* bitmap = nullptr;
    GpGraphics* g = nullptr;
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;
    GpStringFormat* format = nullptr;
    GpSolidFill* black = nullptr;
    std::vector<bool> ink(static_cast<std::size_t>(w * h), false);
    if (GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &bitmap) != GpStatus::Ok ||
        GdipGetImageGraphicsContext(bitmap, &g) != GpStatus::Ok ||
        GdipCreateFontFamilyFromName(face, nullptr, &family) != GpStatus::Ok) {
        ADD_FAILURE() << "no picture or face to compare with";
        return ink;
    }
    // A new bitmap is transparent black, whose green of 0 would count as ink everywhere.
    GdipGraphicsClear(g, Argb(0xFFFFFFFFu));
    GdipCreateFont(family, 12.0f, 0, GpUnit::Pixel, &font);
    GdipStringFormatGetGenericDefault(&format);
    GdipSetStringFormatFlags(format, 0x1000);
    GdipCreateSolidFill(Argb(0xFF000000u), &black);
    // A layout rectangle without width and height sets no limits, so the text is neither wrapped
    // nor clipped.
    RectF area{4, 2, 0, 0};
    GdipDrawString(g, reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<int>(text.size()), font, &area, format,
                   black);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Argb c{};
            GdipBitmapGetPixel(bitmap, x, y, &c);
            // Green alone stands for the brightness, as the text is black on white: a smoothed
            // edge of 64 is ink, one of 144 is not.
            ink[static_cast<std::size_t>(y * w + x)] = ((c.value >> 8) & 0xFF) < 128;
        }
    }
    GdipDeleteBrush(black);
    GdipDeleteStringFormat(format);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
    GdipDeleteGraphics(g);
    GdipDisposeImage(bitmap);
    return ink;
}

// A tip's Latin letters are drawn in the face the interface uses, not in the song face,
// whose small Latin letters look like a bitmap font's.
TEST_F(Tooltip, TipsDrawInTheInterfacesFace) {
    // White, as in inkOf, so that the same threshold separates letters from background in both
    // pictures.
    SendMessage(tip, TTM_SETTIPBKCOLOR, RGB(255, 255, 255).value, 0);
    setTool(tip, {0, 0, 300, 200}, "Intro Applause 42");
    hl::mouseMove({150, 150});
    run(GetDoubleClickTime());
    ASSERT_TRUE(IsWindowVisible(tip));
    const Surface* shown = hl::shownPicture(tip);
    ASSERT_NE(shown, nullptr);
    const int w = shown->width, h = shown->height;
    std::vector<bool> tipInk(static_cast<std::size_t>(w * h), false);
    // The frame's one-pixel border is no letter.
    for (int y = 1; y < h - 1; ++y) {
        // The skipped border stays false, as it is in inkOf, so the two pictures can be compared
        // whole.
        for (int x = 1; x < w - 1; ++x) tipInk[static_cast<std::size_t>(y * w + x)] = ((shown->at(x, y) >> 8) & 0xFF) < 128;
    }
    const std::u16string text = u"Intro Applause 42";
    EXPECT_TRUE(tipInk == inkOf(u"微软雅黑", text, w, h)) << "the interface's face";
    // Shows that the comparison can tell faces apart; without it, a match above could mean that
    // both faces draw alike.
    EXPECT_FALSE(tipInk == inkOf(u"宋体", text, w, h)) << "the song face";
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
    // The tip is already up, so the new text has to resize it at once, without another delay. At
    // about 12 pixels each, 120 characters need some 1440 pixels, far more than 600.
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
    // The tool moves from the always-tip control to the quiet one, so only the latter watches the
    // host.
    SendMessage(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessage(quiet, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    setTool(quiet, {0, 0, 300, 200}, "提示");
    Hwnd other = make("other", {600, 600, 700, 700});
    ASSERT_EQ(GetActiveWindow(), other);
    hl::mouseMove({150, 150});
    run(1000);
    EXPECT_FALSE(IsWindowVisible(quiet));
    SetActiveWindow(host);
    // A tip is considered when the mouse moves, so activation is followed by a move to a new
    // point.
    hl::mouseMove({151, 150});
    run(GetDoubleClickTime());
    EXPECT_EQ(GetTooltipShownText(quiet), "提示");
}

}  // namespace
}  // namespace wintest
