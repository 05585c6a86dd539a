// The main window, built from the component library's elements into the form's native
// window in one fixed order; elements built later lie above earlier ones. Every element
// lives in the global objects (app/globals/AppGlobals.h).
#pragma once

#include "platform/types.h"

namespace sonivex {

// The whole build, in order: the pieces below, each owned by the file named beside it.
void buildMainWindow(platform::Hwnd form);

void bindMainFrame(platform::Hwnd form);  // native text, host binding, drop shadow (MainWindow.cpp)
void loadCarouselWindow();                // the carousel band, owned by the main window (WebPageWindow.cpp)
void buildLeftStrip();                    // the dark strip on the left (MainWindow.cpp)
void buildLeftStripItems();               // logo and links button (HomePage.cpp)
void buildTopBar();                       // the white bar along the top (MainWindow.cpp)
void buildSearchBox();                    // search box look, box and button (HomePage.cpp)
void buildTitleBar();                     // title-bar images and toolbar (MainWindow.cpp)
void buildPageArea();                     // the page area, its pages and backgrounds (MainWindow.cpp)
void buildHomePageAndNavigation();        // search animation, hot-tag frames, footer, navigation (HomePage.cpp)
void buildOnlinePage();                   // (OnlinePage.cpp)
void buildLocalPage();                    // (LocalPage.cpp)
void buildPopupMenus();                   // (PopupMenus.cpp)
void buildSettingsPages();                // settings page with the about section (SettingsPage.cpp)
void applyMainWindowFonts();              // (MainFonts.cpp)
void bindMainWindowEvents();              // (MainWindowEvents.cpp)

}  // namespace sonivex
