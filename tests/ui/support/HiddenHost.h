// A top-level host made hidden, for what goes on before its show and its first paint. With a
// show effect, a redraw its elements ask for before that paint does not stand in for it.
#pragma once

#include "platform/types.h"
#include "ui/window/HostWindow.h"

namespace sonivex::testing {

inline platform::Hwnd createHiddenHost(HostWindow& host, const platform::Rect& place, int showEffect = 0) {
    HostCreateArgs args;
    args.showEffect = showEffect;
    args.x = place.left, args.y = place.top, args.width = place.width(), args.height = place.height();
    args.visible = 0;
    return host.create(args);
}

}  // namespace sonivex::testing
