// Regions: shapes combined with the six combine modes, turned into pixels when they are
// drawn, measured or handed to GDI. A pixel belongs to a shape when the point at its
// integer coordinates lies inside, the rule aliased fills follow.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/GpObjects.h"
#include "platform/gdiplus/objects.h"

namespace platform {

namespace {

// This is two to the power 22. Whole numbers of this size, and the distance 8388608 between the
// two limits, are exact in a float, so GdipGetRegionBounds can convert them without rounding.
constexpr int kInfinite = 4194304;
// Paths are rasterised inside this window: beyond it lies nothing a window draws on,
// and an absurd path costs no more than this.
constexpr int kRasterMin = -1024;
// A path's mask is thus at most 8192 + 1024 = 9216 pixels on a side. Rectangles that stay level
// are clamped to kInfinite instead and may reach past this window.
constexpr int kRasterMax = 8192;

// An Infinite node turns into this value, and GdipIsInfiniteRegion and GdipGetRegionHRgn compare
// against it, so both sides must use the same edges. A plain rectangle whose four edges all clamp
// to these limits counts as infinite too.
Region infiniteRegion() { return Region(Rect{-kInfinite, -kInfinite, kInfinite, kInfinite}); }

// True for scaling and translation only, tested exactly. A quarter turn has non-zero xy and yx, so
// it takes the path route, where isWholePixelRectangle can still recognise the result.
bool isAxisAligned(const cairo_matrix_t& m) { return m.xy == 0 && m.yx == 0; }

// A caller can cast any integer to the enum, so both ends are checked. This relies on the modes
// being numbered without gaps and on Complement staying the last.
bool validCombine(CombineMode mode) { return int(mode) >= 0 && int(mode) <= int(CombineMode::Complement); }

// Rows of an A8 mask as rectangles; equal neighbouring rows are merged.
std::vector<Rect> maskToRects(cairo_surface_t* mask, int x0, int y0) {
    const int width = cairo_image_surface_get_width(mask), height = cairo_image_surface_get_height(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    std::vector<Rect> rects;
    // Both hold column pairs relative to the mask, with the end column excluded.
    std::vector<std::pair<int, int>> previous, spans;
    // Index of the first rectangle of the latest band. Repeated rows stretch everything from here
    // to the end of the list. A blank row moves it to the end, so the blank rows that follow
    // stretch nothing.
    std::size_t previousStart = 0;
    for (int y = 0; y < height; ++y) {
        spans.clear();
        const unsigned char* row = data + std::size_t(y) * stride;
        // A row of the same bytes as the one above has its spans.
        if (y > 0 && std::memcmp(row, row - stride, std::size_t(width)) == 0) {
            for (std::size_t i = previousStart; i < rects.size(); ++i) ++rects[i].bottom;
            continue;
        }
        for (int x = 0; x < width;) {
            // The mask is drawn without antialiasing, so a pixel is either fully set or clear and
            // the cut at half coverage only has to separate the two.
            if (row[x] < 128) { ++x; continue; }
            const int start = x;
            while (x < width && row[x] >= 128) ++x;
            spans.emplace_back(start, x);
        }
        // Catches rows whose bytes differ but whose spans are the same, which the byte comparison
        // above misses.
        if (!spans.empty() && spans == previous) {
            for (std::size_t i = previousStart; i < rects.size(); ++i) ++rects[i].bottom;
            continue;
        }
        previousStart = rects.size();
        // With x0 = 10 and y0 = 5, columns 2 to 4 set in row 0 give the span (2, 5) and the
        // rectangle {12, 5, 15, 6}. The same columns in row 1 only raise its bottom to 7.
        for (auto [a, b] : spans) rects.push_back({x0 + a, y0 + y, x0 + b, y0 + y + 1});
        // Stored for blank rows as well, so equal spans below a gap start new rectangles instead
        // of stretching the old ones across it.
        previous = spans;
    }
    return rects;
}


// One figure of four corners (a fifth may repeat the first) joined by lines, each side
// level or upright, every corner on whole device pixels: the integer points inside are
// exactly those of its bounds, so it is a rectangle without a mask.
bool isWholePixelRectangle(const GpPath& device) {
    const std::vector<PointF>& p = device.points;
    std::size_t n = p.size();
    // The repeated corner is left out of the side test only; its type and coordinates are still
    // checked in the loop.
    if (n == 5 && p[4].x == p[0].x && p[4].y == p[0].y) n = 4;
    if (n != 4 || device.types.size() != p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The mask strips flag bits such as the close mark. A fill closes the figure anyway, so
        // the mark makes no difference here. A curve point or a second start point means it is not
        // a plain rectangle.
        const std::uint8_t type = device.types[i] & PathPointTypeMask;
        if (type != (i == 0 ? PathPointTypeStart : PathPointTypeLine)) return false;
        if (p[i].x != std::floor(p[i].x) || p[i].y != std::floor(p[i].y)) return false;
    }
    // The corners may run either way round and start along either axis. (0,0) (10,0) (10,5) (0,5)
    // passes as level first, (0,0) (0,5) (10,5) (10,0) as upright first.
    const bool levelFirst = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool uprightFirst = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    return levelFirst || uprightFirst;
}

// Adds a shape to a region without computing any pixels: the old tree becomes the left operand of
// a new Combine node and the shape the right one. The tree therefore grows with each call until
// Replace, GdipSetEmpty or GdipSetInfinite drops it. The shape is owned here and is freed if the
// arguments are rejected.
GpStatus combineNode(GpRegion* region, std::unique_ptr<RegionNode> shape, CombineMode mode) {
    if (!region || !validCombine(mode)) return GpStatus::InvalidParameter;
    if (mode == CombineMode::Replace) {
        region->root = std::move(shape);
        return GpStatus::Ok;
    }
    auto node = std::make_unique<RegionNode>();
    node->kind = RegionNode::Kind::Combine;
    node->mode = mode;
    // The old root moves out before the new node takes its place, so the region has a root again
    // on return. Other functions dereference root without a check.
    node->left = std::move(region->root);
    node->right = std::move(shape);
    region->root = std::move(node);
    return GpStatus::Ok;
}

std::unique_ptr<RegionNode> rectNode(RectF r) {
    auto node = std::make_unique<RegionNode>();
    node->kind = RegionNode::Kind::Rect;
    node->rect = r;
    return node;
}

std::unique_ptr<RegionNode> pathNode(const GpPath& path) {
    auto node = std::make_unique<RegionNode>();
    node->kind = RegionNode::Kind::Path;
    // The path is copied, so the caller may change or delete its own afterwards.
    node->path = path;
    return node;
}

// Without a graphics object the region is measured in its own coordinates, as if the world
// transform were the identity.
cairo_matrix_t graphicsTransform(GpGraphics* graphics) {
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    if (graphics) m = graphics->settings.world;
    return m;
}

// Changes the stored geometry in place; the matrix used when rasterising is applied on top of it
// later. Coordinates are written back as floats, so many small moves can add up rounding.
void transformNode(RegionNode& node, const cairo_matrix_t& m) {
    switch (node.kind) {
        case RegionNode::Kind::Rect:
            if (isAxisAligned(m)) {
                double x = node.rect.x, y = node.rect.y, w = node.rect.w, h = node.rect.h;
                transformBox(m, x, y, w, h);
                node.rect = {float(x), float(y), float(w), float(h)};
            } else {
                // A turned or sheared rectangle no longer fits a corner and a size, so the node
                // becomes a path of its four moved corners. It stays a path even if a later
                // transform turns it back.
                GpPath path;
                const RectF r = node.rect;
                const PointF corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
                for (PointF c : corners) path.lineTo(transformPoint(m, c));
                path.closeFigure();
                node.kind = RegionNode::Kind::Path;
                node.path = std::move(path);
            }
            break;
        case RegionNode::Kind::Path:
            // Moving the control points is enough for curves too: an affine map of a Bezier curve
            // is the curve of the mapped control points.
            for (PointF& p : node.path.points) p = transformPoint(m, p);
            break;
        case RegionNode::Kind::Combine:
            transformNode(*node.left, m);
            transformNode(*node.right, m);
            break;
        // Empty and Infinite stay what they are under any transform.
        default: break;
    }
}

}  // namespace

// Works on finished pixels, with target as the left operand. An unknown mode would leave target
// unchanged, but combineNode has already refused those.
void combineRegion(Region& target, const Region& shape, CombineMode mode) {
    switch (mode) {
        case CombineMode::Replace: target = shape; break;
        case CombineMode::Intersect: target.intersect(shape); break;
        case CombineMode::Union: target.unite(shape); break;
        case CombineMode::Xor: target.exclusiveOr(shape); break;
        case CombineMode::Exclude: target.subtract(shape); break;
        // The mirror image of Exclude. With target columns 0 to 9 and shape columns 5 to 14,
        // Exclude leaves 0 to 4 and Complement 10 to 14. The result needs its own copy because
        // target is still an operand.
        case CombineMode::Complement: {
            Region result = shape;
            result.subtract(target);
            target = std::move(result);
            break;
        }
    }
}

// Deep copy: the two trees share no nodes, so transforming one leaves the other alone. A field
// added to RegionNode must be copied here as well.
std::unique_ptr<RegionNode> RegionNode::clone() const {
    auto copy = std::make_unique<RegionNode>();
    copy->kind = kind;
    copy->rect = rect;
    copy->path = path;
    copy->mode = mode;
    if (left) copy->left = left->clone();
    if (right) copy->right = right->clone();
    return copy;
}

Region rasterizeRect(RectF r, const cairo_matrix_t& toDevice) {
    if (!isAxisAligned(toDevice)) {
        GpPath path;
        const PointF corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        // The corners stay untransformed here, because rasterizePath applies toDevice itself.
        for (PointF c : corners) path.lineTo(c);
        path.closeFigure();
        return rasterizePath(path, toDevice);
    }
    double x = r.x, y = r.y, w = r.w, h = r.h;
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones.
    if (!(w > 0) || !(h > 0) || !std::isfinite(x + y + w + h)) return Region();
    transformBox(toDevice, x, y, w, h);
    // A pixel is inside when left <= its coordinate < right, so both edges round up: x = 0.5 with
    // w = 2 gives edges 1 and 3, that is pixels 1 and 2. The small offset keeps noise such as
    // 10.0000001 from becoming 11. Clamping comes before the cast, since converting a double
    // outside int's range is undefined.
    auto edge = [](double v) { return int(std::clamp(std::ceil(v - 1e-6), -double(kInfinite), double(kInfinite))); };
    const Rect box{edge(x), edge(y), edge(x + w), edge(y + h)};
    return box.empty() ? Region() : Region(box);
}

Region rasterizePath(const GpPath& path, const cairo_matrix_t& toDevice) {
    // Works on a copy in device coordinates; the region's own path keeps its geometry.
    GpPath device = path;
    for (PointF& p : device.points) p = transformPoint(toDevice, p);
    const RectF b = pathBounds(device);
    if (device.points.empty() || !std::isfinite(b.x + b.y + b.w + b.h)) return Region();
    if (isWholePixelRectangle(device)) {
        // The sums are made in double so that the far edge does not pick up float rounding.
        const Rect box{std::max(toPixel(b.x), kRasterMin), std::max(toPixel(b.y), kRasterMin),
                       std::min(toPixel(double(b.x) + b.w), kRasterMax),
                       std::min(toPixel(double(b.y) + b.h), kRasterMax)};
        return box.empty() ? Region() : Region(box);
    }
    // The mask gets a margin around the bounds: 2.3 to 5.6 gives left 1 and right 8.
    const int left = std::max(toPixel(std::floor(b.x)) - 1, kRasterMin);
    const int top = std::max(toPixel(std::floor(b.y)) - 1, kRasterMin);
    const int right = std::min(toPixel(std::ceil(double(b.x) + b.w)) + 2, kRasterMax);
    const int bottom = std::min(toPixel(std::ceil(double(b.y) + b.h)) + 2, kRasterMax);
    if (right <= left || bottom <= top) return Region();
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Cairo samples a pixel at its centre, but here the point at its integer coordinates decides.
    // Adding half a pixel puts device point (left, top) on the centre of mask pixel (0, 0).
    cairo_translate(cr, 0.5 - left, 0.5 - top);
    appendPath(cr, device);
    cairo_set_fill_rule(cr, path.fillMode == FillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(mask);
    Region result = Region::fromRects(maskToRects(mask, left, top));
    cairo_surface_destroy(mask);
    return result;
}

// Evaluates the tree from the leaves up. Each leaf becomes pixels under the same matrix and a
// Combine node then joins its two results, so it must have both children.
Region rasterizeRegion(const RegionNode& node, const cairo_matrix_t& toDevice) {
    switch (node.kind) {
        case RegionNode::Kind::Empty: return Region();
        case RegionNode::Kind::Infinite: return infiniteRegion();
        case RegionNode::Kind::Rect: return rasterizeRect(node.rect, toDevice);
        case RegionNode::Kind::Path: return rasterizePath(node.path, toDevice);
        case RegionNode::Kind::Combine: {
            Region result = rasterizeRegion(*node.left, toDevice);
            combineRegion(result, rasterizeRegion(*node.right, toDevice), node.mode);
            return result;
        }
    }
    return Region();
}

// ---- flat API -------------------------------------------------------------------------------

GpStatus GdipCreateRegion(GpRegion** region) {
    // The new region keeps GpRegion's default root.
    if (!region) return GpStatus::InvalidParameter;
    *region = new GpRegion;
    return GpStatus::Ok;
}

GpStatus GdipCreateRegionRect(const RectF* rect, GpRegion** region) {
    if (!rect || !region) return GpStatus::InvalidParameter;
    *region = new GpRegion;
    (*region)->root = rectNode(*rect);
    return GpStatus::Ok;
}

GpStatus GdipCreateRegionRectI(const RectI* rect, GpRegion** region) {
    // Only rect is checked here, because it is read at once; the call below checks region.
    if (!rect) return GpStatus::InvalidParameter;
    const RectF r{float(rect->x), float(rect->y), float(rect->w), float(rect->h)};
    return GdipCreateRegionRect(&r, region);
}

GpStatus GdipCreateRegionPath(GpPath* path, GpRegion** region) {
    if (!path || !region) return GpStatus::InvalidParameter;
    *region = new GpRegion;
    (*region)->root = pathNode(*path);
    return GpStatus::Ok;
}

GpStatus GdipCloneRegion(GpRegion* region, GpRegion** clone) {
    if (!region || !clone) return GpStatus::InvalidParameter;
    *clone = new GpRegion;
    (*clone)->root = region->root->clone();
    return GpStatus::Ok;
}

GpStatus GdipDeleteRegion(GpRegion* region) {
    if (!region) return GpStatus::InvalidParameter;
    delete region;
    return GpStatus::Ok;
}

GpStatus GdipSetInfinite(GpRegion* region) {
    if (!region) return GpStatus::InvalidParameter;
    // A default-constructed node is the infinite one, which is why GdipSetEmpty has to set the
    // kind itself.
    region->root = std::make_unique<RegionNode>();
    return GpStatus::Ok;
}

GpStatus GdipSetEmpty(GpRegion* region) {
    if (!region) return GpStatus::InvalidParameter;
    region->root = std::make_unique<RegionNode>();
    region->root->kind = RegionNode::Kind::Empty;
    return GpStatus::Ok;
}

GpStatus GdipCombineRegionRect(GpRegion* region, const RectF* rect, CombineMode mode) {
    if (!rect) return GpStatus::InvalidParameter;
    return combineNode(region, rectNode(*rect), mode);
}

GpStatus GdipCombineRegionRectI(GpRegion* region, const RectI* rect, CombineMode mode) {
    if (!rect) return GpStatus::InvalidParameter;
    const RectF r{float(rect->x), float(rect->y), float(rect->w), float(rect->h)};
    return combineNode(region, rectNode(r), mode);
}

GpStatus GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode mode) {
    if (!path) return GpStatus::InvalidParameter;
    return combineNode(region, pathNode(*path), mode);
}

GpStatus GdipCombineRegionRegion(GpRegion* region, GpRegion* other, CombineMode mode) {
    if (!other) return GpStatus::InvalidParameter;
    // The clone is made before combineNode moves the root, so a region can be combined with
    // itself.
    return combineNode(region, other->root->clone(), mode);
}

GpStatus GdipTranslateRegion(GpRegion* region, REAL dx, REAL dy) {
    if (!region) return GpStatus::InvalidParameter;
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, dx, dy);
    transformNode(*region->root, m);
    return GpStatus::Ok;
}

GpStatus GdipTranslateRegionI(GpRegion* region, int dx, int dy) {
    return GdipTranslateRegion(region, float(dx), float(dy));
}

GpStatus GdipTransformRegion(GpRegion* region, GpMatrix* matrix) {
    if (!region || !matrix) return GpStatus::InvalidParameter;
    transformNode(*region->root, matrix->m);
    return GpStatus::Ok;
}

GpStatus GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, RectI* bounds) {
    if (!region || !bounds) return GpStatus::InvalidParameter;
    const Region pixels = rasterizeRegion(*region->root, graphicsTransform(graphics));
    // An empty region reports a zero rectangle at the origin.
    const Rect box = pixels.empty() ? Rect{} : pixels.extents();
    *bounds = {box.left, box.top, box.width(), box.height()};
    return GpStatus::Ok;
}

GpStatus GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, RectF* bounds) {
    if (!bounds) return GpStatus::InvalidParameter;
    RectI box;
    // Null region is caught by this call, and bounds is written only when it succeeds.
    const GpStatus status = GdipGetRegionBoundsI(region, graphics, &box);
    if (status == GpStatus::Ok) *bounds = {float(box.x), float(box.y), float(box.w), float(box.h)};
    return status;
}

GpStatus GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* result) {
    if (!region || !result) return GpStatus::InvalidParameter;
    *result = rasterizeRegion(*region->root, graphicsTransform(graphics)).empty();
    return GpStatus::Ok;
}

GpStatus GdipIsInfiniteRegion(GpRegion* region, GpGraphics* graphics, BOOL* result) {
    if (!region || !result) return GpStatus::InvalidParameter;
    *result = rasterizeRegion(*region->root, graphicsTransform(graphics)).equals(infiniteRegion());
    return GpStatus::Ok;
}

GpStatus GdipIsVisibleRegionPoint(GpRegion* region, REAL x, REAL y, GpGraphics* graphics, BOOL* result) {
    if (!region || !result) return GpStatus::InvalidParameter;
    // Only the region goes through the world transform; x and y are taken as device pixels.
    // Flooring puts -0.5 in pixel -1, where a plain cast would give 0.
    const Region pixels = rasterizeRegion(*region->root, graphicsTransform(graphics));
    *result = pixels.contains({toPixel(std::floor(x)), toPixel(std::floor(y))});
    return GpStatus::Ok;
}

GpStatus GdipIsVisibleRegionPointI(GpRegion* region, int x, int y, GpGraphics* graphics, BOOL* result) {
    return GdipIsVisibleRegionPoint(region, float(x), float(y), graphics, result);
}

GpStatus GdipGetRegionScansCount(GpRegion* region, std::uint32_t* count, const GpMatrix* matrix) {
    if (!region || !count) return GpStatus::InvalidParameter;
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    if (matrix) m = matrix->m;
    *count = std::uint32_t(rasterizeRegion(*region->root, m).rects().size());
    return GpStatus::Ok;
}

// The incoming count is not read as a capacity. The caller sizes rects from
// GdipGetRegionScansCount with the same matrix, or passes null to get the count alone.
GpStatus GdipGetRegionScansI(GpRegion* region, RectI* rects, int* count, const GpMatrix* matrix) {
    if (!region || !count) return GpStatus::InvalidParameter;
    cairo_matrix_t m;
    cairo_matrix_init_identity(&m);
    if (matrix) m = matrix->m;
    const auto boxes = rasterizeRegion(*region->root, m).rects();
    if (rects)
        for (std::size_t i = 0; i < boxes.size(); ++i)
            rects[i] = {boxes[i].left, boxes[i].top, boxes[i].width(), boxes[i].height()};
    *count = int(boxes.size());
    return GpStatus::Ok;
}

GpStatus GdipGetRegionScans(GpRegion* region, RectF* rects, int* count, const GpMatrix* matrix) {
    if (!region || !count) return GpStatus::InvalidParameter;
    std::uint32_t n = 0;
    // The status can be ignored because the arguments were checked above. Both calls must use the
    // same matrix, or boxes could be too small for what the second one writes.
    GdipGetRegionScansCount(region, &n, matrix);
    std::vector<RectI> boxes(n);
    int got = 0;
    GdipGetRegionScansI(region, boxes.data(), &got, matrix);
    if (rects)
        for (int i = 0; i < got; ++i)
            rects[i] = {float(boxes[i].x), float(boxes[i].y), float(boxes[i].w), float(boxes[i].h)};
    *count = got;
    return GpStatus::Ok;
}

GpStatus GdipGetRegionHRgn(GpRegion* region, GpGraphics* graphics, Hrgn* hrgn) {
    if (!region || !hrgn) return GpStatus::InvalidParameter;
    const Region pixels = rasterizeRegion(*region->root, graphicsTransform(graphics));
    if (pixels.equals(infiniteRegion())) {
        *hrgn = Hrgn();  // GDI+ gives no region for an infinite one
        return GpStatus::Ok;
    }
    *hrgn = CreateRgnFromRects(pixels.rects());
    // A null handle is a failure only if there were pixels to put in it.
    return *hrgn || pixels.empty() ? GpStatus::Ok : GpStatus::OutOfMemory;
}

}  // namespace platform
