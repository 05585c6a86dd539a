// What the X11 tests of host elements share: a host of the program's own X11 back end at
// a fixed place of the private Xvfb screen, the picture the host composes from its
// elements, the check that the screen shows that picture (the screenshot is saved either
// way), and the pointer and buttons driven through XTest in host coordinates.
#pragma once

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostXvfbSuite.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace sonivex::testing {

class HostX11Scene : public HostXvfbSuite {
protected:
    HostX11Scene(int width, int height, const char* title = nullptr)
        : width_(width), height_(height), title_(title) {}
    void SetUp() override {
        HostXvfbSuite::SetUp();
        if (!x11Ready()) return;
        initUiLibrary();
        HostCreateArgs args;
        args.x = kScreenLeft, args.y = kScreenTop, args.width = width_, args.height = height_;
        args.backgroundColor = 0xF0F0F0;
        args.topmost = 1;
        if (title_ != nullptr) args.title = title_;
        window = host.create(args);
    }
    void TearDown() override {
        destroyElements();
        if (platform::IsWindow(window)) platform::DestroyWindow(window);
        freeUiLibrary();
        HostXvfbSuite::TearDown();
    }
    // Elements the scene owns go before their host.
    virtual void destroyElements() {}

    std::vector<std::uint32_t> composition() {
        const platform::Hdc dc = renderChildren(window, RenderRequest{});
        const platform::Surface* surface = dc ? platform::GetDCSurface(dc) : nullptr;
        std::vector<std::uint32_t> pixels;
        if (surface && surface->width >= width_ && surface->height >= height_)
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x) pixels.push_back(surface->row(y)[x] & 0xFFFFFF);
        if (dc) platform::DeleteDC(dc);
        return pixels;
    }
    // The screen matches the composition but for a few pixels (glyph edges that the two
    // paths may round apart). Returns the screenshot.
    std::vector<std::uint32_t> expectScreenShowsTheComposition(
        const char* name, const std::function<bool(const std::function<bool()>&)>& pump = {}) {
        const std::vector<std::uint32_t> wanted = composition();
        EXPECT_EQ(wanted.size(), static_cast<std::size_t>(width_ * height_));
        std::vector<std::uint32_t> shot;
        std::size_t differing = 0;
        const std::function<bool()> matches = [&] {
            shot = screenPixels(kScreenLeft, kScreenTop, width_, height_);
            if (shot.size() != wanted.size()) return false;
            differing = 0;
            for (std::size_t i = 0; i < shot.size(); ++i) differing += shot[i] != wanted[i] ? 1 : 0;
            return differing * 200 < shot.size();
        };
        if (pump) {
            pump(matches);
        } else {
            pumpUntil(matches);
        }
        savePixels(shot, width_, height_, name);
        EXPECT_LT(differing * 200, wanted.size()) << differing << " pixels differ";
        return shot;
    }
    void shoot(const char* name) {
        savePixels(screenPixels(kScreenLeft, kScreenTop, width_, height_), width_, height_, name);
    }

    // Lets the window system and the program trade a few rounds of messages.
    void settle() {
        int rounds = 0;
        pumpUntil([&] { return ++rounds > 20; });
    }
    void pointer(int x, int y) {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), kScreenLeft + x, kScreenTop + y, 0);
        XFlush(probe);
        settle();
    }
    void button(unsigned number, bool down) {
        XTestFakeButtonEvent(probe, number, down ? True : False, 0);
        XFlush(probe);
        settle();
    }
    // A left click at a point of the host, with a modifier key held when one is given.
    void clickAt(int x, int y, KeySym modifier = NoSymbol) {
        const KeyCode key = modifier != NoSymbol ? XKeysymToKeycode(probe, modifier) : 0;
        pointer(x, y);
        if (key) XTestFakeKeyEvent(probe, key, True, 0);
        button(1, true);
        button(1, false);
        if (key) XTestFakeKeyEvent(probe, key, False, 0);
        XFlush(probe);
        settle();
    }

    static constexpr int kScreenLeft = 100, kScreenTop = 80;
    const int width_, height_;
    const char* title_;
    HostWindow host;
};

}  // namespace sonivex::testing
