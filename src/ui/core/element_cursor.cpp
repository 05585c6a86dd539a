// ElementBase: the element's callbacks in its host's lists, its cursor, and the small
// shared services beside them (cursor-file bytes, the item lock, the point test).
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/ElementBase.h"
#include "ui/core/ElementCursor.h"
#include "ui/core/Events.h"
#include "ui/core/HostEvents.h"
#include "ui/core/HostTable.h"
#include "ui/core/ItemLock.h"
#include "ui/core/WindowUtils.h"

namespace sonivex {

using namespace platform;

namespace {

// Reads a little-endian word; the bytes 20 01 (hex) give 0x0120. The casts keep a byte above 0x7F
// from being sign-extended where char is signed. Nothing is checked here, so callers must know
// that both bytes exist.
std::uint32_t le16(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 8);
}
std::uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

constexpr std::size_t kCursorHeader = 6;
constexpr std::size_t kCursorEntry = 16;

}  // namespace

// Rebuilds the first image of a cursor file as a cursor resource in memory and lets Windows make
// the handle from it. Further entries are ignored, and malformed input gives a null handle.
Hcursor cursorFromBytes(std::string_view bytes) {
    // WORD 0, WORD 2 (cursor), entry count, then entries: width and height bytes at 0 and
    // 1, hot spot at 4 and 6, the image's size at 8 and offset at 12. The image must lie
    // inside the bytes, after the header and the first entry.
    if (bytes.size() <= kCursorHeader + kCursorEntry) return Hcursor();
    // The length test above guarantees at least 23 bytes, so every header and entry read stays
    // inside; the last one covers bytes 18 to 21.
    if (le16(bytes, 0) != 0 || le16(bytes, 2) != 2 || le16(bytes, 4) == 0) return Hcursor();
    const std::size_t entry = kCursorHeader;
    const std::uint32_t size = le32(bytes, entry + 8), offset = le32(bytes, entry + 12);
    // The offset is compared with the length before the subtraction, which is unsigned and would
    // otherwise wrap. For 1000 bytes and offset 22, the largest size accepted is 978.
    if (offset < kCursorHeader + kCursorEntry || offset > bytes.size() || size == 0 || size > bytes.size() - offset) {
        return Hcursor();
    }
    std::vector<std::uint8_t> resource;
    resource.reserve(4 + size);
    // A cursor resource starts with the two hot spot words, followed by the image, hence the 4
    // extra bytes.
    for (std::size_t i = 0; i < 4; ++i) resource.push_back(static_cast<std::uint8_t>(bytes[entry + 4 + i]));
    resource.insert(resource.end(), bytes.begin() + offset, bytes.begin() + offset + size);
    // A width or height byte of 0 stands for 256: the image's own size is taken then.
    const int width = static_cast<unsigned char>(bytes[entry]), height = static_cast<unsigned char>(bytes[entry + 1]);
    const Hicon picture = CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), 0, 0x30000,
                                                   width, height, 0);
    // Cursor and icon handles are one kind: the icon made from cursor bytes is the cursor.
    return Hcursor(picture.value);
}

// All four edges count as inside, widened by the tolerance: with x 10 and w 20, both 10 and 30 hit
// and 31 misses. The sums are made in double to avoid float rounding at the far edges.
int pointInRectF(Point point, const RectF& rect) {
    constexpr double kTolerance = 1e-7;
    const double x = point.x, y = point.y;
    return x - (double{rect.x} + rect.w) <= kTolerance && y - (double{rect.y} + rect.h) <= kTolerance &&
                   x - rect.x >= -kTolerance && y - rect.y >= -kTolerance
               ? 1
               : 0;
}

// A null lock counts as entered, and leaveLock ignores null, so callers can pair the two without
// testing for a lock.
int tryEnterLock(ItemLock* lock) { return !lock || lock->tryEnter() ? 1 : 0; }

void leaveLock(ItemLock* lock) {
    if (lock) lock->leave();
}

// ---- The element's callbacks ----------------------------------------------------------

namespace {

// Gives 0 when the window has no host record.
Thunk elementThunkOf(Hwnd host, int element, ElementThunk which) {
    const HostRecord* record = hostTable().recordOfWindow(host);
    return record ? record->elementThunk(which, element) : 0;
}

}  // namespace

Thunk ElementBase::getMessageThunk() { return elementThunkOf(hwnd_, elementIndex_, ElementThunk::Message); }
Thunk ElementBase::getTimerThunk() { return elementThunkOf(hwnd_, elementIndex_, ElementThunk::Timer); }
Thunk ElementBase::getAnimationThunk() { return elementThunkOf(hwnd_, elementIndex_, ElementThunk::Animation); }
Thunk ElementBase::getAuxiliaryThunk() { return elementThunkOf(hwnd_, elementIndex_, ElementThunk::Auxiliary); }
Thunk ElementBase::getPaintThunk() { return elementThunkOf(hwnd_, elementIndex_, ElementThunk::Paint); }

// ---- Cursor ---------------------------------------------------------------------------

int ElementBase::setCursor(std::optional<int> number, const std::optional<std::string>& path,
                           const std::optional<std::string>& bytes, Hcursor handle) {
    // Sources are taken in the order handle, path, non-empty bytes, number. The class cursor
    // belongs to the window class and not to one element, so it is touched only while the host
    // reports this element as hovered.
    const bool hovered = elementIndex_ >= 1 && hwnd_ && SendMessage(hwnd_, MSG_HOST_GET_HOVER, 0, 0) == elementIndex_;
    auto take = [&](Hcursor next, bool showNow) {
        const Hcursor old = cursor_;
        cursor_ = next;
        if (hovered) {
            SetClassLong(hwnd_, GCL_HCURSOR, next.raw());
            if (showNow) SetCursor(next);
        }
        // The old cursor is destroyed last, once neither the field nor the hovered window's class
        // refers to it. A handle passed in therefore becomes the element's to destroy when the
        // next one replaces it.
        if (old && old != next) DestroyCursor(old);
        return 1;
    };
    // Setting the handle already held changes nothing and still counts as success.
    if (handle) return handle == cursor_ ? 1 : take(handle, false);
    if (!number && !path && !bytes) {
        cursor_ = Hcursor();
        return 0;
    }
    Hcursor next;
    bool fromBytes = false;
    if (path) {
        if (path->empty()) return 0;
        next = LoadCursorFromFile(*path);
    } else if (bytes && !bytes->empty()) {
        fromBytes = true;
        // A single byte is a standard cursor number, so a byte of value 5 loads number 5; anything
        // longer is read as a cursor file.
        next = bytes->size() == 1 ? loadStandardCursor(static_cast<unsigned char>((*bytes)[0]))
                                  : cursorFromBytes(*bytes);
    } else {
        // Also reached with empty bytes and no number, which loads number 0.
        next = loadStandardCursor(number.value_or(0));
    }
    // A failed load leaves the current cursor in place.
    if (!next) return 0;
    return take(next, fromBytes);
}

void takeElementCapture(Hwnd host, int elementIndex) {
    setCursorElement(host, elementIndex);
    captureMouse(host);
}

void releaseElementCapture(Hwnd host, int elementIndex) {
    const HostRecord* record = hostTable().recordOfWindow(host);
    // Cleared only while this element is still the recorded one, so a late release does not wipe
    // another element's entry.
    if (record && record->cursorElement == elementIndex) clearCursorElement(host);
    if (GetCapture() == host) captureMouse(Hwnd());
}

bool holdsElementCapture(Hwnd host, int elementIndex) {
    const HostRecord* record = hostTable().recordOfWindow(host);
    // Both must agree: the record names the element, and Windows confirms that the host still has
    // the mouse.
    return record && elementIndex != 0 && record->cursorElement == elementIndex && GetCapture() == host;
}

}  // namespace sonivex
