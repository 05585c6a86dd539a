// The option switches of the settings page by their index in optionSwitches: the settings
// section and key each one writes, and its words for on and off.
#pragma once

namespace sonivex::testing {

struct SwitchKeyRow {
    int index;
    const char* section;
    const char* key;
    const char* on;
    const char* off;
};
inline constexpr SwitchKeyRow kSwitchKeyRows[] = {
    {1, "rejian", "qiyong", "shi", "fou"},           {2, "chuangkou", "jiyi", "yes", "no"},
    {3, "fenlei", "zhankai", "yes", "no"},           {4, "dangqian", "shihoubaocun", "shi", "fou"},
    {5, "gxts", "zhi", "zhen", "jia"},               {6, "kaiji", "qidong", "shi", "fou"},
    {7, "chuangkou", "kaobianyinchan", "zhen", "jia"}, {8, "chuangkou", "zuiqian", "zhen", "jia"},
    {9, "chuangkou", "zzhijieguanbi", "zhen", "jia"},
};

}  // namespace sonivex::testing
