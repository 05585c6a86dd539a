// What the user changes reaches its file soon after, without an exit: the marks of many
// commands make one write kAutosaveDelayMs after the first (the clock is moved, not waited
// for), the write has the bytes the exit writes and leaves a file that holds them alone,
// and the first start writes its board at once.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/SoundBoardFile.h"
#include "app/board/Autosave.h"
#include "app/main/MainWindowState.h"
#include "app/board/SoundStore.h"
#include "app/support/MainWindowScene.h"
#include "app/board/SoundDrops.h"
#include "app/board/BackgroundSave.h"
#include "app/board/ListFiles.h"
#include "app/board/SoundPlayback.h"
#include "app/core/DataFolderLock.h"
#include "app/core/ResultListFile.h"
#include "app/core/SaveFailures.h"
#include "app/core/SettingsFile.h"
#include "app/settings/StartupConfig.h"
#include "app/support/DialogAnswers.h"
#include "app/windows/ExitSave.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/filestamp.h"
#include "platform/kernel/instancelock.h"
#include "platform/win/win.h"
#include "support/WaitFor.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::MainWindowScene;

class AutosaveTest : public MainWindowScene {
protected:
    void TearDown() override {
        setFileSaverForTesting(nullptr);
        MainWindowScene::TearDown();
    }
    void advance(std::uint64_t ms) {
        clock_->advance(ms);
        pump();
    }
    std::string boardPath() const { return runDirectory() + std::string(kSoundBoardFileName); }
    std::string boardBytes() const { return readWholeFile(boardPath()).value_or(""); }
    // The file's identity: a replacement gives it a new one.
    ino_t inode(const std::string& path) const {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    std::string droppedSound(const std::string& name = "dropped.mp3") const {
        const std::string path = runDirectory() + "/" + name;
        // A sound (a short WAV under an MP3's name): a file that plays nothing is refused.
        writeWholeFile(path, sxtest::wavBytes(8000, 1, sxtest::squareWave(80, 8192)));
        return path;
    }
};

// Saves that fail: the files named fail as a full disk fails them (the file layer's seam),
// every box shown is answered and its text kept.
class FailedSaveTest : public AutosaveTest {
protected:
    void SetUp() override {
        forgetSaveFailuresForTesting();  // what tests before left untold
        AutosaveTest::SetUp();
        advance(kAutosaveDelayMs);  // what the start-up marked is written
        dialogs_.emplace();
    }
    void TearDown() override {
        setFileCommitFailureForTesting(nullptr);
        setBeforeRenameForTesting(nullptr);
        dialogs_.reset();
        forgetSaveFailuresForTesting();
        AutosaveTest::TearDown();
    }
    void failFiles(std::set<std::string> names) {
        setFileCommitFailureForTesting([names](const std::string& path) {
            for (const std::string& name : names)
                if (path.ends_with("/" + name)) return ENOSPC;
            return 0;
        });
    }
    // Another program's save of `bytes` to the file, once, as the program's next replacement
    // of it is about to be renamed.
    static void saveJustBeforeRename(const std::string& path, const std::string& bytes) {
        auto saved = std::make_shared<std::atomic<bool>>(false);
        setBeforeRenameForTesting([=](const std::string& target) {
            if (target == path && !saved->exchange(true)) writeWholeFile(path, bytes);
        });
    }
    // Lets the autosave run and any box it asks for show and be answered.
    void saveAndTell() {
        advance(kAutosaveDelayMs);
        advance(10);
    }
    std::vector<std::string>& shown() { return dialogs_->messages; }
    std::string fullDiskLine(const char* name) const {
        return runDirectory() + "/" + name + ": " + std::strerror(ENOSPC);
    }
    std::optional<testing::DialogAnswers> dialogs_;
};

// The first start on a disk with no room for the category file and the settings file:
// the board shows the built-in sounds and the first run counts as done while the program
// runs, one box names both files, and the next change writes them both.
class FirstStartOnAFullDiskTest : public FailedSaveTest {
protected:
    void SetUp() override {
        forgetSaveFailuresForTesting();
        AutosaveTest::SetUp();
    }
    void prepare() override {
        dialogs_.emplace();
        failFiles({"datlieb1.dll", "qvdat.dll"});
    }
};

TEST_F(FirstStartOnAFullDiskTest, TheFirstStartTellsWhatItCouldNotWriteAndWritesItLater) {
    advance(10);
    EXPECT_FALSE(pathExists(boardPath()));
    EXPECT_FALSE(pathExists(settingsPath()));
    const int sounds = g().soundGroupList.getItemCount(1);
    EXPECT_GT(sounds, 0) << "the built-in sounds are not on the board";
    EXPECT_EQ(appSettings().read(settings::kFirstRunMark), settings::kFirstRunDone);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], saveFailureMessage({fullDiskLine("datlieb1.dll"), fullDiskLine("qvdat.dll")}, false));

    setFileCommitFailureForTesting(nullptr);
    onSoundFilesDropped(droppedSound());
    saveAndTell();
    const SoundBoardParse board = parseSoundBoard(boardBytes());
    ASSERT_FALSE(board.categories.empty());
    EXPECT_EQ(static_cast<int>(board.categories[0].sounds.size()), sounds + 1);
    EXPECT_EQ(readSetting("shifou", "shouci"), settings::kFirstRunDone);
    EXPECT_NE(readSetting("minilujian", "1"), "") << "the mini slots' presets were lost";
    EXPECT_EQ(shown().size(), 1u);
}

// A change the disk has no room for stays on the board and in the store; the user is told
// once, with the file and the system's reason; each later change tries again without a
// further word, and the first save that goes through writes every change made meanwhile.
TEST_F(FailedSaveTest, AFullDiskIsToldOnceAndTheChangesWaitForTheNextSave) {
    const std::string before = boardBytes();
    failFiles({"datlieb1.dll"});
    onSoundFilesDropped(droppedSound("one.mp3"));
    saveAndTell();
    EXPECT_EQ(boardBytes(), before) << "the file keeps its old bytes";
    ASSERT_EQ(shown().size(), 1u) << "the failure was not told";
    EXPECT_EQ(shown()[0], saveFailureMessage({fullDiskLine("datlieb1.dll")}, false));
    EXPECT_EQ(changedFiles(), 0u) << "nothing is written again until the next change";

    onSoundFilesDropped(droppedSound("two.mp3"));
    saveAndTell();
    EXPECT_EQ(boardBytes(), before);
    EXPECT_EQ(shown().size(), 1u) << "a retry told again";

    // Room again: the next change writes both drops.
    setFileCommitFailureForTesting(nullptr);
    g().values.currentCategory = 1;
    showCategorySounds(1);  // a change of another file
    saveAndTell();
    const std::string written = boardBytes();
    EXPECT_NE(written.find("one.mp3"), std::string::npos) << written;
    EXPECT_NE(written.find("two.mp3"), std::string::npos) << written;
    EXPECT_EQ(shown().size(), 1u);

    // A new failure after a save that went through is told again.
    failFiles({"datlieb1.dll"});
    onSoundFilesDropped(droppedSound("three.mp3"));
    saveAndTell();
    EXPECT_EQ(shown().size(), 2u);
}

// A category file the user made read-only (chmod 444) is not replaced: its bytes and mode
// stay, and the box says it is read-only.
TEST_F(FailedSaveTest, AReadOnlyListFileIsLeftAloneAndNamedAsSuch) {
    const std::string before = boardBytes();
    ASSERT_EQ(::chmod(boardPath().c_str(), 0444), 0);
    onSoundFilesDropped(droppedSound());
    saveAndTell();
    EXPECT_EQ(boardBytes(), before);
    struct stat st {};
    ASSERT_EQ(::stat(boardPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], saveFailureMessage({boardPath() + ": 文件是只读的,程序不会替换它"}, false));
}

// A folder another program put where the category file was is no saved file, even while the
// board's bytes are the ones last written: a save of a change counted since fails and is
// told, and the folder stays; once it is gone the change is written.
TEST_F(FailedSaveTest, AFolderWhereTheListFileWasIsNoSavedFile) {
    ASSERT_TRUE(saveCategories());
    ASSERT_EQ(::unlink(boardPath().c_str()), 0);
    ASSERT_EQ(::mkdir(boardPath().c_str(), 0700), 0);
    noteBoardChanged();  // a change whose bytes come out as the file's
    EXPECT_FALSE(saveCategoriesIfChanged()) << "the folder counted as the saved file";
    EXPECT_TRUE(isFolder(boardPath()));
    tellSaveFailures();
    EXPECT_EQ(shown().size(), 1u) << "the failed save was not told";
    // The folder gone, the change is written.
    ASSERT_EQ(::rmdir(boardPath().c_str()), 0);
    EXPECT_TRUE(saveCategoriesIfChanged());
    EXPECT_FALSE(fileSaveFailing(boardPath()));
}

// A settings write that fails (the volume, written as the slider moves) keeps the value in
// the program and is told once; the next change writes it.
TEST_F(FailedSaveTest, AFailedSettingsWriteIsKeptAndWrittenWithTheNextChange) {
    failFiles({"qvdat.dll"});
    g().volumeSlider.position(35);
    onVolumeChanged(form(), g().volumeSlider.getIndex(), 35);
    advance(10);
    g().volumeSlider.position(36);
    onVolumeChanged(form(), g().volumeSlider.getIndex(), 36);
    advance(10);
    EXPECT_NE(readSetting("yinliang", "daxiao"), "36");
    EXPECT_EQ(appSettings().read(settings::kVolume), "36") << "the program forgot the user's volume";
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], saveFailureMessage({fullDiskLine("qvdat.dll")}, false));

    setFileCommitFailureForTesting(nullptr);
    onSoundFilesDropped(droppedSound());  // a change of the board: the settings go with it
    saveAndTell();
    EXPECT_EQ(readSetting("yinliang", "daxiao"), "36");
    EXPECT_FALSE(appSettings().hasUnsavedValues());
    EXPECT_EQ(shown().size(), 1u);
}

// A link another user planted at a list or the settings file, in a data folder every user
// may write (the board's own file moved away, the link aimed at any file of the board's
// user), is not written through: the save fails and is told once, naming the link; the file
// it leads to keeps its bytes and nothing of it is copied beside. Once the link is gone the
// next change writes what waited.
TEST_F(FailedSaveTest, ALinkAnotherUserPlantedIsNotWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    constexpr uid_t kOtherUser = 65534;
    ASSERT_EQ(::chmod(runDirectory().c_str(), 0777), 0);
    const std::string notes = runDirectory() + "/notes.txt";
    const auto setVolume = [this](int volume) {
        g().volumeSlider.position(volume);
        onVolumeChanged(form(), g().volumeSlider.getIndex(), volume);
    };
    struct Case {
        const char* file;
        std::function<std::string(int)> change;  // the n-th change; what it writes
    };
    const Case cases[] = {
        {"datlieb1.dll",
         [this](int n) {
             const std::string sound = "linked" + std::to_string(n) + ".mp3";
             onSoundFilesDropped(droppedSound(sound));
             return sound;
         }},
        {"qvdat.dll",
         [&setVolume](int n) {
             setVolume(40 + n);
             return "daxiao=" + std::to_string(40 + n);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        shown().clear();
        const std::string file = runDirectory() + "/" + c.file;
        ASSERT_TRUE(writeWholeFile(notes, "my notes"));
        ASSERT_EQ(::rename(file.c_str(), (file + ".moved").c_str()), 0);
        ASSERT_EQ(::symlink(notes.c_str(), file.c_str()), 0);
        ASSERT_EQ(::lchown(file.c_str(), kOtherUser, kOtherUser), 0);

        const std::string first = c.change(1);
        saveAndTell();
        EXPECT_EQ(readWholeFile(notes).value_or(""), "my notes") << "written through another user's link";
        ASSERT_EQ(shown().size(), 1u) << "the refused save was not told";
        EXPECT_EQ(shown()[0], saveFailureMessage({file + ": 这是其他用户放在这里的链接,程序不会通过它写入"}, false));
        for (const auto& entry : std::filesystem::directory_iterator(runDirectory()))
            EXPECT_EQ(entry.path().filename().string().find(".outside-"), std::string::npos) << entry.path();
        const std::string second = c.change(2);
        saveAndTell();
        EXPECT_EQ(readWholeFile(notes).value_or(""), "my notes");
        EXPECT_EQ(shown().size(), 1u) << "told twice";

        // The user takes the link away: the next change writes what waited with it.
        ASSERT_EQ(::unlink(file.c_str()), 0);
        const std::string third = c.change(3);
        saveAndTell();
        const std::string written = readWholeFile(file).value_or("");
        EXPECT_NE(written.find(third), std::string::npos) << written;
        if (std::string_view(c.file) == "datlieb1.dll") {
            EXPECT_NE(written.find(first), std::string::npos) << "the change made while the link stood was lost";
        }
        EXPECT_EQ(readWholeFile(notes).value_or(""), "my notes");
        EXPECT_EQ(shown().size(), 1u);
    }
}

// Another program's version is kept beside the file with the file's own mode, under a name
// that holds nothing: links at the names the copy would take, dangling ones included, are
// passed over, neither followed nor replaced, and the save goes on.
TEST_F(FailedSaveTest, AnotherProgramsVersionIsKeptWithItsModeUnderAFreeName) {
    for (const mode_t mode : {0600, 0640}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(saveCategories());
        shown().clear();
        const std::string outsideBytes = boardBytes() + utf8ToGbk("{外部添加\r\n}\r\n");
        ASSERT_TRUE(writeWholeFile(boardPath(), outsideBytes));
        ASSERT_EQ(::chmod(boardPath().c_str(), mode), 0);
        // Links at every name the copy could take in the coming minute: its plain name and
        // the first numbered ones.
        std::set<std::string> planted;
        const std::time_t now = std::time(nullptr);
        for (std::time_t at = now; at < now + 60; ++at) {
            std::tm local{};
            localtime_r(&at, &local);
            char stamp[32] = {};
            std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
            const std::string base = boardPath() + ".outside-" + stamp;
            for (const std::string& name : {base, base + "-2", base + "-3"}) {
                if (!planted.insert(name).second) continue;
                ASSERT_EQ(::symlink((name + ".aimed").c_str(), name.c_str()), 0) << name;
            }
        }
        onSoundFilesDropped(droppedSound("kept" + std::to_string(mode) + ".mp3"));
        saveAndTell();
        EXPECT_NE(boardBytes().find("kept" + std::to_string(mode) + ".mp3"), std::string::npos)
            << "the links stopped the save";
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(runDirectory())) {
            const std::string path = entry.path().string();
            EXPECT_EQ(path.find(".aimed"), std::string::npos) << "made through a link: " << path;
            if (path.starts_with(boardPath() + ".outside-") && !planted.contains(path)) kept.push_back(path);
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readWholeFile(kept[0]), outsideBytes);
        struct stat st {};
        ASSERT_EQ(::lstat(kept[0].c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, mode) << "the copy is for other eyes than the file it keeps";
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0], keptVersionMessage({boardPath() + " -> " + kept[0]}));
        for (const std::string& name : planted) ::unlink(name.c_str());
        ::unlink(kept[0].c_str());
    }
}

TEST_F(AutosaveTest, MarksWithinTheDelayMakeOneWriteAtTheDelayAfterTheFirst) {
    std::vector<unsigned> writes;
    setFileSaverForTesting([&](unsigned files) { writes.push_back(files); });
    advance(kAutosaveDelayMs);  // whatever the start-up marked is written first
    writes.clear();

    markFilesChanged(SAVED_BOARD);
    advance(300);
    markFilesChanged(SAVED_RESULTS);
    markFilesChanged(SAVED_BOARD);
    advance(kAutosaveDelayMs - 301);
    EXPECT_TRUE(writes.empty()) << "written before the delay";
    EXPECT_EQ(changedFiles(), SAVED_BOARD | SAVED_RESULTS);
    advance(1);
    EXPECT_EQ(writes, (std::vector<unsigned>{SAVED_BOARD | SAVED_RESULTS}));
    EXPECT_EQ(changedFiles(), 0u);

    // Nothing marked: no write however long; the next mark waits its own delay.
    advance(10 * kAutosaveDelayMs);
    EXPECT_EQ(writes.size(), 1u);
    markFilesChanged(SAVED_SETTINGS);
    advance(kAutosaveDelayMs - 1);
    EXPECT_EQ(writes.size(), 1u);
    advance(1);
    EXPECT_EQ(writes, (std::vector<unsigned>{SAVED_BOARD | SAVED_RESULTS, SAVED_SETTINGS}));
}

// The first start (no settings file) installs the built-in sounds and writes the board at
// once: a start killed after its window shows leaves the next one a board, not an empty one.
TEST_F(AutosaveTest, TheFirstStartWritesItsBoardAtOnce) {
    const std::string bytes = boardBytes();
    const SoundBoardParse board = parseSoundBoard(bytes);
    ASSERT_FALSE(board.categories.empty()) << "no category file after the first start";
    EXPECT_EQ(static_cast<int>(board.categories[0].sounds.size()), g().soundGroupList.getItemCount(1));
    EXPECT_GT(g().soundGroupList.getItemCount(1), 0);
}

// A drop is in the category file a delay later, byte for byte as the exit writes it; a mark
// with nothing changed replaces no file.
TEST_F(AutosaveTest, ADropIsWrittenSoonWithTheExitsBytes) {
    advance(kAutosaveDelayMs);
    const std::string before = boardBytes();
    onSoundFilesDropped(droppedSound());
    advance(kAutosaveDelayMs - 1);
    EXPECT_EQ(boardBytes(), before) << "written before the delay";
    advance(1);
    const std::string written = boardBytes();
    EXPECT_NE(written.find("dropped.mp3"), std::string::npos) << "the drop was not written";
    ASSERT_TRUE(saveCategories());
    EXPECT_EQ(boardBytes(), written) << "not the exit's bytes";

    const ino_t kept = inode(boardPath());
    markFilesChanged(SAVED_ALL);
    advance(kAutosaveDelayMs);
    EXPECT_EQ(inode(boardPath()), kept) << "a file that held the bytes was replaced";
}

// The exit's settings (here the category shown) are written soon after they change, all in
// one replacement.
TEST_F(AutosaveTest, TheCategoryShownIsWrittenSoon) {
    g().soundGroupList.insertGroup(newCategoryTitle("two"), 0, {}, 0);
    advance(kAutosaveDelayMs);
    ASSERT_NE(readSetting("yinxia0", "fenlei"), "2");
    g().values.currentCategory = 2;
    showCategorySounds(2);
    advance(kAutosaveDelayMs);
    EXPECT_EQ(readSetting("yinxia0", "fenlei"), "2");
}


// Who changed the category file since the program last read or wrote it decides what a
// save does: the program's change is written, another program's is kept (beside the file
// when both changed, told once, also when that program's save landed just before the
// board's rename), and a mark with nothing changed writes nothing.
TEST_F(FailedSaveTest, ASaveWritesOnlyTheProgramsOwnChangesAndKeepsAnotherProgramsVersion) {
    struct Case {
        const char* name;
        bool boardChanged, outsideChanged;
        bool atRename = false;  // the other program saves as the board's save is about to rename
    };
    const Case cases[] = {
        {"nothing changed, a mark", false, false},
        {"the board changed", true, false},
        {"another program changed the file", false, true},
        {"both changed", true, true},
        {"both changed, the other program's save just before the board's rename", true, true, true},
    };
    const std::string outsideTitle = utf8ToGbk("{外部添加\r\n}\r\n");
    int drop = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from the store as the file holds it (the case before may have left the
        // other program's version in the file, which this save keeps beside it and tells).
        ASSERT_TRUE(saveCategories());
        advance(10);
        for (const auto& entry : std::filesystem::directory_iterator(runDirectory()))
            if (entry.path().filename().string().find(".outside-") != std::string::npos) std::filesystem::remove(entry);
        shown().clear();
        const std::string outsideBytes = boardBytes() + outsideTitle;
        if (c.atRename) {
            saveJustBeforeRename(boardPath(), outsideBytes);
        } else if (c.outsideChanged) {
            ASSERT_TRUE(writeWholeFile(boardPath(), outsideBytes));
        }
        const std::string sound = "drop" + std::to_string(++drop) + ".mp3";
        if (c.boardChanged) onSoundFilesDropped(droppedSound(sound));
        else markFilesChanged(SAVED_ALL);
        saveAndTell();
        setBeforeRenameForTesting(nullptr);
        const std::string now = boardBytes();
        EXPECT_EQ(now.find(sound) != std::string::npos, c.boardChanged) << now;
        EXPECT_EQ(now.find(outsideTitle) != std::string::npos, c.outsideChanged && !c.boardChanged) << now;
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(runDirectory()))
            if (entry.path().filename().string().starts_with("datlieb1.dll.outside-")) kept.push_back(entry.path().string());
        const bool both = c.boardChanged && c.outsideChanged;
        ASSERT_EQ(kept.size(), both ? 1u : 0u);
        if (!both) {
            EXPECT_TRUE(shown().empty()) << shown().front();
            continue;
        }
        EXPECT_EQ(readWholeFile(kept[0]), outsideBytes) << "the other program's version was not kept whole";
        ASSERT_EQ(shown().size(), 1u) << platform::gbkToUtf8(shown().front());
        EXPECT_EQ(shown()[0], keptVersionMessage({boardPath() + " -> " + kept[0]}));
        onSoundFilesDropped(droppedSound("again.mp3"));
        saveAndTell();
        EXPECT_EQ(shown().size(), 1u) << "told twice: " << platform::gbkToUtf8(shown().back());
    }
}

// Counts the reads of one file of a folder (inotify's access events, which a stat does not
// give).
class ReadWatch {
public:
    ReadWatch(const std::string& folder, std::string name)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_ACCESS);
    }
    ~ReadWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;
    bool watching() const { return fd_ >= 0; }
    int reads() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && name_ == event->name) ++reads_;
                at += sizeof(inotify_event) + event->len;
            }
        return reads_;
    }

private:
    int fd_;
    std::string name_;
    int reads_ = 0;
};

// A save reads the category file back only when its stamp says it changed since the program
// read it: the bytes as the start read them are replaced without a read (a 50 MB file read
// back costs an exit seconds), and another program's version, written over them or in
// place, is still seen and kept beside the file.
TEST_F(FailedSaveTest, ASaveReadsTheFileBackOnlyWhenItChangedSinceTheProgramReadIt) {
    const struct {
        const char* name;
        void (*outside)(const std::string& path);
        bool readBack;
    } kCases[] = {
        {"as the program read it", [](const std::string&) {}, false},
        {"replaced by another program", [](const std::string& path) { ASSERT_TRUE(writeWholeFile(path, readWholeFile(path).value_or("") + "{外\r\n}\r\n")); }, true},
        {"written in place by another program",
         [](const std::string& path) {
             std::string bytes = readWholeFile(path).value_or("");
             ASSERT_FALSE(bytes.empty());
             bytes[1] = bytes[1] == 'x' ? 'y' : 'x';  // the first title's first byte: as long as before
             std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << bytes;
         },
         true},
    };
    int drop = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(saveCategories());
        for (const auto& entry : std::filesystem::directory_iterator(runDirectory()))
            if (entry.path().filename().string().find(".outside-") != std::string::npos) std::filesystem::remove(entry);
        // Read as a start reads it, once the file's last change lies behind the clock's step.
        ASSERT_TRUE(sxtest::waitFor([&] {
            std::timespec now{};
            std::timespec_get(&now, TIME_UTC);
            return settledStamp(fileStamp(boardPath()), now.tv_sec * 1000000000LL + now.tv_nsec, 200).has_value();
        }));
        readListFile(boardPath());
        ASSERT_NO_FATAL_FAILURE(c.outside(boardPath()));
        ReadWatch watch(runDirectory(), "datlieb1.dll");
        ASSERT_TRUE(watch.watching());
        const std::string sound = "readback" + std::to_string(++drop) + ".mp3";
        onSoundFilesDropped(droppedSound(sound));
        saveAndTell();
        EXPECT_EQ(watch.reads() > 0, c.readBack);
        EXPECT_NE(boardBytes().find(sound), std::string::npos) << "the change was not written";
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(runDirectory()))
            kept += entry.path().filename().string().starts_with("datlieb1.dll.outside-");
        EXPECT_EQ(kept, c.readBack ? 1 : 0) << "another program's version was not kept";
    }
}

// An exit with nothing changed since the last save makes no category file at all.
TEST_F(AutosaveTest, AnExitWithNothingChangedFormatsNothing) {
    onSoundFilesDropped(droppedSound());
    advance(kAutosaveDelayMs);
    const int made = boardFormatsForTesting();
    EXPECT_TRUE(saveCategoriesIfChanged());
    EXPECT_EQ(boardFormatsForTesting(), made) << "a save with nothing changed made the file";
}

// The category file written by its own thread, held by the writer's seam: the window's
// thread goes on meanwhile (a change made then is written next), a full disk or a read-only
// file is told once and the change written by a later save, and the exit waits for the
// save in flight and writes what came after it.
class BackgroundSaveTest : public FailedSaveTest {
protected:
    void SetUp() override {
        FailedSaveTest::SetUp();
        setBoardWrittenAtOnceBytesForTesting(1);  // every save goes to the writer
        boardWriterHook() = [this] {
            std::unique_lock lock(gate_);
            held_ = true;
            letGo_.wait(lock, [this] { return open_; });
            held_ = false;
        };
    }
    void TearDown() override {
        release();
        finishBoardSave();
        setBoardSliceItemsForTesting(0);
        boardWriterHook() = nullptr;
        boardSaveWaitHook() = nullptr;
        setBoardWrittenAtOnceBytesForTesting(0);
        FailedSaveTest::TearDown();
    }
    void hold() {
        std::lock_guard lock(gate_);
        open_ = false;
    }
    void release() {
        {
            std::lock_guard lock(gate_);
            open_ = true;
        }
        letGo_.notify_all();
    }
    bool held() {
        std::lock_guard lock(gate_);
        return held_;
    }
    // Moves the clock in steps until the condition holds (the writer runs in real time).
    bool advanceUntil(const std::function<bool()>& done) {
        for (int step = 0; step < 3000; ++step) {
            if (done()) return true;
            advance(20);
            ::usleep(2000);
        }
        return done();
    }
    std::mutex gate_;
    std::condition_variable letGo_;
    bool open_ = true, held_ = false;
};

TEST_F(BackgroundSaveTest, TheWindowGoesOnWhileTheWriterIsHeldAndItsChangeIsWrittenNext) {
    hold();
    onSoundFilesDropped(droppedSound("first.mp3"));
    advance(kAutosaveDelayMs);
    ASSERT_TRUE(advanceUntil([&] { return held(); })) << "the writer never came";
    onSoundFilesDropped(droppedSound("second.mp3"));  // the window's thread answers meanwhile
    advance(kAutosaveDelayMs);
    EXPECT_EQ(boardSaveState(), BoardSaveState::Writing);
    release();
    EXPECT_TRUE(advanceUntil([&] { return !boardSaveRunning() && boardBytes().find("second.mp3") != std::string::npos; }))
        << boardBytes();
    EXPECT_NE(boardBytes().find("first.mp3"), std::string::npos);
    EXPECT_EQ(boardSaveState(), BoardSaveState::Idle);
    EXPECT_TRUE(shown().empty());
}

TEST_F(BackgroundSaveTest, AFailedBackgroundSaveIsToldOnceAndItsChangeWrittenLater) {
    const std::string fullDisk = fullDiskLine("datlieb1.dll");
    const std::string readOnly = boardPath() + ": 文件是只读的,程序不会替换它";
    for (const bool fullDiskFault : {true, false}) {
        SCOPED_TRACE(fullDiskFault ? "a full disk" : "a read-only file");
        shown().clear();
        if (fullDiskFault) {
            failFiles({"datlieb1.dll"});
        } else {
            ASSERT_EQ(::chmod(boardPath().c_str(), 0444), 0);
        }
        const std::string sound = fullDiskFault ? "full.mp3" : "readonly.mp3";
        onSoundFilesDropped(droppedSound(sound));
        advance(kAutosaveDelayMs);
        ASSERT_TRUE(advanceUntil([&] { return !boardSaveRunning() && !shown().empty(); }));
        EXPECT_EQ(shown(), std::vector<std::string>{saveFailureMessage({fullDiskFault ? fullDisk : readOnly}, false)});
        EXPECT_EQ(boardSaveState(), BoardSaveState::Failing);
        onSoundFilesDropped(droppedSound("meanwhile.mp3"));
        saveAndTell();
        ASSERT_TRUE(advanceUntil([&] { return !boardSaveRunning(); }));
        EXPECT_EQ(shown().size(), 1u) << "a retry told again";
        EXPECT_EQ(boardBytes().find(sound), std::string::npos);

        setFileCommitFailureForTesting(nullptr);
        ::chmod(boardPath().c_str(), 0644);
        markFilesChanged(SAVED_SETTINGS);  // any later change writes it
        advance(kAutosaveDelayMs);
        EXPECT_TRUE(advanceUntil([&] { return !boardSaveRunning() && boardBytes().find(sound) != std::string::npos; }));
        EXPECT_FALSE(fileSaveFailing(boardPath()));
        EXPECT_EQ(boardSaveState(), BoardSaveState::Idle);
    }
}

TEST_F(BackgroundSaveTest, TheExitWaitsForTheSaveInFlightAndWritesWhatCameAfterIt) {
    hold();
    onSoundFilesDropped(droppedSound("first.mp3"));
    advance(kAutosaveDelayMs);
    ASSERT_TRUE(advanceUntil([&] { return held(); }));
    onSoundFilesDropped(droppedSound("after.mp3"));
    // The exit waits on the window's thread: the writer is let go from another, once the exit
    // says it waits (a bound keeps a wait that never comes from hanging the test).
    bool exitWaits = false;
    boardSaveWaitHook() = [&] {
        {
            std::lock_guard lock(gate_);
            exitWaits = true;
        }
        letGo_.notify_all();
    };
    std::thread letGo([&] {
        {
            std::unique_lock lock(gate_);
            letGo_.wait_for(lock, std::chrono::seconds(60), [&] { return exitWaits; });
        }
        release();
    });
    saveCategoriesIfChanged();
    letGo.join();
    EXPECT_TRUE(exitWaits) << "the exit did not wait for the writer";
    EXPECT_FALSE(boardSaveRunning());
    EXPECT_NE(boardBytes().find("first.mp3"), std::string::npos);
    EXPECT_NE(boardBytes().find("after.mp3"), std::string::npos) << "what came after the save in flight is lost";
}

// The exit finishes the file the autosave is making (each slice makes one sound here, so
// the save is still being made after its first) rather than making it anew; a change made
// after the save began makes it begin again with the store as it is.
TEST_F(BackgroundSaveTest, TheExitFinishesTheFileBeingMadeUnlessTheStoreChangedSinceItBegan) {
    const struct {
        const char* name;
        bool changedSince;
        int formatsAtExit;
    } kCases[] = {
        {"nothing changed since the save began", false, 0},
        {"a change after the save began", true, 1},
    };
    setBoardSliceItemsForTesting(1);
    int drop = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string sound = "inflight" + std::to_string(++drop) + ".mp3";
        onSoundFilesDropped(droppedSound(sound));
        saveCategoriesInBackground();  // the autosave's save: its first slice
        ASSERT_EQ(boardSaveState(), BoardSaveState::Making);
        const std::string after = "after" + std::to_string(drop) + ".mp3";
        if (c.changedSince) onSoundFilesDropped(droppedSound(after));
        const int made = boardFormatsForTesting();
        EXPECT_TRUE(saveCategoriesIfChanged());  // the exit's save
        EXPECT_EQ(boardFormatsForTesting() - made, c.formatsAtExit);
        EXPECT_EQ(boardSaveState(), BoardSaveState::Idle);
        EXPECT_FALSE(boardChangedSinceSaved());
        const std::string written = boardBytes();
        EXPECT_NE(written.find(sound), std::string::npos) << "the change was not written";
        EXPECT_EQ(written.find(after) != std::string::npos, c.changedSince);
        EXPECT_EQ(parseSoundBoard(written).categories[0].sounds.size(),
                  static_cast<std::size_t>(g().soundGroupList.getItemCount(1)));
    }
}

// A large board whose data folder another board took while its writer was held: the
// writer's refusal is told once, from the window's thread; the save rests until the next
// change, which is refused without a further word, and the exit names the file it could not
// write. Nothing is written over the other board's file.
TEST_F(BackgroundSaveTest, ARefusalOnTheWriterIsToldOnceWaitsForTheNextChangeAndIsNamedAtTheExit) {
    auto lock = std::make_unique<InstanceLock>("sxrefused");
    ASSERT_TRUE(lock->acquired()) << lock->failure();
    const std::string lockPath = lock->path();
    holdDataFolderLock(std::move(lock));
    std::atomic<int> toldOnWindow{0}, toldElsewhere{0};
    setDataFolderLostNotice([&](const std::string&) { ++(IsMainThread() ? toldOnWindow : toldElsewhere); });
    struct Release {
        ~Release() {
            setDataFolderLostNotice(nullptr);
            releaseDataFolderLock();
        }
    } releaseLock;

    hold();
    onSoundFilesDropped(droppedSound("lost.mp3"));
    advance(kAutosaveDelayMs);
    ASSERT_TRUE(advanceUntil([&] { return held(); })) << "the writer never came";
    // The lock file removed and the folder taken by another board while the writer waits.
    std::filesystem::remove(lockPath);
    InstanceLock other("sxrefused");
    ASSERT_TRUE(other.acquired()) << other.failure();
    const std::string othersFile = boardBytes();
    const int made = boardFormatsForTesting();
    release();
    ASSERT_TRUE(advanceUntil([&] { return toldOnWindow + toldElsewhere > 0 && !boardSaveRunning(); }))
        << "the refused save never rests: " << boardFormatsForTesting() - made << " files made since";
    EXPECT_EQ(toldOnWindow, 1);
    EXPECT_EQ(toldElsewhere, 0) << "told where no box can show";
    EXPECT_EQ(boardSaveState(), BoardSaveState::Refused);
    advance(10 * kAutosaveDelayMs);
    EXPECT_EQ(boardFormatsForTesting(), made) << "the refused save started again without a change";
    EXPECT_EQ(boardBytes(), othersFile);

    onSoundFilesDropped(droppedSound("next.mp3"));
    advance(kAutosaveDelayMs);
    ASSERT_TRUE(advanceUntil([&] { return boardFormatsForTesting() > made && !boardSaveRunning(); }));
    advance(10 * kAutosaveDelayMs);
    EXPECT_EQ(boardFormatsForTesting(), made + 1) << "one change, one save";
    EXPECT_EQ(boardSaveState(), BoardSaveState::Refused);
    EXPECT_EQ(toldOnWindow + toldElsewhere, 1) << "a refusal told twice";
    EXPECT_EQ(boardBytes(), othersFile);

    // The exit of an ending signal says it on the standard error (the close's box is the same
    // text, ExitSave.h).
    ::testing::internal::CaptureStderr();
    saveBeforeExit(ExitRoad::EndSignal);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string lostText = saveFailureMessage({}, true);
    EXPECT_NE(errors.find(gbkToUtf8(lostText.substr(0, lostText.find('\n')))), std::string::npos) << errors;
    EXPECT_NE(errors.find(gbkToUtf8(boardPath() + ": " + kFolderTakenReason)), std::string::npos)
        << "the exit lost the change without a word: " << errors;
    EXPECT_EQ(errors.find(kResultListFileName), std::string::npos) << "a list with no change named: " << errors;
    EXPECT_EQ(boardBytes(), othersFile);
}

}  // namespace
}  // namespace sonivex
