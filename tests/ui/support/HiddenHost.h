// A top-level host made hidden, for what goes on before its show and its first paint.
#pragma once

#include "platform/types.h"
#include "ui/window/HostWindow.h"

namespace sonivex::testing {

inline platform::Hwnd createHiddenHost(HostWindow& host, const platform::Rect& place) {
    HostCreateArgs args;
    args.x = place.left, args.y = place.top, args.width = place.width(), args.height = place.height();
    args.visible = 0;
    return host.create(args);
}

}  // namespace sonivex::testing
