// The geometry of the three nine-part schemes: split-line search, cells and where each
// part lands. Drawing and image access are in NineGridDraw.cpp.
#include "ui/draw/NineGrid.h"

#include <algorithm>

namespace sonivex {

using platform::RectF;

// Pairs step outward from the middle: for size 10 they are 5 and 6, 4 and 7, and so on to 1 and
// 10, where 10 is refused as out of range.
SplitLines findSplitLines(int size, const std::function<bool(int)>& isMarker) {
    const int middle = size / 2;
    const int steps = std::max(middle, size - middle);
    int first = 0;  // 0 = empty: marker positions start at 1
    int second = 0;
    for (int k = 1; k <= steps; ++k) {
        const int left = middle - k + 1;
        if (left >= 1 && left <= size - 1 && isMarker(left)) {
            (first == 0 ? first : second) = left;
        }
        const int right = middle + k;
        if (right >= 1 && right <= size - 1 && isMarker(right)) {
            (second == 0 ? second : first) = right;
        }
        if (first != 0 && second != 0) break;
    }
    // Both markers can lie on one side, hence the sorting: with only 2 and 4 marked in size 10, 4
    // is found first and the result is {2, 4}.
    if (first != 0 && second != 0) return {std::min(first, second), std::max(first, second), true};
    if (first != 0 || second != 0) {
        const int only = first != 0 ? first : second;
        // A single marker still splits the axis, but a = b tells markedNineGridCells that there is
        // no middle part.
        return {only, only, true};
    }
    return {size, size, false};
}

// Marker lines belong to no cell. With width 20 and vertical markers 8 and 12, the left cells are
// 7 wide from x = 0, the middle ones 3 wide from 9 and the right ones 7 wide from 13. An axis
// without a split gives the first cell its full length.
std::array<RectF, 9> markedNineGridCells(int width, int height, SplitLines vertical, SplitLines horizontal) {
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    const float a = static_cast<float>(vertical.a);
    const float b = static_cast<float>(vertical.b);
    const float c = static_cast<float>(horizontal.a);
    const float d = static_cast<float>(horizontal.b);
    const bool splitV = vertical.split;
    const bool splitH = horizontal.split;
    // The top-left cell leaves out the column left of the left marker and the row above
    // the top marker as well as the markers themselves; stored skins rely on it.
    const float w1 = splitV ? a - 1 : W;
    const float h1 = splitH ? c - 1 : H;

    std::array<RectF, 9> cells{};
    cells[0] = {0, 0, w1, h1};
    if (splitH) cells[1] = {0, d + 1, w1, H - d - 1};
    if (splitV) cells[2] = {b + 1, 0, W - b - 1, h1};
    if (splitV && splitH) cells[3] = {b + 1, d + 1, W - b - 1, H - d - 1};
    // Equal positions mean one marker or none, so nothing lies between them and the middle cells
    // stay zero.
    if (c != d) cells[4] = {0, c + 1, w1, d - c - 1};
    if (a != b) cells[5] = {a + 1, 0, b - a - 1, h1};
    if (c != d && splitV) cells[6] = {b + 1, c + 1, W - b - 1, d - c - 1};
    if (a != b && splitH) cells[7] = {a + 1, d + 1, b - a - 1, H - d - 1};
    if (a != b && c != d) cells[8] = {a + 1, c + 1, b - a - 1, d - c - 1};
    return cells;
}

// No pixels are left out for markers here. A 30 by 30 image with border 10 gives nine 10 by 10
// cells; the border must not exceed half a side, or the edge and centre sizes turn negative.
std::array<RectF, 9> uniformNineGridCells(float W, float H, float a) {
    return {{
        {0, 0, a, a},
        {W - a, 0, a, a},
        {0, H - a, a, a},
        {W - a, H - a, a, a},
        {0, a, a, H - 2 * a},
        {a, 0, W - 2 * a, a},
        {W - a, a, a, H - 2 * a},
        {a, H - a, W - 2 * a, a},
        {a, a, W - 2 * a, H - 2 * a},
    }};
}

// Expects the cell order of markedNineGridCells, where cell 2 is bottom-left; in
// uniformNineGridCells it is top-right. Corners keep their size, while edges keep their thickness
// and take their length from the corners beside them: in an area 100 wide with top corners 7 wide,
// the top edge is 86 wide.
std::array<RectF, 9> nineCellDestinations(const IntBox& area, const std::vector<RectF>& cells) {
    std::array<RectF, 9> size{};
    // A shorter list leaves the remaining sizes at zero.
    for (std::size_t k = 0; k < 9 && k < cells.size(); ++k) size[k] = cells[k];
    auto w = [&](int cell) { return size[cell - 1].w; };
    auto h = [&](int cell) { return size[cell - 1].h; };
    const float x = static_cast<float>(area.x);
    const float y = static_cast<float>(area.y);
    const float aw = static_cast<float>(area.w);
    const float ah = static_cast<float>(area.h);
    return {{
        {x, y, w(1), h(1)},
        {x, y + ah - h(2), w(2), h(2)},
        {x + aw - w(3), y, w(3), h(3)},
        {x + aw - w(4), y + ah - h(4), w(4), h(4)},
        {x, y + h(1), w(5), ah - h(1) - h(2)},
        {x + w(1), y, aw - w(1) - w(3), h(6)},
        {x + aw - w(7), y + h(3), w(7), ah - h(3) - h(4)},
        {x + w(1), y + ah - h(8), aw - w(2) - w(4), h(8)},
        {x + w(1), y + h(1), aw - w(1) - w(3), ah - h(1) - h(2)},
    }};
}

// Runs row by row from the top left. Margins are the same in source and destination, so only the
// middle parts change size: with left and right margins of 8, an image 24 wide and a target 100
// wide, 8 source columns fill 84. A target smaller than its margins gives negative middle sizes,
// which are returned unclamped.
std::array<NinePart, 9> nineGridParts(int x, int y, int w, int h, int IW, int IH, const Margins& m) {
    const int l = m.left;
    const int t = m.top;
    const int r = m.right;
    const int b = m.bottom;
    return {{
        {{x, y, l, t}, {0, 0, l, t}},
        {{x + l, y, w - l - r, t}, {l, 0, IW - l - r, t}},
        {{x + w - r, y, r, t}, {IW - r, 0, r, t}},
        {{x, y + t, l, h - t - b}, {0, t, l, IH - t - b}},
        {{x + l, y + t, w - l - r, h - t - b}, {l, t, IW - l - r, IH - t - b}},
        {{x + w - r, y + t, r, h - t - b}, {IW - r, t, r, IH - t - b}},
        {{x, y + h - b, l, b}, {0, IH - b, l, b}},
        {{x + l, y + h - b, w - l - r, b}, {l, IH - b, IW - l - r, b}},
        {{x + w - r, y + h - b, r, b}, {IW - r, IH - b, r, b}},
    }};
}

}  // namespace sonivex
