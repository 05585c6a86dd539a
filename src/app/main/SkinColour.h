// The one accent colour of the interface pushed into every element that shows it. Each run
// tints the entries of skinIcons anew from the shipped pictures: it replaces them, never
// adds to them.
#pragma once

#include <array>
#include <string_view>

namespace sonivex {

// The skinIcons entries the skin colour renews, the picture each is tinted from and its size.
struct SkinIconSource {
    int entry;
    std::string_view asset;
    int width, height;
};
inline constexpr std::array<SkinIconSource, 10> kSkinIconSources{{
    {0, "pager_button.png", 60, 25},
    {1, "page_number.gif", 30, 25},
    {2, "nav_home.png", 72, 50},
    {3, "nav_local.png", 72, 50},
    {4, "nav_online.png", 72, 50},
    {5, "nav_settings.png", 72, 50},
    {6, "nav_about.png", 72, 50},
    {7, "fold_handle.png", 14, 140},
    {8, "hotkey_mark.png", 20, 20},
    {9, "slider_track.png", 160, 22},
}};
// mainButtons holding "上一页", "浏览.." and "下一页", then the page buttons "1" to "6".
inline constexpr std::array<int, 3> kWidePagerButtons{2, 11, 16};
inline constexpr std::array<int, 6> kPageNumberButtons{3, 4, 7, 9, 10, 15};
inline constexpr int kHeaderButton = 12;
inline constexpr int kListHotAlpha = 25, kListSelectAlpha = 45;

// Re-tints skinIcons and recolours the main window's elements, the menus, and the input box
// and the update window once they exist, from appLook().skinColour and textColour. Runs
// after the start-up restore and after each pick from the skin menu.
void applySkinColour();

}  // namespace sonivex
