// The scene every element benchmark starts from, as the program starts its windows: the
// window system started headless with the library's globals, the library started and one
// host of the given size (startHeadlessHost), shown and given its first paint before any
// element is made, so that each element draws as it comes; all of it taken down again, in
// the reverse order, when the scene goes. A benchmark's own scene derives from it, so that
// its elements go before the host and the window system they live in.
#pragma once

#include <stdexcept>

#include "../headless_host.h"

class HeadlessScene {
public:
    explicit HeadlessScene(const sonivex::HostCreateArgs& args) {
        window = startHeadlessHost(host, args);
        if (!showHeadlessHost(host)) throw std::runtime_error("the benchmark's host never had its first paint");
    }
    HeadlessScene(int width, int height) : HeadlessScene(sizeOf(width, height)) {}
    ~HeadlessScene() { stopHeadlessHost(window); }
    HeadlessScene(const HeadlessScene&) = delete;
    HeadlessScene& operator=(const HeadlessScene&) = delete;

    sonivex::HostWindow host;
    platform::Hwnd window;

private:
    static sonivex::HostCreateArgs sizeOf(int width, int height) {
        sonivex::HostCreateArgs args;
        args.width = width, args.height = height;
        return args;
    }
};
