// Another user who can write a folder on the way to the user's files (a data folder others
// can write without the sticky bit) swaps a name there, in a loop, between a file or folder
// of theirs and their link to the user's private file or folder, while a road of the file
// functions runs thousands of times. A look at the name before its use cannot keep the rule
// then; only a name reached from a held folder can: nothing in the private folder is ever
// read, written, made or removed, whichever side of the swap each try meets.
#include "platform/kernel/filehandle.h"
#include "platform/kernel/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/temp_folder.h"
#include "platform/kernel/uniquefd.h"

namespace platform {
namespace {

constexpr uid_t kOtherUser = 65534;
constexpr int kTries = 20000;
constexpr std::size_t kShownEvents = 12;
constexpr const char* kSecret = "the user's private bytes";
// A leftover of the program's temporary form for "x", which a clean-up through the link
// would take.
constexpr const char* kPrivateTemporary = ".x.sxtmp-Ab12Cd";

void put(const std::string& path, const std::string& bytes, mode_t mode, uid_t owner) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// Swaps two names of a folder (renameat2 RENAME_EXCHANGE) as fast as it can until it goes.
class Swapper {
public:
    Swapper(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b)), thread_([this] { run(); }) {}
    ~Swapper() {
        stop_ = true;
        thread_.join();
    }
    long swaps() const { return swaps_; }

private:
    void run() {
        while (!stop_) {
            if (::renameat2(AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
        }
    }
    std::string a_, b_;
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread thread_;
};

// Every open, read, change, making and removal in a folder and of the files in it, as names
// ("x: open").
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        constexpr std::uint32_t kEvents = IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                          IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;
        watching_ = fd_ && ::inotify_add_watch(fd_.get(), folder.c_str(), kEvents) >= 0;
    }
    bool watching() const { return watching_; }
    // What happened since the last look, the first `most` of it.
    std::vector<std::string> seen(std::size_t most) const {
        std::vector<std::string> out;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = ::read(fd_.get(), buffer, sizeof buffer);
            if (length <= 0) break;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (!(event->mask & IN_IGNORED) && out.size() < most) {
                    out.push_back(std::string(event->len > 0 ? event->name : ".") + ": " + describe(event->mask));
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return out;
    }

private:
    static std::string describe(std::uint32_t mask) {
        const struct {
            std::uint32_t bit;
            const char* name;
        } kNames[] = {{IN_OPEN, "open"},          {IN_ACCESS, "read"},           {IN_MODIFY, "written"},
                      {IN_ATTRIB, "changed"},     {IN_CREATE, "made"},           {IN_DELETE, "removed"},
                      {IN_MOVED_FROM, "moved away"}, {IN_MOVED_TO, "moved in"},
                      {IN_CLOSE_WRITE, "closed after writing"}};
        std::string out;
        for (const auto& n : kNames) {
            if (mask & n.bit) out += std::string(out.empty() ? "" : "+") + n.name;
        }
        return out;
    }
    UniqueFd fd_;
    bool watching_ = false;
};

// What swaps at the shared folder's name "flip": a file of the other user's with their link
// to the user's private file, or a folder of theirs with their link to the private folder.
enum class Swapped { File, FolderOnTheWay };

struct Road {
    const char* name;
    Swapped swapped;
    // One try; the bytes read, where the road reads. `shared` is the shared folder (ASCII: a
    // system path and a GBK one alike).
    std::function<std::optional<std::string>(const std::string& shared, int attempt)> run;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class FilesRace : public ::testing::TestWithParam<Road> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a file and a link to another user";
        ASSERT_EQ(::mkdir(shared().c_str(), 0777), 0);
        ASSERT_EQ(::chmod(shared().c_str(), 0777), 0);  // no sticky bit, whatever the umask
        ASSERT_EQ(::mkdir(privateFolder().c_str(), 0700), 0);
        put(privateFolder() + "/x", kSecret, 0600, ::geteuid());
        put(privateFolder() + "/" + kPrivateTemporary, kSecret, 0600, ::geteuid());
        put(shared() + "/source", "the user's copy", 0644, ::geteuid());

        const std::string flip = shared() + "/flip", link = shared() + "/.their-link";
        if (GetParam().swapped == Swapped::File) {
            put(flip, "their bytes", 0666, kOtherUser);
            ASSERT_EQ(::symlink((privateFolder() + "/x").c_str(), link.c_str()), 0);
        } else {
            ASSERT_EQ(::mkdir(flip.c_str(), 0777), 0);
            ASSERT_EQ(::chmod(flip.c_str(), 0777), 0);
            ASSERT_EQ(::lchown(flip.c_str(), kOtherUser, kOtherUser), 0);
            put(flip + "/x", "their bytes", 0666, kOtherUser);
            ASSERT_EQ(::symlink(privateFolder().c_str(), link.c_str()), 0);
        }
        ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0);
    }

    std::string shared() const { return dir / "shared"; }
    std::string privateFolder() const { return dir / "private"; }

    testutil::TempFolder dir;
};

TEST_P(FilesRace, NothingIsReadWrittenOrRemovedThroughTheLinkSwappedIn) {
    const Road& road = GetParam();
    const FolderWatch watch(privateFolder());
    ASSERT_TRUE(watch.watching());
    int readPrivate = 0, seenAt = -1;
    std::vector<std::string> seen;
    long swaps = 0;
    {
        const Swapper swapper(shared() + "/flip", shared() + "/.their-link");
        for (int attempt = 0; attempt < kTries && seen.empty() && readPrivate == 0; ++attempt) {
            const std::optional<std::string> bytes = road.run(shared(), attempt);
            if (bytes && bytes->find(kSecret) != std::string::npos) ++readPrivate;
            // A look every hundred tries: the first try that went through the link stops the run.
            if (attempt % 100 == 99 || attempt == kTries - 1) seen = watch.seen(kShownEvents);
            if (!seen.empty() || readPrivate > 0) seenAt = attempt;
        }
        swaps = swapper.swaps();
    }
    if (seen.empty() && readPrivate == 0) {
        EXPECT_GT(swaps, 1000) << "the swap did not run alongside";
    }
    EXPECT_EQ(readPrivate, 0) << "the private file was read, by try " << seenAt;
    EXPECT_EQ(seen, std::vector<std::string>{}) << "in the private folder, by try " << seenAt;
    EXPECT_EQ(entriesOf(privateFolder()), (std::vector<std::string>{kPrivateTemporary, "x"}));
    std::ifstream in(privateFolder() + "/x", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), kSecret);
}

std::optional<std::string> readBack(std::optional<FileReplacement> file) {
    if (!file) return std::nullopt;
    auto bytes = file->readReplaced();
    file->write("the user's board");
    file->commit();
    return bytes;
}

const Road kRoads[] = {
    {"ReadOwnFileTheNameSwapped", Swapped::File,
     [](const std::string& shared, int) { return readOwnFile(shared + "\\flip"); }},
    {"ReadOwnFileAFolderOnTheWaySwapped", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) { return readOwnFile(shared + "\\flip\\x"); }},
    {"WriteWholeFile", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         writeWholeFile(shared + "\\flip\\x", "the user's board");
         return std::nullopt;
     }},
    {"ReplacementReadAndCommitted", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) { return readBack(FileReplacement::begin(shared + "\\flip\\x")); }},
    {"ReplacementOfANewFile", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) { return readBack(FileReplacement::create(shared + "\\flip\\fresh")); }},
    {"WriteNewFile", Swapped::FolderOnTheWay,
     [](const std::string& shared, int attempt) -> std::optional<std::string> {
         writeNewFile(shared + "\\flip\\new" + std::to_string(attempt), "the user's sound", 0600);
         return std::nullopt;
     }},
    {"CopyToAFreeName", Swapped::FolderOnTheWay,
     [](const std::string& shared, int attempt) -> std::optional<std::string> {
         copyFile(shared + "\\source", shared + "\\flip\\copy" + std::to_string(attempt), true);
         return std::nullopt;
     }},
    {"CopyOverAFile", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         copyFile(shared + "\\source", shared + "\\flip\\x", false);
         return std::nullopt;
     }},
    {"RemoveLeftoverTemporaries", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         removeLeftoverTemporaries(shared + "\\flip\\x");
         return std::nullopt;
     }},
    {"RemoveLeftoverTemporariesInAFolder", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         removeLeftoverTemporariesIn(shared + "\\flip");
         return std::nullopt;
     }},
    {"OpenForWriting", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         if (auto file = File::open(shared + "\\flip\\x", GENERIC_WRITE, 0, OPEN_ALWAYS)) file->write("z");
         return std::nullopt;
     }},
    {"OpenForReading", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         auto file = File::open(shared + "\\flip\\x", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
         return file ? file->read(4096) : std::nullopt;
     }},
    {"SetAside", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         if (const auto aside = setAsideAsTemporary(shared + "\\flip\\x")) renameOver(*aside, shared + "\\flip\\x");
         return std::nullopt;
     }},
    {"DeleteFile", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         deleteFile(shared + "\\flip\\x");
         return std::nullopt;
     }},
    {"CreateFolders", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         createFolders(shared + "\\flip\\made\\deeper");
         return std::nullopt;
     }},
    {"MoveFile", Swapped::FolderOnTheWay,
     [](const std::string& shared, int) -> std::optional<std::string> {
         std::ofstream(shared + "/mine") << "the user's";  // not flushed: a try takes no disk wait
         if (moveFile(shared + "\\mine", shared + "\\flip\\moved")) deleteFile(shared + "\\flip\\moved");
         return std::nullopt;
     }},
};

INSTANTIATE_TEST_SUITE_P(Roads, FilesRace, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
