// Saving the sound board: the category file written from the program's store, from 20,000
// to 200,000 sounds (the most a board holds), each sound with a 300-byte path as a deep
// folder tree gives it. A save must cost the same per megabyte at every size: counter
// s_per_MB is the time of one save over the megabytes it wrote. The floor is the write of
// the same bytes already made (the file replacement alone), measured in the same run.
//
// Beside them the start's load of each file into the store.
//
// The proof, read after the timed loop: the file holds every sound the store holds (read
// back with the program's reader) and as many bytes as the run counted.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/board/BoardLoad.h"
#include "app/board/ListFiles.h"
#include "app/core/SoundBoardFile.h"
#include "app/globals/AppGlobals.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/win/win.h"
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
        platform::InitWindowSystem(platform::BackendKind::Headless);
        initModuleGlobals();
        initUiLibrary();
        initGlobals();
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

// The counters every row shows: megabytes per save and the time per megabyte.
void countBytes(benchmark::State& state, std::size_t bytes) {
    const double megabytes = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["MB"] = megabytes;
    state.counters["s_per_MB"] =
        benchmark::Counter(megabytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Reads the file back: it must hold every stored sound and `bytes` bytes.
bool provesSaved(benchmark::State& state, std::size_t bytes) {
    const auto board = readSoundBoardFile(soundBoardFilePath());
    std::size_t read = 0;
    for (const auto& category : board.categories) read += category.sounds.size();
    return benchcheck::expect(state, bytes > 0 && scene().fileSize() == bytes, "write the bytes it counted") &&
           benchcheck::expect(state, board.skipped.empty() && board.categories.size() == kCategories &&
                                         read == storedSounds() && read == static_cast<std::size_t>(state.range(0)),
                              "write every sound of the store");
}

void BM_SaveBoard(benchmark::State& state) {
    scene().fill(static_cast<int>(state.range(0)));
    // The file there already, as every save but a first start's finds it.
    bool saved = saveCategories();
    for (auto _ : state) saved = saveCategories() && saved;
    const std::size_t bytes = scene().fileSize();
    countBytes(state, bytes);
    benchcheck::expect(state, saved, "save the board") && provesSaved(state, bytes);
}

// The floor: the same bytes, made before the loop, written as the save writes them.
void BM_WriteFloor(benchmark::State& state) {
    scene().fill(static_cast<int>(state.range(0)));
    std::vector<CategoryRecord> board;
    for (int c = 1; c <= globals().soundGroupList.getGroupCount(); ++c)
        board.push_back({globals().soundGroupList.getText(c), categorySounds(c)});
    const auto bytes = formatSoundBoard(board);
    board.clear();
    if (!benchcheck::expect(state, bytes.has_value(), "make the bytes")) return;
    bool written = platform::writeWholeFile(soundBoardFilePath(), *bytes);
    for (auto _ : state) written = platform::writeWholeFile(soundBoardFilePath(), *bytes) && written;
    countBytes(state, bytes->size());
    benchcheck::expect(state, written, "write the file") && provesSaved(state, bytes->size());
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
BENCHMARK(BM_WriteFloor)->Apply(sizes);
BENCHMARK(BM_LoadBoard)->Apply(sizes);

}  // namespace
