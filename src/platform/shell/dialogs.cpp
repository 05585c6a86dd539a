/*
 * Turns a dialog request into a running dialog and its answer back into values the program can
 * use. Each run function goes through runDialog, which records the request, lists the answer state
 * among the open dialogs, has the current provider show the dialog and then waits. The default
 * provider builds a zenity command line, starts it as a child process and parses its output on the
 * capture thread. That thread and the caller meet only in DialogAnswerState, whose mutex decides
 * whether the answer or the abandonment came first. Callbacks run outside that mutex, so they may
 * call back into the state.
 */
#include "platform/shell/dialogs.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"
#include "platform/shell/launch.h"
#include "platform/trace.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace platform {

namespace {

// Builds zenity's "description | pattern pattern" form, so "*.mp3;*.wav" becomes "*.mp3 *.wav".
// Swapping ';' after the conversion cannot hit part of a character, since the bytes of a
// multi-byte UTF-8 character are all 0x80 or above.
void addFilters(std::vector<std::string>& argv, const std::vector<FileFilter>& filters) {
    for (const FileFilter& f : filters) {
        std::string patterns = gbkToUtf8(f.patterns);
        for (char& c : patterns) {
            if (c == ';') c = ' ';
        }
        argv.push_back("--file-filter=" + gbkToUtf8(f.description) + " | " + patterns);
    }
}

// Where a file dialog starts: a folder ends in "/" so that zenity opens it rather than
// selecting it in its parent.
std::string startName(const std::string& gbkFolder, const std::string& gbkName) {
    // A folder that has no system path counts as none, which leaves the bare name; a name that has
    // none leaves the folder alone.
    std::string path = systemPath(gbkFolder).value_or("");
    if (!path.empty() && path.back() != '/') path += '/';
    return path + systemPath(gbkName).value_or("");
}

// The titles a dialog that the program gives none shows, as the system's own dialogs are
// titled; without one zenity shows its own name.
constexpr const char* kOpenTitle = "打开";
constexpr const char* kSaveTitle = "另存为";
constexpr const char* kColourTitle = "颜色";
constexpr const char* kFolderTitle = "浏览文件夹";

// Every dialog is modal and attached to its owner's window, so that a window manager keeps
// it above the program's windows, also above a board that stays on top. zenity's file and
// folder choosers ignore the attachment: the window system marks their windows as the
// owner's dialogs itself, found by the child's process id (DialogAnswerState::process).
std::vector<std::string> baseArguments(std::string_view kind, const std::string& gbkTitle, const char* gbkUntitled,
                                       std::uint64_t ownerWindow) {
    std::vector<std::string> argv{"zenity", std::string(kind), "--modal",
                                  "--title=" + gbkToUtf8(gbkTitle.empty() ? gbkUntitled : gbkTitle)};
    // Zero means no desktop window is known, and the dialog is then shown unattached.
    if (ownerWindow != 0) argv.push_back("--attach=" + std::to_string(ownerWindow));
    return argv;
}

// Runs zenity and answers with what it printed; a dialog that cannot start is cancelled.
// Abandoning the dialog ends the child, so that no dialog outlives its caller.
template <class T>
void showWithZenity(std::vector<std::string> argv, const DialogReply<T>& reply,
                    T (*parse)(int status, const std::string& output)) {
    if (trace::isRecording()) return reply.cancel();  // tests never open a real dialog
    // The callback runs on the capture thread once the child has ended. It holds its own copy of
    // the reply, so the answer state stays alive even when the caller has already returned.
    auto program = startCapture(std::move(argv), [reply, parse](int status, std::string output) {
        reply.answer(parse(status, output));
    });
    if (!program) return reply.cancel();
    reply.state().setProcess(program->pid());
    // Comes after the start because it needs the program. An abandonment that got in between is
    // not lost: setClose then runs the routine at once.
    reply.onAbandon([program] { program->stop(); });
}

// An exit status other than 0 gives an empty list, which means cancelled, whatever was printed.
std::vector<std::string> pathsAnswer(int status, const std::string& output) {
    return status == 0 ? parseZenityPaths(output) : std::vector<std::string>{};
}

// Shared by the save and folder dialogs, which expect a single path; of several lines the first
// one counts.
std::optional<std::string> pathAnswer(int status, const std::string& output) {
    std::vector<std::string> paths = pathsAnswer(status, output);
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

std::optional<ColorRef> colourAnswer(int status, const std::string& output) {
    return status == 0 ? parseZenityColour(output) : std::nullopt;
}

// Holds no state of its own, so one object can serve dialogs from several threads. It overrides
// the show forms because its answers arrive later.
class ZenityProvider final : public DialogProvider {
public:
    void showOpenFiles(const OpenFileRequest& r, const PathsReply& reply) override {
        showWithZenity(zenityOpenFileArguments(r), reply, pathsAnswer);
    }
    void showSaveFile(const SaveFileRequest& r, const PathReply& reply) override {
        showWithZenity(zenitySaveFileArguments(r), reply, pathAnswer);
    }
    void showColour(const ColourRequest& r, const ColourReply& reply) override {
        showWithZenity(zenityColourArguments(r), reply, colourAnswer);
    }
    void showFolder(const FolderRequest& r, const PathReply& reply) override {
        showWithZenity(zenityFolderArguments(r), reply, pathAnswer);
    }
};

ZenityProvider& zenity() {
    // Allocated once and never deleted, so it stays usable while static objects are being
    // destroyed.
    static ZenityProvider* provider = new ZenityProvider;
    return *provider;
}

// Null selects the zenity provider. The pointer is not owned, so an installed provider must
// outlive its use here.
std::atomic<DialogProvider*> installed{nullptr};

// The dialogs that callers wait for now, for closeOpenDialogs; shared, so that a dialog
// closed from another thread outlives a caller that returns meanwhile.
struct OpenDialogs {
    std::mutex mutex;
    std::vector<std::shared_ptr<DialogAnswerState>> waited;
};

OpenDialogs& openDialogs() {
    static OpenDialogs* dialogs = new OpenDialogs;  // closed from an exit that runs no destructors
    return *dialogs;
}

// One dialog listed among the open ones while its caller waits.
class OpenDialog {
public:
    explicit OpenDialog(std::shared_ptr<DialogAnswerState> answer) : answer_(std::move(answer)) {
        std::lock_guard lock(openDialogs().mutex);
        openDialogs().waited.push_back(answer_);
    }
    ~OpenDialog() {
        std::lock_guard lock(openDialogs().mutex);
        // Compares pointers, and each dialog has an answer state of its own, so other waiting
        // dialogs stay listed.
        std::erase(openDialogs().waited, answer_);
    }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

private:
    std::shared_ptr<DialogAnswerState> answer_;
};

// Returns true only after an answer. An abandonment does not wake it, so runDialog never reaches
// its give-up branch with this waiter.
class BlockingWaiter final : public DialogWaiter {
public:
    bool wait(Hwnd, DialogAnswerState& answer) override {
        answer.waitAnswered();
        return true;
    }
};

std::string joinLines(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) {
        if (!out.empty()) out += '\n';
        out += s;
    }
    return out;
}

// The folder piece of a multi-selection: a root keeps its separator ("D:\", "/").
std::string folderPiece(const std::string& path) {
    std::string folder = parentFolder(path);
    // A bare drive such as "D:" is not the root folder, so the text up to the file name is taken
    // instead, which brings the separator along.
    if (folder.empty() || folder.back() == ':') folder = path.substr(0, fileNameStart(path));
    return folder;
}

// GetOpenFileNameA's buffer for the chosen paths (see runOpenFileDialog).
std::optional<std::string> explorerBuffer(const std::vector<std::string>& paths, std::size_t bufferSize) {
    // One path is returned as it is. For D:\m\a.mp3 and D:\m\b.mp3 the buffer is "D:\m", a zero
    // byte, "a.mp3", a zero byte and "b.mp3": 4 + 1 + 5 + 1 + 5 = 16 bytes.
    if (paths.empty()) return std::nullopt;
    std::string buffer;
    if (paths.size() == 1) {
        buffer = paths.front();
    } else {
        const std::string folder = folderPiece(paths.front());
        buffer = folder;
        for (const std::string& p : paths) {
            if (folderPiece(p) != folder) return std::nullopt;  // explorer style holds one folder
            buffer.push_back('\0');
            buffer.append(p.substr(fileNameStart(p)));
        }
    }
    // The two terminating zero bytes are counted but not stored, so the 16 bytes above need a
    // bufferSize of at least 18. An answer that does not fit is dropped whole, never cut short.
    if (buffer.size() + 2 > bufferSize) return std::nullopt;
    return buffer;
}

// Records the request, shows the dialog, waits and records the answer.
template <class T, class Request, class Show>
T runDialog(std::string requestText, const Request& request, DialogWaiter& waiter, Show show,
            std::string (*answerText)(const T&)) {
    trace::record(trace::kDialogRequest, requestText);
    DialogReply<T> reply;
    // Listed before the dialog is shown, so closeOpenDialogs can reach it from the start; the
    // destructor takes it off the list on every way out. A provider may answer before its show
    // call returns, and the wait then finds the answer already there.
    const OpenDialog open(reply.sharedState());
    (dialogProvider().*show)(request, reply);
    T answer{};
    if (waiter.wait(request.owner, reply.state())) {
        answer = reply.take();
    } else {
        // Marks the state so that a late answer is ignored, and closes the dialog. The answer
        // stays T{}, which is recorded as a cancelled one.
        reply.state().abandon();
    }
    trace::record(trace::kDialogAnswer, answerText(answer));
    return answer;
}

std::string pathText(const std::optional<std::string>& path) { return path.value_or(""); }
std::string colourText(const std::optional<ColorRef>& colour) {
    return colour ? std::to_string(colour->value) : std::string();
}

}  // namespace

bool DialogAnswerState::answered() const {
    std::lock_guard lock(mutex_);
    return answered_;
}

void DialogAnswerState::waitAnswered() const {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping and after each wake-up, so an early answer is not
    // missed and a spurious wake-up does no harm.
    changed_.wait(lock, [this] { return answered_; });
}

// The routine is not called for an answer that is already stored, so a waiter has to check
// answered() after setting it.
void DialogAnswerState::setWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void DialogAnswerState::setClose(std::function<void()> close) {
    {
        std::lock_guard lock(mutex_);
        // The test and the store share one lock, so an abandonment either finds the routine here
        // or is seen by this call, which then runs it itself.
        if (!abandoned_) {
            close_ = std::move(close);
            return;
        }
    }
    if (close) close();
}

void DialogAnswerState::abandon() {
    std::function<void()> close;
    {
        std::lock_guard lock(mutex_);
        if (abandoned_) return;
        abandoned_ = true;
        // Taken out under the lock and run after it, so the routine runs at most once and may
        // itself use this state.
        close.swap(close_);
    }
    if (close) close();
}

void DialogAnswerState::setProcess(int pid) {
    std::lock_guard lock(mutex_);
    process_ = pid;
}

int DialogAnswerState::process() const {
    std::lock_guard lock(mutex_);
    return process_;
}

// The first answer wins, and none is stored after an abandonment. store() writes under the mutex
// that take() also locks, so the caller never reads a half-written value.
void DialogAnswerState::deliver(const std::function<void()>& store) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (answered_ || abandoned_) return;
        store();
        answered_ = true;
        // Copied under the lock because setWake may replace it meanwhile, and called after the
        // lock is released because the routine may ask answered(), which takes the same mutex.
        wake = wake_;
    }
    changed_.notify_all();
    if (wake) wake();
}

void setDialogProvider(DialogProvider* provider) { installed.store(provider); }

DialogProvider& dialogProvider() {
    // Loaded once, so the null test and the use see the same pointer even when another thread
    // installs a provider in between.
    DialogProvider* p = installed.load();
    return p != nullptr ? *p : zenity();
}

DialogWaiter& blockingDialogWaiter() {
    static BlockingWaiter* waiter = new BlockingWaiter;
    return *waiter;
}

void closeOpenDialogs() {
    std::vector<std::shared_ptr<DialogAnswerState>> waited;
    {
        std::lock_guard lock(openDialogs().mutex);
        // Works on a copy, so the close routines run without the list's lock and callers can still
        // add or remove their dialogs. The shared pointers keep each state alive until its turn.
        waited = openDialogs().waited;
    }
    for (const std::shared_ptr<DialogAnswerState>& answer : waited) answer->abandon();
}

std::optional<std::string> runOpenFileDialog(const OpenFileRequest& request, std::size_t bufferSize,
                                             DialogWaiter& waiter) {
    std::vector<std::string> paths =
        runDialog("open-file\t" + request.title, request, waiter, &DialogProvider::showOpenFiles,
                  +[](const std::vector<std::string>& p) { return joinLines(p); });
    // Holds even a provider that returns several paths to a single selection. The recorded answer
    // still lists them all, since runDialog wrote it before this.
    if (!request.multiSelect && paths.size() > 1) paths.resize(1);
    return explorerBuffer(paths, bufferSize);
}

std::optional<std::string> runSaveFileDialog(const SaveFileRequest& request, DialogWaiter& waiter) {
    return runDialog("save-file\t" + request.title, request, waiter, &DialogProvider::showSaveFile, pathText);
}

std::optional<ColorRef> runColourDialog(const ColourRequest& request, DialogWaiter& waiter) {
    return runDialog("colour\t" + std::to_string(request.initial.value), request, waiter,
                     &DialogProvider::showColour, colourText);
}

std::optional<std::string> runFolderDialog(const FolderRequest& request, DialogWaiter& waiter) {
    return runDialog("folder\t" + request.title, request, waiter, &DialogProvider::showFolder, pathText);
}

std::vector<std::string> zenityOpenFileArguments(const OpenFileRequest& r) {
    std::vector<std::string> argv = baseArguments("--file-selection", r.title, kOpenTitle, r.ownerWindow);
    if (r.multiSelect) {
        argv.push_back("--multiple");
        // Set explicitly because zenity otherwise joins the paths with '|', while parseZenityPaths
        // splits at kZenitySeparator.
        argv.push_back("--separator=" + std::string(kZenitySeparator));
    }
    if (!r.initialFolder.empty()) argv.push_back("--filename=" + startName(r.initialFolder, ""));
    addFilters(argv, r.filters);
    return argv;
}

std::vector<std::string> zenitySaveFileArguments(const SaveFileRequest& r) {
    std::vector<std::string> argv = baseArguments("--file-selection", r.title, kSaveTitle, r.ownerWindow);
    argv.push_back("--save");
    argv.push_back("--confirm-overwrite");
    // Either part is enough: a name alone is suggested without a folder, and a folder alone is
    // opened with no name filled in.
    if (!r.initialFolder.empty() || !r.fileName.empty()) argv.push_back("--filename=" + startName(r.initialFolder, r.fileName));
    addFilters(argv, r.filters);
    return argv;
}

// The request has no title, so the default one is used. Its custom colours are not passed on and
// stay as the caller set them.
std::vector<std::string> zenityColourArguments(const ColourRequest& r) {
    std::vector<std::string> argv = baseArguments("--color-selection", "", kColourTitle, r.ownerWindow);
    // An initial colour of red 255, green 128, blue 0 becomes "rgb(255,128,0)", a form that
    // parseZenityColour reads back.
    argv.push_back("--color=rgb(" + std::to_string(r.initial.r()) + "," + std::to_string(r.initial.g()) + "," +
                   std::to_string(r.initial.b()) + ")");
    return argv;
}

std::vector<std::string> zenityFolderArguments(const FolderRequest& r) {
    std::vector<std::string> argv = baseArguments("--file-selection", r.title, kFolderTitle, r.ownerWindow);
    argv.push_back("--directory");
    if (!r.initialFolder.empty()) argv.push_back("--filename=" + startName(r.initialFolder, ""));
    return argv;
}

std::vector<std::string> parseZenityPaths(std::string_view utf8) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t end = utf8.find(kZenitySeparator, pos);
        if (end == std::string_view::npos) end = utf8.size();
        // Skips empty pieces, such as the one between two separators; the line break that ends
        // zenity's output adds no path.
        if (end > pos) {
            const auto gbk = programPath(utf8.substr(pos, end - pos));
            if (!gbk) return {};
            out.push_back(*gbk);
        }
        pos = end + kZenitySeparator.size();
    }
    return out;
}

std::vector<FileFilter> parseFilterText(std::string_view gbkFilter) {
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    // The end position itself is still allowed, so a text that ends in '|' yields a last, empty
    // piece; the second test makes an empty text yield none.
    while (pos <= gbkFilter.size() && !gbkFilter.empty()) {
        std::size_t bar = gbkFilter.find('|', pos);
        if (bar == std::string_view::npos) bar = gbkFilter.size();
        pieces.emplace_back(gbkFilter.substr(pos, bar - pos));
        pos = bar + 1;
    }
    std::vector<FileFilter> out;
    // Takes the pieces in pairs. "Music|*.mp3|All" gives one filter, because the third piece has
    // no patterns after it; a pair with empty patterns is dropped too.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (!pieces[i + 1].empty()) out.push_back({pieces[i], pieces[i + 1]});
    }
    return out;
}

std::optional<ColorRef> parseZenityColour(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    unsigned r = 0, g = 0, b = 0;
    const std::string s(text);
    if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) return RGB(r, g, b);
    if (s.size() == 13 && s[0] == '#') {  // #rrrrggggbbbb
        // Keeps the high byte of each 16-bit channel: "#ffff80000000" reads as ffff, 8000 and
        // 0000, which gives 255, 128 and 0.
        if (std::sscanf(s.c_str(), "#%4x%4x%4x", &r, &g, &b) == 3) return RGB(r >> 8, g >> 8, b >> 8);
        return std::nullopt;
    }
    // The rgba form stops after blue, so the alpha value is ignored.
    if (std::sscanf(s.c_str(), "rgb(%u,%u,%u)", &r, &g, &b) == 3 || std::sscanf(s.c_str(), "rgba(%u,%u,%u", &r, &g, &b) == 3) {
        // Checked before the casts, which would otherwise wrap a value such as 256 to 0.
        if (r > 255 || g > 255 || b > 255) return std::nullopt;
        return RGB(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
    }
    return std::nullopt;
}

}  // namespace platform
