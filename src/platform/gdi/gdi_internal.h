// The handle tables behind the GDI stand-in. Private to src/platform/gdi.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

#include "platform/gdi/PixelsVersion.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"

namespace platform::gdi_detail {

struct BitmapObject {
    Surface surface;
    bool dib = false;
    bool bottomUp = false;
    bool stock = false;
    // GetDCPixelsVersion: a new one whenever a GDI call reaches the pixels. Once their address
    // went out (CreateDIBSection's bits, GetObject's bmBits, GetBitmapSurface) they may be
    // written at any time, and the version tells nothing.
    std::uint64_t version = newPixelsVersion();
    bool pixelsHandedOut = false;
    std::int32_t selectedInto = 0;  // DC handle, 0 when free (unused for the stock bitmap)
    std::int32_t ownerDc = 0;       // the first memory DC it was selected into
};

struct RegionObject {
    Region region;
};

struct BrushObject {
    ColorRef colour;
};

struct IconObject {
    Surface surface;
    bool isIcon = true;
    Point hotSpot;
};

using GdiObject = std::variant<BitmapObject, RegionObject, BrushObject, IconObject>;

struct DcObject {
    bool memory = false;
    Surface* target = nullptr;  // surface DCs
    Point origin;               // surface position of device (0, 0)
    Rect bounds;                // surface DCs: what the DC may touch, surface coordinates
    std::int32_t bitmap = 0;    // memory DCs: the selected bitmap
    std::optional<Region> clip; // device coordinates
    std::int32_t brush = 0;
    int bkMode = OPAQUE;
    ColorRef textColour;
};

// Everything below must be called with the lock held.
std::unique_lock<std::recursive_mutex> lock();

std::int32_t addObject(GdiObject object);
GdiObject* findObject(std::int32_t handle);
bool removeObject(std::int32_t handle);
template <typename T>
T* find(std::int32_t handle) {
    GdiObject* object = findObject(handle);
    return object ? std::get_if<T>(object) : nullptr;
}
std::int32_t stockBitmapHandle();

std::int32_t addDc(DcObject dc);
DcObject* findDc(std::int32_t handle);
bool removeDc(std::int32_t handle);

// Where a DC draws: its surface, the surface position of device (0, 0), and the area
// it may touch in surface coordinates (already cut to the surface).
struct Target {
    Surface* surface = nullptr;
    Point origin;
    Region clip;
};
// Every call that draws on a DC, reads it or hands its pixels out resolves it so: its pixels
// are taken as changed (a bitmap's version, or the count of window DC calls; PixelsVersion.h).
bool resolveTarget(std::int32_t dcHandle, Target& target);
// The same for looking only.
bool locateTarget(std::int32_t dcHandle, Target& target);
// The device area of a DC with no clip: the bitmap, or the surface DC's bounds.
Rect deviceArea(const DcObject& dc);

}  // namespace platform::gdi_detail
