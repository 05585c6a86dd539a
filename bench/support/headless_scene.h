// The scene every element benchmark starts from: the window system started headless with
// the library's globals and one host of the given size (startHeadlessHost), the library's
// pictures and fonts loaded when asked; all of it taken down again, in the reverse order,
// when the scene goes. A benchmark's own scene derives from it, so that its elements go
// before the host and the window system they live in.
#pragma once

#include "../headless_host.h"
#include "ui/core/UiLibrary.h"

enum class BenchLibrary { Off, On };

class HeadlessScene {
public:
    HeadlessScene(int width, int height, BenchLibrary library = BenchLibrary::Off) : library_(library) {
        window = startHeadlessHost(host, width, height);
        if (library_ == BenchLibrary::On) sonivex::initUiLibrary();
    }
    ~HeadlessScene() {
        if (library_ == BenchLibrary::On) sonivex::freeUiLibrary();
        platform::DestroyWindow(window);
        sonivex::freeModuleGlobals();
        platform::ShutdownWindowSystem();
    }
    HeadlessScene(const HeadlessScene&) = delete;
    HeadlessScene& operator=(const HeadlessScene&) = delete;

    sonivex::HostWindow host;
    platform::Hwnd window;

private:
    BenchLibrary library_;
};
