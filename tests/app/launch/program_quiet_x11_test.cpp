// The built program left alone on a private X server with openbox: once nothing was painted
// for a while it gives its window layers and element pictures back (its anonymous memory
// falls), and what the user does next paints as before: an exposure by another window, a
// hover over a navigation button and a page change show the same pixels as before the
// release. Screenshots go to artifacts/ (program_quiet_*.png).
#include <cstdio>

#include "platform/win/win.h"
#include "program_desktop.h"

namespace sonivex {
namespace {

using namespace launchtest;

// The left strip with the navigation buttons, and the page area.
constexpr Box kNavStrip{0, 80, 70, 400};
constexpr Box kPage{kPageLeft, kPageTop, kPageRight, kPageBottom};

class ProgramQuietTest : public ProgramDesktop {
protected:
    // The process's anonymous resident memory, in kB; -1 when it cannot be read.
    long anonymousKb() {
        long kb = -1;
        if (FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) break;
            std::fclose(f);
        }
        return kb;
    }
    // A part of the window once it looks the same in three looks 100 ms apart.
    std::vector<unsigned long> settled(const Box& main, const Box& part) {
        std::vector<unsigned long> last;
        int same = 0;
        const bool done = sxtest::waitFor([&] {
            std::vector<unsigned long> now = pageArea(main, part);
            same = now == last ? same + 1 : 0;
            last = std::move(now);
            if (same < 2) pause(100);
            return same >= 2;
        }, 10000);
        return done ? last : std::vector<unsigned long>{};
    }
    // Whether a part of the window comes to show `expected`, however late: after a release
    // the next paint makes its layers again first, which a loaded machine shows late, and a
    // part settled before then is still the picture before.
    bool comesToShow(const Box& main, const std::vector<unsigned long>& expected, const Box& part = kPage) {
        return sxtest::waitFor([&] { return pageArea(main, part) == expected; }, 30000);
    }
    // A part of the window settled once it changed from `from`.
    std::vector<unsigned long> settledAfter(const Box& main, const Box& part, const std::vector<unsigned long>& from) {
        sxtest::waitFor([&] { return pageArea(main, part) != from; }, 30000);
        return settled(main, part);
    }
    // A plain window laid over the main window and taken away again.
    void coverAndUncover(const Box& main) {
        const ::Window cover = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), main.left + 100, main.top + 100, 300,
                                                   250, 0, 0, 0x808080);
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        XChangeWindowAttributes(dpy_, cover, CWOverrideRedirect, &attrs);
        XMapRaised(dpy_, cover);
        XSync(dpy_, False);
        sxtest::waitFor([&] { return viewable(cover); }, 5000);
        pause(200);
        XDestroyWindow(dpy_, cover);
        XSync(dpy_, False);
    }
};

TEST_F(ProgramQuietTest, AfterTheQuietReleaseExposuresHoversAndPagesPaintAsBefore) {
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show";
    const Box at = onScreen(main);
    const Box& nav = kNavStrip;
    const Box away{at.left + 600, at.top + 300, 0, 0};
    const int navThreeY = at.top + kFirstNavCentreY + 2 * kNavPitch;

    // The looks to meet again: the home page with its band, the local page, a hovered
    // navigation button.
    ASSERT_TRUE(sxtest::waitFor([&] { return bandShown(at); }, 20000)) << "the home page's band never showed";
    const std::vector<unsigned long> home = settledPage(at);
    ASSERT_FALSE(home.empty()) << "the home page never settled";
    clickNav(at, 2);
    pointerTo(away.left, away.top);
    const std::vector<unsigned long> local = settledPageAfter(at, home);
    ASSERT_NE(local, home);
    clickNav(at, 1);
    pointerTo(away.left, away.top);
    ASSERT_EQ(settledPageAfter(at, local), home);
    const std::vector<unsigned long> plainNav = settled(at, nav);
    pointerTo(at.left + kNavCentreX, navThreeY);
    const std::vector<unsigned long> hoveredNav = settledAfter(at, nav, plainNav);
    ASSERT_NE(hoveredNav, plainNav) << "the hover shows";
    pointerTo(away.left, away.top);
    ASSERT_TRUE(comesToShow(at, plainNav, nav)) << "the hover went";

    // Left alone, the program gives its pictures back.
#if defined(__SANITIZE_ADDRESS__)
    // Memory the sanitizer's program frees stays in its quarantine: the quiet time is waited
    // out instead, with a margin for a loaded machine.
    pause(static_cast<int>(platform::kLayersQuietMs) + 8000);
#else
    // The layers and pictures go back ten seconds after the last paint; the paint buffers
    // (about one window-sized picture) already one second after it, which on a loaded machine
    // may come before the memory is read here. So the fall looked for is more than those
    // buffers: two window-sized pictures, the window's layer and its page's.
    const long busyKb = anonymousKb();
    ASSERT_GT(busyKb, 0);
    const long layersKb = 2L * at.width() * at.height() * 4 / 1024;
    EXPECT_TRUE(sxtest::waitFor([&] { return anonymousKb() < busyKb - layersKb; }, 40000))
        << "the anonymous memory stayed at " << anonymousKb() << " kB from " << busyKb << " kB";
#endif
    sxtest::saveScreenshot(dpy_, "program_quiet_released");
    EXPECT_TRUE(comesToShow(at, home)) << "the window shows what it showed";

    coverAndUncover(at);
    EXPECT_TRUE(comesToShow(at, home)) << "after an exposure";
    pointerTo(at.left + kNavCentreX, navThreeY);
    EXPECT_TRUE(comesToShow(at, hoveredNav, nav)) << "a hover after the release";
    pointerTo(away.left, away.top);
    EXPECT_TRUE(comesToShow(at, plainNav, nav)) << "the hover went after the release";
    clickNav(at, 2);
    pointerTo(away.left, away.top);
    EXPECT_TRUE(comesToShow(at, local)) << "a page change after the release";
    sxtest::saveScreenshot(dpy_, "program_quiet_local_page");
}

}  // namespace
}  // namespace sonivex
