// The settings file at the start, grown by another program: the file of a first start with
// a section "[other]" of junk keys appended, 96 bytes a line, to 2, 10, 42 and 200 MB
// (10^6 bytes; 200 is left out of the one-iteration run). The start asks its keys one by one
// (the start-up values, then every setting the restore reads); the file must be read once for
// all of them, and the time grow no faster than the file.
// Counters: MB, the file's size; read_x, the bytes the reads took from the file over its size
// (1 when read once); floor_x, the start's time over the floor's, one read of the same file
// timed in the same run (BM_FloorReadFile times it on its own), which stays flat while the
// start grows as the file does. Beside them a settings write of one changed value
// (BM_SettingsWrite), which must cost one pass over the file, against the floor of writing the
// same bytes (BM_FloorWriteFile); its peak_x is the most memory the write took over the
// file's size.
//
// The proof: every read gave the value the file holds (the planted volume, skin colour and a
// junk key's value), each start read the file once (read_x at most 1.5: a start that reads it
// again for a key, its parse kept for nothing, reports an error), and after the write loop
// the file holds the last value written with its junk whole; a run without them reports an
// error.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/core/SettingsFile.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "platform/kernel/files.h"
#include "platform/kernel/filestamp.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/profile.h"
#include "support/once.h"
#include "support/work_check.h"

namespace {

using namespace sonivex;

constexpr std::size_t kLineBytes = 96;
const std::string kVolume = "37";
const std::string kSkin = "1234567";  // not the default skin colour

std::int64_t nowNs() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The file of the size asked for, made once per size in a folder of the run.
class GrownSettings {
public:
    GrownSettings() {
        folder_ = std::filesystem::temp_directory_path() / ("settings_start_bench." + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    ~GrownSettings() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    GrownSettings(const GrownSettings&) = delete;
    GrownSettings& operator=(const GrownSettings&) = delete;

    // The folder (the run directory) holding a settings file of about `megabytes`.
    std::string folderOf(int megabytes) {
        const std::filesystem::path folder = folder_ / std::to_string(megabytes);
        if (made_[megabytes]) return folder.string();
        std::filesystem::create_directories(folder);
        std::string bytes = "[shifou]\r\nshouci=2016\r\n[ysz]\r\nzhi=" + kSkin + "\r\n[yinliang]\r\ndaxiao=" + kVolume +
                            "\r\n[daohan]\r\nweizhi=2\r\n[chuangkou]\r\njiyi=no\r\nzuiqian=jia\r\n[other]\r\n";
        const std::size_t size = static_cast<std::size_t>(megabytes) * 1000 * 1000;
        bytes.reserve(size + kLineBytes);
        for (long line = 0; bytes.size() < size; ++line) {
            std::string junk = "junk" + std::to_string(line) + "=";
            junk.resize(kLineBytes - 2, 'x');
            bytes += junk + "\r\n";
        }
        const std::string path = (folder / "qvdat.dll").string();
        made_[megabytes] = platform::writeWholeFile(path, bytes);
        // Another program's file is older than the start: its stamp is trusted (filestamp.h).
        while (made_[megabytes] && !platform::settledStamp(platform::fileStamp(path), nowNs(), 200)) ::usleep(10000);
        return folder.string();
    }

private:
    std::filesystem::path folder_;
    std::map<int, bool> made_;
};

GrownSettings& grown() {
    static GrownSettings files;
    return files;
}

// The skin colour the start-up took, as the file stores it.
std::string appLookSkin() { return std::to_string(appLook().skinColour.value); }

std::string settingsPathIn(const std::string& folder) { return folder + "\\qvdat.dll"; }

// The keys the restore reads after the start-up values, beside the switches and the slots.
constexpr SettingsKey kRestoreKeys[] = {settings::kNavPage,      settings::kCurrentCategory, settings::kPagerButton,
                                        settings::kOutputDevice, settings::kSearchWord,      settings::kFirstRunMark};

// The start's reads, as a new process makes them: the start-up values (loadStartupSettings,
// two keys), then every setting the restore reads. Whether those checked gave what the file
// holds; `reads` counts them all.
bool startReads(const SettingsFile& file, int& reads) {
    forgetSettingsReadsForTesting();
    loadStartupSettings();
    reads = 2;
    const auto read = [&](SettingsKey key) {
        ++reads;
        return file.read(key);
    };
    bool right = startupConfig().settingsPath == file.path() && appLookSkin() == kSkin;
    right = read(settings::kVolume) == kVolume && right;
    for (const OptionSwitchKey& entry : kOptionSwitchKeys) read(entry.key);
    for (int slot = 1; slot <= settings::kMiniSlotCount; ++slot) read(SettingsFile::miniSlotKey(slot));
    for (const SettingsKey key : kRestoreKeys) read(key);
    return read({"other", "junk7"}) == std::string(kLineBytes - 2 - 6, 'x') && right;
}

// The sizes of the grown file, in MB; the one-iteration run leaves the largest out, as it
// only shows that each benchmark still does its work.
void grownSizes(benchmark::internal::Benchmark* bench) {
    for (const int megabytes : {2, 10, 42, 200})
        if (megabytes < 100 || !benchOnce()) bench->Arg(megabytes);
}

// The fastest of three whole reads of the file, in nanoseconds.
std::int64_t floorReadNs(const std::string& path) {
    std::int64_t best = INT64_MAX;
    for (int round = 0; round < 3; ++round) {
        const std::int64_t start = nowNs();
        const std::size_t read = platform::readWholeFile(path).value_or("").size();
        if (read > 0) best = std::min(best, nowNs() - start);
    }
    return best;
}

void BM_StartReads(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const std::string folder = grown().folderOf(megabytes);
    platform::setRunDirectory(folder);
    const SettingsFile file(settingsPathIn(folder));
    const auto size = platform::fileSize(file.path()).value_or(0);
    const std::int64_t floorNs = floorReadNs(file.path());
    bool right = size > 0;
    int reads = 0;
    std::int64_t startsNs = 0;
    takeSettingsBytesReadForTesting();
    for (auto _ : state) {
        const std::int64_t start = nowNs();
        right = startReads(file, reads) && right;
        startsNs += nowNs() - start;
    }
    const double bytesRead = static_cast<double>(takeSettingsBytesReadForTesting());
    const double readX = bytesRead / static_cast<double>(size) / static_cast<double>(state.iterations());
    if (!benchcheck::expect(state, right, "read the values the file holds")) return;
    if (!benchcheck::expect(state, bytesRead > 0, "read the file")) return;
    if (!benchcheck::expect(state, readX <= 1.5, "read the file once a start (read_x " + std::to_string(readX) + ")")) return;
    state.counters["MB"] = static_cast<double>(size) / 1e6;
    state.counters["reads"] = reads;
    state.counters["read_x"] = readX;
    state.counters["floor_x"] = static_cast<double>(startsNs) / static_cast<double>(state.iterations()) / static_cast<double>(floorNs);
}
BENCHMARK(BM_StartReads)->Apply(grownSizes)->Unit(benchmark::kMillisecond)->Iterations(rounds(5));

void BM_FloorReadFile(benchmark::State& state) {
    const std::string path = settingsPathIn(grown().folderOf(static_cast<int>(state.range(0))));
    std::size_t read = 0;
    for (auto _ : state) read += platform::readWholeFile(path).value_or("").size();
    benchcheck::expect(state, read > 0, "read the file");
}
BENCHMARK(BM_FloorReadFile)->Apply(grownSizes)->Unit(benchmark::kMillisecond)->Iterations(rounds(5));

// The process's resident memory and its peak since the last reset, in bytes (0 unknown).
struct Resident {
    std::int64_t now = 0, peak = 0;
};
Resident resident() {
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string name;
    std::int64_t kilobytes = 0;
    while (status >> name) {
        if (name == "VmRSS:" && status >> kilobytes) r.now = kilobytes * 1024;
        else if (name == "VmHWM:" && status >> kilobytes) r.peak = kilobytes * 1024;
    }
    return r;
}
// The peak is set back to what is resident now (Linux: clear_refs 5).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_SettingsWrite(benchmark::State& state) {
    const std::string folder = grown().folderOf(static_cast<int>(state.range(0)));
    const SettingsFile file(settingsPathIn(folder));
    const auto size = platform::fileSize(file.path()).value_or(0);
    int volume = 0;
    bool written = true;
    // The parse the reads keep is there, as in the program once it started.
    file.read(settings::kVolume);
    resetPeak();
    const Resident before = resident();
    for (auto _ : state) written = file.write(settings::kVolume, std::to_string(++volume % 100)) && written;
    const Resident after = resident();
    // The file as the last write left it: its value, and the junk whole.
    const std::string bytes = platform::readWholeFile(file.path()).value_or("");
    const bool right = written && platform::profileValue(bytes, "yinliang", "daxiao") == std::to_string(volume % 100) &&
                       bytes.size() + 2 >= static_cast<std::size_t>(size);
    // The next benchmark starts from the file as made.
    file.write(settings::kVolume, kVolume);
    if (!benchcheck::expect(state, right, "write the value with the rest of the file kept")) return;
    state.counters["MB"] = static_cast<double>(size) / 1e6;
    if (after.peak > 0) state.counters["peak_x"] = static_cast<double>(after.peak - before.now) / static_cast<double>(size);
}
BENCHMARK(BM_SettingsWrite)->Apply(grownSizes)->Unit(benchmark::kMillisecond)->Iterations(rounds(5));

void BM_FloorWriteFile(benchmark::State& state) {
    const std::string folder = grown().folderOf(static_cast<int>(state.range(0)));
    const std::string bytes = platform::readWholeFile(settingsPathIn(folder)).value_or("");
    const std::string path = folder + "\\floor.dll";
    bool written = !bytes.empty();
    for (auto _ : state) written = platform::writeWholeFile(path, bytes) && written;
    benchcheck::expect(state, written && platform::fileSize(path) == static_cast<std::int64_t>(bytes.size()), "write the file");
}
BENCHMARK(BM_FloorWriteFile)->Apply(grownSizes)->Unit(benchmark::kMillisecond)->Iterations(rounds(5));

}  // namespace
