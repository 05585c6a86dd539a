// An element's present on a layered host gives the desktop only the rows its paint changed
// (nothing when it painted what the window shows), and the window and its composed layer
// stay, pixel for pixel, the host's whole composition made afresh: for an opaque element,
// one under translucent neighbours (over all its rows or some, over each other, clipped by
// their parent or not), a translucent one and one clipped by its parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/PixelsVersion.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/objects.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/support/FreshComposition.h"
#include "ui/support/HostDesktop.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/window/PresentElement.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// An element that fills its buffer with one colour and a band of rows with another, and
// presents as every element class does.
class BandedElement final : public ElementBase {
public:
    explicit BandedElement(std::uint32_t fill) : fill_(fill) {
        initComponentBase();
        initElementBase();
    }
    int create(Hwnd host, int parent, Rect r) {
        return ElementBase::create(ElementCreateArgs::at(host, parent, r), CLASS_LABEL, 0);
    }
    std::intptr_t paint(int mode) override {
        const Hdc buffer = beginPaint();
        if (!buffer) return 0;
        Canvas canvas;
        canvas.beginOnDc(buffer, {}, elementIndex_, hwnd_);
        fill(canvas, fill_, 0, height_);
        if (bandTop < bandBottom) fill(canvas, bandColour, bandTop, bandBottom);
        if (dot.x >= 0) fill(canvas, dotColour, dot.y, dot.y + 1, dot.x, dot.x + 1);
        presentElement(hwnd_, getDrawHook(0), getDrawHook(1), elementIndex_, canvas.graphics(), buffer);
        canvas.end();
        if (mode == 9) present();
        return 0;
    }

    int bandTop = 0, bandBottom = 0;  // element rows
    std::uint32_t bandColour = 0xFFC02040;
    Point dot{-1, -1};  // one pixel of its own colour, where x >= 0
    std::uint32_t dotColour = 0;

private:
    void fill(Canvas& canvas, std::uint32_t argb, int top, int bottom, int left = 0, int right = -1) {
        GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(Argb(argb), &brush);
        GdipSetCompositingMode(canvas.graphics(), CompositingMode::SourceCopy);
        if (right < 0) right = width_;
        canvas.fillRectangleI(reinterpret_cast<GpBrush*>(brush), left, top, right - left, bottom - top);
        GdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    }
    std::uint32_t fill_;
};

// An element over the changed one; a parent given, it lies inside that one's rectangle
// (`place` relative to it).
struct Neighbour {
    Rect place;
    std::uint32_t fill = 0x80C0C000;
    int parent = -1;  // the index in the case's neighbours, -1 for none
};

struct Case {
    const char* name;
    std::uint32_t fill;  // the changed element's colour
    std::vector<Neighbour> over;  // made in this order, each over the ones before
    bool clippedByParent;  // it is the child of a smaller element
};

const Case kCases[] = {
    {"opaque", 0xFF3060A0, {}, false},
    {"opaque under a translucent neighbour", 0xFF3060A0, {{{300, 50, 500, 450}}}, false},
    // Two over some of its rows only, the second over part of the first.
    {"opaque under two translucent neighbours, one over the other",
     0xFF3060A0,
     {{{153, 200, 171, 250}}, {{160, 240, 233, 300}, 0x60008040}},
     false},
    // The child is clipped to its parent's rows: composed as before beside the parent.
    {"opaque under a translucent neighbour and its clipped child",
     0xFF3060A0,
     {{{280, 60, 520, 200}, 0x40202080}, {{20, -10, 220, 390}, 0x80C0C000, 0}},
     false},
    {"translucent", 0x80306090, {}, false},
    {"translucent under a translucent neighbour", 0x80306090, {{{300, 50, 500, 450}}}, false},
    {"clipped by its parent", 0xFF3060A0, {}, true},
};

class ChangedArea : public HostDesktop {
protected:
    Hwnd makeHost() {
        HostCreateArgs args;
        args.x = 0, args.y = 0, args.width = 650, args.height = 520;
        args.backgroundColor = 0x303030;
        const Hwnd w = host.create(args);
        pump();
        return w;
    }
    int rowsUnlikeAFreshComposition() { return testing::rowsUnlikeAFreshComposition(window); }

    HostWindow host;
    Hwnd window;
};

TEST_F(ChangedArea, AnElementsPresentShowsTheRowsItChangedAndTheWindowStaysItsComposition) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        window = makeHost();
        BandedElement parent(0xFF204020), changed(c.fill), other(0xFF808080);
        std::vector<std::unique_ptr<BandedElement>> neighbours;
        const Rect place{100, 80, 400, 380};
        int parentIndex = 0;
        if (c.clippedByParent) {
            parentIndex = parent.create(window, 0, {90, 100, 380, 300});
            ASSERT_GT(parentIndex, 0);
        }
        const Rect inParent = c.clippedByParent ? Rect{10, -20, 310, 280} : place;
        ASSERT_GT(changed.create(window, parentIndex, inParent), 0);
        for (const Neighbour& n : c.over) {
            neighbours.push_back(std::make_unique<BandedElement>(n.fill));
            const int in = n.parent < 0 ? 0 : neighbours[static_cast<std::size_t>(n.parent)]->getIndex();
            ASSERT_GT(neighbours.back()->create(window, in, n.place), 0);
        }
        ASSERT_GT(other.create(window, 0, {450, 400, 600, 500}), 0);
        std::vector<BandedElement*> all{&parent, &changed, &other};
        for (const auto& n : neighbours) all.push_back(n.get());
        for (BandedElement* e : all) {
            if (e->getIndex() > 0) e->paint(9);
        }
        pump();
        ASSERT_EQ(changed.getHostRect(), place);
        ASSERT_EQ(rowsUnlikeAFreshComposition(), 0);
        headless::takePresentedAreas(window);

        // The same picture again: the window shows it already.
        changed.paint(9);
        EXPECT_EQ(headless::takePresentedAreas(window), std::vector<Rect>{});

        // A band of 12 rows changes colour.
        changed.bandTop = 150, changed.bandBottom = 162;
        changed.paint(9);
        const std::vector<Rect> areas = headless::takePresentedAreas(window);
        ASSERT_FALSE(areas.empty());
        for (const Rect& r : areas) {
            EXPECT_GE(r.top, place.top + 150) << r.top;
            EXPECT_LE(r.bottom, place.top + 162) << r.bottom;
            EXPECT_GE(r.left, place.left);
            EXPECT_LE(r.right, place.right);
        }
        EXPECT_EQ(rowsUnlikeAFreshComposition(), 0);

        // Back as it was: the same rows again.
        changed.bandTop = changed.bandBottom = 0;
        changed.paint(9);
        for (const Rect& r : headless::takePresentedAreas(window)) {
            EXPECT_GE(r.top, place.top + 150);
            EXPECT_LE(r.bottom, place.top + 162);
        }
        EXPECT_EQ(rowsUnlikeAFreshComposition(), 0);
        DestroyWindow(window);
    }
}

// A row of the buffer is taken in steps of several pixels, then pixel by pixel: a change of
// one pixel is shown wherever it lies in the row (its first pixels, the middle of a step,
// the last pixels after the steps, under a translucent neighbour over some of its columns
// and rows or beside it), whether it changes the colour or only the alpha, which makes the
// row one to compose rather than copy.
TEST_F(ChangedArea, OnePixelChangedAnywhereInARowIsShown) {
    for (const bool underNeighbour : {false, true}) {
        SCOPED_TRACE(underNeighbour ? "under a neighbour" : "alone");
        window = makeHost();
        BandedElement changed(0xFF3060A0), neighbour(0x80C0C000);
        const Rect place{100, 80, 401, 380};  // 301 pixels wide: steps leave a few at the end
        ASSERT_GT(changed.create(window, 0, place), 0);
        changed.paint(9);
        if (underNeighbour) {
            // Columns 150..210 of rows 20..59 of the changed element.
            ASSERT_GT(neighbour.create(window, 0, {250, 100, 311, 140}), 0);
            neighbour.paint(9);
        }
        pump();
        headless::takePresentedAreas(window);
        for (int column : {0, 3, 7, 8, 144, 149, 150, 151, 160, 209, 210, 211, 216, 291, 296, 299, 300}) {
            // Under the neighbour, a change of one step in a channel may blend to the same pixel.
            const std::uint32_t colours[] = {underNeighbour ? 0xFF3060B0u : 0xFF3060A1u,
                                             underNeighbour ? 0xF02D5A96u : 0xFE2F5F9Fu};
            for (std::uint32_t colour : colours) {
                SCOPED_TRACE(::testing::Message() << "column " << column << ", colour " << std::hex << colour);
                changed.dot = {column, 40};
                changed.dotColour = colour;
                changed.paint(9);
                const std::vector<Rect> areas = headless::takePresentedAreas(window);
                const auto showsDot = [&](const Rect& r) { return r.contains({place.left + column, place.top + 40}); };
                EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), showsDot));
                EXPECT_EQ(rowsUnlikeAFreshComposition(), 0);
                changed.dot = {-1, -1};
                changed.paint(9);
                EXPECT_FALSE(headless::takePresentedAreas(window).empty()) << "and back";
                EXPECT_EQ(rowsUnlikeAFreshComposition(), 0);
            }
        }
        DestroyWindow(window);
    }
}

// What the last present left the window showing is taken as known at the next one only
// while neither the window's picture nor the composed layer was written by anything else.
// After such a write the element presents the same picture again (or, for the layer, the
// picture something else already composed into the layer), and the window, the desktop and
// the layer are still the whole composition made afresh: whether the last present put a
// band or showed nothing new.
TEST_F(ChangedArea, APresentAfterSomethingElseWroteTheWindowOrTheLayerShowsTheComposition) {
    struct Writer {
        const char* name;
        bool newBand;  // the element paints a new band first, without a present
        void (*write)(Hwnd window, const Rect& place);
    };
    const Writer writers[] = {
        {"another picture put over part of the window's", false,
         [](Hwnd window, const Rect& place) {
             const Hdc other = createWholeDibDc({0, 0, 650, 520});
             const Hbrush brush = CreateSolidBrush(ColorRef(0x00FF00));
             const Rect part{place.left + 20, place.top + 30, place.left + 200, place.top + 90};
             FillRect(other, &part, brush);
             DeleteObject(brush);
             updateLayeredWindowArea(window, other, part);
             deleteDc(other);
         }},
        {"a DC of the window drawn on", false,
         [](Hwnd window, const Rect& place) {
             const Hdc dc = GetDC(window);
             const Hbrush brush = CreateSolidBrush(ColorRef(0x0000FF));
             const Rect part{place.left + 50, place.top + 100, place.left + 60, place.top + 104};
             FillRect(dc, &part, brush);
             DeleteObject(brush);
             ReleaseDC(window, dc);
         }},
        {"the element's new band composed into the layer and not shown", true,
         [](Hwnd window, const Rect&) {
             const Hdc fresh = composeWindowPicture(window);
             BitBlt(dcProperty(window, prop::Fcsx_gycj), 0, 0, 650, 520, fresh, 0, 0, SRCCOPY);
             deleteDc(fresh);
         }},
        {"the element's new band copied into the layer's pixels by hand", true,
         [](Hwnd window, const Rect&) {
             const Hdc fresh = composeWindowPicture(window);
             Surface* layer = GetDCSurface(dcProperty(window, prop::Fcsx_gycj));
             const Surface* from = GetDCPixels(fresh);
             std::copy(from->pixels.begin(), from->pixels.end(), layer->pixels.begin());
             deleteDc(fresh);
         }},
    };
    for (const Writer& w : writers) {
        for (const bool lastPutABand : {true, false}) {
            SCOPED_TRACE(::testing::Message() << w.name << (lastPutABand ? ", after a band put" : ", after no change"));
            window = makeHost();
            BandedElement changed(0xFF3060A0), neighbour(0x80C0C000);
            const Rect place{100, 80, 400, 380};
            ASSERT_GT(changed.create(window, 0, place), 0);
            ASSERT_GT(neighbour.create(window, 0, {300, 50, 500, 450}), 0);
            changed.paint(9);
            neighbour.paint(9);
            pump();
            // Two more presents of the element: one puts a band, the other shows nothing new.
            changed.bandTop = 10, changed.bandBottom = 20;
            if (!lastPutABand) {
                changed.paint(9);
                ASSERT_FALSE(headless::takePresentedAreas(window).empty());
            }
            changed.paint(9);
            ASSERT_EQ(headless::takePresentedAreas(window).empty(), !lastPutABand);
            if (lastPutABand) {
                changed.bandTop = changed.bandBottom = 0;
                changed.paint(9);
                ASSERT_FALSE(headless::takePresentedAreas(window).empty());
            }
            ASSERT_EQ(rowsUnlikeAFreshComposition(), 0);

            if (w.newBand) {
                changed.bandTop = 200, changed.bandBottom = 230;
                changed.paint(0);
            }
            w.write(window, place);
            changed.paint(9);
            EXPECT_FALSE(headless::takePresentedAreas(window).empty());
            EXPECT_EQ(rowsUnlikeAFreshComposition(), 0);
            DestroyWindow(window);
        }
    }
}

}  // namespace
}  // namespace sonivex::testing
