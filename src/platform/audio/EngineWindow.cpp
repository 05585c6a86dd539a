#include "platform/audio/EngineWindow.h"

#include "platform/win/win.h"

namespace platform::audio {
namespace {

constexpr const char* kClassName = "SonivexSoundEngine";

bool ensureClass() {
    WNDCLASSEX existing;
    if (GetClassInfoEx(GetModuleHandle(nullptr), kClassName, &existing)) return true;
    WNDCLASSEX wc;
    wc.lpfnWndProc = WndProcFromFunction(&DefWindowProc);
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = kClassName;
    return RegisterClassEx(wc) != 0;
}

}  // namespace

std::optional<Hwnd> createEngineWindow(Hwnd parent, int x, int y, int width, int height) {
    if (!WindowSystemReady()) {
        // No window system in this process (a tool or a test of the engine alone): the
        // engine runs without a window, and a parent cannot be a window.
        if (parent) return std::nullopt;
        return Hwnd{};
    }
    if (parent && !IsWindow(parent)) return std::nullopt;
    if (!ensureClass()) return std::nullopt;
    // Hidden (no WS_VISIBLE): the engine shows no picture of its own.
    const DWORD style = parent ? WS_CHILD : WS_POPUP;
    const Hwnd window = CreateWindowEx(0, kClassName, "", style, x, y, width, height, parent, 0,
                                       GetModuleHandle(nullptr), 0);
    if (!window) return std::nullopt;
    return window;
}

void destroyEngineWindow(Hwnd window) {
    if (window && WindowSystemReady() && IsWindow(window)) DestroyWindow(window);
}

}  // namespace platform::audio
