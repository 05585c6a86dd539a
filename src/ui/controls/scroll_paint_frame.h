// The paint frame the scroll bars and the spin button share: a fresh element buffer per
// paint, a Canvas on it bound to the host and element (so the element's draw hook sees
// every primitive), then presenting; or, when the cached bitmap holds exactly the byte 1
// (a snapshot request), the same drawing into a 32-bit ARGB bitmap whose PNG bytes
// replace the cached bitmap, with nothing presented.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/core/ElementBase.h"

namespace sonivex {

class Canvas;

class FramedElement : public ElementBase {
public:
    // The cached bitmap bytes; replaced first when bytes are given.
    const std::string& cachedBitmap(std::optional<std::string> bytes = {});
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

private:
    void paintSnapshot(const std::function<void(Canvas&)>& draw);
    void paintOnDc(platform::Hdc dc, const std::function<void(Canvas&)>& draw);
};

}  // namespace sonivex
