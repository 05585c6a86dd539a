// The volume of the board's sounds, one value for the play strip's slider, its caption
// and the player.
#pragma once

#include <string>
#include <string_view>

namespace sonivex {

// The slider's range: the player never goes quieter than 20 nor louder than 99.
inline constexpr int kMinVolume = 20;
inline constexpr int kMaxVolume = 99;
inline constexpr int kDefaultVolume = 80;

// The volume a saved setting gives: the default (80) when nothing is saved, otherwise its
// number kept within the slider's range, so that the slider, its caption and the player
// all use one value.
int volumeFromSetting(std::string_view saved);
// "音量%" and the volume.
std::string volumeCaption(int volume);
// Puts the volume, kept within the slider's range, on the slider and its caption; the
// volume shown.
int showVolume(int volume);
// The slider's position as last shown or moved by the user, for a sound started off the
// main thread (a hotkey press): any thread; -1 while the slider has shown none.
int sliderVolume();
// The slider shows this position (main thread).
void noteSliderVolume(int volume);

}  // namespace sonivex
