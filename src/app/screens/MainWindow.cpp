/*
 * Builds the main window in one fixed sequence: frame, strips and bars, pages, menus, fonts. The
 * events come last, because bindMainWindowEvents sets handlers on elements the earlier steps are
 * there to build.
 */
#include "app/screens/MainWindow.h"

namespace sonivex {

void bindMainFrame(platform::Hwnd) {}
void buildLeftStrip() {}
void buildTopBar() {}
void buildTitleBar() {}
void buildPageArea() {}

void buildMainWindow(platform::Hwnd form) {
    bindMainFrame(form);
    buildLeftStrip();
    buildLeftStripItems();
    buildTopBar();
    buildSearchBox();
    buildTitleBar();
    buildPageArea();
    buildHomePageAndNavigation();
    buildOnlinePage();
    buildLocalPage();
    buildPopupMenus();
    applyMainWindowFonts();
    bindMainWindowEvents();
}

}  // namespace sonivex
