// Opening a combo box's drop-down with 10 and with 1,000 items: the window is made, the
// list built and filled with one row per item, the current row selected, and the window's
// first paint (the loop's) draws the list and presents it; then it is closed again. Only the rows in view are laid out and drawn, so the
// large list must open about as fast as the small one. Beside them, the bare work: the
// same window made and destroyed with an empty list.
#include <benchmark/benchmark.h>

#include <string>

#include "support/headless_scene.h"
#include "support/work_check.h"
#include "ui/containers/ComboBox.h"

namespace {

using namespace sonivex;
using namespace platform;

struct Scene : HeadlessScene {
    explicit Scene(int items) : HeadlessScene(400, 300) {
        ComboCreateArgs args;
        args.left = 20, args.top = 20, args.width = 200, args.listOnly = 1;
        combo.create(window, args);
        for (int i = 1; i <= items; ++i) combo.addItem("输出设备 " + std::to_string(i));
        if (items > 0) combo.currentIndex(items / 2);
    }
    ~Scene() { combo.destroyElement(); }
    // One opening, timed; the closing that lets the next one open is not. What the first
    // opening showed is kept for the check after the run.
    void open(benchmark::State& state) {
        combo.showDropDown();
        // Its window draws its list in its first paint, which the loop gives it.
        showHeadlessHost(combo.dropHost());
        state.PauseTiming();
        const Hwnd drop = combo.dropHost().getHwnd();
        if (opened++ == 0) {
            presented = headless::presentCount(drop) > 0;
            Rect whole;
            GetClientRect(drop, &whole);
            shown = benchcheck::shownInk(drop, whole);
        }
        DestroyWindow(drop);
        state.ResumeTiming();
    }
    // The drop-down was shown, with its rows' text when it has rows.
    void expectShown(benchmark::State& state, bool rows) const {
        if (!benchcheck::expect(state, presented, "show the drop-down")) return;
        if (rows) benchcheck::expectDrawn(state, shown, kRowsText);
    }

    // Far fewer pixels of text than the rows in view show.
    static constexpr long kRowsText = 300;
    ComboBoxElement combo;
    int opened = 0;
    bool presented = false;
    benchcheck::Ink shown;
};

void BM_OpenDropDown(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.open(state);
    state.counters["items"] = static_cast<double>(state.range(0));
    scene.expectShown(state, true);
}
BENCHMARK(BM_OpenDropDown)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor: the same window and list made and destroyed with no rows.
void BM_OpenEmptyDropDown(benchmark::State& state) {
    Scene scene(0);
    for (auto _ : state) scene.open(state);
    scene.expectShown(state, false);
}
BENCHMARK(BM_OpenEmptyDropDown)->Unit(benchmark::kMicrosecond);

}  // namespace
