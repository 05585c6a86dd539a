/*
 * Keeps one heap object holding the host table, the drawing layer's read-only view of it and the
 * message buffers. Building the object publishes the view to the drawing layer, and freeing it
 * withdraws the view. hostTable and the two put functions build the object when it is missing,
 * even after a free; the two read functions never do. A sender puts a rectangle or text and passes
 * the returned address on; the reader finds the content by comparing that address with the
 * buffers' own.
 */
#include "ui/core/ModuleGlobals.h"

#include <array>
#include <memory>

#include "ui/core/HostTable.h"
#include "ui/draw/DrawHook.h"

namespace sonivex {
namespace {

// The drawing layer's view of the host table.
class HostTableHooks final : public DrawHookRegistry {
public:
    explicit HostTableHooks(HostTable& table) : table_(table) {}

    int hostCount() const override { return table_.count(); }
    int elementCount(int hostIndex) const override {
        const HostRecord* host = table_.record(hostIndex);
        return host ? host->elementCount() : 0;
    }
    DrawHookRecord hostHook(int hostIndex) const override {
        const HostRecord* host = table_.record(hostIndex);
        if (!host) return {};
        // The context pointer leads into the record itself, so it holds only as long as the record
        // does.
        return {host->drawHook, host->drawHookEnabled, &host->drawContext};
    }
    DrawHookRecord elementHook(int hostIndex, int elementIndex) const override {
        const ElementRecord* element = elementOf(hostIndex, elementIndex);
        if (!element) return {};
        return {element->drawHook, element->drawHookEnabled, &element->drawContext};
    }
    int visualState(int hostIndex, int elementIndex) const override {
        const ElementRecord* element = elementOf(hostIndex, elementIndex);
        return element ? element->visualState : 0;
    }
    int brushMode(int hostIndex) const override {
        const HostRecord* host = table_.record(hostIndex);
        return host ? host->brushMode : 0;
    }
    int hostIndexOfWindow(platform::Hwnd window) const override { return table_.indexOfWindow(window); }

private:
    const ElementRecord* elementOf(int hostIndex, int elementIndex) const {
        const HostRecord* host = table_.record(hostIndex);
        return host ? host->element(elementIndex) : nullptr;
    }

    HostTable& table_;
};

constexpr std::size_t kTextScratchCount = 4;

// hosts stands before hooks, which keeps a reference to it, so it is built first and destroyed
// last.
struct ModuleGlobals {
    HostTable hosts;
    HostTableHooks hooks{hosts};
    std::array<platform::Rect, kRectScratchCount> rects{};
    std::array<std::string, kTextScratchCount> texts{};
    std::size_t nextText = 0;
};

ModuleGlobals* globals = nullptr;

}  // namespace

void initModuleGlobals() {
    if (globals) return;
    globals = new ModuleGlobals;
    setDrawHookRegistry(&globals->hooks);
}

void freeModuleGlobals() {
    if (!globals) return;
    // Withdrawn first, so the drawing layer is not left with a pointer to deleted hooks. The
    // global is cleared only after the delete, so a hostTable call made during destruction does
    // not build a second module.
    setDrawHookRegistry(nullptr);
    delete globals;
    globals = nullptr;
}

bool moduleGlobalsReady() { return globals != nullptr; }

HostTable& hostTable() {
    // Start-up builds the module first; an early caller still gets a real table rather
    // than a dangling one.
    if (!globals) initModuleGlobals();
    return globals->hosts;
}

platform::LPARAM putScratchRect(int slot, const platform::Rect& rect) {
    if (!globals) initModuleGlobals();
    if (slot < 0 || slot >= kRectScratchCount) slot = kRectReturn;
    platform::Rect& buffer = globals->rects[static_cast<std::size_t>(slot)];
    buffer = rect;
    return reinterpret_cast<platform::LPARAM>(&buffer);
}

std::optional<platform::Rect> readScratchRect(platform::LPARAM address) {
    if (!globals || address == 0) return std::nullopt;
    for (const platform::Rect& buffer : globals->rects) {
        if (reinterpret_cast<platform::LPARAM>(&buffer) == address) return buffer;
    }
    return std::nullopt;
}

platform::WPARAM putScratchText(const std::string& text) {
    if (!globals) initModuleGlobals();
    std::string& buffer = globals->texts[globals->nextText];
    // The buffers take turns: after 3 comes (3 + 1) % 4 = 0, so a fifth put overwrites the first
    // text.
    globals->nextText = (globals->nextText + 1) % kTextScratchCount;
    buffer = text;
    return reinterpret_cast<platform::WPARAM>(buffer.c_str());
}

std::optional<std::string> readScratchText(platform::WPARAM address) {
    if (address == 0) return std::string();
    if (!globals) return std::nullopt;
    for (const std::string& buffer : globals->texts) {
        // Compares with where the buffer's text lies now: an address from before a reallocation no
        // longer matches, and a buffer refilled in place yields the newer text.
        if (reinterpret_cast<platform::WPARAM>(buffer.c_str()) == address) return buffer;
    }
    return std::nullopt;
}

}  // namespace sonivex
