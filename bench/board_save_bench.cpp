// Saving the sound board: the category file written from the program's store, from 20,000
// to 200,000 sounds (the most a board holds), each sound with a 300-byte path as a deep
// folder tree gives it. Every save writes: the board is changed before each one (the first
// sound's file named anew), as a user's change comes before
// the autosave's save, so that no save finds its bytes written already. A save must cost
// the same per megabyte at every size: counter s_per_MB is the time of one save over the
// megabytes it wrote. The floor is the write of the same bytes already made (the file
// replacement alone), measured in the same run.
//
// The autosave's save (BM_BackgroundSave): the file made in slices between messages on the
// window's thread and written by the writer thread. Counter longest_ms is the longest
// stretch of the window thread's processor time within one save (a slice, or the taking of
// the writer's outcome); first_longest_ms the same for the first save after a start, whose
// bytes find no memory kept from a save before; s_per_MB its whole time, from the change to
// the file written, beside a careful writer's (BM_CarefulWriter: the store's records copied
// before the loop, the same change made to them before each round, formatted into a buffer
// kept from one round to the next, one write with its fsync).
//
// Beside them the start's load of each file into the store.
//
// The proof: every save replaced the file (a file the save made takes its name, so the
// name's inode changes), read at each round outside the timed work it names; after the
// loop, the file holds every sound the store holds with the last change (read back with
// the program's reader) and as many bytes as the run counted. Planted faults must be
// refused, or their rows report an error: the file's last sound taken out after the save
// (BM_ProofRefusesALostSound), and a save with the board left as it was, which writes
// nothing (BM_ProofRefusesASaveThatWroteNothing).
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/board/BoardLoad.h"
#include "app/board/Autosave.h"
#include "app/board/BackgroundSave.h"
#include "app/board/ListFiles.h"
#include "app/core/SaveFailures.h"
#include "app/core/SoundBoardFile.h"
#include "app/globals/AppGlobals.h"
#include "platform/kernel/files.h"
#include "platform/kernel/filestamp.h"
#include "platform/kernel/folders.h"
#include "platform/win/win.h"
#include "base/Threads.h"
#include "headless_host.h"
#include "support/once.h"
#include "support/work_check.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"

namespace {

using namespace sonivex;

constexpr int kCategories = 20;
constexpr std::size_t kPathBytes = 300;

// A sound's path of kPathBytes: GBK folder names, and a "{" that the file escapes.
std::string soundPath(int sound) {
    std::string path = "/home/主播/音效库/{现场}/";
    const std::string name = "欢呼掌声" + std::to_string(sound) + ".mp3";
    while (path.size() + name.size() < kPathBytes) path += "分类文件夹/";
    return path + name;
}

// The program's globals with a fresh run directory, built once for the whole run.
class SaveScene {
public:
    SaveScene() {
        // The store made on a window, as the program makes it: the autosave saves only a
        // store that exists.
        const platform::Hwnd host = startHeadlessHost(host_, 400, 300);
        initGlobals();
        globals().soundGroupList.create(host);
        globals().soundGroupList.visible(0);
        folder_ = std::filesystem::temp_directory_path() / ("board_save_bench." + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        platform::setRunDirectory(folder_.string());
    }
    ~SaveScene() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SaveScene(const SaveScene&) = delete;
    SaveScene& operator=(const SaveScene&) = delete;

    // The store filled anew with `sounds` sounds spread over kCategories categories.
    void fill(int sounds) {
        GroupListElement& store = globals().soundGroupList;
        store.clearGroups(0);
        for (int c = 1; c <= kCategories; ++c) store.insertGroup("分类" + std::to_string(c) + "-[0]", 0, {}, 0);
        for (int s = 0; s < sounds; ++s) {
            GroupItemArgs item;
            item.text = "欢呼掌声" + std::to_string(s) + "【快捷键Ctrl + F5】";
            item.dataText = soundPath(s);
            item.redraw = 0;
            store.insertItem(1 + s % kCategories, item);
        }
    }

    std::size_t fileSize() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(soundBoardFilePath(), error);
        return error ? 0 : static_cast<std::size_t>(size);
    }

private:
    HostWindow host_;
    std::filesystem::path folder_;
};

SaveScene& scene() {
    static SaveScene made;
    return made;
}

std::size_t storedSounds() {
    const GroupListElement& store = globals().soundGroupList;
    std::size_t count = 0;
    for (int c = 1; c <= store.getGroupCount(); ++c) count += static_cast<std::size_t>(store.getItemCount(c));
    return count;
}

// The change made before each save: the first sound's file named anew, with a number no
// save of this run wrote before (a save of bytes the file already holds writes nothing).
std::string nextFirstPath() {
    static int round = 0;
    return soundPath(0) + "." + std::to_string(++round);
}

// The store's first sound given the next path; the path.
std::string changeBoard() {
    const std::string path = nextFirstPath();
    globals().soundGroupList.setItemData(1, 1, path);
    markFilesChanged(SAVED_BOARD);
    return path;
}

// Counts the saves that replaced the file: each round's file has another inode than the
// one before it, as the file a replacement makes is there before the old one goes.
class WriteCount {
public:
    WriteCount() : last_(inode()) {}
    void look() {
        const std::uint64_t now = inode();
        ++saves_;
        if (now != 0 && now != last_) ++written_;
        last_ = now;
    }
    bool everySaveWrote() const { return saves_ > 0 && written_ == saves_; }

private:
    static std::uint64_t inode() {
        const auto stamp = platform::fileStamp(soundBoardFilePath());
        return stamp ? stamp->inode : 0;
    }
    std::uint64_t last_;
    int saves_ = 0, written_ = 0;
};

// The counters every row shows: megabytes per save and the time per megabyte.
void countBytes(benchmark::State& state, std::size_t bytes) {
    const double megabytes = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["MB"] = megabytes;
    state.counters["s_per_MB"] =
        benchmark::Counter(megabytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Reads the file back: it must hold every stored sound, the first one's file as `firstPath`
// says, and `bytes` bytes, each save having written it; what it lacks, or nothing.
std::string savedProofFailure(std::size_t sounds, std::size_t bytes, const WriteCount& writes,
                              const std::string& firstPath) {
    if (!writes.everySaveWrote()) return "write the file at every save";
    const auto board = readSoundBoardFile(soundBoardFilePath());
    std::size_t read = 0;
    for (const auto& category : board.categories) read += category.sounds.size();
    if (bytes == 0 || scene().fileSize() != bytes) return "write the bytes it counted";
    if (!board.skipped.empty() || board.categories.size() != kCategories || read != storedSounds() || read != sounds)
        return "write every sound of the store";
    if (board.categories[0].sounds.empty() || board.categories[0].sounds[0].path != firstPath)
        return "write the change made before the save";
    return {};
}

bool provesSaved(benchmark::State& state, std::size_t bytes, const WriteCount& writes, const std::string& firstPath) {
    const std::string failure = savedProofFailure(static_cast<std::size_t>(state.range(0)), bytes, writes, firstPath);
    return benchcheck::expect(state, failure.empty(), failure);
}

// The inode read after each round, not timed.
void lookUntimed(benchmark::State& state, WriteCount& writes) {
    state.PauseTiming();
    writes.look();
    state.ResumeTiming();
}

void BM_SaveBoard(benchmark::State& state) {
    scene().fill(static_cast<int>(state.range(0)));
    // The file there already, as every save but a first start's finds it.
    bool saved = saveCategories();
    WriteCount writes;
    std::string firstPath;
    for (auto _ : state) {
        firstPath = changeBoard();
        saved = saveCategories() && saved;
        lookUntimed(state, writes);
    }
    const std::size_t bytes = scene().fileSize();
    countBytes(state, bytes);
    benchcheck::expect(state, saved, "save the board") && provesSaved(state, bytes, writes, firstPath);
}

// The store's records, as the careful writer and the floor take them before their loops.
std::vector<CategoryRecord> storedBoard() {
    std::vector<CategoryRecord> board;
    for (int c = 1; c <= globals().soundGroupList.getGroupCount(); ++c)
        board.push_back({globals().soundGroupList.getText(c), categorySounds(c)});
    return board;
}

// The floor: the same bytes, made before the loop, written as the save writes them.
void BM_WriteFloor(benchmark::State& state) {
    scene().fill(static_cast<int>(state.range(0)));
    std::vector<CategoryRecord> board = storedBoard();
    const auto bytes = formatSoundBoard(board);
    board.clear();
    if (!benchcheck::expect(state, bytes.has_value(), "make the bytes")) return;
    bool written = platform::writeWholeFile(soundBoardFilePath(), *bytes);
    WriteCount writes;
    for (auto _ : state) {
        written = platform::writeWholeFile(soundBoardFilePath(), *bytes) && written;
        lookUntimed(state, writes);
    }
    countBytes(state, bytes->size());
    benchcheck::expect(state, written, "write the file") &&
        provesSaved(state, bytes->size(), writes, globals().soundGroupList.getItemData(1, 1));
}

double threadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One background save of the whole store, as the autosave starts it, after `change`; the
// longest stretch of this (the window's) thread's processor time, in milliseconds: the
// change and the start, then each message handled (a slice, the look for the writer's end)
// one by one.
double backgroundSave(const std::function<void()>& change) {
    double longest = 0;
    const auto stretch = [&](const auto& work) {
        const double from = threadCpuMs();
        work();
        longest = std::max(longest, threadCpuMs() - from);
    };
    stretch([&] {
        change();
        saveChangedFiles();
    });
    while (boardSaveRunning()) {
        stretch([] {
            platform::MSG message{};
            if (platform::PeekMessage(&message, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
                platform::TranslateMessage(&message);
                platform::DispatchMessage(&message);
            }
        });
        platform::Sleep(1);
    }
    return longest;
}

void BM_BackgroundSave(benchmark::State& state) {
    scene().fill(static_cast<int>(state.range(0)));
    std::string firstPath;
    const auto change = [&firstPath] { firstPath = changeBoard(); };
    // The first save after a start: no memory kept from a save before.
    releaseBoardSaveMemoryForTesting();
    WriteCount writes;
    const double first = backgroundSave(change);
    writes.look();
    double longest = 0;
    for (auto _ : state) {
        longest = std::max(longest, backgroundSave(change));
        lookUntimed(state, writes);
    }
    const std::size_t bytes = scene().fileSize();
    countBytes(state, bytes);
    state.counters["longest_ms"] = longest;
    state.counters["first_longest_ms"] = first;
    benchcheck::expect(state, !fileSaveFailing(soundBoardFilePath()), "save the board") &&
        provesSaved(state, bytes, writes, firstPath);
}

// The floor: a careful writer of the same records, copied from the store before the loop,
// with the same change made to them before each round.
void BM_CarefulWriter(benchmark::State& state) {
    scene().fill(static_cast<int>(state.range(0)));
    std::vector<CategoryRecord> board = storedBoard();
    std::string buffer;
    const auto append = [&buffer](std::string_view piece) { buffer.append(piece); };
    bool written = true;
    WriteCount writes;
    for (auto _ : state) {
        board[0].sounds[0].path = nextFirstPath();
        buffer.clear();
        for (const CategoryRecord& category : board) {
            formatCategoryOpen(titleForSaving(category.title, category.sounds.size()), append);
            for (const SoundRecord& sound : category.sounds) formatSoundLine(sound.text, sound.path, append);
            formatCategoryClose(append);
        }
        written = platform::writeWholeFile(soundBoardFilePath(), buffer) && written;
        lookUntimed(state, writes);
    }
    countBytes(state, buffer.size());
    // The store keeps the first sound's path the records started from.
    globals().soundGroupList.setItemData(1, 1, board[0].sounds[0].path);
    benchcheck::expect(state, written, "write the file") && provesSaved(state, buffer.size(), writes, board[0].sounds[0].path);
}

// A planted fault: the file's last sound line taken out after a save. The proof must
// refuse it; the row reports an error when it does not.
void BM_ProofRefusesALostSound(benchmark::State& state) {
    scene().fill(static_cast<int>(state.range(0)));
    std::string firstPath;
    WriteCount writes;
    for (auto _ : state) {
        backgroundSave([&firstPath] { firstPath = changeBoard(); });
        writes.look();
    }
    std::string bytes = platform::readWholeFile(soundBoardFilePath()).value_or("");
    const std::size_t close = bytes.rfind('}');
    const std::size_t lastSound = bytes.rfind("\r\n", close - 3);
    bytes.erase(lastSound + 2, close - lastSound - 2);
    if (!benchcheck::expect(state, writes.everySaveWrote(), "save before the fault")) return;
    platform::writeWholeFile(soundBoardFilePath(), bytes);
    countBytes(state, bytes.size());
    benchcheck::expect(state,
                       !savedProofFailure(static_cast<std::size_t>(state.range(0)), bytes.size(), writes, firstPath).empty(),
                       "see the proof refuse a file that lost a sound");
}

// A planted fault: the save started with the board as the file holds it, so its writer
// writes nothing. The proof must refuse it.
void BM_ProofRefusesASaveThatWroteNothing(benchmark::State& state) {
    scene().fill(static_cast<int>(state.range(0)));
    if (!benchcheck::expect(state, saveCategories(), "save the board first")) return;
    const std::string firstPath = globals().soundGroupList.getItemData(1, 1);
    WriteCount writes;
    for (auto _ : state) {
        backgroundSave([] { markFilesChanged(SAVED_BOARD); });
        writes.look();
    }
    const std::size_t bytes = scene().fileSize();
    countBytes(state, bytes);
    benchcheck::expect(state, !savedProofFailure(static_cast<std::size_t>(state.range(0)), bytes, writes, firstPath).empty(),
                       "see the proof refuse a save that wrote nothing");
}

// The start's load of the same file into the store: it must cost the same per megabyte too.
void BM_LoadBoard(benchmark::State& state) {
    scene().fill(static_cast<int>(state.range(0)));
    if (!benchcheck::expect(state, saveCategories(), "save the board to load")) return;
    const std::size_t bytes = scene().fileSize();
    std::size_t loaded = 0;
    for (auto _ : state) {
        globals().soundGroupList.clearGroups(0);
        loadSoundBoard();
        loaded = storedSounds();
    }
    countBytes(state, bytes);
    benchcheck::expect(state, loaded == static_cast<std::size_t>(state.range(0)), "load every sound of the file");
}

void sizes(benchmark::internal::Benchmark* b) {
    for (const int sounds : {20000, 50000, 100000, 150000, 200000}) b->Arg(sounds);
    // A few rounds of the largest: the machine's page cache and the heap settle after one.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(benchOnce() ? 1e-6 : 2.0);
}

BENCHMARK(BM_SaveBoard)->Apply(sizes);
BENCHMARK(BM_BackgroundSave)->Apply(sizes);
BENCHMARK(BM_CarefulWriter)->Apply(sizes);
BENCHMARK(BM_ProofRefusesALostSound)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProofRefusesASaveThatWroteNothing)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteFloor)->Apply(sizes);
BENCHMARK(BM_LoadBoard)->Apply(sizes);

}  // namespace
