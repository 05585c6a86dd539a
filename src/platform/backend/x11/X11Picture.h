// What an X window shows of a top-level's composed surface.
//
// Where the server has MIT-SHM, a layered window's surface itself lives in shared memory
// (`SharedPixels`, handed to the window's surface as its pixel memory), and a present puts
// it straight from there: no copy is made. Its first picture at a size is sent from the heap
// with XPutImage instead (a window shown once, as a drop shadow, never needs the segment);
// the back end moves the surface over with the next. A plain window's own surface is put
// straight as well where its alpha cannot show (no compositor runs, or every pixel put is
// opaque): from its shared memory if it has moved there, else sent from the heap. Any other
// picture is copied first: a plain window's with its alpha made opaque, into two shared
// segments that take turns (so the next picture is copied while the server still reads the
// last), else into process memory sent with XPutImage. The second segment is made only when a picture is due while the
// server still reads the first; the copy buffers go once painting is quiet. Either way a layered window's fully transparent pixels are noted (a
// bit per pixel, `ClearPixels`), so shapes are rebuilt only when they can have changed; the
// window system's copy of a new picture into the surface notes them as it copies, and a
// put reads only what no copy noted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gdi/ClearPixels.h"
#include "platform/gdi/Surface.h"
#include "platform/types.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace platform::detail {

// Pixel memory in shared segments attached to the server, one a block. Blocks let go of
// are kept for the next of the same size (a window resized back and forth, the window
// system's spare picture) up to a few. It outlives the connection when surfaces still use
// it: after `disconnected` a block let go of is only unmapped.
class SharedPixels final : public PixelMemory {
public:
    explicit SharedPixels(Display* dpy) : dpy_(dpy), owner_(std::this_thread::get_id()) {}
    ~SharedPixels() override;

    // A new segment is zero (the system's); one kept for reuse holds its last picture.
    Block allocate(std::size_t bytes) override;
    bool release(void* block, std::size_t bytes) override;
    // The segment that holds `bytes` from `pixels` on, if they are a block of ours.
    const XShmSegmentInfo* segmentOf(const void* pixels, std::size_t bytes);
    // The connection is about to close: every block is detached from the server.
    void disconnected();
    // Painting is quiet: the blocks kept for reuse go.
    void releaseKept();

private:
    struct Segment {
        XShmSegmentInfo info{};
        std::size_t bytes = 0;
    };
    void drop(Segment& block);

    std::mutex mutex_;
    Display* dpy_;
    std::thread::id owner_;  // Xlib is called from the thread that made the connection only
    std::map<const void*, Segment> used_;
    std::vector<Segment> kept_;
};

// How a picture is put: a layered window's keeps its alpha; a compositor shows the alpha of
// a window's pixels (`alphaShows`), so a plain window's must then reach the server opaque;
// `own` says the surface is the window's own, which holds the picture until the next present
// (an exposure is answered from it).
struct PutMode {
    bool layered = false;
    bool alphaShows = true;
    bool own = false;
};

class X11Picture {
public:
    X11Picture(Display* dpy, Visual* visual, int depth, bool shm, std::shared_ptr<SharedPixels> shared);
    ~X11Picture();
    X11Picture(const X11Picture&) = delete;
    X11Picture& operator=(const X11Picture&) = delete;

    // Sends the areas of the surface that changed to the window (the whole surface after a
    // resize, or when nothing of it was sent before): a layered window's pixels as they
    // are, answering whether the set of fully transparent pixels differs from the last
    // picture sent (always true after a resize); any other window's opaque.
    bool put(::Window xw, GC gc, const Surface& surface, PutMode mode, std::vector<Rect> areas);
    // Sends the last picture again (an exposed window); `surface` is the window's, which is
    // the last picture when it was put without a copy.
    void reput(::Window xw, GC gc, const Surface& surface);
    // Whether a plain window's pixels reached the server with the alpha they were drawn with
    // (no compositor showed it then) since its last whole opaque picture: a compositor that
    // starts must be given the picture again.
    bool alphaKept() const { return alphaKept_; }
    // The server's word that it has read a shared segment (an event the loop came upon).
    bool isCompletion(const XEvent& e) const;
    bool ownsSegment(ShmSeg shmseg) const;
    void completed(const XEvent& e);
    bool usesShm() const { return segments_[0].image != nullptr; }
    // Whether a picture of this size was put before.
    bool holds(int width, int height) const { return width_ == width && height_ == height && width > 0; }
    // Painting is quiet: the copy buffers go. An exposure copies the window's surface
    // again; the next picture is copied whole.
    void releaseCopyBuffers();
    // Shared segments held, and pictures sent to the server, for tests.
    int segmentCount() const { return (segments_[0].image ? 1 : 0) + (segments_[1].image ? 1 : 0); }
    int putCount() const { return puts_; }
    // The note of the transparent pixels of the pictures put, which the copies into the
    // window's surface keep up to date as they copy (a picture of the size put last).
    ClearPixels& clearPixels() { return clear_; }

private:
    struct Segment {
        XImage* image = nullptr;
        XShmSegmentInfo info{};
        int pending = 0;  // puts the server has not finished reading
        Rect lacking;     // what went into the other segment since this one was written
    };

    void resize(int width, int height);
    void makeCopyBuffers();
    void makeSecondSegmentIfBusy();
    bool attachShm(Segment& seg, int width, int height);
    void detachShm(Segment& seg);
    void copyAreas(std::uint32_t* to, const std::uint32_t* from, const std::vector<Rect>& areas, bool layered) const;
    void releaseShm();
    void waitFor(Segment& seg);
    void takeCompletions();
    void putShared(::Window xw, GC gc, const Surface& surface, const XShmSegmentInfo& segment,
                   const std::vector<Rect>& areas);
    void putCopy(::Window xw, GC gc, const Rect& area);
    void putImage(::Window xw, GC gc, const std::uint32_t* pixels, const Rect& area);
    bool putStraight(::Window xw, GC gc, const Surface& surface, PutMode mode, const std::vector<Rect>& areas,
                     bool& changed);

    Display* dpy_;
    Visual* visual_;
    int depth_;
    bool tryShm_;
    std::shared_ptr<SharedPixels> shared_;
    int completionEvent_;
    int width_ = 0, height_ = 0;
    int puts_ = 0;
    bool direct_ = false;  // the last picture went from the window's shared memory
    bool sent_ = false;    // the last picture went from a plain window's heap memory
    bool alphaKept_ = false;
    bool copied_ = false;  // the copy buffers hold a picture
    bool secondRefused_ = false;  // the server would not take a second segment
    bool copyReleased_ = false;   // the copy went while quiet (a picture was put)
    bool copiedLayered_ = false;  // the last copy kept the alpha
    Segment segments_[2];
    int current_ = 0;
    std::vector<std::uint32_t> heap_;      // the copy when there is no segment
    ClearPixels clear_;  // alpha 0 in the pictures put
};

// Whether every pixel of the areas has alpha 255.
bool opaqueAreas(const std::uint32_t* pixels, int width, const std::vector<Rect>& areas);

// Copies `count` pixels with their alpha made 255.
void copyOpaque(std::uint32_t* to, const std::uint32_t* from, std::size_t count);

// Runs of pixels with alpha above 0, as X rectangles; rows that repeat the row above are
// joined to it.
std::vector<XRectangle> opaqueRuns(const std::uint32_t* pixels, int width, int height);

// Whether the server can map our shared memory (false for remote displays and servers
// without MIT-SHM).
bool serverSharesMemory(Display* dpy);

}  // namespace platform::detail
