#include "app/main/MainFonts.h"

// The fonts of the main window: one font for the whole window, then the elements whose
// text differs from it, then the items of the popup menus. It runs once, when every
// element exists; an element that was never created keeps the font for when it is.
#include <array>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/skin/PopupMenus.h"
#include "ui/core/ComponentFonts.h"

namespace sonivex {

namespace {

constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kLinksCaptionColour = 0xECECEC;
constexpr std::int32_t kUseTextColour = -1;

// An element with a font of its own; colour kUseTextColour is the look's text colour.
struct ElementFontRow {
    ElementBase& (*element)(AppGlobals&);
    std::int32_t colour;
    int size;
};

// The element a named accessor of AppGlobals returns, or the one at a place of an array.
template <auto Accessor>
ElementBase& named(AppGlobals& g) {
    return (g.*Accessor)();
}
template <auto Member, std::size_t Index>
ElementBase& at(AppGlobals& g) {
    return (g.*Member)[Index];
}

const std::array<ElementFontRow, 10> kElementFonts{{
    {named<&AppGlobals::feedbackButton>, kUseTextColour, 12},
    {named<&AppGlobals::searchButton>, kWhite, 12},
    {named<&AppGlobals::linksButton>, kLinksCaptionColour, 12},
    {named<&AppGlobals::makerLink>, kUseTextColour, 12},
    {named<&AppGlobals::playProgressCaption>, kUseTextColour, 12},
    {named<&AppGlobals::volumeLabel>, kUseTextColour, 12},
    {named<&AppGlobals::statusLine>, kUseTextColour, 12},
    {at<&AppGlobals::mainLabels, kFirstRibbonLabel>, kWhite, 14},  // the three ribbons
    {at<&AppGlobals::mainLabels, kFirstRibbonLabel + 1>, kWhite, 14},
    {at<&AppGlobals::mainLabels, kFirstRibbonLabel + 2>, kWhite, 14},
}};

// The settings page's, given again once it is built (applySettingsPageFonts): an element
// takes the window's font as it is made.
const std::array<ElementFontRow, 14> kSettingsPageFonts{{
    {named<&AppGlobals::contactLink>, kUseTextColour, 12},
    {named<&AppGlobals::outputDeviceCaption>, kUseTextColour, 12},
    {named<&AppGlobals::folderCaption>, kUseTextColour, 12},
    {named<&AppGlobals::versionLine>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, kHotkeysSwitch>, kUseTextColour, 12},  // the switches
    {at<&AppGlobals::optionSwitches, kStartInMiniSwitch>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, kCategoryListOpenSwitch>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, kRestoreNavPageSwitch>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, kUpdateNoticeSwitch>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, kStartWithSystemSwitch>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, kDockAutoHideSwitch>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, kAlwaysOnTopSwitch>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, kCloseToTraySwitch>, kUseTextColour, 12},
    {named<&AppGlobals::deviceCombo>, kUseTextColour, 12},
}};

template <std::size_t N>
void applyElementFonts(const std::array<ElementFontRow, N>& rows) {
    AppGlobals& g = globals();
    const AppLook& look = appLook();
    const auto textColour = static_cast<std::int32_t>(look.textColour.value);
    for (const ElementFontRow& row : rows) {
        row.element(g).setFont(
            {.face = look.uiFontName, .colour = row.colour == kUseTextColour ? textColour : row.colour, .size = row.size});
    }
}

}  // namespace

void applyMainWindowFonts() {
    AppGlobals& g = globals();
    const AppLook& look = appLook();
    const auto textColour = static_cast<std::int32_t>(look.textColour.value);

    // The font of every element of the window that has none of its own.
    FontSpec windowFont;
    windowFont.face = look.uiFontName;
    windowFont.colour = textColour;
    windowFont.size = 14;
    setComponentFont(g.mainFrame.getHwnd(), 0, windowFont);

    applyElementFonts(kElementFonts);
    applySettingsPageFonts();

    // Every item the menus made so far hold; a menu made later takes the same font then, and
    // the move menus font the items they are filled with.
    fontPopupMenus();
}

void applySettingsPageFonts() {
    applyElementFonts(kSettingsPageFonts);
    // The text box measures its characters again for a new font, so it has a setter of its own.
    TextBoxElement& box = globals().folderBox();
    const auto textColour = static_cast<std::int32_t>(appLook().textColour.value);
    if (box.isCreated()) box.setFont({.face = appLook().uiFontName, .colour = textColour, .size = 12});
}

}  // namespace sonivex
