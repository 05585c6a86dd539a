// The group list's painters: the frame and the looks of headers and items in pixels, the
// tile look, pictures and grey images, the draw contexts a hook sees, single-row repaints
// that touch only their row, drawn at once or faded in, and a whole page painted after one
// item's rename, which shows that row alone.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/backend/headless/Headless.h"
#include "ui/core/png_pixels.h"
#include "ui/draw/DrawHook.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/grouplist/group_list_scene.h"
#include "ui/support/FreshComposition.h"

namespace sonivex::testing {
namespace {

using namespace platform;

constexpr std::uint32_t kRed = 0xFFFF0000;

class GroupListPaintTest : public GroupListScene {
protected:
    PngPixels picture() { return decodePng(list.snapshot(nullptr, {}, {}, 1)); }
    static int red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
    static int green(std::uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
    static int blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }
};

TEST_F(GroupListPaintTest, AnEmptyListShowsItsFrameOnly) {
    ASSERT_GT(make(), 0);
    const PngPixels png = picture();
    ASSERT_EQ(png.width, 200);
    // Black at 80 on the outer line, white at 120 inside it, nothing in the middle.
    EXPECT_EQ(png.alpha(0, 50), 80u);
    EXPECT_EQ(png.at(0, 50) & 0xFFFFFF, 0u);
    EXPECT_EQ(png.alpha(1, 50), 120u);
    EXPECT_EQ(png.at(1, 50) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(png.alpha(100, 50), 0u);
    // Without the border option no frame is drawn.
    GroupListElement bare;
    ASSERT_GT(bare.create(window, {.left = kLeft, .top = 150, .drawOption = 0}), 0);
    EXPECT_EQ(decodePng(bare.snapshot(nullptr, {}, {}, 1)).alpha(0, 50), 0u);
}

TEST_F(GroupListPaintTest, RowLooksTakeTheSelectedColourOverTheHotOne) {
    ASSERT_GT(make({.height = 300, .paintOption = 1}), 0);
    fill(2, 2);
    GroupListGroup& header = *list.groupRecord(1);
    header.hot = header.selected = 1;
    list.itemRecord(1, 1)->hot = 1;
    const PngPixels png = picture();
    const Rect h = header.headerRect, hot = list.item(1, 1)->itemRect, idle = list.item(1, 2)->itemRect;
    struct Row {
        const char* name;
        int x, y;
        std::uint32_t alpha;
    };
    // Square looks: the fill reaches the corner, and no outline darkens it.
    const Row rows[] = {
            {"selected and hot header", h.left, h.top, 120},
            {"hot item", hot.right - 3, hot.top + 2, 60},
            {"idle item", idle.right - 3, idle.top + 2, 0},
    };
    for (const Row& r : rows) {
        const std::uint32_t p = png.at(r.x, r.y);
        EXPECT_EQ(p >> 24, r.alpha) << r.name;
        // The accent colour, give or take the rounding of a translucent pixel.
        if (r.alpha != 0) {
            EXPECT_NEAR(red(p), 0x22, 3) << r.name;
            EXPECT_NEAR(green(p), 0xCA, 3) << r.name;
            EXPECT_NEAR(blue(p), 0xDD, 3) << r.name;
        }
    }
}

TEST_F(GroupListPaintTest, TilesPicturesAndGreyImages) {
    ASSERT_GT(make({.width = 300, .height = 300}), 0);
    fill(1, 3);
    const std::string image = fixtures::solidPng(16, 16, kRed);
    for (int i = 1; i <= 3; ++i) list.setItem(1, {.item = i, .image = image, .redraw = 0});
    list.addPicture(1, 1, fixtures::solidPng(12, 12, kRed), "tip");
    list.addPicture(1, 2, fixtures::solidPng(12, 12, kRed), "tip");
    list.itemRecord(1, 1)->hot = 1;
    list.setItemDisabled(1, 3);
    list.redraw();
    const Rect picture1 = list.item(1, 1)->pictureRects[0], picture2 = list.item(1, 2)->pictureRects[0];
    const Rect icon3 = list.item(1, 3)->iconRect;
    PngPixels png = picture();
    // A picture shows only on the hot item.
    EXPECT_EQ(png.at(picture1.left + 8, picture1.top + 8), kRed);
    EXPECT_NE(png.at(picture2.left + 8, picture2.top + 8), kRed);
    // The disabled item shows its image in grey.
    const std::uint32_t grey = png.at(icon3.left + 4, icon3.top + 4);
    EXPECT_EQ(grey >> 24, 0xFFu);
    EXPECT_EQ(red(grey), green(grey));
    EXPECT_EQ(green(grey), blue(grey));

    // The tile look: a square of the row height in the middle of the row, the icon on top,
    // no pictures.
    GroupListElement tiles;
    ASSERT_GT(tiles.create(window, {.left = kLeft, .top = kTop, .width = 300, .height = 300, .itemHeight = 60,
                                    .painterWord = 1}),
              0);
    tiles.insertGroup("G", 1, {}, 0);
    tiles.insertItem(1, {.text = "音效", .image = image, .redraw = 0});
    tiles.addPicture(1, 1, fixtures::solidPng(12, 12, kRed), "tip");
    tiles.itemRecord(1, 1)->hot = 1;
    tiles.redraw();
    const Rect row = tiles.item(1, 1)->itemRect;
    const int tileLeft = row.left + (row.width() - row.height()) / 2;
    EXPECT_EQ(tiles.item(1, 1)->iconRect, (Rect{tileLeft + 12, row.top + 2, tileLeft + 48, row.top + 38}));
    png = decodePng(tiles.snapshot(nullptr, {}, {}, 1));
    EXPECT_EQ(png.at(tileLeft + 30, row.top + 20), kRed);
    // The hot look lies inside the tile only.
    EXPECT_GT(png.alpha(tileLeft + 2, row.bottom - 3), 0u);
    EXPECT_EQ(png.alpha(tileLeft - 4, row.top + 30), 0u);
    const Rect p = tiles.item(1, 1)->pictureRects[0];
    EXPECT_NE(png.at(p.left + 8, p.top + 8), kRed);
}

// Rows side by side with the same icon, another one, none and bytes that do not decode each
// show their own; a row given another icon shows it at the next paint, whole or of the row.
TEST_F(GroupListPaintTest, EachRowShowsItsOwnIcon) {
    ASSERT_GT(make({.width = 300, .height = 300}), 0);
    fill(1, 5);
    constexpr std::uint32_t kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;
    const std::string red = fixtures::solidPng(16, 16, kRed), blue = fixtures::solidPng(16, 16, kBlue);
    const std::string icons[] = {red, red, blue, "", "not a picture"};
    for (int i = 1; i <= 5; ++i) list.setItem(1, {.item = i, .image = icons[i - 1], .redraw = 0});
    list.redraw();
    const auto iconPixel = [&](const PngPixels& png, int item) {
        const Rect icon = list.item(1, item)->iconRect;
        return png.at(icon.left + 8, icon.top + 8);
    };
    PngPixels png = picture();
    EXPECT_EQ(iconPixel(png, 1), kRed);
    EXPECT_EQ(iconPixel(png, 2), kRed);
    EXPECT_EQ(iconPixel(png, 3), kBlue);
    for (int item : {4, 5}) {
        const Rect row = list.item(1, item)->itemRect;
        EXPECT_NE(png.at(row.left + 11, row.top + row.height() / 2), kRed) << "no icon on item " << item;
        EXPECT_NE(png.at(row.left + 11, row.top + row.height() / 2), kBlue) << "no icon on item " << item;
    }
    list.setItem(1, {.item = 2, .image = fixtures::solidPng(16, 16, kGreen), .redraw = 0});
    list.redraw();
    png = picture();
    EXPECT_EQ(iconPixel(png, 1), kRed);
    EXPECT_EQ(iconPixel(png, 2), kGreen);
    list.setItem(1, {.item = 1, .image = blue, .redraw = 1});
    EXPECT_EQ(iconPixel(picture(), 1), kBlue) << "the row repainted alone";
}

TEST_F(GroupListPaintTest, TheDrawHookSeesEachPieceUnderItsContext) {
    ASSERT_GT(make({.width = 300, .height = 300}), 0);
    list.insertColumn(80, {}, 0);
    fill(1, 1);
    list.setItem(1, {.item = 0, .text = "头", .part = 2, .redraw = 0});
    list.setItem(1, {.item = 1, .text = "格", .part = 2, .redraw = 0});
    for (int part = 1; part <= 2; ++part) {
        for (int item = 0; item <= 1; ++item) list.addButton(part, 1, {.item = item, .text = "b", .redraw = 0});
    }
    using Context = std::tuple<std::string, std::intptr_t, std::intptr_t, std::intptr_t>;
    std::vector<Context> seen;
    const std::intptr_t hook = RegisterCallable(
            [&](const std::intptr_t* a, int) -> std::intptr_t {
                const std::string names = a[HOOK_CONTEXT_NAMES] != 0 ? reinterpret_cast<const char*>(a[HOOK_CONTEXT_NAMES]) : "";
                const Context c{names, a[HOOK_CONTEXT0], a[HOOK_CONTEXT0 + 1], a[HOOK_CONTEXT0 + 2]};
                if (!names.empty() && (seen.empty() || seen.back() != c)) seen.push_back(c);
                return 0;
            },
            17);
    list.setDrawHook(static_cast<DrawHook>(hook), 1);
    list.redraw();
    list.setDrawHook(0, 0);
    ReleaseCallable(hook);
    const Context expected[] = {
            {"分组索引", 1, 0, 0},
            {"分组索引|按钮索引", 1, 1, 0},
            {"分组索引|项目索引|按钮索引", 1, 1, 1},  // the header cell's button
            {"分组索引|项目索引", 1, 1, 0},
            {"分组索引|项目索引|按钮索引", 1, 1, 1},  // the item's own button
            {"分组索引|项目索引|子项目索引", 1, 1, 1},
    };
    for (const Context& c : expected) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), c), seen.end()) << std::get<0>(c);
    }
    EXPECT_TRUE(list.record()->drawContext.names.empty());
}

TEST_F(GroupListPaintTest, ARowRepaintShowsEveryPixelItsLookTouched) {
    ASSERT_GT(make(), 0);
    fill(2, 0);
    pump();
    const Rect r = list.group(1)->headerRect;
    // The outline of a selected header lies on its right edge, a pixel past its row.
    const auto shownEdge = [&] {
        pump();
        return headless::shownPicture(window)->at(kLeft + r.right, kTop + r.top + 10);
    };
    const std::uint32_t idle = shownEdge();
    list.selectItem(1);
    EXPECT_NE(shownEdge(), idle);
    list.selectItem(2);
    EXPECT_EQ(shownEdge(), idle);
}

// A list with a back colour paints over its last picture without clearing it first: a
// repaint leaves the buffer exactly as a paint into a cleared one, translucent back
// colour and all, whatever the buffer held; with a draw hook it is cleared as before.
TEST_F(GroupListPaintTest, ARepaintOverTheLastPictureEqualsAPaintIntoAClearedBuffer) {
    ASSERT_GT(make({.colour1 = 0x336699, .colour2 = 128}), 0);
    fill(2, 3);
    pump();
    Surface* buffer = GetDCSurface(rec(list.getIndex()).bufferDc);
    ASSERT_NE(buffer, nullptr);
    const std::vector<std::uint32_t> clean = buffer->pixels;
    ASSERT_EQ(clean[static_cast<std::size_t>(buffer->width) * (buffer->height - 10) + 100] >> 24, 128u);
    buffer->fill(0xFF102030);
    list.redraw();
    pump();
    ASSERT_EQ(GetDCSurface(rec(list.getIndex()).bufferDc), buffer);  // the same buffer, not cleared
    EXPECT_TRUE(buffer->pixels == clean);
    // A hook that takes every primitive draws nothing: the buffer is cleared for it.
    const std::intptr_t hook = RegisterCallable([](const std::intptr_t*, int) -> std::intptr_t { return 1; }, 17);
    list.setDrawHook(static_cast<DrawHook>(hook), 1);
    buffer->fill(0xFF102030);
    list.redraw();
    pump();
    list.setDrawHook(0, 0);
    ReleaseCallable(hook);
    buffer = GetDCSurface(rec(list.getIndex()).bufferDc);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->at(100, buffer->height - 10), 0u);
}

TEST_F(GroupListPaintTest, AHoverChangeRepaintsOnlyTheRowsItChanges) {
    ASSERT_GT(make({.height = 300}), 0);
    fill(2, 3);
    send(list, WM_MOUSEMOVE, 0, over(1, 1));
    pump();
    headless::takePresentedAreas(window);
    Surface* buffer = GetDCSurface(rec(list.getIndex()).bufferDc);
    ASSERT_NE(buffer, nullptr);
    constexpr std::uint32_t kMark = 0x01020304;
    buffer->fill(kMark);
    send(list, WM_MOUSEMOVE, 0, over(1, 3));
    pump();
    const Rect was = list.item(1, 1)->itemRect, now = list.item(1, 3)->itemRect, other = list.item(1, 2)->itemRect;
    EXPECT_NE(buffer->at(was.left + 20, was.top + 5), kMark);
    EXPECT_NE(buffer->at(now.left + 20, now.top + 5), kMark);
    EXPECT_EQ(buffer->at(other.left + 20, other.top + 5), kMark);
    EXPECT_EQ(buffer->at(list.group(2)->headerRect.left + 20, list.group(2)->headerRect.top + 5), kMark);
    // Only the two rows went to the screen.
    for (const Rect& r : headless::takePresentedAreas(window)) {
        const Rect local{r.left - kLeft, r.top - kTop, r.right - kLeft, r.bottom - kTop};
        const bool inOld = local.top >= was.top && local.bottom <= was.bottom;
        const bool inNew = local.top >= now.top && local.bottom <= now.bottom;
        EXPECT_TRUE(inOld || inNew) << local.top << ".." << local.bottom;
    }
    // Fading rows: the new hot row fades in under its key, inside the content area.
    list.animatedRowRepaint(1);
    send(list, WM_MOUSEMOVE, 0, over(2, 2));
    EXPECT_GT(list.findRunningAnimation((2 << 16) | 2), 0);
    EXPECT_GT(list.findRunningAnimation((1 << 16) | 3), 0);
    tick(600);
    EXPECT_EQ(list.findRunningAnimation((2 << 16) | 2), 0);
    EXPECT_NE(buffer->at(list.item(2, 2)->itemRect.left + 20, list.item(2, 2)->itemRect.top + 5), kMark);
}

// The frame's outlines are kept from the last paint and put back over the same size and
// back colour: after each change of the list's look (none, another size, colour or alpha,
// no back colour, a draw hook) its buffer is the one a list of that look draws anew.
TEST_F(GroupListPaintTest, AKeptFrameEqualsAFrameDrawnAnew) {
    struct Look {
        const char* name;
        int width, height;
        std::int32_t colour, alpha;
        bool hooked;
    };
    const Look looks[] = {
        {"first", 200, 100, 0x336699, 255, false},
        {"the same again", 200, 100, 0x336699, 255, false},
        {"another size", 240, 130, 0x336699, 255, false},
        {"another colour", 240, 130, 0x996633, 255, false},
        {"another alpha", 240, 130, 0x996633, 128, false},
        {"no back colour", 240, 130, -1, 255, false},
        {"no back colour again", 240, 130, -1, 255, false},
        {"a hook that takes every primitive", 240, 130, -1, 255, true},
        {"back colour again", 240, 130, 0x996633, 128, false},
    };
    ASSERT_GT(make({.width = 200, .height = 100, .colour1 = 0x336699, .colour2 = 255}), 0);
    fill(2, 2);
    // Takes every primitive over: nothing is drawn, the frame neither.
    const std::intptr_t hook = RegisterCallable([](const std::intptr_t*, int) -> std::intptr_t { return 1; }, 17);
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        list.setDrawHook(look.hooked ? static_cast<DrawHook>(hook) : 0, look.hooked ? 1 : 0);
        list.move({}, {}, look.width, look.height);
        list.setBackground(look.colour, look.alpha);
        list.redraw();
        pump();
        const Surface* kept = GetDCSurface(rec(list.getIndex()).bufferDc);
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->width, look.width);
        if (look.hooked) {
            EXPECT_TRUE(std::all_of(kept->pixels.begin(), kept->pixels.end(), [](std::uint32_t p) { return p == 0; }));
            continue;
        }
        // Made a pixel wider than the look, so that its paint at the look's size draws the frame.
        GroupListElement fresh;
        ASSERT_GT(fresh.create(window, {.left = kLeft, .top = kTop, .width = look.width + 1, .height = look.height,
                                        .colour1 = look.colour, .colour2 = look.alpha}),
                  0);
        fresh.move({}, {}, look.width, look.height);
        for (int g = 1; g <= 2; ++g) {
            fresh.insertGroup("G" + std::to_string(g), 1, {}, 0);
            for (int i = 1; i <= 2; ++i) {
                GroupItemArgs a;
                a.text = std::to_string(g) + "." + std::to_string(i);
                a.redraw = 0;
                fresh.insertItem(g, a);
            }
        }
        fresh.redraw();
        pump();
        const Surface* drawn = GetDCSurface(rec(fresh.getIndex()).bufferDc);
        ASSERT_TRUE(drawn);
        ASSERT_EQ(kept->pixels.size(), drawn->pixels.size());
        EXPECT_TRUE(std::equal(kept->pixels.begin(), kept->pixels.end(), drawn->pixels.begin()));
    }
    list.setDrawHook(0, 0);
    ReleaseCallable(hook);
}

// A page painted whole after one item of it was renamed: the window is given the renamed
// row only, and the window's picture, what the desktop shows and the composed layer are
// the host's whole composition made afresh, the translucent scroll bar over the list too.
TEST_F(GroupListPaintTest, APagePaintAfterARenameShowsTheRowAndEqualsAFreshComposition) {
    // A layered host, as the program's windows are: its presents show the rows that changed.
    DestroyWindow(window);
    HostCreateArgs layered;
    layered.width = 400, layered.height = 300;
    window = host.create(layered);
    pump();
    ASSERT_GT(make({.width = 300, .height = 200, .colour1 = 0xFFFFFF, .colour2 = 255}), 0);
    fill(3, 12);
    ASSERT_TRUE(list.scrollBar().isCreated() != 0 && list.scrollBar().visible() != 0);
    pump();
    ASSERT_EQ(rowsUnlikeAFreshComposition(window), 0);
    headless::takePresentedAreas(window);
    for (const char* name : {"a much longer name for the second item", "1.2"}) {
        SCOPED_TRACE(name);
        GroupItemChange change;
        change.item = 2;
        change.text = name;
        change.redraw = 0;
        ASSERT_EQ(list.setItem(1, change), 1);
        list.paint(9);
        pump();
        const Rect row = list.item(1, 2)->itemRect;
        const std::vector<Rect> areas = headless::takePresentedAreas(window);
        EXPECT_FALSE(areas.empty());
        for (const Rect& r : areas) {
            EXPECT_GE(r.top, kTop + row.top);
            EXPECT_LE(r.bottom, kTop + row.bottom);
        }
        EXPECT_EQ(rowsUnlikeAFreshComposition(window), 0);
    }
}

}  // namespace
}  // namespace sonivex::testing
