// Details of the pages as the screen shows them, on the whole main window under openbox:
// the about page's links on the lines of their labels, a long name on a sound tile, and a
// red skin on the local page. The screenshots are kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/frame/AppLook.h"
#include "app/board/LocalPage.h"
#include "app/main/SkinColour.h"
#include "app/main/Navigation.h"
#include "app/support/MainWindowOpenboxScene.h"
#include "platform/trace.h"
#include "platform/win/win.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

struct InkRows {
    int first = -1, last = -1;  // client rows; -1 when the area holds no ink
    friend bool operator==(const InkRows&, const InkRows&) = default;
};

class ScreenDetailsOpenbox : public testing::MainWindowOpenboxScene {
protected:
    // The rows of an area that hold a pixel unlike its top-left one (the ground).
    InkRows inkRows(const Rect& area) {
        const std::vector<std::uint32_t> pixels = shownArea(area);
        InkRows rows;
        if (pixels.empty()) return rows;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                if (pixels[static_cast<std::size_t>(y * area.width() + x)] != pixels.front()) {
                    if (rows.first < 0) rows.first = area.top + y;
                    rows.last = area.top + y;
                }
        return rows;
    }
};

// The same text in a caption label and in the link beside it stands on one line.
TEST_F(ScreenDetailsOpenbox, TheAboutPageLinksStandOnTheLinesOfTheirLabels) {
    trace::Scope recorded;  // a stray click opens nothing
    AppGlobals& g = globals();
    const Rect nav = g.navButtons[4].getHostRect();
    clickAt(onMain((nav.left + nav.right) / 2, (nav.top + nav.bottom) / 2));
    ScrollPanelElement& panel = g.settingsPanels[1];
    ASSERT_TRUE(pumpUntil([&] { return panel.visible() != 0; }));
    panel.verticalPosition(panel.verticalMaximum());
    const struct {
        const char* name;
        LabelElement* label;
        LinkLabelElement* link;
    } rows[] = {
        {"site", &g.mainLabels[24], &g.linkLabels[2]},
        {"contact", &g.mainLabels[25], &g.linkLabels[4]},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The link's font, so that the same text must give the same rows.
        const FontSpec font = row.link->getFont();
        row.label->setFont({.face = font.face, .size = font.size, .style = font.style});
        row.label->caption("软件官网", 1);
        row.link->caption("软件官网");
        row.link->redraw();
        const Rect label = row.label->getHostRect(), link = row.link->getHostRect();
        const Rect labelText{label.left, label.top, link.left, label.bottom};
        const Rect linkText{link.left, link.top, link.left + 70, std::max(label.bottom, link.bottom)};
        InkRows inLabel, inLink;
        const bool same = pumpUntil([&] {
            inLabel = inkRows(labelText);
            inLink = inkRows(linkText);
            return inLabel.first >= 0 && inLabel == inLink;
        }, 2000);
        EXPECT_TRUE(same) << "label rows " << inLabel.first << "-" << inLabel.last << ", link rows " << inLink.first
                          << "-" << inLink.last;
    }
    screenshot("about_links_openbox");
}

// A renamed sound keeps its whole name as the tile's text until the board is filled again:
// a long one ends in "…" inside the tile's text area, right of the play icon and left of
// the hotkey mark's place.
TEST_F(ScreenDetailsOpenbox, ALongNameStaysInTheTilesTextArea) {
    AppGlobals& g = globals();
    const Rect nav = g.navButtons[1].getHostRect();
    clickAt(onMain((nav.left + nav.right) / 2, (nav.top + nav.bottom) / 2));
    ListViewElement& board = g.soundLists[0];
    ASSERT_TRUE(pumpUntil([&] { return board.visible() != 0 && board.getItemCount() >= 2; }));
    CellChange name;
    name.text = "开场Intro掌声开场Intro掌声";
    board.setCell(1, name);
    const Rect list = board.getHostRect();
    const RectF tile = board.getItemRect(1);
    const Rect cell{list.left + static_cast<int>(tile.x), list.top + static_cast<int>(tile.y),
                    list.left + static_cast<int>(tile.x) + 123, list.top + static_cast<int>(tile.y) + 38};
    // The text (0x515151) is the only dark ink of a tile: the frame is light and the icon a
    // lighter grey.
    const auto darkColumns = [&] {
        const std::vector<std::uint32_t> pixels = shownArea(cell);
        std::vector<int> columns;
        for (int x = 0; !pixels.empty() && x < cell.width(); ++x)
            for (int y = 0; y < cell.height(); ++y) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * cell.width() + x)];
                if (std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) < 0x60) {
                    columns.push_back(x);
                    break;
                }
            }
        return columns;
    };
    std::vector<int> columns;
    pumpUntil([&] {
        columns = darkColumns();
        return !columns.empty() && columns.back() > 60;
    }, 2000);
    screenshot("tile_long_name_openbox");
    ASSERT_FALSE(columns.empty()) << "the name shows";
    EXPECT_GE(columns.front(), kTileTextLeft) << "the text keeps clear of the play icon";
    EXPECT_LT(columns.back(), kTileTextRight) << "the text ends before the hotkey mark's place";
}

bool isBlue(std::uint32_t p) {
    const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
    return b >= 0xA0 && b - r >= 0x30 && b - g >= 0x30;
}
bool isRed(std::uint32_t p) {
    const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
    return r >= 0xB0 && r - g >= 0x30 && r - b >= 0x30;
}

// A red skin (#D03020) chosen while a sound's progress shows: the pieces the skin colour
// tints (the play progress, the slider's filled track, the lists' highlights) turn red, and
// no piece of the page is left in the default blue.
TEST_F(ScreenDetailsOpenbox, ARedSkinLeavesNoBluePieceOnTheLocalPage) {
    AppGlobals& g = globals();
    const Rect nav = g.navButtons[1].getHostRect();
    clickAt(onMain((nav.left + nav.right) / 2, (nav.top + nav.bottom) / 2));
    ASSERT_TRUE(pumpUntil([&] { return g.soundLists[0].visible() != 0 && g.soundLists[0].getItemCount() >= 2; }));
    showCategoryList(true);
    ProgressBarElement& progress = g.playProgressBar;
    progress.setMaximum(100);
    progress.setPosition(60);
    const Rect bar = progress.getHostRect();
    const Point fill{bar.left + 20, (bar.top + bar.bottom) / 2};
    const bool blueAtFirst = pumpUntil([&] { return isBlue(shownAt(fill.x, fill.y)); });
    screenshot("default_skin_local_page_openbox");
    ASSERT_TRUE(blueAtFirst) << std::hex << shownAt(fill.x, fill.y) << " the default skin's progress";

    appLook().skinColour = ColorRef(0x2030D0);
    applySkinColour();
    // The hovered tile: its hover picture shows under the pointer.
    const Rect list = g.soundLists[0].getHostRect();
    const RectF tile = g.soundLists[0].getItemRect(2);
    pointerTo(onMain(list.left + static_cast<int>(tile.x) + 60, list.top + static_cast<int>(tile.y) + 20));
    const Rect slider = g.volumeSlider.getHostRect();
    const Rect page{70, 64, 650, 520};
    std::vector<std::uint32_t> shown;
    std::size_t blue = 0;
    const bool red = pumpUntil([&] {
        shown = shownArea(page);
        blue = static_cast<std::size_t>(std::count_if(shown.begin(), shown.end(), isBlue));
        return isRed(shownAt(fill.x, fill.y)) && isRed(shownAt(slider.left + 20, (slider.top + slider.bottom) / 2)) &&
               blue == 0;
    }, 3000);
    screenshot("red_skin_local_page_openbox");
    EXPECT_TRUE(red);
    EXPECT_TRUE(isRed(shownAt(fill.x, fill.y))) << std::hex << shownAt(fill.x, fill.y) << " the play progress";
    EXPECT_TRUE(isRed(shownAt(slider.left + 20, (slider.top + slider.bottom) / 2)))
        << std::hex << shownAt(slider.left + 20, (slider.top + slider.bottom) / 2) << " the slider's filled track";
    EXPECT_EQ(blue, 0u) << "blue pixels left on the page";
}

}  // namespace
}  // namespace sonivex
