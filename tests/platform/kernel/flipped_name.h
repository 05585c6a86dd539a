// Another user (uid 65534) who can write a folder on the program's way flips a name there, in a
// loop, between a folder of their own (mode 0777, which the program may use) and their link to
// a private folder of the board's user: a road that looks at the name and then uses it again,
// or follows whatever link it meets, sooner or later reaches the private folder. Only the
// super-user can give a folder and a link to another user.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace testutil {

constexpr uid_t kOtherUser = 65534;

// The names a folder holds.
inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed))
        names.insert(entry.path().filename().string());
    return names;
}

class FlippedName {
public:
    // `at`: the name flipped (made here); `privateFolder`: the user's folder the link aims at.
    FlippedName(const std::string& at, const std::string& privateFolder) : at_(at), link_(at + ".theirs") {
        made_ = ::mkdir(at_.c_str(), 0777) == 0 && ::chmod(at_.c_str(), 0777) == 0 &&
                ::lchown(at_.c_str(), kOtherUser, kOtherUser) == 0 && ::symlink(privateFolder.c_str(), link_.c_str()) == 0 &&
                ::lchown(link_.c_str(), kOtherUser, kOtherUser) == 0;
    }
    ~FlippedName() { stop(); }
    FlippedName(const FlippedName&) = delete;
    FlippedName& operator=(const FlippedName&) = delete;

    bool made() const { return made_; }
    const std::string& path() const { return at_; }

    void start() {
        stop_ = false;
        flipper_ = std::thread([this] {
            while (!stop_) {
                if (::renameat2(AT_FDCWD, at_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
            }
        });
    }
    // Stops flipping; the name holds the other user's folder again.
    void stop() {
        stop_ = true;
        if (flipper_.joinable()) flipper_.join();
        struct stat st {};
        if (::lstat(at_.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::renameat2(AT_FDCWD, at_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE);
    }
    long swaps() const { return swaps_; }

private:
    std::string at_, link_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread flipper_;
};

}  // namespace testutil
