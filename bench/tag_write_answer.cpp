// How soon the main window answers a click while a large downloaded sound's tag is written:
// from a click on a result row to the window's next picture, each round while the download's
// worker is held inside the tag write (support/HeldTagWrite.h), before one of its blocks. The
// goal is an answer within 100 ms, the worst one included (counter worst_ms). The window is
// the program's whole main window on the headless desktop, on its online page, downloading
// from the local sound site; the rounds are clicked from the download's own wait, as a
// user's clicks arrive there.
//
// The run proves its work: every round's picture came while the writer was still held off
// the window's thread, and the sound was filed whole, its tag and then the site's bytes.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/core/Id3Writer.h"
#include "app/frame/MainForm.h"
#include "app/globals/AppGlobals.h"
#include "app/main/Navigation.h"
#include "app/online/ResultRows.h"
#include "app/online/SoundDownload.h"
#include "app/online/SoundSearch.h"
#include "app/settings/StartupConfig.h"
#include "app/start/MainFormEvents.h"
#include "app/start/MainStartup.h"
#include "app/support/HeldTagWrite.h"
#include "app/support/MainWindowParts.h"
#include "platform/audio/AudioEngine.h"
#include "platform/backend/headless/Headless.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/net/ConnectTo.h"
#include "platform/trace.h"
#include "platform/win/win.h"
#include "support/EnvVar.h"
#include "support/SoundSite.h"
#include "support/once.h"
#include "support/work_check.h"
#include "ui/containers/MessageDialog.h"
#include "ui/containers/routines.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"

namespace {

using namespace sonivex;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSoundBytes = 12u << 20;
constexpr int kHeldAtBlock = 4;
constexpr int kResultRows = 3;  // the first is downloaded; the clicks alternate between the others

void pump() {
    platform::MSG m;
    while (platform::PeekMessage(&m, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
        platform::TranslateMessage(&m);
        platform::DispatchMessage(&m);
    }
}

std::string soundBytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 13 + i / 97) % 256);
    return bytes;
}

// The main window as the program starts it, in a run directory of its own, on its online
// page with result rows whose sounds the local site serves.
class DownloadScene {
public:
    DownloadScene()
        : root_(std::filesystem::temp_directory_path() / ("sx-tag-answer-" + std::to_string(::getpid()))),
          runtime_(makeFolders(root_), (root_ / "runtime").string()) {
        platform::setRunDirectoryForTesting((root_ / "run").string());
        trace_ = std::make_unique<platform::trace::Scope>();
        platform::InitWindowSystem(platform::BackendKind::Headless);
        platform::headless::setScreen({0, 0, 1024, 768}, {0, 0, 1024, 738});
        initModuleGlobals();
        sonivex::testing::startMainWindowParts();
        form = loadMainForm(&onMainWindowCreated, &handleMainFormEvent);
        pump();
        // Downloads for real; the tray and dialogs stayed recorded while the window was built.
        platform::trace::setRecording(false);
        platform::net::setConnectTo({site.connectToEntry(std::string(kSoundMirrorHost))});
        showNavigationPage(3);
        const ResultRowPictures pictures = ResultRowPictures::load();
        globals().resultList().clearItems(0);
        for (int row = 1; row <= kResultRows; ++row)
            addResultRow({std::to_string(row), "音效" + std::to_string(row), address(row)}, pictures);
        globals().resultList().redraw();
        pump();
    }
    ~DownloadScene() {
        platform::net::setConnectTo({});
        sonivex::testing::endMainWindowParts();
        freeModuleGlobals();
        platform::ShutdownWindowSystem();
        releaseSingleInstance();
        startupConfig() = StartupConfig{};
        trace_.reset();
        platform::setRunDirectoryForTesting("");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    DownloadScene(const DownloadScene&) = delete;
    DownloadScene& operator=(const DownloadScene&) = delete;

    static std::string address(int row) {
        return "http://" + std::string(kSoundMirrorHost) + "/mp3/" + std::to_string(row) + ".mp3";
    }
    // The middle of a row's title on the screen.
    platform::Point titleOf(int row) const {
        ListViewElement& list = globals().resultList();
        const platform::Rect at = list.getHostRect();
        const platform::RectF cell = list.getCellRect(row, 2);
        platform::Rect window;
        platform::GetWindowRect(form, &window);
        return {window.left + at.left + static_cast<int>(cell.x + cell.w / 2),
                window.top + at.top + static_cast<int>(cell.y + cell.h / 2)};
    }

    sxtest::SoundSite site;
    platform::Hwnd form;

private:
    static const char* makeFolders(const std::filesystem::path& root) {
        std::filesystem::create_directories(root / "run");
        std::filesystem::create_directories(root / "runtime");
        ::chmod((root / "runtime").c_str(), 0700);
        return "XDG_RUNTIME_DIR";
    }

    std::filesystem::path root_;
    testutil::EnvVar runtime_;
    std::unique_ptr<platform::trace::Scope> trace_;
};

void BM_AnswerWhileTagWritten(benchmark::State& state) {
    DownloadScene scene;
    const std::string audio = soundBytes(kSoundBytes);
    scene.site.serveSound("/mp3/1.mp3", audio);

    // Each round from the probe, on the window's thread inside the download's wait: a click
    // once the writer is held, then the window's next picture, while the writer still is.
    sonivex::testing::HeldTagWrite writer(kHeldAtBlock);
    bool clicked = false, finished = false;
    int presentsBefore = 0, answers = 0, row = 2;
    double worstMs = 0;
    Clock::time_point clickedAt;
    sonivex::testing::Routines routines;
    const std::intptr_t probe = platform::SetTimer(platform::Hwnd(), 0, 1, routines.make([&](const std::intptr_t*) {
        if (finished || !writer.holding()) return;
        if (clicked) {
            if (platform::headless::presentCount(scene.form) <= presentsBefore) return;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - clickedAt).count();
            state.SetIterationTime(ms / 1000);
            worstMs = std::max(worstMs, ms);
            ++answers;
            clicked = false;
        }
        if (!state.KeepRunning()) {
            finished = true;
            writer.release();
            return;
        }
        row = row == 2 ? 3 : 2;  // a row not chosen yet: its choice draws a new picture
        presentsBefore = platform::headless::presentCount(scene.form);
        clickedAt = Clock::now();
        platform::headless::click(scene.titleOf(row));
        clicked = true;
    }));

    collectResultRow(1);
    platform::KillTimer(platform::Hwnd(), probe);

    if (!benchcheck::expect(state, !writer.writtenOnWindowThread(), "write the tag off the window's thread")) return;
    if (!benchcheck::expect(state, finished && answers == state.iterations(),
                            "see every click answered while the tag was written (" + std::to_string(answers) +
                                " answered)"))
        return;
    const std::string filed = platform::readWholeFile(globals().values.downloadTargetPath).value_or("");
    if (!benchcheck::expect(state, filed == buildId3Tag(makeDownloadTag("音效1")) + audio,
                            "file the sound whole, its tag and then its audio"))
        return;
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_AnswerWhileTagWritten)->UseManualTime()->Iterations(rounds(50))->Unit(benchmark::kMillisecond);

}  // namespace
