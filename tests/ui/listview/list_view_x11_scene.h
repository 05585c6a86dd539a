// What the list view's X11 tests share: a titled host at a fixed place of the private
// Xvfb screen with one list view, the picture the host composes from its elements, and
// the check that the screen shows that picture (the screenshot is saved either way).
#pragma once

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"
#include "ui/core/UiLibrary.h"
#include "ui/listview/ListViewElement.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/support/HostXvfbSuite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sonivex::testing {

class ListViewX11Scene : public HostXvfbSuite {
protected:
    ListViewX11Scene(int width, int height) : width_(width), height_(height) {}
    void SetUp() override {
        HostXvfbSuite::SetUp();
        if (!x11Ready()) return;
        initUiLibrary();
        HostCreateArgs args;
        args.x = kScreenLeft, args.y = kScreenTop, args.width = width_, args.height = height_;
        args.backgroundColor = 0xF0F0F0;
        args.topmost = 1;
        args.title = kTitle;
        window = host.create(args);
    }
    void TearDown() override {
        list.destroy();
        if (platform::IsWindow(window)) platform::DestroyWindow(window);
        freeUiLibrary();
        HostXvfbSuite::TearDown();
    }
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
    std::vector<std::uint32_t> expectScreenShowsTheComposition(const char* name,
                                                               const std::function<bool(const std::function<bool()>&)>&
                                                                   pump = {}) {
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

    static constexpr int kScreenLeft = 100, kScreenTop = 80;
    static constexpr const char* kTitle = "list-view";
    const int width_, height_;
    HostWindow host;
    ListViewElement list;
};

}  // namespace sonivex::testing
