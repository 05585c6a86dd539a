// The web page window: the carousel band at the top of the home page. A small form window
// (`CarouselWindow`, 550 x 188) is loaded while the main window is built, bound as a child
// host of the main window and given two counter lines; a worker started by the start-up
// asks for the carousel page, and the form, on the main thread, loads the page into its
// browser control, places itself over the page area and shows the control three seconds
// later (a timer of the form, so tests move the clock instead of waiting).
//
// The browser control (platform/win/BrowserControl.h) shows the page's first picture; the
// form shows what the control shows with the picture element `carouselPicture`, on the
// part of the control that the form's window holds. While the control has no picture (it
// is loading, or the load failed) the element shows nothing, and the band keeps its own
// look in sight: the program's banner in the skin colour and the first counter.
//
// The counters say only what is true: the first counts the sound files in the program's
// sound folder, the second (a made-up number of registered users) is not shown.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {
class BrowserControl;
}

namespace sonivex {

inline constexpr int kCarouselWidth = 550;
inline constexpr int kCarouselFormHeight = 188;
inline constexpr int kCarouselPlacedHeight = 185;
inline constexpr int kCarouselShowDelayMs = 3000;
inline constexpr const char* kCarouselPagePath = "/lunbo/index.html";

// Loads the form as a window owned by the main window (step 4 of the main window's build);
// its created notification binds it and builds it.
void loadCarouselWindow();
// The form's created notification: binds carouselFrame as a child host of the main window
// in the skin colour, makes the browser control (hidden, at (-118, -34), 802 x 520) and
// creates the two counters and the picture element.
void onBrowserWindowCreated(platform::Hwnd form);
// The worker's body (start-up step 3): asks the form to load the page, place itself and
// show the control after three seconds. Any thread; the work is done on the main thread.
void showCarouselWindow();
// The band in its place over the page area before the main window first shows, whenever
// the worker's post comes: the first picture holds it where it stays.
void placeCarouselBand();
// Start-up step 3: a worker running showCarouselWindow, neither kept nor waited for.
void startCarouselThread();

// The form's window (0 before it is loaded and after it is gone) and its browser control
// (null likewise).
platform::Hwnd carouselForm();
platform::BrowserControl* carouselBrowser();
// The page the carousel loads: the help site's page, as the browser control is given it.
std::string carouselPageAddress();
// The number of sound files (".mp3", ".wav") in the sound folder, as the first counter shows
// it: "共有音效(" + number + "个)".
std::string carouselSoundCountText();

}  // namespace sonivex
