// The paint frame most element classes share: a fresh element buffer per paint, a Canvas
// on it bound to the host and element (so the element's draw hook sees every primitive),
// then the buffer handed to the host with presentElement; or, while the capture cell
// holds a snapshot request, the same drawing into a 32-bit ARGB bitmap whose PNG bytes go
// into the cell, with nothing presented.
#pragma once

#include <functional>

#include "platform/types.h"
#include "ui/core/ElementBase.h"

namespace sonivex {

class Canvas;

class FramedElement : public ElementBase {
public:
    static bool isSnapshotRequest(const std::string& bytes) { return bytes.size() == 1 && bytes[0] == '\x01'; }

protected:
    FramedElement() = default;
    // Mode 0 draws into the buffer only, any other mode presents as well. The DC the
    // drawing goes to is handed to `draw` through the canvas; nothing is drawn when the
    // element has no buffer (not registered, or hidden). True when a buffer was drawn.
    bool paintFrame(int mode, const std::function<void(Canvas&)>& draw);
    // Draws into a new buffer (the caller owns it) instead of the element's; 0 when the
    // element has no size. A snapshot request is served as in paintFrame and gives 0.
    platform::Hdc paintToNewBuffer(const std::function<void(Canvas&)>& draw);
};

}  // namespace sonivex
