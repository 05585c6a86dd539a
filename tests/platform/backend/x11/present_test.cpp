// Presenting without a copy: where a surface's pixels live (the pixel memory a back end
// gives, or the heap) as surfaces are copied, moved, swapped and resized; and on the X11
// desktop under a private Xvfb, a layered window's surface kept in memory shared with the
// server, every picture reaching the screen through moves, resizes and exposure, a plain
// window's picture put from its own pixels where a compositor cannot show their alpha and
// copied opaque where one can.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

#include "platform/backend/x11/X11Backend.h"
#include "platform/backend/x11/X11Picture.h"
#include "platform/win/internal.h"
#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/extensions/shape.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform;

// Pixel memory that counts what it gives and takes back; `refuse` makes it give nothing.
class CountingMemory final : public PixelMemory {
public:
    Block allocate(std::size_t bytes) override {
        if (refuse) return {};
        blocks.push_back(std::make_unique<std::uint32_t[]>(bytes / 4));
        live.insert(blocks.back().get());
        return {blocks.back().get(), true};
    }
    bool release(void* block, std::size_t) override { return live.erase(static_cast<std::uint32_t*>(block)) == 1; }
    bool gave(const Surface& s) const { return live.count(const_cast<std::uint32_t*>(s.pixels.data())) == 1; }

    bool refuse = false;
    std::vector<std::unique_ptr<std::uint32_t[]>> blocks;
    std::set<std::uint32_t*> live;
};

Surface filled(int w, int h, std::uint32_t pixel, std::shared_ptr<PixelMemory> memory = nullptr) {
    Surface s = memory ? Surface(w, h, std::move(memory)) : Surface(w, h);
    s.fill(pixel);
    return s;
}

TEST(SurfaceMemory, PixelsStayInTheirMemoryWhenMovedAndGoToTheHeapWhenCopied) {
    auto memory = std::make_shared<CountingMemory>();
    {
        Surface shared = filled(4, 3, 0xFF112233u, memory);
        ASSERT_TRUE(memory->gave(shared));

        Surface copy = shared;  // a copy is the program's own, on the heap
        EXPECT_FALSE(memory->gave(copy));
        EXPECT_EQ(copy.pixels, shared.pixels);

        Surface moved = std::move(shared);  // the pixels go along, not copied
        EXPECT_TRUE(memory->gave(moved));
        shared.resize(2, 2);  // a surface moved from still draws from its memory
        EXPECT_TRUE(memory->gave(shared));

        moved = copy;  // assigned: keeps its memory, takes the pixels
        EXPECT_TRUE(memory->gave(moved));
        EXPECT_EQ(moved.pixels, copy.pixels);

        Surface heap = filled(4, 3, 0xFF445566u);
        std::swap(heap, moved);  // a swap exchanges the memory too
        EXPECT_TRUE(memory->gave(heap));
        EXPECT_FALSE(memory->gave(moved));
        EXPECT_EQ(heap.at(0, 0), 0xFF112233u);

        moved = std::move(heap);  // moved over a heap surface: the memory comes along
        EXPECT_TRUE(memory->gave(moved));
        EXPECT_EQ(moved.at(3, 2), 0xFF112233u);

        const std::vector<std::uint32_t> plain = moved.pixels;  // read as a plain vector
        EXPECT_EQ(plain.size(), 12u);
        EXPECT_EQ(moved.pixels, plain);
    }
    EXPECT_TRUE(memory->live.empty()) << memory->live.size() << " blocks never taken back";

    memory->refuse = true;  // memory with nothing to give: the heap serves
    Surface fallback = filled(5, 5, 0xFF000001u, memory);
    EXPECT_FALSE(memory->gave(fallback));
    EXPECT_EQ(fallback.at(4, 4), 0xFF000001u);
}

// The shape of a layered window: its pixels with alpha above 0 as runs, rows that repeat the
// row above joined to it. Rows are drawn with '#' for alpha above 0 ('+' for the faintest).
TEST(SurfaceShape, ShownPixelsBecomeRunsAndRepeatedRowsJoin) {
    using Rects = std::vector<std::array<int, 4>>;  // x, y, width, height
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Rects runs;
    };
    const std::string wide(70, '#');
    const std::string holed = std::string(17, '#') + "..." + std::string(50, '#');
    const Case cases[] = {
        {"all shown", {"###", "###"}, {{0, 0, 3, 2}}},
        {"nothing shown", {"....", "...."}, {}},
        {"faintest alpha shows", {".+."}, {{1, 0, 1, 1}}},
        {"rounded corners", {".####.", "######", "######", ".####."}, {{1, 0, 4, 1}, {0, 1, 6, 2}, {1, 3, 4, 1}}},
        {"wider than a word, a hole across sixteen-pixel blocks", {wide, holed, holed},
         {{0, 0, 70, 1}, {0, 1, 17, 2}, {20, 1, 50, 2}}},
        {"a row like the one two above is not joined to it", {"#..#", ".##.", "#..#"},
         {{0, 0, 1, 1}, {3, 0, 1, 1}, {1, 1, 2, 1}, {0, 2, 1, 1}, {3, 2, 1, 1}}},
        {"empty rows between", {"##", "..", "..", "##"}, {{0, 0, 2, 1}, {0, 3, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = static_cast<int>(c.rows[0].size()), height = static_cast<int>(c.rows.size());
        std::vector<std::uint32_t> pixels;
        for (const std::string& row : c.rows)
            for (char p : row) pixels.push_back(p == '#' ? 0xFF102030u : p == '+' ? 0x01000000u : 0x00FFFFFFu);
        Rects runs;
        for (const XRectangle& r : detail::opaqueRuns(pixels.data(), width, height)) runs.push_back({r.x, r.y, r.width, r.height});
        EXPECT_EQ(runs, c.runs);
    }
}

// Whether `pixels` lie in a System V shared memory segment of this process.
bool inSharedSegment(const void* pixels) {
    std::ifstream maps("/proc/self/maps");
    const auto address = reinterpret_cast<std::uintptr_t>(pixels);
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream fields(line);
        fields >> std::hex >> from >> dash >> to;
        if (address >= from && address < to) return line.find("SYSV") != std::string::npos;
    }
    return false;
}

// A whole first picture, then three changes each presented as its own area (the last one
// over part of the first): the screen must show every change and keep the rest.
struct AreaChange {
    Rect area;
    std::uint32_t colour;
    Point probe;  // a point of the window that shows this change in the end
};
constexpr std::uint32_t kWholeColour = 0xFF406080u;
constexpr AreaChange kAreaChanges[] = {{{5, 5, 20, 15}, 0xFFC04010u, {6, 6}},
                                       {{30, 20, 50, 35}, 0xFF20A0E0u, {49, 34}},
                                       {{15, 10, 25, 20}, 0xFF10C060u, {16, 14}}};

// `alpha` below 255 makes every pixel a little translucent (premultiplied, the colour kept):
// a plain window's picture must then reach a compositor through a copy made opaque.
void presentInAreas(Hwnd w, bool layered, std::uint32_t alpha = 0xFF) {
    auto show = [&](std::uint32_t colour, const Rect* area) {
        Surface picture = filled(60, 40, (colour & 0xFFFFFFu) | (alpha << 24));
        if (layered) {
            UpdateLayeredWindowSurface(w, nullptr, picture, {0, 0}, {60, 40}, 255, area);
            return;
        }
        Hdc source = CreateSurfaceDC(&picture, {0, 0}, {0, 0, 60, 40});
        Hdc dc = GetDC(w);
        if (area) IntersectClipRect(dc, area->left, area->top, area->right, area->bottom);
        BitBlt(dc, 0, 0, 60, 40, source, 0, 0, SRCCOPY);
        ReleaseDC(w, dc);
        DeleteDC(source);
    };
    show(kWholeColour, nullptr);
    for (const AreaChange& change : kAreaChanges) show(change.colour, &change.area);
}

// Whether the screen shows the end of presentInAreas for a window at `origin`; else what
// it shows at the first point that differs.
std::string areasShown(Display* probe, Point origin) {
    std::vector<std::pair<Point, std::uint32_t>> points = {{{2, 2}, kWholeColour}, {{58, 3}, kWholeColour},
                                                           {{10, 30}, kWholeColour}, {{22, 12}, kAreaChanges[2].colour}};
    for (const AreaChange& change : kAreaChanges) points.push_back({change.probe, change.colour});
    for (const auto& [at, colour] : points) {
        const unsigned long shown = x11test::pixelAt(probe, origin.x + at.x, origin.y + at.y);
        if (shown != (colour & 0xFFFFFFu)) {
            std::ostringstream out;
            out << "at " << at.x << "," << at.y << ": " << std::hex << shown << " for " << (colour & 0xFFFFFFu);
            return out.str();
        }
    }
    return {};
}

class X11Present : public x11test::ClassSuite {
protected:
    void TearDown() override {
        if (compositor_) {
            XDestroyWindow(probe, compositor_);  // the selection goes with its owner's window
            XSync(probe, False);
        }
        x11test::ClassSuite::TearDown();
    }

    // The probe takes the compositor's selection, as a compositor that starts does; the
    // program learns of it through its event loop.
    void announceCompositor() {
        compositor_ = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(probe, XInternAtom(probe, "_NET_WM_CM_S0", False), compositor_, CurrentTime);
        XSync(probe, False);
        pumpUntil([] { return false; }, 5);
    }

    // The alpha of a window's pixel as the server holds it.
    unsigned windowAlpha(::Window xw, int x, int y) {
        XImage* image = XGetImage(probe, xw, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0x100;
        const unsigned alpha = static_cast<unsigned>(XGetPixel(image, 0, 0) >> 24) & 0xFF;
        XDestroyImage(image);
        return alpha;
    }

    ::Window compositor_ = 0;

    // Whether the screen shows `colour` over the rectangle (its corners and centre) and one
    // marked pixel `mark` at (10, 5) of it.
    bool shows(Rect r, std::uint32_t colour, std::uint32_t mark) {
        auto at = [&](int x, int y) { return x11test::pixelAt(probe, r.left + x, r.top + y); };
        const int w = r.width(), h = r.height();
        return at(0, 0) == colour && at(w - 1, 0) == colour && at(0, h - 1) == colour && at(w - 1, h - 1) == colour &&
               at(w / 2, h / 2) == colour && at(10, 5) == mark;
    }
};

TEST_F(X11Present, ALayeredWindowIsPresentedFromItsOwnSharedPixelsThroughMovesAndResizes) {
    Hwnd w = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOPMOST, kClass, "shared", WS_POPUP | WS_VISIBLE, 40, 40, 80,
                            60, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(w);
    struct Step {
        const char* name;
        Rect place;
        std::uint32_t colour;
        bool shared;  // the first picture is sent from the heap; the surface then moves for good
    };
    // The same place again writes over the picture shown; a new place or size takes the
    // window system's other picture, which must reach the screen as well.
    const Step steps[] = {
        {"first", {40, 40, 120, 100}, 0xFFC04010u, false},  {"same place", {40, 40, 120, 100}, 0xFF20A0E0u, true},
        {"moved", {200, 90, 280, 150}, 0xFF808000u, true},  {"moved back", {40, 40, 120, 100}, 0xFF3060C0u, true},
        {"larger", {40, 40, 160, 130}, 0xFF10C060u, true}, {"same again", {40, 40, 160, 130}, 0xFFA02080u, true},
    };
    for (const Step& step : steps) {
        Surface picture = filled(step.place.width(), step.place.height(), step.colour);
        picture.row(5)[10] = 0xFFFFFFFFu;
        Point pos{step.place.left, step.place.top};
        ASSERT_TRUE(UpdateLayeredWindowSurface(w, &pos, picture, {0, 0}, {step.place.width(), step.place.height()}, 255))
            << step.name;
        EXPECT_TRUE(pumpUntil([&] { return shows(step.place, step.colour & 0xFFFFFF, 0xFFFFFF); }, 100))
            << step.name << ": shows " << std::hex << x11test::pixelAt(probe, step.place.left + 1, step.place.top + 1);
        EXPECT_EQ(inSharedSegment(GetWindowSurface(w)->pixels.data()), step.shared) << step.name;
    }
    savePixels(screenPixels(40, 40, 120, 90), 120, 90, "x11_present_shared.png");

    // Exposed again after being hidden: the window's own pixels are put once more.
    ShowWindow(w, SW_HIDE);
    pumpUntil([] { return false; }, 3);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(pumpUntil([&] { return shows({40, 40, 160, 130}, 0xA02080u, 0xFFFFFF); }, 100));
    DestroyWindow(w);
}

// Shared memory segments mapped into this process.
int sharedSegments() {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);) count += line.find("SYSV") != std::string::npos;
    return count;
}

int picturesPut(Hwnd w) {
    auto* x11 = dynamic_cast<platform::detail::X11Backend*>(platform::detail::state().backend.get());
    return x11 ? x11->picturesPutForTesting(w) : -1;
}

// A whole picture of the window at `place`, with the mark `shows` looks for.
void presentWhole(Hwnd w, bool layered, Rect place, std::uint32_t colour) {
    Surface picture = filled(place.width(), place.height(), colour);
    picture.row(5)[10] = 0xFFFFFFFFu;
    if (layered) {
        Point pos{place.left, place.top};
        UpdateLayeredWindowSurface(w, &pos, picture, {0, 0}, {place.width(), place.height()}, 255);
        return;
    }
    Hdc source = CreateSurfaceDC(&picture, {0, 0}, {0, 0, place.width(), place.height()});
    Hdc dc = GetDC(w);
    BitBlt(dc, 0, 0, place.width(), place.height(), source, 0, 0, SRCCOPY);
    ReleaseDC(w, dc);
    DeleteDC(source);
}

// Until a window manager maps a window, the server drops what is put there: a show effect's
// frames presented meanwhile are not sent (nor is a layered surface moved into shared memory
// for them), and the screen shows the last one once the window is mapped, whether the map
// is read by the message loop or by a frame presented after it. The probe stands in for the
// window manager and holds the map request.
TEST_F(X11Present, PicturesPresentedBeforeTheWindowManagerMapsTheWindowWaitForTheMap) {
    struct Case {
        const char* name;
        bool layered, compositor, frameAfterMap;
    };
    const Rect place{40, 40, 120, 100};
    const std::uint32_t frames[] = {0xFFC04010u, 0xFF20A0E0u, 0xFF808000u};
    const std::uint32_t afterMap = 0xFF3060C0u;
    for (const Case& c : {Case{"layered, the map read by the message loop", true, false, false},
                          Case{"layered, a frame presented after the map", true, false, true},
                          Case{"plain, copied for a compositor", false, true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.compositor) announceCompositor();
        XSelectInput(probe, DefaultRootWindow(probe), SubstructureRedirectMask);
        XSync(probe, False);
        Hwnd w = CreateWindowEx(c.layered ? WS_EX_LAYERED : 0, kClass, "held", WS_POPUP | WS_VISIBLE, place.left,
                                place.top, place.width(), place.height(), Hwnd(), 0, Hmodule(), 0);
        ASSERT_TRUE(w);
        const std::uint32_t alpha = c.compositor ? 0xFE000000u : 0xFF000000u;
        for (std::uint32_t colour : frames) presentWhole(w, c.layered, place, (colour & 0xFFFFFFu) | alpha);
        XEvent request{};
        bool requested = false;
        pumpUntil([&] { return requested = requested || XCheckTypedEvent(probe, MapRequest, &request); }, 100);
        ASSERT_TRUE(requested);
        // The first picture went as the background the map shows.
        EXPECT_EQ(picturesPut(w), 1);

        XMapWindow(probe, request.xmaprequest.window);
        XSync(probe, False);
        std::uint32_t last = frames[2] & 0xFFFFFFu;
        if (c.frameAfterMap) {
            // No message is handled: the frame finds the map on its own.
            last = afterMap & 0xFFFFFFu;
            bool shown = false;
            for (int i = 0; i < 100 && !shown; ++i) {
                presentWhole(w, c.layered, place, afterMap);
                XSync(probe, False);
                shown = shows(place, last, 0xFFFFFF);
            }
            EXPECT_TRUE(shown);
        }
        EXPECT_TRUE(pumpUntil([&] { return shows(place, last, 0xFFFFFF); }, 100))
            << "shows " << std::hex << x11test::pixelAt(probe, place.left + 1, place.top + 1);
        // The map's exposure is handled by now: it brought back no earlier picture.
        pumpUntil([] { return false; }, 5);
        EXPECT_TRUE(shows(place, last, 0xFFFFFF));
        DestroyWindow(w);
        XSelectInput(probe, DefaultRootWindow(probe), NoEventMask);
        XSync(probe, False);
    }
}

// A plain window's pixels are the program's to draw at any time: its surface stays where it
// was, whichever way its picture reaches the server.
TEST_F(X11Present, APlainWindowKeepsItsSurfaceOnTheHeap) {
    Hwnd w = CreateWindowEx(WS_EX_TOPMOST, kClass, "plain", WS_POPUP | WS_VISIBLE, 300, 200, 60, 40, Hwnd(), 0,
                            Hmodule(), 0);
    ASSERT_TRUE(w);
    Surface drawn = filled(60, 40, 0xFF2040E0u);
    drawn.row(5)[10] = 0xFFFFFFFFu;
    Hdc source = CreateSurfaceDC(&drawn, {0, 0}, {0, 0, 60, 40});
    Hdc dc = GetDC(w);
    BitBlt(dc, 0, 0, 60, 40, source, 0, 0, SRCCOPY);
    ReleaseDC(w, dc);
    DeleteDC(source);
    EXPECT_TRUE(pumpUntil([&] { return shows({300, 200, 360, 240}, 0x2040E0u, 0xFFFFFF); }, 100));
    EXPECT_FALSE(inSharedSegment(GetWindowSurface(w)->pixels.data()));
    DestroyWindow(w);
}


// A plain window's copy of its picture goes once nothing was painted for a while. Covered
// and uncovered, it shows the same picture again, and the next change reaches the screen
// with the rest kept.
TEST_F(X11Present, APlainWindowGivesItsCopyBackWhenQuietAndShowsTheSameAfter) {
    announceCompositor();  // and translucent pixels: the picture is copied, made opaque
    Hwnd w = CreateWindowEx(WS_EX_TOPMOST, kClass, "quiet", WS_POPUP | WS_VISIBLE, 400, 300, 60, 40, Hwnd(), 0,
                            Hmodule(), 0);
    ASSERT_TRUE(w);
    presentInAreas(w, false, 0xFE);
    std::string wrong;
    pumpUntil([&] { return (wrong = areasShown(probe, {400, 300})).empty(); }, 100);
    ASSERT_EQ(wrong, "");
    const int painting = sharedSegments();
    EXPECT_TRUE(pumpUntil([&] { return sharedSegments() < painting; }, 500)) << "the copy is still held";

    // Another program's window over it and away again: the server asks for the picture.
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = 0xFFFFFF;
    ::Window cover = XCreateWindow(probe, DefaultRootWindow(probe), 390, 290, 80, 60, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(probe, cover);
    XSync(probe, False);
    pumpUntil([&] { return x11test::pixelAt(probe, 420, 320) == 0xFFFFFFu; }, 100);
    XDestroyWindow(probe, cover);
    XSync(probe, False);
    pumpUntil([&] { return (wrong = areasShown(probe, {400, 300})).empty(); }, 100);
    EXPECT_EQ(wrong, "") << "uncovered";

    // One more change, after the copy went: the rest of the picture stays.
    Surface picture = filled(60, 40, 0xFE802040u);
    Hdc source = CreateSurfaceDC(&picture, {0, 0}, {0, 0, 60, 40});
    Hdc dc = GetDC(w);
    IntersectClipRect(dc, 50, 2, 58, 8);
    BitBlt(dc, 0, 0, 60, 40, source, 0, 0, SRCCOPY);
    ReleaseDC(w, dc);
    DeleteDC(source);
    EXPECT_TRUE(pumpUntil([&] { return x11test::pixelAt(probe, 455, 305) == 0x802040u; }, 100));
    EXPECT_EQ(areasShown(probe, {400, 300}), "");
    savePixels(screenPixels(400, 300, 60, 40), 60, 40, "x11_present_after_quiet.png");
    DestroyWindow(w);
}

// A layered window's shared pixels are put by area; a plain window's are put straight where
// no compositor shows their alpha, else its two copies take turns, each brought up to date
// with what went into the other.
TEST_F(X11Present, ChangedAreasAloneReachTheScreenAndTheRestStays) {
    struct Case {
        const char* name;
        bool layered, compositor;
    };
    for (const Case& c : {Case{"layered", true, false}, Case{"plain", false, false},
                          Case{"plain, copied for a compositor", false, true}}) {
        SCOPED_TRACE(c.name);
        if (c.compositor) announceCompositor();
        Hwnd w = CreateWindowEx((c.layered ? WS_EX_LAYERED : 0) | WS_EX_TOPMOST, kClass, "areas",
                                WS_POPUP | WS_VISIBLE, 400, 300, 60, 40, Hwnd(), 0, Hmodule(), 0);
        ASSERT_TRUE(w);
        presentInAreas(w, c.layered, c.compositor ? 0xFE : 0xFF);
        std::string wrong;
        pumpUntil([&] { return (wrong = areasShown(probe, {400, 300})).empty(); }, 100);
        EXPECT_EQ(wrong, "");
        savePixels(screenPixels(400, 300, 60, 40), 60, 40,
                   std::string("x11_present_areas_") + (c.layered ? "layered" : c.compositor ? "copied" : "plain") +
                       ".png");
        DestroyWindow(w);
    }
}

// Whether the window takes input at (x, y) of itself, as its input shape says.
bool takesInputAt(Display* probe, ::Window xw, int x, int y) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(probe, xw, ShapeInput, &count, &ordering);
    bool inside = false;
    for (int i = 0; i < count; ++i) {
        inside = inside || (x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y &&
                            y < rects[i].y + rects[i].height);
    }
    if (rects) XFree(rects);
    return inside;
}

// A layered window's shape is rebuilt from its fully transparent pixels only when they
// change, which its pictures' copies into the surface note as they copy: the shape must
// follow every kind of picture, whole or by area, at the same place or a new one, and one
// drawn over the copy before it is put.
TEST_F(X11Present, ALayeredWindowsShapeFollowsItsTransparentPixelsThroughEveryPicture) {
    constexpr int kWidth = 60, kHeight = 40;
    Hwnd w = CreateWindowEx(WS_EX_LAYERED | WS_EX_TOPMOST, kClass, "shape", WS_POPUP | WS_VISIBLE, 300, 200, kWidth,
                            kHeight, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(w);
    const Rect right{40, 10, 60, 30};
    Point place{300, 200};
    const auto present = [&](std::uint32_t leftPixel, std::uint32_t rightPixel, const Rect* area) {
        Surface picture = filled(kWidth, kHeight, leftPixel);
        for (int y = right.top; y < right.bottom; ++y)
            std::fill(picture.row(y) + right.left, picture.row(y) + right.right, rightPixel);
        UpdateLayeredWindowSurface(w, &place, picture, {0, 0}, {kWidth, kHeight}, 255, area);
    };
    struct Step {
        const char* name;
        std::function<void()> picture;
        bool rightTakesInput;
    };
    const Step steps[] = {
        {"first, its right part clear", [&] { present(0xFF204060u, 0, nullptr); }, false},
        {"the same place, opaque", [&] { present(0xFF204060u, 0xFF204060u, nullptr); }, true},
        {"the same place, clear again", [&] { present(0xFF204060u, 0, nullptr); }, false},
        {"its right part alone, opaque", [&] { present(0, 0xFF10C060u, &right); }, true},
        {"its right part alone, clear", [&] { present(0xFF204060u, 0, &right); }, false},
        {"its right part copied opaque, then drawn clear before the put",
         [&] {
             const detail::MessageScope handling;  // the present waits for the end of the message
             present(0xFF204060u, 0xFF10C060u, &right);
             Surface clear(kWidth, kHeight);
             Hdc source = CreateSurfaceDC(&clear, {0, 0}, {0, 0, kWidth, kHeight});
             Hdc dc = GetDC(w);
             BitBlt(dc, right.left, right.top, right.width(), right.height(), source, right.left, right.top, SRCCOPY);
             ReleaseDC(w, dc);
             DeleteDC(source);
         },
         false},
        {"moved, opaque", [&] { place = {320, 210}, present(0xFF204060u, 0xFF204060u, nullptr); }, true},
        {"moved back, clear", [&] { place = {300, 200}, present(0xFF204060u, 0, nullptr); }, false},
    };
    const ::Window xw = x11test::windowTitled(probe, "shape");
    ASSERT_NE(xw, 0u);
    for (const Step& step : steps) {
        step.picture();
        // Both parts at once: before the first picture's shape arrives the window takes no
        // input anywhere.
        pumpUntil([&] {
            return takesInputAt(probe, xw, 50, 20) == step.rightTakesInput && takesInputAt(probe, xw, 10, 20);
        });
        EXPECT_EQ(takesInputAt(probe, xw, 50, 20), step.rightTakesInput) << step.name;
        EXPECT_TRUE(takesInputAt(probe, xw, 10, 20)) << step.name << ": its opaque left part";
    }
    DestroyWindow(w);
}

// A plain window's picture reaches the server without a copy where a compositor cannot show
// its alpha: no compositor runs, or its pixels are opaque. A compositor that starts later is
// given the translucent pixels again, opaque; the screen shows the same colours throughout.
TEST_F(X11Present, APlainWindowIsPutWithoutACopyWhereItsAlphaCannotShow) {
    const int before = sharedSegments();
    Hwnd w = CreateWindowEx(WS_EX_TOPMOST, kClass, "straight", WS_POPUP | WS_VISIBLE, 400, 300, 60, 40, Hwnd(), 0,
                            Hmodule(), 0);
    ASSERT_TRUE(w);
    presentInAreas(w, false, 0xFE);
    std::string wrong;
    pumpUntil([&] { return (wrong = areasShown(probe, {400, 300})).empty(); }, 100);
    EXPECT_EQ(wrong, "") << "no compositor";
    EXPECT_EQ(sharedSegments(), before) << "a copy was made";
    const ::Window xw = x11test::windowTitled(probe, "straight");
    ASSERT_NE(xw, 0u);
    EXPECT_EQ(windowAlpha(xw, 2, 2), 0xFEu);

    announceCompositor();
    EXPECT_TRUE(pumpUntil([&] { return windowAlpha(xw, 2, 2) == 0xFF && windowAlpha(xw, 22, 12) == 0xFF; }, 100))
        << std::hex << windowAlpha(xw, 2, 2);
    EXPECT_EQ(areasShown(probe, {400, 300}), "") << "a compositor started";

    // Opaque pixels under the compositor: straight again, and the copy made for the
    // translucent ones is no longer needed.
    presentInAreas(w, false, 0xFF);
    pumpUntil([&] { return (wrong = areasShown(probe, {400, 300})).empty(); }, 100);
    EXPECT_EQ(wrong, "") << "opaque under a compositor";
    EXPECT_TRUE(pumpUntil([&] { return sharedSegments() == before; }, 500)) << "the copy is still held";
    DestroyWindow(w);
}

// A server without MIT-SHM (as a remote display is): every picture goes through the
// connection (from the window's pixels, or from a copy in process memory), and still
// reaches the screen.
class X11WithoutSharedMemory : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(sxtest::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server.start()) << "Xvfb did not start";
        ASSERT_TRUE(InitWindowSystem(BackendKind::X11));
        probe = XOpenDisplay(server.display().c_str());
        ASSERT_NE(probe, nullptr);
    }
    void TearDown() override {
        if (probe) XCloseDisplay(probe);
        ShutdownWindowSystem();
    }

    sxtest::Xvfb server{"800x600x24", {"-extension", "MIT-SHM"}};
    Display* probe = nullptr;
};

TEST_F(X11WithoutSharedMemory, LayeredAndPlainPicturesReachTheScreenThroughACopy) {
    ASSERT_FALSE(detail::serverSharesMemory(probe));
    WNDCLASSEX wc;
    wc.lpszClassName = "NoShm";
    wc.lpfnWndProc = MakeWndProc([](Hwnd h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); });
    RegisterClassEx(wc);
    Hwnd layered = CreateWindowEx(WS_EX_LAYERED, "NoShm", "layered", WS_POPUP | WS_VISIBLE, 20, 20, 60, 40, Hwnd(), 0,
                                  Hmodule(), 0);
    Hwnd plain = CreateWindowEx(0, "NoShm", "plain", WS_POPUP | WS_VISIBLE, 120, 20, 60, 40, Hwnd(), 0, Hmodule(), 0);
    Surface picture = filled(60, 40, 0xFFC04010u);
    Point pos{20, 20};
    ASSERT_TRUE(UpdateLayeredWindowSurface(layered, &pos, picture, {0, 0}, {60, 40}, 255));
    Hdc source = CreateSurfaceDC(&picture, {0, 0}, {0, 0, 60, 40});
    Hdc dc = GetDC(plain);
    BitBlt(dc, 0, 0, 60, 40, source, 0, 0, SRCCOPY);
    ReleaseDC(plain, dc);
    DeleteDC(source);
    auto drawn = [&] {
        MsgWaitForCondition([] { return false; }, 10);
        MSG m;
        while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
        return x11test::pixelAt(probe, 50, 40) == 0xC04010u && x11test::pixelAt(probe, 150, 40) == 0xC04010u;
    };
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) shown = drawn();
    EXPECT_TRUE(shown) << std::hex << x11test::pixelAt(probe, 50, 40) << " " << x11test::pixelAt(probe, 150, 40);
    EXPECT_FALSE(inSharedSegment(GetWindowSurface(layered)->pixels.data()));
    // Areas are put through the connection as well.
    presentInAreas(layered, true);
    presentInAreas(plain, false);
    std::string wrong = "nothing yet";
    for (int i = 0; i < 200 && !wrong.empty(); ++i) {
        MsgWaitForCondition([] { return false; }, 10);
        wrong = areasShown(probe, {20, 20}) + areasShown(probe, {120, 20});
    }
    EXPECT_EQ(wrong, "");
    DestroyWindow(layered);
    DestroyWindow(plain);
    ReleaseCallable(wc.lpfnWndProc);
}

}  // namespace
