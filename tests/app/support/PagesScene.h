// The scene the page tests stand on: the headless desktop with the pages built into the
// main window (pages_parents.h), the window's picture read back and saved as a PNG.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/main/Navigation.h"
#include "PagesParents.h"
#include "platform/backend/headless/Headless.h"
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
    void SetUp() override {
        HostDesktop::SetUp();
        window = buildPagesWindow();
        ASSERT_TRUE(window);
        // Past the window's fade-in.
        for (int ms = 0; ms < 1000; ms += 20) {
            clock_->advance(20);
            pump();
        }
    }
    void TearDown() override {
        freePagesWindow();
        HostDesktop::TearDown();
        freeUiLibrary();
    }

    // Shows navigation page n as the navigation buttons do: its tab page and its footer band.
    void showPage(int page) {
        showNavigationPage(page);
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

    platform::Hwnd window;
};

}  // namespace sonivex::testing
