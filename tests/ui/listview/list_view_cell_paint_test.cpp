// Cell buttons and progress cells on the screen: a button's face in each state, the grey
// icon of a disabled face, the badge, docked buttons beside their measured texts, the
// progress fill computed in floating point, its caption, and a position change that
// draws and presents its one cell. Pixels come from snapshots (straight ARGB).
#include <gtest/gtest.h>

#include "ui/core/png_pixels.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/draw/draw_test_support.h"
#include "ui/listview/list_view_cells_scene.h"

namespace sonivex::testing {
namespace {

using platform::Rect;

// Snapshot pixels are compared with these for exact equality, alpha byte included, so a blended or
// half-transparent pixel does not match.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kGrey = 0xFF808080u;

class ListViewCellPaintTest : public ListViewCellsScene {
protected:
    // Each call takes a fresh snapshot. Some tests change a button's record and call this with no
    // redraw in between, so they count on the snapshot showing the record as it now stands.
    PngPixels shot() { return decodePng(list.snapshot(nullptr, {}, {}, 1)); }
    static std::pair<int, int> middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // A 20 x 20 face of four solid state images in row 1's cell of `column`.
    ListViewCellButton& addStateButton(int column) {
        CellButtonArgs b = quiet();
        b.width = b.height = 20;
        b.kind = 2;
        b.normalImage = fixtures::solidPng(20, 20, kRed);
        b.hotImage = fixtures::solidPng(20, 20, kGreen);
        b.pressedImage = fixtures::solidPng(20, 20, kBlue);
        b.disabledImage = fixtures::solidPng(20, 20, kGrey);
        // The row comes before the column here, while getCellButtonRect, setCellButtonDisabled and
        // deleteCellButton take the column first. The result is the button's number counted from
        // 1, hence n - 1 as the index below.
        const int n = list.addCellButton(1, column, b);
        ListViewItem& row = *list.itemRecord(1);
        // Column 1 keeps its buttons in the row record itself, and cells[] begins with column 2,
        // so column 2 is cells[0].
        auto& buttons = column == 1 ? row.buttons : row.cells[static_cast<std::size_t>(column - 2)].buttons;
        return buttons.edit().at(static_cast<std::size_t>(n - 1));
    }
};

// One case of the face test: the flags written into a button's record and the colour expected at
// the middle of the face in each of the two columns.
struct FaceState {
    const char* name;
    int hot, pressed, badgePressed, disabled, hidden;
    std::uint32_t cellColour;   // a button of column 2
    std::uint32_t firstColour;  // a button of column 1, which a pressed badge presses too
};

class ListViewButtonFaces : public ListViewCellPaintTest, public ::testing::WithParamInterface<FaceState> {};

// The flags go straight into the records, without mouse input, so the choice of image is tested
// apart from hit testing. Both columns get the same flags in one table, which shows where their
// rules differ.
TEST_P(ListViewButtonFaces, ShowTheImageOfTheirState) {
    const FaceState& s = GetParam();
    makeTable();
    for (int column : {1, 2}) {
        ListViewCellButton& b = addStateButton(column);
        b.hot = s.hot;
        b.pressed = s.pressed;
        b.badgePressed = s.badgePressed;
        b.disabled = s.disabled;
        b.hidden = s.hidden;
    }
    // The button rectangles are read after this redraw because it lays the buttons out.
    list.redraw();
    const PngPixels png = shot();
    const auto [cx, cy] = middle(list.getCellButtonRect(2, 1, 1));
    EXPECT_EQ(png.at(cx, cy), s.cellColour) << "column 2";
    const auto [fx, fy] = middle(list.getCellButtonRect(1, 1, 1));
    EXPECT_EQ(png.at(fx, fy), s.firstColour) << "column 1";
}

// The cases with several flags set fix the precedence: pressed wins over hot, disabled over both,
// and hidden leaves the white background even when hot. The names become part of the test names,
// so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, ListViewButtonFaces,
                         ::testing::Values(FaceState{"normal", 0, 0, 0, 0, 0, kRed, kRed},
                                           FaceState{"hot", 1, 0, 0, 0, 0, kGreen, kGreen},
                                           FaceState{"pressed_over_hot", 1, 1, 0, 0, 0, kBlue, kBlue},
                                           FaceState{"badge_pressed", 0, 0, 1, 0, 0, kRed, kBlue},
                                           FaceState{"disabled_over_all", 1, 1, 0, 1, 0, kGrey, kGrey},
                                           FaceState{"hidden", 1, 0, 0, 0, 1, kWhite, kWhite}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewCellPaintTest, ADisabledFaceShowsTheGreyCopyOfItsIcon) {
    makeTable();
    CellButtonArgs b = quiet();
    b.width = b.height = 20;
    b.icon = fixtures::solidPng(10, 10, kRed);
    ASSERT_EQ(list.addCellButton(1, 2, b), 1);
    list.redraw();
    // Counts the pixels within the button's rectangle that are pure red, or that have the disabled
    // copy's grey, in a snapshot taken at the time of the call.
    auto count = [&](bool grey) {
        const PngPixels png = shot();
        const Rect r = list.getCellButtonRect(2, 1, 1);
        int found = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = png.at(x, y);
                const int red = static_cast<int>((p >> 16) & 0xFF), green = static_cast<int>((p >> 8) & 0xFF);
                // A grey pixel has equal red and green values from 56 to 60. The white background
                // has equal values too, but at 255 it is not counted. Blue is not looked at.
                found += grey ? (red == green && std::abs(red - 58) <= 2) : p == kRed;
            }
        }
        return found;
    };
    // The icon has 10 x 10 = 100 pixels, so more than half of them must have the exact colour,
    // which leaves room for blended edges.
    EXPECT_GT(count(false), 50);
    EXPECT_EQ(count(true), 0);
    ASSERT_EQ(list.setCellButtonDisabled(2, 1, 1, 1), 1);
    EXPECT_EQ(count(false), 0);
    EXPECT_GT(count(true), 50);
}

TEST_F(ListViewCellPaintTest, ABadgeShowsWhileItsButtonIsHotUnlessAlwaysShown) {
    makeTable();
    for (int alwaysShown : {0, 1}) {
        SCOPED_TRACE(alwaysShown);
        // Takes away the button of the previous pass, so that the new one is number 1 again, as
        // the assertion below and the index 0 further down require.
        list.deleteCellButton(2, 1, {}, 0);
        CellButtonArgs b = quiet();
        b.width = b.height = 24;
        b.badge = CellButtonBadge{};
        b.badge->normalImage = fixtures::solidPng(6, 6, kGreen);
        b.badge->alwaysShown = alwaysShown;
        ASSERT_EQ(list.addCellButton(1, 2, b), 1);
        list.redraw();
        // The point is taken once, while the button is idle. The hot check below uses it again, so
        // the badge must have its place even while it is not drawn.
        const auto [x, y] = middle(list.cell(1, 2)->buttons[0].badgeRect);
        EXPECT_EQ(shot().at(x, y) == kGreen, alwaysShown == 1) << "idle";
        list.itemRecord(1)->cells[0].buttons.edit()[0].hot = 1;
        EXPECT_EQ(shot().at(x, y), kGreen) << "hot";
    }
}

TEST_F(ListViewCellPaintTest, DockedButtonsSitBesideTheMeasuredTexts) {
    makeTable();
    CellChange texts;
    texts.column = 2;
    texts.text = "Abc";
    texts.secondText = "second";
    texts.redraw = 0;
    list.setCell(1, texts);
    // The three buttons are stored in this order: index 0 sits before the text, 1 after the text
    // and 2 after the second text.
    for (int placement : {3, 4, 6}) {
        CellButtonArgs b = quiet();
        b.width = b.height = 10;
        b.placement = placement;
        const int n = list.addCellButton(1, 2, b);
        ASSERT_EQ(list.setCellButtonLayout(2, 1, n, placement), 1);
    }
    list.redraw();
    const ListViewCell& cell = *list.cell(1, 2);
    // Position and width are cut to whole pixels separately and then added. A text at 10.6 with a
    // width of 20.7 ends at 10 + 20 = 30, whereas cutting the sum 31.3 would give 31.
    const auto edge = [](float v) { return static_cast<int>(v); };
    const Rect before = cell.buttonRects[0], after = cell.buttonRects[1], afterSub = cell.buttonRects[2];
    EXPECT_EQ(before.right, edge(cell.textRect.x));
    EXPECT_EQ(after.left, edge(cell.textRect.x) + edge(cell.textRect.w));
    EXPECT_EQ(afterSub.left, edge(cell.subTextRect.x) + edge(cell.subTextRect.w));
    // Centred on the text, one pixel high (two on the second text).
    const double textMiddle = edge(cell.textRect.y) + edge(cell.textRect.h) / 2.0;
    EXPECT_NEAR((after.top + after.bottom) / 2.0, textMiddle - 1, 1.0);
    const double subMiddle = edge(cell.subTextRect.y) + edge(cell.subTextRect.h) / 2.0;
    EXPECT_NEAR((afterSub.top + afterSub.bottom) / 2.0, subMiddle - 2, 1.0);
    // The docked widths make room before the texts.
    EXPECT_EQ(list.dockedButton3Width(1, 1), 10);
    // No button here was given placement 5, so nothing is reserved for it.
    EXPECT_EQ(list.dockedButton5Width(1, 1), 0);
}

// A column narrowed to nothing keeps its cells' texts and icons as data only: the row looks
// the same with them and without them.
TEST_F(ListViewCellPaintTest, AZeroWideColumnShowsNoneOfItsCell) {
    makeTable();
    ASSERT_EQ(list.setColumnWidth(2, 0), 1);
    list.redraw();
    // The reference picture is taken after the narrowing and before the cell is filled, so the
    // cell's content is the one thing that can make the two pictures differ.
    const PngPixels empty = shot();
    CellChange hidden;
    hidden.column = 2;
    hidden.text = "WWWWWWWWWWWWWWWWWWWW";
    hidden.icon = fixtures::solidPng(16, 16, kRed);
    list.setCell(1, hidden);
    list.redraw();
    const PngPixels filled = shot();
    // The loops below read both pictures by the size of the first, so the sizes must agree before
    // any pixel is compared.
    ASSERT_EQ(filled.width, empty.width);
    ASSERT_EQ(filled.height, empty.height);
    int differing = 0;
    for (int y = 0; y < empty.height; ++y)
        for (int x = 0; x < empty.width; ++x) differing += filled.at(x, y) != empty.at(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(list.getCellText(1, 2), hidden.text);
}

// A cell with an icon and a text draws the text after the icon, never over it.
TEST_F(ListViewCellPaintTest, ACellsTextStartsAfterItsIcon) {
    makeTable();
    CellChange change;
    change.column = 2;
    change.text = "WWWW";
    change.icon = fixtures::solidPng(16, 16, kRed);
    list.setCell(1, change);
    list.redraw();
    const PngPixels png = shot();
    const ListViewCell* cell = list.cell(1, 2);
    ASSERT_NE(cell, nullptr);
    // The icon starts 2 pixels inside the cell and is 16 wide. In a cell starting at 101 it covers
    // 103 to 118 and ends at 119; the loop below then checks 104 to 117, leaving out one pixel at
    // each side.
    const int iconRight = static_cast<int>(cell->rect.x) + 2 + 16;
    EXPECT_GE(cell->textRect.x, iconRight) << "the text box begins where the icon ends";
    const int y = static_cast<int>(cell->rect.y + cell->rect.h / 2);
    for (int x = static_cast<int>(cell->rect.x) + 3; x < iconRight - 1; ++x)
        EXPECT_EQ(png.at(x, y), kRed) << "the icon is not drawn over at x " << x;
}

TEST_F(ListViewCellPaintTest, TheProgressFillIsComputedInFloatingPoint) {
    makeTable();
    struct Case {
        const char* name;
        int maximum, position, fill;  // fill: -1 none
    };
    // 45 of 100 over 90 pixels: 41 pixels, not 45 as an integer division of the
    // maximum by the width would give.
    for (const Case c : {Case{"45 of 100", 100, 45, 41}, Case{"half", 100, 50, 45}, Case{"maximum 0", 0, 50, -1},
                         Case{"nothing yet", 100, 0, -1}}) {
        SCOPED_TRACE(c.name);
        // Clears the progress cell of the previous case, so each case starts from a new style.
        list.removeProgressCell(1, 1, 0);
        ProgressStyleArgs style;
        style.width = 90;
        style.maximum = c.maximum;
        style.position = c.position;
        style.barAlignX = 1;
        style.squareBar = 1;
        ASSERT_EQ(list.setProgressCellStyle(1, 1, style), 1);
        // The low byte of this colour is red, so 0x0000FF comes out as kRed in the snapshot.
        list.setProgressColours(1, 1, {.barColour = 0x0000FF, .barAlpha = 255, .repaint = 0});
        const Rect bar = list.item(1)->progress.barRect;
        ASSERT_EQ(bar.width(), 90);
        const PngPixels png = shot();
        const int y = (bar.top + bar.bottom) / 2;
        // With a maximum of 0 or a position of 0 there is no fill at all, so even the pixel next
        // to the bar's left edge must not be red.
        if (c.fill < 0) {
            EXPECT_NE(png.at(bar.left + 1, y), kRed);
            continue;
        }
        // The two probes allow for rounding. For 45 of 100 the exact width is 40.5: pixel 39 must
        // be red and pixel 43 must not, so fills of 40 to 43 pass and the wrong 45 fails.
        EXPECT_EQ(png.at(bar.left + c.fill - 2, y), kRed);
        EXPECT_NE(png.at(bar.left + c.fill + 2, y), kRed);
    }
}

TEST_F(ListViewCellPaintTest, AProgressCaptionIsThePercentCentredInTheBar) {
    makeTable();
    ProgressStyleArgs style;
    style.position = 50;
    style.showText = 1;
    ASSERT_EQ(list.setProgressCellStyle(1, 3, style), 1);
    RecordingHook hook;
    std::vector<std::pair<std::string, platform::RectF>> strings;
    // For a string operation slot 5 holds the address of the text and slot 4 that of its box, so
    // the opcode is checked before the casts. Both values are copied during the call, and the
    // checks after the redraw need no address from it.
    hook.inspect = [&](const DrawHookArgs& args) {
        if (static_cast<DrawOp>(args[HOOK_OPCODE]) == DrawOp::DRAW_OP_STRING) {
            strings.emplace_back(*reinterpret_cast<const std::string*>(args[5]),
                                 *reinterpret_cast<const platform::RectF*>(args[4]));
        }
    };
    list.setDrawHook(hook.routine(), 1);
    list.redraw();
    // The hook refers to locals of this test while the list belongs to the fixture, so it is taken
    // off before they go out of scope.
    list.setDrawHook(0, 0);
    const Rect bar = list.cell(1, 3)->progress.barRect;
    EXPECT_EQ(bar.width(), 60 - 6);
    EXPECT_EQ(bar.height(), 15);
    const auto found = std::find_if(strings.begin(), strings.end(), [](const auto& s) { return s.first == "50%"; });
    ASSERT_NE(found, strings.end());
    // The box given to the text must be the whole bar. Exact comparison works because the bar's
    // edges are whole numbers, which a float holds without loss.
    EXPECT_EQ(found->second, (platform::RectF{float(bar.left), float(bar.top), float(bar.width()), float(bar.height())}));
}

TEST_F(ListViewCellPaintTest, APositionChangeDrawsAndPresentsItsCellAlone) {
    makeTable();
    ProgressStyleArgs style;
    style.squareBar = 1;
    ASSERT_EQ(list.setProgressCellStyle(2, 2, style), 1);
    list.redraw();
    // Called for its effect, with the result dropped: the areas presented by the set-up must be
    // gone, since exactly one is expected after the position change.
    presentedRows();
    const int index = list.getIndex();
    const Rect cell = list.cellRectangle(2, 2);
    const Rect bar = list.cell(2, 2)->progress.barRect;
    const std::uint32_t firstColumn = bufferPixel(index, 50, cell.top + 5);
    EXPECT_EQ(list.setProgressPosition(2, 2, 80), 1);
    pump();
    const std::vector<Rect> shown = platform::headless::takePresentedAreas(window);
    ASSERT_EQ(shown.size(), 1u);
    // Presented areas are in host coordinates and the cell's rectangles are relative to the list,
    // hence kLeft. The area must cover the bar's width and stay between the cell's left and right
    // edges.
    EXPECT_LE(shown[0].left, kLeft + bar.left);
    EXPECT_GE(shown[0].right, kLeft + bar.right);
    EXPECT_GE(shown[0].left, kLeft + cell.left) << "nothing left of the cell";
    EXPECT_LE(shown[0].right, kLeft + cell.right) << "nothing right of the cell";
    // At 80 percent the left probe lies in the fill and the right one beyond it. In a bar 90 wide
    // the fill ends at 72, and the right probe is at 86.
    EXPECT_NE(bufferPixel(index, bar.left + 10, (bar.top + bar.bottom) / 2),
              bufferPixel(index, bar.right - 4, (bar.top + bar.bottom) / 2));
    EXPECT_EQ(bufferPixel(index, 50, cell.top + 5), firstColumn);
}

TEST_F(ListViewCellPaintTest, CellRectanglesAreWholePixels) {
    makeTable();
    struct Case {
        const char* name;
        int item, column;
        Rect rect;
    };
    // Neighbouring cells share their edges: row 1 runs from 21 to 47 and row 2 from 47 to 73, each
    // 26 high, and column 2 starts at 101 where column 1 ends. Rows and columns count from 1, and
    // a number out of range gives an empty rectangle.
    for (const Case c : {Case{"first column", 1, 1, {1, 21, 101, 47}}, Case{"second column", 2, 2, {101, 47, 201, 73}},
                         Case{"row 0", 0, 1, {}}, Case{"column beyond", 1, 4, {}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.cellRectangle(c.item, c.column), c.rect);
    }
}

}  // namespace
}  // namespace sonivex::testing
