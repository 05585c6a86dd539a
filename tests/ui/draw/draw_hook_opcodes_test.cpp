// Every primitive offers itself to the element's hook with its opcode and the values the
// hook protocol gives it, and a hook that answers non-zero suppresses its drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

#include "draw_test_support.h"

namespace sonivex {
namespace {

using platform::Point;
using platform::PointF;
using testing::BrushHolder;
using testing::FakeHostTable;
using testing::ImageHolder;
using testing::MemorySurface;
using testing::PenHolder;
using testing::RecordingHook;

// The four bytes all differ, so a swapped channel would show up in the colour value the hook
// receives.
constexpr std::uint32_t kPenColour = 0xFF112233;
// Just a number that the fake host table is told about in SetUp; no window is created for it. The
// canvas is begun with the same number, which is how the element and its hook are found.
constexpr platform::Hwnd kWindow{4242};
constexpr int kElement = 2;

// Takes a reference so that the result is the address of the scene's own object. For a vector or a
// string this is the address of the container object, not of its first element, and that is what
// the hook values are compared with. A primitive that handed on a copy of the container would fail
// the comparison.
template <typename T>
std::intptr_t address(T& v) {
    return reinterpret_cast<std::intptr_t>(&v);
}
// Gives the pointer's own value, for objects that are already handled through pointers such as
// pens, brushes, paths and fonts. Using address() on them would compare the location of the
// scene's field instead.
template <typename T>
std::intptr_t handleOf(T* p) {
    return reinterpret_cast<std::intptr_t>(p);
}

// Everything a primitive is drawn with; the expectations compare hook values with it.
struct Scene {
    // The fractional width makes truncation visible: the hook's width value has to be 3. The
    // drawPoint row also depends on it, expecting a record size of 3.4 in the float form and 3 in
    // the integer form.
    PenHolder pen{kPenColour, 3.7f};
    // Starts without a brush because a hatch needs its own creation call, made in the constructor.
    // A hatch is used rather than a solid brush because its GDI+ type is 1, whereas solid is 0 and
    // could not be told from a value nobody filled in.
    BrushHolder hatch{nullptr};
    // Width and height differ so that swapping them is noticed. Several rows expect 8 and 6 where
    // no size was passed: drawImageScaled with width 16 and no height gives {1, 2, 16, 6}. The
    // drawImageSized rows expect 8 x 6 in the record even though one side was passed.
    ImageHolder image{8, 6, 0xFF00FF00};
    platform::GpImageAttributes* attributes = nullptr;
    platform::GpPath* path = nullptr;
    platform::GpRegion* region = nullptr;
    platform::GpMatrix* matrix = nullptr;
    platform::GpFontFamily* family = nullptr;
    platform::GpFont* font = nullptr;
    platform::GpStringFormat* format = nullptr;
    // Stays null until run() fills it, since a cached bitmap is made for a particular graphics
    // object and there is none before the canvas has begun. It is released here with the rest of
    // the scene.
    platform::GpCachedBitmap* cached = nullptr;
    // Four points are the smallest number that makes a Bezier curve, one start plus three more, so
    // the same array suits the curve, line and polygon rows. The array rows without a tension
    // argument expect this 4 as their count.
    std::vector<PointF> points{{1, 2}, {30, 4}, {20, 25}, {5, 20}};
    // The same coordinates as integers, so that a float primitive and its integer twin can be
    // compared with matching numbers while the element type differs.
    std::vector<Point> pointsI{{1, 2}, {30, 4}, {20, 25}, {5, 20}};
    // Two entries, so the count expected by the rectangle rows is 2 and cannot be confused with
    // the 4 of the point arrays.
    std::vector<platform::RectF> rects{{1, 1, 5, 5}, {10, 10, 4, 4}};
    std::vector<platform::RectI> rectsI{{1, 1, 5, 5}, {10, 10, 4, 4}};
    // Two characters outside ASCII, so the narrow text has more bytes than characters. Code that
    // counted bytes would ask for more glyph positions than the two given below.
    std::string text = "音效";
    std::u16string wide = u"音效";
    // One position for each character of the text, as the driver-string primitives place every
    // glyph separately.
    std::vector<PointF> glyphs{{2, 12}, {14, 12}};
    platform::RectF layout{0, 0, 30, 20};
    // The arrow rows compare the addresses of these two points, so they are fields that live as
    // long as the scene and not temporaries inside the draw call.
    PointF from{2, 3};
    PointF to{30, 20};

    Scene() {
        // The creation call wants a pointer to the hatch type, while the holder keeps a general
        // brush pointer, so the result passes through this local.
        platform::GpHatch* made = nullptr;
        // Both hatch colours are opaque, so a fill leaves visible pixels on the lines of the
        // pattern and between them. The test with a hook answering zero relies on finding such
        // pixels.
        platform::GdipCreateHatchBrush(platform::HatchStyle::Cross, platform::Argb(0xFF0000FF),
                                       platform::Argb(0xFFFFFFFF), &made);
        hatch.brush = made;
        platform::GdipCreateImageAttributes(&attributes);
        platform::GdipCreatePath(platform::FillMode::Alternate, &path);
        platform::GdipAddPathRectangle(path, 2, 2, 10, 10);
        platform::RectF area{3, 3, 9, 9};
        platform::GdipCreateRegionRect(&area, &region);
        platform::GdipCreateMatrix(&matrix);
        // The generic family avoids naming a font that may not be installed on the machine running
        // the test.
        platform::GdipGetGenericFontFamilySansSerif(&family);
        // The size is in pixels, so the text does not change with the resolution of the device and
        // fits the 30 x 20 layout.
        platform::GdipCreateFont(family, 10, platform::FontStyleRegular, platform::GpUnit::Pixel, &font);
        platform::GdipCreateStringFormat(0, 0, &format);
    }
    ~Scene() {
        // Releases in the reverse order of creation, which puts the font before the family it was
        // made from. The pen, the hatch and the image are not released here; they belong to their
        // holders.
        platform::GdipDeleteCachedBitmap(cached);
        platform::GdipDeleteStringFormat(format);
        platform::GdipDeleteFont(font);
        platform::GdipDeleteFontFamily(family);
        platform::GdipDeleteMatrix(matrix);
        platform::GdipDeleteRegion(region);
        platform::GdipDeletePath(path);
        platform::GdipDisposeImageAttributes(attributes);
    }
};

// Collects mismatches of the values 4 to 8 so that one row reports all of them.
class Expect {
public:
    // Keeps a reference to the hook's arguments, so an Expect may be used only during the hook
    // call that supplied them.
    explicit Expect(const DrawHookArgs& args) : args_(args) {}
    // Writes the difference down instead of failing at once. The remaining values of the row are
    // then still compared, and the caller can put the row's name in front of the whole list.
    void eq(int index, std::intptr_t want) {
        if (args_[index] != want) out_ << " value " << index << " = " << args_[index] << ", want " << want << ";";
    }
    // The value is the address of a record of four floats. It is read while the hook call is still
    // running, because the record may belong to the primitive and be gone afterwards. Zero is
    // tested first so that a missing record is reported and not dereferenced. The comparison is
    // exact, so the rows must give the very numbers expected.
    void quadF(int index, QuadF want) {
        if (args_[index] == 0 || *reinterpret_cast<const QuadF*>(args_[index]) != want)
            out_ << " value " << index << " is not the float record;";
    }
    void quadI(int index, QuadI want) {
        if (args_[index] == 0 || *reinterpret_cast<const QuadI*>(args_[index]) != want)
            out_ << " value " << index << " is not the integer record;";
    }
    // For values the scene has nothing to compare with, such as value 5 of the drawPoint rows or
    // the corner array of drawImagePointsRect. Only their presence is checked.
    void nonZero(int index) {
        if (args_[index] == 0) out_ << " value " << index << " is 0;";
    }
    // For comparisons a row makes itself on a raw value, such as the three image corners; the text
    // names what differed.
    void fail(const char* what) { out_ << " " << what << " differ;"; }
    std::intptr_t value(int index) const { return args_[index]; }
    // An empty result means that every comparison made so far matched, and run() uses that to
    // decide whether to report the row.
    std::string text() const { return out_.str(); }

private:
    const DrawHookArgs& args_;
    std::ostringstream out_;
};

// One table entry: how to call a primitive and what the hook must see from it. Both functions get
// the same scene, so addresses and handles passed in by draw are the ones that values compares.
struct Row {
    const char* name;
    DrawOp op;
    // Arguments are often fractional on purpose, because integer hook slots take them cut toward
    // zero. The drawPie row passes -90.7 and expects -90, and drawImageAt passes -0.5 and expects
    // 0; rounding down would give -91 and -1.
    std::function<void(Canvas&, Scene&)> draw;
    // Runs inside the hook call and checks values 4 to 8, whose meaning depends on the primitive.
    // The values shared by all rows are checked in run(). A slot the primitive does not use is
    // mostly expected to be 0.
    std::function<void(Expect&, Scene&)> values;
};

// Widening from unsigned 32 bits keeps the colour positive where intptr_t has 64 bits: 0xFF112233
// is expected as 4279312947, not as a negative number.
constexpr std::intptr_t kC = kPenColour;
constexpr std::intptr_t kW = 3;  // 3.7 truncated

// Values (A, pen, w, c, n) of the outline array primitives.
void penArray(Expect& e, Scene& s, std::intptr_t array, std::intptr_t last) {
    e.eq(4, array);
    e.eq(5, handleOf(s.pen.pen));
    e.eq(6, kW);
    e.eq(7, kC);
    // The count for plain arrays, but the truncated tension for the variants that take one:
    // drawClosedCurve2 passes 2.9 and expects 2, and its integer twin passes 0.5 and expects 0.
    e.eq(8, last);
}
// Values (record, pen, w, c, 0) of the outline record primitives.
void penRecord(Expect& e, Scene& s) {
    // Starts at value 5 because value 4 differs between callers: a float record, an integer record
    // or, for drawPath, the path handle. Each row checks that one itself.
    e.eq(5, handleOf(s.pen.pen));
    e.eq(6, kW);
    e.eq(7, kC);
    e.eq(8, 0);
}
// Values (x, brush, type, ...) of the fills with a hatch brush (type 1).
void brushType(Expect& e, Scene& s) {
    e.eq(5, handleOf(s.hatch.brush));
    // Type 1 is the GDI+ number for a hatch brush, so this holds only while the rows use the
    // scene's hatch. The fillPie rows expect the same 1 in value 8 and therefore do not use this
    // helper.
    e.eq(6, 1);
}
// Values (record, image, unit, attributes, 0) of the image primitives.
void imageUnitAttributes(Expect& e, Scene& s, int first) {
    // The starting slot moves with the number of records before the image. With one record it is 5
    // and value 8 stays free, which drawImageRectRect uses for its packed position: (5.7, 6.2)
    // becomes MAKELPARAM(5, 6) = 393221. With a destination and a source record it is 6, and the
    // attributes land in value 8.
    e.eq(first, handleOf(s.image.image));
    e.eq(first + 1, kUnitPixel);
    e.eq(first + 2, handleOf(s.attributes));
}

using O = DrawOp;

// One row per primitive opcode, in opcode-table order.
const std::vector<Row> kRows = {
    {"drawBezier", O::DRAW_OP_BEZIER, [](Canvas& c, Scene& s) { c.drawBezier(s.pen.pen, 1, 2, 30, 4, 5, 20, 25, 25); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 2, 30, 4}); e.quadF(5, {5, 20, 25, 25}); e.eq(6, handleOf(s.pen.pen)); e.eq(7, kW); e.eq(8, kC); }},
    {"drawBezierI", O::DRAW_OP_BEZIER_I, [](Canvas& c, Scene& s) { c.drawBezierI(s.pen.pen, 1, 2, 30, 4, 5, 20, 25, 25); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 2, 30, 4}); e.quadI(5, {5, 20, 25, 25}); e.eq(6, handleOf(s.pen.pen)); e.eq(7, kW); e.eq(8, kC); }},
    {"drawBeziers", O::DRAW_OP_BEZIERS, [](Canvas& c, Scene& s) { c.drawBeziers(s.pen.pen, s.points); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.points), 4); }},
    {"drawBeziersI", O::DRAW_OP_BEZIERS_I, [](Canvas& c, Scene& s) { c.drawBeziersI(s.pen.pen, s.pointsI); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.pointsI), 4); }},
    {"drawClosedCurve", O::DRAW_OP_CLOSED_CURVE, [](Canvas& c, Scene& s) { c.drawClosedCurve(s.pen.pen, s.points); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.points), 4); }},
    {"drawClosedCurve2", O::DRAW_OP_CLOSED_CURVE2, [](Canvas& c, Scene& s) { c.drawClosedCurve2(s.pen.pen, s.points, 2.9f); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.points), 2); }},
    {"drawClosedCurve2I", O::DRAW_OP_CLOSED_CURVE2_I, [](Canvas& c, Scene& s) { c.drawClosedCurve2I(s.pen.pen, s.pointsI, 0.5f); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.pointsI), 0); }},
    {"drawClosedCurveI", O::DRAW_OP_CLOSED_CURVE_I, [](Canvas& c, Scene& s) { c.drawClosedCurveI(s.pen.pen, s.pointsI); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.pointsI), 4); }},
    {"drawPie", O::DRAW_OP_PIE, [](Canvas& c, Scene& s) { c.drawPie(s.pen.pen, 1, 2, 20, 10, 30.9f, -90.7f); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 2, 20, 10}); e.eq(5, 30); e.eq(6, -90); e.eq(7, handleOf(s.pen.pen)); e.eq(8, kC); }},
    {"drawPieI", O::DRAW_OP_PIE_I, [](Canvas& c, Scene& s) { c.drawPieI(s.pen.pen, 1, 2, 20, 10, 30.9f, -90.7f); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 2, 20, 10}); e.eq(5, 30); e.eq(6, -90); e.eq(7, handleOf(s.pen.pen)); e.eq(8, kC); }},
    {"drawPoint", O::DRAW_OP_POINT, [](Canvas& c, Scene& s) { c.drawPoint(s.pen.pen, 4, 5); },
     [](Expect& e, Scene&) { e.quadF(4, {4, 5, 3.4f, 3.4f}); e.nonZero(5); e.eq(6, kW); e.eq(7, kC); e.eq(8, 0); }},
    {"drawPointI", O::DRAW_OP_POINT_I, [](Canvas& c, Scene& s) { c.drawPointI(s.pen.pen, 4, 5); },
     [](Expect& e, Scene&) { e.quadI(4, {4, 5, 3, 3}); e.nonZero(5); e.eq(6, kW); e.eq(7, kC); e.eq(8, 0); }},
    {"drawPolygon", O::DRAW_OP_POLYGON, [](Canvas& c, Scene& s) { c.drawPolygon(s.pen.pen, s.points); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.points), 4); }},
    {"drawPolygonI", O::DRAW_OP_POLYGON_I, [](Canvas& c, Scene& s) { c.drawPolygonI(s.pen.pen, s.pointsI); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.pointsI), 4); }},
    {"drawCachedBitmap", O::DRAW_OP_CACHED_BITMAP, [](Canvas& c, Scene& s) { c.drawCachedBitmap(s.cached, 3.9f, 4.5f); },
     [](Expect& e, Scene& s) { e.eq(4, 3); e.eq(5, 4); e.eq(6, handleOf(s.cached)); e.eq(7, 0); e.eq(8, 0); }},
    {"drawArrowLine", O::DRAW_OP_ARROW_LINE, [](Canvas& c, Scene& s) { c.drawArrowLine(s.pen.pen, s.from, s.to); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.from)); e.eq(5, address(s.to)); e.eq(6, handleOf(s.pen.pen)); e.eq(7, kW); e.eq(8, kC); }},
    {"drawArrowLineFilled", O::DRAW_OP_ARROW_LINE_FILLED,
     [](Canvas& c, Scene& s) { c.drawArrowLineFilled(s.hatch.brush, s.pen.pen, s.from, s.to); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.from)); e.eq(5, address(s.to)); e.eq(6, handleOf(s.hatch.brush)); e.eq(7, handleOf(s.pen.pen)); e.eq(8, 0); }},
    {"drawRectangle", O::DRAW_OP_RECTANGLE, [](Canvas& c, Scene& s) { c.drawRectangle(s.pen.pen, 2.5f, 3, 20, 10); },
     [](Expect& e, Scene& s) { e.quadF(4, {2.5f, 3, 20, 10}); penRecord(e, s); }},
    {"drawRectangleI", O::DRAW_OP_RECTANGLE_I, [](Canvas& c, Scene& s) { c.drawRectangleI(s.pen.pen, 2, 3, 20, 10); },
     [](Expect& e, Scene& s) { e.quadI(4, {2, 3, 20, 10}); penRecord(e, s); }},
    {"drawRectangles", O::DRAW_OP_RECTANGLES, [](Canvas& c, Scene& s) { c.drawRectangles(s.pen.pen, s.rects); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.rects), 2); }},
    {"drawRectanglesI", O::DRAW_OP_RECTANGLES_I, [](Canvas& c, Scene& s) { c.drawRectanglesI(s.pen.pen, s.rectsI); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.rectsI), 2); }},
    {"drawDriverString", O::DRAW_OP_DRIVER_STRING,
     [](Canvas& c, Scene& s) { c.drawDriverString(s.text, s.font, s.hatch.brush, s.glyphs, 0, s.matrix); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.glyphs)); e.eq(5, address(s.text)); e.eq(6, handleOf(s.hatch.brush)); e.eq(7, handleOf(s.font)); e.eq(8, handleOf(s.matrix)); }},
    {"drawDriverStringW", O::DRAW_OP_DRIVER_STRING_W,
     [](Canvas& c, Scene& s) { c.drawDriverStringW(s.wide, s.font, s.hatch.brush, s.glyphs, 0, s.matrix); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.glyphs)); e.eq(5, address(s.wide)); e.eq(6, handleOf(s.hatch.brush)); e.eq(7, handleOf(s.font)); e.eq(8, handleOf(s.matrix)); }},
    {"drawPath", O::DRAW_OP_PATH, [](Canvas& c, Scene& s) { c.drawPath(s.pen.pen, s.path); },
     [](Expect& e, Scene& s) { e.eq(4, handleOf(s.path)); penRecord(e, s); }},
    {"drawCurve", O::DRAW_OP_CURVE, [](Canvas& c, Scene& s) { c.drawCurve(s.pen.pen, s.points); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.points), 4); }},
    {"drawCurveI", O::DRAW_OP_CURVE_I, [](Canvas& c, Scene& s) { c.drawCurveI(s.pen.pen, s.pointsI); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.pointsI), 4); }},
    {"drawCurve2", O::DRAW_OP_CURVE2, [](Canvas& c, Scene& s) { c.drawCurve2(s.pen.pen, s.points, 1.5f); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.points), 1); }},
    {"drawCurve2I", O::DRAW_OP_CURVE2_I, [](Canvas& c, Scene& s) { c.drawCurve2I(s.pen.pen, s.pointsI, 2.5f); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.pointsI), 2); }},
    {"drawCurve3", O::DRAW_OP_CURVE3, [](Canvas& c, Scene& s) { c.drawCurve3(s.pen.pen, s.points, 1, 2, 1.7f); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.points)); e.eq(5, 2); e.eq(6, 1); e.eq(7, handleOf(s.pen.pen)); e.eq(8, kC); }},
    {"drawCurve3I", O::DRAW_OP_CURVE3_I, [](Canvas& c, Scene& s) { c.drawCurve3I(s.pen.pen, s.pointsI, 0, 3, 0.5f); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.pointsI)); e.eq(5, 3); e.eq(6, 0); e.eq(7, handleOf(s.pen.pen)); e.eq(8, kC); }},
    {"drawImageAlpha", O::DRAW_OP_IMAGE_ALPHA, [](Canvas& c, Scene& s) { c.drawImageAlpha(s.image.image, 1, 2, 16, 12, 0, 0, 8, 6, 127.9f); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 2, 16, 12}); e.quadF(5, {0, 0, 8, 6}); e.eq(6, handleOf(s.image.image)); e.eq(7, 127); e.eq(8, 0); }},
    {"drawImageRect", O::DRAW_OP_IMAGE_RECT, [](Canvas& c, Scene& s) { c.drawImageRect(s.image.image, 2.5f, 3.5f, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadF(4, {2.5f, 3.5f, 8, 6}); imageUnitAttributes(e, s, 5); e.eq(8, 0); }},
    {"drawImageRectI", O::DRAW_OP_IMAGE_RECT_I, [](Canvas& c, Scene& s) { c.drawImageRectI(s.image.image, 2, 3, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadI(4, {2, 3, 8, 6}); imageUnitAttributes(e, s, 5); e.eq(8, 0); }},
    {"drawImagePoints", O::DRAW_OP_IMAGE_POINTS,
     [](Canvas& c, Scene& s) { c.drawImagePoints(s.image.image, 1, 2, 17, 2, 1, 14, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) {
             // Value 4 points to three corners in GDI+ order: upper left, upper right, lower left.
             // These describe an upright area 16 wide and 12 high, and GDI+ derives the fourth
             // corner from them.
             if (*reinterpret_cast<const std::array<PointF, 3>*>(e.value(4)) != std::array<PointF, 3>{{{1, 2}, {17, 2}, {1, 14}}}) e.fail("corners");
             imageUnitAttributes(e, s, 5); e.eq(8, 0); }},
    {"drawImagePointsI", O::DRAW_OP_IMAGE_POINTS_I,
     [](Canvas& c, Scene& s) { c.drawImagePointsI(s.image.image, 1, 2, 17, 2, 1, 14, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) {
             // The integer primitive has to hand over integer points, so the same corners are read
             // through Point here. Reading them as PointF would reinterpret the bits and never
             // match.
             if (*reinterpret_cast<const std::array<Point, 3>*>(e.value(4)) != std::array<Point, 3>{{{1, 2}, {17, 2}, {1, 14}}}) e.fail("corners");
             imageUnitAttributes(e, s, 5); e.eq(8, 0); }},
    {"drawImagePointsRect", O::DRAW_OP_IMAGE_POINTS_RECT,
     [](Canvas& c, Scene& s) { c.drawImagePointsRect(s.image.image, 1, 2, 17, 2, 1, 14, 1, 1, 4, 3, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.nonZero(4); e.quadF(5, {1, 1, 4, 3}); imageUnitAttributes(e, s, 6); }},
    {"drawImagePointsRectI", O::DRAW_OP_IMAGE_POINTS_RECT_I,
     [](Canvas& c, Scene& s) { c.drawImagePointsRectI(s.image.image, 1, 2, 17, 2, 1, 14, 1, 1, 4, 3, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.nonZero(4); e.quadI(5, {1, 1, 4, 3}); imageUnitAttributes(e, s, 6); }},
    {"drawImageRectRect", O::DRAW_OP_IMAGE_RECT_RECT,
     [](Canvas& c, Scene& s) { c.drawImageRectRect(s.image.image, 5.7f, 6.2f, 1, 1, 4, 3, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 1, 4, 3}); imageUnitAttributes(e, s, 5); e.eq(8, platform::MAKELPARAM(5, 6)); }},
    {"drawImageRectRectI", O::DRAW_OP_IMAGE_RECT_RECT_I,
     [](Canvas& c, Scene& s) { c.drawImageRectRectI(s.image.image, -3, 7, 1, 1, 4, 3, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 1, 4, 3}); imageUnitAttributes(e, s, 5); e.eq(8, platform::MAKELPARAM(-3, 7)); }},
    {"drawImagePointRect", O::DRAW_OP_IMAGE_POINT_RECT,
     [](Canvas& c, Scene& s) { c.drawImagePointRect(s.image.image, 5.9f, 6.1f, 1, 1, 4, 3); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 1, 4, 3}); e.eq(5, handleOf(s.image.image)); e.eq(6, kUnitPixel); e.eq(7, 5); e.eq(8, 6); }},
    {"drawImagePointRectI", O::DRAW_OP_IMAGE_POINT_RECT_I,
     [](Canvas& c, Scene& s) { c.drawImagePointRectI(s.image.image, 5, 6, 1, 1, 4, 3); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 1, 4, 3}); e.eq(5, handleOf(s.image.image)); e.eq(6, kUnitPixel); e.eq(7, 5); e.eq(8, 6); }},
    {"drawImageScaled", O::DRAW_OP_IMAGE_SCALED,
     [](Canvas& c, Scene& s) { c.drawImageScaled(s.image.image, 1, 2, 16.0f, std::nullopt, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 2, 16, 6}); imageUnitAttributes(e, s, 5); e.eq(8, 0); }},
    {"drawImageScaledI", O::DRAW_OP_IMAGE_SCALED_I,
     [](Canvas& c, Scene& s) { c.drawImageScaledI(s.image.image, 1, 2, std::nullopt, 12, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 2, 8, 12}); imageUnitAttributes(e, s, 5); e.eq(8, 0); }},
    {"drawImageSized", O::DRAW_OP_IMAGE_SIZED,
     [](Canvas& c, Scene& s) { c.drawImageSized(s.image.image, 1, 2, 16.0f, std::nullopt, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 2, 8, 6}); imageUnitAttributes(e, s, 5); e.eq(8, 0); }},
    {"drawImageSizedI", O::DRAW_OP_IMAGE_SIZED_I,
     [](Canvas& c, Scene& s) { c.drawImageSizedI(s.image.image, 1, 2, std::nullopt, 12, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 2, 8, 6}); imageUnitAttributes(e, s, 5); e.eq(8, 0); }},
    {"drawImageRects", O::DRAW_OP_IMAGE_RECTS,
     [](Canvas& c, Scene& s) { c.drawImageRects(s.image.image, 1, 2, 16, 12, 1, 1, 4, 3, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 2, 16, 12}); e.quadF(5, {1, 1, 4, 3}); imageUnitAttributes(e, s, 6); }},
    {"drawImageRectsI", O::DRAW_OP_IMAGE_RECTS_I,
     [](Canvas& c, Scene& s) { c.drawImageRectsI(s.image.image, 1, 2, 16, 12, 1, 1, 4, 3, kUnitPixel, s.attributes); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 2, 16, 12}); e.quadI(5, {1, 1, 4, 3}); imageUnitAttributes(e, s, 6); }},
    {"drawImageAt", O::DRAW_OP_IMAGE_AT, [](Canvas& c, Scene& s) { c.drawImageAt(s.image.image, 3.9f, -0.5f); },
     [](Expect& e, Scene& s) { e.eq(4, 3); e.eq(5, 0); e.eq(6, handleOf(s.image.image)); e.eq(7, 0); e.eq(8, 0); }},
    {"drawImageAtI", O::DRAW_OP_IMAGE_AT_I, [](Canvas& c, Scene& s) { c.drawImageAtI(s.image.image, 3, 4); },
     [](Expect& e, Scene& s) { e.eq(4, 3); e.eq(5, 4); e.eq(6, handleOf(s.image.image)); e.eq(7, 0); e.eq(8, 0); }},
    {"drawEllipse", O::DRAW_OP_ELLIPSE, [](Canvas& c, Scene& s) { c.drawEllipse(s.pen.pen, 2, 3, 20, 10.5f); },
     [](Expect& e, Scene& s) { e.quadF(4, {2, 3, 20, 10.5f}); penRecord(e, s); }},
    {"drawEllipseI", O::DRAW_OP_ELLIPSE_I, [](Canvas& c, Scene& s) { c.drawEllipseI(s.pen.pen, 2, 3, 20, 10); },
     [](Expect& e, Scene& s) { e.quadI(4, {2, 3, 20, 10}); penRecord(e, s); }},
    {"drawString", O::DRAW_OP_STRING,
     [](Canvas& c, Scene& s) { c.drawString(s.text, s.font, s.hatch.brush, s.layout, s.format); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.layout)); e.eq(5, address(s.text)); e.eq(6, handleOf(s.hatch.brush)); e.eq(7, handleOf(s.font)); e.eq(8, handleOf(s.format)); }},
    {"drawStringW", O::DRAW_OP_STRING_W,
     [](Canvas& c, Scene& s) { c.drawStringW(s.wide, s.font, s.hatch.brush, s.layout, s.format); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.layout)); e.eq(5, address(s.wide)); e.eq(6, handleOf(s.hatch.brush)); e.eq(7, handleOf(s.font)); e.eq(8, handleOf(s.format)); }},
    {"drawArc", O::DRAW_OP_ARC, [](Canvas& c, Scene& s) { c.drawArc(s.pen.pen, 1, 2, 20, 10, -45.5f, 180.2f); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 2, 20, 10}); e.eq(5, -45); e.eq(6, 180); e.eq(7, handleOf(s.pen.pen)); e.eq(8, kC); }},
    {"drawArcI", O::DRAW_OP_ARC_I, [](Canvas& c, Scene& s) { c.drawArcI(s.pen.pen, 1, 2, 20, 10, -45.5f, 180.2f); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 2, 20, 10}); e.eq(5, -45); e.eq(6, 180); e.eq(7, handleOf(s.pen.pen)); e.eq(8, kC); }},
    {"drawLine", O::DRAW_OP_LINE, [](Canvas& c, Scene& s) { c.drawLine(s.pen.pen, 1.5f, 2, 30, 4); },
     [](Expect& e, Scene& s) { e.quadF(4, {1.5f, 2, 30, 4}); penRecord(e, s); }},
    {"drawLineI", O::DRAW_OP_LINE_I, [](Canvas& c, Scene& s) { c.drawLineI(s.pen.pen, 1, 2, 30, 4); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 2, 30, 4}); penRecord(e, s); }},
    {"drawLines", O::DRAW_OP_LINES, [](Canvas& c, Scene& s) { c.drawLines(s.pen.pen, s.points); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.points), 4); }},
    {"drawLinesI", O::DRAW_OP_LINES_I, [](Canvas& c, Scene& s) { c.drawLinesI(s.pen.pen, s.pointsI); },
     [](Expect& e, Scene& s) { penArray(e, s, address(s.pointsI), 4); }},
    {"fillClosedCurve", O::DRAW_OP_FILL_CLOSED_CURVE, [](Canvas& c, Scene& s) { c.fillClosedCurve(s.hatch.brush, s.points); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.points)); brushType(e, s); e.eq(7, 4); e.eq(8, 0); }},
    {"fillClosedCurveI", O::DRAW_OP_FILL_CLOSED_CURVE_I, [](Canvas& c, Scene& s) { c.fillClosedCurveI(s.hatch.brush, s.pointsI); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.pointsI)); brushType(e, s); e.eq(7, 4); e.eq(8, 0); }},
    {"fillClosedCurve2", O::DRAW_OP_FILL_CLOSED_CURVE2, [](Canvas& c, Scene& s) { c.fillClosedCurve2(s.hatch.brush, s.points, 2.5f, 1); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.points)); e.eq(5, handleOf(s.hatch.brush)); e.eq(6, 2); e.eq(7, 1); e.eq(8, 4); }},
    {"fillClosedCurve2I", O::DRAW_OP_FILL_CLOSED_CURVE2_I, [](Canvas& c, Scene& s) { c.fillClosedCurve2I(s.hatch.brush, s.pointsI, 0.5f); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.pointsI)); e.eq(5, handleOf(s.hatch.brush)); e.eq(6, 0); e.eq(7, 0); e.eq(8, 4); }},
    {"fillPie", O::DRAW_OP_FILL_PIE, [](Canvas& c, Scene& s) { c.fillPie(s.hatch.brush, 1, 2, 20, 10, 10.5f, 200.9f); },
     [](Expect& e, Scene& s) { e.quadF(4, {1, 2, 20, 10}); e.eq(5, 10); e.eq(6, 200); e.eq(7, handleOf(s.hatch.brush)); e.eq(8, 1); }},
    {"fillPieI", O::DRAW_OP_FILL_PIE_I, [](Canvas& c, Scene& s) { c.fillPieI(s.hatch.brush, 1, 2, 20, 10, 10.5f, 200.9f); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 2, 20, 10}); e.eq(5, 10); e.eq(6, 200); e.eq(7, handleOf(s.hatch.brush)); e.eq(8, 1); }},
    {"fillPolygon", O::DRAW_OP_FILL_POLYGON, [](Canvas& c, Scene& s) { c.fillPolygon(s.hatch.brush, s.points, 1); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.points)); brushType(e, s); e.eq(7, 4); e.eq(8, 1); }},
    {"fillPolygonI", O::DRAW_OP_FILL_POLYGON_I, [](Canvas& c, Scene& s) { c.fillPolygonI(s.hatch.brush, s.pointsI); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.pointsI)); brushType(e, s); e.eq(7, 4); e.eq(8, 0); }},
    {"fillRectangle", O::DRAW_OP_FILL_RECTANGLE, [](Canvas& c, Scene& s) { c.fillRectangle(s.hatch.brush, 1.5f, 2, 20, 10); },
     [](Expect& e, Scene& s) { e.quadF(4, {1.5f, 2, 20, 10}); brushType(e, s); e.eq(7, 0); e.eq(8, 0); }},
    {"fillRectangleI", O::DRAW_OP_FILL_RECTANGLE_I, [](Canvas& c, Scene& s) { c.fillRectangleI(s.hatch.brush, 1, 2, 20, 10); },
     [](Expect& e, Scene& s) { e.quadI(4, {1, 2, 20, 10}); brushType(e, s); e.eq(7, 0); e.eq(8, 0); }},
    {"fillRectangles", O::DRAW_OP_FILL_RECTANGLES, [](Canvas& c, Scene& s) { c.fillRectangles(s.hatch.brush, s.rects); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.rects)); brushType(e, s); e.eq(7, 2); e.eq(8, 0); }},
    {"fillRectanglesI", O::DRAW_OP_FILL_RECTANGLES_I, [](Canvas& c, Scene& s) { c.fillRectanglesI(s.hatch.brush, s.rectsI); },
     [](Expect& e, Scene& s) { e.eq(4, address(s.rectsI)); brushType(e, s); e.eq(7, 2); e.eq(8, 0); }},
    {"fillPath", O::DRAW_OP_FILL_PATH, [](Canvas& c, Scene& s) { c.fillPath(s.hatch.brush, s.path); },
     [](Expect& e, Scene& s) { e.eq(4, handleOf(s.path)); brushType(e, s); e.eq(7, 0); e.eq(8, 0); }},
    {"fillRegion", O::DRAW_OP_FILL_REGION, [](Canvas& c, Scene& s) { c.fillRegion(s.hatch.brush, s.region); },
     [](Expect& e, Scene& s) { e.eq(4, handleOf(s.region)); brushType(e, s); e.eq(7, 0); e.eq(8, 0); }},
    {"fillEllipse", O::DRAW_OP_FILL_ELLIPSE, [](Canvas& c, Scene& s) { c.fillEllipse(s.hatch.brush, 2, 3, 20, 10); },
     [](Expect& e, Scene& s) { e.quadF(4, {2, 3, 20, 10}); brushType(e, s); e.eq(7, 0); e.eq(8, 0); }},
    {"fillEllipseI", O::DRAW_OP_FILL_ELLIPSE_I, [](Canvas& c, Scene& s) { c.fillEllipseI(s.hatch.brush, 2, 3, 20, 10); },
     [](Expect& e, Scene& s) { e.quadI(4, {2, 3, 20, 10}); brushType(e, s); e.eq(7, 0); e.eq(8, 0); }},
};

// Gives each test a fake host whose element has a recording hook, and a run() that draws one table
// row through it. GoogleTest builds a new fixture for each test, but the rows of one test share
// the hook, so run() has to reset what the previous row left in it.
class OpcodeTable : public ::testing::Test {
protected:
    void SetUp() override {
        const int host = hosts.addHost(kWindow, 3);
        FakeHostTable::Element& element = hosts.element(host, kElement);
        // Ties the element to the recorder: a canvas begun for this window and element sends its
        // hook calls there.
        element.routine = hook.routine();
        element.enabled = 1;
        // Four different numbers, one negative, so a changed order or a lost sign is noticed. They
        // are expected again as hook values 9 to 12.
        element.context.values = {7, 8, 9, -10};
        element.context.names = "当前位置|最大位置|最小位置";
        // Expected again in the state slot; being non-zero, it cannot be mistaken for a slot left
        // empty.
        element.visualState = 2;
    }

    // Begins the element's canvas, draws one row and ends; the hook checks each call.
    void run(const Row& row, std::intptr_t answer, MemorySurface& surface, std::vector<std::string>& mismatches) {
        // Declared before the canvas so that it is destroyed after it. The pens, brushes and
        // cached bitmap then outlive the drawing that uses them.
        Scene scene;
        Canvas canvas;
        // A GoogleTest ASSERT returns from the function and so needs a void one, which is why the
        // mismatches come back through a reference parameter. Passing window and element is what
        // connects the canvas to the hook.
        ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, kElement, kWindow));
        // Possible only now, because the cached bitmap is made to match the graphics object of the
        // canvas that has just begun.
        platform::GdipCreateCachedBitmap(scene.image.image, canvas.graphics(), &scene.cached);
        const std::intptr_t graphics = handleOf(canvas.graphics());
        // Drops the calls of earlier rows and of beginning this canvas, so that the first recorded
        // call is the primitive itself.
        hook.calls.clear();
        hook.answer = answer;
        bool first = true;
        // The checks run inside the hook call, while the records behind the values still exist.
        // The function captures local variables by reference, so it must not stay installed after
        // this method.
        hook.inspect = [&](const DrawHookArgs& args) {
            // Only the first call is compared with the row. Another call made during the same draw
            // would carry different values and produce false mismatches.
            if (!first) return;
            first = false;
            Expect e(args);
            // These slots mean the same for each primitive: who is drawing, on which graphics
            // object and DC, and the element's context and state as set in SetUp.
            e.eq(HOOK_WINDOW, kWindow.raw());
            e.eq(HOOK_ELEMENT, kElement);
            e.eq(HOOK_GRAPHICS, graphics);
            e.eq(HOOK_DC, surface.dc().raw());
            e.eq(9, 7);
            e.eq(10, 8);
            e.eq(11, 9);
            e.eq(12, -10);
            // Compared by text because the slot carries a pointer whose address the test cannot
            // predict. The null test comes first since strcmp needs a real string.
            const char* names = reinterpret_cast<const char*>(args[HOOK_CONTEXT_NAMES]);
            if (names == nullptr || std::strcmp(names, "当前位置|最大位置|最小位置") != 0) e.fail("names");
            e.eq(HOOK_STATE, 2);
            row.values(e, scene);
            // One entry per row at most, holding the primitive's name and the full list of
            // differences.
            if (!e.text().empty()) mismatches.push_back(std::string(row.name) + ":" + e.text());
        };
        row.draw(canvas, scene);
        // Removed while the captured locals are still alive. The hook belongs to the fixture and
        // outlives this call, and canvas.end() below calls it once more.
        hook.inspect = nullptr;
        // Ends the paint, which sends the closing END_PAINT call. That call is still recorded and
        // counts toward the two calls the first test expects.
        canvas.end();
    }

    FakeHostTable hosts;
    RecordingHook hook;
};

TEST_F(OpcodeTable, EveryPrimitiveOffersItsOpcodeAndValuesAndAHookAnswerSuppressesIt) {
    // A set merges duplicates, so a forgotten opcode or one entered twice both make the count too
    // small. The one opcode left out of the total is END_PAINT, which is not a primitive.
    std::set<DrawOp> covered;
    for (const Row& row : kRows) covered.insert(row.op);
    EXPECT_EQ(static_cast<int>(covered.size()), kDrawOpCount - 1) << "one row per primitive opcode";
    for (const Row& row : kRows) {
        // A new surface for each row, since pixels left by one primitive would spoil the blank
        // check of the next.
        MemorySurface surface(40, 40);
        std::vector<std::string> mismatches;
        // The answer 1 stands for any non-zero one: the hook claims the drawing, and the default
        // drawing must be skipped.
        run(row, 1, surface, mismatches);
        // Has to stop the test, because front() on an empty list of opcodes is undefined.
        ASSERT_FALSE(hook.calls.empty()) << row.name << " offered nothing";
        EXPECT_EQ(hook.opcodes().front(), row.op) << row.name;
        // The last call is END_PAINT; the primitive itself was offered once.
        EXPECT_EQ(hook.calls.size(), 2u) << row.name;
        // Reported without stopping, so a single run shows the differences of all rows.
        for (const std::string& m : mismatches) ADD_FAILURE() << m;
        EXPECT_TRUE(surface.blank()) << row.name << " drew although the hook took it over";
    }
}

// The counterpart of the test above: the same rows and the same value checks, but the hook
// declines. Together they show that the answer alone decides whether pixels appear, so a primitive
// that never draws cannot pass as suppressed.
TEST_F(OpcodeTable, AHookAnsweringZeroSeesThePrimitiveAndTheDefaultDrawingStillHappens) {
    for (const Row& row : kRows) {
        MemorySurface surface(40, 40);
        std::vector<std::string> mismatches;
        // Answering 0 leaves the drawing to the canvas. The number of calls is not checked in this
        // pass, only that the first one is the primitive.
        run(row, 0, surface, mismatches);
        ASSERT_FALSE(hook.calls.empty()) << row.name;
        EXPECT_EQ(hook.opcodes().front(), row.op) << row.name;
        for (const std::string& m : mismatches) ADD_FAILURE() << m;
        // Every primitive, text included, leaves pixels when the hook lets it draw.
        EXPECT_FALSE(surface.blank()) << row.name << " drew nothing";
    }
}

// Samples END_PAINT, a middle opcode and the last row of the table. An entry missing from the name
// list would shift the names after it and show up in the later samples.
TEST(DrawOpNames, NameTheOpcodesInOrder) {
    EXPECT_EQ(drawOpName(DrawOp::DRAW_OP_END_PAINT), "DRAW_OP_END_PAINT");
    EXPECT_EQ(drawOpName(DrawOp::DRAW_OP_LINE), "DRAW_OP_LINE");
    EXPECT_EQ(drawOpName(DrawOp::DRAW_OP_FILL_ELLIPSE_I), "DRAW_OP_FILL_ELLIPSE_I");
    // The 75 primitives and END_PAINT make 76 opcodes, so counted from 0 the number 76 is the
    // first one past the end. It must give an empty name and not read beyond the list.
    EXPECT_EQ(drawOpName(static_cast<DrawOp>(76)), "");
    // A negative number needs its own check, because a test against the upper end alone would let
    // it through.
    EXPECT_EQ(drawOpName(static_cast<DrawOp>(-1)), "");
}

}  // namespace
}  // namespace sonivex
