// First starts of the built program in an empty data folder every user may write (no sticky
// bit), where another user made a folder of theirs at the fill's staging name ("mp3cf.filling")
// and swaps the sound folder: as soon as "mp3cf" appears they rename it away and put their link
// to the board's user's Documents in its place (a watcher of the test's does it, woken by the
// kernel as the name appears). Over ten first starts on a private X server with openbox, none
// of the shipped sounds lands in Documents. Screenshots go to artifacts/
// (program_fill_swap_<start>.png).
#include "program_planted_link.h"

#include <poll.h>
#include <sys/inotify.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

namespace sonivex {
namespace {

using namespace launchtest;

constexpr int kStarts = 10;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Another user's hand on a data folder: each time a folder named "mp3cf" appears in it, the
// folder is renamed away and their link to `aimedAt` takes its name.
class SoundFolderSwapper {
public:
    SoundFolderSwapper(const fs::path& dataFolder, const fs::path& aimedAt)
        : dataFolder_(dataFolder), aimedAt_(aimedAt), watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = watch_ >= 0 && ::pipe2(stop_, O_CLOEXEC) == 0 &&
                    ::inotify_add_watch(watch_, dataFolder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
        if (watching_) thread_ = std::thread([this] { run(); });
    }
    ~SoundFolderSwapper() {
        if (thread_.joinable()) {
            const char byte = 0;
            [[maybe_unused]] const ssize_t woken = ::write(stop_[1], &byte, 1);
            thread_.join();
        }
        for (int fd : {watch_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }
    SoundFolderSwapper(const SoundFolderSwapper&) = delete;
    SoundFolderSwapper& operator=(const SoundFolderSwapper&) = delete;
    bool watching() const { return watching_; }
    int swaps() const { return swaps_; }

private:
    void run() {
        pollfd waits[2] = {{watch_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
            if (waits[1].revents) return;
            alignas(inotify_event) char events[8192];
            const ssize_t length = ::read(watch_, events, sizeof events);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if ((event->mask & IN_ISDIR) && event->len > 0 && std::strcmp(event->name, "mp3cf") == 0) swap();
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    void swap() {
        const fs::path sounds = dataFolder_ / "mp3cf";
        const fs::path away = dataFolder_ / ("mp3cf.away" + std::to_string(swaps_ + 1));
        if (::rename(sounds.c_str(), away.c_str()) != 0) return;
        if (::symlink(aimedAt_.c_str(), sounds.c_str()) == 0 && ::lchown(sounds.c_str(), kOtherUser, kOtherUser) == 0)
            ++swaps_;
    }

    fs::path dataFolder_, aimedAt_;
    int watch_;
    int stop_[2] = {-1, -1};
    bool watching_ = false;
    std::atomic<int> swaps_{0};
    std::thread thread_;
};

class ProgramFillSwapTest : public PlantedLinkDesktop {
protected:
    // The program's end, as a crash or a kill ends it: its first start is all the test needs.
    void endProgram() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
};

TEST_F(ProgramFillSwapTest, NoShippedSoundLandsThroughALinkSwappedInAtTheSoundFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user acts as another user";
    const fs::path documents = root_ / "home" / "Documents";
    fs::create_directories(documents);
    std::ofstream(documents / "letter.txt") << "the user's letter\n";
    const std::set<std::string> documentsHeld = namesIn(documents);
    int swapped = 0;
    for (int start = 1; start <= kStarts; ++start) {
        SCOPED_TRACE("first start " + std::to_string(start));
        fs::remove_all(dataFolder());
        shareDataFolder();
        const fs::path staging = dataFolder() / "mp3cf.filling";
        fs::create_directory(staging);
        ASSERT_EQ(::chown(staging.c_str(), kOtherUser, kOtherUser), 0);
        SoundFolderSwapper swapper(dataFolder(), documents);
        ASSERT_TRUE(swapper.watching());

        startProgram();
        const bool shown = waitForMainWindow() != 0;
        sxtest::saveScreenshot(dpy_, "program_fill_swap_" + std::to_string(start));
        // The fill is over once the main window shows (or the program ended, refusing it).
        EXPECT_TRUE(shown || programEnded()) << "the start neither showed nor ended; " << desktopState();
        endProgram();
        swapped += swapper.swaps();
        EXPECT_EQ(namesIn(documents), documentsHeld) << "written through another user's link";
        if (namesIn(documents) != documentsHeld) {
            for (const std::string& name : namesIn(documents))
                if (!documentsHeld.count(name)) fs::remove(documents / name);
        }
    }
    EXPECT_GT(swapped, 0) << "the sound folder was never swapped: the test showed nothing";
}

}  // namespace
}  // namespace sonivex
