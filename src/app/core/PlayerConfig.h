// Numbered engine options, one accessor per option id: callers name an option by its
// accessor instead of passing the number. Accessors talk to the engine by handle
// (PlayerEngine::handle), not through PlayerEngine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sonivex {

// Accessor slots 2 to 224 and the option id each reaches, as runs of consecutive ids.
struct OptionSlotRun {
    int firstSlot;
    int lastSlot;
    int firstId;
};

inline constexpr OptionSlotRun kOptionSlotRuns[] = {
    {2, 9, 1},        {10, 32, 10},     {33, 51, 101},    {52, 68, 201},    {69, 74, 301},
    {75, 82, 308},    {83, 88, 401},    {89, 95, 501},    {96, 98, 509},    {99, 119, 601},
    {120, 131, 701},  {132, 135, 801},  {136, 142, 901},  {143, 145, 1001}, {146, 146, 1104},
    {147, 152, 1102}, {153, 168, 1301}, {169, 172, 1318}, {173, 187, 1401}, {188, 190, 1501},
    {191, 194, 1801}, {195, 205, 2101}, {206, 212, 2201}, {213, 224, 2301},
};

// The option id of an accessor slot; 0 for a slot that holds no accessor.
constexpr int optionIdOfSlot(int slot) {
    for (const OptionSlotRun& run : kOptionSlotRuns) {
        if (slot >= run.firstSlot && slot <= run.lastSlot) return run.firstId + (slot - run.firstSlot);
    }
    return 0;
}

// Does some slot hold an accessor for this option id? (9, 307, 508, 1101 and 1317 have none.)
constexpr bool hasOptionAccessor(int id) {
    for (const OptionSlotRun& run : kOptionSlotRuns) {
        if (id >= run.firstId && id <= run.firstId + (run.lastSlot - run.firstSlot)) return true;
    }
    return false;
}

class PlayerConfig {
public:
    // Slot 0: nothing to release. Slot 1: a new object, alike.
    void destroy() {}
    PlayerConfig copy() const { return PlayerConfig(); }

    // The accessor of option Id: when valueGiven, first sets the option to value; in
    // every case returns the option's text as the engine reads it back ("" for none).
    template <int Id>
    std::string option(std::int32_t handle, std::string_view value = {}, bool valueGiven = false) const {
        static_assert(hasOptionAccessor(Id), "no accessor for this option id");
        return access(Id, handle, value, valueGiven);
    }

    // The accessor in a slot (2 to 224); a slot without one does nothing and gives "".
    std::string accessSlot(int slot, std::int32_t handle, std::string_view value = {}, bool valueGiven = false) const;

    // The three options the program uses.
    std::string outputDeviceList(std::int32_t handle, std::string_view value = {}, bool valueGiven = false) const {
        return option<10>(handle, value, valueGiven);
    }
    std::string outputDevice(std::int32_t handle, std::string_view value = {}, bool valueGiven = false) const {
        return option<11>(handle, value, valueGiven);
    }
    std::string option12(std::int32_t handle, std::string_view value = {}, bool valueGiven = false) const {
        return option<12>(handle, value, valueGiven);
    }

private:
    static std::string access(int id, std::int32_t handle, std::string_view value, bool valueGiven);
};

}  // namespace sonivex
