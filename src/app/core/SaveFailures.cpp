#include "app/core/SaveFailures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"

namespace sonivex {

namespace {

struct Failure {
    std::string path;
    std::string line;  // "path: reason", as the box shows it
    bool told = false;
    bool once = false;  // a copy, forgotten once told
    bool kept = false;  // no failure: another program's version kept beside the file
    bool read = false;  // no save: a read refused, told until a read succeeds
};

struct SaveFailures {
    std::mutex mutex;
    std::vector<Failure> failing;  // in the order they failed
    std::function<void()> notice;
    // The lines of the copies told (or to be told), which their box tells apart from the saves
    // that wait for the next change: a copy is forgotten once told, so the box cannot ask
    // for it any more.
    std::set<std::string> copyLines;
};

SaveFailures& saveFailures() {
    static SaveFailures state;
    return state;
}

// The system's own text; its language is the locale's, UTF-8 or plain ASCII.
std::string systemReason(int error) { return platform::utf8ToGbk(std::strerror(error != 0 ? error : EIO)); }

std::string reasonText(std::string_view gbkPath, int error) {
    if (platform::isForeignLink(gbkPath)) return "这是其他用户放在这里的链接,程序不会通过它写入";
    if (platform::isReadOnlyFile(gbkPath)) return "文件是只读的,程序不会替换它";
    return systemReason(error);
}

// Something at the name that is no file (a FIFO, a device, a folder), which no read opens.
bool holdsNoFile(std::string_view gbkPath) { return platform::pathExists(gbkPath) && !platform::isRegularFile(gbkPath); }

std::string readReasonText(std::string_view gbkPath, int error) {
    if (platform::isForeignLink(gbkPath)) return "这是其他用户放在这里的链接,程序不会通过它读取";
    if (holdsNoFile(gbkPath)) return "这不是普通文件(如管道或设备),程序不会读取它";
    return systemReason(error);
}

bool isFailureOf(const Failure& f, std::string_view gbkPath) { return !f.kept && !f.read && f.path == gbkPath; }

void callNotice(const std::function<void()>& notice) {
    if (notice) notice();
}

void noteFailure(std::string_view gbkPath, bool saved, int error, bool once) {
    if (gbkPath.empty()) return;
    SaveFailures& s = saveFailures();
    std::function<void()> notice;
    {
        std::lock_guard lock(s.mutex);
        auto it = std::find_if(s.failing.begin(), s.failing.end(), [&](const Failure& f) { return isFailureOf(f, gbkPath); });
        if (saved) {
            if (it != s.failing.end()) s.failing.erase(it);
            return;
        }
        const std::string line = platform::toSlashes(gbkPath) + ": " + reasonText(gbkPath, error);
        if (it == s.failing.end()) it = s.failing.insert(s.failing.end(), Failure{std::string(gbkPath), line, false, once});
        it->line = line;  // the latest reason, for the exit's box
        if (once) s.copyLines.insert(line);
        if (it->told) return;
        notice = s.notice;
    }
    callNotice(notice);
}

}  // namespace

std::optional<std::string> keepUnderFreeName(const std::string& gbkName, std::string_view bytes, unsigned mode) {
    // A name taken by anything, another user's link among them, is passed over; so many taken
    // names are no chance any more but someone's doing, and the copy fails then.
    constexpr int kMostNamesTried = 100;
    for (int n = 1; n <= kMostNamesTried; ++n) {
        const std::string kept = n == 1 ? gbkName : gbkName + "-" + std::to_string(n);
        // The same copy made before (a damaged list that no save replaced since) is not made
        // again at every start.
        if (platform::readOwnFile(kept) == bytes) return kept;
        if (platform::writeNewFile(kept, bytes, mode)) return kept;
        if (platform::lastFileError() != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> keepOutsideVersion(const std::string& gbkPath, std::string_view bytes, unsigned mode) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return keepUnderFreeName(gbkPath + std::string(kOutsideVersionMark) + stamp, bytes, mode);
}

void noteFileSave(std::string_view gbkPath, bool saved, int error) { noteFailure(gbkPath, saved, error, false); }

void noteFileRead(std::string_view gbkPath, bool read, int error) {
    if (gbkPath.empty()) return;
    // A refusal of what is no file may come with an error number of an earlier call: the
    // name itself says whether nothing is there. A FIFO put at a list file's name was read
    // as no file at all, and the board started empty without a word.
    read = read || (error == ENOENT && !holdsNoFile(gbkPath));
    SaveFailures& s = saveFailures();
    std::function<void()> notice;
    {
        std::lock_guard lock(s.mutex);
        const auto it = std::find_if(s.failing.begin(), s.failing.end(), [&](const Failure& f) { return f.read && f.path == gbkPath; });
        if (read) {
            if (it != s.failing.end()) s.failing.erase(it);
            return;
        }
        if (it != s.failing.end()) return;  // told, or to be told, already
        const std::string line = platform::toSlashes(gbkPath) + ": " + readReasonText(gbkPath, error);
        s.failing.push_back(Failure{std::string(gbkPath), line, false, false, false, true});
        notice = s.notice;
    }
    callNotice(notice);
}

std::vector<std::string> takeUntoldRefusedReads() {
    SaveFailures& s = saveFailures();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> lines;
    for (Failure& f : s.failing) {
        if (!f.read || f.told) continue;
        f.told = true;
        lines.push_back(f.line);
    }
    return lines;
}

std::string refusedReadMessage(const std::vector<std::string>& lines) {
    std::string text = "以下文件未能读取,程序没有载入它们,也不会替换它们:";
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

void noteCopyFailure(std::string_view gbkPath, int error) { noteFailure(gbkPath, false, error, true); }

void noteKeptOutsideVersion(std::string_view gbkPath, std::string_view keptPath) {
    SaveFailures& s = saveFailures();
    std::function<void()> notice;
    {
        std::lock_guard lock(s.mutex);
        const std::string line = platform::toSlashes(gbkPath) + " -> " + platform::toSlashes(keptPath);
        s.failing.push_back(Failure{std::string(gbkPath), line, false, true, true});
        notice = s.notice;
    }
    callNotice(notice);
}

bool fileSaveFailing(std::string_view gbkPath) {
    SaveFailures& s = saveFailures();
    std::lock_guard lock(s.mutex);
    return std::any_of(s.failing.begin(), s.failing.end(), [&](const Failure& f) { return isFailureOf(f, gbkPath); });
}

std::vector<std::string> takeUntoldKeptVersions() {
    SaveFailures& s = saveFailures();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> lines;
    for (const Failure& f : s.failing)
        if (f.kept) lines.push_back(f.line);
    std::erase_if(s.failing, [](const Failure& f) { return f.kept; });
    return lines;
}

std::string keptVersionMessage(const std::vector<std::string>& lines) {
    std::string text = "以下文件在程序运行时被其他程序改过,程序保存自己的更改前已把那份内容另存:";
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

std::vector<std::string> takeUntoldSaveFailures() {
    SaveFailures& s = saveFailures();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> lines;
    for (Failure& f : s.failing) {
        if (f.told || f.kept || f.read) continue;
        f.told = true;
        lines.push_back(f.line);
    }
    std::erase_if(s.failing, [](const Failure& f) { return f.once && f.told; });
    return lines;
}

bool hasUntoldSaveFailures() {
    SaveFailures& s = saveFailures();
    std::lock_guard lock(s.mutex);
    return std::any_of(s.failing.begin(), s.failing.end(), [](const Failure& f) { return !f.told || f.kept; });
}

std::vector<std::string> failingSaves(const std::vector<std::string>& gbkPaths) {
    SaveFailures& s = saveFailures();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> lines;
    for (const Failure& f : s.failing)
        if (!f.once && !f.kept && !f.read && std::find(gbkPaths.begin(), gbkPaths.end(), f.path) != gbkPaths.end()) lines.push_back(f.line);
    return lines;
}

// A copy the program makes once (the built-in sounds into the sound folder, a download into
// it) that failed is no change of the user's: nothing of it stays in the program, and no
// later save tries it again. Its lines have words of their own, after the saves' where a box
// tells both.
std::string saveFailureMessage(const std::vector<std::string>& lines, bool atExit) {
    std::vector<std::string> saves, copies;
    {
        SaveFailures& s = saveFailures();
        std::lock_guard lock(s.mutex);
        for (const std::string& line : lines) (s.copyLines.contains(line) ? copies : saves).push_back(line);
    }
    std::string text;
    if (!saves.empty() || copies.empty()) {
        text = "以下文件未能保存:";
        for (const std::string& line : saves) text += "\n" + line;
        text += atExit ? "\n程序退出后,这些更改将会丢失。" : "\n你的更改仍保留在程序中,下次更改或退出时会再次保存。";
    }
    if (!copies.empty()) {
        text += text.empty() ? "以下位置未能写入:" : "\n以下位置未能写入:";
        for (const std::string& line : copies) text += "\n" + line;
        text += "\n这不是你的更改:程序没有保留它,本次运行中也不会自己再试。";
    }
    return text;
}

void setSaveFailureNotice(std::function<void()> notice) {
    SaveFailures& s = saveFailures();
    std::lock_guard lock(s.mutex);
    s.notice = std::move(notice);
}

void forgetSaveFailuresForTesting() {
    SaveFailures& s = saveFailures();
    std::lock_guard lock(s.mutex);
    s.failing.clear();
    s.copyLines.clear();
}

}  // namespace sonivex
