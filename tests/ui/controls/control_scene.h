// A host scene for the control tests: the library's built-in pictures loaded, messages
// sent to an element the way its host delivers them, and the virtual clock stepped one
// millisecond at a time so every timer fires at its own moment.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "ui/core/Events.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostScene.h"

namespace sonivex::testing {

class ControlScene : public HostScene {
protected:
    void SetUp() override {
        HostScene::SetUp();
        initUiLibrary();
    }
    void TearDown() override {
        freeUiLibrary();
        HostScene::TearDown();
    }

    // Create arguments placed at (kLeft, kTop) of the scene's host.
    template <typename Args>
    Args onHost(Args args) const {
        args.host = window;
        args.left = kLeft;
        args.top = kTop;
        return args;
    }
    // The third value of each call of a routine (what a scroll or step handler was told).
    static std::vector<std::intptr_t> thirdValues(const RecordingRoutine& routine) {
        std::vector<std::intptr_t> out;
        for (const auto& call : routine.calls) out.push_back(call.at(2));
        return out;
    }

    platform::LRESULT send(const ElementBase& e, platform::UINT msg, platform::WPARAM w = 0, platform::LPARAM l = 0) {
        return sendElementEvent(e.getIndex(), window, msg, w, l);
    }
    // A point given in the element's own coordinates, packed in host coordinates.
    static platform::LPARAM at(const ElementBase& e, int x, int y) {
        return platform::MAKELPARAM(e.getHostLeft() + x, e.getHostTop() + y);
    }
    // Advances the clock by ms, handling what is due after each millisecond; `each`
    // sees the elapsed time.
    void tick(int ms, const std::function<void(int)>& each = {}) {
        for (int i = 1; i <= ms; ++i) {
            clock_->advance(1);
            pump();
            if (each) each(i);
        }
    }

    static constexpr int kLeft = 10;
    static constexpr int kTop = 20;
    // The pixel (premultiplied ARGB) of the element's buffer.
    std::uint32_t bufferPixel(int index, int x, int y) {
        return platform::GetDCSurface(rec(index).bufferDc)->at(x, y);
    }
};

}  // namespace sonivex::testing
