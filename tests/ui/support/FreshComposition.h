// What a layered host shows against its whole composition made afresh: the check every
// present test ends with, that the window's picture, what the desktop shows and the composed
// layer are still, pixel for pixel, what composing the whole window again gives.
#pragma once

#include <algorithm>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/PixelsVersion.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/window/HostComposition.h"

namespace sonivex::testing {

// The rows that differ in any of the three pictures (none: all equal).
inline int rowsUnlikeAFreshComposition(platform::Hwnd window) {
    using namespace platform;
    const Hdc fresh = composeWindowPicture(window);
    const Surface* expected = GetDCSurface(fresh);
    const Surface* pictures[] = {GetWindowSurface(window), headless::shownPicture(window),
                                 GetDCPixels(dcProperty(window, prop::Fcsx_gycj))};
    int differing = 0;
    for (int y = 0; y < expected->height; ++y) {
        for (const Surface* p : pictures) {
            if (!p || p->width != expected->width || p->height != expected->height ||
                !std::equal(expected->row(y), expected->row(y) + expected->width, p->row(y))) {
                ++differing;
                break;
            }
        }
    }
    deleteDc(fresh);
    return differing;
}

}  // namespace sonivex::testing
