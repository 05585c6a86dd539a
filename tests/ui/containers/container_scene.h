// The scene the menu and dialog tests share: the headless desktop (1024 x 768, a 30-pixel
// panel at the bottom) with the library's pictures loaded, an owner host, routines made
// from lambdas, and helpers that point at a menu's items with the injected mouse.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "routines.h"
#include "ui/containers/PopupMenu.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostDesktop.h"
#include "ui/support/TestElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex::testing {

class ContainerScene : public HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        initUiLibrary();  // the check, radio and arrow pictures
        HostCreateArgs args;
        args.x = 100, args.y = 100, args.width = 500, args.height = 400;
        args.backgroundColor = 0x303030;
        owner = ownerHost.create(args);
        ASSERT_TRUE(owner);
        pump();
    }
    void TearDown() override {
        HostDesktop::TearDown();
        freeUiLibrary();
    }

    std::intptr_t routine(std::function<void(const std::intptr_t*)> body, std::intptr_t result = 0) {
        return routines.make(std::move(body), result);
    }

    // A created menu holding the texts; "-" is a separator.
    platform::Hwnd fill(PopupMenuElement& menu, const std::vector<std::string>& texts, int width = 150) {
        const platform::Hwnd w = menu.create(owner, width);
        for (const std::string& text : texts) {
            PopupMenuItemArgs args;
            args.separator = text == "-" ? 1 : 0;
            args.text = text == "-" ? "" : text;
            menu.insertItem(args);
        }
        return w;
    }

    static platform::Rect windowRect(platform::Hwnd w) {
        platform::Rect r;
        platform::GetWindowRect(w, &r);
        return r;
    }
    // The screen point in the middle of item `index`.
    static platform::Point itemPoint(const PopupMenuElement& menu, int index) {
        const platform::Rect r = menu.itemRect(index);
        const platform::Rect w = windowRect(menu.getWindow());
        return {w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    }
    // Moves the mouse there and lets the hover report come.
    void hoverAt(platform::Point p) {
        platform::headless::mouseMove(p);
        pump();
        clock_->advance(2);
        pump();
    }
    void hoverItem(const PopupMenuElement& menu, int index) { hoverAt(itemPoint(menu, index)); }
    void clickAt(platform::Point p) {
        platform::headless::click(p);
        pump();
    }
    // Lets every wait (the closing delay among them) run out.
    void settle(int ms = 200) {
        for (int i = 0; i < ms; i += 10) {
            clock_->advance(10);
            pump();
        }
    }
    // Pops the menu up at (300, 200) and lets it paint.
    void show(PopupMenuElement& menu) {
        menu.popup(300, 200);
        pump();
    }
    static bool shown(const PopupMenuElement& menu) { return platform::IsWindowVisible(menu.getWindow()) != 0; }

    Routines routines;
    HostWindow ownerHost;
    platform::Hwnd owner;
};

}  // namespace sonivex::testing
