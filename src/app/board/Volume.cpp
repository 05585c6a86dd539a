#include "app/board/Volume.h"

#include <algorithm>
#include <atomic>

#include "app/core/SettingsFile.h"
#include "app/globals/AppGlobals.h"

namespace sonivex {
namespace {

std::atomic<int> shownSliderVolume = -1;

}  // namespace

int volumeFromSetting(std::string_view saved) {
    if (saved.empty()) return kDefaultVolume;
    // A text that starts with no number reads as 0, as every number of the settings file
    // does; the range then makes it the quietest volume.
    return std::clamp(settingNumber(saved), kMinVolume, kMaxVolume);
}

std::string volumeCaption(int volume) { return "音量%" + std::to_string(volume); }

int showVolume(int volume) {
    const int shown = std::clamp(volume, kMinVolume, kMaxVolume);
    AppGlobals& g = globals();
    if (g.volumeSlider.isCreated()) {
        g.volumeSlider.position(shown);
        noteSliderVolume(g.volumeSlider.position());
    }
    if (g.volumeLabel().isCreated()) g.volumeLabel().caption(volumeCaption(shown), 1);
    return shown;
}

int sliderVolume() { return shownSliderVolume.load(); }
void noteSliderVolume(int volume) { shownSliderVolume.store(volume); }

}  // namespace sonivex
