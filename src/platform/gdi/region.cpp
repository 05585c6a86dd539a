/*
 * Keeps a set of pixels as a pixman region of rectangles whose right and bottom edges are
 * exclusive. Constructors initialise the pixman structure, the set operations change it in place,
 * and the destructor releases it, so it stays initialised in between, even after a move. The
 * const_casts are there because pixman takes non-const pointers even where it only reads.
 */
#include "platform/gdi/Region.h"

#include "platform/gdi/gdi.h"

namespace platform {

namespace {

pixman_box32_t toBox(const Rect& r) { return pixman_box32_t{r.left, r.top, r.right, r.bottom}; }

}  // namespace

Region::Region() { pixman_region32_init(&region_); }

Region::Region(const Rect& rect) {
    // Tested before the unsigned casts, where a width of -1 would become 4294967295.
    if (rect.empty()) {
        pixman_region32_init(&region_);
    } else {
        pixman_region32_init_rect(&region_, rect.left, rect.top, static_cast<unsigned>(rect.width()),
                                  static_cast<unsigned>(rect.height()));
    }
}

Region::Region(const Region& other) {
    // The copy releases whatever its destination held, so that must be initialised first.
    pixman_region32_init(&region_);
    pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
}

// Copies the rectangles and then empties the source, which stays a usable region; delegating to
// Region() initialises the destination.
Region::Region(Region&& other) noexcept : Region() {
    pixman_region32_copy(&region_, &other.region_);
    other.clear();
}

Region& Region::operator=(const Region& other) {
    if (this != &other) pixman_region32_copy(&region_, const_cast<pixman_region32_t*>(&other.region_));
    return *this;
}

Region& Region::operator=(Region&& other) noexcept {
    // Without this test a self-move would clear the region it should keep.
    if (this != &other) {
        pixman_region32_copy(&region_, &other.region_);
        other.clear();
    }
    return *this;
}

Region::~Region() { pixman_region32_fini(&region_); }

// Empty rectangles are dropped, while duplicates and overlaps merge in the union; an empty list
// gives an empty region.
Region Region::fromRects(const std::vector<Rect>& rects) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(rects.size());
    for (const Rect& r : rects) {
        if (!r.empty()) boxes.push_back(toBox(r));
    }
    Region result;
    // init_rects wants bands in order; a union of single boxes accepts any list.
    for (const pixman_box32_t& box : boxes) {
        pixman_region32_union_rect(&result.region_, &result.region_, box.x1, box.y1,
                                   static_cast<unsigned>(box.x2 - box.x1),
                                   static_cast<unsigned>(box.y2 - box.y1));
    }
    return result;
}

void Region::intersect(const Region& other) {
    pixman_region32_intersect(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}

void Region::unite(const Region& other) {
    pixman_region32_union(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}

void Region::subtract(const Region& other) {
    pixman_region32_subtract(&region_, &region_, const_cast<pixman_region32_t*>(&other.region_));
}

// The common part must be taken before unite changes this region. In one dimension, 0-10 with 5-15
// has 5-10 in common and 0-15 as union, leaving 0-5 and 10-15. A region combined with itself ends
// up empty.
void Region::exclusiveOr(const Region& other) {
    Region both(*this);
    both.intersect(other);
    unite(other);
    subtract(both);
}

void Region::translate(int dx, int dy) { pixman_region32_translate(&region_, dx, dy); }

void Region::clear() {
    pixman_region32_fini(&region_);
    pixman_region32_init(&region_);
}

bool Region::empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region_)); }

// The bounding box, which may take in pixels that a region of several rectangles leaves out.
Rect Region::extents() const {
    if (empty()) return Rect{};
    const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&region_));
    return Rect{box->x1, box->y1, box->x2, box->y2};
}

// Returns copies, because pixman's array belongs to the region and may not outlive its next
// change.
std::vector<Rect> Region::rects() const {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &count);
    std::vector<Rect> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(Rect{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return out;
}

bool Region::contains(Point p) const {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region_), p.x, p.y, nullptr);
}

bool Region::overlaps(const Rect& rect) const {
    if (rect.empty()) return false;
    pixman_box32_t box = toBox(rect);
    // Partial and full cover both count. Merely touching doesn't: a region ending at x = 10 has no
    // pixel in a rectangle starting there.
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&region_), &box) != PIXMAN_REGION_OUT;
}

bool Region::equals(const Region& other) const {
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&region_),
                                 const_cast<pixman_region32_t*>(&other.region_));
}

int Region::type() const {
    // Emptiness is settled first, since a count of 0 would otherwise come out as COMPLEXREGION.
    if (empty()) return NULLREGION;
    return pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region_)) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace platform
