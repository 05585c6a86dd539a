// A tab control on a host of the program's own X11 back end, under an Xvfb the test starts
// itself: three pages with elements bound to each, switched by XTest clicks on the strip.
// Each page's element must be the one on the screen and a tab under the pointer turns hot;
// the screenshots are kept as PNGs in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"
#include "ui/containers/TabControl.h"
#include "ui/controls/LabelElement.h"
#include "ui/controls/ShapeElement.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostX11Scene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

// The content rectangle every page fills with a colour of its own (host coordinates).
constexpr Rect kContent{40, 80, 240, 180};

class TabControlX11 : public testing::HostX11Scene {
protected:
    TabControlX11() : HostX11Scene(440, 320) {}

    void click(Point hostPoint) { clickAt(hostPoint.x, hostPoint.y); }
    // The middle of a page's tab, host coordinates.
    Point tabPoint(int page) const {
        const Rect t = tabs.getTabRect(page);
        const Rect self = tabs.getHostRect();
        return {self.left + (t.left + t.right) / 2, self.top + (t.top + t.bottom) / 2};
    }
    // The screen colour in the middle of the content rectangle.
    std::uint32_t contentColour() {
        const std::vector<std::uint32_t> px =
            screenPixels(kScreenLeft + (kContent.left + kContent.right) / 2, kScreenTop + (kContent.top + kContent.bottom) / 2, 1, 1);
        return px.empty() ? 0 : px[0];
    }
    TabControlElement tabs;
};

TEST_F(TabControlX11, PagesAreSwitchedByClicksOnTheStripWithTheirElements) {
    ASSERT_TRUE(window);
    TabControlCreateArgs a;
    a.host = window;
    a.left = 10, a.top = 10, a.width = 420, a.height = 300;
    a.tabWidth = 90;
    a.selectedColour = ColorRef(0xD08030), a.selectedAlpha = 200;
    a.hotColour = ColorRef(0x30C0F0), a.hotAlpha = 160;
    a.closeButtons = 1;
    ASSERT_GT(tabs.create(a), 0);
    tabs.setPage(1, std::string("声音"));
    for (const char* title : {"设置", "关于"}) {
        TabPageArgs page;
        page.title = title;
        tabs.addPage(page);
    }
    // Each page: a coloured panel and a caption, elements of the host beside the control.
    const std::array<std::int32_t, 3> fills = {0x3050E0, 0x30B040, 0xC04090};  // COLORREF
    const std::array<const char*, 3> captions = {"声音列表", "播放设置", "关于本程序"};
    std::array<ShapeElement, 3> panels;
    std::array<LabelElement, 3> labels;
    for (int i = 0; i < 3; ++i) {
        ShapeCreateArgs s;
        s.host = window;
        s.left = kContent.left, s.top = kContent.top, s.width = kContent.width(), s.height = kContent.height();
        s.shapeKind = SHAPE_RECTANGLE;
        s.fillColor = fills[static_cast<std::size_t>(i)], s.fillAlpha = 255;
        const int panel = panels[static_cast<std::size_t>(i)].create(s);
        ASSERT_GT(panel, 0);
        LabelCreateArgs l;
        l.left = kContent.left, l.top = kContent.bottom + 10, l.width = 200, l.height = 24;
        l.caption = captions[static_cast<std::size_t>(i)];
        const int label = labels[static_cast<std::size_t>(i)].create(window, l);
        ASSERT_GT(label, 0);
        ASSERT_EQ(tabs.bindWindow(i + 1, panel), 1);
        ASSERT_EQ(tabs.bindWindow(i + 1, label), 1);
    }
    tabs.redraw();
    host.redraw();
    // The screen shows the colour of a COLORREF as 0x00RRGGBB.
    auto onScreen = [](std::int32_t c) {
        return static_cast<std::uint32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    };
    ASSERT_TRUE(pumpUntil([&] { return contentColour() == onScreen(fills[0]); })) << std::hex << contentColour();
    shoot("tab_control_page1.png");

    for (int page : {2, 3, 1}) {
        SCOPED_TRACE(page);
        click(tabPoint(page));
        ASSERT_TRUE(pumpUntil([&] { return tabs.currentPage() == page; })) << "the click switches the page";
        const std::uint32_t wanted = onScreen(fills[static_cast<std::size_t>(page - 1)]);
        EXPECT_TRUE(pumpUntil([&] { return contentColour() == wanted; })) << std::hex << contentColour();
        HostRecord* record = hostTable().recordOfWindow(window);
        ASSERT_NE(record, nullptr);
        for (int i = 0; i < 3; ++i) {
            const bool current = i + 1 == page;
            EXPECT_EQ(record->element(panels[static_cast<std::size_t>(i)].getIndex())->shown, current ? 1 : 0);
            EXPECT_EQ(record->element(labels[static_cast<std::size_t>(i)].getIndex())->shown, current ? 1 : 0);
        }
        shoot(("tab_control_page" + std::to_string(page) + "_clicked.png").c_str());
    }

    // The pointer resting on another tab makes it hot, with its close button.
    const Point over = tabPoint(3);
    XTestFakeMotionEvent(probe, DefaultScreen(probe), kScreenLeft + over.x, kScreenTop + over.y, 0);
    XFlush(probe);
    ASSERT_TRUE(pumpUntil([&] { return tabs.hotPage() == 3; }));
    EXPECT_EQ(tabs.currentPage(), 1);
    pumpUntil([] { return false; }, 20);
    shoot("tab_control_hover.png");
}

}  // namespace
}  // namespace sonivex
