/*
 * Turns a path into an open folder and the last name in it by stepping through the path one name
 * at a time. The start is picked first (a held root, a numbered descriptor, the file system's root
 * or the current folder), then the remaining text becomes a queue of names. The walk takes names
 * off the front of that queue, and a followed link puts its own names back there. The held roots
 * are shared state under one mutex, taken while the list is read or changed and not during the
 * steps between folders.
 */
#include "platform/kernel/reach.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// How many links a walk follows at most, the kernel's own limit for a path.
constexpr int kMostLinkHops = 40;

struct HeldRoot {
    std::string path;  // without trailing separators
    UniqueFd folder;
};

std::mutex& rootsMutex() {
    static std::mutex m;
    return m;
}

// Every caller takes rootsMutex() first and keeps it for as long as it uses an element.
std::vector<HeldRoot>& roots() {
    static std::vector<HeldRoot> held;
    return held;
}

// A lone "/" stays as it is, so a text that was not empty never becomes empty here.
std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// Empty parts and "." name no step and are dropped: "a//./b/" gives a, b. ".." is kept, because
// what it leads to is known only once the links before it have been followed.
void appendParts(std::string_view path, std::deque<std::string>& parts, bool atFront) {
    std::vector<std::string> found;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(pos, slash - pos);
        if (!part.empty() && part != ".") found.emplace_back(part);
        pos = slash + 1;
    }
    // The parts go in as one block, so they keep their order: with b still waiting, a link to
    // "c/d" leaves c, d, b.
    if (atFront) {
        parts.insert(parts.begin(), found.begin(), found.end());
    } else {
        parts.insert(parts.end(), found.begin(), found.end());
    }
}

UniqueFd openFolderPath(int at, const char* name) {
    return UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// A walk closes each folder as it moves on, so it works on a copy and the held root's or caller's
// own descriptor stays open.
UniqueFd duplicate(int fd) { return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

// Where a walk of an absolute path starts: a held root the path lies in, "/proc/self/fd/N",
// or the file system's root; `rest` gets what lies below it.
UniqueFd startOf(std::string_view path, std::string_view& rest) {
    constexpr std::string_view kByDescriptor = "/proc/self/fd/";
    if (path.starts_with(kByDescriptor)) {
        std::string_view digits = path.substr(kByDescriptor.size());
        const std::size_t end = digits.find('/');
        digits = digits.substr(0, end);
        int fd = 0;
        // At most eight digits, which an int holds without overflow. Any other text after the
        // prefix is walked as an ordinary path.
        bool number = !digits.empty() && digits.size() < 9;
        for (char c : digits) {
            number = number && c >= '0' && c <= '9';
            if (number) fd = fd * 10 + (c - '0');
        }
        if (number) {
            rest = end == std::string_view::npos ? std::string_view() : path.substr(kByDescriptor.size() + end);
            return duplicate(fd);
        }
    }
    {
        // Held until the duplicate is made, so that another thread cannot replace or drop the root
        // in between.
        std::lock_guard lock(rootsMutex());
        const HeldRoot* best = nullptr;
        for (const HeldRoot& root : roots()) {
            // The character after the root's name must end a part: "/data" covers "/data/x" but
            // not "/database".
            const bool within = path.starts_with(root.path) &&
                                (path.size() == root.path.size() || path[root.path.size()] == '/' || root.path == "/");
            // The longest match wins, so with "/data" and "/data/sub" both held, "/data/sub/x"
            // starts at the second.
            if (within && (best == nullptr || root.path.size() > best->path.size())) best = &root;
        }
        if (best != nullptr) {
            rest = path.substr(best->path.size());
            return duplicate(best->folder.get());
        }
    }
    rest = path;
    return openFolderPath(AT_FDCWD, "/");
}

// Reads the text of the link open at `link` (O_PATH|O_NOFOLLOW); nothing, with errno set.
std::optional<std::string> linkText(int link, std::int64_t size) {
    // Some links, such as those in /proc, report size 0, hence the 4096. The extra byte shows
    // truncation: readlinkat fills the buffer without an error when the text is longer, so a full
    // buffer may be a cut one.
    std::string text(static_cast<std::size_t>(size > 0 ? size : 4096) + 1, '\0');
    const ssize_t length = ::readlinkat(link, "", text.data(), text.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) >= text.size()) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Walks `parts` from `folder`. With `wantFolder` every part is a folder to enter and the result
// is the folder reached (name empty); otherwise the last part is the name returned.
std::optional<Place> walk(UniqueFd folder, std::deque<std::string> parts, LastLink last, bool wantFolder) {
    if (!folder) return std::nullopt;
    const uid_t self = ::geteuid();
    int hops = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        // Worked out anew for each part: when the last name is a link, the last part of its text
        // becomes the last name.
        const bool isLast = parts.empty() && !wantFolder;
        if (part == "..") {
            if (isLast) {
                errno = EINVAL;
                return std::nullopt;
            }
            folder = openFolderPath(folder.get(), "..");
            if (!folder) return std::nullopt;
            continue;
        }
        // With O_PATH and O_NOFOLLOW a link is opened itself instead of its target, so the checks
        // below and the reading of its text concern the same object.
        UniqueFd entry(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry) {
            // Only the last name may be missing. After a dangling link this gives the folder and
            // name the link points to, not those of the link.
            if (errno == ENOENT && isLast) return Place{std::move(folder), part};
            return std::nullopt;
        }
        struct stat st {};
        if (::fstat(entry.get(), &st) != 0) {
            // A last name the file system still lists but no longer finds (a FUSE mount that
            // lost what a renamed folder held) is a missing one.
            if (errno == ENOENT && isLast) return Place{std::move(folder), part};
            return std::nullopt;
        }
        if (S_ISLNK(st.st_mode) && !(isLast && last == LastLink::Keep)) {
            // Another user's link stands where this user's name did: it could lead anywhere.
            if (st.st_uid != self && st.st_uid != 0) {
                errno = EACCES;
                return std::nullopt;
            }
            // Counted over the whole walk, so links that lead to each other end here: the 41st
            // link gives ELOOP.
            if (++hops > kMostLinkHops) {
                errno = ELOOP;
                return std::nullopt;
            }
            const auto text = linkText(entry.get(), st.st_size);
            if (!text) return std::nullopt;
            if (text->empty()) {
                errno = ENOENT;
                return std::nullopt;
            }
            if (text->front() == '/') {
                std::string_view rest;
                // `rest` is a view into `text`, so its parts are copied into the queue before
                // `text` goes out of scope.
                folder = startOf(withoutTrailingSlashes(*text), rest);
                if (!folder) return std::nullopt;
                appendParts(rest, parts, true);
            } else {
                // A relative link is read from the folder it stands in, which `folder` still is,
                // since the link's own descriptor never replaced it.
                appendParts(*text, parts, true);
            }
            // A link to "." or "/" at the last name leaves nothing to name.
            if (parts.empty() && !wantFolder) {
                errno = EISDIR;
                return std::nullopt;
            }
            continue;
        }
        if (isLast) return Place{std::move(folder), part};
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        // The descriptor just checked becomes the next folder, with no second look at the name.
        folder = std::move(entry);
    }
    // Reached without a name when the path has no parts at all, such as "/" or ".".
    if (!wantFolder) {
        errno = EISDIR;
        return std::nullopt;
    }
    return Place{std::move(folder), std::string()};
}

std::optional<Place> walkPath(std::string_view utf8Path, LastLink last, bool wantFolder) {
    if (utf8Path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    std::string_view rest = withoutTrailingSlashes(utf8Path);
    // `startOf` takes its path by value, so `rest` can be both its input and its output.
    UniqueFd start = rest.front() == '/' ? startOf(rest, rest) : openFolderPath(AT_FDCWD, ".");
    std::deque<std::string> parts;
    appendParts(rest, parts, false);
    return walk(std::move(start), std::move(parts), last, wantFolder);
}

}  // namespace

std::optional<Place> reachName(std::string_view utf8Path, LastLink last) { return walkPath(utf8Path, last, false); }

UniqueFd reachFolder(std::string_view utf8Path) {
    auto place = walkPath(utf8Path, LastLink::Follow, true);
    return place ? std::move(place->folder) : UniqueFd();
}

// A leading "/" in `relative` counts as an empty part and is dropped, so the walk still begins at
// `from`. An empty text fails with EISDIR, as there is no name to give.
std::optional<Place> reachNameFrom(int from, std::string_view relative, LastLink last) {
    std::deque<std::string> parts;
    appendParts(relative, parts, false);
    return walk(duplicate(from), std::move(parts), last, false);
}

bool ownedBySelf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
}

void holdRoot(std::string_view utf8Folder, UniqueFd folder) {
    std::string path(withoutTrailingSlashes(utf8Folder));
    std::lock_guard lock(rootsMutex());
    // A replaced root affects later walks only; those already under way have their own duplicate.
    for (HeldRoot& root : roots()) {
        if (root.path == path) {
            root.folder = std::move(folder);
            return;
        }
    }
    roots().push_back({std::move(path), std::move(folder)});
}

void releaseRootsForTesting() {
    std::lock_guard lock(rootsMutex());
    roots().clear();
}

}  // namespace platform
