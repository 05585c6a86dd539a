// Elements whose picture is one colour (a picture with only a back colour), nothing (a
// tab control without strip and frame) or a frame's lines around nothing hold no buffer: the host's composition, the pixel
// hit test and every reader of the buffer give what the same elements gave with buffers.
// The reference is the same scene with each such element made to draw through a hook that
// takes nothing, which is the ordinary buffered paint.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/win/Callables.h"
#include "ui/containers/TabControl.h"
#include "ui/controls/PictureElement.h"
#include "ui/controls/control_scene.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/window/HostComposition.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// A 400 x 300 gradient, every pixel a different mix, so a blend that is off shows.
std::string gradient() {
    fixtures::Bitmap image(400, 300);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const std::uint32_t alpha = 0x80u + static_cast<std::uint32_t>((x + y) % 128);
            image.set(x, y, alpha << 24 | static_cast<std::uint32_t>(x % 256) << 16 |
                                static_cast<std::uint32_t>(y % 256) << 8 | static_cast<std::uint32_t>((x * y) % 256));
        }
    }
    return image.png();
}

std::vector<std::uint32_t> pixelsIn(Hdc dc) {
    const Surface* s = GetDCSurface(dc);
    return s ? std::vector<std::uint32_t>(s->pixels.begin(), s->pixels.end()) : std::vector<std::uint32_t>{};
}

// The scene: a gradient picture under everything; a page at alpha 245 holding a child
// that reaches past it; a picture with a rounded clip for its children holding one that
// overlaps its corner; a picture with nothing to draw; a half-transparent picture between
// two buffered ones; a bare tab control over part of it all; and an opaque rule.
class OneColourElements : public ControlScene {
protected:
    void SetUp() override {
        ControlScene::SetUp();
        ASSERT_GT(base.create(window, {.width = 400, .height = 300, .image = gradient(), .drawMode = PICTURE_STRETCHED}),
                  0);
        ASSERT_GT(page.create(window, {.left = 20, .top = 30, .width = 300, .height = 200, .backColor = 0xFFFFFF,
                                       .backAlpha = 245}),
                  0);
        ASSERT_GT(overhang.create(window, {.parentIndex = page.getIndex(), .left = 250, .top = 150, .width = 120,
                                           .height = 100, .backColor = 0x2040C0, .backAlpha = 128}),
                  0);
        ASSERT_GT(rounded.create(window, {.left = 40, .top = 180, .width = 150, .height = 100, .backColor = 0x00A000,
                                          .backAlpha = 255}),
                  0);
        rec(rounded.getIndex()).clipCorner = 30;
        ASSERT_GT(inRounded.create(window, {.parentIndex = rounded.getIndex(), .left = 20, .top = 200, .width = 80,
                                            .height = 60, .backColor = 0x8000FF, .backAlpha = 200}),
                  0);
        ASSERT_GT(nothing.create(window, {.left = 5, .top = 5, .width = 60, .height = 60}), 0);
        ASSERT_GT(under.create(window, {.left = 200, .top = 10, .width = 40, .height = 40,
                                        .image = fixtures::solidPng(40, 40, 0xFFFF0000)}),
                  0);
        ASSERT_GT(between.create(window, {.left = 210, .top = 20, .width = 60, .height = 40, .backColor = 0x0080FF,
                                          .backAlpha = 77}),
                  0);
        ASSERT_GT(over.create(window, {.left = 230, .top = 30, .width = 40, .height = 40,
                                       .image = fixtures::solidPng(40, 40, 0x8000FF00)}),
                  0);
        TabControlCreateArgs bare;
        bare.host = window;
        bare.left = 100, bare.top = 60, bare.width = 200, bare.height = 150;
        bare.tabHeight = 0;
        bare.framed = 0;
        ASSERT_GT(tabs.create(bare), 0);
        // The frame alone, as the main window's page area has it, over the page's edge.
        bare.left = 15, bare.top = 25, bare.width = 250, bare.height = 120;
        bare.framed = 1;
        bare.borderColour = ColorRef(0x3050A0);
        ASSERT_GT(framedTabs.create(bare), 0);
        ASSERT_GT(rule.create(window, {.left = 0, .top = 290, .width = 400, .height = 1, .backColor = 0xECECEC,
                                       .backAlpha = 255}),
                  0);
        repaintAll();
        passHook = RegisterCallable([](const std::intptr_t*, int) -> std::intptr_t { return 0; }, 17);
    }
    void TearDown() override {
        ReleaseCallable(passHook);
        ControlScene::TearDown();
    }

    std::vector<ElementBase*> oneColour() {
        return {&page, &overhang, &rounded, &inRounded, &nothing, &between, &tabs, &framedTabs, &rule};
    }
    void repaintAll() {
        for (ElementBase* e : std::vector<ElementBase*>{&base, &page, &overhang, &rounded, &inRounded, &nothing, &under,
                                                         &between, &over, &tabs, &framedTabs, &rule}) {
            e->paint(0);
        }
    }
    // Each one-colour element draws through a hook that takes nothing, into a buffer.
    void forceBuffers() {
        for (ElementBase* e : oneColour()) e->setDrawHook(static_cast<DrawHook>(passHook), 1);
        repaintAll();
    }
    std::vector<std::uint32_t> composedWindow() {
        const Hdc picture = composeWindowPicture(window);
        std::vector<std::uint32_t> pixels = pixelsIn(picture);
        deleteDc(picture);
        return pixels;
    }
    // The kept layer after a full composition, scribbled over inside `dirty` and then
    // recomposed there alone.
    std::vector<std::uint32_t> recomposedPart(const Rect& dirty) {
        recomposeLayer(window, RenderRequest{});
        const Hdc layer = dcProperty(window, prop::Fcsx_gycj);
        if (Surface* s = GetDCSurface(layer)) {
            for (int y = dirty.top; y < dirty.bottom; ++y)
                for (int x = dirty.left; x < dirty.right; ++x) s->row(y)[x] = 0x7F102030;
        }
        RenderRequest part;
        part.dirtyRect = dirty;
        return pixelsIn(recomposeLayer(window, part));
    }
    // Whether element e holds no buffer; what it stands for otherwise.
    bool holdsNoBuffer(const ElementBase& e) { return !rec(e.getIndex()).bufferDc && rec(e.getIndex()).solid; }

    PictureElement base, page, overhang, rounded, inRounded, nothing, under, between, over, rule;
    TabControlElement tabs, framedTabs;
    std::intptr_t passHook = 0;
};

TEST_F(OneColourElements, TheyHoldNoBufferAndComposeAsTheirBuffersDid) {
    for (ElementBase* e : oneColour()) EXPECT_TRUE(holdsNoBuffer(*e)) << "element " << e->getIndex();
    EXPECT_TRUE(rec(base.getIndex()).bufferDc) << "a picture with an image keeps its buffer";
    EXPECT_EQ(rec(page.getIndex()).solid->pixel, 0xF5F5F5F5u);
    EXPECT_EQ(rec(nothing.getIndex()).solid->pixel, 0u);
    const std::vector<std::uint32_t> whole = composedWindow();
    const Rect parts[] = {{0, 0, 400, 300}, {30, 150, 260, 260}, {205, 25, 235, 45}, {0, 289, 400, 291},
                          {10, 20, 270, 150}, {262, 140, 266, 146}};
    std::vector<std::vector<std::uint32_t>> partial;
    for (const Rect& dirty : parts) partial.push_back(recomposedPart(dirty));

    forceBuffers();
    for (ElementBase* e : oneColour()) ASSERT_TRUE(rec(e->getIndex()).bufferDc) << "element " << e->getIndex();
    const std::vector<std::uint32_t> buffered = composedWindow();
    ASSERT_EQ(whole.size(), buffered.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) differing += whole[i] != buffered[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "of " << whole.size();
    for (std::size_t n = 0; n < std::size(parts); ++n) {
        EXPECT_TRUE(recomposedPart(parts[n]) == partial[n]) << "the part " << n << " recomposed";
    }
}

TEST_F(OneColourElements, ThePixelHitTestAnswersAsTheBufferedPixelsDid) {
    for (ElementBase* e : std::vector<ElementBase*>{&nothing, &page, &between, &tabs, &framedTabs}) {
        e->handleMessage(window, EVT_PIXEL_HIT_TEST, 1, 0);  // pixel testing on
    }
    const struct {
        const char* name;
        const ElementBase* element;
        Point at;
        int passes;
    } cases[] = {
        {"nothing drawn", &nothing, {30, 30}, 1},
        {"a page at alpha 245", &page, {50, 50}, 0},
        {"a colour at alpha 77", &between, {215, 25}, 0},
        {"a bare tab control", &tabs, {150, 100}, 1},
        {"a frame's outer line", &framedTabs, {15, 80}, 0},
        {"a frame's right side", &framedTabs, {264, 85}, 0},
        {"inside a frame", &framedTabs, {100, 80}, 1},
        {"outside the picture's size", &page, {10, 10}, 1},
    };
    for (bool buffered : {false, true}) {
        if (buffered) forceBuffers();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            headless::mouseMove({100 + c.at.x, 100 + c.at.y});
            pump();
            const int passes = host.elementPassesMouse(c.element->getIndex());
            EXPECT_EQ(passes, c.passes) << (buffered ? "buffered" : "one colour");
        }
    }
}

// What reads an element's pixels gets them as the buffer had them, and the element holds
// that buffer from then on.
TEST_F(OneColourElements, EveryReaderOfTheBufferGetsThePixelsItsPaintDrew) {
    using Read = std::function<std::vector<std::uint32_t>(ElementBase&)>;
    const struct {
        const char* name;
        Read read;
    } readers[] = {
        {"the buffer", [](ElementBase& e) { return pixelsIn(e.getBufferDc()); }},
        {"blended onto a DC",
         [](ElementBase& e) {
             const Hdc dc = createMemoryDibDc({0, 0, 400, 300});
             BitBlt(dc, 0, 0, 400, 300, Hdc(), 0, 0, WHITENESS);
             e.blendToDc(dc, 1);
             std::vector<std::uint32_t> pixels = pixelsIn(dc);
             deleteDc(dc);
             return pixels;
         }},
        {"its own snapshot",
         [](ElementBase& e) {
             const std::string bytes = e.snapshot(nullptr, {}, {}, 1);
             return std::vector<std::uint32_t>(bytes.begin(), bytes.end());
         }},
    };
    std::vector<std::vector<std::uint32_t>> solid;
    for (const auto& reader : readers) {
        for (ElementBase* e : oneColour()) {
            repaintAll();
            ASSERT_TRUE(holdsNoBuffer(*e));
            solid.push_back(reader.read(*e));
            EXPECT_FALSE(rec(e->getIndex()).solid) << reader.name;
        }
    }
    forceBuffers();
    std::size_t n = 0;
    for (const auto& reader : readers) {
        for (ElementBase* e : oneColour()) {
            EXPECT_TRUE(reader.read(*e) == solid[n++]) << reader.name << ", element " << e->getIndex();
        }
    }
}

TEST_F(OneColourElements, TheyComeBackAfterTheQuietSpellAndFollowANewLook) {
    const std::vector<std::uint32_t> before = composedWindow();
    host.releaseKeptLayers();
    EXPECT_TRUE(composedWindow() == before) << "restored after the quiet spell";
    for (ElementBase* e : oneColour()) EXPECT_TRUE(holdsNoBuffer(*e)) << "element " << e->getIndex();
    // An image, a skin or a hook gives the picture a buffer again; without them it has none.
    page.setImage(fixtures::solidPng(10, 10, 0xFF0000FF));
    EXPECT_TRUE(rec(page.getIndex()).bufferDc);
    EXPECT_FALSE(rec(page.getIndex()).solid);
    page.setImage(std::string());
    EXPECT_TRUE(holdsNoBuffer(page));
    EXPECT_TRUE(composedWindow() == before);
    // A new size is the size the colour covers.
    page.width(100);
    page.paint(0);
    EXPECT_EQ(rec(page.getIndex()).solid->width, 100);
    // Hidden, it holds nothing.
    page.visible(0);
    EXPECT_FALSE(rec(page.getIndex()).solid);
    EXPECT_FALSE(rec(page.getIndex()).bufferDc);
}

}  // namespace
}  // namespace sonivex::testing
