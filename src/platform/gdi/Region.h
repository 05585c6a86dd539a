// A pixel region (a pixman region32 owned by value): what HRGN objects and DC clip
// regions hold. Rectangles are Win32 edges, right and bottom exclusive.
#pragma once

#include <pixman.h>

#include <vector>

#include "platform/types.h"

namespace platform {

class Region {
public:
    Region();
    explicit Region(const Rect& rect);
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region();

    static Region fromRects(const std::vector<Rect>& rects);

    void intersect(const Region& other);
    void unite(const Region& other);
    void subtract(const Region& other);
    void exclusiveOr(const Region& other);
    void translate(int dx, int dy);
    void clear();

    bool empty() const;
    Rect extents() const;
    std::vector<Rect> rects() const;
    bool contains(Point p) const;
    bool overlaps(const Rect& rect) const;
    bool equals(const Region& other) const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int type() const;

    pixman_region32_t* raw() { return &region_; }
    const pixman_region32_t* raw() const { return &region_; }

private:
    pixman_region32_t region_;
};

}  // namespace platform
