#include "app/main/SkinColour.h"

#include <string>

#include "app/globals/AppGlobals.h"
#include "app/online/HotTags.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "app/main/Navigation.h"
#include "app/main/PopupMenus.h"
#include "app/core/SettingsFile.h"
#include "app/online/ResultRows.h"
#include "app/board/SoundStore.h"
#include "ui/draw/ColorMatrix.h"

namespace sonivex {
namespace {

const SkinIconSource& sourceOf(int entry) {
    for (const SkinIconSource& source : kSkinIconSources) {
        if (source.entry == entry) return source;
    }
    return kSkinIconSources[0];
}

// Replaces the entry (the old picture goes with it) and returns the new one.
const std::string& renewSkinIcon(int entry) {
    const SkinIconSource& source = sourceOf(entry);
    std::string& icon = globals().skinIcons[entry];
    icon = tintedImageCopy(source.width, source.height, appAssetBytes(source.asset), appLook().skinColour, 1);
    return icon;
}

void tintPagerButtons() {
    AppGlobals& g = globals();
    const std::string wideFace = appAssetBytes(sourceOf(0).asset);
    const std::string& wide = renewSkinIcon(0);
    for (int b : kWidePagerButtons) g.mainButtons[b].setStateImages(wideFace, wide, wide);
    const std::string numberFace = appAssetBytes(sourceOf(1).asset);
    const std::string& number = renewSkinIcon(1);
    for (int b : kPageNumberButtons) g.mainButtons[b].setStateImages(numberFace, number, number);
}

void tintNavButtons() {
    AppGlobals& g = globals();
    for (int k = 0; k < kNavButtonCount; ++k) {
        const std::string& tinted = renewSkinIcon(2 + k);
        g.navButtons[k].setStateImages(appAssetBytes(sourceOf(2 + k).asset), tinted, tinted);
    }
    for (int k = 0; k < kNavButtonCount; ++k) g.navButtons[k].redraw();
}

void colourLinkLabels() {
    AppGlobals& g = globals();
    const AppLook& look = appLook();
    for (int k : {0, 2, 3, 4}) g.linkLabels[k].setColors(look.textColour, look.skinColour, look.textColour);
    for (int k : {2, 3, 4}) g.linkLabels[k].redraw();
}

void tintHeaderAndSlider() {
    AppGlobals& g = globals();
    const std::string& header = renewSkinIcon(7);
    g.mainButtons[kHeaderButton].setStateImages(appAssetBytes(sourceOf(7).asset), header, header, header);
    const std::string& fill = renewSkinIcon(9);
    const std::string thumb = appAssetBytes("slider_thumb.png");
    const std::string track = appAssetBytes(sourceOf(9).asset);
    g.volumeSlider.setImages({thumb, thumb}, {track, track}, {fill, fill});
}

void colourLists() {
    AppGlobals& g = globals();
    const std::int32_t skin = static_cast<std::int32_t>(appLook().skinColour.value);
    ListViewElement& results = g.soundLists[1];
    ProgressColours progress;
    progress.barColour = skin;
    progress.barAlpha = 255;
    for (int row = 1; row <= results.getItemCount(); ++row) {
        results.setProgressColours(row, kResultProgressColumn, progress);
    }
    const HighlightColours highlight{.hotColour = skin, .hotAlpha = kListHotAlpha, .selectColour = skin,
                                     .selectAlpha = kListSelectAlpha};
    results.setHighlightColours(highlight);
    g.soundLists[2].setHighlightColours(highlight);
    results.setAccentColour(skin);
    results.redraw();
    g.soundLists[2].redraw();
}

// The pager button of the result page on show, a 1-based position in mainButtons.
void markCurrentPagerButton() {
    const std::string position = appSettings().read(settings::kPagerButton);
    if (position.empty()) return;
    int n = 0;
    try {
        n = std::stoi(position);
    } catch (...) {
        return;
    }
    AppGlobals& g = globals();
    if (n < 1 || n > static_cast<int>(g.mainButtons.size())) return;
    const std::string& marked = g.skinIcons[1];
    g.mainButtons[n - 1].setStateImages(marked, marked, marked);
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
        g.inputBoxButtons[1].style(makeSkinButtonStyle());
    }
}

}  // namespace

void applySkinColour() {
    AppGlobals& g = globals();
    const AppLook& look = appLook();
    tintPagerButtons();
    tintNavButtons();
    colourLinkLabels();
    tintHeaderAndSlider();
    ProgressAppearance bar;
    bar.barColor = look.skinColour;
    bar.barAlpha = 255;
    bar.glowMode = 1;
    g.playProgressBar.setAppearance(bar);
    // Setting the look does not repaint; a bar that shows a sound's progress takes the colour now.
    g.playProgressBar.redraw();
    renewSkinIcon(8);
    markHotkeyRows();
    colourLists();
    colourPopupMenus();
    markCurrentPagerButton();
    for (int k = 0; k < kHotTagCount; ++k) {
        g.hotTagLinks[k].setColors(look.textColour, look.skinColour, look.textColour);
    }
    colourLateWindows();
}

}  // namespace sonivex
