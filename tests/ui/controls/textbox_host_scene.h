// A text box on a headless host for the message, clipboard and property tests: boxes
// made at the scene's place, points named by text places, and what the box's last
// picture shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/controls/control_scene.h"

namespace sonivex::testing {

class TextBoxScene : public ControlScene {
protected:
    int makeBox(TextBoxElement& box, TextBoxCreateArgs args = {}) {
        args.left = kLeft, args.top = kTop;
        const int index = box.create(window, args);
        EXPECT_GT(index, 0);
        box.redraw();
        return index;
    }
    // The host point (packed) on the caret line of a place: at the column's edge, halfway
    // down the display line.
    static platform::LPARAM pointOf(const TextBoxElement& box, TextPlace place) {
        const platform::Rect r = box.lineRect(place.para, place.line);
        return at(box, box.columnX(place.para, place.line, place.column, 1), (r.top + r.bottom) / 2);
    }
    // Presses at one place, drags to another and releases there.
    void drag(const TextBoxElement& box, TextPlace from, TextPlace to) {
        send(box, platform::WM_LBUTTONDOWN, 0, pointOf(box, from));
        send(box, platform::WM_MOUSEMOVE, 0, pointOf(box, to));
        send(box, platform::WM_LBUTTONUP, 0, pointOf(box, to));
    }
    // How many pixels of the box's last picture are exactly the colour (ARGB).
    static int pixelsOf(const TextBoxElement& box, std::uint32_t argb) {
        const platform::Surface* s = platform::GetDCSurface(box.cleanDc());
        int count = 0;
        for (int y = 0; s && y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) count += s->at(x, y) == argb ? 1 : 0;
        return count;
    }
    // The box's last picture, row by row.
    static std::vector<std::uint32_t> picture(const TextBoxElement& box) {
        const platform::Surface* s = platform::GetDCSurface(box.cleanDc());
        std::vector<std::uint32_t> out;
        for (int y = 0; s && y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) out.push_back(s->at(x, y));
        return out;
    }
    // A multi-line box holding 30 lines, far more than it shows: its bar has a range.
    VScrollBarElement& makeTallBox(TextBoxElement& box) {
        makeBox(box, {.text = lines(30), .multiLine = 1});
        EXPECT_GT(box.scrollBar().getMaximum(), 40);
        return box.scrollBar();
    }
    // A text of `count` one-digit paragraphs, tall enough to scroll a default box.
    static std::string lines(int count) {
        std::string text = "1";
        for (int i = 2; i <= count; ++i) text += "\r\n" + std::to_string(i % 10);
        return text;
    }

    static constexpr std::uint32_t kSelectionArgb = 0xFF0066B2;  // 0xB26600 at alpha 255
};

}  // namespace sonivex::testing
