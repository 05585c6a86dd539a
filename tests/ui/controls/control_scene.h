// A host for control tests on the headless desktop: 300 x 200 at the screen's corner,
// opaque so that the desktop's pointer reaches it, shown and painted. Hovering moves the
// desktop pointer and lets virtual time pass until a tooltip's show delay is over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/virtual_time.h"
#include "ui/support/HostDesktop.h"
#include "ui/window/HostWindow.h"

namespace sonivex::testing {

class ControlScene : public HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        HostCreateArgs args;
        args.x = 0, args.y = 0, args.width = 300, args.height = 200;
        args.backgroundColor = 0x303030;
        window = host.create(args);
        ASSERT_TRUE(window);
        pump();
    }

    // Rests the pointer on a host client point long enough for a tip to show.
    void hover(platform::Point client) {
        platform::headless::mouseMove(client);  // the host sits at the screen's origin
        runFor(clock_, platform::GetDoubleClickTime() + 50);
    }
    void leaveHost() {
        platform::headless::mouseMove({295, 195});
        platform::headless::mouseMove({600, 500});
        runFor(clock_, 50);
    }
    void wait(std::uint64_t ms) { runFor(clock_, ms); }

    HostWindow host;
    platform::Hwnd window;
};

}  // namespace sonivex::testing
