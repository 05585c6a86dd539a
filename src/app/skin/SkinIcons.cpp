/*
 * Two layers of lazy work keep the tinted pictures in step with the skin colour. Beneath, skinIcon
 * holds each picture beside the colour it was made in and tints again when that differs from the
 * current one. Above, the page and navigation button functions hand shipped and tinted faces to
 * elements and note the colour in a slot of their own. Both kinds of note start empty, which reads
 * as out of date when something is needed and as not yet wanted when the colour changes;
 * renewSkinPictures relies on the second reading.
 */
#include "app/skin/SkinIcons.h"

#include <optional>
#include <string>

#include "app/core/SettingsFile.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/globals/AppGlobals.h"
#include "app/settings/StartupConfig.h"
#include "ui/draw/ColorMatrix.h"

namespace sonivex {
namespace {

// An entry outside the table falls back to the first row, so a caller gets a valid reference
// whatever number it passes.
const SkinIconSource& sourceOf(int entry) {
    for (const SkinIconSource& source : kSkinIconSources) {
        if (source.entry == entry) return source;
    }
    return kSkinIconSources[0];
}

std::string shippedFace(int entry) { return appAssetBytes(sourceOf(entry).asset); }

// The colour the dressed thing took its pictures in: ProgramValues::skinDressColours holds
// the navigation buttons' first, then the two pages'.
std::optional<platform::ColorRef>& navButtonColour(int k) {
    return globals().values.skinDressColours[static_cast<std::size_t>(k)];
}
// With navigation buttons in slots 0 to 4, the local page lands in slot 5 and the online page in
// slot 6; another page gets no slot.
std::optional<std::size_t> slotOfPage(int page) {
    if (page == kLocalSoundsPage) return kNavIconCount;
    if (page == kOnlineSoundsPage) return kNavIconCount + 1;
    return std::nullopt;
}

// The pager button of the result page on show, a 1-based position in mainButtons.
void markCurrentPagerButton() {
    const std::string position = appSettings().read(settings::kPagerButton);
    if (position.empty()) return;
    int n = 0;
    // std::stoi throws on text that starts with no number or overflows an int; either leaves the
    // pager without a mark.
    try {
        n = std::stoi(position);
    } catch (...) {
        return;
    }
    AppGlobals& g = globals();
    if (n < 1 || n > static_cast<int>(g.mainButtons.size())) return;
    const std::string& marked = skinIcon(kPageNumberIcon);
    g.mainButtons[n - 1].setStateImages(marked, marked, marked);
}

void dressPager() {
    AppGlobals& g = globals();
    const std::string wideFace = shippedFace(kWidePagerIcon);
    const std::string& wide = skinIcon(kWidePagerIcon);
    for (int b : kWidePagerButtons) g.mainButtons[b].setStateImages(wideFace, wide, wide);
    const std::string numberFace = shippedFace(kPageNumberIcon);
    const std::string& number = skinIcon(kPageNumberIcon);
    for (int b : kPageNumberButtons) g.mainButtons[b].setStateImages(numberFace, number, number);
    // Must follow both loops, which would otherwise put the shipped normal face back over the
    // mark.
    markCurrentPagerButton();
}

void dressHeaderAndSlider() {
    AppGlobals& g = globals();
    const std::string& header = skinIcon(kHeaderIcon);
    g.foldHandle().setStateImages(shippedFace(kHeaderIcon), header, header, header);
    const std::string& fill = skinIcon(kSliderFillIcon);
    const std::string thumb = appAssetBytes("slider_thumb.png");
    const std::string track = shippedFace(kSliderFillIcon);
    // The thumb is not tinted; track and fill are one picture, shipped and tinted.
    g.volumeSlider.setImages({thumb, thumb}, {track, track}, {fill, fill});
}

}  // namespace

const std::string& skinIcon(int entry) {
    const SkinIconSource& source = sourceOf(entry);
    AppGlobals& g = globals();
    const platform::ColorRef colour = appLook().skinColour;
    std::optional<platform::ColorRef>& madeIn = g.values.skinIconColours[static_cast<std::size_t>(source.entry)];
    std::string& icon = g.skinIcons[static_cast<std::size_t>(source.entry)];
    // An empty optional differs from any colour, so a first read tints too. The index is
    // source.entry, not the argument, which keeps note and picture on one row after the fallback
    // in sourceOf.
    if (madeIn != colour) {
        icon = tintedImageCopy(source.width, source.height, appAssetBytes(source.asset), colour, 1);
        madeIn = colour;
    }
    return icon;
}

void dressSkinPage(int page) {
    const std::optional<std::size_t> slot = slotOfPage(page);
    if (!slot) return;
    const platform::ColorRef colour = appLook().skinColour;
    std::optional<platform::ColorRef>& tookIn = globals().values.skinDressColours[*slot];
    // Showing the page again in the same colour ends here and sets no images; the slot is written
    // only after the elements are dressed.
    if (tookIn == colour) return;
    if (page == kLocalSoundsPage) dressHeaderAndSlider();
    else dressPager();
    tookIn = colour;
}

void dressSettingsPageButtons() {
    const std::size_t pager = *slotOfPage(kOnlineSoundsPage);
    // An empty slot compares unequal as well, so a pager not dressed yet leaves the browse button
    // as it is.
    if (globals().values.skinDressColours[pager] != appLook().skinColour) return;
    const std::string& wide = skinIcon(kWidePagerIcon);
    globals().browseFolderButton().setStateImages(shippedFace(kWidePagerIcon), wide, wide);
}

void dressNavButton(int k) {
    if (k < 0 || k >= kNavIconCount) return;
    const platform::ColorRef colour = appLook().skinColour;
    std::optional<platform::ColorRef>& tookIn = navButtonColour(k);
    if (tookIn == colour) return;
    // For k = 2 this is entry 4, nav_online.png; the range check above keeps the entry within 2 to
    // 6.
    const std::string& tinted = skinIcon(kFirstNavIcon + k);
    globals().navButtons[static_cast<std::size_t>(k)].setStateImages(shippedFace(kFirstNavIcon + k), tinted, tinted);
    tookIn = colour;
}

int navButtonOfElement(int elementIndex) {
    for (int k = 0; k < kNavIconCount; ++k) {
        const RadioButtonElement& button = globals().navButtons[static_cast<std::size_t>(k)];
        // A button not created yet is skipped before its index is compared.
        if (button.isCreated() && button.getIndex() == elementIndex) return k;
    }
    return -1;
}

bool navButtonsDressed() {
    for (int k = 0; k < kNavIconCount; ++k) {
        if (navButtonColour(k)) return true;
    }
    return false;
}

void renewSkinPictures() {
    AppGlobals& g = globals();
    for (const SkinIconSource& source : kSkinIconSources) {
        // The note only tells whether the entry was ever read; skinIcon itself finds that the
        // colour differs and tints.
        if (g.values.skinIconColours[static_cast<std::size_t>(source.entry)]) skinIcon(source.entry);
    }
    for (int k = 0; k < kNavIconCount; ++k) {
        if (navButtonColour(k)) dressNavButton(k);
    }
    // The page on show is dressed even when its slot is empty. If the loop below reaches it again,
    // its slot already matches and the call returns at once.
    if (g.pageArea().isCreated()) dressSkinPage(g.pageArea().currentPage());
    for (int page : {kLocalSoundsPage, kOnlineSoundsPage}) {
        if (g.values.skinDressColours[*slotOfPage(page)]) dressSkinPage(page);
    }
}

}  // namespace sonivex
