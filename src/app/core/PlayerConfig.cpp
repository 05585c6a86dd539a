#include "app/core/PlayerConfig.h"

#include "app/core/PlayerEngine.h"
#include "platform/audio/AudioEngine.h"

namespace sonivex {

std::string PlayerConfig::accessSlot(int slot, std::int32_t handle, std::string_view value, bool valueGiven) const {
    const int id = optionIdOfSlot(slot);
    if (id == 0) return {};
    return access(id, handle, value, valueGiven);
}

std::string PlayerConfig::access(int id, std::int32_t handle, std::string_view value, bool valueGiven) {
    // The device list is the sound system's, not the engine's: listing it (slow at the first
    // time, while the sound system starts) keeps no hotkey press waiting for the engine.
    std::unique_lock<std::recursive_mutex> lock;
    if (valueGiven || id != platform::AUDIO_OPTION_DEVICE_LIST) lock = lockPlayerEngine();
    if (valueGiven) platform::AudioSetConfig(handle, id, value);
    return platform::AudioGetConfig(handle, id).value_or("");
}

}  // namespace sonivex
