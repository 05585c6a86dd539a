// The benchmarks' host: the window system started headless on a 1280x1024 desktop, the
// library's globals made, and a host of the given size at the desktop's origin with a dark
// background colour (bench/support/headless_scene.h takes it all down again).
#pragma once

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/window/HostWindow.h"

// The same with further creation values; the place and the colour default as above.
inline platform::Hwnd startHeadlessHost(sonivex::HostWindow& host, sonivex::HostCreateArgs args) {
    platform::InitWindowSystem(platform::BackendKind::Headless);
    platform::headless::setScreen({0, 0, 1280, 1024}, {0, 0, 1280, 1024});
    sonivex::initModuleGlobals();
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
