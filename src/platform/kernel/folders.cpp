#include "platform/kernel/folders.h"

#include "platform/kernel/files.h"
#include "platform/kernel/openfile.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/reach.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}

std::string& runDirectoryOverride() {
    static std::string folder;
    return folder;
}

std::string envOr(const char* name, std::string fallback) {
    const char* v = std::getenv(name);
    return (v != nullptr && *v != '\0') ? std::string(v) : fallback;
}

std::string utf8Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The value of XDG_DESKTOP_DIR in a user-dirs.dirs file: "$HOME/..." or an absolute path.
std::string desktopFromUserDirs(const std::string& home) {
    const std::string configHome = envOr("XDG_CONFIG_HOME", home + "/.config");
    const auto bytes = readWholeFile(programPath(configHome + "/user-dirs.dirs").value_or(""));
    if (!bytes) return {};
    std::size_t pos = 0;
    while (pos < bytes->size()) {
        std::size_t end = bytes->find('\n', pos);
        if (end == std::string::npos) end = bytes->size();
        std::string line = bytes->substr(pos, end - pos);
        pos = end + 1;
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}

// How many missing levels a data folder's path may have: more is no path a user gave.
constexpr int kMostMadeLevels = 64;

// The folder at the system path, each missing level made inside the folder above it as that
// one was reached (mkdirat), never by the path again; links followed as reach.h follows them.
// An invalid descriptor, with errno set, where it cannot be made or reached.
UniqueFd madeFolder(const std::string& path, int depth) {
    UniqueFd folder = reachFolder(path);
    if (folder || errno != ENOENT || depth > kMostMadeLevels) return folder;
    std::optional<Place> place = reachName(path);
    if (!place && errno == ENOENT) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0 || !madeFolder(path.substr(0, slash), depth + 1)) return {};
        place = reachName(path);
    }
    if (!place) return {};
    if (::mkdirat(place->folder.get(), place->name.c_str(), 0777) != 0 && errno != EEXIST) return {};
    // Whatever stands at the name now (made here, or put there meanwhile) is reached from the
    // folder it was made in, as any walk reaches it.
    return reachFolder("/proc/self/fd/" + std::to_string(place->folder.get()) + "/" + place->name);
}

// Whether a walk of the path was refused for a link another user owns: one at the name or at
// a folder's name on the way, or on the way of one of this user's links there. A walk refused
// for a folder this user may not search is not such a refusal.
bool anotherUsersLinkOnTheWay(const std::string& path, int depth = 0) {
    constexpr int kMostLinkHops = 40;
    const uid_t self = ::geteuid();
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        const auto place = reachName(prefix, LastLink::Keep);
        if (!place) return false;
        struct stat st {};
        if (::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            if (st.st_uid != self && st.st_uid != 0) return true;
            // The user's own link: where its text leads is walked the same way.
            std::string text(4096, '\0');
            const ssize_t length = ::readlinkat(place->folder.get(), place->name.c_str(), text.data(), text.size());
            if (length <= 0 || static_cast<std::size_t>(length) >= text.size() || depth >= kMostLinkHops) return false;
            text.resize(static_cast<std::size_t>(length));
            const std::size_t parent = prefix.rfind('/');
            const std::string above = parent == std::string::npos ? "." : prefix.substr(0, parent);
            const std::string target = text.front() == '/' ? text : above + "/" + text;
            if (anotherUsersLinkOnTheWay(target, depth + 1)) return true;
        }
        if (slash == std::string::npos) return false;
    }
}

}  // namespace

std::string executablePathUtf8() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

std::string executablePath() { return programPath(executablePathUtf8()).value_or(""); }

std::string runDirectory() {
    {
        std::lock_guard lock(overrideMutex());
        if (!runDirectoryOverride().empty()) return runDirectoryOverride();
    }
    return programPath(utf8Folder(executablePathUtf8())).value_or(".");
}

void setRunDirectoryForTesting(std::string_view gbkFolder) { setRunDirectory(gbkFolder); }

void setRunDirectory(std::string_view gbkFolder) {
    std::lock_guard lock(overrideMutex());
    runDirectoryOverride() = std::string(gbkFolder);
}

std::string userDataFolder(std::string_view utf8Name) {
    std::string base = envOr("XDG_DATA_HOME", "");
    if (base.empty() || base.front() != '/') base = homeFolderUtf8() + "/.local/share";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return programPath(base + "/" + std::string(utf8Name)).value_or("");
}

bool isForeignFolder(std::string_view gbkFolder) {
    const auto path = systemPath(withoutTrailingSeparators(gbkFolder));
    if (!path || path->empty()) return false;
    const UniqueFd folder = reachFolder(*path);
    if (folder) return !ownedBySelf(folder.get());
    // Another user's link at the name or on the way (or a folder on the way this user may not
    // even search): nothing to write into.
    if (errno == EACCES) return true;
    if (errno != ENOTDIR) return false;
    // Something else than a folder stands at the name: another user's file is theirs too.
    const auto place = reachName(*path);
    struct stat st {};
    return place && ::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_uid != ::geteuid();
}

DataFolderHold holdDataFolder(std::string_view gbkFolder) {
    const std::string_view named = withoutTrailingSeparators(gbkFolder);
    const auto path = systemPath(named);
    if (!path || path->empty()) {
        setLastFileError(EINVAL);
        return DataFolderHold::Failed;
    }
    UniqueFd folder = madeFolder(*path, 0);
    if (!folder) {
        const int error = errno;
        const bool foreignLink = error == EACCES && anotherUsersLinkOnTheWay(*path);
        setLastFileError(error);
        return foreignLink ? DataFolderHold::AnotherUsersLink : DataFolderHold::Failed;
    }
    if (!ownedBySelf(folder.get())) {
        setLastFileError(EACCES);
        return DataFolderHold::AnotherUsersFolder;
    }
    // The current directory is entered through the folder held, never by its name again.
    const UniqueFd entered(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!entered || ::fchdir(entered.get()) != 0) {
        setLastFileError(errno);
        return DataFolderHold::Failed;
    }
    holdRoot(*path, std::move(folder));
    setRunDirectory(named);
    return DataFolderHold::Held;
}

std::optional<HeldFolder> HeldFolder::open(std::string_view gbkFolder) {
    const auto path = systemPath(withoutTrailingSeparators(gbkFolder));
    if (!path || path->empty()) {
        setLastFileError(EINVAL);
        return std::nullopt;
    }
    UniqueFd folder = reachFolder(*path);
    if (!folder) {
        setLastFileError(errno);
        return std::nullopt;
    }
    std::string byDescriptor = "/proc/self/fd/" + std::to_string(folder.get()) + "/";
    return HeldFolder(std::move(folder), std::move(byDescriptor));
}

std::string tempFolder() {
    std::string dir = envOr("TMPDIR", "/tmp");
    if (dir.back() != '/') dir += '/';
    return programPath(dir).value_or("/tmp/");
}

std::string homeFolderUtf8() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return "/tmp";
}

std::string desktopFolder() {
    const std::string home = homeFolderUtf8();
    std::string desktop = desktopFromUserDirs(home);
    if (desktop.empty()) desktop = home + "/Desktop";
    while (desktop.size() > 1 && desktop.back() == '/') desktop.pop_back();
    return programPath(desktop).value_or("");
}

std::string currentDirectory() {
    std::vector<char> buf(4096);
    if (::getcwd(buf.data(), buf.size()) == nullptr) return {};
    return programPath(buf.data()).value_or("");
}

bool setCurrentDirectory(std::string_view gbkPath) {
    const auto path = systemPath(gbkPath);
    return path && !path->empty() && ::chdir(path->c_str()) == 0;
}

}  // namespace platform
