// The pictures tinted in the skin colour (skinIcons entries 0 to 9) and the elements that
// wear them: the navigation buttons and the elements of two pages.
//
// None is made before it is needed, so the start tints only what its first picture shows.
// An entry is tinted from its shipped picture, in the skin colour of that moment, when it
// is first read (skinIcon), and again at its first read after the colour changed. The
// elements of a page take their pictures when the page shows (dressSkinPage); a navigation
// button takes its faces when it is first checked, hovered, pressed or focused
// (dressNavButton); either at once when the colour changes after they took them
// (renewSkinPictures). Whatever the order, an entry and an element end with the bytes and
// the state the colour of the moment gives them. The colour each entry, each navigation
// button and each page took waits in ProgramValues.
// Below the pages and the board's services: it reads only the globals, the shared look,
// the shipped pictures and the start-up values.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace sonivex {

// The skinIcons entries tinted in the skin colour, the picture each is tinted from and its size.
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
inline constexpr int kWidePagerIcon = 0, kPageNumberIcon = 1, kFirstNavIcon = 2, kHeaderIcon = 7,
                     kHotkeyMarkIcon = 8, kSliderFillIcon = 9;
// navButtons[0] to [4] wear the entries from kFirstNavIcon on.
inline constexpr int kNavIconCount = 5;

// skinIcons[entry] (one of kSkinIconSources) in appLook().skinColour: tinted now unless it
// already is, replacing the picture the entry held.
const std::string& skinIcon(int entry);

// The pages of pageArea() whose elements wear skin pictures: the local sounds page its
// category header button and, in its footer band, the volume slider; the online sounds
// page its pager buttons.
inline constexpr int kLocalSoundsPage = 2, kOnlineSoundsPage = 3;
// The elements of `page` take their pictures in the current skin colour, unless they did
// already; on the online sounds page the button of the saved current result page
// ("dqym"/"zhi", a 1-based position in mainButtons) shows the tinted face in all three
// states. Another page has none to take.
void dressSkinPage(int page);
// The settings page's browse button, built after the skin pass, takes the faces of the
// pager's wide buttons when the pager took them in the colour in use.
void dressSettingsPageButtons();
// navButtons[k] (k 0 to 4) takes the shipped navigation picture k as its normal face and
// skinIcons[2 + k] as its hover and pressed faces, unless it took them in the current skin
// colour already.
void dressNavButton(int k);
// The navigation button with that element index, else -1.
int navButtonOfElement(int elementIndex);
// Whether the skin colour has dressed any navigation button yet: the start's restore checks
// buttons before its skin pass, which then dresses the one checked.
bool navButtonsDressed();

// For a new skin colour: every entry made so far is tinted again, and the page on show and
// every page and navigation button that took their pictures before take them again.
void renewSkinPictures();

}  // namespace sonivex
