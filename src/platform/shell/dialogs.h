// Common dialogs (open file, save file, colour, browse for folder): the requests, the
// provider that answers them, the answer a caller waits on, and zenity's side of it.
//
// A dialog is asynchronous at heart: the provider shows it and answers later, from any
// thread; the caller waits through a DialogWaiter. The window system's waiter (the
// Win32-named calls in platform/win/win.h) keeps the program's messages flowing over a
// disabled owner meanwhile, so painting, timers and hotkeys go on while a dialog is up. The
// desktop's provider runs zenity as a child process (startCapture, launch.h: it ends with
// the program, also one killed, and its warnings stay off the program's standard error);
// tests install providers of their own
// that answer at once or late. While the trace seam records, every request and its answer
// are recorded and zenity is never run (it answers "cancelled").
#pragma once

#include "platform/types.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One filter of a file dialog: a description and its patterns ("*.mp3;*.wav"), GBK.
// Every request names its owner window. ownerWindow is that window's top-level window on
// the desktop (an X window id, 0 for none), which the window system's waiter fills in: the
// dialog is attached to it, so that a window manager keeps it over an owner that stays on
// top.
struct FileFilter {
    std::string description;
    std::string patterns;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct OpenFileRequest {
    Hwnd owner;
    std::string title;
    std::vector<FileFilter> filters;
    std::string initialFolder;
    bool multiSelect = false;
    std::uint64_t ownerWindow = 0;
};

struct SaveFileRequest {
    Hwnd owner;
    std::string title;
    std::vector<FileFilter> filters;
    std::string initialFolder;
    std::string fileName;
    std::uint64_t ownerWindow = 0;
};

// The colour dialog's 16 custom colours.
using CustomColours = std::array<ColorRef, 16>;

struct ColourRequest {
    Hwnd owner;
    ColorRef initial;
    // The custom colours the dialog offers; none: the dialog's own. A provider that lets
    // the user edit them writes the edited list back here before it answers.
    std::shared_ptr<CustomColours> customColours = {};
    std::uint64_t ownerWindow = 0;
};

struct FolderRequest {
    Hwnd owner;
    std::string title;
    std::string initialFolder;
    std::uint64_t ownerWindow = 0;
};

// ---- The answer of one running dialog ------------------------------------------------------
// Shared by the caller, who waits, and the provider, who answers once from any thread at
// any time (later answers are ignored). When the caller stops waiting first (its owner
// window went away, the program is quitting) the dialog is abandoned: the provider's close
// routine runs and the caller takes "cancelled".
class DialogAnswerState {
public:
    bool answered() const;
    // Blocks the calling thread until the answer is there.
    void waitAnswered() const;
    // The waiter: called after the answer is stored, on the answering thread.
    void setWake(std::function<void()> wake);
    // The provider: how to close its dialog when the caller gives up (runs at once when
    // that already happened).
    void setClose(std::function<void()> close);
    // The caller gives up: nothing answered from now on reaches it.
    void abandon();
    // The child process that shows the dialog, whose windows the caller's window system
    // may keep over the owner; 0 when the provider shows it in this process or not at all.
    void setProcess(int pid);
    int process() const;

protected:
    // Runs store() under the lock unless an answer or the abandonment came first.
    void deliver(const std::function<void()>& store);
    mutable std::mutex mutex_;

private:
    mutable std::condition_variable changed_;
    bool answered_ = false;
    bool abandoned_ = false;
    int process_ = 0;
    std::function<void()> wake_;
    std::function<void()> close_;
};

// A handle on one dialog's answer; copies share it. T{} means cancelled.
template <class T>
class DialogReply {
public:
    DialogReply() : state_(std::make_shared<State>()) {}
    void answer(T value) const {
        state_->deliver([&] { state_->value = std::move(value); });
    }
    void cancel() const { answer(T{}); }
    void onAbandon(std::function<void()> close) const { state_->setClose(std::move(close)); }
    DialogAnswerState& state() const { return *state_; }
    std::shared_ptr<DialogAnswerState> sharedState() const { return state_; }
    // The caller's copy of the answer once it is there (T{} when abandoned or cancelled).
    T take() const {
        std::lock_guard lock(state_->mutex_);
        return state_->value;
    }

private:
    struct State : DialogAnswerState {
        using DialogAnswerState::deliver;
        using DialogAnswerState::mutex_;
        T value{};
    };
    std::shared_ptr<State> state_;
};

using PathsReply = DialogReply<std::vector<std::string>>;
using PathReply = DialogReply<std::optional<std::string>>;
using ColourReply = DialogReply<std::optional<ColorRef>>;

// Shows the dialogs. Paths are GBK; an empty list or nothing means cancelled. A provider
// that answers later overrides the show forms; one that answers at once may override the
// plain forms instead, which the show forms call by default (each answers "cancelled"
// unless overridden).
class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    virtual void showOpenFiles(const OpenFileRequest& request, const PathsReply& reply) { reply.answer(openFiles(request)); }
    virtual void showSaveFile(const SaveFileRequest& request, const PathReply& reply) { reply.answer(saveFile(request)); }
    virtual void showColour(const ColourRequest& request, const ColourReply& reply) { reply.answer(chooseColour(request)); }
    virtual void showFolder(const FolderRequest& request, const PathReply& reply) { reply.answer(browseFolder(request)); }

    virtual std::vector<std::string> openFiles(const OpenFileRequest&) { return {}; }
    virtual std::optional<std::string> saveFile(const SaveFileRequest&) { return std::nullopt; }
    virtual std::optional<ColorRef> chooseColour(const ColourRequest&) { return std::nullopt; }
    virtual std::optional<std::string> browseFolder(const FolderRequest&) { return std::nullopt; }
};

// Installs a provider (not owned); nullptr goes back to the zenity provider.
void setDialogProvider(DialogProvider* provider);
DialogProvider& dialogProvider();

// How a caller waits for a shown dialog. True when the answer came; false when the caller
// gave up first (the dialog is then abandoned and counts as cancelled).
class DialogWaiter {
public:
    virtual ~DialogWaiter() = default;
    virtual bool wait(Hwnd owner, DialogAnswerState& answer) = 0;
};

// Blocks the calling thread until the answer comes: for threads without windows.
DialogWaiter& blockingDialogWaiter();

// Abandons every dialog that a caller waits for now, from any thread: each provider's
// close routine runs (zenity's child is asked to end), and no answer reaches its caller,
// which goes on waiting. For the program's end: no dialog it started outlives it with a
// pick that would go nowhere.
void closeOpenDialogs();

// ---- The dialogs --------------------------------------------------------------------------
// Each records its request, shows the dialog through the provider, waits with `waiter` and
// records the answer.
//
// The open-file dialog gives GetOpenFileNameA's file buffer (explorer style) up to its
// terminating pair of zero bytes. One file: its full path. Several (multiSelect): the
// folder, then each name, every piece ended by one zero byte; the folder keeps a trailing
// "\" only when it is a root ("D:\"). Nothing when cancelled, or when the answer, with its
// two terminating zero bytes, does not fit bufferSize bytes.
std::optional<std::string> runOpenFileDialog(const OpenFileRequest& request, std::size_t bufferSize,
                                             DialogWaiter& waiter);
std::optional<std::string> runSaveFileDialog(const SaveFileRequest& request, DialogWaiter& waiter);
std::optional<ColorRef> runColourDialog(const ColourRequest& request, DialogWaiter& waiter);
std::optional<std::string> runFolderDialog(const FolderRequest& request, DialogWaiter& waiter);

// A dialog's filter text "description|patterns|description|patterns" as filters.
std::vector<FileFilter> parseFilterText(std::string_view gbkFilter);

// ---- zenity ---------------------------------------------------------------------------------
// The argument vectors (UTF-8) that show each dialog. Several chosen files come back one
// per line (kZenitySeparator).
inline constexpr std::string_view kZenitySeparator = "\n";
std::vector<std::string> zenityOpenFileArguments(const OpenFileRequest& request);
std::vector<std::string> zenitySaveFileArguments(const SaveFileRequest& request);
std::vector<std::string> zenityColourArguments(const ColourRequest& request);
std::vector<std::string> zenityFolderArguments(const FolderRequest& request);

// zenity's answer (UTF-8, one path per line) as GBK paths; a name with no GBK form cannot
// be handed to the program, so the whole answer then counts as cancelled.
std::vector<std::string> parseZenityPaths(std::string_view utf8);
// zenity's "rgb(r,g,b)", "rgba(r,g,b,a)" or "#rrggbb" answer as a colour.
std::optional<ColorRef> parseZenityColour(std::string_view text);

}  // namespace platform
