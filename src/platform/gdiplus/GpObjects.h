// The objects behind the GDI+ handles of our stand-in (inside the stand-in only).
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/gdiplus/gptypes.h"

namespace platform {

// Path point types, as GDI+ stores them.
inline constexpr std::uint8_t PathPointTypeStart = 0;
inline constexpr std::uint8_t PathPointTypeLine = 1;
inline constexpr std::uint8_t PathPointTypeBezier = 3;
inline constexpr std::uint8_t PathPointTypeMask = 0x07;
inline constexpr std::uint8_t PathPointTypeCloseSubpath = 0x80;

struct GpMatrix {
    cairo_matrix_t m{1, 0, 0, 1, 0, 0};
};

struct GpPath {
    FillMode fillMode = FillMode::Alternate;
    std::vector<PointF> points;
    std::vector<std::uint8_t> types;
    bool startNew = true;  // the next point starts a figure

    void addPoint(PointF p, std::uint8_t type);
    // Continues the current figure with a line to p unless p is its last point.
    void lineTo(PointF p);
    // Starts a figure at p, or joins the current one with a line when it is open.
    void moveOrLineTo(PointF p);
    void bezierTo(PointF c1, PointF c2, PointF end);
    void closeFigure();
};

struct GpBrush {
    BrushType type = BrushType::SolidColor;
    Argb color{0xFF000000};  // solid colour

    HatchStyle hatch = HatchStyle::Horizontal;
    Argb foreground{0};
    Argb background{0};

    Surface texture;
    WrapMode wrap = WrapMode::Tile;
    cairo_matrix_t transform{1, 0, 0, 1, 0, 0};  // brush space to world

    PointF point1;  // linear gradient, brush space
    PointF point2;
    Argb colors[2] = {Argb{0}, Argb{0}};
    std::vector<float> blendFactors;      // with blendPositions: colour mix 0..1
    std::vector<float> blendPositions;
    std::vector<Argb> presetColors;       // with blendPositions: explicit colours

    std::vector<PointF> boundary;         // path gradient, flattened, brush space
    PointF center;
    Argb centerColor{0xFFFFFFFF};
    std::vector<Argb> surround;           // one per boundary point (last repeats)
    int surroundSet = 1;                  // how many surround colours were given
    float focusX = 0;
    float focusY = 0;
};

struct GpPen {
    Argb color{0xFF000000};
    float width = 1;
    GpUnit unit = GpUnit::World;
    DashStyle dash = DashStyle::Solid;
    std::vector<float> dashArray;  // in multiples of the width
    float dashOffset = 0;
    LineCap startCap = LineCap::Flat;
    LineCap endCap = LineCap::Flat;
    DashCap dashCap = DashCap::Flat;
    LineJoin join = LineJoin::Miter;
    float miterLimit = 10;
    std::unique_ptr<GpBrush> brush;  // a pen made from a brush
};

// A region keeps the shapes it was made of; it becomes pixels when asked.
struct RegionNode {
    enum class Kind { Empty, Infinite, Rect, Path, Combine };
    Kind kind = Kind::Infinite;
    RectF rect;
    GpPath path;
    CombineMode mode = CombineMode::Replace;
    std::unique_ptr<RegionNode> left;
    std::unique_ptr<RegionNode> right;

    std::unique_ptr<RegionNode> clone() const;
};

struct GpRegion {
    std::unique_ptr<RegionNode> root = std::make_unique<RegionNode>();
};

struct GpFontFamily {
    std::u16string name;       // as asked for
    std::string resolved;      // the installed family that draws it (UTF-8)
};

struct GpFont {
    GpFontFamily family;
    float size = 0;
    int style = 0;
    GpUnit unit = GpUnit::Point;
};

struct GpStringFormat {
    int flags = 0;
    StringAlignment align = StringAlignment::Near;
    StringAlignment lineAlign = StringAlignment::Near;
    StringTrimming trimming = StringTrimming::Character;
    HotkeyPrefix hotkeyPrefix = HotkeyPrefix::None;
    std::vector<CharacterRange> ranges;
    bool typographic = false;  // no padding around the text
};

struct GpCachedBitmap {
    Surface pixels;
};

struct GraphicsSettings {
    SmoothingMode smoothing = SmoothingMode::Default;
    TextRenderingHint textHint = TextRenderingHint::SystemDefault;
    InterpolationMode interpolation = InterpolationMode::Default;
    PixelOffsetMode pixelOffset = PixelOffsetMode::Default;
    CompositingMode compositing = CompositingMode::SourceOver;
    CompositingQuality compositingQuality = CompositingQuality::Default;
    cairo_matrix_t world{1, 0, 0, 1, 0, 0};
    std::optional<Region> clip;  // device pixels; none: no clip
};

// The Cairo context of a graphics' last drawing call, kept for its next call on the same
// pixels with the same clips (DrawPass.cpp).
struct KeptContext;
struct KeptContextDeleter {
    void operator()(KeptContext* kept) const;
};

struct GpGraphics {
    Hdc dc;                    // a graphics on a DC draws into the DC's surface...
    GpImage* image = nullptr;  // ...or into an image
    GraphicsSettings settings;
    std::vector<std::pair<GraphicsState, GraphicsSettings>> saved;
    GraphicsState nextState = 1;
    std::unique_ptr<KeptContext, KeptContextDeleter> kept;
};

// Helpers shared by the stand-in's sources.
bool isAntialiased(SmoothingMode mode);
bool isHalfPixelOffset(PixelOffsetMode mode);
void matrixMultiply(cairo_matrix_t& target, const cairo_matrix_t& other, MatrixOrder order);
PointF transformPoint(const cairo_matrix_t& m, PointF p);
// The box around a transformed box (x, y, width, height in and out).
void transformBox(const cairo_matrix_t& m, double& x, double& y, double& w, double& h);
// Adds the path's figures to the Cairo path (in the current user space).
void appendPath(cairo_t* cr, const GpPath& path);
// The path with its Béziers flattened to polylines: one polygon per figure.
std::vector<std::vector<PointF>> flattenPath(const GpPath& path, float tolerance = 0.25f);
RectF pathBounds(const GpPath& path);
// The pixels of a region in device space under a transform (world to device).
Region rasterizeRegion(const RegionNode& node, const cairo_matrix_t& toDevice);
// Combines shape into target as GDI+ combine modes do.
void combineRegion(Region& target, const Region& shape, CombineMode mode);
Region rasterizePath(const GpPath& path, const cairo_matrix_t& toDevice);
Region rasterizeRect(RectF rect, const cairo_matrix_t& toDevice);
// Curves: cardinal splines through the points, as Béziers added to the path.
void addCurve(GpPath& path, const PointF* points, int count, int offset, int segments, float tension);
void addClosedCurve(GpPath& path, const PointF* points, int count, float tension);
void addArc(GpPath& path, float x, float y, float w, float h, float start, float sweep, bool joinFigure);

// A coordinate as a pixel index, kept far inside int (NaN gives 0), so that absurd
// input can never overflow a conversion.
inline int toPixel(double v) {
    if (!(v == v)) return 0;
    constexpr double limit = 1 << 28;
    return int(v < -limit ? -limit : v > limit ? limit : v);
}
bool isFinite(const cairo_matrix_t& m);

// Scale of a unit to pixels at 96 dots per inch (World and Display: 1).
double unitToPixels(GpUnit unit);

}  // namespace platform
