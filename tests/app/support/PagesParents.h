// What the page tests stand on, whichever window system runs: the program's global
// objects and the main window at (50, 50), 650 x 520, built as the program builds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/frame/MainForm.h"
#include "app/start/MainFormEvents.h"
#include "app/start/MainWindowEvents.h"
#include "app/main/MainWindow.h"
#include "platform/win/win.h"
#include "platform/gdiplus/image_internal.h"
#include "ui/core/UiLibrary.h"

namespace sonivex::testing {

inline constexpr int kPageLeft = 70, kPageTop = 64;

// The main window's form with the whole main window built into it, as the program builds
// it, and shown; 0 when the form could not be made.
inline platform::Hwnd buildPagesWindow() {
    initUiLibrary();
    initGlobals();
    appLook() = AppLook{};
    const platform::Hwnd form = loadMainForm(&buildMainWindowWithEvents, &handleMainFormEvent);
    if (form) platform::ShowWindow(form, platform::SW_SHOWNORMAL);
    return form;
}

// Frees what buildPagesWindow built; the window itself goes with the window system.
inline void freePagesWindow() {
    freeGlobals();
}

// PNG bytes of a plain picture of one colour (0xRRGGBB).
inline std::string plainPicture(int width, int height, std::uint32_t rgb) {
    platform::Surface surface(width, height);
    for (auto& pixel : surface.pixels) pixel = 0xFF000000u | rgb;
    std::vector<std::uint8_t> png;
    platform::image_detail::encodePng(surface, png);
    return {png.begin(), png.end()};
}

}  // namespace sonivex::testing
