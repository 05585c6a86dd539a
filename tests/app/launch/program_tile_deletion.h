// A change on the board, made as a user makes it, for the tests that end the program with
// the change not yet written: the first tile of the local page deleted through its menu,
// seen done once the page shows it.
#pragma once

#include <string>
#include <vector>

#include "program_desktop.h"

namespace sonivex::launchtest {

// The first tile of the board inside the main window, on its local page, and the distance
// from one tile of a row to the next; the tile menu's items (the first deletes the sound)
// and their height. Far enough below the first row, the page is empty.
constexpr int kTileX = 140, kTileY = 88, kTilePitch = 139;
constexpr int kEmptyBelowTiles = 150;
constexpr int kLocalPage = 2;
constexpr int kSoundMenuItems = 7, kItemHeight = 30;

class ProgramBoardDesktop : public ProgramDesktop {
protected:
    // The first of the `tiles` tiles of a row deleted through its menu, chosen once the menu
    // is drawn (a user clicks what shows; under a compositor the menu's window is mapped a
    // moment before it is drawn), and the board showing the deletion: the last tile's place
    // empty. The menu is saved as screenshot `shot` when one is named.
    void deleteFirstTile(::Window main, const Box& at, int tiles, const std::string& shot = "") {
        const std::vector<unsigned long> before = pageArea(at);
        const ::Window menu = rightClickMenu(main, at.left + kTileX, at.top + kTileY, kSoundMenuItems * kItemHeight);
        ASSERT_TRUE(menu) << "no menu on the tile; " << desktopState();
        const Box menuAt = onScreen(menu);
        // Drawn once the page under its lower half, below the tiles, is no longer the page.
        const auto drawn = [&] {
            const std::vector<unsigned long> now = pageArea(at);
            std::size_t i = 0;
            for (int y = kPageTop; y < kPageBottom; y += 2)
                for (int x = kPageLeft; x < kPageRight; x += 2, ++i)
                    if (i < now.size() && i < before.size() && now[i] != before[i] && at.left + x >= menuAt.left &&
                        at.left + x < menuAt.right && at.top + y >= (menuAt.top + menuAt.bottom) / 2 &&
                        at.top + y < menuAt.bottom)
                        return true;
            return false;
        };
        ASSERT_TRUE(sxtest::waitFor(drawn, 10000)) << "the tile's menu was never drawn; " << desktopState();
        if (!shot.empty()) sxtest::saveScreenshot(dpy_, shot);
        const int itemTop = menuAt.top + (menuAt.height() - kSoundMenuItems * kItemHeight) / 2;
        clickAt((menuAt.left + menuAt.right) / 2, itemTop + kItemHeight / 2);
        const int lastX = at.left + kTileX + (tiles - 1) * kTilePitch, rowY = at.top + kTileY;
        ASSERT_TRUE(sxtest::waitFor([&] {
            return !viewable(menu) &&
                   x11test::pixelAt(dpy_, lastX, rowY) == x11test::pixelAt(dpy_, lastX, rowY + kEmptyBelowTiles);
        }, 10000)) << "the board never showed the deletion; " << desktopState();
    }
};

}  // namespace sonivex::launchtest
