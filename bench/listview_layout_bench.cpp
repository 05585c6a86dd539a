// The list view's rows and layout with 100 and with 10,000 rows: filling a report (rows
// inserted without redraws, then one redraw), appending one row that redraws, laying out
// again after one row changed, and scrolling the view by a row; and an icon list's tile
// layout after one tile changed. The cost per row must not grow with the row count, and
// a layout after one change must not cost the whole list. Beside them, the bare work:
// the same rows appended to a plain vector.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "listview_scene.h"
#include "support/work_check.h"

namespace {

using namespace sonivex;
using namespace platform;

struct Scene : ListViewBenchScene {
    explicit Scene(int rows, bool icons = false) {
        if (icons) {
            ListModeArgs args;
            args.width = 600;
            args.height = 480;
            list->createListMode(window, args);
        } else {
            makeReport(300, {100, 80, 80});
        }
        fill(rows);
    }
    void fill(int rows) {
        for (int i = 1; i <= rows; ++i) {
            ItemArgs row;
            row.text = "第" + std::to_string(i) + "个音效";
            row.data = "sound " + std::to_string(i);
            row.redraw = 0;
            list->insertItem(row);
        }
        list->redraw();
    }
    // Row 5's place forgotten before a run, so that a layout that reached it gives it again.
    void forgetRowFive() { list->itemRecord(5)->rect = {}; }
    bool expectRowFiveLaidOut(benchmark::State& state) {
        return benchcheck::expect(state, list->itemRecord(5)->rect.h > 0, "lay the rows out");
    }
};

void BM_FillReport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Scene scene(0);
    // The first fill takes its memory from the system (about 8 KB a report row with its
    // blank buttons and cells); every later one reuses it, as a list that is refilled does.
    scene.fill(rows);
    scene.list->clearItems(0);
    benchcheck::clearDc(scene.list->getBufferDc());
    const benchcheck::Presents presents(scene.window);
    std::int64_t filled = 0;
    for (auto _ : state) {
        scene.fill(rows);
        state.PauseTiming();
        filled += scene.list->getItemCount();
        scene.list->clearItems(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    // Each fill drew the same page, which the window showed from the first.
    benchcheck::expect(state, filled == state.iterations() * rows, "fill the report") &&
        benchcheck::expectDrawn(state, benchcheck::dcInk(scene.list->getBufferDc()), 500) &&
        presents.expectUnchangedShown(state, scene.list->getHostRect());
}
BENCHMARK(BM_FillReport)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BareVectorFill(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::vector<ListViewItem> warm(static_cast<std::size_t>(rows) * 8);
    warm.clear();
    for (auto _ : state) {
        std::vector<ListViewItem> items;
        for (int i = 1; i <= rows; ++i) {
            ListViewItem row;
            row.text = "第" + std::to_string(i) + "个音效";
            row.data = "sound " + std::to_string(i);
            items.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_BareVectorFill)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AppendOneRowWithRedraw(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    benchcheck::clearDc(list.getBufferDc());
    const benchcheck::Presents presents(scene.window);
    std::int64_t appended = 0;
    for (auto _ : state) {
        ItemArgs row;
        row.text = "新音效";
        list.insertItem(row);
        state.PauseTiming();
        appended += list.getItemCount() - static_cast<int>(state.range(0));
        list.deleteItem(list.getItemCount(), 0);
        state.ResumeTiming();
    }
    // The row lies below the page: each redraw drew the page the window shows already.
    benchcheck::expect(state, appended == state.iterations(), "append the row") &&
        benchcheck::expectDrawn(state, benchcheck::dcInk(list.getBufferDc()), 500) &&
        presents.expectUnchangedShown(state, list.getHostRect());
}
BENCHMARK(BM_AppendOneRowWithRedraw)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RelayoutAfterOneRowChanged(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Scene scene(rows);
    ListViewElement& list = *scene.list;
    ItemChange change;
    scene.forgetRowFive();
    for (auto _ : state) {
        change.text = "改过的音效";
        list.setItem(5, change);
        list.relayoutReport(5, true);
    }
    scene.expectRowFiveLaidOut(state);
}
BENCHMARK(BM_RelayoutAfterOneRowChanged)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RelayoutTheView(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    scene.forgetRowFive();
    for (auto _ : state) list.relayoutReport();
    scene.expectRowFiveLaidOut(state);
}
BENCHMARK(BM_RelayoutTheView)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ScrollByOneRow(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    int position = 1;
    scene.forgetRowFive();
    for (auto _ : state) {
        position = position == 1 ? 27 : 1;
        list.vScrollBar().position(position, 0);
        list.relayoutReport();
    }
    scene.expectRowFiveLaidOut(state);
}
BENCHMARK(BM_ScrollByOneRow)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_IconLayoutAfterOneTileChanged(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    ListViewElement& list = *scene.list;
    scene.forgetRowFive();
    for (auto _ : state) list.layoutIconItems(5, true);
    scene.expectRowFiveLaidOut(state);
}
BENCHMARK(BM_IconLayoutAfterOneTileChanged)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
