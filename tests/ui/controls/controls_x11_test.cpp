// The basic controls on the program's own X11 back end, under an Xvfb the test starts
// itself: a host holding a button and a label with Chinese text shows on the screen as the
// headless desktop composes the same scene, and resting the pointer on the button (moved
// with XTest) brings up its tooltip as a real override-redirect window. The screenshots
// are kept as PNG files in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/gdiplus/image.h"
#include "platform/win/win.h"
#include "ui/controls/ButtonElement.h"
#include "ui/controls/LabelElement.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/window/HostWindow.h"
#include "ui/support/HostXvfbSuite.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;
using sxtest::artifactsFolder;

constexpr int kLeft = 100, kTop = 80, kWidth = 320, kHeight = 200;
constexpr Point kButtonCentre{70, 36};  // host client coordinates

// A picture of the host's area, 0x00RRGGBB row after row.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

void savePng(const Picture& picture, const char* name) {
    std::vector<std::uint32_t> argb = picture.rgb;
    for (std::uint32_t& p : argb) p |= 0xFF000000u;
    GpBitmap* bitmap = nullptr;
    GdipCreateBitmapFromScan0(picture.width, picture.height, picture.width * 4, PixelFormat32bppARGB,
                              reinterpret_cast<std::uint8_t*>(argb.data()), &bitmap);
    const std::string png = imageToBytes(bitmap);
    GdipDisposeImage(bitmap);
    std::ofstream(artifactsFolder() / name, std::ios::binary) << png;
}

// The scene both back ends show: an opaque host with a text button (with a tip) and a
// label in Chinese.
struct Scene {
    HostWindow host;
    ButtonElement button;
    LabelElement label;
    Hwnd window;

    bool build() {
        HostCreateArgs args;
        args.x = kLeft, args.y = kTop, args.width = kWidth, args.height = kHeight;
        args.backgroundColor = 0xF0E8E0;
        args.topmost = 1;
        window = host.create(args);
        if (!window) return false;
        TextButtonArgs ok;
        ok.left = 20, ok.top = 20, ok.width = 100, ok.height = 32;
        ok.caption = "确定";
        ok.tooltipText = "播放选中的声音";
        LabelCreateArgs text;
        text.left = 20, text.top = 80, text.width = 280, text.height = 40;
        text.caption = "音效板：点击或按热键播放";
        return button.createTextButton(window, ok) > 0 && label.create(window, text) > 0;
    }
    ~Scene() {
        if (IsWindow(window)) DestroyWindow(window);
    }
};

// Pixels whose 3 x 3 neighbourhood changes sharply in the reference: the edges of glyphs
// and of anti-aliased outlines, where two rasterisations may round differently.
bool onEdge(const Picture& p, int x, int y) {
    auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    for (int shift : {0, 8, 16}) {
        int lo = 255, hi = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = std::clamp(x + dx, 0, p.width - 1), ny = std::clamp(y + dy, 0, p.height - 1);
                lo = std::min(lo, channel(p.at(nx, ny), shift));
                hi = std::max(hi, channel(p.at(nx, ny), shift));
            }
        }
        if (hi - lo > 24) return true;
    }
    return false;
}

// The same scene on the headless desktop, as its composed surface.
Picture headlessReference() {
    Picture picture;
    if (!InitWindowSystem(BackendKind::Headless)) return picture;
    initModuleGlobals();
    {
        Scene scene;
        MSG m;
        if (scene.build()) {
            while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            if (const Surface* s = GetWindowSurface(scene.window); s && s->width == kWidth && s->height == kHeight) {
                picture.width = kWidth, picture.height = kHeight;
                for (std::uint32_t p : s->pixels) picture.rgb.push_back(p & 0xFFFFFF);
            }
        }
    }
    freeModuleGlobals();
    ShutdownWindowSystem();
    return picture;
}

class ControlsX11 : public testing::HostXvfbSuite {
protected:
    void TearDown() override {
        scene.reset();
        HostXvfbSuite::TearDown();
    }

    Picture screenshot(int left, int top, int width, int height) {
        XSync(probe, False);
        Picture picture;
        XImage* shot = XGetImage(probe, DefaultRootWindow(probe), left, top, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!shot) return picture;
        picture.width = width, picture.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.rgb.push_back(XGetPixel(shot, x, y) & 0xFFFFFF);
        XDestroyImage(shot);
        return picture;
    }

    // A mapped override-redirect child of the root at exactly that rectangle.
    bool overrideRedirectWindowAt(const Rect& r) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(probe, DefaultRootWindow(probe), &root, &parent, &children, &count)) return false;
        bool found = false;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(probe, children[i], &a)) continue;
            found = a.override_redirect && a.map_state == IsViewable && a.x == r.left && a.y == r.top &&
                    a.width == r.width() && a.height == r.height();
        }
        if (children) XFree(children);
        return found;
    }

    void pointTo(Point client) {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), kLeft + client.x, kTop + client.y, 0);
        XFlush(probe);
    }

    std::unique_ptr<Scene> scene;
};

TEST_F(ControlsX11, TheSceneMatchesTheHeadlessDrawingAndHoveringShowsTheTip) {
    scene = std::make_unique<Scene>();
    ASSERT_TRUE(scene->build());
    Picture shot;
    const bool drawn = pumpUntil([&] {
        shot = screenshot(kLeft, kTop, kWidth, kHeight);
        return !shot.rgb.empty() && shot.at(5, 5) == 0xE0E8F0 && shot.at(70, 36) != 0xE0E8F0;
    });
    if (!shot.rgb.empty()) savePng(shot, "controls_x11_scene.png");
    ASSERT_TRUE(drawn) << "the host's composition did not reach the screen";

    // Hover: the pointer comes to rest on the button, as a hand moves it, in two steps.
    pointTo({kButtonCentre.x - 3, kButtonCentre.y});
    pumpUntil([] { return false; }, 5);
    pointTo(kButtonCentre);
    const Hwnd tip = scene->button.tooltip().getWindow();
    ASSERT_TRUE(pumpUntil([&] { return !GetTooltipShownText(tip).empty(); }));
    EXPECT_EQ(GetTooltipShownText(tip), "播放选中的声音");
    Rect tipRect;
    GetWindowRect(tip, &tipRect);
    EXPECT_TRUE(pumpUntil([&] { return overrideRedirectWindowAt(tipRect); }))
        << "the tip is not a mapped override-redirect window where it says it is";
    Picture withTip;
    const bool tipDrawn = pumpUntil([&] {
        withTip = screenshot(tipRect.left, tipRect.top, tipRect.width(), tipRect.height());
        return !withTip.rgb.empty() && withTip.at(withTip.width / 2, 1) == 0xFFFFE1;
    });
    const Picture around = screenshot(kLeft, kTop, kWidth, kHeight + 60);
    if (!around.rgb.empty()) savePng(around, "controls_x11_tooltip.png");
    EXPECT_TRUE(tipDrawn) << "the tip's window shows no tip";

    // The same scene drawn headless, compared with the first screenshot.
    scene.reset();
    XCloseDisplay(probe);
    probe = nullptr;
    freeModuleGlobals();
    ShutdownWindowSystem();
    const Picture reference = headlessReference();
    ASSERT_TRUE(InitWindowSystem(BackendKind::X11));  // for TearDown
    initModuleGlobals();
    ASSERT_EQ(reference.rgb.size(), shot.rgb.size());
    savePng(reference, "controls_headless_scene.png");
    int differing = 0, inked = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (reference.at(x, y) != 0xE0E8F0) ++inked;
            if (shot.at(x, y) != reference.at(x, y) && !onEdge(reference, x, y)) ++differing;
        }
    }
    EXPECT_GT(inked, 1000) << "the reference shows no controls";
    EXPECT_EQ(differing, 0) << "the screen differs from the headless drawing away from text edges";
}

}  // namespace
}  // namespace sonivex
