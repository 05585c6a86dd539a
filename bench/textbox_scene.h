// A text box on the benchmarks' headless host (400x300), painted once; the window system
// is shut down with the scene.
#pragma once

#include <memory>

#include "headless_host.h"
#include "ui/controls/TextBoxElement.h"

struct TextBoxScene {
    explicit TextBoxScene(const sonivex::TextBoxCreateArgs& args) {
        window = startHeadlessHost(host, 400, 300);
        box = std::make_unique<sonivex::TextBoxElement>();
        box->create(window, args);
        box->redraw();
    }
    ~TextBoxScene() {
        box.reset();
        platform::DestroyWindow(window);
        sonivex::freeModuleGlobals();
        platform::ShutdownWindowSystem();
    }
    sonivex::HostWindow host;
    platform::Hwnd window;
    std::unique_ptr<sonivex::TextBoxElement> box;
};
