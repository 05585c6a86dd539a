// The scene the page tests stand on: the headless desktop with the library and the
// program's global objects, the main window at (50, 50), 650 x 520, holding what the
// pages are built into (the left strip, the top bar, the page area with six pages and the
// page backgrounds, the online status strip), and then the online and local pages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/screens/AppLook.h"
#include "app/screens/MainWindow.h"
#include "platform/backend/headless/Headless.h"
#include "platform/gdiplus/image_internal.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostDesktop.h"

namespace sonivex::testing {

// One row of a page's element table: where an element stands, and whether it shows.
struct Placed {
    const char* name;
    const ElementBase& element;
    const ElementBase* parent;  // nullptr: the window itself
    platform::Rect rect;        // left, top, right, bottom in the parent
    int visible;
    std::optional<std::string> caption;
};

inline void expectPlaced(const Placed& row) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.element.isCreated());
    EXPECT_EQ(row.element.getParentIndex(), row.parent ? row.parent->getIndex() : 0);
    EXPECT_EQ(row.element.getLocalRect(), row.rect);
    EXPECT_EQ(row.element.getVisibleFlag(), row.visible);
    if (row.caption) {
        EXPECT_EQ(row.element.getCaptionText(), *row.caption);
    }
}

class PagesScene : public HostDesktop {
protected:
    static constexpr int kPageLeft = 70, kPageTop = 64;

    void SetUp() override {
        HostDesktop::SetUp();
        initUiLibrary();
        initGlobals();
        appLook() = AppLook{};
        AppGlobals& g = globals();
        HostCreateArgs frame;
        frame.x = 50, frame.y = 50, frame.width = 650, frame.height = 520;
        frame.layered = 0;
        frame.backgroundColor = 0xFFFFFF;
        window = g.mainFrame.create(frame);
        ASSERT_TRUE(window);
        buildParents();
        buildOnlinePage();
        buildLocalPage();
        pump();
    }
    void TearDown() override {
        freeGlobals();
        HostDesktop::TearDown();
        freeUiLibrary();
    }

    // Shows navigation page n as the program does: its tab page and its bottom strip.
    void showPage(int page) {
        AppGlobals& g = globals();
        g.pageTabs[0].currentPage(page);
        g.mainPictures[4].visible(page == 2 ? 1 : 0);
        g.mainPictures[12].visible(page == 3 ? 1 : 0);
        pump();
    }

    // The window's picture as the desktop shows it, in window coordinates.
    std::uint32_t shownPixel(int x, int y) {
        pump();
        const platform::Surface* shown = platform::headless::shownPicture(window);
        return shown ? shown->at(x, y) & 0xFFFFFF : 0;
    }
    // The window's picture as a PNG in the test program's artifacts/ folder.
    void saveShot(const std::string& name) {
        pump();
        const platform::Surface* shown = platform::headless::shownPicture(window);
        ASSERT_NE(shown, nullptr);
        std::vector<std::uint8_t> png;
        platform::image_detail::encodePng(*shown, png);
        const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "artifacts";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                             static_cast<std::streamsize>(png.size()));
    }
    // PNG bytes of a plain picture of one colour (0xRRGGBB).
    static std::string plainPicture(int width, int height, std::uint32_t rgb) {
        platform::Surface surface(width, height);
        for (auto& pixel : surface.pixels) pixel = 0xFF000000u | rgb;
        std::vector<std::uint8_t> png;
        platform::image_detail::encodePng(surface, png);
        return {png.begin(), png.end()};
    }

    platform::Hwnd window;

private:
    static void picture(PictureElement& element, int parent, platform::Rect r, std::int32_t colour, int alpha) {
        PictureCreateArgs args;
        args.parentIndex = parent;
        args.left = r.left, args.top = r.top, args.width = r.width(), args.height = r.height();
        args.backColor = colour;
        args.backAlpha = alpha;
        element.create(globals().mainFrame.getHwnd(), args);
    }
    // What the frame and the home page build before the pages, at their places.
    void buildParents() {
        AppGlobals& g = globals();
        picture(g.mainPictures[1], 0, {0, 0, 70, 520}, 0x302823, 255);
        picture(g.mainPictures[2], 0, {70, 0, 650, 64}, 0xFFFFFF, 255);
        TabControlCreateArgs tabs;
        tabs.host = window;
        tabs.parentIndex = 0;
        tabs.left = kPageLeft, tabs.top = kPageTop, tabs.width = 580, tabs.height = 417;
        tabs.tabWidth = 0, tabs.tabHeight = 0;
        const int area = g.pageTabs[0].create(tabs);
        g.pageTabs[0].setPage(1, "");
        for (int page = 2; page <= 6; ++page) g.pageTabs[0].addPage({});
        const platform::Rect background{0, 0, 580, 419};
        picture(g.mainPictures[3], area, background, 0xFFFFFF, 245);
        picture(g.mainPictures[5], area, background, 0xFFFFFF, 245);
        picture(g.mainPictures[6], area, background, 0xFFFFFF, 245);
        g.pageTabs[0].bindWindow(1, g.mainPictures[3].getIndex());
        g.pageTabs[0].bindWindow(2, g.mainPictures[5].getIndex());
        g.pageTabs[0].bindWindow(3, g.mainPictures[6].getIndex());
        picture(g.mainPictures[12], 0, {70, 480, 650, 520}, 0xFFFFFF, 255);
        g.mainPictures[12].visible(0);
    }
};

}  // namespace sonivex::testing
