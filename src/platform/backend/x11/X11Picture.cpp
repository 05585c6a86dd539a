#include "platform/backend/x11/X11Picture.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <X11/Xutil.h>

namespace platform::detail {
namespace {

bool attachFailed = false;

constexpr int kCompletionWaitMs = 50;

int noteAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

// Attaches the segment and waits for the server's verdict: a server on another machine
// answers BadAccess, which must not reach the program's error handler as a fault.
bool attachChecked(Display* dpy, XShmSegmentInfo& info) {
    XSync(dpy, False);
    attachFailed = false;
    XErrorHandler previous = XSetErrorHandler(noteAttachError);
    Status ok = XShmAttach(dpy, &info);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return ok && !attachFailed;
}

bool makeSegment(XShmSegmentInfo& info, std::size_t bytes) {
    info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info.shmid < 0) return false;
    info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes when both sides have detached, even if
    // the process dies.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (info.shmaddr == reinterpret_cast<char*>(-1)) {
        info.shmaddr = nullptr;
        return false;
    }
    info.readOnly = False;
    // Every segment is written whole before the server reads it (a window's picture moved
    // in, or the first copy of a picture).
    prepareForWriting(info.shmaddr, bytes);
    return true;
}

}  // namespace

// Win32 shows a window that is not layered opaque, whatever alpha its pixels carry; with an
// ARGB visual a compositor would blend them with what lies below.
void copyOpaque(std::uint32_t* to, const std::uint32_t* from, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), alpha));
#endif
    for (; i < count; ++i) to[i] = from[i] | 0xFF000000u;
}

bool opaqueAreas(const std::uint32_t* pixels, int width, const std::vector<Rect>& areas) {
    for (const Rect& r : areas) {
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
            // The alpha byte of all the pixels anded together is 255 only where each one's is.
            std::uint32_t all = 0xFFFFFFFFu;
            for (int x = r.left; x < r.right; ++x) all &= row[x];
            if ((all >> 24) != 0xFF) return false;
        }
    }
    return true;
}

bool serverSharesMemory(Display* dpy) {
    if (!XShmQueryExtension(dpy)) return false;
    XShmSegmentInfo info{};
    if (!makeSegment(info, 4096)) return false;
    bool ok = attachChecked(dpy, info);
    if (ok) XShmDetach(dpy, &info);
    shmdt(info.shmaddr);
    return ok;
}

namespace {

// One bit a pixel of the row, set where its alpha is above 0.
void shownBits(const std::uint32_t* row, int width, std::vector<std::uint64_t>& bits) {
    bits.assign((static_cast<std::size_t>(width) + 63) / 64, 0);
    int x = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time, as noteClearPixels reads them; x stays a multiple of 16, so
    // the sixteen bits never straddle two words.
    const __m128i zero = _mm_setzero_si128();
    auto alphas = [&](int at) {
        return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at)), 24);
    };
    for (; x + 16 <= width; x += 16) {
        __m128i low = _mm_packs_epi32(alphas(x), alphas(x + 4));
        __m128i high = _mm_packs_epi32(alphas(x + 8), alphas(x + 12));
        const auto clear = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packus_epi16(low, high), zero)));
        bits[x / 64] |= static_cast<std::uint64_t>(~clear & 0xFFFFu) << (x % 64);
    }
#endif
    for (; x < width; ++x)
        if (row[x] >> 24) bits[x / 64] |= std::uint64_t{1} << (x % 64);
}

// The first pixel from `from` on whose bit is `set`; `width` if there is none.
int nextBit(const std::vector<std::uint64_t>& bits, int from, bool set, int width) {
    for (std::size_t i = static_cast<std::size_t>(from) / 64; i < bits.size(); ++i) {
        std::uint64_t word = set ? bits[i] : ~bits[i];
        if (i == static_cast<std::size_t>(from) / 64) word &= ~std::uint64_t{0} << (from % 64);
        if (word) return std::min(width, static_cast<int>(i * 64) + __builtin_ctzll(word));
    }
    return width;
}

}  // namespace

std::vector<XRectangle> opaqueRuns(const std::uint32_t* pixels, int width, int height) {
    std::vector<XRectangle> rects;
    std::vector<std::uint64_t> bits, above;
    std::size_t previousStart = 0;
    for (int y = 0; y < height; ++y) {
        shownBits(pixels + static_cast<std::size_t>(y) * width, width, bits);
        // A row whose runs repeat the row above makes those runs one row taller, which
        // keeps the region small for the usual shapes (rounded corners, plain edges).
        if (y > 0 && bits == above) {
            for (std::size_t i = previousStart; i < rects.size(); ++i) ++rects[i].height;
            continue;
        }
        previousStart = rects.size();
        for (int x = nextBit(bits, 0, true, width); x < width;) {
            const int end = nextBit(bits, x, false, width);
            rects.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(end - x), 1});
            x = nextBit(bits, end, true, width);
        }
        std::swap(bits, above);
    }
    return rects;
}

// ---- Shared pixel memory -----------------------------------------------------------------

// Blocks kept for reuse once let go of: the window system's spare picture and a window's own.
constexpr std::size_t kKeptBlocks = 2;

SharedPixels::~SharedPixels() {
    for (Segment& block : kept_) shmdt(block.info.shmaddr);
}

PixelMemory::Block SharedPixels::allocate(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dpy_ || std::this_thread::get_id() != owner_ || bytes == 0) return {};
    Segment block;
    auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Segment& b) { return b.bytes == bytes; });
    const bool reused = kept != kept_.end();
    if (reused) {
        block = *kept;
        kept_.erase(kept);
    } else {
        if (!makeSegment(block.info, bytes)) return {};
        if (!attachChecked(dpy_, block.info)) {
            shmdt(block.info.shmaddr);
            return {};
        }
        block.bytes = bytes;
    }
    used_[block.info.shmaddr] = block;
    return {block.info.shmaddr, !reused};
}

bool SharedPixels::release(void* pixels, std::size_t) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = used_.find(pixels);
    if (it == used_.end()) return false;
    Segment block = it->second;
    used_.erase(it);
    if (dpy_ && std::this_thread::get_id() == owner_ && kept_.size() < kKeptBlocks) {
        kept_.push_back(block);
    } else {
        drop(block);
    }
    return true;
}

const XShmSegmentInfo* SharedPixels::segmentOf(const void* pixels, std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = used_.find(pixels);
    return it != used_.end() && bytes <= it->second.bytes ? &it->second.info : nullptr;
}

// The server lets go of its side when told, or when the connection closes; a block freed
// on another thread is only unmapped here.
void SharedPixels::drop(Segment& block) {
    if (dpy_ && std::this_thread::get_id() == owner_) XShmDetach(dpy_, &block.info);
    shmdt(block.info.shmaddr);
}

void SharedPixels::releaseKept() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Segment& block : kept_) drop(block);
    kept_.clear();
}

void SharedPixels::disconnected() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dpy_) return;
    for (Segment& block : kept_) drop(block);
    kept_.clear();
    for (auto& [address, block] : used_) XShmDetach(dpy_, &block.info);
    XSync(dpy_, False);
    dpy_ = nullptr;
}

// ---- The picture of a window ----------------------------------------------------------------

X11Picture::X11Picture(Display* dpy, Visual* visual, int depth, bool shm, std::shared_ptr<SharedPixels> shared)
    : dpy_(dpy), visual_(visual), depth_(depth), tryShm_(shm), shared_(std::move(shared)),
      completionEvent_(XShmGetEventBase(dpy) + ShmCompletion) {}

X11Picture::~X11Picture() { releaseShm(); }

bool X11Picture::attachShm(Segment& seg, int width, int height) {
    seg.image = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &seg.info,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!seg.image) return false;
    // Our rows are packed 32-bit pixels; any other layout takes the plain road.
    bool ok = seg.image->bytes_per_line == width * 4 && seg.image->bits_per_pixel == 32 &&
              makeSegment(seg.info, static_cast<std::size_t>(width) * height * 4);
    if (ok) {
        seg.image->data = seg.info.shmaddr;
        ok = attachChecked(dpy_, seg.info);
        if (!ok) shmdt(seg.info.shmaddr);
    }
    if (!ok) {
        seg.image->data = nullptr;
        XDestroyImage(seg.image);
        seg = Segment{};
    }
    return ok;
}

// The caller has made sure the server read what it was given.
void X11Picture::detachShm(Segment& seg) {
    if (!seg.image) return;
    XShmDetach(dpy_, &seg.info);
    seg.image->data = nullptr;  // the segment is not Xlib's to free
    XDestroyImage(seg.image);
    shmdt(seg.info.shmaddr);
    seg = Segment{};
}

void X11Picture::releaseShm() {
    if (!segments_[0].image) return;
    XSync(dpy_, False);  // the server has read what it was given
    for (Segment& seg : segments_) detachShm(seg);
    XSync(dpy_, False);
}

// Buffers that missed the last picture (it went straight from the window's pixels) go too.
void X11Picture::releaseCopyBuffers() {
    if (!segments_[0].image && heap_.empty()) return;
    releaseShm();
    heap_.clear();
    heap_.shrink_to_fit();
    current_ = 0;
    copyReleased_ = copied_;
    copied_ = false;
}

void X11Picture::resize(int width, int height) {
    releaseShm();
    heap_.clear();
    heap_.shrink_to_fit();
    clear_.reset(width, height);
    width_ = width, height_ = height;
    direct_ = sent_ = copied_ = copyReleased_ = secondRefused_ = false;
}

// The buffer a copied picture goes through, made once a picture of this size is copied.
void X11Picture::makeCopyBuffers() {
    if (segments_[0].image || !heap_.empty()) return;
    if (tryShm_ && attachShm(segments_[0], width_, height_)) return;
    tryShm_ = false;  // one failure is enough to know
    heap_.assign(static_cast<std::size_t>(width_) * height_, 0);
}

// A picture is due while the server may still read the one segment: a second one spares
// the wait. It holds nothing yet, so its first picture is copied whole.
void X11Picture::makeSecondSegmentIfBusy() {
    Segment& first = segments_[0];
    if (!first.image || segments_[1].image || secondRefused_) return;
    takeCompletions();
    if (first.pending == 0) return;
    if (!attachShm(segments_[1], width_, height_)) {
        secondRefused_ = true;
        return;
    }
    segments_[1].lacking = Rect{0, 0, width_, height_};
}
void X11Picture::completed(const XEvent& e) {
    const auto& done = reinterpret_cast<const XShmCompletionEvent&>(e);
    for (Segment& seg : segments_)
        if (seg.image && seg.info.shmseg == done.shmseg && seg.pending > 0) --seg.pending;
}

bool X11Picture::isCompletion(const XEvent& e) const { return e.type == completionEvent_; }

namespace {

Bool completionOf(Display*, XEvent* ev, XPointer arg) {
    auto* self = reinterpret_cast<X11Picture*>(arg);
    return self->isCompletion(*ev) && self->ownsSegment(reinterpret_cast<XShmCompletionEvent*>(ev)->shmseg);
}

}  // namespace

bool X11Picture::ownsSegment(ShmSeg shmseg) const {
    return (segments_[0].image && shmseg == segments_[0].info.shmseg) ||
           (segments_[1].image && shmseg == segments_[1].info.shmseg);
}

// The server's words that already came; other events stay queued for the loop.
void X11Picture::takeCompletions() {
    XEvent e;
    while (XCheckIfEvent(dpy_, &e, completionOf, reinterpret_cast<XPointer>(this))) completed(e);
}

// Waits until the server has read the segment: its completion event may already be
// waiting; else a round trip makes sure the server is done with every earlier request (a
// put that failed sends no completion, so none is waited for by itself).
void X11Picture::waitFor(Segment& seg) {
    // The word usually comes within a frame's time; a server that keeps silent longer is
    // asked with a round trip.
    for (int waited = 0; seg.pending > 0 && waited < kCompletionWaitMs; ++waited) {
        takeCompletions();
        if (seg.pending == 0) return;
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&fd, 1, 1);
    }
    if (seg.pending == 0) return;
    XSync(dpy_, False);
    takeCompletions();
    seg.pending = 0;
}

namespace {

Rect bounding(const std::vector<Rect>& areas) {
    Rect all;
    for (const Rect& r : areas) {
        if (r.empty()) continue;
        all = all.empty() ? r
                          : Rect{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                                 std::max(all.bottom, r.bottom)};
    }
    return all;
}

}  // namespace

// The window's own pixels go to the server without a copy wherever nothing in them must
// change: a layered window's from its shared memory, a plain window's where their alpha
// cannot show (from its shared memory, else sent from the heap).
bool X11Picture::putStraight(::Window xw, GC gc, const Surface& surface, PutMode mode, const std::vector<Rect>& areas,
                             bool& changed) {
    const std::uint32_t* from = surface.pixels.data();
    const std::size_t count = static_cast<std::size_t>(width_) * height_;
    if (!mode.layered && !(mode.own && (!mode.alphaShows || opaqueAreas(from, width_, areas)))) return false;
    const XShmSegmentInfo* segment = shared_ ? shared_->segmentOf(from, count * 4) : nullptr;
    if (mode.layered && !segment && !mode.own) return false;
    if (mode.layered) changed = clear_.putNoted(from, areas) || changed;
    sent_ = false;
    if (segment) {
        putShared(xw, gc, surface, *segment, areas);
    } else {
        for (const Rect& r : areas) putImage(xw, gc, from, r);
        direct_ = false;
        sent_ = true;
    }
    if (!mode.layered && !mode.alphaShows) {
        alphaKept_ = true;
    } else if (!mode.layered && areas.size() == 1 && areas[0] == Rect{0, 0, width_, height_}) {
        alphaKept_ = false;  // the whole picture, found opaque
    }
    copied_ = false;  // the copy buffers missed this picture
    return true;
}

bool X11Picture::put(::Window xw, GC gc, const Surface& surface, PutMode mode, std::vector<Rect> areas) {
    const bool layered = mode.layered;
    bool changed = surface.width != width_ || surface.height != height_;
    if (changed) resize(surface.width, surface.height);
    // What the copies noted holds for the window's own surface only.
    if (!mode.own) clear_.forgetCopies();
    if (!width_ || !height_) return changed;
    ++puts_;
    const Rect whole{0, 0, width_, height_};
    for (Rect& r : areas)
        r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width_), std::min(r.bottom, height_)};
    std::erase_if(areas, [](const Rect& r) { return r.empty(); });
    // A new size, or a picture not copied before, is put whole.
    if (changed || areas.empty()) areas.assign(1, whole);
    if (putStraight(xw, gc, surface, mode, areas, changed)) return changed;
    const std::uint32_t* from = surface.pixels.data();
    if (!copied_) areas.assign(1, whole);
    makeCopyBuffers();
    makeSecondSegmentIfBusy();
    // Two segments take turns: the next picture is copied while the server still reads the
    // last one. Each lacks what went into the other since it was last written.
    if (segments_[1].image) current_ = 1 - current_;
    Segment& seg = segments_[current_];
    if (seg.image) waitFor(seg);
    std::vector<Rect> copies = areas;
    if (seg.image && !seg.lacking.empty()) copies.push_back(seg.lacking);
    if (segments_[1].image) {
        Segment& other = segments_[1 - current_];
        other.lacking = bounding({other.lacking, bounding(areas)});
        seg.lacking = {};
    }
    auto* to = seg.image ? reinterpret_cast<std::uint32_t*>(seg.info.shmaddr) : heap_.data();
    copyAreas(to, from, copies, layered);
    if (layered) changed = clear_.putNoted(to, copies) || changed;
    direct_ = sent_ = false;
    copied_ = true;
    copiedLayered_ = layered;
    if (!layered) alphaKept_ = false;  // the copy holds the whole picture, opaque
    for (const Rect& r : copies) putCopy(xw, gc, r);
    return changed;
}

// The server reads the window's own pixels; the put is waited for, since the program may
// draw into them as soon as the present returns.
void X11Picture::putShared(::Window xw, GC gc, const Surface& surface, const XShmSegmentInfo& segment,
                           const std::vector<Rect>& areas) {
    auto w = static_cast<unsigned>(width_), h = static_cast<unsigned>(height_);
    auto& info = const_cast<XShmSegmentInfo&>(segment);
    XImage* image = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                                    reinterpret_cast<char*>(const_cast<std::uint32_t*>(surface.pixels.data())), &info,
                                    w, h);
    if (!image) return;
    if (image->bytes_per_line == width_ * 4 && image->bits_per_pixel == 32) {
        for (const Rect& r : areas) {
            XShmPutImage(dpy_, xw, gc, image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.width()),
                         static_cast<unsigned>(r.height()), False);
        }
        XSync(dpy_, False);
        direct_ = true;
    }
    image->data = nullptr;  // the pixels are the window's
    XDestroyImage(image);
}

void X11Picture::reput(::Window xw, GC gc, const Surface& surface) {
    if (!width_ || !height_) return;
    if (direct_) {
        const XShmSegmentInfo* segment = surface.width == width_ && surface.height == height_ && shared_
                                             ? shared_->segmentOf(surface.pixels.data(), surface.pixels.size() * 4)
                                             : nullptr;
        // Else the window's picture has changed place since; its present follows.
        if (segment) putShared(xw, gc, surface, *segment, {Rect{0, 0, width_, height_}});
        return;
    }
    if (sent_) {
        // Else the window's picture has changed size since; its present follows.
        if (surface.width == width_ && surface.height == height_)
            putImage(xw, gc, surface.pixels.data(), Rect{0, 0, width_, height_});
        return;
    }
    if (!copied_ && copyReleased_ && surface.width == width_ && surface.height == height_) {
        // The copy went while painting was quiet; the window's surface holds the picture
        // put last (and at most what a present on its way adds).
        makeCopyBuffers();
        Segment& seg = segments_[current_];
        copyAreas(seg.image ? reinterpret_cast<std::uint32_t*>(seg.info.shmaddr) : heap_.data(),
                  surface.pixels.data(), {Rect{0, 0, width_, height_}}, copiedLayered_);
        copied_ = true;
    }
    if (copied_) putCopy(xw, gc, Rect{0, 0, width_, height_});  // the buffer put last is whole
}

void X11Picture::copyAreas(std::uint32_t* to, const std::uint32_t* from, const std::vector<Rect>& areas,
                           bool layered) const {
    for (const Rect& r : areas) {
        for (int y = r.top; y < r.bottom; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * width_ + r.left;
            if (layered) {
                std::memcpy(to + at, from + at, static_cast<std::size_t>(r.width()) * 4);
            } else {
                copyOpaque(to + at, from + at, static_cast<std::size_t>(r.width()));
            }
        }
    }
}

void X11Picture::putCopy(::Window xw, GC gc, const Rect& area) {
    const auto w = static_cast<unsigned>(area.width()), h = static_cast<unsigned>(area.height());
    if (Segment& seg = segments_[current_]; seg.image) {
        XShmPutImage(dpy_, xw, gc, seg.image, area.left, area.top, area.left, area.top, w, h, True);
        ++seg.pending;
        return;
    }
    putImage(xw, gc, heap_.data(), area);
}

// Sent through the connection: Xlib is done with the pixels when it returns.
void X11Picture::putImage(::Window xw, GC gc, const std::uint32_t* pixels, const Rect& area) {
    XImage* image = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)),
                                 static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, width_ * 4);
    if (!image) return;
    XPutImage(dpy_, xw, gc, image, area.left, area.top, area.left, area.top, static_cast<unsigned>(area.width()),
              static_cast<unsigned>(area.height()));
    image->data = nullptr;  // the pixels are ours
    XDestroyImage(image);
}

}  // namespace platform::detail
