#include "platform/kernel/folders.h"

#include "platform/kernel/files.h"
#include "platform/kernel/openfile.h"
#include "platform/kernel/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const std::string_view folder = withoutTrailingSeparators(gbkFolder);
    if (isForeignLink(folder)) return true;
    const auto path = systemPath(folder);
    struct stat st {};
    return path && !path->empty() && ::stat(path->c_str(), &st) == 0 && st.st_uid != ::geteuid();
}

std::optional<HeldFolder> HeldFolder::open(std::string_view gbkFolder) {
    const std::string_view folder = withoutTrailingSeparators(gbkFolder);
    const auto path = systemPath(folder);
    if (!path || path->empty()) {
        setLastFileError(EINVAL);
        return std::nullopt;
    }
    const int fd = ::open(path->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        setLastFileError(errno);
        return std::nullopt;
    }
    HeldFolder held(fd, withTrailingSeparator(folder));
    // Looked at once it is open: a link of another user's there now, or one that stood there
    // for the open and was taken away again, leaves at the name another folder than the one held.
    struct stat opened {}, named {};
    if (isForeignLink(folder) || ::fstat(fd, &opened) != 0 || ::stat(path->c_str(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        setLastFileError(EACCES);
        return std::nullopt;
    }
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    if (::fstatat(AT_FDCWD, byDescriptor.c_str(), &named, 0) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        held.path_ = byDescriptor + "/";
    return held;
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) ::close(fd_);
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
