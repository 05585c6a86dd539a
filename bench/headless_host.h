// The benchmarks' host, started as the program starts its windows: the window system
// headless on a 1280x1024 desktop, the library's globals made and the library started
// (its default font, images and cursors: before it starts, a text's face is "" and every
// character 0 px wide), then a host of the given size at the desktop's origin with a dark
// background colour. showHeadlessHost gives it the first show's paint, before which no
// element of a top-level host draws at all; stopHeadlessHost takes it all down again
// (bench/support/headless_scene.h does both for a scene).
#pragma once

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"
#include "ui/window/HostWindow.h"

// The same with further creation values; the place and the colour default as above.
inline platform::Hwnd startHeadlessHost(sonivex::HostWindow& host, sonivex::HostCreateArgs args) {
    platform::InitWindowSystem(platform::BackendKind::Headless);
    platform::headless::setScreen({0, 0, 1280, 1024}, {0, 0, 1280, 1024});
    sonivex::initModuleGlobals();
    sonivex::initUiLibrary();
    if (!args.x) args.x = 0;
    if (!args.y) args.y = 0;
    if (!args.backgroundColor) args.backgroundColor = 0x202020;
    return host.create(args);
}

inline platform::Hwnd startHeadlessHost(sonivex::HostWindow& host, int width, int height) {
    sonivex::HostCreateArgs args;
    args.width = width, args.height = height;
    return startHeadlessHost(host, args);
}

// The host shown (when it was made hidden) and its messages handled, as the program's
// loop handles them, until its first show's paint has drawn its elements. False when
// that paint never came.
inline bool showHeadlessHost(sonivex::HostWindow& host) {
    const platform::Hwnd window = host.getHwnd();
    if (!platform::IsWindowVisible(window)) platform::ShowWindow(window, platform::SW_SHOW);
    platform::MSG m;
    while (host.elementsWaitForFirstShow() && platform::PeekMessage(&m, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
        platform::TranslateMessage(&m);
        platform::DispatchMessage(&m);
    }
    return !host.elementsWaitForFirstShow();
}

// The host's window, the library, its globals and the window system, in that order.
inline void stopHeadlessHost(platform::Hwnd window) {
    sonivex::freeUiLibrary();
    platform::DestroyWindow(window);
    sonivex::freeModuleGlobals();
    platform::ShutdownWindowSystem();
}
