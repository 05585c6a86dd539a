// The board's dialogs inside the work area on a small screen, through the built program on a
// private X server of 1024 x 768 and of 800 x 600 under each window manager the tests run.
// Under i3 at 1024 x 768 zenity's file and folder choosers opened taller and wider than the
// screen, their title and their buttons (确定, 取消) off its top and bottom, out of a user's
// reach. Each dialog's frame, as the window manager draws it round the dialog, lies inside
// the work area on all four edges; on a screen that holds them, the dialogs keep the size
// zenity opens them at. Screenshots go to artifacts/
// (program_dialogs_in_work_area_<manager>_<screen>_<dialog>.png).
#include <map>
#include <optional>

#include "program_board_dialogs.h"

namespace sonivex {
namespace {

using namespace launchtest;

struct Screen {
    sxtest::WindowManager manager;
    const char* geometry;  // as Xvfb takes it
    bool roomy = false;    // holds every dialog at the size zenity opens it at
};
void PrintTo(const Screen& s, std::ostream* out) { *out << s.manager.name << " " << s.geometry; }

class ProgramDialogsInWorkAreaTest : public BoardDialogsDesktop, public ::testing::WithParamInterface<Screen> {
protected:
    ProgramDialogsInWorkAreaTest() {
        windowManager_ = GetParam().manager;
        desk_.screen(GetParam().geometry);
    }
    // A window's property of four cardinals (the root's work area, a frame's extents); empty
    // where it has none.
    std::vector<long> fourCardinals(::Window xw, const char* property) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> out;
        if (XGetWindowProperty(dpy_, xw, XInternAtom(dpy_, property, False), 0, 4, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 32 && count >= 4)
            out.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + 4);
        if (data) XFree(data);
        return out;
    }
    // The window manager's _NET_WORKAREA, or the whole screen where it gives none (i3; the
    // test's desktop has no dock that reserves a strip).
    Box workArea() {
        const std::vector<long> v = fourCardinals(DefaultRootWindow(dpy_), "_NET_WORKAREA");
        if (v.empty()) return {0, 0, DisplayWidth(dpy_, DefaultScreen(dpy_)), DisplayHeight(dpy_, DefaultScreen(dpy_))};
        return {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                static_cast<int>(v[1] + v[3])};
    }
    // The frame a user sees round the window: its _NET_FRAME_EXTENTS where the manager gives
    // them (mutter's frame window holds invisible borders to grip beyond them), else the
    // frame window.
    Box visibleFrame(::Window xw) {
        const std::vector<long> extents = fourCardinals(xw, "_NET_FRAME_EXTENTS");
        if (extents.empty()) return onScreen(topLevelOf(xw));
        const Box client = onScreen(xw);
        return {client.left - static_cast<int>(extents[0]), client.top - static_cast<int>(extents[2]),
                client.right + static_cast<int>(extents[1]), client.bottom + static_cast<int>(extents[3])};
    }
    // The size a dialog of zenity's `kind` opens at on this screen, started by the test
    // itself; none when it did not show.
    std::optional<platform::Size> zenitysOwnSize(const char* kind) {
        sxtest::Background zenity;
        if (!zenity.start(desk_.display(), {"zenity", kind, "--title=zenity's own"}, desk_.home())) return std::nullopt;
        const Box shown = onScreen(dialogTitled("zenity's own"));
        if (shown.empty()) return std::nullopt;
        return platform::Size{shown.width(), shown.height()};
    }
    // Whether the dialog has drawn its bottom, below its buttons: a row of its last ones is one
    // colour across, which what showed there before it drew (black, another window's
    // picture) is not.
    bool bottomDrawn(::Window xw) {
        const Box client = onScreen(xw);
        const int rows = std::min(12, client.height()), width = client.width();
        const std::vector<std::uint32_t> pixels =
            sxtest::screenPixels(dpy_, client.left, client.bottom - rows, width, rows);
        for (int row = 0; row < rows && !pixels.empty(); ++row) {
            const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(row) * width;
            if (*first != 0 && std::all_of(first, first + width, [&](std::uint32_t p) { return p == *first; }))
                return true;
        }
        return false;
    }
    static bool inside(const Box& inner, const Box& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom && inner.width() > 0 && inner.height() > 0;
    }
    static std::string text(const Box& b) {
        return std::to_string(b.left) + "," + std::to_string(b.top) + " to " + std::to_string(b.right) + "," +
               std::to_string(b.bottom);
    }
};

TEST_P(ProgramDialogsInWorkAreaTest, EachDialogsFrameLiesInsideTheWorkArea) {
    if (!sxtest::installed("zenity")) GTEST_SKIP() << "zenity is not installed";
    ASSERT_NO_FATAL_FAILURE(alwaysOnTopBoard(false));
    ::Window main = 0;
    Box at;
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main, at));
    // On a roomy screen each dialog keeps the size zenity gives it.
    std::map<std::string, std::optional<platform::Size>> ownSizes;
    if (GetParam().roomy)
        for (const BoardDialog& row : boardDialogs())
            if (!ownSizes.count(row.kind)) ownSizes[row.kind] = zenitysOwnSize(row.kind);
    std::string screen = GetParam().geometry;
    screen = screen.substr(0, screen.rfind('x'));
    for (const BoardDialog& row : boardDialogs()) {
        SCOPED_TRACE(row.name);
        ::Window dialog = 0;
        ASSERT_NO_FATAL_FAILURE(dialog = openBoardDialog(row, main, at));
        ASSERT_TRUE(dialog) << "the dialog did not show; " << desktopState();
        // The frame once the window manager and the program are done placing the dialog: it
        // moves and takes its size after it shows.
        Box frame, area;
        const bool fits = sxtest::waitFor([&] {
            frame = visibleFrame(dialog);
            area = workArea();
            return viewable(dialog) && inside(frame, area);
        }, 10000);
        EXPECT_TRUE(fits) << "the frame " << text(frame) << " is not inside the work area " << text(area) << "; "
                          << desktopState();

        // Drawn at that size and place, its buttons on the screen.
        EXPECT_TRUE(sxtest::waitFor([&] { return fits && bottomDrawn(dialog); }, 10000))
            << "the dialog's buttons were not drawn; " << desktopState();
        // Cancelled from the keyboard, for the next dialog, once it has the keys.
        if (!focusWithin(dialog)) runTool({"xdotool", "windowactivate", std::to_string(dialog)});
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(dialog); }, 10000)) << desktopState();
        sxtest::saveScreenshot(dpy_, std::string("program_dialogs_in_work_area_") + windowManager_.name + "_" +
                                         screen + "_" + row.name);
        if (GetParam().roomy) {
            const Box client = onScreen(dialog);
            EXPECT_EQ(ownSizes[row.kind], (platform::Size{client.width(), client.height()}))
                << "the dialog did not keep its own size on a screen that holds it";
        }
        pressKey(XK_Escape);
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(dialog) && focusWithin(main); }, 15000))
            << "the dialog did not go or the board did not take the keys back; " << desktopState();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramDialogsInWorkAreaTest, ::testing::ValuesIn([] {
                             std::vector<Screen> screens;
                             for (const sxtest::WindowManager& m : sxtest::desktops::all()) {
                                 screens.push_back({m, "1024x768x24"});
                                 screens.push_back({m, "800x600x24"});
                             }
                             screens.push_back({sxtest::desktops::i3(), "1600x1200x24", true});
                             return screens;
                         }()),
                         [](const auto& info) {
                             std::string geometry = info.param.geometry;
                             return std::string(info.param.manager.name) + "_" +
                                    geometry.substr(0, geometry.rfind('x'));
                         });

}  // namespace
}  // namespace sonivex
