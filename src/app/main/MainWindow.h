// The main window, built from the component library's elements into the form's native
// window in one fixed order; elements built later lie above earlier ones. Every element
// lives in the global objects (app/globals/AppGlobals.h).
#pragma once

#include "platform/types.h"

namespace sonivex {

// The whole build, in order; each piece is owned by the file that declares it: the
// frame, the left strip, the top bar and title bar and the page area here, the carousel
// band (WebPageWindow.h), the home page's pieces (HomePage.h), the online, local and
// settings pages (OnlinePage.h, LocalPage.h, SettingsPage.h) and the fonts (MainFonts.h).
// The popup menus are made at their first need (PopupMenus.h). The handlers are bound
// afterwards, by the start-up (MainWindowEvents.h).
void buildMainWindow(platform::Hwnd form);
void bindMainFrame(platform::Hwnd form);  // native text, host binding, drop shadow
void buildLeftStrip();                    // the dark strip on the left
void buildTopBar();                       // the white bar along the top
void buildTitleBar();                     // title-bar images and toolbar
void buildPageArea();                     // the page area, its pages and backgrounds

}  // namespace sonivex
