// The scene the combo box tests share: the container scene's owner host (at 100, 100 on
// the headless desktop, whose work area ends 30 pixels above the screen's bottom), a combo
// box on it, and helpers that press its parts and let a closing drop-down finish.
#pragma once

#include <string>
#include <vector>

#include "container_scene.h"
#include "ui/containers/ComboBox.h"

namespace sonivex::testing {

class ComboScene : public ContainerScene {
protected:
    // A combo box at (20, 30), 120 x 22 unless told, holding the texts.
    void make(const std::vector<std::string>& texts = {}, ComboCreateArgs args = {}) {
        if (args.left == 0 && args.top == 0) args.left = 20, args.top = 30;
        ASSERT_GT(combo.create(owner, args), 0);
        for (const std::string& text : texts) combo.addItem(text);
    }
    // A screen point of the combo box, from its own top-left.
    platform::Point at(int x, int y) {
        const platform::Rect r = combo.getHostRect();
        return {100 + r.left + x, 100 + r.top + y};
    }
    platform::Point arrow() {
        const platform::Rect b = combo.buttonRect();
        return at((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    platform::Hwnd dropWindow() { return combo.dropHost().getHwnd(); }
    bool dropShown() { return platform::IsWindow(dropWindow()) && platform::IsWindowVisible(dropWindow()); }
    // Lets a close effect run to its end.
    void finishClose() { settle(1000); }

    ComboBoxElement combo;
};

}  // namespace sonivex::testing
