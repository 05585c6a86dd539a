// Region objects and the clip regions of device contexts.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/gdi_internal.h"

namespace platform {

using namespace gdi_detail;

namespace {

// Corners may come in either order: (10, 20, 0, 5) becomes left 0, top 5, right 10, bottom 20.
// Callers below rely on this instead of refusing swapped edges.
Rect normalised(int left, int top, int right, int bottom) {
    return Rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// The shape is already built when the lock is taken here, so computing a tall ellipse row by row
// does not hold up other threads.
Hrgn addRegion(Region region) {
    auto guard = lock();
    return Hrgn(addObject(RegionObject{std::move(region)}));
}

// GDI's rounded rectangle: the right and bottom edges lie outside the region, and each
// corner follows an ellipse of ellipseWidth x ellipseHeight, sampled at pixel centres.
Region roundRectRegion(Rect box, int ellipseWidth, int ellipseHeight) {
    // Shrinking comes before the empty test, so a box one pixel wide or high collapses to an empty
    // region.
    box.right -= 1;
    box.bottom -= 1;
    if (box.empty()) return Region();
    // Negative corner sizes count by magnitude, and the ellipse is held to the shrunk box.
    // CreateEllipticRgn depends on that limit: it passes the unshrunk width and height, which are
    // cut here to the full box so that the corners meet.
    int ew = std::min(std::abs(ellipseWidth), box.width());
    int eh = std::min(std::abs(ellipseHeight), box.height());
    if (ew < 2 || eh < 2) return Region(box);
    const double a = ew / 2.0;
    const double b = eh / 2.0;
    std::vector<Rect> rows;
    const int height = box.height();
    for (int i = 0; i < height; ++i) {
        int fromEdge = std::min(i, height - 1 - i);
        int inset = 0;
        // Rows further than half an ellipse height from both edges keep the full width. For a 10 x
        // 10 box and ellipse, row 0 has dy 4.5, t 0.9 and dx about 2.18, so the inset is
        // floor(3.32) = 3 and the row spans 3 to 7; row 1 gets inset 1.
        if (fromEdge < b) {
            double dy = b - (fromEdge + 0.5);
            double t = dy / b;
            double dx = a * std::sqrt(std::max(0.0, 1.0 - t * t));
            inset = static_cast<int>(std::floor(a - dx + 0.5));
        }
        // A narrow, tall ellipse can inset a row to nothing: at 2 wide and 200 high, row 0 loses 1
        // pixel on both sides. Such rows are left out.
        if (box.left + inset < box.right - inset)
            rows.push_back(Rect{box.left + inset, box.top + i, box.right - inset, box.top + i + 1});
    }
    return Region::fromRects(rows);
}

}  // namespace

// ---- regions ------------------------------------------------------------------------------

Hrgn CreateRectRgn(int left, int top, int right, int bottom) {
    return addRegion(Region(normalised(left, top, right, bottom)));
}

Hrgn CreateRectRgnIndirect(const Rect& rect) { return CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom); }

Hrgn CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    return addRegion(roundRectRegion(normalised(left, top, right, bottom), width, height));
}

Hrgn CreateEllipticRgn(int left, int top, int right, int bottom) {
    Rect box = normalised(left, top, right, bottom);
    return addRegion(roundRectRegion(box, box.width(), box.height()));
}

Hrgn CreateRgnFromRects(const std::vector<Rect>& rects) { return addRegion(Region::fromRects(rects)); }

bool GetRegionRects(Hrgn handle, std::vector<Rect>& rects) {
    auto guard = lock();
    // Cleared before the lookup, so a bad handle leaves an empty list and not the caller's old
    // rectangles.
    rects.clear();
    RegionObject* region = find<RegionObject>(handle.value);
    if (!region) return false;
    rects = region->region.rects();
    return true;
}

// The destination must be an existing region, whose contents are replaced. RGN_COPY returns before
// src2 is looked up, so that handle may be empty in this mode.
int CombineRgn(Hrgn dest, Hrgn src1, Hrgn src2, int mode) {
    auto guard = lock();
    RegionObject* target = find<RegionObject>(dest.value);
    RegionObject* first = find<RegionObject>(src1.value);
    if (!target || !first) return RGN_ERROR;
    if (mode == RGN_COPY) {
        target->region = first->region;
        return target->region.type();
    }
    RegionObject* second = find<RegionObject>(src2.value);
    if (!second) return RGN_ERROR;
    // Worked out in a separate region because dest may be the same handle as a source. For dest =
    // src2 with RGN_DIFF, writing src1 into dest first would destroy the part to subtract. It also
    // leaves dest untouched when the mode is unknown.
    Region result(first->region);
    switch (mode) {
    case RGN_AND: result.intersect(second->region); break;
    case RGN_OR: result.unite(second->region); break;
    case RGN_XOR: result.exclusiveOr(second->region); break;
    case RGN_DIFF: result.subtract(second->region); break;
    default: return RGN_ERROR;
    }
    target->region = std::move(result);
    return target->region.type();
}

int OffsetRgn(Hrgn handle, int dx, int dy) {
    auto guard = lock();
    RegionObject* region = find<RegionObject>(handle.value);
    if (!region) return RGN_ERROR;
    region->region.translate(dx, dy);
    return region->region.type();
}

int GetRgnBox(Hrgn handle, Rect* box) {
    auto guard = lock();
    RegionObject* region = find<RegionObject>(handle.value);
    if (!region || !box) return RGN_ERROR;
    *box = region->region.extents();
    return region->region.type();
}

BOOL PtInRegion(Hrgn handle, int x, int y) {
    auto guard = lock();
    RegionObject* region = find<RegionObject>(handle.value);
    return region && region->region.contains(Point{x, y}) ? 1 : 0;
}

BOOL RectInRegion(Hrgn handle, const Rect* rect) {
    auto guard = lock();
    RegionObject* region = find<RegionObject>(handle.value);
    if (!region || !rect) return 0;
    return region->region.overlaps(normalised(rect->left, rect->top, rect->right, rect->bottom)) ? 1 : 0;
}

BOOL EqualRgn(Hrgn a, Hrgn b) {
    auto guard = lock();
    RegionObject* first = find<RegionObject>(a.value);
    RegionObject* second = find<RegionObject>(b.value);
    if (!first || !second) return 0;
    return first->region.equals(second->region) ? 1 : 0;
}

// Replaces the shape behind an existing handle, so code holding the handle sees the new rectangle.
BOOL SetRectRgn(Hrgn handle, int left, int top, int right, int bottom) {
    auto guard = lock();
    RegionObject* region = find<RegionObject>(handle.value);
    if (!region) return 0;
    region->region = Region(normalised(left, top, right, bottom));
    return 1;
}

// ---- clipping ------------------------------------------------------------------------------

namespace {

// The DC's current clip, or its whole device area when it has none.
Region currentClip(const DcObject& dc) { return dc.clip ? *dc.clip : Region(deviceArea(dc)); }

}  // namespace

int ExcludeClipRect(Hdc handle, int left, int top, int right, int bottom) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    if (!dc) return RGN_ERROR;
    // A DC without a clip starts from its device area and has an explicit clip from here on. That
    // clip is a fixed region: a later change of the DC's bounds does not widen it.
    Region clip = currentClip(*dc);
    clip.subtract(Region(normalised(left, top, right, bottom)));
    // The type is read before the move, since the moved-from region can no longer be asked.
    int type = clip.type();
    dc->clip = std::move(clip);
    return type;
}

int IntersectClipRect(Hdc handle, int left, int top, int right, int bottom) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    if (!dc) return RGN_ERROR;
    Region clip = currentClip(*dc);
    clip.intersect(Region(normalised(left, top, right, bottom)));
    int type = clip.type();
    dc->clip = std::move(clip);
    return type;
}

int SelectClipRgn(Hdc dc, Hrgn region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(Hdc handle, Hrgn regionHandle, int mode) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    if (!dc || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
    RegionObject* region = find<RegionObject>(regionHandle.value);
    if (!region) {
        // Only an empty handle with RGN_COPY means "no clip". A handle that is set but names no
        // region is an error, so a deleted region does not silently switch clipping off.
        if (mode != RGN_COPY || regionHandle) return RGN_ERROR;
        dc->clip.reset();  // clipping off
        return Region(deviceArea(*dc)).type();
    }
    // The DC keeps its own Region and not the handle, so the caller may delete the region
    // afterwards. For RGN_COPY this line does all the work and the switch falls to its default.
    Region clip = mode == RGN_COPY ? region->region : currentClip(*dc);
    switch (mode) {
    case RGN_AND: clip.intersect(region->region); break;
    case RGN_OR: clip.unite(region->region); break;
    case RGN_XOR: clip.exclusiveOr(region->region); break;
    case RGN_DIFF: clip.subtract(region->region); break;
    default: break;
    }
    int type = clip.type();
    dc->clip = std::move(clip);
    return type;
}

// Returns -1 for a bad handle, 0 when the DC has no clip, leaving the region as it was, and 1 when
// the clip was copied into the region.
int GetClipRgn(Hdc handle, Hrgn regionHandle) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    RegionObject* region = find<RegionObject>(regionHandle.value);
    if (!dc || !region) return -1;
    if (!dc->clip) return 0;
    region->region = *dc->clip;
    return 1;
}

int GetClipBox(Hdc handle, Rect* box) {
    auto guard = lock();
    Target target;
    if (!box || !resolveTarget(handle.value, target)) return RGN_ERROR;
    Rect extents = target.clip.extents();
    // The target's clip is in surface coordinates, so the origin is taken off to give DC
    // coordinates. With origin (30, 20), a clip from (30, 20) to (130, 70) is reported as (0, 0)
    // to (100, 50). Empty extents are passed on unshifted.
    if (!target.clip.empty()) {
        extents.left -= target.origin.x;
        extents.right -= target.origin.x;
        extents.top -= target.origin.y;
        extents.bottom -= target.origin.y;
    }
    *box = extents;
    return target.clip.type();
}

}  // namespace platform
