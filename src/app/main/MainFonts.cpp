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

template <auto Member, std::size_t Index>
ElementBase& at(AppGlobals& g) {
    return (g.*Member)[Index];
}

const std::array<ElementFontRow, 24> kElementFonts{{
    {at<&AppGlobals::mainButtons, 1>, kUseTextColour, 12},   // footer "问题反馈"
    {at<&AppGlobals::mainButtons, 5>, kWhite, 12},           // "搜索"
    {at<&AppGlobals::mainButtons, 13>, kLinksCaptionColour, 12},  // "   应用"
    {at<&AppGlobals::linkLabels, 0>, kUseTextColour, 12},    // footer maker link
    {at<&AppGlobals::linkLabels, 4>, kUseTextColour, 12},    // about page link
    {at<&AppGlobals::mainLabels, 2>, kUseTextColour, 12},    // "播放进度"
    {at<&AppGlobals::mainLabels, 3>, kUseTextColour, 12},    // volume
    {at<&AppGlobals::mainLabels, 4>, kUseTextColour, 12},    // status line
    {at<&AppGlobals::mainLabels, 11>, kUseTextColour, 12},   // "音频通道"
    {at<&AppGlobals::mainLabels, 12>, kUseTextColour, 12},   // "保存路径"
    {at<&AppGlobals::mainLabels, 13>, kUseTextColour, 12},   // version line
    {at<&AppGlobals::mainLabels, 26>, kWhite, 14},           // the three ribbons
    {at<&AppGlobals::mainLabels, 27>, kWhite, 14},
    {at<&AppGlobals::mainLabels, 28>, kWhite, 14},
    {at<&AppGlobals::optionSwitches, 1>, kUseTextColour, 12},  // settings toggles
    {at<&AppGlobals::optionSwitches, 2>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, 3>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, 4>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, 5>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, 6>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, 7>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, 8>, kUseTextColour, 12},
    {at<&AppGlobals::optionSwitches, 9>, kUseTextColour, 12},
    {at<&AppGlobals::mainCombos, 0>, kUseTextColour, 12},    // audio output
}};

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

    for (const ElementFontRow& row : kElementFonts) {
        row.element(g).setFont(
            {.face = look.uiFontName, .colour = row.colour == kUseTextColour ? textColour : row.colour, .size = row.size});
    }
    // The text box measures its characters again for a new font, so it has a setter of its own.
    g.mainTextBoxes[1].setFont({.face = look.uiFontName, .colour = textColour, .size = 12});

    // Every item the menus made so far hold; a menu made later takes the same font then, and
    // the move menus font the items they are filled with.
    fontPopupMenus();
}

}  // namespace sonivex
