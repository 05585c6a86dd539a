// Putting elements on the screen. An element's present has the host compose just the
// element's area (the host's component answers ComponentBase::composeForPresent; a host
// window with its composition, which also keeps its composed layer current) and copies
// it to the window: on a layered host (and
// on a child window of one) through the layered-window update, on any other host through
// the window's DC.
#pragma once

#include <optional>

#include "platform/types.h"

namespace sonivex {

// The plain route of a present: composes the element's area and copies it to the host
// window's DC, clipped to the element's rectangle grown right and down by twice its state
// style's size, leaving the host's child windows alone.
void blitElementToHost(platform::Hwnd host, int elementIndex, std::optional<platform::Rect> area = std::nullopt);

}  // namespace sonivex
