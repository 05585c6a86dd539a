// Layered presentation, click-through, window shapes, z-order, the system move and size
// loops, window DCs, hotkeys, the tray icon and dropped files.
#include "platform/gdi/PixelsVersion.h"
#include "platform/gdi/fresh_pages.h"
#include "platform/win/PictureVersion.h"
#include "platform/trace.h"
#include "platform/win/internal.h"
#include "WinFixture.h"

namespace wintest {
namespace {

using Strings = std::vector<std::string>;
namespace hl = platform::headless;

class Desktop : public WinFixture {};

// A memory DC holding a w x h picture whose left half is opaque red and right half is
// fully transparent.
Hdc halfRedDc(int w, int h, Hbitmap* bitmap) {
    Hdc dc = CreateCompatibleDC(Hdc());
    *bitmap = CreateCompatibleBitmap(dc, w, h);
    SelectObject(dc, *bitmap);
    Surface* s = GetDCSurface(dc);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) s->row(y)[x] = 0xFFFF0000;
    return dc;
}

TEST_F(Desktop, LayeredWindowShowsWhatItPresentedAndMovesWithMessages) {
    Hwnd w = make("w", {10, 10, 20, 20}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    Hbitmap bmp;
    Hdc src = halfRedDc(40, 20, &bmp);
    clearLog();
    Point pos{100, 50};
    Size size{40, 20};
    Point from{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(w, Hdc(), &pos, &size, src, &from, ColorRef(), &blend, ULW_ALPHA));
    EXPECT_EQ(seen({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (Strings{"w:POSCHANGING", "w:POSCHANGED", "w:MOVE", "w:SIZE"}));
    Rect r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (Rect{100, 50, 140, 70}));
    const Surface* shown = GetWindowSurface(w);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->at(5, 5), 0x80800000u);  // premultiplied red times 128/255
    EXPECT_EQ(shown->at(30, 5), 0u);
    EXPECT_GE(hl::presentCount(w), 1);
    DeleteDC(src);
}

// A layered window resized before its first picture still answers a blank picture of its
// size; its first picture (whole, a part of a larger source, or at half alpha) then shows
// exactly what was given, in the window and on the desktop, and so does a second one.
TEST_F(Desktop, ALayeredWindowsFirstPictureShowsWhatWasGivenWhateverCameBefore) {
    struct Case {
        const char* name;
        int sourceWidth;
        Point from;
        std::uint8_t alpha;
        std::uint32_t left, right;  // the window's pixels at (5, 5) and (35, 5)
    };
    const Case cases[] = {
        {"the whole source", 40, {0, 0}, 255, 0xFFFF0000u, 0u},
        {"a part of a larger source", 100, {10, 0}, 255, 0xFFFF0000u, 0xFFFF0000u},
        {"at half alpha", 40, {0, 0}, 128, 0x80800000u, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hwnd w = make(c.name, {10, 10, 20, 20}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
        ASSERT_TRUE(SetWindowPos(w, Hwnd(), 0, 0, 30, 15, SWP_NOMOVE | SWP_NOZORDER));
        const Surface* blank = GetWindowSurface(w);
        ASSERT_NE(blank, nullptr);
        EXPECT_EQ(blank->width, 30);
        EXPECT_EQ(blank->height, 15);
        EXPECT_EQ(std::count(blank->pixels.begin(), blank->pixels.end(), 0u), 30 * 15);
        EXPECT_EQ(WindowFromPoint({15, 15}), Hwnd()) << "nothing presented takes no input";
        Hbitmap bmp;
        Hdc src = halfRedDc(c.sourceWidth, 20, &bmp);
        Point pos{0, 0};
        Size size{40, 20};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, c.alpha, AC_SRC_ALPHA};
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(UpdateLayeredWindow(w, Hdc(), &pos, &size, src, &c.from, ColorRef(), &blend, ULW_ALPHA));
            const Surface* picture = GetWindowSurface(w);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->width, 40);
            EXPECT_EQ(picture->at(5, 5), c.left) << round;
            EXPECT_EQ(picture->at(35, 5), c.right) << round;
            const Surface* shown = hl::shownPicture(w);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->pixels, picture->pixels) << round;
        }
        DeleteDC(src);
        DestroyWindow(w);
    }
}

// A window made layered shows nothing until it is given a picture: what was drawn on its
// picture is cleared. A picture nothing drew on is transparent already and is left alone,
// its memory to be written first by the first picture (a large window's pages stay absent).
TEST_F(Desktop, AWindowMadeLayeredShowsNothingAndAnUntouchedPictureIsLeftAlone) {
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(Hwnd)> before;
        bool untouched;
    };
    const Case cases[] = {
        {"drawn on", WS_POPUP, fillRed, false},
        {"shown and painted", WS_POPUP | WS_VISIBLE, [](Hwnd) {}, false},
        {"layered before, drawn on since", WS_POPUP,
         [](Hwnd w) {
             SetWindowLong(w, GWL_EXSTYLE, WS_EX_LAYERED);
             SetWindowLong(w, GWL_EXSTYLE, 0);
             fillRed(w);
         },
         false},
        {"never drawn on", WS_POPUP, [](Hwnd) {}, true},
    };
    for (const Case& c : cases) {
        // Over the largest block the heap keeps for itself: new memory from the system.
        Hwnd w = make(c.name, {0, 0, 4200, 2200}, c.style);
        c.before(w);
        SetWindowLong(w, GWL_EXSTYLE, WS_EX_LAYERED);
        const Surface* shown = GetWindowSurface(w);
        ASSERT_TRUE(shown && shown->width == 4200) << c.name;
        const std::size_t bytes = shown->pixels.size() * sizeof(std::uint32_t);
        if (c.untouched) {
            EXPECT_GE(absentPages(shown->pixels.data(), bytes) + 2, bytes / pageBytes()) << c.name;
        }
        EXPECT_TRUE(std::all_of(shown->pixels.begin(), shown->pixels.end(), [](std::uint32_t p) { return p == 0; }))
            << c.name;
        DestroyWindow(w);
    }
}

// A whole picture the caller gives away becomes the window's own, its pixels not copied; a
// picture that does not fit the size asked for is copied, and stays the caller's.
TEST_F(Desktop, APictureGivenAwayBecomesTheLayeredWindowsOwn) {
    Hwnd w = make("w", {10, 10, 20, 20}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    Hbitmap bmp;
    Hdc src = halfRedDc(40, 20, &bmp);
    Surface* given = GetDCSurface(src);
    const std::uint32_t* pixels = given->pixels.data();
    ASSERT_TRUE(UpdateLayeredWindowSurface(w, nullptr, std::move(*given), Size{40, 20}));
    const Surface* picture = GetWindowSurface(w);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixels.data(), pixels) << "taken, not copied";
    EXPECT_EQ(picture->width, 40);
    EXPECT_EQ(picture->at(5, 5), 0xFFFF0000u);
    EXPECT_EQ(picture->at(35, 5), 0u);
    EXPECT_TRUE(given->empty());
    EXPECT_EQ(hl::shownPicture(w)->pixels, picture->pixels);
    DeleteDC(src);

    Hdc larger = halfRedDc(100, 20, &bmp);
    given = GetDCSurface(larger);
    ASSERT_TRUE(UpdateLayeredWindowSurface(w, nullptr, std::move(*given), Size{40, 20}));
    EXPECT_EQ(GetWindowSurface(w)->at(35, 5), 0xFFFF0000u) << "the left 40 columns of the larger picture";
    EXPECT_EQ(given->width, 100);
    EXPECT_EQ(given->at(5, 5), 0xFFFF0000u) << "copied: still the caller's";
    DeleteDC(larger);
    DestroyWindow(w);
}

// A part of a layered window's picture put pixel for pixel from a memory DC is noted with
// the source's version and the window picture's versions around the copy; any other put
// is not. The versions change with whatever may have written the pixels (a GDI call on the
// DC, the pixels handed out to draw on, a window DC drawn on) and stay while the pixels are
// only looked at; once a bitmap's address went out its version tells nothing.
TEST_F(Desktop, APartPutFromAMemoryDcIsNotedAndEveryOtherChangeToEitherPictureIsSeen) {
    Hwnd w = make("w", {10, 10, 50, 30}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    Hbitmap bmp;
    Hdc src = halfRedDc(40, 20, &bmp);
    ASSERT_TRUE(UpdateLayeredWindow(w, Hdc(), nullptr, nullptr, src, nullptr, ColorRef(), nullptr, ULW_ALPHA));
    EXPECT_EQ(GetLastLayeredCopy(w).after, 0u) << "a whole picture is no part";

    const Rect part{4, 2, 30, 9};
    const Point origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UPDATELAYEREDWINDOWINFO info;
    info.hdcSrc = src, info.pptSrc = &origin, info.pblend = &blend, info.dwFlags = ULW_ALPHA, info.prcDirty = &part;
    const std::uint64_t before = GetWindowPictureVersion(w);
    const std::uint64_t source = GetDCPixelsVersion(src);
    ASSERT_NE(source, 0u);
    ASSERT_TRUE(UpdateLayeredWindowIndirect(w, &info));
    LayeredCopy put = GetLastLayeredCopy(w);
    EXPECT_EQ(put.area, part);
    EXPECT_EQ(put.source, source) << "putting reads the source without changing it";
    EXPECT_EQ(put.before, before);
    EXPECT_EQ(put.after, GetWindowPictureVersion(w));
    EXPECT_NE(put.after, before);

    GetDCPixels(src);
    EXPECT_EQ(GetDCPixelsVersion(src), source) << "looked at only";
    struct Reach {
        const char* name;
        void (*call)(Hdc dc);
    };
    const Reach reaches[] = {
        {"drawn on", [](Hdc dc) { SetPixel(dc, 1, 1, ColorRef(0x0000FF)); }},
        {"read by a call", [](Hdc dc) { GetPixel(dc, 1, 1); }},
        {"handed out to draw on", [](Hdc dc) { GetDCSurface(dc); }},
    };
    for (const Reach& r : reaches) {
        const std::uint64_t was = GetDCPixelsVersion(src);
        r.call(src);
        EXPECT_NE(GetDCPixelsVersion(src), was) << r.name;
    }

    blend.SourceConstantAlpha = 128;
    ASSERT_TRUE(UpdateLayeredWindowIndirect(w, &info));
    EXPECT_EQ(GetLastLayeredCopy(w).after, 0u) << "at half alpha the part is no copy";

    const std::uint64_t shown = GetWindowPictureVersion(w);
    EXPECT_EQ(GetWindowPictureVersion(w), shown);
    const Hdc dc = GetDC(w);
    SetPixel(dc, 3, 3, ColorRef(0x00FF00));
    ReleaseDC(w, dc);
    EXPECT_NE(GetWindowPictureVersion(w), shown) << "a window DC drawn on";

    BITMAPINFO section;
    section.bmiHeader.biWidth = 4;
    section.bmiHeader.biHeight = -4;
    const Hdc dib = CreateCompatibleDC(Hdc());
    SelectObject(dib, CreateDIBSection(Hdc(), &section, DIB_RGB_COLORS, nullptr));
    EXPECT_NE(GetDCPixelsVersion(dib), 0u);
    BITMAP bm;
    GetObject(GetCurrentBitmap(dib), sizeof bm, &bm);
    EXPECT_EQ(GetDCPixelsVersion(dib), 0u) << "the bitmap's address went out";
    DeleteDC(dib);
    DeleteDC(src);
    DestroyWindow(w);
}

TEST_F(Desktop, ClicksPassThroughTransparentPixelsShapesAndClickThroughWindows) {
    Hwnd below = make("below", {0, 0, 200, 200});
    Hwnd layered = make("layered", {0, 0, 40, 20}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
    Hbitmap bmp;
    Hdc src = halfRedDc(40, 20, &bmp);
    Point pos{0, 0};
    Size size{40, 20};
    Point from{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(layered, Hdc(), &pos, &size, src, &from, ColorRef(), &blend, ULW_ALPHA);
    DeleteDC(src);
    Hwnd shaped = make("shaped", {100, 100, 140, 140});
    SetWindowRgn(shaped, CreateEllipticRgn(0, 0, 40, 40), 1);
    Hwnd ghost = make("ghost", {150, 0, 190, 40}, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    struct Case {
        const char* name;
        Point at;
        Hwnd expected;
    };
    const Case cases[] = {
        {"opaque pixel of a layered window", {5, 5}, layered},
        {"transparent pixel of a layered window", {30, 5}, below},
        {"inside the round shape", {120, 120}, shaped},
        {"corner outside the round shape", {101, 101}, below},
        {"click-through window", {160, 10}, below},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowFromPoint(c.at), c.expected) << c.name;
    (void)ghost;
}

TEST_F(Desktop, ZOrderKeepsATopmostBandAndOwnedWindowsAboveTheirOwner) {
    Hwnd a = make("a", {0, 0, 10, 10});
    Hwnd top = make("top", {0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    Hwnd b = make("b", {0, 0, 10, 10});
    Hwnd owned = make("owned", {0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, 0, a);
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{top, owned, b, a}));
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{top, owned, a, b}));
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{b, top, owned, a}));
    EXPECT_TRUE(GetWindowLong(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{b, top, owned, a}));
    SetWindowPos(top, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{b, owned, a, top}));
    // Not topmost any more: HWND_NOTOPMOST leaves it where it is (turning the topmost
    // setting off must not raise the window).
    SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{b, owned, a, top}));
    ShowWindow(owned, SW_HIDE);
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{b, a, top}));
}

// A window that a topmost window owns is in the topmost band with it (the links window of a
// board kept on top), and a window owned by that one too.
TEST_F(Desktop, WindowsOwnedByATopmostWindowStayAboveIt) {
    Hwnd board = make("board", {0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    Hwnd links = make("links", {0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, 0, board);
    Hwnd box = make("box", {0, 0, 10, 10}, WS_POPUP | WS_VISIBLE, 0, links);
    Hwnd other = make("other", {0, 0, 10, 10});
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{box, links, board, other}));
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{box, links, board, other}));
    SetWindowPos(board, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{other, box, links, board}));
}

// A host in miniature: the last-message bookkeeping and the left-up rule that a body drag
// depends on (a drag ends with WM_CAPTURECHANGED after WM_MOVING; a press without motion
// ends after WM_SYSCOMMAND with the button up).
TEST_F(Desktop, MoveLoopLeftButtonUpRuleFiresExactlyOnce) {
    struct Case {
        const char* name;
        std::vector<Point> moves;
        Rect finalRect;
    };
    const Case cases[] = {
        {"drag", {{60, 60}, {80, 70}}, {140, 130, 240, 230}},
        {"press without motion", {}, {100, 100, 200, 200}},
    };
    for (const Case& c : cases) {
        Hwnd w = make("host", {100, 100, 200, 200});
        UINT lastMessage = 0;
        int leftUps = 0;
        react = [&](Hwnd h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
            if (m == WM_LBUTTONDOWN) {
                lastMessage = m;
                SendMessage(h, WM_NCLBUTTONDOWN, HTCAPTION, lp);
                *r = 0;
                return true;
            }
            if (m == WM_LBUTTONUP) {
                lastMessage = m;
                ++leftUps;
                return true;
            }
            if (m == WM_CAPTURECHANGED) {
                if (lastMessage == WM_MOVING ||
                    (lastMessage == WM_SYSCOMMAND && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)))
                    ++leftUps;
            }
            lastMessage = m;
            (void)wp;
            return false;
        };
        hl::mouseDown({150, 150});
        Point at{150, 150};
        for (Point d : c.moves) {
            at = {at.x + d.x - 50, at.y + d.y - 50};
            hl::mouseMove(at);
        }
        hl::mouseUp(at);
        clearLog();
        pump();
        EXPECT_EQ(leftUps, 1) << c.name;
        Rect r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r, c.finalRect) << c.name;
        Strings tail = seen({WM_MOVING, WM_CAPTURECHANGED, WM_EXITSIZEMOVE, WM_LBUTTONUP});
        if (c.moves.empty())
            EXPECT_EQ(tail, (Strings{"host:CAPTURECHANGED", "host:EXITSIZEMOVE"})) << c.name;
        else
            EXPECT_EQ(Strings(tail.end() - 3, tail.end()),
                      (Strings{"host:MOVING", "host:CAPTURECHANGED", "host:EXITSIZEMOVE"}))
                << c.name;
        react = nullptr;
        DestroyWindow(w);
        clock_->advance(1000);
    }
}

TEST_F(Desktop, SizeLoopFromAnEdgeHonoursTheMinimumAndEditedPositions) {
    Hwnd w = make("w", {100, 100, 200, 200});
    react = [&](Hwnd, UINT m, WPARAM, LPARAM lp, LRESULT*) {
        if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {80, 80};
        if (m == WM_WINDOWPOSCHANGING) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lp);
            if (wp->cy > 150) wp->cy = 150;  // a host may edit the size in place
        }
        return false;
    };
    hl::mouseDown({199, 199});
    hl::mouseMove({150, 300});
    hl::mouseMove({120, 320});
    hl::mouseUp({120, 320});
    react = [prev = react](Hwnd h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
        if (m == WM_LBUTTONDOWN) {
            SendMessage(h, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, lp);
            return true;
        }
        return prev(h, m, wp, lp, r);
    };
    pump();
    Rect r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (Rect{100, 100, 180, 250}));
}

// A host with size limits answers WM_GETMINMAXINFO with a minimum and a maximum tracking
// size; the size loop keeps every dragged edge between them.
TEST_F(Desktop, SizeLoopKeepsTheTrackingSizesForEveryEdge) {
    struct Case {
        const char* name;
        int edge;
        Point from, to;
        Rect expected;
    };
    const Case cases[] = {
        {"right within the limits", WMSZ_RIGHT, {199, 150}, {219, 150}, {100, 100, 220, 200}},
        {"bottom-right beyond the maximum", WMSZ_BOTTOMRIGHT, {199, 199}, {400, 400}, {100, 100, 250, 250}},
        {"left below the minimum", WMSZ_LEFT, {100, 150}, {190, 150}, {120, 100, 200, 200}},
        {"top-left beyond the maximum", WMSZ_TOPLEFT, {100, 100}, {0, 0}, {50, 50, 200, 200}},
        {"top below the minimum", WMSZ_TOP, {150, 100}, {150, 300}, {100, 120, 200, 200}},
    };
    for (const Case& c : cases) {
        Hwnd w = make("w", {100, 100, 200, 200});
        react = [&](Hwnd h, UINT m, WPARAM, LPARAM lp, LRESULT*) {
            if (m == WM_GETMINMAXINFO) {
                auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
                mmi->ptMinTrackSize = {80, 80};
                mmi->ptMaxTrackSize = {150, 150};
            }
            if (m == WM_LBUTTONDOWN) {
                SendMessage(h, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(c.edge), lp);
                return true;
            }
            return false;
        };
        hl::mouseDown(c.from);
        hl::mouseMove(c.to);
        hl::mouseUp(c.to);
        pump();
        Rect r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r, c.expected) << c.name;
        react = nullptr;
        DestroyWindow(w);
        clock_->advance(1000);
    }
}

TEST_F(Desktop, MaximiseMinimiseAndRestore) {
    hl::setScreen({0, 0, 800, 600}, {0, 0, 800, 560});
    Hwnd w = make("w", {100, 100, 200, 200});
    SendMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    Rect r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (Rect{0, 0, 800, 560}));
    EXPECT_TRUE(IsZoomed(w));
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (Rect{100, 100, 200, 200}));
    CloseWindow(w);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(hl::isShown(w));
    clearLog();
    EXPECT_TRUE(OpenIcon(w));
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(seen({WM_QUERYOPEN}), (Strings{"w:QUERYOPEN"}));
}

TEST_F(Desktop, OwnedPopupsGoAndComeWithTheirMinimisedOwner) {
    Hwnd owner = make("owner", {100, 100, 300, 300});
    Hwnd shown = make("shown", {120, 120, 160, 160}, WS_POPUP | WS_VISIBLE, 0, owner);
    Hwnd hidden = make("hidden", {130, 130, 170, 170}, WS_POPUP, 0, owner);
    clearLog();
    CloseWindow(owner);
    EXPECT_FALSE(hl::isShown(shown));
    EXPECT_FALSE(IsWindowVisible(shown));
    auto showMessages = [&] {
        std::vector<std::pair<std::string, LPARAM>> out;
        for (const Logged& l : log_)
            if (l.msg == WM_SHOWWINDOW) out.push_back({l.window + (l.wParam ? ":show" : ":hide"), l.lParam});
        return out;
    };
    using Shows = std::vector<std::pair<std::string, LPARAM>>;
    EXPECT_EQ(showMessages(), (Shows{{"shown:hide", SW_PARENTCLOSING}}));
    clearLog();
    EXPECT_TRUE(OpenIcon(owner));
    EXPECT_TRUE(hl::isShown(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(showMessages(), (Shows{{"shown:show", SW_PARENTOPENING}}));
    // A popup the program hides while its owner is away stays hidden when the owner returns.
    CloseWindow(owner);
    ShowWindow(shown, SW_HIDE);
    clearLog();
    EXPECT_TRUE(OpenIcon(owner));
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_TRUE(showMessages().empty());
}

// An X window manager minimises a window's transients with it: the popup is told it is an
// icon as well, before or after its owner (told late, its state read after the owner hid it).
// Brought back by its owner, it comes shown and restored, above the owner; an icon shown would
// take the owner back to the task bar with it.
TEST_F(Desktop, APopupTheDesktopMinimisedWithItsOwnerComesBackRestored) {
    for (bool popupFirst : {true, false}) {
        Hwnd owner = make("owner", {100, 100, 300, 300});
        Hwnd popup = make("popup", {120, 120, 160, 160}, WS_POPUP | WS_VISIBLE, 0, owner);
        if (popupFirst) platform::detail::desktopMinimized(popup, true);
        platform::detail::desktopMinimized(owner, true);
        if (!popupFirst) platform::detail::desktopMinimized(popup, true);
        EXPECT_FALSE(IsWindowVisible(popup)) << popupFirst;
        platform::detail::desktopMinimized(owner, false);
        EXPECT_FALSE(IsIconic(owner)) << popupFirst;
        EXPECT_TRUE(IsWindowVisible(popup) && !IsIconic(popup)) << popupFirst;
        EXPECT_TRUE(hl::isShown(popup)) << popupFirst;
        EXPECT_EQ(hl::zOrder(), (std::vector<Hwnd>{popup, owner})) << popupFirst;
        DestroyWindow(popup);
        DestroyWindow(owner);
    }
}

TEST_F(Desktop, AWindowThatAppearsIsPaintedWholeUnlessLayered) {
    struct Case {
        const char* name;
        DWORD exStyle;
        std::function<void(Hwnd)> show;
        bool painted;
    };
    const Case cases[] = {
        {"ShowWindow", 0, [](Hwnd w) { ShowWindow(w, SW_SHOW); }, true},
        {"SetWindowPos", 0,
         [](Hwnd w) { SetWindowPos(w, Hwnd(), 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER); }, true},
        {"layered window", WS_EX_LAYERED, [](Hwnd w) { ShowWindow(w, SW_SHOW); }, false},
    };
    for (const Case& c : cases) {
        Hwnd w = make(c.name, {10, 10, 60, 40}, WS_POPUP, c.exStyle);
        pump();
        clearLog();
        c.show(w);
        pump();
        EXPECT_EQ(seen({WM_PAINT}).size(), c.painted ? 1u : 0u) << c.name;
        EXPECT_FALSE(GetUpdateRect(w, nullptr, 0)) << c.name;
        // Shown again while visible: nothing new to paint.
        clearLog();
        ShowWindow(w, SW_SHOW);
        pump();
        EXPECT_TRUE(seen({WM_PAINT}).empty()) << c.name;
        DestroyWindow(w);
    }
}

TEST_F(Desktop, WindowDcsPaintIntoTheTopLevelSurfaceAtTheChildOffset) {
    Hwnd top = make("top", {0, 0, 50, 50});
    Hwnd child = make("child", {10, 20, 30, 30}, WS_CHILD | WS_VISIBLE, 0, top);
    Hdc dc = GetDC(child);
    ASSERT_TRUE(dc);
    Hbrush brush = CreateSolidBrush(RGB(0, 255, 0));
    Rect all{0, 0, 100, 100};  // clipped to the child
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(child, dc);
    const Surface* s = GetWindowSurface(top);
    EXPECT_EQ(s->at(10, 20), 0xFF00FF00u);
    EXPECT_EQ(s->at(29, 29), 0xFF00FF00u);
    EXPECT_EQ(s->at(30, 29), 0u);
    EXPECT_EQ(s->at(9, 20), 0u);

    // An invalid area comes as WM_PAINT; a posted WM_PAINT with nothing invalid paints
    // through an empty clip.
    InvalidateRect(top, nullptr, 0);
    Rect update;
    EXPECT_TRUE(GetUpdateRect(top, &update, 0));
    Rect painted{1, 1, 1, 1};
    react = [&](Hwnd h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != WM_PAINT || h != top) return false;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted = ps.rcPaint;
        EndPaint(h, &ps);
        return true;
    };
    pump();
    EXPECT_EQ(painted, (Rect{0, 0, 50, 50}));
    PostMessage(top, WM_PAINT, 0, 5);
    pump();
    EXPECT_TRUE(painted.empty());
    EXPECT_FALSE(GetUpdateRect(top, &update, 0));
}

TEST_F(Desktop, HotkeysCountFromTheFirstIdAndRefuseRepeatsAndKeyZero) {
    trace::Scope scope;
    Hwnd w = make("main", {0, 0, 10, 10});
    hl::refuseHotkey(HOTKEY_ALT, VK_F1);
    struct Case {
        const char* name;
        int modifiers;
        int vk;
        int expected;
    };
    const Case cases[] = {
        {"Ctrl + Shift + A", HOTKEY_CTRL | HOTKEY_SHIFT, 'A', 33001},
        {"F5 alone", 0, 0x74, 33002},
        {"the same combination again", HOTKEY_CTRL | HOTKEY_SHIFT, 'A', 0},
        {"key 0", HOTKEY_CTRL, 0, 0},
        {"held by another program", HOTKEY_ALT, VK_F1, 0},
        {"after refusals the count goes on", HOTKEY_ALT, 'B', 33003},
    };
    for (const Case& c : cases) EXPECT_EQ(RegisterHotkey(w, c.modifiers, c.vk), c.expected) << c.name;
    EXPECT_TRUE(UnregisterHotkey(w, 33002));
    EXPECT_FALSE(UnregisterHotkey(w, 33002));
    EXPECT_EQ(RegisterHotkey(w, 0, 0x74), 33004);  // ids are never reused

    hl::pressHotkey(HOTKEY_CTRL | HOTKEY_SHIFT, 'A');
    hl::pressHotkey(HOTKEY_CTRL, 'Q');  // not registered: nothing
    pump();
    ASSERT_EQ(seen({WM_HOTKEY}), (Strings{"main:HOTKEY"}));
    EXPECT_EQ(log_.back().wParam, 33001);
    EXPECT_EQ(LOWORD(log_.back().lParam), HOTKEY_CTRL | HOTKEY_SHIFT);
    EXPECT_EQ(HIWORD(log_.back().lParam), 'A');
    EXPECT_EQ(trace::texts("hotkey-register").size(), 5u);  // the desktop refusal was asked too
    DestroyWindow(w);  // a window's hotkeys go with it
    EXPECT_FALSE(hl::hotkeyGrabbed(HOTKEY_CTRL | HOTKEY_SHIFT, 'A'));
}

TEST_F(Desktop, TrayIconClicksAndFileDropsAreInjected) {
    trace::Scope scope;
    Hwnd w = make("main", {0, 0, 100, 100});
    const UINT trayMessage = WM_USER + 2;
    EXPECT_TRUE(TraySetIcon(w, trayMessage, std::string(10, 'x'), "声音板"));
    ASSERT_EQ(TrayIcons().size(), 1u);
    EXPECT_EQ(TrayIcons()[0].tip, "声音板");
    hl::trayClick(3);
    DragAcceptFiles(w, 1);
    std::vector<std::string> paths;
    Point dropAt;
    react = [&](Hwnd, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m != WM_DROPFILES) return false;
        UINT n = DragQueryFile(wp, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char buf[8];
            UINT len = DragQueryFile(wp, i, buf, sizeof buf);
            paths.push_back(std::string(buf, len));
        }
        DragQueryPoint(wp, &dropAt);
        DragFinish(wp);
        return true;
    };
    hl::dropFiles({30, 40}, {"a.mp3", "声音很长的名字.wav"});
    pump();
    EXPECT_EQ(seen({trayMessage}), (Strings{"main:USER2"}));
    EXPECT_EQ(paths, (Strings{"a.mp3", std::string("声音很长的名字.wav").substr(0, 7)}));  // cut to the buffer
    EXPECT_EQ(dropAt, (Point{30, 40}));
    EXPECT_TRUE(TrayRemoveIcon(w));
    EXPECT_TRUE(TrayIcons().empty());
    // Setting an empty icon with an empty tip removes it, as the program's tray facility does.
    EXPECT_TRUE(TraySetIcon(w, trayMessage, std::string(10, 'x'), "再来"));
    EXPECT_TRUE(TraySetIcon(w, trayMessage, "", ""));
    EXPECT_TRUE(TrayIcons().empty());
    EXPECT_EQ(trace::texts("tray-set"), (Strings{"声音板", "再来"}));
    EXPECT_EQ(trace::texts("tray-remove"), (Strings{"声音板", "再来"}));
}

}  // namespace
}  // namespace wintest
