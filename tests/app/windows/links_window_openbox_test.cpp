// The links window on the program's own X11 back end under openbox, opened from the whole
// main window by a real click on "   应用": its place, a press on a button opening that
// button's page (recorded, not opened), and hidden once a click on the main window takes
// the focus away; without a compositor its surround shows what lies below; with the board
// kept on top, the window still opens above it. The
// screenshots are kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/windows/LinksWindow.h"
#include "platform/trace.h"
#include "platform/win/win.h"
#include "app/support/MainWindowOpenboxScene.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/Xatom.h>

#include <vector>

namespace sonivex {
namespace {

using namespace platform;

class LinksWindowOpenbox : public testing::MainWindowOpenboxScene {
protected:
    // The managed windows as the window manager stacks them, bottom first.
    std::vector<::Window> stacking() {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        std::vector<::Window> out;
        Display* dpy = probe();
        if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False), 0,
                               1024, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            out.assign(ids, ids + count);
        }
        if (data) XFree(data);
        return out;
    }
    // The managed window that has exactly this place on the screen.
    ::Window managedAt(const Rect& place) {
        for (::Window xw : stacking())
            if (x11test::onScreen(probe(), xw) == place) return xw;
        return 0;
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

// Without a compositor (openbox alone) the window is cut to its callout: the band around
// the panel, where its picture is transparent or holds only the faint shadow, shows what
// lies below instead of black.
TEST_F(LinksWindowOpenbox, TheSurroundShowsWhatLiesBelowWithoutACompositor) {
    trace::Scope recorded;
    Rect main;
    GetWindowRect(form_, &main);
    const Rect place{10, main.height() - 30 - 220, 10 + 336, main.height() - 30};
    const std::vector<std::uint32_t> below = shownArea(place);
    ASSERT_FALSE(below.empty());
    clickAt(onMain(10 + 30, 480 + 12));
    const Hwnd links = globals().linksFrame.getHwnd();
    ASSERT_TRUE(pumpUntil([&] { return IsWindow(links) && IsWindowVisible(links); }));
    // The left and right bands (the panel spans columns 6 to 329), the top rows (it starts
    // at row 4) and the rows under it right of its pointer (it ends at row 202). Low on the
    // left lies "   应用", which the pointer's hover changes.
    const auto inSurround = [](int x, int y) { return y < 206 ? x < 4 || x >= 332 || y < 2 : x > 57; };
    std::vector<std::uint32_t> shown;
    int differing = 0;
    Point first{};
    const auto count = [&] {
        shown = shownArea(place);
        differing = 0;
        for (int y = 0; y < place.height(); ++y)
            for (int x = 0; x < place.width(); ++x) {
                const std::size_t at = static_cast<std::size_t>(y * place.width() + x);
                if (inSurround(x, y) && !shown.empty() && shown[at] != below[at] && ++differing == 1) first = {x, y};
            }
        return differing;
    };
    // The panel's white is on the screen before the surround is judged.
    ASSERT_TRUE(pumpUntil([&] {
        count();
        return !shown.empty() && shown[static_cast<std::size_t>(100 * place.width() + 150)] == 0xFFFFFF;
    }));
    screenshot("links_window_surround_openbox");
    EXPECT_EQ(count(), 0) << "pixels of the surround that are not what lies below, the first at " << first.x << ","
                          << first.y;
    ASSERT_EQ(shown.size(), below.size());
    int changedInside = 0;
    for (int y = 0; y < place.height(); ++y)
        for (int x = 0; x < place.width(); ++x) {
            const std::size_t at = static_cast<std::size_t>(y * place.width() + x);
            if (!inSurround(x, y) && shown[at] != below[at]) ++changedInside;
        }
    EXPECT_GT(changedInside, 5000) << "the callout with its buttons shows";
    // Hidden again before the scene ends, as a user leaves it.
    clickAt(onMain(400, 300));
    EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(links) == 0; }));
}

// "窗口总在最前面" keeps the board above other programs; the links window it opens is the
// board's own and comes above it.
TEST_F(LinksWindowOpenbox, WithTheBoardKeptOnTopTheLinksWindowOpensAboveIt) {
    globals().mainFrame.setTopmost(1);
    Rect main;
    GetWindowRect(form_, &main);
    const ::Window board = managedAt(main);
    ASSERT_TRUE(board);
    clickAt(onMain(10 + 30, 480 + 12));
    const Hwnd links = globals().linksFrame.getHwnd();
    ASSERT_TRUE(pumpUntil([&] { return IsWindow(links) && IsWindowVisible(links); }));
    Rect shown;
    GetWindowRect(links, &shown);
    ::Window callout = 0;
    const bool above = pumpUntil([&] {
        callout = managedAt(shown);
        const std::vector<::Window> order = stacking();
        const auto boardAt = std::find(order.begin(), order.end(), board);
        const auto calloutAt = std::find(order.begin(), order.end(), callout);
        return callout && boardAt != order.end() && calloutAt != order.end() && calloutAt > boardAt;
    });
    screenshot("links_window_openbox_board_on_top");
    EXPECT_TRUE(callout) << "the links window is not managed";
    EXPECT_TRUE(above) << "the links window is below the board";
}

}  // namespace
}  // namespace sonivex
