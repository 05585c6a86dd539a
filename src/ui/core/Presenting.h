// Putting elements on the screen. A host composes its elements' buffers over its
// background layer for one area at a time, and an element's present copies just that
// area to the window: on a layered host (and on a child window of one) through the
// layered-window update, on any other host through the window's DC.
#pragma once

#include <optional>

#include "platform/types.h"

namespace sonivex {

// A new memory DC of the window's client size (the caller deletes it) holding, for the
// given area (else element n's rectangle widened right and down by twice its state
// style's size, else the whole window): the background layer ("Fcsx_bjcj") when the host
// has one, then every shown element's buffer in drawing order; with a fade layer given
// it is blended over the result at the fade alpha.
platform::Hdc renderChildren(platform::Hwnd window, std::optional<platform::Hdc> fadeLayer = {},
                             std::optional<int> fadeAlpha = {}, std::optional<int> elementIndex = {},
                             std::optional<platform::Rect> area = {});
// The plain route of a present: composes the element's area and copies it to the host
// window's DC, clipped to the element's rectangle grown right and down by twice its state
// style's size, leaving the host's child windows alone.
void blitElementToHost(platform::Hwnd host, int elementIndex);

}  // namespace sonivex
