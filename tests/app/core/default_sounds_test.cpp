/*
 * Checks how lists of sound files turn into the sound records of a category, and in which order
 * those records stand. Each function is called on its own with small hand-made lists, so the cases
 * do not depend on one another. A record is a name and a path, and when lists are merged the path
 * decides whether two records are the same sound. Only the test of the shipped names touches the
 * disk, in a folder it makes and removes itself.
 */
#include "app/core/DefaultSounds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel/codepage.h"

namespace sonivex {
namespace {

using Sounds = std::vector<SoundRecord>;

// The name is the file name without its last ".mp3", so "a.b.mp3" gives "a.b", while the path is
// kept as listed. The two files left out both have "qvmp" in their names.
TEST(DefaultSounds, ListedFilesBecomeSoundsInListingOrderExceptTheProgramsOwn) {
    const std::vector<std::string> listed{
        "R\\mp3cf\\欢呼掌声.mp3", "R\\mp3cf\\图标qvmp3.mp3", "R\\mp3cf\\导师按键.mp3",
        "R\\mp3cf\\qvmp.mp3",     "R\\mp3cf\\五个汉字呀.mp3", "R\\mp3cf\\a.b.mp3",
    };
    EXPECT_EQ(defaultSoundsFrom(listed), (Sounds{{"欢呼掌声", "R\\mp3cf\\欢呼掌声.mp3"},
                                                 {"导师按键", "R\\mp3cf\\导师按键.mp3"},
                                                 {"五个汉字呀", "R\\mp3cf\\五个汉字呀.mp3"},
                                                 {"a.b", "R\\mp3cf\\a.b.mp3"}}));
    EXPECT_TRUE(defaultSoundsFrom({}).empty());
}

TEST(DefaultSounds, MiniSlotsArePresetInSlotOrder) {
    const auto presets = miniSlotPresets("/home/u/.local/share/sonivex");
    // The loop below runs to the size of presets, so another slot needs another name here.
    const char* names[] = {"导师按键.mp3", "动感循环.mp3", "多人大笑.mp3", "非诚勿扰.mp3", "搞笑铃声.mp3", "欢呼掌声.mp3"};
    for (std::size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ(presets[i], std::string("/home/u/.local/share/sonivex/mp3cf/") + names[i]) << i;
}

// The defaults come first, in their own order, followed by those existing sounds whose path is not
// a default's. In the second row the path of 大笑 matches, so the plain default takes its place and
// the hotkey text in the name is dropped.
TEST(DefaultSounds, FirstRunInstallKeepsTheUsersOwnSoundsOfTheCategory) {
    const Sounds defaults{{"鼓掌", "R\\mp3cf\\鼓掌.mp3"}, {"大笑", "R\\mp3cf\\大笑.mp3"}};
    const struct {
        const char* name;
        Sounds existing;
        Sounds merged;
    } rows[] = {
        {"empty category", {}, defaults},
        {"defaults already there", {{"大笑【快捷键F2】", "R\\mp3cf\\大笑.mp3"}}, defaults},
        {"own sounds after the defaults",
         {{"我的", "/m/我的.mp3"}, {"鼓掌", "R\\mp3cf\\鼓掌.mp3"}},
         {defaults[0], defaults[1], {"我的", "/m/我的.mp3"}}},
    };
    for (const auto& row : rows) EXPECT_EQ(mergeDefaultSounds(defaults, row.existing), row.merged) << row.name;
}

// The shipped order does not hang on the order a folder lists its files in: by name, in
// character order, capitals and small letters alike; only files of the sound pattern.
TEST(DefaultSounds, ShippedSoundsAreNamedInCharacterOrder) {
    namespace fs = std::filesystem;
    // The process number keeps test programs running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("shipped_names." + std::to_string(::getpid()));
    // Makes the folder and, inside it, a folder whose name fits the sound pattern. It must not be
    // taken for a sound.
    fs::create_directories(folder / "d.mp3");
    // The program's texts are GBK; the names on the disk UTF-8.
    for (const char* name : {"欢呼掌声.mp3", "b.mp3", "动感循环.mp3", "A.mp3", "note.txt"})
        std::ofstream(folder / platform::gbkToUtf8(name)) << "x";
    const std::vector<std::string> expected{"A.mp3", "b.mp3", "动感循环.mp3", "欢呼掌声.mp3"};
    EXPECT_EQ(shippedSoundNames(folder.string()), expected);
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(shippedSoundNames((folder / "none").string()).empty());
    fs::remove_all(folder);
}

// Files are matched by the whole name after the last "/" or "\\", so "xa.mp3" is not taken for
// "a.mp3". The paths come back with the separators they had, and a shipped name that is not listed
// adds nothing.
TEST(DefaultSounds, ListedFilesTakeTheShippedOrderAndTheOthersFollowAsListed) {
    const std::vector<std::string> shipped{"a.mp3", "b.mp3", "c.mp3"};
    const struct {
        const char* name;
        std::vector<std::string> listed, ordered;
    } rows[] = {
        {"newest first", {"R/mp3cf/c.mp3", "R/mp3cf/b.mp3", "R/mp3cf/a.mp3"},
         {"R/mp3cf/a.mp3", "R/mp3cf/b.mp3", "R/mp3cf/c.mp3"}},
        {"own files after, as listed", {"R/mp3cf/z.mp3", "R/mp3cf/b.mp3", "R/mp3cf/y.mp3", "R\\mp3cf\\a.mp3"},
         {"R\\mp3cf\\a.mp3", "R/mp3cf/b.mp3", "R/mp3cf/z.mp3", "R/mp3cf/y.mp3"}},
        {"a name that only ends like a shipped one", {"R/mp3cf/xa.mp3", "R/mp3cf/a.mp3"},
         {"R/mp3cf/a.mp3", "R/mp3cf/xa.mp3"}},
        {"nothing listed", {}, {}},
    };
    for (const auto& row : rows) EXPECT_EQ(inShippedOrder(row.listed, shipped), row.ordered) << row.name;
}

// Sounds that join category 1 go in at their shipped places among the shipped sounds it
// holds; everything else keeps the place the user gave it.
TEST(DefaultSounds, ShippedSoundsCopiedLaterJoinCategoryOneInTheirPlaces) {
    const Sounds shipped{{"a", "R/mp3cf/a.mp3"}, {"b", "R/mp3cf/b.mp3"}, {"c", "R/mp3cf/c.mp3"}, {"d", "R/mp3cf/d.mp3"}};
    const std::vector<std::string> paths{"R/mp3cf/a.mp3", "R/mp3cf/b.mp3", "R/mp3cf/c.mp3", "R/mp3cf/d.mp3"};
    const SoundRecord mine{"我的", "/m/我的.mp3"};
    // A joining sound goes behind the nearest shipped sound before it that the category holds.
    // With {mine, d, a}, b lands behind a, although d follows b in the shipped order and stands
    // earlier here. If there is no such sound it goes in front, as a does before b and c. In the
    // hotkey row the changed name and the "\\" in the path still count as a, so b comes right
    // behind it and before the user's own sound.
    const struct {
        const char* name;
        Sounds category, joining, joined;
    } rows[] = {
        {"between the others", {shipped[0], shipped[3]}, {shipped[1], shipped[2]}, shipped},
        {"first and last", {shipped[1], shipped[2]}, {shipped[0], shipped[3]}, shipped},
        {"the user's order kept",
         {mine, shipped[3], shipped[0]},
         {shipped[1]},
         {mine, shipped[3], shipped[0], shipped[1]}},
        {"a hotkey given and a file kept with \\",
         {{"a【快捷键F2】", "R\\mp3cf\\a.mp3"}, mine},
         {shipped[1]},
         {{"a【快捷键F2】", "R\\mp3cf\\a.mp3"}, shipped[1], mine}},
        {"into an empty category", {}, {shipped[2]}, {shipped[2]}},
        {"none joins", {mine, shipped[0]}, {}, {mine, shipped[0]}},
    };
    for (const auto& row : rows) EXPECT_EQ(withJoiningSounds(row.category, row.joining, paths), row.joined) << row.name;
}

// The last name holds a two-byte GBK character whose second byte is 0x7C, the code of "|", and it
// must come back whole. An empty text means no names, not one empty name.
TEST(DefaultSounds, MissingSoundNamesRoundTripThroughTheirText) {
    const std::vector<std::string> names{"欢呼掌声.mp3", "a b.mp3", "\xB1\x7C.mp3"};
    EXPECT_EQ(soundNamesFrom(soundNamesText(names)), names);
    EXPECT_EQ(soundNamesFrom(""), std::vector<std::string>{});
    EXPECT_EQ(soundNamesText({}), "");
}

}  // namespace
}  // namespace sonivex
