// Handle tables, device contexts, bitmaps and selection.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/gdi/PixelsVersion.h"
#include "platform/gdi/gdi_internal.h"

namespace platform {

namespace gdi_detail {

namespace {

// Objects of one kind by handle. Handles are never given out twice; they wrap only after
// 2^31 allocations.
template <typename T>
struct HandleTable {
    // Each object has its own heap allocation, so a pointer from find stays good while the table
    // grows, until that handle is removed.
    std::unordered_map<std::int32_t, std::unique_ptr<T>> items;
    // Starting at 1 keeps 0 free to mean "none", as stockBitmap, selectedInto and ownerDc use it.
    std::int32_t next = 1;

    std::int32_t add(T item) {
        const std::int32_t h = next;
        // Wrapping to 1 avoids signed overflow and skips 0 and the negative numbers, so the
        // ownerDc mark of -1 cannot match a real handle.
        next = next == INT32_MAX ? 1 : next + 1;
        items[h] = std::make_unique<T>(std::move(item));
        return h;
    }
    T* find(std::int32_t handle) {
        auto it = items.find(handle);
        return it == items.end() ? nullptr : it->second.get();
    }
    bool remove(std::int32_t handle) { return items.erase(handle) > 0; }
};

// Bitmaps, regions and brushes share one table and one run of numbers; DCs have their own, so a DC
// and a bitmap may carry the same number. The mutex is recursive because a function holding it may
// call another that locks, as ReleaseSparePixels does with SparePixelBytes.
struct Tables {
    std::recursive_mutex mutex;
    HandleTable<GdiObject> objects;
    HandleTable<DcObject> dcs;
    std::int32_t stockBitmap = 0;
    // Pixels of deleted large bitmaps, oldest first, for the next bitmap of their size.
    std::vector<PixelVector> spare;
    // Atomic because LargeBitmapsChangedSinceAsked reads and clears it without taking the lock.
    std::atomic<bool> largeChanged{false};
    std::uint64_t windowDcCalls = 0;  // WindowDCCalls
};

Tables& tables() {
    static Tables* t = new Tables;  // never destroyed: handles may be released at exit
    return *t;
}

// A repaint makes and drops window-sized bitmaps; keeping the pixels of the last few large
// ones spares the next bitmap of a size fresh pages that the system must fault in and
// clear. Under AddressSanitizer nothing is kept, so a use after delete still shows.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSpareCount = 0;
#else
constexpr std::size_t kSpareCount = 4;
#endif
// 65,536 pixels, for example 256 x 256. Smaller buffers are simply freed.
constexpr std::size_t kSpareMinPixels = 1 << 16;
constexpr std::size_t kSpareMaxPixels = 1 << 24;  // 64 MB kept at most

// The caller must hold the lock. Pixels are taken by value, so a buffer outside the size limits is
// freed on return.
void keepSpare(PixelVector pixels) {
    std::vector<PixelVector>& spare = tables().spare;
    if (kSpareCount == 0 || pixels.size() < kSpareMinPixels || pixels.size() > kSpareMaxPixels) return;
    tables().largeChanged = true;
    spare.push_back(std::move(pixels));
    std::size_t kept = 0;
    for (const auto& p : spare) kept += p.size();
    // Drops the oldest until both limits hold. Four buffers of 5,000,000 pixels make 20,000,000,
    // over the 16,777,216 allowed, so one goes and 15,000,000 stay. The newest buffer fits the
    // limit by itself, so the list cannot run empty here.
    while (spare.size() > kSpareCount || kept > kSpareMaxPixels) {
        kept -= spare.front().size();
        spare.erase(spare.begin());
    }
}

// An empty (transparent) surface of the size, on spare pixels of that size when there are.
void makeBitmapSurface(Surface& surface, int width, int height) {
    std::vector<PixelVector>& spare = tables().spare;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (count >= kSpareMinPixels) tables().largeChanged = true;
    // Searches from the newest buffer back and matches on pixel count alone: a 400 x 300 buffer
    // can serve a 300 x 400 bitmap, which is why width and height are set afresh below.
    for (auto it = spare.rbegin(); it != spare.rend(); ++it) {
        if (it->size() != count) continue;
        surface.pixels = std::move(*it);
        // A reverse iterator's base() points one element past it, so next(it).base() is the
        // matched element itself. Erasing invalidates the iterators, so the loop must not continue
        // after this.
        spare.erase(std::next(it).base());
        // The buffer still holds the deleted bitmap's picture and must be cleared before reuse.
        std::fill(surface.pixels.begin(), surface.pixels.end(), 0u);
        surface.width = width;
        surface.height = height;
        return;
    }
    surface.resize(width, height);
}

}  // namespace

// Keep the returned guard in a named variable for as long as pointers from findObject or findDc
// are in use; another thread could otherwise remove the object behind them.
std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(tables().mutex); }

std::int32_t addObject(GdiObject object) { return tables().objects.add(std::move(object)); }

GdiObject* findObject(std::int32_t handle) { return tables().objects.find(handle); }

// Saves a bitmap's pixels for reuse before its entry goes. It does not check whether the bitmap is
// stock or selected; DeleteObject and DeleteDC do that first.
bool removeObject(std::int32_t handle) {
    if (BitmapObject* bitmap = find<BitmapObject>(handle)) keepSpare(std::move(bitmap->surface.pixels));
    return tables().objects.remove(handle);
}

// One 1 x 1 bitmap, made on first request, is shared by all memory DCs that have nothing else
// selected. Its stock flag exempts it from the one-DC rule and from deletion. The caller must hold
// the lock.
std::int32_t stockBitmapHandle() {
    Tables& t = tables();
    if (t.stockBitmap == 0) {
        BitmapObject stock;
        stock.surface.resize(1, 1);
        stock.stock = true;
        t.stockBitmap = addObject(std::move(stock));
    }
    return t.stockBitmap;
}

std::int32_t addDc(DcObject dc) { return tables().dcs.add(std::move(dc)); }

DcObject* findDc(std::int32_t handle) { return tables().dcs.find(handle); }

bool removeDc(std::int32_t handle) { return tables().dcs.remove(handle); }

// The drawable area in the DC's own coordinates. A memory DC covers its bitmap; a window DC has
// its bounds, kept in surface coordinates, shifted by the origin. Origin (30, 20) with bounds (30,
// 20) to (130, 70) gives (0, 0) to (100, 50).
Rect deviceArea(const DcObject& dc) {
    if (dc.memory) {
        const BitmapObject* bitmap = find<BitmapObject>(dc.bitmap);
        return bitmap ? Rect{0, 0, bitmap->surface.width, bitmap->surface.height} : Rect{};
    }
    return Rect{dc.bounds.left - dc.origin.x, dc.bounds.top - dc.origin.y, dc.bounds.right - dc.origin.x,
                dc.bounds.bottom - dc.origin.y};
}

namespace {

// Where the DC draws; with `reached`, its pixels are taken as changed (PixelsVersion.h).
bool findTarget(std::int32_t dcHandle, Target& target, bool reached) {
    DcObject* dc = findDc(dcHandle);
    if (!dc) return false;
    if (dc->memory) {
        BitmapObject* bitmap = find<BitmapObject>(dc->bitmap);
        if (!bitmap) return false;
        target.surface = &bitmap->surface;
        target.origin = Point{};
        // A new number on each resolve tells holders of an older version that the pixels may
        // differ, whether or not the caller goes on to draw.
        if (reached) bitmap->version = newPixelsVersion();
    } else {
        if (!dc->target) return false;
        target.surface = dc->target;
        target.origin = dc->origin;
        if (reached) ++tables().windowDcCalls;
    }
    // The clip starts as the whole surface and is only ever narrowed below, so it cannot reach
    // outside the pixels.
    target.clip = Region(Rect{0, 0, target.surface->width, target.surface->height});
    if (!dc->memory) target.clip.intersect(Region(dc->bounds));
    if (dc->clip) {
        // Shifted as a copy, because dc->clip must stay in DC coordinates. With origin (30, 20), a
        // clip starting at (5, 5) lands at (35, 25) on the surface.
        Region clip(*dc->clip);
        clip.translate(target.origin.x, target.origin.y);
        target.clip.intersect(clip);
    }
    return true;
}

}  // namespace

bool resolveTarget(std::int32_t dcHandle, Target& target) { return findTarget(dcHandle, target, true); }

bool locateTarget(std::int32_t dcHandle, Target& target) { return findTarget(dcHandle, target, false); }

}  // namespace gdi_detail

using namespace gdi_detail;

// ---- device contexts ------------------------------------------------------------------

Hdc CreateSurfaceDC(Surface* surface, Point origin, Rect bounds) {
    // The DC stores the bare pointer and does not own the surface, which must therefore outlive
    // the DC.
    if (!surface) return Hdc();
    auto guard = lock();
    DcObject dc;
    dc.target = surface;
    dc.origin = origin;
    dc.bounds = bounds;
    return Hdc(addDc(std::move(dc)));
}

// An existing clip is kept in DC coordinates, so it moves along with the new origin. Memory DCs
// are refused, as their area comes from the bitmap.
bool SetSurfaceDCPlacement(Hdc handle, Point origin, Rect bounds) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    if (!dc || dc->memory) return false;
    dc->origin = origin;
    dc->bounds = bounds;
    return true;
}

// For callers that may write: a memory DC's bitmap gets a new version with each call. Use
// GetDCPixels for reading, which leaves the version alone.
Surface* GetDCSurface(Hdc handle, Point* origin) {
    auto guard = lock();
    Target target;
    if (!resolveTarget(handle.value, target)) return nullptr;
    if (origin) *origin = target.origin;
    return target.surface;
}

const Surface* GetDCPixels(Hdc handle, Point* origin) {
    auto guard = lock();
    Target target;
    if (!locateTarget(handle.value, target)) return nullptr;
    if (origin) *origin = target.origin;
    return target.surface;
}

// Returns 0 when changes cannot be tracked: for a window DC, a bad handle, or a bitmap whose pixel
// pointer was handed out and may be written to without a call here.
std::uint64_t GetDCPixelsVersion(Hdc handle) {
    auto guard = lock();
    const DcObject* dc = findDc(handle.value);
    const BitmapObject* bitmap = dc && dc->memory ? find<BitmapObject>(dc->bitmap) : nullptr;
    return bitmap && !bitmap->pixelsHandedOut ? bitmap->version : 0;
}

std::uint64_t WindowDCCalls() {
    auto guard = lock();
    return tables().windowDcCalls;
}

std::uint64_t newPixelsVersion() {
    static std::atomic<std::uint64_t> last{0};
    // fetch_add returns the old value, so the first version is 1 and 0 stays free for "unknown".
    // Relaxed order is enough because the numbers need only be distinct.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool GetDCClipRects(Hdc handle, std::vector<Rect>& rects) {
    auto guard = lock();
    rects.clear();
    DcObject* dc = findDc(handle.value);
    // A memory DC with no clip is limited by its bitmap alone and reports false with an empty
    // list. A window DC goes on, since its bounds always limit it. The rectangles are in surface
    // coordinates, unlike the box from GetClipBox.
    if (!dc || (dc->memory && !dc->clip)) return false;
    Target target;
    if (!resolveTarget(handle.value, target)) return false;
    rects = target.clip.rects();
    return true;
}

Hdc CreateCompatibleDC(Hdc) {
    auto guard = lock();
    DcObject dc;
    dc.memory = true;
    // A new memory DC thus has a bitmap from the start, and the first SelectObject has something
    // to return that the caller can select back later.
    dc.bitmap = stockBitmapHandle();
    return Hdc(addDc(std::move(dc)));
}

BOOL DeleteDC(Hdc handle) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    if (!dc) return 0;
    if (dc->memory) {
        BitmapObject* bitmap = find<BitmapObject>(dc->bitmap);
        if (bitmap && !bitmap->stock) {
            // Clears the mark so the bitmap can be selected elsewhere or deleted. It is removed
            // below only if this DC still owns it; a bitmap that was swapped out and handed back
            // has ownerDc -1 and survives.
            bitmap->selectedInto = 0;
            // The component library deletes only the DC of its off-screen buffers; the
            // bitmap made for that DC goes with it, or every repaint would leak one.
            if (bitmap->ownerDc == handle.value) removeObject(dc->bitmap);
        }
    }
    // Comes last because dc->bitmap is read above and the DcObject is gone after this.
    removeDc(handle.value);
    return 1;
}

bool IsDC(Hdc handle) {
    auto guard = lock();
    return findDc(handle.value) != nullptr;
}

int GetDeviceCaps(Hdc handle, int index) {
    auto guard = lock();
    Target target;
    // The size queries report the full surface, not the clipped part, and give 0 for a bad handle.
    // The other values are fixed and do not need a valid DC.
    bool known = resolveTarget(handle.value, target);
    switch (index) {
    case HORZRES: return known ? target.surface->width : 0;
    case VERTRES: return known ? target.surface->height : 0;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

int SetBkMode(Hdc handle, int mode) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

ColorRef SetTextColor(Hdc handle, ColorRef colour) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    // Failure needs its own value, as a previous colour of 0 is plain black.
    if (!dc) return ColorRef(CLR_INVALID);
    ColorRef previous = dc->textColour;
    dc->textColour = colour;
    return previous;
}

// ---- bitmaps ---------------------------------------------------------------------------

namespace {

// Refuses sizes whose pixel count does not fit comfortably in memory.
bool sizeAllowed(long long width, long long height) {
    // The sides are checked first and the product is taken in long long, so it cannot overflow.
    // The limit is 268,435,456 pixels, or 1 GB at 4 bytes each: 16384 x 16384 just passes, 20000 x
    // 20000 does not.
    return width >= 1 && height >= 1 && width <= 32767 && height <= 32767 && width * height <= (1LL << 28);
}

}  // namespace

Hbitmap CreateDIBSection(Hdc, const BITMAPINFO* info, UINT usage, void** bits, Hglobal section, DWORD) {
    // Cleared before any check, so each refusal below leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section) return Hbitmap();
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // A negative height marks a top-down bitmap. It is widened before the sign is changed, since
    // the lowest 32-bit value has no positive counterpart. A height of 0 is refused by
    // sizeAllowed.
    long long height = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biPlanes != 1 ||
        !sizeAllowed(header.biWidth, height))
        return Hbitmap();
    auto guard = lock();
    BitmapObject bitmap;
    makeBitmapSurface(bitmap.surface, header.biWidth, static_cast<int>(height));
    bitmap.dib = true;
    bitmap.bottomUp = header.biHeight > 0;
    std::int32_t h = addObject(std::move(bitmap));
    if (bits) {
        // The local bitmap has been moved into the table, so the pixel pointer is taken from the
        // stored object. Writes through it go unseen, hence the flag that makes GetDCPixelsVersion
        // answer 0.
        BitmapObject* made = find<BitmapObject>(h);
        made->pixelsHandedOut = true;
        *bits = made->surface.pixels.data();
    }
    return Hbitmap(h);
}

Hbitmap CreateCompatibleBitmap(Hdc, int width, int height) {
    if (!sizeAllowed(width, height)) return Hbitmap();
    auto guard = lock();
    BitmapObject bitmap;
    makeBitmapSurface(bitmap.surface, width, height);
    return Hbitmap(addObject(std::move(bitmap)));
}

Hbitmap CreateBitmapFromSurface(const Surface& pixels) {
    // Checked before copying, so an oversized surface is refused without duplicating its pixels.
    // The temporary then selects the overload below.
    if (!sizeAllowed(pixels.width, pixels.height)) return Hbitmap();
    return CreateBitmapFromSurface(Surface(pixels));
}

Hbitmap CreateBitmapFromSurface(Surface&& pixels) {
    if (!sizeAllowed(pixels.width, pixels.height)) return Hbitmap();
    BitmapObject bitmap;
    bitmap.surface = std::move(pixels);
    // Leaves the caller an ordinary empty surface; after the move alone, width and height could
    // still describe pixels that are gone. A refused surface is not touched.
    pixels = Surface();
    bitmap.dib = true;
    auto guard = lock();
    return Hbitmap(addObject(std::move(bitmap)));
}

Surface* GetBitmapSurface(Hbitmap handle) {
    auto guard = lock();
    BitmapObject* bitmap = find<BitmapObject>(handle.value);
    if (bitmap) bitmap->pixelsHandedOut = true;  // kept by the caller
    return bitmap ? &bitmap->surface : nullptr;
}

bool IsBottomUpDIB(Hbitmap handle) {
    auto guard = lock();
    BitmapObject* bitmap = find<BitmapObject>(handle.value);
    return bitmap && bitmap->bottomUp;
}

// Returns the number of bytes written, or 0. A DIB with room for a DIBSECTION gets the full
// structure; a smaller buffer, or a bitmap that is not a DIB, gets just the BITMAP part.
int GetObject(Hbitmap handle, int size, void* out) {
    auto guard = lock();
    BitmapObject* bitmap = find<BitmapObject>(handle.value);
    if (!bitmap || !out) return 0;
    BITMAP bm;
    bm.bmWidth = bitmap->surface.width;
    bm.bmHeight = bitmap->surface.height;
    bm.bmWidthBytes = bitmap->surface.width * 4;
    bm.bmBits = bitmap->dib ? bitmap->surface.pixels.data() : nullptr;
    if (bitmap->dib) bitmap->pixelsHandedOut = true;
    if (size >= static_cast<int>(sizeof(DIBSECTION)) && bitmap->dib) {
        DIBSECTION ds;
        ds.dsBm = bm;
        ds.dsBmih.biWidth = bm.bmWidth;
        // Mirrors CreateDIBSection: top-down bitmaps report a negative height, so the row order
        // survives a round trip.
        ds.dsBmih.biHeight = bitmap->bottomUp ? bm.bmHeight : -bm.bmHeight;
        // Row bytes times rows, so 10 x 5 pixels give 40 * 5 = 200.
        ds.dsBmih.biSizeImage = static_cast<DWORD>(bm.bmWidthBytes) * static_cast<DWORD>(bm.bmHeight);
        std::memcpy(out, &ds, sizeof ds);
        return sizeof(DIBSECTION);
    }
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    std::memcpy(out, &bm, sizeof bm);
    return sizeof(BITMAP);
}

Hbitmap GetCurrentBitmap(Hdc handle) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    return dc && dc->memory ? Hbitmap(dc->bitmap) : Hbitmap();
}

// The exchange reads and clears in one step, so a change flagged by another thread at that moment
// is reported now or next time, not lost.
bool LargeBitmapsChangedSinceAsked() { return tables().largeChanged.exchange(false); }

std::size_t SparePixelBytes() {
    auto guard = lock();
    std::size_t bytes = 0;
    for (const PixelVector& pixels : tables().spare) bytes += pixels.size() * sizeof(std::uint32_t);
    return bytes;
}

std::size_t ReleaseSparePixels() {
    auto guard = lock();
    // Measured before the list is cleared, to report how much was freed.
    const std::size_t bytes = SparePixelBytes();
    tables().spare.clear();
    return bytes;
}

// ---- selection and deletion --------------------------------------------------------------

Hbitmap SelectObject(Hdc handle, Hbitmap bitmapHandle) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    BitmapObject* bitmap = find<BitmapObject>(bitmapHandle.value);
    if (!dc || !dc->memory || !bitmap) return Hbitmap();
    std::int32_t previous = dc->bitmap;
    // Selecting the current bitmap again changes nothing. Without this return, the one-DC test
    // below would refuse it because it is already selected.
    if (previous == bitmapHandle.value) return bitmapHandle;
    if (!bitmap->stock) {
        // The refusals come before the first change, so a failed call leaves the DC and both
        // bitmaps as they were.
        if (bitmap->selectedInto != 0) return Hbitmap();  // one DC at a time
        bitmap->selectedInto = handle.value;
        // The first DC to select a bitmap becomes its owner, and DeleteDC will then delete it too.
        // Once swapped out, its mark of -1 is not 0, so later selections do not claim it again.
        if (bitmap->ownerDc == 0) bitmap->ownerDc = handle.value;
    }
    if (BitmapObject* old = find<BitmapObject>(previous); old && !old->stock) {
        old->selectedInto = 0;
        old->ownerDc = -1;  // handed back: from now on the caller deletes it
    }
    dc->bitmap = bitmapHandle.value;
    return Hbitmap(previous);
}

Hbrush SelectObject(Hdc handle, Hbrush brush) {
    auto guard = lock();
    DcObject* dc = findDc(handle.value);
    if (!dc || !find<BrushObject>(brush.value)) return Hbrush();
    std::int32_t previous = dc->brush;
    dc->brush = brush.value;
    return Hbrush(previous);
}

// Returns the type of the resulting clip, not the previously selected region.
int SelectObject(Hdc dc, Hrgn region) { return SelectClipRgn(dc, region); }

BOOL DeleteObject(Hbitmap handle) {
    auto guard = lock();
    BitmapObject* bitmap = find<BitmapObject>(handle.value);
    // A selected bitmap must be swapped out of its DC before it can be deleted.
    if (!bitmap || bitmap->stock || bitmap->selectedInto != 0) return 0;
    return removeObject(handle.value) ? 1 : 0;
}

BOOL DeleteObject(Hrgn handle) {
    auto guard = lock();
    // Objects share one run of handle numbers, so the kind is checked first; otherwise a mistaken
    // number could remove a bitmap or brush.
    return find<RegionObject>(handle.value) && removeObject(handle.value) ? 1 : 0;
}

BOOL DeleteObject(Hbrush handle) {
    auto guard = lock();
    return find<BrushObject>(handle.value) && removeObject(handle.value) ? 1 : 0;
}

Hbrush CreateSolidBrush(ColorRef colour) {
    auto guard = lock();
    // Keeps the three colour bytes and drops the top one: 0xFF123456 is stored as 0x00123456.
    return Hbrush(addObject(BrushObject{ColorRef(colour.value & 0x00FFFFFF)}));
}

}  // namespace platform
