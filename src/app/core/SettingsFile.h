// The settings file "qvdat.dll" in the run directory: an INI file in GBK, read and written
// key by key when a value is used, with the private-profile rules (profile.h). The file is
// parsed once for as long as its stamp says it is the one read (filestamp.h), so that a
// file another program grew costs one read at the start and a lookup per key, while a value
// another program writes is seen at the next read; beside it the program keeps what it last
// read or wrote of each key, so that a write carries only the program's own changes
// (writeChanged). A read passes no default, so a missing file, section or key reads as the
// empty text; a write always passes the value ("key=" for the empty one), and no key is
// deleted.
//
// The file is read only where its name is the user's own file (platform::readOwnFile): a
// link another user planted at it reads as no file, is told once (noteFileRead) and is never
// written through.
//
// A write made on the window's thread to a file larger than kSettingsWrittenAtOnceBytes
// (another program grew it) never holds the window: its values wait in memory, where reads
// find them at once, and the settings writer (SettingsWriter.h) writes them, a quick run of
// changes in one replacement of the file; its outcome is noted from the window's thread.
// writeChanged, the exit's write, writes at once whatever the size, after the writer's
// round in flight, with every value that waits: the exit leaves nothing in memory.
//
// A write that fails (a full disk, a read-only file or folder) is not lost: its values are
// kept for the file's path, read back in place of the file's own, and written ahead of the
// next write's, which the next change and the exit make. Every write's outcome is noted for
// the user (SaveFailures.h).
//
// Every section and key the program keeps is named here once; the option switches of the
// settings page and their words are one table (kOptionSwitchKeys).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

struct SettingsKey {
    std::string_view section;
    std::string_view key;
};

// The largest settings file a write on the window's thread makes at once (a file of the
// program's own is a few hundred bytes); a larger one is written by the settings writer.
inline constexpr std::size_t kSettingsWrittenAtOnceBytes = 1 << 20;

namespace settings {
inline constexpr SettingsKey kSkinColour{"ysz", "zhi"};           // decimal COLORREF
inline constexpr SettingsKey kSkinMenuItem{"piflx", "zhi"};       // "1" default skin, "2" custom
inline constexpr SettingsKey kSoundFolder{"yinxiao", "mulu"};     // ends in "\"
inline constexpr SettingsKey kHotkeysOn{"rejian", "qiyong"};      // shi / fou
inline constexpr SettingsKey kFirstRunMark{"shifou", "shouci"};   // "2016" once installed
// The program's own: the shipped sounds the first start could not copy (soundNamesText of
// DefaultSounds.h) that have not joined the board yet, kept while the mark is kFirstRunShort.
inline constexpr SettingsKey kShippedSoundsMissing{"shifou", "queshao"};
inline constexpr SettingsKey kCurrentCategory{"yinxia0", "fenlei"};  // the section ends in a zero
inline constexpr SettingsKey kExitPage{"dangqian", "zijia"};      // written at exit, never read
inline constexpr SettingsKey kRestoreNavPage{"dangqian", "shihoubaocun"};  // shi / fou
inline constexpr SettingsKey kNavPage{"daohan", "weizhi"};        // "1" to "5"
inline constexpr SettingsKey kStartInMini{"chuangkou", "jiyi"};   // yes / no
inline constexpr SettingsKey kCategoryListOpen{"fenlei", "zhankai"};  // yes / no
inline constexpr SettingsKey kStartWithSystem{"kaiji", "qidong"};     // shi / fou
inline constexpr SettingsKey kDockAutoHide{"chuangkou", "kaobianyinchan"};  // zhen / jia
inline constexpr SettingsKey kAlwaysOnTop{"chuangkou", "zuiqian"};          // zhen / jia
inline constexpr SettingsKey kCloseToTray{"chuangkou", "zzhijieguanbi"};    // zhen / jia
inline constexpr SettingsKey kUpdateNotice{"gxts", "zhi"};                  // zhen / jia
inline constexpr SettingsKey kVolume{"yinliang", "daxiao"};                 // 0 to 100
inline constexpr SettingsKey kOutputDevice{"shengyin", "xuanzhetongdao"};
inline constexpr std::string_view kMiniSlotSection = "minilujian";          // keys "1" to "6"
inline constexpr SettingsKey kPagerButton{"dqym", "zhi"};
inline constexpr SettingsKey kSearchWord{"sousuoci", "shi"};
inline constexpr SettingsKey kResultPage{"zsm", "zhi"};
inline constexpr SettingsKey kResultPageCount{"zszs", "zhi"};
inline constexpr SettingsKey kSearchSummary{"sous", "jieguo"};

inline constexpr std::string_view kFirstRunDone = "2016";
// The first run's mark while shipped sounds its copy could not make (a full disk) have not
// joined the board: a later start puts those copied since into category 1, once each.
inline constexpr std::string_view kFirstRunShort = "2016+";
inline constexpr int kMiniSlotCount = 6;
}  // namespace settings

// The three word pairs of the flags; a value other than the "on" word, compared byte for
// byte ("YES" too), means off.
enum class FlagWords { ShiFou, ZhenJia, YesNo };
std::string_view flagWord(FlagWords words, bool on);

// One option switch of the settings page: its index in optionSwitches, its key and words.
struct OptionSwitchKey {
    int switchIndex;
    SettingsKey key;
    FlagWords words;
};
inline constexpr std::array<OptionSwitchKey, 9> kOptionSwitchKeys{{
    {1, settings::kHotkeysOn, FlagWords::ShiFou},
    {2, settings::kStartInMini, FlagWords::YesNo},
    {3, settings::kCategoryListOpen, FlagWords::YesNo},
    {4, settings::kRestoreNavPage, FlagWords::ShiFou},
    {5, settings::kUpdateNotice, FlagWords::ZhenJia},
    {6, settings::kStartWithSystem, FlagWords::ShiFou},
    {7, settings::kDockAutoHide, FlagWords::ZhenJia},
    {8, settings::kAlwaysOnTop, FlagWords::ZhenJia},
    {9, settings::kCloseToTray, FlagWords::ZhenJia},
}};
// The entry of that switch, or nullptr.
const OptionSwitchKey* optionSwitchKey(int switchIndex);

// A stored number: an optional sign and the digits that follow it at the start of the text;
// anything else, the empty text included, reads as 0. Values beyond int are clamped.
int settingNumber(std::string_view text);

// The settings file at one path (settingsPath of the start-up values).
class SettingsFile {
public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    std::string read(SettingsKey key) const;
    int readNumber(SettingsKey key) const { return settingNumber(read(key)); }
    bool readFlag(SettingsKey key, FlagWords words) const { return read(key) == flagWord(words, true); }
    // False when the file cannot be written (the value is then kept, see above); a write
    // handed to the writer answers true, its outcome is noted when it is known.
    bool write(SettingsKey key, std::string_view value) const;
    bool writeFlag(SettingsKey key, FlagWords words, bool on) const { return write(key, flagWord(words, on)); }

    std::string readMiniSlot(int slot) const;
    bool writeMiniSlot(int slot, std::string_view path) const;

    // Several values written in order with the file replaced once: the file ends as the
    // writes one by one would leave it, and a crash leaves it with all of them or none.
    struct Value {
        SettingsKey key;
        std::string value;
    };
    bool write(const std::vector<Value>& values) const;
    // The same for the values that differ from what the program last read from the file or
    // wrote to it (the file's own value when it has neither): a value another program wrote
    // meanwhile is kept unless the program changed that one too. Nothing is written when
    // no value differs and no value of an earlier write waits. Made at once (see above).
    bool writeChanged(const std::vector<Value>& values) const;
    // The same made as write makes it: by the writer, for a large file on the window's thread.
    bool writeChangedSoon(const std::vector<Value>& values) const;
    // Waits for the writer's round in flight, and notes the outcomes it has.
    void finishWrites() const;
    // Whether values of a failed write wait for the next one.
    bool hasUnsavedValues() const;
    // The key of a mini-window slot (1 to kMiniSlotCount).
    static SettingsKey miniSlotKey(int slot);

private:
    std::vector<Value> changedValues(const std::vector<Value>& values) const;
    std::string path_;
};

// Tests: the bytes the settings reads took from files (a whole file each time one is read)
// since the last call; and the files read forgotten, as a new process starts without them.
std::uint64_t takeSettingsBytesReadForTesting();
void forgetSettingsReadsForTesting();
// Tests: the size written at once (kSettingsWrittenAtOnceBytes when 0 is given).
void setSettingsWrittenAtOnceBytesForTesting(std::size_t bytes);

}  // namespace sonivex
