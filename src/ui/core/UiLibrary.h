// The component library's start-up: its own drawing start, the library-wide resources
// every host and element class reads (default icon, two cursors, sixteen built-in images
// and two image lists cut from them), the shadow window class, the default font and the
// text that marks the end of a paint pass for draw hooks.
//
// The built-in images are PNG files in the asset folder's ui/ (drawn for this program by
// scripts/draw_ui_assets.py); a file that is missing or unreadable leaves its image empty
// and start-up goes on.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/win/Callables.h"
#include "ui/draw/ImageList.h"

namespace sonivex {

struct BuiltinImages {
    std::string arrowDown;          // 7 x 5 dark down triangle
    std::string checkMark;          // 13 x 12 green tick
    std::string arrowRight;         // 6 x 11 blue right triangle
    std::string menuRadioMark;      // 14 x 14 green dot
    std::string checkBoxStrip;      // 131 x 16, six check-box frames
    std::string radioStrip;         // 74 x 14, five radio frames (key 0x7F007F)
    std::string menuCheckMark;      // 14 x 14 green tick
    std::string chevronDown;        // 14 x 14 light-blue chevron
    std::string tabCloseStrip;      // 44 x 14, three close frames (key 0x7F007F)
    std::string progressImage1;     // 161 x 28 white highlight
    std::string progressImage2;     // 90 x 24 white highlight
    std::string progressImage3;     // 126 x 23 cyan glow along the bottom
    std::string captionStrip;       // 925 x 20, first caption style (key 0x7F007F)
    std::string captionStrip2;      // 554 x 20, second caption style
    std::string closeEffectImage;   // 481 x 7 thin grey bar
    std::string dialogButtonStrip;  // 41 x 24, three nine-grid button frames (key 0x7F007F)
    // 131 x 32, the message dialog's question, information, warning and error icons
    // (key 0xFF00FF), shown when a caller gives no icons of its own
    std::string messageIconStrip;
};

struct UiLibraryGlobals {
    std::vector<int> hostKeyCodes;
    // Set while a popup menu window shows: the next mouse activation of a host gives the
    // activation back to the window the menu came from.
    int popupMenuShown = 0;
    platform::Hicon defaultIcon;
    platform::Hcursor handCursor;
    platform::Hcursor sizeWeCursor;
    BuiltinImages images;
    ImageList switchImages;
    ImageList radioImages;
    std::string paintFinishedText;
};

UiLibraryGlobals& uiLibrary();

// Runs the start-up in its fixed order; returns 0.
int initUiLibrary();
// Frees what start-up filled that the global teardown frees: the image copies, the image
// lists, the key codes, the default font, the paint text and the font store.
void freeUiLibrary();
// 1 when the drawing layer runs for the library (started now or before), else 0; a
// failed start is tried again on the next call.
int startGdiplus();
// Registers a class with the library's settings (double clicks, redraw on size, default
// icon, arrow cursor). When the name is taken it tries once more with the procedure's
// number appended. 1 on success with the name used in registeredName, else 0.
int registerWindowClass(const std::string& className, platform::WNDPROC procedure, std::string& registeredName);

}  // namespace sonivex
