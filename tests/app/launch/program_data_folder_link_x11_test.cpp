// A start whose data folder is not the user's: in a data home every user may write (no sticky
// bit), another user put their link at "sonivex", aimed at a private folder of the board's user
// that holds a private category list, or "sonivex" is another user's folder. The built program
// on a private X server with openbox reads and writes nothing there (the kernel's word, and the
// folder's names and bytes before and after), names the folder in a box and ends with an exit
// code other than 0: it has no folder of the user's to keep its files in. Screenshots go to
// artifacts/ (program_data_folder_*.png).
#include "program_planted_link.h"

#include <sys/inotify.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

namespace sonivex {
namespace {

using namespace launchtest;

// Every name and its bytes in a folder and below it.
std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        found[entry.path().lexically_relative(folder).string()] = entry.is_regular_file() ? fileText(entry.path()) : "";
    return found;
}

// Whatever happens to a folder's names from now on, as the kernel tells it (inotify): a file
// in it opened, read, made, changed or removed, or the folder itself listed.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_ALL_EVENTS) >= 0;
    }
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool watching() const { return watching_; }
    // What was done since the last ask, a line an event ("<name or .>: <mask>").
    std::string events() {
        std::string told;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                told += std::string(event->len > 0 ? event->name : ".") + ": " + std::to_string(event->mask) + "\n";
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return told;
    }

private:
    int fd_;
    bool watching_ = false;
};

struct NotTheUsers {
    const char* name;
    bool link;  // another user's link at the name; else another user's folder
};

constexpr NotTheUsers kNotTheUsers[] = {{"Link", true}, {"Folder", false}};

class ProgramDataFolderTest : public PlantedLinkDesktop, public ::testing::WithParamInterface<NotTheUsers> {};

TEST_P(ProgramDataFolderTest, AStartWithAnotherUsersDataFolderTouchesNothingThereSaysSoAndFails) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link or a folder to another user";
    const NotTheUsers& row = GetParam();
    const std::string step = std::string("program_data_folder_") + row.name;
    const fs::path dataHome = dataFolder().parent_path();
    fs::create_directories(dataHome);
    fs::permissions(dataHome, fs::perms::all, fs::perm_options::replace);
    const std::string board = "{my notes\r\nbank pin\xE2\x86\x90\xE2\x86\x92/home/me/pin.mp3\r\n}\r\n";
    fs::path behind;
    if (row.link) {
        // The user's own private folder, with their board in it.
        behind = privateFile("private/datlieb1.dll", board).parent_path();
        fs::permissions(behind, fs::perms::owner_all, fs::perm_options::replace);
        ASSERT_TRUE(plantLink(behind, dataFolder()));
    } else {
        // Another user's folder that every user may write, with a board of theirs.
        behind = dataFolder();
        fs::create_directory(behind);
        fs::permissions(behind, fs::perms::all, fs::perm_options::replace);
        std::ofstream(behind / "datlieb1.dll", std::ios::binary) << board;
        ASSERT_EQ(::lchown((behind / "datlieb1.dll").c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::lchown(behind.c_str(), kOtherUser, kOtherUser), 0);
    }
    const std::map<std::string, std::string> before = contents(behind);
    FolderWatch watch(behind);
    ASSERT_TRUE(watch.watching());
    programErrors_ = root_ / "errors.txt";

    startProgram();
    EXPECT_EQ(answerBoxes(step), 1) << "no box named the data folder; " << desktopState();
    const int status = waitForExit(30000);
    EXPECT_EQ(watch.events(), "") << "the start opened, read or wrote in the folder";
    EXPECT_EQ(contents(behind), before) << "the folder's names or bytes changed";
    ASSERT_NE(status, -1) << "the program did not end; " << desktopState();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0) << "the start ended as a board that ran";
    struct stat st {};
    ASSERT_EQ(::lstat(dataFolder().c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), row.link) << "what stood at the name was replaced";
    EXPECT_EQ(st.st_uid, kOtherUser);
    const std::string errors = fileText(programErrors_);
    EXPECT_NE(errors.find(dataFolder().string()), std::string::npos) << "the folder was not named: " << errors;
    EXPECT_NE(errors.find(row.link ? "a link another user owns" : "belongs to another user"), std::string::npos)
        << errors;
}

INSTANTIATE_TEST_SUITE_P(NotTheUsers, ProgramDataFolderTest, ::testing::ValuesIn(kNotTheUsers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
