// The last step of every element paint: presentElement finishes the element's buffer
// before the host composes it. An element with a state frame gets its buffer replaced by
// a copy grown by the frame width on every side with the frame drawn around the image;
// then the element's draw hook, when it is registered in after-paint mode, is called
// once with the finished buffer. The host's own paint calls it too, for its hook only.
//
// The buffer an element drew on stays a valid DC until the element has ended its canvas:
// a replaced buffer is retired, not deleted, and the retired DCs are deleted once no
// presentation is running (at the next presentation or the host's next paint).
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "ui/draw/DrawHook.h"

namespace platform {
struct GpGraphics;
}

namespace sonivex {

// 1 when no hook was called or the hook answered 0; 0 when it answered non-zero.
int presentElement(platform::Hwnd host, DrawHook routine, std::intptr_t enabled, std::intptr_t elementIndex,
                   platform::GpGraphics* graphics, platform::Hdc bufferDc);
// The same last step for a face drawn apart from the element's buffer (a picture a fade
// brings in): the draw hook is called with the face, and the element's buffer is left
// alone. Returns a new DC holding the face inside the element's state frame, which the
// caller takes in the face's place (it owns both), or none when the element has no frame.
platform::Hdc presentFace(platform::Hwnd host, DrawHook routine, std::intptr_t enabled, std::intptr_t elementIndex,
                          platform::GpGraphics* graphics, platform::Hdc face);
// The host's own paint: its hook gets the window handle in place of an element index and
// state 0. (Window handles are small numbers and may equal an element's index, so the
// host's layer never goes through the element path.)
int presentHostLayer(platform::Hwnd host, DrawHook routine, std::intptr_t enabled, platform::GpGraphics* graphics,
                     platform::Hdc layer);
// The DC that now holds the element's image: the given one without a frame, else the new
// framed DC (which becomes the element's buffer).
platform::Hdc applyStateFrame(const platform::Rect& elementRect, platform::Hwnd host, int elementIndex,
                              platform::Hdc bufferDc);
// A new DC with the element's frame drawn and a copy of `picture` inside it, or none
// without a frame.
platform::Hdc framedCopy(const platform::Rect& elementRect, platform::Hwnd host, int elementIndex,
                         platform::Hdc picture);
// A new DC with the element's frame drawn and its inside empty, or none without a frame.
// `host` is a host index when it lies in 1..count of the host table, else a window.
platform::Hdc renderStateFrame(const platform::Rect& elementRect, std::intptr_t host, int elementIndex,
                               int& frameWidth);
// StretchBlt with CAPTUREBLT (raster operation 0 is SRCCOPY); a failure sets lastGdipStatus.
int stretchBlit(platform::Hdc dest, int x, int y, int width, int height, platform::Hdc src, int srcX, int srcY,
                int srcWidth, int srcHeight, platform::DWORD rop = 0);
// Deletes the buffers that state frames replaced, unless a presentation is running.
void releaseRetiredBuffers();

}  // namespace sonivex
