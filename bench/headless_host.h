// The benchmarks' host: the window system started headless on a 1280x1024 desktop, the
// library's globals made, and a host of the given size at the desktop's origin with a dark
// background colour.
#pragma once

#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/window/HostWindow.h"

inline platform::Hwnd startHeadlessHost(sonivex::HostWindow& host, int width, int height) {
    platform::InitWindowSystem(platform::BackendKind::Headless);
    platform::headless::setScreen({0, 0, 1280, 1024}, {0, 0, 1280, 1024});
    sonivex::initModuleGlobals();
    sonivex::HostCreateArgs args;
    args.x = 0, args.y = 0, args.width = width, args.height = height;
    args.backgroundColor = 0x202020;
    return host.create(args);
}
