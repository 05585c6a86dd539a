// Shared pieces of the drawing-layer tests: a host table the tests fill by hand, hooks
// as real bound callables, small memory surfaces and pixel readers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/Callables.h"
#include "platform/win/win.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/DrawHook.h"

namespace sonivex::testing {

// A host table kept by the test: hosts and elements with their hooks, contexts, states
// and brush modes; windows map to host indexes as their "Fc_lbID" would.
class FakeHostTable final : public DrawHookRegistry {
public:
    struct Element {
        DrawHook routine = 0;
        std::intptr_t enabled = 0;
        DrawContext context;
        int visualState = 0;
    };
    struct Host {
        DrawHook routine = 0;
        std::intptr_t enabled = 0;
        DrawContext context;
        int brushMode = 0;
        std::vector<Element> elements;
    };

    FakeHostTable() { setDrawHookRegistry(this); }
    ~FakeHostTable() override { setDrawHookRegistry(nullptr); }
    FakeHostTable(const FakeHostTable&) = delete;
    FakeHostTable& operator=(const FakeHostTable&) = delete;

    // Adds a host for the window; returns its 1-based index.
    int addHost(platform::Hwnd window, int elementCount = 0) {
        hosts.push_back(Host{});
        hosts.back().elements.resize(static_cast<std::size_t>(elementCount));
        const int index = static_cast<int>(hosts.size());
        windows[window.value] = index;
        return index;
    }
    Host& host(int index) { return hosts.at(static_cast<std::size_t>(index - 1)); }
    Element& element(int hostIndex, int elementIndex) {
        return host(hostIndex).elements.at(static_cast<std::size_t>(elementIndex - 1));
    }

    int hostCount() const override { return static_cast<int>(hosts.size()); }
    int elementCount(int hostIndex) const override {
        return static_cast<int>(hosts.at(static_cast<std::size_t>(hostIndex - 1)).elements.size());
    }
    DrawHookRecord hostHook(int hostIndex) const override {
        const Host& h = hosts.at(static_cast<std::size_t>(hostIndex - 1));
        return {h.routine, h.enabled, &h.context};
    }
    DrawHookRecord elementHook(int hostIndex, int elementIndex) const override {
        const Element& e = hosts.at(static_cast<std::size_t>(hostIndex - 1))
                               .elements.at(static_cast<std::size_t>(elementIndex - 1));
        return {e.routine, e.enabled, &e.context};
    }
    int visualState(int hostIndex, int elementIndex) const override {
        return hosts.at(static_cast<std::size_t>(hostIndex - 1))
            .elements.at(static_cast<std::size_t>(elementIndex - 1))
            .visualState;
    }
    int brushMode(int hostIndex) const override { return hosts.at(static_cast<std::size_t>(hostIndex - 1)).brushMode; }
    // Calls the routine as the library does, noting how many values it was given.
    std::intptr_t callRoutine(DrawHook routine, const DrawHookArgs& args) override {
        valueCounts.push_back(args.count);
        return DrawHookRegistry::callRoutine(routine, args);
    }
    int hostIndexOfWindow(platform::Hwnd window) const override {
        const auto found = windows.find(window.value);
        return found == windows.end() ? 0 : found->second;
    }

    std::vector<Host> hosts;
    std::map<std::int32_t, int> windows;
    std::vector<int> valueCounts;
};

// A hook as the library stores one: a bound callable taking sixteen or seventeen values.
// `answer` decides the reply; every call is recorded with the opcode and a copy of the
// values (references are only valid during the call, so `inspect` runs inside it).
class RecordingHook {
public:
    struct Call {
        DrawHookArgs args;
    };

    RecordingHook() {
        handle_ = platform::RegisterCallable(
            [this](const std::intptr_t* values, int count) -> std::intptr_t {
                Call call;
                call.args.count = count;
                for (int i = 0; i < count && i < 17; ++i) call.args[i] = values[i];
                calls.push_back(call);
                if (inspect) inspect(call.args);
                return answer;
            },
            17);
    }
    ~RecordingHook() { platform::ReleaseCallable(handle_); }
    RecordingHook(const RecordingHook&) = delete;
    RecordingHook& operator=(const RecordingHook&) = delete;

    DrawHook routine() const { return handle_; }
    std::vector<DrawOp> opcodes() const {
        std::vector<DrawOp> ops;
        for (const Call& c : calls) ops.push_back(static_cast<DrawOp>(c.args[HOOK_OPCODE]));
        return ops;
    }

    std::intptr_t answer = 0;
    std::function<void(const DrawHookArgs&)> inspect;
    std::vector<Call> calls;

private:
    std::intptr_t handle_ = 0;
};

// A memory DC on a zeroed 32-bit surface of the given size.
class MemorySurface {
public:
    MemorySurface(int width, int height) : dc_(createMemoryDibDc({0, 0, width, height})) {}
    ~MemorySurface() { platform::DeleteDC(dc_); }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    platform::Hdc dc() const { return dc_; }
    const platform::Surface& pixels() const { return *platform::GetDCSurface(dc_); }
    std::uint32_t at(int x, int y) const { return pixels().at(x, y); }
    void clear() { platform::GetDCSurface(dc_)->fill(0); }
    int alphaAt(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
    bool blank() const {
        for (const std::uint32_t p : pixels().pixels) {
            if (p != 0) return false;
        }
        return true;
    }
    // Bounding box of the pixels whose alpha is at least `minAlpha` (empty when none).
    platform::Rect inkBounds(int minAlpha = 128) const {
        const platform::Surface& s = pixels();
        platform::Rect box{s.width, s.height, 0, 0};
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                if (static_cast<int>(s.at(x, y) >> 24) < minAlpha) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
        return box.empty() ? platform::Rect{} : box;
    }

private:
    platform::Hdc dc_;
};

// Owners of GDI+ objects, so that failed assertions leak nothing.
struct PenHolder {
    platform::GpPen* pen = nullptr;
    PenHolder(std::uint32_t argb, float width) {
        platform::GdipCreatePen1(platform::Argb(argb), width, platform::GpUnit::Pixel, &pen);
    }
    ~PenHolder() { platform::GdipDeletePen(pen); }
    PenHolder(const PenHolder&) = delete;
    PenHolder& operator=(const PenHolder&) = delete;
};

struct BrushHolder {
    platform::GpBrush* brush = nullptr;
    explicit BrushHolder(std::uint32_t argb) { platform::GdipCreateSolidFill(platform::Argb(argb), &brush); }
    explicit BrushHolder(platform::GpBrush* made) : brush(made) {}
    ~BrushHolder() {
        if (brush != nullptr) platform::GdipDeleteBrush(brush);
    }
    BrushHolder(const BrushHolder&) = delete;
    BrushHolder& operator=(const BrushHolder&) = delete;
};

// A bitmap filled with one colour, with an optional rectangle of a second colour.
struct ImageHolder {
    platform::GpBitmap* image = nullptr;
    ImageHolder(int width, int height, std::uint32_t argb) {
        platform::GdipCreateBitmapFromScan0(width, height, 0, platform::PixelFormat32bppARGB, nullptr, &image);
        paint({0, 0, width, height}, argb);
    }
    ~ImageHolder() { platform::GdipDisposeImage(image); }
    ImageHolder(const ImageHolder&) = delete;
    ImageHolder& operator=(const ImageHolder&) = delete;
    void paint(platform::Rect area, std::uint32_t argb) {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) platform::GdipBitmapSetPixel(image, x, y, platform::Argb(argb));
        }
    }
};

// The headless desktop with one plain window class, for canvases begun on windows.
class HeadlessDesktop {
public:
    HeadlessDesktop() {
        platform::InitWindowSystem(platform::BackendKind::Headless);
        platform::WNDCLASSEX wc;
        wc.lpfnWndProc = platform::WndProcFromFunction(&platform::DefWindowProc);
        wc.lpszClassName = "SxDrawTestWindow";
        platform::RegisterClassEx(wc);
    }
    ~HeadlessDesktop() { platform::ShutdownWindowSystem(); }
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

    platform::Hwnd window(int width, int height, platform::DWORD exStyle = 0) {
        return platform::CreateWindowEx(exStyle, "SxDrawTestWindow", "", platform::WS_POPUP | platform::WS_VISIBLE, 10,
                                        20, width, height, platform::Hwnd(), 0, platform::Hmodule(), 0);
    }
};

}  // namespace sonivex::testing
