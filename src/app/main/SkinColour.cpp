#include "app/main/SkinColour.h"

#include "app/globals/AppGlobals.h"
#include "app/online/HotTags.h"
#include "app/frame/AppLook.h"
#include "app/main/Navigation.h"
#include "app/skin/PopupMenus.h"
#include "app/skin/SkinIcons.h"
#include "app/online/ResultRows.h"
#include "app/board/SoundStore.h"
#include "platform/win/Callables.h"
#include "platform/win/messages.h"

namespace sonivex {
namespace {

// A navigation button shows a tinted face only while hovered, pressed, focused or checked:
// it takes its faces at the first of these messages, before the button draws for it.
Routine navButtonHookRoutine() {
    static const Routine routine = platform::RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            const platform::UINT message = static_cast<platform::UINT>(args[2]);
            const bool checking = message == BM_SETCHECK && args[3] == 1;
            if (checking || message == platform::WM_MOUSEHOVER || message == platform::WM_LBUTTONDOWN ||
                message == platform::WM_SETFOCUS) {
                dressNavButton(navButtonOfElement(static_cast<int>(args[1])));
            }
            return 0;
        },
        5);
    return routine;
}

// The checked button takes its faces now; the others when they are first needed, or now
// when they took them in another colour before.
void tintNavButtons() {
    AppGlobals& g = globals();
    for (int k = 0; k < kNavButtonCount; ++k) {
        RadioButtonElement& button = g.navButtons[k];
        if (!button.isCreated()) continue;
        if (button.checked() == 1) dressNavButton(k);
        button.setMessageHook(navButtonHookRoutine(), 0);
    }
    renewSkinPictures();
    for (int k = 0; k < kNavButtonCount; ++k) g.navButtons[k].redraw();
}

void colourLinkLabels() {
    AppGlobals& g = globals();
    const AppLook& look = appLook();
    LinkLabelElement* const aboutLinks[] = {&g.helpSiteLink(), &g.makerSiteLink(), &g.contactLink()};
    g.makerLink().setColors(look.textColour, look.skinColour, look.textColour);
    for (LinkLabelElement* link : aboutLinks) link->setColors(look.textColour, look.skinColour, look.textColour);
    for (LinkLabelElement* link : aboutLinks) link->redraw();
}

void colourLists() {
    AppGlobals& g = globals();
    const std::int32_t skin = static_cast<std::int32_t>(appLook().skinColour.value);
    ListViewElement& results = g.resultList();
    ProgressColours progress;
    progress.barColour = skin;
    progress.barAlpha = 255;
    for (int row = 1; row <= results.getItemCount(); ++row) {
        results.setProgressColours(row, kResultProgressColumn, progress);
    }
    const HighlightColours highlight{.hotColour = skin, .hotAlpha = kListHotAlpha, .selectColour = skin,
                                     .selectAlpha = kListSelectAlpha};
    results.setHighlightColours(highlight);
    g.categoryList().setHighlightColours(highlight);
    results.setAccentColour(skin);
    results.redraw();
    g.categoryList().redraw();
}

void colourLateWindows() {
    AppGlobals& g = globals();
    const std::int32_t skin = static_cast<std::int32_t>(appLook().skinColour.value);
    if (g.updateFrame.isCreated()) {
        g.updateFrame.setBackground(skin, 255);
        g.manualDownloadButton.style(makeSkinButtonStyle());
        g.manualDownloadButton.redraw();
        ProgressAppearance bar;
        bar.barColor = appLook().skinColour;
        g.updateProgressBar.setAppearance(bar);
        g.updateProgressBar.redraw();
    }
    if (g.inputBoxFrame.isCreated()) {
        g.inputBoxPicture.backColor(skin);
        g.inputBoxCloseButton().style(makeSkinButtonStyle());
    }
}

}  // namespace

void applySkinColour() {
    AppGlobals& g = globals();
    const AppLook& look = appLook();
    tintNavButtons();
    colourLinkLabels();
    ProgressAppearance bar;
    bar.barColor = look.skinColour;
    bar.barAlpha = 255;
    bar.glowMode = 1;
    g.playProgressBar.setAppearance(bar);
    // Setting the look does not repaint; a bar that shows a sound's progress takes the colour now.
    g.playProgressBar.redraw();
    // The marks take the hotkey mark in the colour now, made here if a row has one; giving
    // a tile its pictures does not repaint it, so the board shows them at once.
    markHotkeyRows();
    if (g.soundList().isCreated()) g.soundList().redraw();
    colourLists();
    colourPopupMenus();
    for (int k = 0; k < kHotTagCount; ++k) {
        g.hotTagLinks[k].setColors(look.textColour, look.skinColour, look.textColour);
    }
    colourLateWindows();
}

}  // namespace sonivex
