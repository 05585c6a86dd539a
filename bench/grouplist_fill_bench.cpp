// The group list as the program's sound store: groups of items inserted without redraws,
// then laid out and drawn once, with 10 groups of 10 items and with 100 groups of 100; and
// laying out again alone. The cost per item must not grow with the count. Beside them, the
// bare work: the same records appended to plain vectors.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "support/headless_scene.h"
#include "support/work_check.h"
#include "ui/grouplist/GroupListElement.h"

namespace {

using namespace sonivex;
using namespace platform;

struct Scene : HeadlessScene {
    Scene() : HeadlessScene(650, 520) {
        GroupListCreateArgs args;
        args.width = 600;
        args.height = 480;
        list->create(window, args);
    }
    void fill(int side) {
        for (int g = 1; g <= side; ++g) {
            list->insertGroup("分类" + std::to_string(g), 1, {}, 0);
            for (int i = 1; i <= side; ++i) {
                GroupItemArgs item;
                item.text = "第" + std::to_string(i) + "个音效";
                item.dataText = "C:\\sounds\\" + std::to_string(g) + "\\" + std::to_string(i) + ".mp3";
                item.redraw = 0;
                list->insertItem(g, item);
            }
        }
        list->redraw();
    }
    std::unique_ptr<GroupListElement> list = std::make_unique<GroupListElement>();
};

void BM_FillAndDraw(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    Scene scene;
    // The first fill takes its memory from the system; later ones reuse it, as a store
    // that is loaded again does.
    scene.fill(side);
    scene.list->clearGroups(0);
    benchcheck::clearDc(scene.list->getBufferDc());
    const benchcheck::Presents presents(scene.window);
    std::int64_t filled = 0;
    for (auto _ : state) {
        scene.fill(side);
        state.PauseTiming();
        for (int g = 1; g <= scene.list->getGroupCount(); ++g) filled += scene.list->getItemCount(g);
        scene.list->clearGroups(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
    // Every fill held all its items and was drawn: the same page, which the window showed
    // from the first.
    benchcheck::expect(state, filled == state.iterations() * side * side, "fill the list") &&
        benchcheck::expectDrawn(state, benchcheck::dcInk(scene.list->getBufferDc()), 500) &&
        presents.expectUnchangedShown(state, scene.list->getHostRect());
}
BENCHMARK(BM_FillAndDraw)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_BareVectorFill(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<GroupListGroup> groups;
        for (int g = 1; g <= side; ++g) {
            GroupListGroup group;
            group.caption = "分类" + std::to_string(g);
            for (int i = 1; i <= side; ++i) {
                GroupListItem item;
                item.text = "第" + std::to_string(i) + "个音效";
                item.dataText = "C:\\sounds\\" + std::to_string(g) + "\\" + std::to_string(i) + ".mp3";
                group.items.push_back(std::move(item));
            }
            groups.push_back(std::move(group));
        }
        benchmark::DoNotOptimize(groups.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_BareVectorFill)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_Layout(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    Scene scene;
    scene.fill(side);
    // The first item's place forgotten: the layout gives it again.
    GroupListItem& first = *scene.list->itemRecord(1, 1);
    first.itemRect = {};
    for (auto _ : state) scene.list->layout();
    state.SetItemsProcessed(state.iterations() * side * side);
    benchcheck::expect(state, first.itemRect.height() > 0, "lay the items out");
}
BENCHMARK(BM_Layout)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
