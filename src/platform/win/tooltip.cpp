// The tooltip common control: a topmost popup that shows the text of the tool under the
// pointer. Tools with TTF_SUBCLASS watch their owner's mouse messages themselves (the
// window system hands them over before the owner's procedure runs), so nothing relays them.
#include <algorithm>
#include <map>

#include "platform/gdiplus/GpImage.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/text.h"
#include "platform/kernel/codepage.h"
#include "platform/win/internal.h"

namespace platform {
namespace detail {
namespace {

// SetTimer keys timers by window and id, so each tooltip window has its own pair and these two
// numbers need only differ from each other.
constexpr std::intptr_t kShowTimer = 1, kHideTimer = 2;
constexpr UINT kAutoPopMs = 5000;
constexpr int kPadX = 4, kPadY = 2, kBelowPointer = 20;
constexpr float kFontPixels = 12.0f;

// Owner and id together name a tool in later messages. The rectangle is tested against positions
// in the owner's client coordinates.
struct Tool {
    UINT flags = 0;
    Hwnd owner;
    std::uintptr_t id = 0;
    Rect rect;
    std::string text;
};

// State of one tooltip window. pending, shown and quiet are indexes into tools, -1 for none, so
// whatever removes a tool must renumber them. A wait starts only while nothing shows and showTip
// clears pending, so pending and shown are not both set.
struct Tip {
    std::vector<Tool> tools;
    ColorRef back = RGB(255, 255, 225);
    ColorRef fore = RGB(0, 0, 0);
    int maxWidth = -1;
    bool active = true;
    int pending = -1;  // tool waiting for the show delay
    int shown = -1;    // tool whose tip shows
    int quiet = -1;    // tool clicked on: no tip until the pointer leaves it
};

// Allocated once and not deleted, so the table stays usable while other static objects are
// destroyed at exit. A map also keeps a Tip& valid when entries for other windows come or go.
std::map<std::int32_t, Tip>& tips() {
    static auto* all = new std::map<std::int32_t, Tip>;
    return *all;
}

Tip* tipOf(Hwnd tip) {
    auto it = tips().find(tip.value);
    return it == tips().end() ? nullptr : &it->second;
}

// The first match wins; a null ti gives -1, so an index of 0 or more also tells the caller that ti
// can be read.
int findTool(const Tip& t, const TOOLINFO* ti) {
    if (!ti) return -1;
    for (std::size_t i = 0; i < t.tools.size(); ++i)
        if (t.tools[i].owner == ti->hwnd && t.tools[i].id == ti->uId) return static_cast<int>(i);
    return -1;
}

// Where rectangles overlap, the tool added first wins. Tools without TTF_SUBCLASS are passed over,
// so mouse messages do not bring up their tips.
int toolAt(const Tip& t, Hwnd owner, Point pt) {
    for (std::size_t i = 0; i < t.tools.size(); ++i) {
        const Tool& tool = t.tools[i];
        if (tool.owner == owner && (tool.flags & TTF_SUBCLASS) && tool.rect.contains(pt)) return static_cast<int>(i);
    }
    return -1;
}

// Text laid out for the tip: one line, or wrapped at the maximum width.
struct Layout {
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;
    GpStringFormat* format = nullptr;
    // Failures leave null handles instead of stopping the construction, which is why the
    // destructor tests each one.
    Layout(int maxWidth) {
        // The face the program's interface draws in, so that a tip's Latin letters match
        // the rest (the song face has bitmap-like ones at this size); 宋体 where it is missing.
        for (const WCHAR* face : {u"微软雅黑", u"宋体"}) {
            if (GdipCreateFontFamilyFromName(face, nullptr, &family) == GpStatus::Ok) break;
            family = nullptr;
        }
        if (family) GdipCreateFont(family, kFontPixels, 0, GpUnit::Pixel, &font);
        GdipStringFormatGetGenericDefault(&format);
        if (format && maxWidth <= 0) GdipSetStringFormatFlags(format, 0x1000);  // no wrapping
    }
    ~Layout() {
        if (format) GdipDeleteStringFormat(format);
        if (font) GdipDeleteFont(font);
        if (family) GdipDeleteFontFamily(family);
    }
    // A copy would hold the same handles and delete them a second time.
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
};

// GDI+ takes a layout width of 0 as no limit, hence the floor of 1 for narrow settings: 200 gives
// 192, 5 gives 1 rather than -3, and -1 gives 0.
float textWidthLimit(int maxWidth) { return maxWidth > 0 ? static_cast<float>(std::max(maxWidth - 2 * kPadX, 1)) : 0.0f; }

Size measureTip(const std::u16string& text, int maxWidth) {
    Layout layout(maxWidth);
    GpBitmap* bitmap = nullptr;
    GpGraphics* g = nullptr;
    RectF bounds{};
    // Measuring needs a graphics object but no real drawing surface, so one pixel is enough. If
    // either call fails, bounds stays zero and the result is the padding alone, 8 by 4.
    if (GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap) == GpStatus::Ok &&
        GdipGetImageGraphicsContext(bitmap, &g) == GpStatus::Ok) {
        RectF area{0, 0, textWidthLimit(maxWidth), 0};
        GdipMeasureString(g, reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<int>(text.size()), layout.font,
                          &area, layout.format, &bounds, nullptr, nullptr);
    }
    if (g) GdipDeleteGraphics(g);
    if (bitmap) GdipDisposeImage(bitmap);
    // Adding 0.999 before the cut rounds fractions up so that the last letter is not clipped: a
    // width of 30.2 becomes 31, plus 8 of padding is 39.
    return {static_cast<int>(bounds.w + 0.999f) + 2 * kPadX, static_cast<int>(bounds.h + 0.999f) + 2 * kPadY};
}

void paintTip(Hwnd hwnd, const Tip& t) {
    PAINTSTRUCT ps;
    Hdc dc = BeginPaint(hwnd, &ps);
    Rect client;
    GetClientRect(hwnd, &client);
    GpGraphics* g = nullptr;
    // A paint can arrive when no tip shows; the test keeps -1 from being used as an index, while
    // BeginPaint and EndPaint still run as a pair.
    if (t.shown >= 0 && GdipCreateFromHDC(dc, &g) == GpStatus::Ok) {
        // Sets full alpha and puts red in the high colour byte: the default background (255, 255,
        // 225) becomes 0xFFFFFFE1.
        auto argb = [](ColorRef c) { return Argb(0xFF000000u | (c.r() << 16) | (c.g() << 8) | c.b()); };
        GdipGraphicsClear(g, argb(t.back));
        GpPen* pen = nullptr;
        if (GdipCreatePen1(argb(t.fore), 1.0f, GpUnit::Pixel, &pen) == GpStatus::Ok) {
            // The pen is one wide and centred on its path, so the half steps put it inside the
            // edge: at a width of 60 the path runs from 0.5 to 59.5 and the stroke covers 0 to 60.
            GdipDrawRectangle(g, pen, 0.5f, 0.5f, static_cast<float>(client.width() - 1), static_cast<float>(client.height() - 1));
            GdipDeletePen(pen);
        }
        // Built from the same maximum width as in measureTip, so that lines break where they did
        // when the window was sized.
        Layout layout(t.maxWidth);
        GpSolidFill* brush = nullptr;
        std::u16string text = gbkToUtf16(t.tools[static_cast<std::size_t>(t.shown)].text);
        if (GdipCreateSolidFill(argb(t.fore), &brush) == GpStatus::Ok) {
            RectF area{static_cast<float>(kPadX), static_cast<float>(kPadY), textWidthLimit(t.maxWidth), 0};
            GdipDrawString(g, reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<int>(text.size()), layout.font,
                           &area, layout.format, brush);
            GdipDeleteBrush(brush);
        }
        GdipDeleteGraphics(g);
    }
    EndPaint(hwnd, &ps);
}

// Ends a wait as well as a visible tip, and may be called when there is neither. quiet is left
// alone, so a tool that was clicked stays silent after its tip goes.
void hideTip(Hwnd hwnd, Tip& t) {
    t.pending = -1;
    KillTimer(hwnd, kShowTimer);
    KillTimer(hwnd, kHideTimer);
    if (t.shown < 0) return;
    // Cleared before the window is hidden, so that messages handled during ShowWindow already find
    // no tip.
    t.shown = -1;
    ShowWindow(hwnd, SW_HIDE);
}

// Below the pointer, kept on the screen.
void showTip(Hwnd hwnd, Tip& t, int index) {
    const Tool& tool = t.tools[static_cast<std::size_t>(index)];
    // The wait is over even if the text turns out to be empty; otherwise the repeating show timer
    // would keep firing.
    t.pending = -1;
    KillTimer(hwnd, kShowTimer);
    if (tool.text.empty()) return;
    Size size = measureTip(gbkToUtf16(tool.text), t.maxWidth);
    Point at = state().asyncCursorPos;
    at.y += kBelowPointer;
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // With a screen 1920 wide and a tip of 100, a pointer at 1900 gives 1820. The outer max keeps
    // the left edge visible when the tip is wider than the screen.
    at.x = std::max(0, std::min(at.x, screenW - size.cx));
    // Too low for the screen, the tip goes above the pointer itself: on a height of 1080, a
    // pointer at 1070 and a tip 18 high give 1052.
    if (at.y + size.cy > screenH) at.y = state().asyncCursorPos.y - size.cy;
    // Set before the window appears, since paintTip takes its text from this index.
    t.shown = index;
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The new tip may have the size of the last one, so the repaint is asked for explicitly.
    InvalidateRect(hwnd, nullptr, 1);
    // The same key replaces a running timer, so each tip shown gets the full five seconds.
    SetTimer(hwnd, kHideTimer, kAutoPopMs, 0);
}

// Asked when a wait begins and again when it ends, as the active window may change in between.
// Deactivating the control overrules TTS_ALWAYSTIP.
bool mayShow(Hwnd hwnd, const Tip& t, Hwnd owner) {
    if (!t.active) return false;
    if (GetWindowLong(hwnd, GWL_STYLE) & TTS_ALWAYSTIP) return true;
    Window* top = topLevelOf(owner);
    return top && top->hwnd == state().active;
}

void observeOne(Hwnd hwnd, Tip& t, Hwnd owner, UINT msg, LPARAM lParam) {
    // Messages from one owner must not hide a tip or cancel a wait that belongs to another owner's
    // tool.
    bool ownsCurrent = (t.shown >= 0 && t.tools[static_cast<std::size_t>(t.shown)].owner == owner) ||
                       (t.pending >= 0 && t.tools[static_cast<std::size_t>(t.pending)].owner == owner);
    if (msg != WM_MOUSEMOVE) {
        // A release keeps the quiet tool its press chose, and WM_MOUSELEAVE carries no position to
        // look up.
        if (msg != WM_MOUSELEAVE && msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP)
            t.quiet = toolAt(t, owner, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (msg == WM_MOUSELEAVE) t.quiet = -1;
        if (ownsCurrent && msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP) hideTip(hwnd, t);
        return;
    }
    int index = toolAt(t, owner, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // After a press on tool 2, moves within it keep quiet at 2. The first move onto another tool
    // or onto none clears it, and coming back to tool 2 can then start a new wait.
    if (index != t.quiet) t.quiet = -1;
    if (index < 0 || index == t.quiet || !mayShow(hwnd, t, owner)) {
        if (ownsCurrent) hideTip(hwnd, t);
        return;
    }
    // Further moves on the same tool do not restart the delay or move a visible tip.
    if (index == t.shown || index == t.pending) return;
    if (t.shown >= 0) {  // moving from one tip to the next shows it at once
        showTip(hwnd, t, index);
        return;
    }
    // Going from one waiting tool to another replaces the timer, so the delay starts afresh for
    // the new tool.
    t.pending = index;
    SetTimer(hwnd, kShowTimer, GetDoubleClickTime(), 0);
}

void removeTool(Hwnd hwnd, Tip& t, int index) {
    // Hiding comes first because the loop below only corrects numbers; it would leave the window
    // on the screen.
    if (index == t.shown || index == t.pending) hideTip(hwnd, t);
    t.tools.erase(t.tools.begin() + index);
    // Later tools move down one place: removing tool 1 turns an index of 2 into 1, and an index of
    // 1 into -1.
    for (int* at : {&t.shown, &t.pending, &t.quiet})
        if (*at > index) --*at; else if (*at == index) *at = -1;
}

LRESULT toolMessage(Hwnd hwnd, Tip& t, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
    int index = findTool(t, ti);
    switch (msg) {
        case TTM_ADDTOOLA:
            if (!ti) return 0;
            t.tools.push_back({ti->uFlags, ti->hwnd, ti->uId, ti->rect, ti->lpszText ? ti->lpszText : ""});
            return 1;
        case TTM_DELTOOLA:
            if (index >= 0) removeTool(hwnd, t, index);
            return 0;
        case TTM_NEWTOOLRECTA:
            if (index < 0) return 0;
            t.tools[static_cast<std::size_t>(index)].rect = ti->rect;
            // A tool moved to another non-empty rectangle keeps its tip until the next mouse
            // message is judged against the new place.
            if (ti->rect.empty() && (index == t.shown || index == t.pending)) hideTip(hwnd, t);
            return 0;
        case TTM_UPDATETIPTEXTA:
            if (index < 0) return 0;
            t.tools[static_cast<std::size_t>(index)].text = ti->lpszText ? ti->lpszText : "";
            // Showing again fits the window to the new text, places it at the present pointer and
            // restarts the five seconds. A waiting tool needs nothing, as its text is read when
            // the wait ends.
            if (index == t.shown) {
                // showTip returns early on an empty text without hiding the old tip, so that case
                // is handled here.
                if (t.tools[static_cast<std::size_t>(index)].text.empty()) hideTip(hwnd, t);
                else showTip(hwnd, t, index);
            }
            return 0;
        case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(t.tools.size());
        // The two colour messages leave the switch by break to reach the repaint at the end.
        case TTM_SETTIPBKCOLOR: t.back = ColorRef(static_cast<std::uint32_t>(wParam)); break;
        case TTM_SETTIPTEXTCOLOR: t.fore = ColorRef(static_cast<std::uint32_t>(wParam)); break;
        case TTM_SETMAXTIPWIDTH: {
            int previous = t.maxWidth;
            t.maxWidth = static_cast<int>(lParam);
            return previous;
        }
        // Switching on shows nothing by itself; the next mouse move over a tool starts the wait.
        case TTM_ACTIVATE:
            t.active = wParam != 0;
            if (!t.active) hideTip(hwnd, t);
            return 0;
        default: return 0;
    }
    InvalidateRect(hwnd, nullptr, 1);
    return 0;
}

LRESULT tooltipProc(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) tips()[hwnd.value] = Tip{};
    Tip* t = tipOf(hwnd);
    if (msg == WM_NCDESTROY) tips().erase(hwnd.value);
    // After WM_NCDESTROY the entry is gone and t dangles, so the message is tested here, before
    // anything reads through t.
    if (!t || msg == WM_NCDESTROY) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg >= TTM_ACTIVATE && msg <= TTM_SETMAXTIPWIDTH) return toolMessage(hwnd, *t, msg, wParam, lParam);
    switch (msg) {
        case WM_TIMER:
            if (wParam == kHideTimer) {
                hideTip(hwnd, *t);
            } else if (wParam == kShowTimer) {
                // Window timers repeat until killed, and the delay must fire only once.
                KillTimer(hwnd, kShowTimer);
                int index = t->pending;
                if (index < 0) return 0;
                const Tool& tool = t->tools[static_cast<std::size_t>(index)];
                // The pointer may have left the tool without a further move message reaching the
                // owner, so its present position decides. A failed conversion also ends the wait.
                Point pt = state().asyncCursorPos;
                if (ScreenToClient(tool.owner, &pt) && tool.rect.contains(pt) && mayShow(hwnd, *t, tool.owner))
                    showTip(hwnd, *t, index);
                else
                    t->pending = -1;
            }
            return 0;
        case WM_PAINT: paintTip(hwnd, *t); return 0;
        // paintTip clears the whole client area itself; erasing first would only add flicker.
        case WM_ERASEBKGND: return 1;
        // A click on the tip must not take activation from the owner's window, on which mayShow
        // depends.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void registerTooltipClass() {
    WNDCLASSEX wc;
    wc.lpszClassName = TOOLTIPS_CLASS;
    wc.lpfnWndProc = WndProcFromFunction(tooltipProc);
    wc.hCursor = LoadCursor(Hmodule(), IDC_ARROW);
    RegisterClassEx(wc);
}

// True from a tooltip window's WM_NCCREATE to its WM_NCDESTROY, even if it has no tools.
bool tooltipsWatching() { return !tips().empty(); }

void tooltipObserve(Hwnd owner, UINT msg, LPARAM lParam) {
    // Showing or hiding a tip can run window procedures that create or destroy tooltips, so the
    // handles are copied first and each one, like the owner, is looked up again before use.
    std::vector<std::int32_t> handles;
    for (const auto& entry : tips()) handles.push_back(entry.first);
    for (std::int32_t h : handles) {
        Tip* t = tipOf(Hwnd(h));
        if (t && win(Hwnd(h)) && win(owner)) observeOne(Hwnd(h), *t, owner, msg, lParam);
    }
}

}  // namespace detail

// Also empty for a window that is not a tooltip. The bytes are GBK, as the tool stores them.
std::string GetTooltipShownText(Hwnd tooltip) {
    const detail::Tip* t = detail::tipOf(tooltip);
    if (!t || t->shown < 0) return {};
    return t->tools[static_cast<std::size_t>(t->shown)].text;
}

}  // namespace platform
