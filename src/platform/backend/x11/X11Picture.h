// What an X window shows of a top-level's composed surface. The picture keeps its own copy of
// the pixels it sent: in two shared-memory segments (MIT-SHM) that take turns when the server
// offers them, so the server reads the pixels without a copy through the socket and while the
// next picture is being copied, else in process memory sent with XPutImage. Copying is also
// where a change of the fully transparent pixels is noticed (a bit per pixel), so shapes are
// rebuilt only when they can have changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/types.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace platform::detail {

class X11Picture {
public:
    X11Picture(Display* dpy, Visual* visual, int depth, bool shm);
    ~X11Picture();
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    // Sends the surface to the window: a layered window's pixels as they are, answering
    // whether the set of fully transparent pixels differs from the last picture sent (always
    // true after a resize); any other window's opaque.
    bool put(::Window xw, GC gc, const Surface& surface, bool layered);
    // Sends the last picture again (an exposed window).
    void reput(::Window xw, GC gc);
    // The server's word that it has read a shared segment (an event the loop came upon).
    bool isCompletion(const XEvent& e) const;
    void completed(const XEvent& e);
    bool usesShm() const { return segments_[0].image != nullptr; }

private:
    struct Segment {
        XImage* image = nullptr;
        XShmSegmentInfo info{};
        int pending = 0;  // puts the server has not finished reading
    };

    void resize(int width, int height);
    bool attachShm(Segment& seg, int width, int height);
    void releaseShm();
    void waitFor(Segment& seg);

    Display* dpy_;
    Visual* visual_;
    int depth_;
    bool tryShm_;
    int completionEvent_;
    int width_ = 0, height_ = 0;
    Segment segments_[2];
    int current_ = 0;
    std::vector<std::uint32_t> heap_;      // the copy when there is no segment
    std::vector<std::uint8_t> clearMask_;  // a bit per pixel of the last picture: alpha 0
};

// Copies `count` pixels, keeping `mask` (a bit per pixel, set for alpha 0) up to date; true
// when any pixel turned fully transparent or stopped being so.
bool copyNotingClearPixels(std::uint32_t* to, const std::uint32_t* from, std::size_t count, std::uint8_t* mask);

// Copies `count` pixels with their alpha made 255.
void copyOpaque(std::uint32_t* to, const std::uint32_t* from, std::size_t count);

// Runs of pixels with alpha above 0, as X rectangles; rows that repeat the row above are
// joined to it.
std::vector<XRectangle> opaqueRuns(const std::uint32_t* pixels, int width, int height);

// Whether the server can map our shared memory (false for remote displays and servers
// without MIT-SHM).
bool serverSharesMemory(Display* dpy);

}  // namespace platform::detail
