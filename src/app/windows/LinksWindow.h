// The links window: a small callout panel just above the lower-left corner of the main
// window, with eight image buttons, seven leading to the web pages of the maker's other
// programs and the eighth ("更多软件..") to the maker's list of programs. The main window's
// button "   应用" opens it; it hides as soon as it loses the keyboard focus, and on Esc. It is made
// once, on first use, from a window template, and afterwards only hidden and shown, placed
// anew at each opening (it does not follow the main window).
#pragma once

#include <string>

#include "platform/types.h"

namespace sonivex {

inline constexpr int kLinksWindowWidth = 336;
inline constexpr int kLinksWindowHeight = 220;
inline constexpr int kLinksButtonCount = 8;

// Shows the links window at its place: made and built on the first call, placed anew and
// made visible on every later one.
void openLinksWindow();

// The template's created notification: binds linksFrame, places and focuses the window,
// creates the eight buttons in their order and gives them their font and press handler.
void onLinksWindowCreated(platform::Hwnd window);
// The buttons' left-button-down handler: opens the address of the button whose element
// index this is; any other index opens nothing. The window stays open.
void onLinksButton(int elementIndex);
// A key down in the window or on one of its buttons: Esc hides the window while it is
// visible and gives the board the keyboard back. 0 when the key was taken.
int onLinksWindowKey(int keyCode);
// The template's lost-focus notification: hides the window while it is visible.
void onLinksWindowLostFocus();

// Where the window goes: its left edge 10 pixels right of the main window's, its bottom
// edge 30 pixels above the main window's (screen coordinates, outer rectangles).
platform::Point linksWindowPlace();

// The web address that linksButtons[index] opens ("" outside 0..7).
std::string linksButtonAddress(int index);

}  // namespace sonivex
