// Opening a combo box's drop-down with 10 and with 1,000 items: the window is made, the
// list built and filled with one row per item, the current row selected and the list
// drawn; then it is closed again. Only the rows in view are laid out and drawn, so the
// large list must open about as fast as the small one. Beside them, the bare work: the
// same window made and destroyed with an empty list.
#include <benchmark/benchmark.h>

#include <string>

#include "headless_host.h"
#include "ui/containers/ComboBox.h"
#include "ui/core/UiLibrary.h"

namespace {

using namespace sonivex;
using namespace platform;

struct Scene {
    explicit Scene(int items) {
        window = startHeadlessHost(host, 400, 300);
        initUiLibrary();
        ComboCreateArgs args;
        args.left = 20, args.top = 20, args.width = 200, args.listOnly = 1;
        combo.create(window, args);
        for (int i = 1; i <= items; ++i) combo.addItem("输出设备 " + std::to_string(i));
        if (items > 0) combo.currentIndex(items / 2);
    }
    ~Scene() {
        combo.destroyElement();
        freeUiLibrary();
        DestroyWindow(window);
        freeModuleGlobals();
        ShutdownWindowSystem();
    }
    // One opening, timed; the closing that lets the next one open is not.
    void open(benchmark::State& state) {
        combo.showDropDown();
        benchmark::DoNotOptimize(combo.dropOpen());
        state.PauseTiming();
        DestroyWindow(combo.dropHost().getHwnd());
        state.ResumeTiming();
    }

    HostWindow host;
    Hwnd window;
    ComboBoxElement combo;
};

void BM_OpenDropDown(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.open(state);
    state.counters["items"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OpenDropDown)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor: the same window and list made and destroyed with no rows.
void BM_OpenEmptyDropDown(benchmark::State& state) {
    Scene scene(0);
    for (auto _ : state) scene.open(state);
}
BENCHMARK(BM_OpenEmptyDropDown)->Unit(benchmark::kMicrosecond);

}  // namespace
