/*
 * Keeps host records in a list addressed by 1-based indexes, which windows carry as a property, so
 * a window leads to its record through its index. Taking a record reuses a freed slot before
 * growing the list, and releasing one empties it but leaves it in place, so other indexes stay
 * valid. Thunks are plain values here, so each path that drops them must free them explicitly.
 */
#include "ui/core/HostTable.h"

#include "platform/win/win.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

ElementRecord* HostRecord::element(int index) {
    // Element 1 is entry 0; index 0 and anything past the count give null.
    return index >= 1 && index <= elementCount() ? elementRecords[static_cast<std::size_t>(index - 1)].get()
                                                 : nullptr;
}

const ElementRecord* HostRecord::element(int index) const {
    return index >= 1 && index <= elementCount() ? elementRecords[static_cast<std::size_t>(index - 1)].get()
                                                 : nullptr;
}

Thunk HostRecord::elementThunk(ElementThunk which, int index) const {
    const auto& list = elementThunks[static_cast<std::size_t>(which)];
    // Checked against this kind's own list, not the element count, so a shorter list gives 0.
    return index >= 1 && index <= static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index - 1)] : 0;
}

void HostRecord::clearElements() {
    for (auto& list : elementThunks) {
        for (Thunk thunk : list) freeThunk(thunk);
        list.clear();
    }
    for (auto& record : elementRecords) {
        // The extra thunks are reachable only through the element records, so they go before the
        // records are cleared.
        for (auto& extra : record->extraThunks) freeThunk(extra.second);
    }
    elementRecords.clear();
    elementList.clear();
    zOrder.clear();
    topList.clear();
    attachedWindows.clear();
    childWindows.clear();
}

HostTable::~HostTable() {
    for (auto& record : records_) {
        record->clearElements();
        freeThunk(record->hostProcThunk);
    }
}

HostRecord* HostTable::record(int hostIndex) {
    return hostIndex >= 1 && hostIndex <= count() ? records_[static_cast<std::size_t>(hostIndex - 1)].get()
                                                  : nullptr;
}

int HostTable::indexOfWindow(platform::Hwnd window) const {
    if (!window) return 0;
    // A window without the property reads as 0, which is also the answer for an index out of
    // range.
    const std::intptr_t index = platform::GetProp(window, prop::Fc_lbID);
    return index >= 1 && index <= count() ? static_cast<int>(index) : 0;
}

int HostTable::take(platform::Hwnd window, ComponentBase* host) {
    int index = 0;
    // Stops at the first freed record: with 2 and 4 freed, 2 is taken.
    for (int i = 1; i <= count() && index == 0; ++i) {
        if (records_[static_cast<std::size_t>(i - 1)]->freed == 1) index = i;
    }
    if (index == 0) {
        records_.push_back(std::make_unique<HostRecord>());
        index = count();
    }
    HostRecord& r = *record(index);
    r.clearElements();
    freeThunk(r.hostProcThunk);
    // Resets every field, including the freed mark; the thunks had to be freed first, as the
    // assignment would lose their values.
    r = HostRecord{};
    r.window = window;
    r.hostObject = host;
    return index;
}

void HostTable::release(int hostIndex) {
    HostRecord* r = record(hostIndex);
    if (!r) return;
    r->clearElements();
    freeThunk(r->hostProcThunk);
    // Zeroed because the next take of this record frees the field again.
    r->hostProcThunk = 0;
    r->cursorElement = 0;
    r->hostObject = nullptr;
    r->restoreLayers = nullptr;
    r->freed = 1;
}

void restoreKeptLayers(platform::Hwnd hostWindow) {
    HostRecord* r = hostTable().recordOfWindow(hostWindow);
    if (!r || !r->restoreLayers) return;
    // Cleared first: what the restore paints and composes finds the host whole.
    const std::function<void()> restore = std::move(r->restoreLayers);
    // A moved-from function has no specified state, so it is emptied explicitly; a nested call
    // then returns early.
    r->restoreLayers = nullptr;
    restore();
}

void setCursorElement(platform::Hwnd hostWindow, int elementIndex, std::intptr_t cursor) {
    // The cursor changes even when the window is no host; 0 leaves it as it is.
    if (cursor > 0) platform::SetCursor(platform::Hcursor(cursor));
    if (cursor == -1) platform::SetCursor(platform::LoadCursor(platform::Hmodule(), platform::IDC_SIZEWE));
    if (HostRecord* host = hostTable().recordOfWindow(hostWindow)) host->cursorElement = elementIndex;
}

}  // namespace sonivex
