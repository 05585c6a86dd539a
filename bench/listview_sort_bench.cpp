// Sorting a report of 10,000 rows by a column's texts, and a progress cell moved as a
// play-progress timer moves it. The sort is measured against the floor of a stable sort
// of the same keys by the standard library; both sort alternately by two independent
// keys, so every round meets rows in an order the previous round did not leave sorted.
// The progress update repaints and presents its one cell; the counter says how many
// pixels of the window reached the screen per update, beside the whole element's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "listview_scene.h"
#include "support/work_check.h"

namespace {

using namespace sonivex;
using namespace platform;

constexpr int kWidth = 600, kHeight = 480;
// Far fewer pixels of text than a page of rows shows.
constexpr long kPageText = 2000;

// Two keys a row: a shuffled name and an independent shuffled number, both as GBK text.
std::vector<std::pair<std::string, std::string>> makeKeys(int rows) {
    std::mt19937 random(42);
    std::vector<int> a(static_cast<std::size_t>(rows)), b(a.size());
    for (int i = 0; i < rows; ++i) a[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)] = i;
    std::shuffle(a.begin(), a.end(), random);
    std::shuffle(b.begin(), b.end(), random);
    std::vector<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < rows; ++i) {
        keys.emplace_back("音效" + std::to_string(a[static_cast<std::size_t>(i)] % 997) + "号",
                          std::to_string(100000 + b[static_cast<std::size_t>(i)]));
    }
    return keys;
}

struct Scene : ListViewBenchScene {
    explicit Scene(int rows, bool progress = false) {
        makeReport(300, {100, 100, 96}, true);
        const auto keys = makeKeys(rows);
        for (int i = 1; i <= rows; ++i) {
            ItemArgs row;
            row.text = keys[static_cast<std::size_t>(i - 1)].first;
            row.data = "data " + std::to_string(i);
            row.redraw = 0;
            list->insertItem(row);
            list->itemRecord(i)->cells[0].text = keys[static_cast<std::size_t>(i - 1)].second;
            if (progress) {
                ProgressStyleArgs style;
                style.width = 90;
                style.squareBar = 1;
                style.barAlignX = 1;
                list->setProgressCellStyle(i, 4, style);
            }
        }
        list->redraw();
        ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    // The pixels of the window presented since the last call.
    long presentedPixels() {
        MSG m;
        while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
        long pixels = 0;
        for (const Rect& r : headless::takePresentedAreas(window)) pixels += static_cast<long>(r.width()) * r.height();
        return pixels;
    }
};

void BM_SortRows(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    int column = 1;
    for (auto _ : state) {
        column = column == 1 ? 2 : 1;
        scene.list->sortRows(column, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The keys are shuffled: sorted rows stand in another order than they were inserted.
    int moved = 0;
    for (int i = 1; i <= scene.list->getItemCount(); ++i) moved += scene.list->itemRecord(i)->data != "data " + std::to_string(i);
    benchcheck::expect(state, moved > 0, "move the rows");
}
BENCHMARK(BM_SortRows)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor: the same keys, sorted stably by the standard library in the same alternation.
void BM_StdStableSortKeys(benchmark::State& state) {
    auto keys = makeKeys(static_cast<int>(state.range(0)));
    bool byFirst = false;
    for (auto _ : state) {
        byFirst = !byFirst;
        if (byFirst) {
            std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        } else {
            std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        }
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdStableSortKeys)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One progress position change with its repaint, as a 10 ms timer makes it.
void BM_ProgressUpdate(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    scene.presentedPixels();
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 101;
        scene.list->setProgressPosition(5, 4, position);
    }
    scene.presentedPixels();
    const int presents = headless::presentCount(scene.window);
    scene.list->setProgressPosition(5, 4, 50);
    const long pixels = scene.presentedPixels();
    state.counters["presented_px"] = static_cast<double>(pixels);
    benchcheck::expect(state, pixels > 0 && headless::presentCount(scene.window) > presents, "present the cell");
}
BENCHMARK(BM_ProgressUpdate)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Beside it: the whole element painted and presented, what a change of the one cell
// would cost if it repainted the view.
void BM_WholeElementPaint(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    scene.presentedPixels();
    benchcheck::clearDc(scene.list->getBufferDc());
    const benchcheck::Presents presents(scene.window);
    for (auto _ : state) scene.list->paint(9);
    // The view was drawn whole; the window, which showed it already, needed nothing.
    benchcheck::expectDrawn(state, benchcheck::dcInk(scene.list->getBufferDc()), kPageText) &&
        presents.expectUnchangedShown(state, scene.list->getHostRect()) &&
        benchcheck::expectDrawn(state, benchcheck::shownInk(scene.window, scene.list->getHostRect()), kPageText);
    scene.presentedPixels();
    scene.list->paint(9);
    state.counters["presented_px"] = static_cast<double>(scene.presentedPixels());
}
BENCHMARK(BM_WholeElementPaint)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
