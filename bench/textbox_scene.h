// A text box on the benchmarks' shown headless host (400x300), painted once; the box goes
// before the scene it stands on.
#pragma once

#include <memory>

#include "support/headless_scene.h"
#include "ui/controls/TextBoxElement.h"

struct TextBoxScene : HeadlessScene {
    explicit TextBoxScene(const sonivex::TextBoxCreateArgs& args) : HeadlessScene(400, 300) {
        box->create(window, args);
        box->redraw();
    }
    ~TextBoxScene() { box.reset(); }
    std::unique_ptr<sonivex::TextBoxElement> box = std::make_unique<sonivex::TextBoxElement>();
};
