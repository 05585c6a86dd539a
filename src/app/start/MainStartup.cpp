#include "app/start/MainStartup.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/board/Autosave.h"
#include "app/core/DataFolderLock.h"
#include "app/core/DefaultSounds.h"
#include "app/core/ProgramEntry.h"
#include "app/core/SaveFailures.h"
#include "app/core/SaveLeftovers.h"
#include "app/frame/AppLook.h"
#include "app/frame/MainForm.h"
#include "app/globals/AppGlobals.h"
#include "app/main/MainWindowState.h"
#include "app/main/Navigation.h"
#include "app/main/SkinColour.h"
#include "app/windows/TrayIcon.h"
#include "app/online/HotTagLinks.h"
#include "app/online/HotTags.h"
#include "app/online/SoundSearch.h"
#include "app/settings/StartupConfig.h"
#include "app/start/MainFormEvents.h"
#include "app/start/MainWindowEvents.h"
#include "app/windows/WebPageWindow.h"
#include "base/Threads.h"
#include "platform/gdiplus/text.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folderfill.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/callchannel.h"
#include "platform/kernel/instancelock.h"
#include "platform/kernel/process.h"
#include "platform/shell/launch.h"
#include "platform/win/FirstPicture.h"
#include "platform/win/UserTime.h"
#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

bool acquireSingleInstance(std::string_view name, std::string* failure, bool* notTheUsers) {
    if (holdsDataFolderLock()) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kInstanceLockWaitMs);
    for (;;) {
        auto lock = std::make_unique<platform::InstanceLock>(name);
        if (lock->acquired()) {
            holdDataFolderLock(std::move(lock));
            return true;
        }
        if (!lock->heldElsewhere()) {
            if (failure != nullptr) *failure = lock->failure();
            if (notTheUsers != nullptr) *notTheUsers = lock->notTheUsers();
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

// A start that cannot go on says why on the standard error and, as one started from a
// launcher has nobody reading that, in a box; nothing was started that an exit would end or
// write: the process ends at once, without the teardown of a started program.
[[noreturn]] void notStarted(const char* message, const std::string& why) {
    std::fprintf(stderr, "sonivex: not started: %s\n", why.c_str());
    showAppMessage(kNotStartedCaption, message + platform::utf8ToGbk(why));
    platform::exitProcessNow(1);
}

// The box that tells the board its data folder was taken, from the message loop (the check
// runs inside a save); an end signal's exit runs no loop and waits on no box.
void tellFolderTaken(const std::string& why) {
    std::fprintf(stderr, "sonivex: nothing is saved: %s\n", why.c_str());
    static std::string told;
    told = why;
    if (!platform::IsMainThread()) return;
    static const platform::TIMERPROC tick = platform::MakeTimerProc([](platform::Hwnd, platform::UINT, std::intptr_t timer,
                                                                       platform::DWORD) {
        platform::KillTimer(platform::Hwnd(), timer);
        showAppMessage(kNotStartedCaption, kFolderTakenMessage + platform::utf8ToGbk(told));
    });
    platform::SetTimer(platform::Hwnd(), 0, 0, tick);
}

}  // namespace

void ensureSingleInstance(std::string_view name) {
    std::string failure;
    bool notTheUsers = false;
    if (acquireSingleInstance(name, &failure, &notTheUsers)) return;
    if (!failure.empty()) notStarted(notTheUsers ? kLockNotTheUsersMessage : kNotStartedMessage, failure);
    // The running instance shows its window: a start is never a silent no. The user's action
    // that made this start goes with the call, so that a desktop that keeps programs from
    // taking the focus lets the running one come forward. One that is ending answers no more:
    // this start waits for its lock and goes on in its place.
    platform::HolderCall call(name, platform::UserTimeOfStart());
    // Silence is counted from the last time the instance said it ends: while it says so (an
    // exit's box stands), this start waits for it however long that takes.
    auto quietSince = std::chrono::steady_clock::now();
    bool toldWaiting = false;
    while (!call.answered(kInstanceLockWaitMs)) {
        if (acquireSingleInstance(name, &failure, &notTheUsers)) return;
        if (!failure.empty()) notStarted(notTheUsers ? kLockNotTheUsersMessage : kNotStartedMessage, failure);
        const auto now = std::chrono::steady_clock::now();
        if (call.heardEnding()) quietSince = now;
        if (!toldWaiting && (call.heardEnding() || now - quietSince >= std::chrono::milliseconds(kCallHolderWaitMs))) {
            toldWaiting = true;
            std::fprintf(stderr, "sonivex: %s: waiting for it to end\n", call.why().c_str());
            std::fflush(stderr);
        }
        if (now - quietSince >= std::chrono::milliseconds(kHolderEndWaitMs)) notStarted(kNoAnswerMessage, call.why());
    }
    // This start shows nothing of its own: the launcher that made it stops showing that it starts.
    platform::EndLaunchFeedback();
    endProgram(0);
}

void answerLaterStarts(platform::Hwnd form) {
    std::string failure;
    const int channel = openLaterStartsChannel(failure);
    if (channel < 0 && !failure.empty())
        std::fprintf(stderr, "sonivex: later starts cannot reach this board: %s\n", failure.c_str());
    setDataFolderLostNotice(tellFolderTaken);
    // The board shows itself once what the desktop said before the call has been taken (the
    // focus gone to another program, read in the same wake): shown before that, it would count
    // itself still active, ask nothing of the window manager, and then stay behind.
    static const platform::TIMERPROC showAgain = platform::MakeTimerProc(
        [form](platform::Hwnd, platform::UINT, std::intptr_t timer, platform::DWORD) {
            platform::KillTimer(platform::Hwnd(), timer);
            platform::PostMessage(form, kShowAgainMessage, 0, 0);
        });
    platform::WatchDescriptor(channel, [] {
        std::uint32_t userTime = 0;
        if (!takeLaterStartCalls(&userTime)) return;
        platform::NoteUserActionTime(userTime);
        platform::SetTimer(platform::Hwnd(), 0, 0, showAgain);
    });
}

void releaseSingleInstance() { releaseDataFolderLock(); }

namespace {

// A data folder refused at the start: the box that says so and why (empty: none refused).
struct DataFolderRefusal {
    const char* message = nullptr;
    std::string why;
};

DataFolderRefusal& dataFolderRefusal() {
    static DataFolderRefusal refusal;
    return refusal;
}

}  // namespace

std::string prepareDataFolder() {
    dataFolderRefusal() = {};
    const std::string folder = platform::userDataFolder("sonivex");
    if (folder.empty()) return {};
    const std::string named = platform::toSlashes(folder);
    switch (platform::holdDataFolder(folder)) {
    case platform::DataFolderHold::Held:
        return folder;
    case platform::DataFolderHold::AnotherUsersLink:
        dataFolderRefusal() = {kDataFolderLinkMessage,
                               "the data folder " + platform::gbkToUtf8(named) + " is a link another user owns"};
        return {};
    case platform::DataFolderHold::AnotherUsersFolder:
        dataFolderRefusal() = {kDataFolderNotTheUsersMessage,
                               "the data folder " + platform::gbkToUtf8(named) + " belongs to another user"};
        return {};
    case platform::DataFolderHold::Failed:
        break;
    }
    // Made nowhere (a full disk, a data home that is no folder or not writable): the
    // executable's folder stays the run directory, and the lock there says what fails.
    return {};
}

void loadStartupConfig(platform::Hwnd form) {
    // The first thing a box can show: the board has no folder of the user's to keep its files in.
    if (const DataFolderRefusal& refused = dataFolderRefusal(); refused.message != nullptr)
        notStarted(refused.message, refused.why);
    ensureSingleInstance(startupConfig().productName);
    // Only the one instance may clear what a save cut off left: another's may be running.
    removeSaveLeftovers(platform::runDirectory(), platform::executablePath());
    loadStartupSettings();
    globals().playerEngine.create(form, 0, 0, 0, 0);
}

void showMainWindowAtStartUp(platform::Hwnd form) {
    loadStartupConfig(form);
    installShippedSounds();
    buildMainWindowWithEvents(form);
    // A later start is answered from here on, also while a box of the restore (the hotkeys
    // that could not be had) holds the board: it brings that box forward.
    answerLaterStarts(form);
    // ---- Step 3: the carousel band's worker, neither kept nor waited for.
    startCarouselThread();
    placeCarouselBand();
    // From here an ending signal ends the program through its exit road, files written, also
    // while a box of the restore holds the start: no loop runs before the restore has read
    // the files, and the exit writes only what differs from them.
    platform::PostEndSignalsTo(form, kEndSignalMessage);
    loadMainWindowState();
    // What the restore marked as changed is what the files hold (a first start wrote its
    // board already).
    dropFileChanges();
    applySkinColour();
    addTrayIcon(form);
    // A file the start could not write is told over the window shown, from the loop.
    setSaveFailureNotice(tellSaveFailuresSoon);
    if (hasUntoldSaveFailures()) tellSaveFailuresSoon();
}

void onMainWindowCreated(platform::Hwnd form) {
    showMainWindowAtStartUp(form);
    // The fetch of the hot tags waits for the first picture: what it does not show follows.
    loadHotTags();
    completeSettingsPage();
    // The start-up's pictures, texts and requests are done with: their memory goes back.
    platform::heapCompact();
}

// ---- The hot tags at the end of the start-up ----------------------------------------------

// How long the fetch waits for the first picture at most (a start that shows none).
constexpr std::uint32_t kHotTagsMostPictureWaitMs = 2000;

void loadHotTags() {
    // The worker writes only into a slot of its own, which outlives a wait that a quit cut
    // short.
    auto block = std::make_shared<std::string>();
    const platform::Hthread worker = startThread(
        [block](std::intptr_t) -> std::intptr_t {
            // The main thread pumps the first show's paint while this waits: the address
            // lookup and the request begin once the first picture is out, not beside it.
            platform::waitForSettledStart(kHotTagsMostPictureWaitMs);
            *block = fetchHotTagsBlock();
            return 0;
        },
        0);
    if (worker == platform::Hthread{}) return;
    if (!waitThreadPumping(worker)) return;
    endThread(worker);
    globals().values.hotTagsBlock = *block;
    buildHotTags();
}

int installShippedSounds() {
    const std::string shipped = shippedSoundFolder();
    const std::string folder = platform::runDirectory() + "\\mp3cf";
    // Another user's link or folder at the name, in a data folder others can write, is not
    // written into: the box names the link (SaveFailures' reason) or the refusal.
    if (platform::isForeignFolder(folder)) {
        noteCopyFailure(folder, EACCES);
        return 0;
    }
    const int copied = platform::fillFolder(shipped, folder, kBuiltInSoundPattern);
    const int error = platform::lastFileError();
    // A copy cut short (a full disk) leaves the board part of its sounds: the user is told.
    if (const auto missing = missingShippedSounds(shipped, folder); !missing.empty())
        noteCopyFailure(folder + "(" + std::to_string(missing.size()) + "个内置音效未能复制)", error);
    return copied;
}

namespace {

void runMessageLoop() {
    platform::MSG message;
    while (platform::GetMessage(&message, platform::Hwnd(), 0, 0) > 0) {
        platform::TranslateMessage(&message);
        platform::DispatchMessage(&message);
    }
}

}  // namespace

void installStartupServices() {
    StartupServices& services = startupServices();
    services.finishRuntimeInit = [] {
        // A second start gives way in the main window's start-up, before the form shows:
        // by then the globals are built and the exit routine registered, so it frees them
        // on its way out.
        platform::InitWindowSystem(platform::DefaultBackendKind());
        platform::SetPaintQuietHandler(releaseQuietHosts);
        prepareDataFolder();
    };
    // The message dialogs' pool belongs to the program's objects: built with them, freed
    // with them (freeGlobals releases it at its row); the library's own resources go after
    // the elements that use them.
    services.initGlobals = [] {
        initGlobals();
        buildMessageDialogs();
    };
    services.freeGlobals = [] {
        freeGlobals();
        freeUiLibrary();
    };
    services.initModuleGlobals = initModuleGlobals;
    services.freeModuleGlobals = freeModuleGlobals;
    services.initUiLibrary = [] { initUiLibrary(); };
    services.loadMainWindow = [] { loadMainForm(&onMainWindowCreated, &handleMainFormEvent); };
    services.runMessageLoop = runMessageLoop;
}

}  // namespace sonivex

