// The first show's fade of a plain top-level host shows its background layer with the
// window composed over it, and the host paints that layer again when something next reads
// it. Each scene is played twice: once as it is, once with a host hook that draws nothing,
// which keeps the picture apart from the layer; every frame and every later read must
// give the same pixels both ways.
#include <gtest/gtest.h>

#include <cstddef>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/PaintedElement.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostAnimation.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::PaintedElement;

constexpr int kWidth = 400, kHeight = 300;

// Bytes the program holds on the heap (the sanitizers keep a heap of their own), but the
// pixels of deleted pictures kept for the next ones.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::size_t held = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    const std::size_t held = info.uordblks + info.hblkhd;
#endif
    return held - SparePixelBytes();
}

std::vector<std::uint32_t> pixelsOf(Hdc dc) {
    const Surface* s = dc ? GetDCSurface(dc) : nullptr;
    return s ? std::vector<std::uint32_t>(s->pixels) : std::vector<std::uint32_t>{};
}

// A plain host with a title, an opaque element, a half-transparent one that reaches under
// the child host's place, and (when asked) a child host whose half-transparent background
// lies over its parent's: what the child shows depends on reading the parent's background
// alone, without the elements on it.
struct Scene {
    HostWindow host, child;
    PaintedElement solid{0xFFC03010u}, veil{0x80204060u}, inChild{0xFF10A040u};
    Hwnd window, childWindow;
    std::unique_ptr<testing::RecordingRoutine> hook;

    ~Scene() {
        if (IsWindow(window)) DestroyWindow(window);
    }
};

class FirstFade : public testing::HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        initUiLibrary();
    }
    void TearDown() override {
        setAnimationObserver({});
        freeUiLibrary();
        HostDesktop::TearDown();
    }

    // The scene shown with its fade played whole; `apart` keeps the picture apart from
    // the background layer (today's other hosts' way).
    void show(Scene& s, bool withChild, bool apart) {
        frames.clear();
        HostCreateArgs args;
        args.x = 100, args.y = 100, args.width = kWidth, args.height = kHeight;
        args.backgroundColor = 0x5080B0;
        args.showEffect = SHOW_FADE;
        args.layered = 0;
        args.visible = 0;
        args.title = "Board";
        s.window = s.host.create(args);
        ASSERT_TRUE(s.window);
        s.solid.create(s.window, 0, {20, 40, 120, 140});
        s.veil.create(s.window, 0, {100, 60, 300, 200});
        if (withChild) {
            s.childWindow = plainWindow({200, 100, 380, 280}, WS_CHILD, s.window);
            HostCreateArgs inner;
            inner.owner = s.window;
            inner.opacity = 128;
            inner.backgroundColor = 0x2060C0;
            ASSERT_EQ(s.child.attachAsChild(s.childWindow, inner), s.childWindow);
            s.inChild.create(s.childWindow, 0, {100, 100, 150, 150});
            ShowWindow(s.childWindow, SW_SHOWNA);
        }
        if (apart) {
            s.hook = std::make_unique<testing::RecordingRoutine>(0, 16);
            s.host.setDrawHook(s.hook->handle, 0);
        }
        const Hwnd w = s.window;
        pump();
        ReleaseSparePixels();
        const std::size_t heapBefore = heapInUse();
        setAnimationObserver([this, w, heapBefore](Hwnd window, const AnimationFrame&) {
            if (window != w) return;
            if (frames.empty()) {
                heapAtFirstFrame = heapInUse() - heapBefore;
                backgroundAtFirstFrame = GetProp(w, prop::Fcsx_bjcj);
            }
            frames.push_back(GetWindowSurface(w)->pixels);
        });
        ShowWindow(w, SW_SHOWNORMAL);
        pump();
        setAnimationObserver({});
        ASSERT_EQ(frames.size(), showEffectFrames(SHOW_FADE, {100, 100, 100 + kWidth, 100 + kHeight}).size());
    }

    // What the host shows and keeps, each layer as a read finds it.
    static std::vector<std::vector<std::uint32_t>> stateOf(const Scene& s) {
        restoreKeptLayers(s.window);
        return {GetWindowSurface(s.window)->pixels, pixelsOf(dcProperty(s.window, prop::Fcsx_bjcj)),
                pixelsOf(dcProperty(s.window, prop::Fcsx_gycj))};
    }

    std::vector<std::vector<std::uint32_t>> frames;
    std::size_t heapAtFirstFrame = 0;  // grown since the show began
    std::intptr_t backgroundAtFirstFrame = 0;
};

TEST_F(FirstFade, EveryFrameIsThePictureComposedApartWithOneWindowSizedPictureLess) {
    for (const bool withChild : {false, true}) {
        SCOPED_TRACE(withChild ? "with a child host" : "without child hosts");
        // The first show of a kind fills caches: the scenes measured come after it, and
        // stay until the end, so that nothing they free falls into another's figure.
        Scene first, apart, over;
        show(first, withChild, true);
        show(apart, withChild, true);
        const std::vector<std::vector<std::uint32_t>> apartFrames = frames;
        const std::size_t apartHeap = heapAtFirstFrame;
        EXPECT_NE(backgroundAtFirstFrame, 0) << "a hooked host keeps its layer";
        show(over, withChild, false);
        EXPECT_EQ(backgroundAtFirstFrame, 0) << "the layer is the picture";
        ASSERT_EQ(frames.size(), apartFrames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_TRUE(frames[i] == apartFrames[i]) << "frame " << i;
        }
        const std::size_t picture = std::size_t{kWidth} * kHeight * 4;
        EXPECT_LE(heapAtFirstFrame + picture * 9 / 10, apartHeap) << "the heap's growth to the first frame";
        EXPECT_TRUE(stateOf(over) == stateOf(apart));
    }
}

// The first read after the show makes the background layer again: each reader gets what
// it got from the layer kept all along, and so does every read after it.
TEST_F(FirstFade, TheFirstReadAfterTheShowFindsTheBackgroundAsItWas) {
    struct Read {
        const char* what;
        std::function<std::int64_t(Scene&)> run;
    };
    const Read reads[] = {
        {"an element's recomposition",
         [](Scene& s) {
             s.veil.colour = 0xC0602000u;
             s.veil.paint(0);
             RenderRequest request;
             request.elementIndex = s.veil.getIndex();
             recomposeLayer(s.window, request);
             return std::int64_t{0};
         }},
        {"a new title", [](Scene& s) { return static_cast<std::int64_t>(s.host.caption("Another board").size()); }},
        {"a hit test by pixel",
         [](Scene& s) {
             s.veil.handleMessage(s.window, EVT_PIXEL_HIT_TEST, 1, 0);
             SetCursorPos(100 + 150, 100 + 100);
             return static_cast<std::int64_t>(s.host.elementPassesMouse(s.veil.getIndex()));
         }},
        {"a pixel of the window", [](Scene& s) { return s.host.getPixel(60, 10); }},
        {"the quiet spell",
         [](Scene& s) {
             releaseQuietHosts();
             return static_cast<std::int64_t>(dcProperty(s.window, prop::Fcsx_bjcj).raw());
         }},
        {"a new background colour",
         [](Scene& s) {
             s.host.setBackground(0x306090);
             return std::int64_t{0};
         }},
    };
    for (const bool withChild : {false, true}) {
        for (const Read& read : reads) {
            SCOPED_TRACE(std::string(read.what) + (withChild ? ", with a child host" : ""));
            Scene apart, over;
            show(apart, withChild, true);
            show(over, withChild, false);
            EXPECT_EQ(read.run(over), read.run(apart));
            EXPECT_TRUE(stateOf(over) == stateOf(apart));
            // The quiet spell after it lets the layers go and brings them back alike.
            releaseQuietHosts();
            EXPECT_TRUE(stateOf(over) == stateOf(apart)) << "after the quiet spell";
        }
    }
}

}  // namespace
}  // namespace sonivex
