// The main window on the headless desktop once the program has been left alone: every host
// lets go of its layers and its elements' pictures (releaseQuietHosts), and what comes
// after (a read of the layers, a hover, a click that changes the page) paints them again
// with the same pixels as a window that kept them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "home_page_scene.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;

using Pixels = std::vector<std::uint32_t>;

Pixels pixelsOf(Hdc dc) {
    const Surface* s = dc ? GetDCSurface(dc) : nullptr;
    if (!s) return {};
    Pixels out;
    for (int y = 0; y < s->height; ++y) out.insert(out.end(), s->row(y), s->row(y) + s->width);
    return out;
}

// What a host keeps for its next paints: its layers and every element's picture.
struct KeptPictures {
    Pixels background, composed;
    std::map<int, Pixels> elements;
    std::size_t bytes = 0;
};

KeptPictures keptBy(Hwnd window) {
    KeptPictures kept;
    kept.background = pixelsOf(dcProperty(window, prop::Fcsx_bjcj));
    kept.composed = pixelsOf(dcProperty(window, prop::Fcsx_gycj));
    kept.bytes = (kept.background.size() + kept.composed.size()) * 4;
    HostRecord* host = hostTable().recordOfWindow(window);
    for (int i = 1; host && i <= host->elementCount(); ++i) {
        if (!host->element(i)->bufferDc) continue;
        kept.elements[i] = pixelsOf(host->element(i)->bufferDc);
        kept.bytes += kept.elements[i].size() * 4;
    }
    return kept;
}

class PaintReleaseTest : public testing::HomePageScene {
protected:
    Pixels screen() {
        const Surface& s = shown();
        return Pixels(s.pixels.begin(), s.pixels.end());
    }
    void hover(const ComponentBase& element) {
        headless::mouseMove(middleOf(element));
        settle();
    }
    void hoverAway() {
        headless::mouseMove(screenPoint(640, 300));  // the empty right of the page
        settle();
    }
};

// What every host keeps, by its window.
std::map<std::intptr_t, KeptPictures> keptByAll() {
    std::map<std::intptr_t, KeptPictures> all;
    for (int i = 1; i <= hostTable().count(); ++i) {
        const HostRecord* record = hostTable().record(i);
        if (record->freed == 0 && record->window) all[record->window.raw()] = keptBy(record->window);
    }
    return all;
}

// What a release and a restore give on a host, set against what was kept before.
void expectSameAfterRestore(Hwnd host, const KeptPictures& before) {
    restoreKeptLayers(host);
    const KeptPictures restored = keptBy(host);
    EXPECT_EQ(restored.background, before.background);
    EXPECT_EQ(restored.composed, before.composed);
    ASSERT_EQ(restored.elements.size(), before.elements.size());
    for (const auto& [index, pixels] : before.elements) {
        // An element of no area (a list laid out at width 0) shows nothing of its picture.
        const ElementRecord* element = hostTable().recordOfWindow(host)->element(index);
        if (element->rect.empty()) continue;
        EXPECT_EQ(restored.elements.at(index), pixels) << "element " << index;
    }
    EXPECT_EQ(restored.bytes, before.bytes);
}

TEST_F(PaintReleaseTest, LayersAndPicturesGoAndComeBackWithTheSamePixels) {
    settle();
    const KeptPictures before = keptBy(host);
    ASSERT_FALSE(before.composed.empty());
    ASSERT_GT(before.elements.size(), 10u);
    const Pixels shownBefore = screen();

    releaseQuietHosts();
    const KeptPictures released = keptBy(host);
    EXPECT_TRUE(released.background.empty());
    EXPECT_TRUE(released.composed.empty());
    EXPECT_TRUE(released.elements.empty());
    EXPECT_EQ(screen(), shownBefore) << "the window keeps what it shows";

    expectSameAfterRestore(host, before);
    EXPECT_EQ(screen(), shownBefore);
}

// Every page, with the element kinds it shows (the board's list, the online results, the
// settings panel's switches and combo box, the about page), is painted again as it was.
TEST_F(PaintReleaseTest, EveryPageIsMadeAgainAsItWas) {
    AppGlobals& g = globals();
    for (int page : {2, 3, 4, 5, 1}) {
        SCOPED_TRACE("page " + std::to_string(page));
        clickElement(g.navButtons[page - 1]);
        headless::mouseMove(screenPoint(640, 300));
        settle();
        const std::map<std::intptr_t, KeptPictures> before = keptByAll();
        const Pixels shownBefore = screen();
        releaseQuietHosts();
        // Every host, those not shown too (a hidden page's band keeps what it painted).
        for (const auto& [window, kept] : before) {
            SCOPED_TRACE("host window " + std::to_string(window));
            expectSameAfterRestore(Hwnd(window), kept);
        }
        EXPECT_EQ(screen(), shownBefore);
    }
}

// A hover's picture and a page change after the release are those of a window that kept
// everything; the hover starts from a host with nothing kept (the hit test reads first).
TEST_F(PaintReleaseTest, HoverAndPageChangeAfterAReleasePaintAsBefore) {
    AppGlobals& g = globals();
    settle();
    const Pixels home = screen();
    hover(g.navButtons[1]);
    const Pixels hovered = screen();
    ASSERT_NE(hovered, home) << "the hover shows";
    hoverAway();
    ASSERT_EQ(screen(), home);
    clickElement(g.navButtons[1]);
    hoverAway();
    const Pixels localPage = screen();
    ASSERT_NE(localPage, home);
    clickElement(g.navButtons[0]);
    hoverAway();
    ASSERT_EQ(screen(), home);

    releaseQuietHosts();
    ASSERT_TRUE(keptBy(host).elements.empty());
    hover(g.navButtons[1]);
    EXPECT_EQ(screen(), hovered) << "hover after a release";
    hoverAway();
    EXPECT_EQ(screen(), home);

    releaseQuietHosts();
    clickElement(g.navButtons[1]);
    hoverAway();
    EXPECT_EQ(screen(), localPage) << "page change after a release";
    saveShot("paint_release_local_page.png");

    // The local page's board is released and made again too.
    releaseQuietHosts();
    const Pixels beforeRead = screen();
    restoreKeptLayers(host);
    const KeptPictures restored = keptBy(host);
    EXPECT_FALSE(restored.elements.empty());
    EXPECT_EQ(screen(), beforeRead);
}

}  // namespace
}  // namespace sonivex
