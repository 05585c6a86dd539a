// Canvas: targets, life cycle, state and the offering of primitives to the draw hook.
#include "ui/draw/Canvas.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"

namespace sonivex {

// Creates a GDI+ Graphics on a window, a given DC or an image, and offers drawing operations to a
// registered hook routine. A begin call creates the Graphics, setGraphics stores it and resets the
// target, and setTarget then records the DC, window, host and element that hook calls speak for.
// offer goes through callDrawHook, which gets its routine from findDrawHook; end makes one last
// hook call and tears the Graphics down. The status below is one variable shared between canvases,
// so ok() reflects the latest recorded GDI+ call, whichever canvas made it.
platform::GpStatus lastGdipStatus = platform::GpStatus::Ok;

namespace {

bool ok() { return lastGdipStatus == platform::GpStatus::Ok; }

// The DC that a window canvas draws on: the whole window's (non-client area included)
// only when the flag is exactly 1, else the client area's.
platform::Hdc windowOrClientDc(platform::Hwnd window, int wholeWindow) {
    return wholeWindow == 1 ? platform::GetWindowDC(window) : platform::GetDC(window);
}

platform::GpStatus createGraphicsOnDc(platform::Hdc dc, const std::optional<std::intptr_t>& device,
                                      platform::GpGraphics** graphics) {
    // The test is for presence, not value: a device of 0 still takes the GdipCreateFromHDC2 path.
    return device ? platform::GdipCreateFromHDC2(dc, *device, graphics)
                  : platform::GdipCreateFromHDC(dc, graphics);
}

}  // namespace

// --- handles and target ---

void Canvas::setGraphics(platform::GpGraphics* handle) {
    graphics_ = handle;
    setDrawGraphics(handle);
    // Clears the old target whenever the Graphics changes, so a begin method must call setTarget
    // with the real values after setGraphics, not before.
    setTarget();
}

void Canvas::setDrawGraphics(platform::GpGraphics* handle) {
    drawGraphics_ = handle;
    setOwnedGraphics(handle);
}

void* Canvas::gdipAlloc(std::size_t size) { return platform::GdipAlloc(size); }

void Canvas::gdipFree(void* pointer) { platform::GdipFree(pointer); }

void Canvas::setTarget(platform::Hdc dc, platform::Hwnd window, int hostIndex, std::intptr_t elementIndex,
                       int hookMode) {
    // Without a Graphics the arguments are overridden with zeros. After a failed creation that
    // leaves a null handle, host index 0 therefore keeps the hook from being called.
    if (graphics_ == nullptr) {
        dc = {};
        window = {};
        hostIndex = 0;
        elementIndex = 0;
        hookMode = 0;
    }
    targetDc_ = dc;
    targetWindow_ = window;
    hostIndex_ = hostIndex;
    elementIndex_ = elementIndex;
    hookMode_ = hookMode;
}

// --- hook ---

int Canvas::findDrawHook(int hostIndex, std::intptr_t elementIndex, int& found, DrawHook& routine) const {
    found = 0;
    routine = 0;
    const DrawHookRegistry& registry = drawHookRegistry();
    // The host is tested before the mode: a mode-1 canvas on a window without a host
    // is never offered either.
    if (hostIndex < 1 || hostIndex > registry.hostCount()) return 0;
    // In mode 1 the element index is itself the routine to call, and the registry's records are
    // not consulted.
    if (hookMode_ == 1) {
        if (elementIndex == 0) return 0;
        found = 1;
        routine = elementIndex;
        return 1;
    }
    // Element indexes count from 1. With 5 elements, index 3 reads element 3's record, while 0 or
    // 6 reads the host's. An element in range without a registered hook does not fall back to the
    // host's hook: the result is 0.
    const bool isElement = elementIndex >= 1 && elementIndex <= registry.elementCount(hostIndex);
    const DrawHookRecord record = isElement ? registry.elementHook(hostIndex, static_cast<int>(elementIndex))
                                            : registry.hostHook(hostIndex);
    if (!record.registered()) return 0;
    found = 1;
    routine = record.routine;
    return 1;
}

int Canvas::callDrawHook(platform::Hwnd window, int hostIndex, std::intptr_t elementIndex, platform::Hdc dc,
                         std::intptr_t v4, std::intptr_t v5, std::intptr_t v6, std::intptr_t v7, std::intptr_t v8,
                         DrawOp opcode) {
    if (hostIndex < 1) return 0;
    DrawHookRegistry& registry = drawHookRegistry();
    int found = 0;
    DrawHook routine = 0;
    if (findDrawHook(hostIndex, elementIndex, found, routine) == 0) return 0;
    if (!dc) return 0;

    const DrawContext* context = nullptr;
    // A mode-1 routine has no registry record, so its context slots are left as DrawHookArgs sets
    // them up.
    if (hookMode_ != 1) {
        const bool isElement = elementIndex >= 1 && elementIndex <= registry.elementCount(hostIndex);
        context = isElement ? registry.elementHook(hostIndex, static_cast<int>(elementIndex)).context
                            : registry.hostHook(hostIndex).context;
    }
    DrawHookArgs args;
    args[HOOK_WINDOW] = window.raw();
    args[HOOK_ELEMENT] = elementIndex;
    args[HOOK_GRAPHICS] = reinterpret_cast<std::intptr_t>(graphics_);
    args[HOOK_DC] = dc.raw();
    args[4] = v4;
    args[5] = v5;
    args[6] = v6;
    args[7] = v7;
    args[8] = v8;
    if (context != nullptr) {
        for (int i = 0; i < 4; ++i) args[HOOK_CONTEXT0 + i] = context->values[static_cast<std::size_t>(i)];
        // Passes a pointer into the context's own string, not a copy, so the context must stay
        // unchanged while the routine runs.
        if (!context->names.empty()) args[HOOK_CONTEXT_NAMES] = reinterpret_cast<std::intptr_t>(context->names.c_str());
    }
    args[HOOK_OPCODE] = static_cast<std::intptr_t>(opcode);
    args[HOOK_STATE] = hookMode_ == 1 ? 0 : elementState(window, elementIndex);
    // Any nonzero answer from the routine, negative ones included, becomes 1, which is the value
    // offer compares with.
    return registry.callRoutine(routine, args) != 0 ? 1 : 0;
}

int Canvas::elementState(platform::Hwnd window, std::intptr_t elementIndex) const {
    const DrawHookRegistry& registry = drawHookRegistry();
    // Looks the host up from the window instead of using hostIndex_, and answers 0 for an unknown
    // window or an index outside the host's elements.
    const int host = registry.hostIndexOfWindow(window);
    if (host < 1 || host > registry.hostCount()) return 0;
    if (elementIndex < 1 || elementIndex > registry.elementCount(host)) return 0;
    return registry.visualState(host, static_cast<int>(elementIndex));
}

bool Canvas::hookFound() const {
    int found = 0;
    DrawHook routine = 0;
    return findDrawHook(hostIndex_, elementIndex_, found, routine) == 1;
}

bool Canvas::offer(DrawOp opcode, std::intptr_t v4, std::intptr_t v5, std::intptr_t v6, std::intptr_t v7,
                   std::intptr_t v8) {
    return callDrawHook(targetWindow_, hostIndex_, elementIndex_, targetDc_, v4, v5, v6, v7, v8, opcode) == 1;
}

// --- life cycle ---

bool Canvas::beginOnWindow(platform::Hwnd window, int wholeWindow, std::optional<std::intptr_t> device,
                           std::intptr_t elementIndex) {
    // Finishes any earlier painting first, because windowDc_ and ownedGraphics_ are overwritten
    // below and end() needs the old values to release them.
    end();
    windowDc_ = windowOrClientDc(window, wholeWindow);
    platform::GpGraphics* created = ownedGraphics_;
    lastGdipStatus = createGraphicsOnDc(windowDc_, device, &created);
    ownedGraphics_ = created;
    beginWindow_ = window;
    setGraphics(ownedGraphics_);
    // With a null window the target stays as setGraphics left it.
    if (window) setTarget(windowDc_, window, drawHookRegistry().hostIndexOfWindow(window), elementIndex, 0);
    return ok();
}

bool Canvas::beginOnDc(platform::Hdc dc, std::optional<std::intptr_t> device, std::intptr_t elementIndex,
                       platform::Hwnd window, int hookMode) {
    platform::GpGraphics* created = ownedGraphics_;
    lastGdipStatus = createGraphicsOnDc(dc, device, &created);
    ownedGraphics_ = created;
    setGraphics(ownedGraphics_);
    beginWindow_ = window;
    if (window) setTarget(dc, window, drawHookRegistry().hostIndexOfWindow(window), elementIndex, hookMode);
    // The caller's DC is kept apart from windowDc_, the only DC that end() releases, so it remains
    // the caller's to free.
    givenDc_ = dc;
    return ok();
}

bool Canvas::beginOnImage(platform::GpImage* image) {
    platform::GpGraphics* created = ownedGraphics_;
    lastGdipStatus = platform::GdipGetImageGraphicsContext(image, &created);
    ownedGraphics_ = created;
    setGraphics(ownedGraphics_);
    return ok();
}

bool Canvas::end() {
    // The window DC is released last, after the hook's last word and the Graphics that
    // draws on it are gone, and to the window it came from (a DC obtained for a window
    // and handed back without it stays taken).
    const auto releaseWindowDc = [this] {
        if (windowDc_) {
            platform::ReleaseDC(beginWindow_, windowDc_);
            windowDc_ = {};
        }
    };
    // A window DC can be held even though no Graphics was created on it, so it is released here
    // too. The result is false and lastGdipStatus keeps its earlier value.
    if (ownedGraphics_ == nullptr) {
        releaseWindowDc();
        return false;
    }
    int found = 0;
    DrawHook routine = 0;
    // An element index of 0 gets no closing call, even where the host itself has a hook that was
    // offered the primitives.
    if (beginWindow_ && elementIndex_ != 0 && findDrawHook(hostIndex_, elementIndex_, found, routine) == 1) {
        DrawHookArgs args;
        args.count = 17;
        args[HOOK_WINDOW] = beginWindow_.raw();
        args[HOOK_ELEMENT] = elementIndex_;
        args[HOOK_GRAPHICS] = reinterpret_cast<std::intptr_t>(graphics_);
        args[HOOK_DC] = targetDc_.raw();
        args[HOOK_CONTEXT_NAMES] = reinterpret_cast<std::intptr_t>(paintFinishedText().c_str());
        args[HOOK_OPCODE] = static_cast<std::intptr_t>(DrawOp::DRAW_OP_END_PAINT);
        // This must come before GdipDeleteGraphics, since the routine receives the Graphics handle
        // and may still draw with it. Its answer is ignored.
        drawHookRegistry().callRoutine(routine, args);
    }
    lastGdipStatus = platform::GdipDeleteGraphics(ownedGraphics_);
    // Clears the stored handles and the target, so a second end() takes the early return above and
    // does not delete the Graphics twice.
    setGraphics(nullptr);
    releaseWindowDc();
    return ok();
}

}  // namespace sonivex
