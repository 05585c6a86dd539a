/*
 * Carries an update from its announcement to the hand-over to the helper. Opening the window
 * builds its elements and starts the transfer; the total-size and finished events are posted from
 * the facility's thread to the window procedure, so they are handled on the window's own thread. A
 * timer meanwhile polls the length done for the progress bar. The finished event leads to the
 * checks, the saving of the board, the helper's start and the program's end, while a failure stops
 * the timer and puts its reason in the status label. Addresses, sizes, elements and the task are
 * shared through the globals.
 */
#include "app/windows/UpdateWindow.h"

#include <algorithm>
#include <cmath>

#include "app/core/ProgramEntry.h"
#include "app/core/SelfUpdate.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/frame/FormWindow.h"
#include "app/frame/MainForm.h"
#include "app/settings/StartupConfig.h"
#include "app/windows/ExitSave.h"
#include "app/frame/WindowShadow.h"
#include "platform/kernel/filehandle.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/process.h"
#include "platform/shell/launch.h"
#include "platform/win/win.h"
#include "ui/window/HostAnimation.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr ColorRef kShadowColour{0x606060};
constexpr int kShadowSize = 6;
constexpr std::int32_t kWhite = 0xFFFFFF, kNotesColour = 0x606060, kNotesBorder = 0xC0C0C0;
constexpr int kBandHeight = 40;
constexpr int kFailureWidth = 220, kFailureHeight = 48;

// Empty while no update window exists. It is set once the window is created and emptied on
// WM_DESTROY, so it serves both as the guard against a second window and as the timer's owner.
Hwnd& formWindow() {
    static Hwnd window;
    return window;
}

// Empty means the default end, terminating the process. A routine set here may return, so the
// callers of endProgramNow go on after it in that case.
std::function<void()>& updateExit() {
    static std::function<void()> routine;
    return routine;
}

void endProgramNow() {
    if (updateExit()) {
        updateExit()();
        return;
    }
    terminateOwnProcess();
}

// Several paths come here, some one after the other, as when a failed update is followed by
// closing the window; killing a timer that is already gone does no harm.
void stopUpdateTimer() {
    if (formWindow()) KillTimer(formWindow(), kUpdateTimerId);
}

LRESULT formProc(Hwnd window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The event number and its value travel in wParam and lParam, as forwardDownloadEvent packed
    // them; the other three arguments are not used by the handler.
    if (message == kUpdateEventMessage) {
        return onUpdateDownloadEvent(static_cast<int>(wParam), 0, static_cast<std::int64_t>(lParam), 0, 0);
    }
    // The handle is compared because messages also arrive while CreateWindowEx is still running,
    // before formWindow() is set. Emptying it lets openUpdateWindow make a new window later.
    if (message == WM_DESTROY && window == formWindow()) formWindow() = Hwnd();
    return DefWindowProc(window, message, wParam, lParam);
}

// The static registers the callback once, however often the window is opened. The 1 is its
// argument count: the window handle alone.
std::intptr_t closeRoutine() {
    static const std::intptr_t routine = RegisterCallable(
        [](const std::intptr_t* a, int) -> std::intptr_t { return onUpdateWindowClose(Hwnd(a[0])); }, 1);
    return routine;
}

// Registered for five arguments, of which only the first two, the window and the element index,
// are read.
std::intptr_t manualRoutine() {
    static const std::intptr_t routine = RegisterCallable(
        [](const std::intptr_t* a, int) -> std::intptr_t {
            onManualDownloadClick(Hwnd(a[0]), static_cast<int>(a[1]));
            return 0;
        },
        5);
    return routine;
}

void bindUpdateFrame(Hwnd window) {
    HostCreateArgs args;
    args.backgroundColor = static_cast<std::int32_t>(appLook().skinColour.value);
    args.opacity = 255;
    args.layered = 0;
    args.dragMove = 1;
    args.showTitle = 0;
    args.captionButtons = CAPTION_BUTTON_CLOSE;
    args.showEffect = SHOW_FADE;
    globals().updateFrame.attach(window, args);
    setWindowShadow(window, kShadowColour, kShadowSize);
}

void createLabel(LabelElement& label, Hwnd window, int left, int top, int width, const std::string& text) {
    LabelCreateArgs args;
    args.left = left, args.top = top, args.width = width;
    args.caption = text;
    // A reason for a failed update may take a second line.
    args.multiLine = 1;
    label.create(window, args);
}

void createUpdateElements(Hwnd window) {
    AppGlobals& g = globals();
    const int w = g.updateFrame.width();
    const int h = g.updateFrame.height();
    const auto skin = static_cast<std::int32_t>(appLook().skinColour.value);

    PictureCreateArgs body;
    body.left = 0, body.top = kBandHeight, body.width = w, body.height = h - kBandHeight;
    body.backColor = kWhite, body.backAlpha = 255;
    g.updatePicture.create(window, body);

    TextBoxCreateArgs notes;
    // In the 360-high form the notes take 360 - 160 = 200, from 50 to 250, which leaves a gap of
    // 20 above the progress bar at 270.
    notes.left = 20, notes.top = 50, notes.width = w - 40, notes.height = h - 160;
    notes.text = g.values.newVersionNotes;
    notes.borderColour = kNotesBorder;
    notes.multiLine = 1;
    g.updateTextBox.create(window, notes);

    ProgressBarCreateArgs bar;
    bar.host = window;
    bar.left = 20, bar.top = 270, bar.width = w - 40, bar.height = 13;
    bar.minimum = 0, bar.maximum = 100;
    bar.backColor = ColorRef{0xFFFFFF}, bar.backAlpha = 255;
    bar.barColor = ColorRef{static_cast<std::uint32_t>(skin)}, bar.barAlpha = 255;
    g.updateProgressBar.create(bar);

    createLabel(g.updateTitle(), window, 15, 5, 122, "软件新版发布");
    createLabel(g.updateStatus(), window, 15, 300, 200, "软件正在更新中,请稍等....");

    TextButtonArgs manual;
    // The button shares the status label's top, so the label has to be created before it.
    manual.left = 240, manual.top = g.updateStatus().top(), manual.width = 135, manual.height = 30;
    manual.caption = "更新失败？手动下载";
    manual.style = makeSkinButtonStyle();
    g.manualDownloadButton.createTextButton(window, manual);

    const std::string& face = appLook().uiFontName;
    g.updateTitle().setFont({.face = face, .colour = kWhite, .size = 14});
    g.manualDownloadButton.setFont({.face = face, .colour = kWhite, .size = 14});
    g.updateStatus().setFont({.face = face, .colour = kNotesColour, .size = 14});
    g.updateTextBox.setFont({.face = face, .colour = kNotesColour, .size = 14});
}

// The facility's events come on its own thread: they go to the window as messages.
int forwardDownloadEvent(Hwnd window, int event, std::int64_t value) {
    // Only these two events cross over to the window. Progress events are dropped here, since
    // onUpdateTimer reads the done length from the task itself.
    if (event == net::kTransferEventTotalSize || event == net::kTransferEventFinished)
        PostMessage(window, kUpdateEventMessage, static_cast<WPARAM>(event), static_cast<LPARAM>(value));
    return 0;
}

void showUpdateFailure(const std::string& why) {
    // Once the update has failed the bar has nothing left to follow, so it stays at its last
    // position.
    stopUpdateTimer();
    AppGlobals& g = globals();
    if (g.updateStatus().isCreated()) {
        // Beside the manual download button, which stays the way out, on up to two lines.
        g.updateStatus().width(kFailureWidth);
        g.updateStatus().height(kFailureHeight);
        g.updateStatus().caption(why);
    }
}

void startUpdateDownload(Hwnd window) {
    AppGlobals& g = globals();
    // A refused address ends the attempt before any transfer starts; the window stays open with
    // the reason.
    if (const std::string refused = addressRefusal(g.values.newVersionUrl); !refused.empty()) {
        showUpdateFailure(refused);
        return;
    }
    if (g.updateTask && !g.updateTask->finished()) return;  // one task at a time
    // Zero means that the size is not known yet, which holds the bar at 0 until the total-size
    // event arrives.
    g.values.updateTotalSize = 0;
    setUpdateTransferOptions(g.transferOptions, g.values.newVersionUrl, runDirectory(),
                             [window](int event, std::intptr_t, std::int64_t value, std::intptr_t, std::intptr_t) {
                                 return forwardDownloadEvent(window, event, value);
                             });
    g.updateTask = net::DownloadTask::start(g.transferOptions);
}

std::string downloadedPath() { return runDirectory() + "\\" + std::string(kUpdateTempName); }

// The whole file, for the check that it is a whole program: no more than the download
// may hold.
std::string fileBytes(const std::string& path) {
    // A missing or unreadable file gives an empty string, as does one whose size cannot be told;
    // downloadRefusal then gets these empty bytes to judge.
    auto file = File::open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!file) return {};
    const std::int64_t size = std::clamp<std::int64_t>(file->size().value_or(0), 0, kUpdateMaxBytes);
    return file->read(static_cast<std::size_t>(size)).value_or("");
}

// The file arrived and passed every check: the board saved, the batch written, the
// helper started; false (and the reason shown) when the hand-over cannot be made.
bool handOverToHelper() {
    // Saved before the helper starts, because after a successful hand-over the program ends with
    // no further saving.
    saveBeforeExit();
    const std::string batchPath = runDirectory() + "\\" + std::string(kUpdateBatchName);
    const std::string program = executablePath();
    const char* failure = nullptr;
    // The conditions run in order: the batch is written only when the program's own path is known,
    // and the helper starts only when the batch is in place. It receives the batch path and this
    // process's id.
    if (program.empty() || !writeWholeFile(batchPath, updateBatchText(executableFileName(program))))
        failure = "更新失败:无法写入升级文件";
    else if (!startProgram(program, helperArguments({batchPath, currentProcessId()})))
        failure = "更新失败:无法启动升级程序";
    if (failure == nullptr) return true;
    resumeAfterExitSave();  // the board goes on
    showUpdateFailure(failure);
    return false;
}

void finishUpdate() {
    AppGlobals& g = globals();
    // Without a task a default result goes through the same check as a real one.
    const net::TransferResult result = g.updateTask ? g.updateTask->result() : net::TransferResult{};
    const std::string refused = downloadRefusal(result, fileBytes(downloadedPath()));
    if (!refused.empty()) {
        deleteFile(downloadedPath());  // nothing of a refused file is kept or run
        showUpdateFailure(refused);
        return;
    }
    g.updateProgressBar.setPosition(100);
    // On failure handOverToHelper has already shown the reason and stopped the timer, and the
    // program keeps running.
    if (!handOverToHelper()) return;
    stopUpdateTimer();
    endProgramNow();
}

}  // namespace

void announceNewVersion(const std::string& url, const std::string& notes) {
    if (!appSettings().readFlag(settings::kUpdateNotice, FlagWords::ZhenJia)) return;
    AppGlobals& g = globals();
    // Both values are stored before the window opens, because building it reads the notes for the
    // text box and the address for the download.
    g.values.newVersionUrl = url;
    g.values.newVersionNotes = notes;
    openUpdateWindow();
}

void openUpdateWindow() {
    if (formWindow() || !registerProgramClass(kUpdateFormClass, WndProcFromFunction(&formProc))) return;
    const Rect r = kUpdateFormRect;
    const Hwnd window = CreateWindowEx(WS_EX_APPWINDOW, kUpdateFormClass, "", WS_POPUP | WS_SYSMENU, r.left, r.top,
                                       r.width(), r.height(), mainForm(), 0, GetModuleHandle(nullptr), 0);
    if (!window) return;
    // The handle and the timer must be in place before onUpdateWindowCreated runs: it starts the
    // download, and an address refused there stops the timer through formWindow().
    formWindow() = window;
    static const TIMERPROC tick = MakeTimerProc([](Hwnd, UINT, std::intptr_t, DWORD) { onUpdateTimer(); });
    SetTimer(window, kUpdateTimerId, kUpdateTimerPeriodMs, tick);
    onUpdateWindowCreated(window);
    // The first show gives the bound form the size report it paints its first picture on.
    showMainForm(window);
}

void onUpdateWindowCreated(Hwnd window) {
    SetWindowText(window, startupConfig().productName + "升级中..");
    bindUpdateFrame(window);
    createUpdateElements(window);
    AppGlobals& g = globals();
    // The handlers are attached after the elements exist and before the download starts.
    g.updateFrame.setClosingHandler(closeRoutine());
    g.manualDownloadButton.setLeftButtonDownHandler(manualRoutine());
    startUpdateDownload(window);
}

void onUpdateTimer() {
    AppGlobals& g = globals();
    // Without a task, as after a refused address, the done length counts as 0.
    const std::int64_t done = g.updateTask ? g.updateTask->doneLength() : 0;
    g.updateProgressBar.setPosition(updateProgressPosition(done, g.values.updateTotalSize));
}

int onUpdateDownloadEvent(int event, std::intptr_t, std::int64_t value, std::intptr_t, std::intptr_t) {
    if (event == net::kTransferEventTotalSize) {
        globals().values.updateTotalSize = value;
    } else if (event == net::kTransferEventFinished) {
        finishUpdate();
    }
    return 0;
}

int onUpdateWindowClose(Hwnd) {
    // The timer stops first, then the board is saved, and the end comes last because nothing can
    // follow it by default. The 1 is returned only when a routine set for the exit comes back.
    stopUpdateTimer();
    saveBeforeExit();
    endProgramNow();
    return 1;
}

void onManualDownloadClick(Hwnd, int elementIndex) {
    AppGlobals& g = globals();
    // Presses reported for another element are ignored, so only this button can end the program.
    if (elementIndex != g.manualDownloadButton.getIndex()) return;
    openAddress(trimmedAddress(g.values.newVersionUrl));
    stopUpdateTimer();
    saveBeforeExit();
    endProgramNow();
}

// The stored handle is checked with the system too, so a window that is gone is reported as none.
Hwnd updateWindow() { return IsWindow(formWindow()) ? formWindow() : Hwnd(); }

// A total of zero or less gives 0 and avoids the division. 1 of 8 is 12.5 and rounds to 13; 150 of
// 100 is 150 and is cut to 100. The limits apply before the cast, so the result fits an int.
int updateProgressPosition(std::int64_t done, std::int64_t total) {
    if (total <= 0) return 0;
    const double percent = std::round(static_cast<double>(done) / static_cast<double>(total) * 100.0);
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

void setUpdateExitForTesting(std::function<void()> exit) { updateExit() = std::move(exit); }

}  // namespace sonivex
