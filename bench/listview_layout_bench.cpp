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
};

void BM_FillReport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Scene scene(0);
    // The first fill takes its memory from the system (about 8 KB a report row with its
    // blank buttons and cells); every later one reuses it, as a list that is refilled does.
    scene.fill(rows);
    scene.list->clearItems(0);
    for (auto _ : state) {
        scene.fill(rows);
        state.PauseTiming();
        scene.list->clearItems(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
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
    for (auto _ : state) {
        ItemArgs row;
        row.text = "新音效";
        list.insertItem(row);
        state.PauseTiming();
        list.deleteItem(list.getItemCount(), 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendOneRowWithRedraw)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RelayoutAfterOneRowChanged(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Scene scene(rows);
    ListViewElement& list = *scene.list;
    ItemChange change;
    for (auto _ : state) {
        change.text = "改过的音效";
        list.setItem(5, change);
        list.relayoutReport(5, true);
    }
}
BENCHMARK(BM_RelayoutAfterOneRowChanged)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RelayoutTheView(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    for (auto _ : state) list.relayoutReport();
}
BENCHMARK(BM_RelayoutTheView)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ScrollByOneRow(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    ListViewElement& list = *scene.list;
    int position = 1;
    for (auto _ : state) {
        position = position == 1 ? 27 : 1;
        list.vScrollBar().position(position, 0);
        list.relayoutReport();
    }
}
BENCHMARK(BM_ScrollByOneRow)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_IconLayoutAfterOneTileChanged(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    ListViewElement& list = *scene.list;
    for (auto _ : state) list.layoutIconItems(5, true);
}
BENCHMARK(BM_IconLayoutAfterOneTileChanged)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
