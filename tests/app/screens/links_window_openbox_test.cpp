// The links window on the program's own X11 back end under openbox, opened from the whole
// main window by a real click on "   应用": its place, a press on a button opening that
// button's page (recorded, not opened), and hidden once a click on the main window takes
// the focus away. The screenshot is kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/screens/LinksWindow.h"
#include "platform/trace.h"
#include "platform/win/win.h"
#include "main_window_openbox_scene.h"

namespace sonivex {
namespace {

using namespace platform;

class LinksWindowOpenbox : public testing::MainWindowOpenboxScene {
protected:
    Point onMain(int x, int y) {
        Rect r;
        GetWindowRect(form_, &r);
        return {r.left + x, r.top + y};
    }
};

TEST_F(LinksWindowOpenbox, OpensAboveTheCornerOpensAPageAndHidesWhenTheMainWindowIsClicked) {
    trace::Scope recorded;  // addresses are recorded, not opened
    clickAt(onMain(10 + 30, 480 + 12));
    const Hwnd links = globals().linksFrame.getHwnd();
    ASSERT_TRUE(pumpUntil([&] { return IsWindow(links) && IsWindowVisible(links); }));
    Rect main, shown;
    GetWindowRect(form_, &main);
    GetWindowRect(links, &shown);
    EXPECT_EQ(shown, (Rect{main.left + 10, main.bottom - 30 - 220, main.left + 10 + 336, main.bottom - 30}));
    screenshot("links_window_openbox");

    // The first button of the second row is index 3.
    clickAt({shown.left + 20 + 35, shown.top + 115 + 37});
    EXPECT_TRUE(pumpUntil([] { return !trace::texts(trace::kOpenAddress).empty(); }));
    EXPECT_EQ(trace::texts(trace::kOpenAddress), std::vector<std::string>{linksButtonAddress(3)});
    EXPECT_TRUE(IsWindowVisible(links)) << "the window stays open after a press";

    clickAt(onMain(400, 300));
    EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(links) == 0; })) << "the focus went to the main window";
}

}  // namespace
}  // namespace sonivex
