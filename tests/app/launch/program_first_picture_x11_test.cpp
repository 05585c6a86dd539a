// The first picture of the built program, as a user sees the main window appear: under
// openbox alone and under xfwm4 with its compositor, every changed look of the window's
// place on the screen is grabbed from the moment the window is viewable until it settles.
// Each look before the settled board must be nothing of the board (the desktop behind it),
// a fade step of the complete board, or the complete board: never black, never a picture
// without the carousel band or with the band out of its place. The looks are saved as
// artifacts/program_first_picture_<manager>_<n>.png; a run that goes wrong also keeps them
// as failed_program_first_picture_<manager>_<pid>_<n>.png.
#include <X11/Xatom.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "program_desktop.h"

namespace sonivex {
namespace {

using namespace launchtest;
using Pixels = std::vector<std::uint32_t>;

// The desktop's colour behind the window: far from black and from every colour of the board.
constexpr std::uint32_t kDesktop = 0x3C8A5A;
// A look is settled once it has not changed while grabbed for this long.
constexpr auto kSettled = std::chrono::seconds(4);
// How far a channel may be from the blend it should show (rounding of premultiplied
// pixels and of the compositor's blend), and what share of pixels may be further.
constexpr int kChannelSlack = 8;
constexpr double kStrayShare = 0.002;

// Asks again and again, with no pause: the looks the test is after last a few milliseconds.
bool pollUntil(const std::function<bool()>& condition, int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end)
        if (condition()) return true;
    return condition();
}

int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// How a look relates to the board: the board's opacity over the backdrop that fits best,
// or nothing when no opacity fits.
std::optional<double> opacityOver(const Pixels& look, const Pixels& board, const Pixels& backdrop) {
    double num = 0, den = 0;
    for (std::size_t i = 0; i < look.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const double f = channel(board[i], shift) - channel(backdrop[i], shift);
            num += (channel(look[i], shift) - channel(backdrop[i], shift)) * f;
            den += f * f;
        }
    const double alpha = den > 0 ? std::clamp(num / den, 0.0, 1.0) : 1.0;
    std::size_t stray = 0;
    for (std::size_t i = 0; i < look.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const double want = channel(backdrop[i], shift) + alpha * (channel(board[i], shift) - channel(backdrop[i], shift));
            if (std::abs(channel(look[i], shift) - want) > kChannelSlack) {
                ++stray;
                break;
            }
        }
    if (static_cast<double>(stray) > kStrayShare * static_cast<double>(look.size())) return std::nullopt;
    return alpha;
}

// What a look is, in words, or "" when it is one of the looks allowed before the board.
// Without a compositor a fade step shows the board's premultiplied pixels, over black.
std::string fault(const Pixels& look, const Pixels& board, const Pixels& desktop, bool composited) {
    const std::optional<double> overDesktop = opacityOver(look, board, desktop);
    if (overDesktop && (*overDesktop < 0.02 || *overDesktop > 0.05)) return {};
    if (!composited) {
        const Pixels black(look.size(), 0);
        const std::optional<double> overBlack = opacityOver(look, board, black);
        if (overBlack && *overBlack > 0.05) return {};
        if (overBlack) return "black";
    }
    return "neither the desktop, nor the complete board, nor a fade step of it";
}

class ProgramFirstPicture : public ProgramDesktop, public ::testing::WithParamInterface<sxtest::WindowManager> {
protected:
    ProgramFirstPicture() { windowManager_ = GetParam(); }

    // The whole desktop in one colour, drawn by the server and, for a compositor, named as
    // the root's picture.
    void paintDesktop() {
        const ::Window root = DefaultRootWindow(dpy_);
        const Pixmap tile = XCreatePixmap(dpy_, root, 1, 1, DefaultDepth(dpy_, DefaultScreen(dpy_)));
        GC gc = XCreateGC(dpy_, tile, 0, nullptr);
        XSetForeground(dpy_, gc, kDesktop);
        XFillRectangle(dpy_, tile, gc, 0, 0, 1, 1);
        XFreeGC(dpy_, gc);
        XSetWindowBackgroundPixmap(dpy_, root, tile);
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
            XChangeProperty(dpy_, root, XInternAtom(dpy_, name, False), XA_PIXMAP, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(const_cast<Pixmap*>(&tile)), 1);
        XClearWindow(dpy_, root);
        XFlush(dpy_);
    }

    // Every changed look of the window's place from its first viewable moment until it has
    // settled; the first entry is the desktop there before the program started.
    std::vector<Pixels> looksOfTheStart(Box& place) {
        const int width = DisplayWidth(dpy_, DefaultScreen(dpy_)), height = DisplayHeight(dpy_, DefaultScreen(dpy_));
        const Pixels before = sxtest::screenPixels(dpy_, 0, 0, width, height);
        startProgram();
        ::Window main = 0;
        EXPECT_TRUE(pollUntil([&] { return viewable(main = x11test::windowTitled(dpy_, "SonivexV6.0")); }, 30000))
            << "the main window did not show";
        std::vector<Pixels> looks;
        if (!main) return looks;
        place = onScreen(main);
        Pixels behind;
        for (int y = place.top; y < place.bottom; ++y)
            behind.insert(behind.end(), before.begin() + y * width + place.left, before.begin() + y * width + place.right);
        looks.push_back(std::move(behind));
        auto since = std::chrono::steady_clock::now();
        pollUntil([&] {
            Pixels now = sxtest::screenPixels(dpy_, place.left, place.top, place.width(), place.height());
            if (now.size() == looks.front().size() && now != looks.back()) {
                looks.push_back(std::move(now));
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since >= kSettled;
        }, 60000);
        return looks;
    }
};

TEST_P(ProgramFirstPicture, ShowsNothingButTheCompleteBoardFadingIn) {
    pointerTo(0, 0);  // outside the window: no tile is hovered while it appears
    paintDesktop();
    ASSERT_TRUE(sxtest::waitFor([&] { return x11test::pixelAt(dpy_, 500, 700) == kDesktop; }, 10000))
        << "the desktop did not take its colour";
    Box place;
    const std::vector<Pixels> looks = looksOfTheStart(place);
    ASSERT_GE(looks.size(), 2u) << "the window never showed anything";
    const std::string prefix = std::string("program_first_picture_") + GetParam().name + "_";
    // Only this run's looks stay beside the test program.
    std::error_code ignored;
    const fs::path artifacts = fs::read_symlink("/proc/self/exe", ignored).parent_path() / "artifacts";
    for (const auto& entry : fs::directory_iterator(artifacts, ignored))
        if (entry.path().filename().string().starts_with(prefix)) fs::remove(entry.path(), ignored);
    for (std::size_t i = 0; i < looks.size() && i < 80; ++i)
        sxtest::savePicture(prefix + std::to_string(i), place.width(), place.height(), looks[i].data());
    const Pixels& board = looks.back();
    const Pixels& desktop = looks.front();
    ASSERT_NE(board, desktop) << "the board never showed";
    const bool composited = GetParam().compositor;
    bool faulty = false;
    for (std::size_t i = 1; i + 1 < looks.size(); ++i) {
        if (looks[i] == board) break;
        const std::string what = fault(looks[i], board, desktop, composited);
        EXPECT_EQ(what, "") << "look " << i << " of " << looks.size() - 1 << " (" << prefix << i << ".png)";
        faulty = faulty || !what.empty();
    }
    // A run that went wrong keeps its looks under a name of its own: a rerun of the suite
    // replaces the looks above, and these are what tells why.
    if (faulty)
        for (std::size_t i = 0; i < looks.size() && i < 80; ++i)
            sxtest::savePicture("failed_" + prefix + std::to_string(::getpid()) + "_" + std::to_string(i), place.width(),
                                place.height(), looks[i].data());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramFirstPicture, ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
