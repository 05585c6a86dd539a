// The group list's painters: the frame and every row in view, one header, one item in the
// list or the tile look, and the cells of both. A row painter draws onto a canvas it is
// given, or alone into the element's buffer (a fresh one when the row fades in) and then
// brings just that row to the screen. The draw context names each piece for a draw hook.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/TextMeasure.h"
#include "ui/grouplist/GroupListElement.h"
#include "ui/listview/listview_paint_tools.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr float kRowCorner = 5;

int trunc(double v) { return static_cast<int>(v); }

// The overlap of two rectangles; false when it is empty.
bool intersectRects(const Rect& a, const Rect& b, Rect& out) {
    // For rectangles that don't meet, out holds crossed edges and must not be used; finishPiece
    // replaces it with the whole row in that case.
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return !out.empty();
}

// A rectangle filled as a plain box or with rounded corners.
void fillShape(Canvas& canvas, const RectF& r, bool square, Argb colour) {
    OwnedPath path;
    // If no path can be made the shape is left out and the rest of the row is still drawn.
    if (GdipCreatePath(FillMode::Alternate, path.out()) != GpStatus::Ok) return;
    if (square) {
        GdipAddPathRectangle(path.get(), r.x, r.y, r.w, r.h);
    } else {
        addRoundRectPathF(path.get(), r.x, r.y, r.w, r.h, kRowCorner);
    }
    fillPathSolid(canvas, path.get(), colour);
}

void outlineRounded(Canvas& canvas, const RectF& r, float corner, Argb colour) {
    OwnedPath path;
    if (GdipCreatePath(FillMode::Alternate, path.out()) != GpStatus::Ok) return;
    addRoundRectPathF(path.get(), r.x, r.y, r.w, r.h, corner);
    strokePath(canvas, path.get(), colour);
}

void drawLine(Canvas& canvas, float x1, float y, float x2, std::int32_t colour, int alpha) {
    // The mask drops bits above the 24 colour bits, so the opacity comes from alpha alone. A pen
    // that could not be made skips the line.
    OwnedPen pen(newPen(ColorRef(static_cast<std::uint32_t>(colour) & 0xFFFFFFu), alpha));
    if (pen.get() != nullptr) canvas.drawLine(pen.get(), x1, y, x2, y);
}

// The image's size, 0 x 0 when the bytes do not decode.
bool loadImage(GdiImage& image, const std::string& bytes) {
    // loadFromBytes reports success as 0. All three tests must hold before a caller reads the
    // width or passes on the handle, and callers treat false as having no image.
    return !bytes.empty() && image.loadFromBytes(bytes) == 0 && image.handle() != nullptr;
}

// The mask removes the high bits that the complement sets: 0x102030 gives 0xEFDFCF. A background
// of -1, meaning none, gives 0, which is black.
std::int32_t inverse(std::int32_t colour) { return ~colour & 0xFFFFFF; }

}  // namespace

// ---- The whole element -----------------------------------------------------------------------

void GroupListElement::paintContent(Canvas& canvas) {
    // The order is clip, background, frame, then the rows group by group. The frame has to come
    // before the rows, because drawFrame can keep or reuse its outlines only while the buffer is
    // still one colour.
    GpGraphics* g = canvas.graphics();
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    PathPtr clip = rectanglePath(0, 0, W, H);
    if (clip) GdipSetClipPath(g, clip.get(), CombineMode::Replace);
    const std::int32_t back = backColor();
    // A negative back colour means no background, and then nothing is filled here.
    if (back >= 0) {
        // Copied, not blended: the buffer may hold the last paint (beginCoveringPaint).
        GdipSetCompositingMode(g, CompositingMode::SourceCopy);
        fillRectSolid(canvas, 0, 0, W, H, listColour(back, getBackAlpha()));
        // Blending must be switched on again, or the translucent looks and lines drawn next would
        // replace the background instead of mixing with it.
        GdipSetCompositingMode(g, CompositingMode::SourceOver);
    }
    if (s_.drawOption != 0) drawFrame(canvas);
    for (int gi = 1; gi <= getGroupCount(); ++gi) {
        const GroupListGroup& rec = groupAt(gi);
        // Stopping at the first header below the edge relies on header tops growing with the group
        // index. In a list 400 pixels high, a header whose top is 398 ends the loop, and no later
        // group is looked at.
        if (rec.headerRect.top > H - 3) break;
        drawHeader(canvas, gi);
        // Only the items whose rows reach into the content area are visited.
        const auto [first, last] = itemsWithin(gi, s_.contentTop, height_ - 3);
        for (int i = first; i <= last; ++i) drawItem(canvas, gi, i);
    }
    setDrawContext();
}

// The pixels the frame's outlines gave over a buffer all of one colour: a ring along the
// buffer's edges, `band` pixels deep, that holds every pixel they changed (the others in it
// are the one colour, as the buffer is there before the outlines). The top band's rows,
// the bottom band's, then each row between them by its left and right part.
struct GroupListElement::KeptFrame {
    static constexpr int kBand = 8;  // the outlines reach four pixels in, at the corners
    int width = 0, height = 0;
    std::uint32_t under = 0;  // the buffer's one colour
    std::vector<std::uint32_t> ring;
};

// The deleter is defined here, where KeptFrame is a complete type, so the class can hold its
// unique_ptr with only a declaration of the struct. KeptIconDeleter serves the same end.
void GroupListElement::KeptFrameDeleter::operator()(KeptFrame* frame) const { delete frame; }

namespace {

bool allOf(const Surface& pixels, std::uint32_t value) {
    return std::all_of(pixels.pixels.begin(), pixels.pixels.end(), [value](std::uint32_t p) { return p == value; });
}

// Every pixel of the buffer that is not `under` lies within `band` of its edges.
bool withinBand(const Surface& pixels, std::uint32_t under, int band) {
    // In a buffer of 100 by 60 with a band of 8, this looks at rows 8 to 51 and columns 8 to 91.
    // The buffer must be at least two bands wide and high, which drawFrame checks first, or the
    // row's start and end pointers would cross.
    for (int y = band; y < pixels.height - band; ++y) {
        const std::uint32_t* row = pixels.row(y);
        if (std::any_of(row + band, row + pixels.width - band, [under](std::uint32_t p) { return p != under; })) {
            return false;
        }
    }
    return true;
}

// Copies the ring of a buffer (`toRing`) or back into it, in the order KeptFrame keeps it.
template <bool toRing>
void copyRing(Surface& pixels, std::uint32_t* ring, int band) {
    const auto wide = static_cast<std::size_t>(pixels.width);
    // The ring pointer is taken by reference and moves on with each piece. Both directions share
    // this one walk, so a ring is put back in the same order as it was read; a change to the order
    // below affects both alike.
    auto copy = [](std::uint32_t* buffer, std::uint32_t*& at, std::size_t count) {
        if (toRing) {
            std::memcpy(at, buffer, count * sizeof *at);
        } else {
            std::memcpy(buffer, at, count * sizeof *at);
        }
        at += count;
    };
    for (int y = 0; y < band; ++y) copy(pixels.row(y), ring, wide);
    for (int y = pixels.height - band; y < pixels.height; ++y) copy(pixels.row(y), ring, wide);
    for (int y = band; y < pixels.height - band; ++y) {
        copy(pixels.row(y), ring, static_cast<std::size_t>(band));
        copy(pixels.row(y) + pixels.width - band, ring, static_cast<std::size_t>(band));
    }
}

}  // namespace

// The outlines are drawn over the whole buffer in one colour (the back colour copied over
// it, or a cleared buffer) and give the same pixels whenever the size and the colour are
// the same: drawn on the element's own buffer with no hook to offer them to, the ring they
// changed is kept and put back at the next paint, which saves their scan conversion (a few
// per cent of a page). A buffer that is not all one colour before them is drawn on as it
// is, and kept nothing of.
void GroupListElement::drawFrame(Canvas& canvas) {
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    constexpr int band = KeptFrame::kBand;
    int hooked = 0;
    DrawHook hook = 0;
    // When a hook is found the outlines have to be really drawn, so that it can be offered them;
    // the kept ring is then neither used nor made.
    const bool offered = canvas.findDrawHook(canvas.hostIndex(), canvas.elementIndex(), hooked, hook) == 1;
    Point origin;
    Surface* pixels = canvas.givenDc() == s_.memoryDc && s_.memoryDc && !offered ? GetDCSurface(s_.memoryDc, &origin)
                                                                                 : nullptr;
    // The ring is addressed by buffer rows, so the surface must begin at 0,0 and match the
    // element's size exactly. Each side also needs at least 16 pixels for two bands that don't
    // overlap. Otherwise the outlines are simply drawn and nothing is kept.
    if (pixels && (origin.x != 0 || origin.y != 0 || pixels->width != width_ || pixels->height != height_ ||
                   width_ < 2 * band || height_ < 2 * band)) {
        pixels = nullptr;
    }
    const std::uint32_t under = pixels ? pixels->at(0, 0) : 0;
    const KeptFrame* kept = frame_.get();
    // A kept ring fits only the size and the underlying colour it was made for. The first, last
    // and middle pixels stand for the whole buffer here, which keeps this path short; the scan of
    // every pixel is left for when a ring may be made.
    if (pixels && kept && kept->width == width_ && kept->height == height_ && kept->under == under &&
        pixels->at(width_ - 1, height_ - 1) == under && pixels->at(width_ / 2, height_ / 2) == under) {
        copyRing<false>(*pixels, frame_->ring.data(), band);
        return;
    }
    // This must be found out before the outlines are drawn, since afterwards the buffer is no
    // longer one colour.
    const bool keep = pixels && allOf(*pixels, under);
    strokeRect(canvas, 0, 0, W - 1, H - 1, listColour(0, 80));
    outlineRounded(canvas, {1, 1, W - 3, H - 3}, 3, listColour(0xFFFFFF, 120));
    // An outline that reached further in than the band could not be restored from the ring. The
    // old ring is dropped as well, so that the next paint draws the outlines again.
    if (!keep || !withinBand(*pixels, under, band)) {
        frame_.reset();
        return;
    }
    auto made = std::unique_ptr<KeptFrame, KeptFrameDeleter>(new KeptFrame{width_, height_, under, {}});
    // The first term is the top and bottom bands, the second the left and right parts of the rows
    // between. For 100 by 60 with a band of 8 that is 1600 + 704 = 2304 pixels, exactly what
    // copyRing walks through.
    made->ring.resize(static_cast<std::size_t>(2 * band * width_ + 2 * band * (height_ - 2 * band)));
    copyRing<true>(*pixels, made->ring.data(), band);
    frame_ = std::move(made);
}

// ---- One row alone ---------------------------------------------------------------------------

bool GroupListElement::rowOutOfView(const Rect& bounds) const {
    // The content's top offset serves as the margin at the bottom too. With a height of 300 and an
    // offset of 20, a row ending at 20 or starting at 280 is out of view, while one starting at
    // 279 is still in view.
    const int m = s_.contentTop;
    return bounds.bottom - m <= 0 || bounds.top - (height_ - m) >= 0;
}

// The right edge is set from the element's width and not from the row's, leaving 17 pixels free at
// the right while the list can scroll and 2 otherwise. The top and bottom are cut to the content
// area, so a row that is partly scrolled out does not paint over the margins.
Rect GroupListElement::headerClip(const Rect& bounds) const {
    const int m = s_.contentTop;
    Rect c = bounds;
    c.top = std::max(c.top, m);
    c.bottom = std::min(c.bottom, height_ - m);
    c.right = s_.scrollable != 0 ? width_ - 17 : width_ - 2;
    return c;
}

Rect GroupListElement::itemClip(const Rect& bounds) const {
    const int m = s_.contentTop;
    const bool border = s_.drawOption != 0, separators = s_.separatorShown != 0;
    Rect c = bounds;
    // The same 3 or 5 pixels by which drawItemLook starts further left when separators are shown.
    // The two must change together, or the look would be cut off or leave remains behind.
    if (separators) c.left -= border ? 3 : 5;
    c.top = std::max(c.top, m);
    c.bottom = std::min(c.bottom, height_ - m);
    if (s_.scrollable != 0) {
        // For a width of 300 the right edge is 283 with border and separators, 282 with the border
        // alone, 285 with separators alone and 284 with neither.
        c.right = width_ - (border ? (separators ? 17 : 18) : (separators ? 15 : 16));
    } else {
        c.right = std::min(c.right, border ? width_ - 3 : width_);
    }
    return c;
}

// Prepares a canvas for one row alone. With animate set, dc is a new buffer that the caller now
// holds; otherwise it is the element's shared one. After true the caller must go on to
// finishPiece, which ends the canvas and disposes of a new buffer. After false nothing is left to
// release.
bool GroupListElement::beginPiece(Canvas& canvas, const Rect& clip, std::optional<int> animate, Hdc& dc) {
    const bool fresh = animate.value_or(0) != 0;
    dc = fresh ? createBuffer() : s_.memoryDc;
    if (!dc || !canvas.beginOnDc(dc, {}, elementIndex_, hwnd_)) {
        // Only a buffer made here is deleted. The shared memoryDc belongs to the element and must
        // survive a failed start.
        if (fresh && dc) DeleteDC(dc);
        return false;
    }
    GpGraphics* g = canvas.graphics();
    // The clip has to be set before the clear: GDI+ limits clearing to the clip, so the other rows
    // in the shared buffer keep their pixels.
    GdipSetClipRectI(g, clip.left, clip.top, clip.width(), clip.height(), CombineMode::Replace);
    GdipGraphicsClear(g, Argb(0));
    GdipSetTextRenderingHint(g, TextRenderingHint::AntiAliasGridFit);
    const std::int32_t back = backColor();
    if (back >= 0) {
        fillRectSolid(canvas, static_cast<float>(clip.left), static_cast<float>(clip.top),
                      static_cast<float>(clip.width()), static_cast<float>(clip.height()),
                      listColour(back, getBackAlpha()));
    }
    return true;
}

void GroupListElement::finishPiece(Canvas& canvas, Hdc dc, const Rect& clip, const Rect& row, std::intptr_t key,
                                   std::optional<int> animate) {
    // Drawing has to end before the pixels are presented or copied out of dc below.
    canvas.end();
    if (animate.value_or(0) == 0) {
        // All the painter cleared and drew: a look reaches a pixel past the row's right edge.
        presentArea(clip);
        return;
    }
    // Only the part of the row inside the content area fades in.
    const Rect content{s_.contentLeft, s_.contentTop, s_.contentLeft + s_.contentWidth,
                       s_.contentTop + s_.contentHeight};
    Rect area;
    // When the row and the content area don't overlap, the whole row is used, so the picture made
    // next still has the row's own size.
    if (!intersectRects(content, row, area)) area = row;
    const Hdc picture = createMemoryDibDc({0, 0, area.width(), area.height()});
    if (picture) BitBlt(picture, 0, 0, area.width(), area.height(), dc, area.left, area.top, SRCCOPY);
    // The new buffer is released before the test on picture, so it is freed in both outcomes. The
    // copied picture goes to startAnimation and is not deleted here.
    DeleteDC(dc);
    if (!picture) return;
    FadeArgs fade;
    fade.key = key;
    fade.left = area.left;
    fade.top = area.top;
    fade.width = area.width();
    fade.height = area.height();
    startAnimation(picture, fade);
}

// Works in two ways. With a canvas given, the header is drawn on it and the caller does the rest.
// Without one, the header is drawn alone between beginPiece and finishPiece, which bring it to the
// screen at once or as a fade.
void GroupListElement::paintGroupHeader(int group, Canvas* ready, std::optional<int> animate) {
    if (!validGroup(group)) return;
    if (ready != nullptr) {
        drawHeader(*ready, group);
        return;
    }
    const Rect bounds = groupAt(group).headerRect;
    // Tested before beginPiece, so a header out of view costs neither a buffer nor a canvas.
    if (rowOutOfView(bounds)) return;
    Canvas own;
    Hdc dc;
    const Rect clip = headerClip(bounds);
    if (!beginPiece(own, clip, animate, dc)) return;
    drawHeader(own, group);
    finishPiece(own, dc, clip, bounds, group, animate);
}

void GroupListElement::paintItem(int group, int item, Canvas* ready, std::optional<int> animate) {
    // The items of a collapsed group have no place on the screen.
    if (!validItem(group, item) || groupAt(group).expanded == 0) return;
    if (ready != nullptr) {
        drawItem(*ready, group, item);
        return;
    }
    // The place the layout gave the row, which an item off the element does not keep.
    if (rowOutOfView(rowRect(group, item))) return;
    // Read after the view test, because an item off the element does not keep this rectangle;
    // beyond this point the row is known to be in view.
    const Rect bounds = itemAt(group, item).itemRect;
    Canvas own;
    Hdc dc;
    const Rect clip = itemClip(bounds);
    if (!beginPiece(own, clip, animate, dc)) return;
    drawItem(own, group, item);
    // The animation key holds the group above the low 16 bits and the item within them: group 2,
    // item 5 gives 131077. A header uses its plain group number, so headers and items get
    // different keys as long as both indexes stay below 65536.
    finishPiece(own, dc, clip, bounds, (static_cast<std::intptr_t>(group) << 16) | item, animate);
}

// ---- Headers ---------------------------------------------------------------------------------

void GroupListElement::drawHeader(Canvas& canvas, int group) {
    // Paints from back to front: look, icon, caption, buttons, cells, separator. On the way it
    // stores the icon and text rectangles in the record, so drawing also refreshes the positions
    // kept there.
    GroupListGroup& g = groupAt(group);
    const Rect bounds = g.headerRect;
    if (rowOutOfView(bounds)) return;
    const float L = static_cast<float>(bounds.left), T = static_cast<float>(bounds.top);
    const float Wr = static_cast<float>(bounds.width()), Hr = static_cast<float>(bounds.height());
    setDrawContext(group, {}, {}, {}, std::string("分组索引"));
    const Rect clip = headerClip(bounds);
    GdipSetClipRectI(canvas.graphics(), clip.left, clip.top, clip.width(), clip.height(), CombineMode::Replace);

    if (g.selected != 0 || g.hot != 0) {
        // Selected wins over hot when both flags are set.
        const Argb fill = g.selected != 0 ? listColour(s_.selectedColour, s_.selectedAlpha)
                                          : listColour(s_.hotColour, s_.hotAlpha);
        fillShape(canvas, {L, T, Wr + 1, Hr - 1}, s_.paintOption != 0, fill);
        // Only the rounded look gets an outline; a nonzero paintOption gives a plain box without
        // one.
        if (s_.paintOption == 0) outlineRounded(canvas, {L, T, Wr, Hr - 2}, kRowCorner, listColour(0, 60));
    }

    // The group's own image for its present state comes first. If that is empty, the element's
    // image for the same state stands in, so a group may override one state and inherit the other.
    const std::string& own = g.expanded != 0 ? g.expandedImage : g.collapsedImage;
    const std::string& icon = !own.empty() ? own : g.expanded != 0 ? s_.expandedImage : s_.collapsedImage;
    int wi = 0, hi = 0;
    // Cleared first, so a header whose image is missing or does not decode keeps no rectangle from
    // an earlier paint.
    g.iconRect = {};
    GdiImage image;
    if (loadImage(image, icon)) {
        wi = image.width();
        hi = image.height();
        // An image that is too high becomes a square. With a header height of 30, one of 64 by 48
        // is drawn 26 by 26, starting at 1 pixel below the header's top.
        if (hi > s_.groupHeaderHeight - 4) wi = hi = s_.groupHeaderHeight - 4;
        const int y = bounds.top + (s_.groupHeaderHeight - hi) / 2 - 1;
        canvas.drawImageScaled(image.handle(), L + 3, static_cast<float>(y), static_cast<float>(wi),
                               static_cast<float>(hi));
        g.iconRect = {bounds.left + 3, y, bounds.left + 3 + wi, y + hi};
    }

    if (!g.caption.empty()) {
        const int reserved = buttonWidthA(1, group, 0);
        const GroupListColumn* first = column(1);
        const float c1 = first != nullptr ? static_cast<float>(first->width) : 0;
        // Icon and buttons take their room from the left, and the right edge stays at the end of
        // the first column. With a column of 200, an icon of 26 and 40 reserved for buttons, the
        // text starts at L + 69 and is 131 wide.
        const RectF box{L + static_cast<float>(wi + reserved + 3), T, c1 - static_cast<float>(wi + 3 + reserved), Hr};
        OwnedFormat format(newStringFormat(0, 0, 1, true));
        const ListText font{s_.fontFace, s_.fontSize, s_.fontStyle,
                            s_.invertTextColour != 0 && s_.fontGlow == 0 ? inverse(backColor()) : s_.textColour,
                            s_.fontGlow, s_.fontGlowColour};
        g.textRect = drawAndMeasureListText(canvas, g.caption, box, font, format.get());
    }

    setDrawContext();
    for (int k = 1; k <= static_cast<int>(g.buttons.size()); ++k) {
        setDrawContext(group, k, {}, {}, std::string("分组索引|按钮索引"));
        drawGroupButton(group, k, canvas);
    }
    // Cells count from 1, and cell 1 belongs to column 2. Each piece gets its context just before
    // it is drawn, so a draw hook is told which one it is offered.
    for (int k = 1; k <= static_cast<int>(g.subItems.size()); ++k) {
        setDrawContext(group, k, {}, {}, std::string("分组索引|项目索引"));
        drawGroupSubItem(group, k, canvas);
    }
    setDrawContext();
    if (s_.separatorShown != 0) drawLine(canvas, L, T + Hr - 1, L + Wr + 1, s_.separatorColour, s_.separatorAlpha);
}

// ---- Items -----------------------------------------------------------------------------------

void GroupListElement::drawItem(Canvas& canvas, int group, int item) {
    if (rowOutOfView(rowRect(group, item))) return;
    GroupListItem& it = itemAt(group, item);
    const Rect bounds = it.itemRect;
    setDrawContext(group, item, {}, {}, std::string("分组索引|项目索引"));
    GpGraphics* gr = canvas.graphics();
    GdipSetInterpolationMode(gr, InterpolationMode::HighQuality);
    GdipSetSmoothingMode(gr, SmoothingMode::AntiAlias);
    const Rect clip = itemClip(bounds);
    // Set anew for each item, because drawing a cell resets the clip and nothing can be relied on
    // from the row before.
    GdipSetClipRectI(gr, clip.left, clip.top, clip.width(), clip.height(), CombineMode::Replace);
    if (it.selected != 0 || it.hot != 0) drawItemLook(canvas, it);
    // The icon comes before the texts because its width decides where they start.
    const int iconWidth = drawItemIcon(canvas, it);
    // The main text decides for all three: when it is empty, drawItemTexts is not called and the
    // second and third texts are not drawn either.
    if (!it.text.empty()) drawItemTexts(canvas, group, item, iconWidth);

    for (int k = 1; k <= static_cast<int>(it.buttons.size()); ++k) {
        setDrawContext(group, item, k, {}, std::string("分组索引|项目索引|按钮索引"));
        drawItemButton(group, item, k, canvas);
    }
    setDrawContext(group, item, {}, {}, std::string("分组索引|项目索引"));
    // The small pictures show only on a hot item, and only in the list look.
    if (it.hot != 0 && s_.painterWord == 0) drawPictures(canvas, it);
    for (int k = 1; k <= static_cast<int>(it.subItems.size()); ++k) {
        setDrawContext(group, item, k, {}, std::string("分组索引|项目索引|子项目索引"));
        drawItemSubItem(group, item, k, canvas);
    }
    setDrawContext();
    if (s_.separatorShown != 0) {
        const float L = static_cast<float>(bounds.left), bottom = static_cast<float>(bounds.bottom - 1);
        // The separator ends 13 pixels past the row, less the width of a scroll bar that is
        // created and visible, so that it does not run on below the bar.
        const int barWidth = scrollBar_->isCreated() != 0 && scrollBar_->visible() != 0 ? s_.scrollBarWidth : 0;
        drawLine(canvas, L - 12, bottom, L + static_cast<float>(bounds.width() + 13 - barWidth), s_.separatorColour,
                 s_.separatorAlpha);
    }
}

// The selected look over the hot one: a tile's square, or the row, reaching left under the
// separators' start when they are shown.
void GroupListElement::drawItemLook(Canvas& canvas, const GroupListItem& it) {
    const Rect& b = it.itemRect;
    const float L = static_cast<float>(b.left), T = static_cast<float>(b.top);
    const float Wr = static_cast<float>(b.width()), Hr = static_cast<float>(b.height());
    const Argb fill = it.selected != 0 ? listColour(s_.selectedColour, s_.selectedAlpha)
                                       : listColour(s_.hotColour, s_.hotAlpha);
    const bool square = s_.paintOption != 0;
    const float e = s_.drawOption != 0 ? 3 : 5;
    RectF outline;
    if (s_.painterWord != 0) {
        // The tile is a square with the row's height, centred in its width. A row 100 wide and 60
        // high with its left at 10 puts the square at 30.
        const float Xt = static_cast<float>(b.left + (b.width() - b.height()) / 2);
        fillShape(canvas, {Xt, T, Hr - 1, Hr - 1}, false, fill);
        outline = {Xt, T, Hr - 2, Hr - 2};
    } else if (s_.separatorShown != 0) {
        // The left shift e is added to the width again, so the fill ends at L + Wr + 2 whether a
        // border is shown or not.
        fillShape(canvas, {L - e, T, Wr - 1 + e + 3, square ? Hr - 2 : Hr - 1}, square, fill);
        outline = {L - e, T, Wr - 2 + e + 3, Hr - 2};
    } else {
        fillShape(canvas, {L, T, Wr - 1, Hr - 1}, square, fill);
        outline = {L, T, Wr - 2, Hr - 2};
    }
    if (!square) outlineRounded(canvas, outline, kRowCorner, listColour(0, 50));
}

// One decoded image, kept with the bytes it came from. The bytes are the key, so no other code has
// to announce that an item's image changed.
struct GroupListElement::KeptIcon {
    std::string bytes;
    GdiImage image;
    bool decoded = false;
};

void GroupListElement::KeptIconDeleter::operator()(KeptIcon* icon) const { delete icon; }

// Rows that follow each other with the same image share one decoding. Failure is remembered too,
// so bytes that do not decode are not tried again for each row. The image stays owned by the
// cache, and the returned pointer is good only until a call with different bytes.
GpImage* GroupListElement::rowIcon(const std::string& bytes) {
    if (!rowIcon_ || rowIcon_->bytes != bytes) {
        rowIcon_.reset(new KeptIcon);
        rowIcon_->bytes = bytes;
        rowIcon_->decoded = loadImage(rowIcon_->image, bytes);
    }
    return rowIcon_->decoded ? rowIcon_->image.handle() : nullptr;
}

// The item's image (grey while disabled), over the text in a tile, at the row's start in
// the list look or alone in the middle of the first column; the width the texts make room
// for.
int GroupListElement::drawItemIcon(Canvas& canvas, GroupListItem& it) {
    const Rect& b = it.itemRect;
    const std::string& picture = it.disabled != 0 && !it.greyImage.empty() ? it.greyImage : it.image;
    // An item without a normal image shows no icon, even if it is disabled and has a grey one.
    GpImage* const image = it.image.empty() ? nullptr : rowIcon(picture);
    if (image == nullptr) return 0;
    int wi = image->width(), hi = image->height();
    if (s_.painterWord != 0) {
        const int S = b.height(), Xt = b.left + (b.width() - b.height()) / 2;
        // In a tile 80 high with text, the image is 56 wide and high, 12 in from the left and 2
        // from the top. It ends at 58, just above the text strip that starts at 60. Without text
        // it fills the tile but for 2 pixels on each side.
        const int side = it.text.empty() ? S - 4 : S - 24;
        const int x = it.text.empty() ? Xt + 2 : Xt + 12;
        canvas.drawImageScaled(image, static_cast<float>(x), static_cast<float>(b.top + 2),
                               static_cast<float>(side), static_cast<float>(side));
        it.iconRect = {x, b.top + 2, x + side, b.top + 2 + side};
        // This is the image's own width, not the drawn side; the tile branch of drawItemTexts does
        // not use it.
        return wi;
    }
    // As in the header, an image that is too high is made square, so a wide one is squeezed to the
    // clamped height.
    if (hi > s_.itemHeight - 4) wi = hi = s_.itemHeight - 4;
    // Only an item with none of its three texts centres the icon; with any of them it stays at the
    // row's start.
    if (it.text.empty() && it.thirdText.empty() && it.secondText.empty()) {
        const GroupListColumn* first = column(1);
        const int c1 = first != nullptr ? first->width : 0;
        const int x = b.left + (c1 - wi) / 2, y = b.top + (b.height() - hi) / 2;
        // Shown at its own size; the icon rectangle keeps the clamped one.
        canvas.drawImageRect(image, static_cast<float>(x), static_cast<float>(y));
        it.iconRect = {x, y, x + wi, y + hi};
        return wi;
    }
    const int y = b.top + (s_.itemHeight - hi) / 2;
    canvas.drawImageScaled(image, static_cast<float>(b.left + 3), static_cast<float>(y),
                           static_cast<float>(wi), static_cast<float>(hi));
    it.iconRect = {b.left + 3, y, b.left + 3 + wi, y + hi};
    return wi;
}

void GroupListElement::drawItemTexts(Canvas& canvas, int group, int item, int iconWidth) {
    GroupListItem& it = itemAt(group, item);
    const Rect& b = it.itemRect;
    const FontSpec f = getFont();
    const std::int32_t colour = s_.invertTextColour != 0 ? inverse(backColor()) : f.colour;
    // A tile shows the main text alone, in a strip 20 pixels high along its bottom, without style
    // or glow. This branch returns before any text rectangle is stored.
    if (s_.painterWord != 0) {
        const float S = static_cast<float>(b.height());
        const float Xt = static_cast<float>(b.left + (b.width() - b.height()) / 2);
        OwnedFormat format(newStringFormat(0, 1, 0, true));
        drawListText(canvas, it.text, {Xt, static_cast<float>(b.top) + S - 20, S, 20}, {f.face, f.size, 0, colour},
                     format.get());
        return;
    }
    const float L = static_cast<float>(b.left), T = static_cast<float>(b.top);
    const float wi = static_cast<float>(iconWidth), ih = static_cast<float>(s_.itemHeight);
    const GroupListColumn* first = column(1);
    const float c1 = first != nullptr ? static_cast<float>(first->width) : 0;
    const bool twoLines = !it.secondText.empty();
    const float reserved = static_cast<float>(buttonWidthA(1, group, item));
    // With a second text the first line gets 40 per cent of the item height, otherwise all of it:
    // an item height of 50 gives 20 here and 25 for the second line.
    const RectF box{L + wi + reserved + 4, T + 2, c1 - wi - 3 - reserved, twoLines ? ih * 0.4f : ih};
    OwnedFormat format(newStringFormat(0x1000, 0, twoLines ? 2 : 1, true));
    const ListText font{f.face, f.size, f.style, colour, f.glow, f.glowColour};
    it.textRect = drawAndMeasureListText(canvas, it.text, box, font, format.get());
    if (twoLines) {
        const FontSpec& d = it.secondTextFont;
        // Hangs 2 pixels below the measured height of the first text, so it must come after the
        // call that sets textRect.
        const RectF line{L + wi + 6, it.textRect.y + it.textRect.h + 2, c1 - wi - 3, ih * 0.5f};
        OwnedFormat plain(newStringFormat(0x1000, 0, 0, true));
        // A colour of 0 counts as unset and falls back to the element's secondary colour, so black
        // can't be asked for through the item's own font with 0. The third text follows the same
        // rule.
        const ListText second{d.face, d.size, 0, d.colour != 0 ? d.colour : s_.secondaryTextColour};
        it.secondTextRect = drawAndMeasureListText(canvas, it.secondText, line, second, plain.get());
    }
    if (!it.thirdText.empty()) {
        const FontSpec& r = it.thirdTextFont;
        // Measuring needs a usable font, so an empty face or a size of 0 or less is replaced for
        // the measurement.
        const int measured = measureText(it.thirdText, r.face.empty() ? std::string("宋体") : r.face,
                                         r.size > 0 ? r.size : 12, r.style);
        // The third text takes at most 30 per cent of the row: in a row 300 wide, a text measured
        // at 120 gets 90. The box ends at the row's right edge.
        const float tw = static_cast<float>(std::min(measured, trunc(b.width() * 0.3)));
        OwnedFormat far(newStringFormat(0, 2, 0, false));
        drawListText(canvas, it.thirdText, {L + static_cast<float>(b.width()) - tw, T + 2, tw, ih},
                     {r.face, r.size, r.style, r.colour != 0 ? r.colour : s_.thirdTextColour}, far.get());
    }
}

void GroupListElement::drawPictures(Canvas& canvas, const GroupListItem& it) {
    // Pictures and their rectangles are separate vectors, and the shorter one sets the limit, so a
    // picture without a rectangle is left out.
    const std::size_t n = std::min(it.pictures.size(), it.pictureRects.size());
    for (std::size_t k = 0; k < n; ++k) {
        // An empty entry is skipped but keeps its number, so hotPicture still names the right one.
        if (it.pictures[k].empty()) continue;
        const float px = static_cast<float>(it.pictureRects[k].left), py = static_cast<float>(it.pictureRects[k].top);
        // hotPicture counts from 1, so 0 marks none. The highlight of 16 by 16 goes under the
        // picture, which is 12 by 12 and set in by 2 on each side.
        if (static_cast<int>(k + 1) == it.hotPicture) {
            fillRectSolid(canvas, px, py, 16, 16, listColour(0x00FFFF, 100));
            strokeRect(canvas, px, py, 16, 16, listColour(0x0000FF, 255));
        }
        GdiImage image;
        if (loadImage(image, it.pictures[k])) canvas.drawImageScaled(image.handle(), px + 2, py + 2, 12, 12);
    }
}

// ---- Cells -----------------------------------------------------------------------------------

namespace {

// A cell's image, shrunk to the cell, drawn clipped to it; its left and width.
struct CellIcon {
    int x = 0, w = 0;
};

CellIcon drawCellIcon(Canvas& canvas, const GroupListSubItem& cell, bool itemCell) {
    const Rect& b = cell.cellRect;
    const int X = b.left, Y = b.top, W = b.width(), H = b.height();
    // The result without an image is the cell's left edge and a width of 0; the callers take a
    // width of 0 as a sign that no room is needed for an icon.
    CellIcon out{X, 0};
    GdiImage image;
    if (!loadImage(image, cell.image)) return out;
    int w = image.width(), h = image.height();
    if (!itemCell) {
        // A header cell shrinks only a square image that does not fit at all.
        if (w == h && h >= H) w = h = H - 4;
    } else if (w == h) {
        // Both limits are applied in turn and the image stays square. In a cell 20 wide and 30
        // high, an image of 32 by 32 first becomes 26 and then 16.
        if (h >= H - 4) w = h = H - 4;
        if (w > W - 4) w = h = W - 4;
    } else {
        // Each side is limited on its own, so an image that isn't square may change its
        // proportions.
        h = std::min(h, H - 4);
        w = std::min(w, W - 4);
    }
    GpGraphics* g = canvas.graphics();
    GdipSetClipRectI(g, X, Y, W, H, CombineMode::Replace);
    // Centred when the cell has no text, otherwise 2 pixels from the left edge to leave room for
    // it.
    const int x = cell.cellText.empty() ? X + (W - w) / 2 : X + 2;
    const int y = Y + (H - h) / 2;
    canvas.drawImageScaled(image.handle(), static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                           static_cast<float>(h));
    // Lifts the limit to the cell, so the text and buttons that follow are not cut to it.
    GdipResetClip(g);
    return {x, w};
}

ListText cellFont(const GroupListSubItem& cell) {
    return {cell.fontFace, cell.fontSize, cell.fontStyle, cell.textColour};
}

}  // namespace

void GroupListElement::drawGroupSubItem(int group, int cell, Canvas& canvas) {
    // cell counts from 1 and must exist, as there is no check here. It names column cell + 1, the
    // number that buttonWidthA expects.
    GroupListSubItem& c = groupAt(group).subItems[static_cast<std::size_t>(cell - 1)];
    // Drops the header's clip, so the cells are not held to it.
    GdipResetClip(canvas.graphics());
    const CellIcon icon = drawCellIcon(canvas, c, false);
    if (!c.cellText.empty()) {
        const Rect& b = c.cellRect;
        const int reserved = buttonWidthA(cell + 1, group, 0);
        // In a cell 100 wide with an icon of 20 at its 2 pixel inset and 30 reserved for buttons,
        // the text is 46 wide and starts 54 in, which ends it exactly at the cell's right edge.
        const float width = static_cast<float>(icon.w > 0 ? b.width() - icon.w - 4 - reserved : b.width() - reserved);
        const RectF box{static_cast<float>(icon.x + icon.w + reserved + 2), static_cast<float>(b.top), width,
                        static_cast<float>(b.height())};
        OwnedFormat format(newStringFormat(0, c.horizontalAlignment, c.verticalAlignment, true));
        c.textRect = drawAndMeasureListText(canvas, c.cellText, box, cellFont(c), format.get());
    }
    for (int k = 1; k <= static_cast<int>(c.buttons.size()); ++k) {
        setDrawContext(group, cell, k, {}, std::string("分组索引|项目索引|按钮索引"));
        // The cell comes before the group in this call, unlike in the setDrawContext call above
        // it; both are plain ints, so swapping them would compile unnoticed.
        drawGroupSubItemButton(cell, group, k, canvas);
    }
    setDrawContext();
}

void GroupListElement::drawItemSubItem(int group, int item, int cell, Canvas& canvas) {
    GroupListSubItem& c = itemAt(group, item).subItems[static_cast<std::size_t>(cell - 1)];
    GdipResetClip(canvas.graphics());
    const CellIcon icon = drawCellIcon(canvas, c, true);
    const Rect& b = c.cellRect;
    const float h = static_cast<float>(b.height());
    bool measured = false;
    if (!c.cellText.empty()) {
        const int reserved = buttonWidthA(cell + 1, group, item);
        const float width = static_cast<float>(icon.w > 0 ? b.width() - icon.w - 4 - reserved : b.width() - reserved);
        // A cell with a second line gives the first one 40 per cent of its height, as
        // drawItemTexts does for an item.
        const RectF box{static_cast<float>(icon.x + icon.w + reserved + 2), static_cast<float>(b.top), width,
                        c.cellThirdText.empty() ? h : h * 0.4f};
        OwnedFormat format(newStringFormat(0, c.horizontalAlignment, c.verticalAlignment, true));
        c.textRect = drawAndMeasureListText(canvas, c.cellText, box, cellFont(c), format.get());
        // Tells whether the first line left a usable position. A y of practically 0 counts as
        // none, and the second line then starts 3 pixels below the cell's top.
        measured = c.textRect.y > 1e-7f || c.textRect.y < -1e-7f;
    }
    if (!c.cellThirdText.empty()) {
        // The second line reserves its button room through buttonWidthC, not buttonWidthA, so the
        // two lines may start at different places.
        const int reserved = buttonWidthC(cell + 1, group, item);
        const float width = static_cast<float>(icon.w > 0 ? b.width() - icon.w - 4 - reserved : b.width() - reserved);
        // A first line measured at y 100 with a height of 14 puts the second at 116.
        const float top = measured ? c.textRect.y + c.textRect.h + 2 : static_cast<float>(b.top + 3);
        const RectF line{static_cast<float>(icon.x + icon.w + reserved + 2), top, width, h * 0.5f};
        const FontSpec& f = c.secondTextFont;
        // The first colour that is not 0 wins: the cell's second font, then the cell's second
        // colour, then the element's secondary colour.
        const std::int32_t colour = f.colour != 0 ? f.colour : c.secondTextColour != 0 ? c.secondTextColour
                                                                                       : s_.secondaryTextColour;
        OwnedFormat format(newStringFormat(0x1000, 0, 0, true));
        c.secondTextRect =
            drawAndMeasureListText(canvas, c.cellThirdText, line, {f.face, f.size, 0, colour}, format.get());
    }
    for (int k = 1; k <= static_cast<int>(c.buttons.size()); ++k) drawItemSubItemButton(cell, group, item, k, canvas);
}

}  // namespace sonivex
