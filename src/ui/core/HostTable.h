// The library's table of host windows. A host window carries its 1-based index here in
// its "Fc_lbID" property; the record is where the host and everything on it meet: its
// elements' records and per-element thunks, drawing order, attached windows, font, draw
// hook and state style. Records and element records never move while they exist (both
// lists hold them by pointer), since callers keep references across calls that may add
// hosts or elements; a freed record keeps its index and is handed to the next host.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/types.h"
#include "ui/core/MethodThunk.h"
#include "ui/core/Records.h"
#include "ui/draw/DrawHook.h"

namespace sonivex {

class ComponentBase;

// The seven callbacks a host keeps per element, in the order registration makes them.
enum class ElementThunk : int { Paint, HandlerLookup, Message, Timer, Animation, Auxiliary, Filter };
inline constexpr int kElementThunkCount = 7;

// A window that moves, shows and hides with its frame host.
struct AttachedWindow {
    platform::Hwnd window;
    std::int32_t free = 0;  // 1: the entry may be reused
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
};

struct HostRecord {
    platform::Hwnd window;
    std::int32_t ownLoopRunning = 0;
    ComponentBase* hostObject = nullptr;
    std::int32_t freed = 0;
    std::int32_t cursorElement = 0;
    std::vector<AttachedWindow> attachedWindows;
    std::vector<std::unique_ptr<ElementRecord>> elementRecords;  // entry n - 1 is element n
    std::array<std::vector<Thunk>, kElementThunkCount> elementThunks;  // in step with the records
    std::vector<platform::Hwnd> childWindows;
    Thunk hostProcThunk = 0;
    std::int32_t hidden = 0;
    std::vector<int> elementList;
    std::vector<int> zOrder;  // drawing order, first = bottom
    std::vector<int> topList;
    FontSpec font;
    DrawContext drawContext;
    DrawHook drawHook = 0;
    std::intptr_t drawHookEnabled = 0;
    std::int32_t cursorValue = 0;
    StateStyle stateStyle;
    std::int32_t brushMode = 0;
    // Set while the host has let go of its layers and its elements' pictures (painting was
    // quiet): makes them again (restoreKeptLayers).
    std::function<void()> restoreLayers;

    int elementCount() const { return static_cast<int>(elementRecords.size()); }
    // The record of element `index`; nullptr outside 1..elementCount().
    ElementRecord* element(int index);
    const ElementRecord* element(int index) const;
    // The element's thunk of that kind; 0 outside the lists.
    Thunk elementThunk(ElementThunk which, int index) const;
    // Frees every per-element thunk and extra thunk and empties every list.
    void clearElements();
};

class HostTable {
public:
    HostTable() = default;
    ~HostTable();
    HostTable(const HostTable&) = delete;
    HostTable& operator=(const HostTable&) = delete;

    int count() const { return static_cast<int>(records_.size()); }
    // nullptr for an index outside 1..count().
    HostRecord* record(int hostIndex);
    // The window's "Fc_lbID" when it names a record, else 0.
    int indexOfWindow(platform::Hwnd window) const;
    HostRecord* recordOfWindow(platform::Hwnd window) { return record(indexOfWindow(window)); }
    // Takes the lowest freed record, or appends one, for a host binding `window`; its
    // lists start empty. Returns the index; setting "Fc_lbID" is the host's part.
    int take(platform::Hwnd window, ComponentBase* host);
    // Frees the record's thunks and lists and marks it free for the next host.
    void release(int hostIndex);

private:
    std::vector<std::unique_ptr<HostRecord>> records_;
};

// The module's table (built by initModuleGlobals).
HostTable& hostTable();

// Makes again what a quiet host let go of (its layers, its elements' pictures) before
// anything reads them; nothing for a window that is no host or holds them.
void restoreKeptLayers(platform::Hwnd hostWindow);

// Makes the element the host's cursor element (the one that holds the mouse). A cursor
// above 0 becomes the current cursor first, -1 the west-east sizing cursor. Nothing
// happens to the record when the window is no host.
void setCursorElement(platform::Hwnd hostWindow, int elementIndex, std::intptr_t cursor = 0);

}  // namespace sonivex
