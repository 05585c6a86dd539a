// The ranged download against the local sound site: fresh and resumed transfers, and a
// site that misbehaves. Every transfer runs on its worker while the test waits as the main
// thread does.
#include "app/online/RangedDownload.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/core/Id3Writer.h"
#include "app/core/SaveFailures.h"
#include "base/Threads.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
#include "platform/net/ConnectTo.h"
#include "platform/win/win.h"
#include "support/SmallFileSystem.h"
#include "support/SoundSite.h"
#include "support/OpenWatch.h"

namespace sonivex {
namespace {

using sxtest::SoundSite;
using Serving = SoundSite::SoundServing;

const std::string kAddress = "http://file.sound-site.test/mp3/drum.mp3";

std::string soundBytes(std::size_t n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

TEST(DownloadHeaders, RangeLineOnlyWhenResuming) {
    EXPECT_EQ(downloadHeaderLines(0), std::vector<std::string>{std::string(kDownloadUserAgent)});
    EXPECT_EQ(downloadHeaderLines(20480),
              (std::vector<std::string>{std::string(kDownloadUserAgent), "Range:bytes=20480-"}));
}

class RangedDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::InitWindowSystem(platform::BackendKind::Headless));
        platform::net::setConnectTo({site_.connectToEntry("file.sound-site.test")});
        paths_.dir = folder_.path() + "/";
        paths_.fileName = "鼓声.MP3";
    }
    void TearDown() override {
        platform::net::setConnectTo({});
        platform::ShutdownWindowSystem();
    }

    DownloadEnd run(RangedDownload& download, DownloadLimits limits = {}) {
        EXPECT_TRUE(download.start(kAddress, paths_, limits));
        EXPECT_TRUE(waitThreadPumping(download.thread(), 20000)) << "the worker never ended";
        return download.end();
    }
    // What an interrupted run left: the first bytes and the note of their address.
    void leaveTemp(const std::string& bytes, const std::string& address = kAddress) {
        ASSERT_TRUE(platform::writeWholeFile(paths_.temp(), bytes));
        ASSERT_TRUE(platform::writeWholeFile(paths_.addressNote(), address));
    }
    static std::set<std::string> namesIn(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(platform::utf8ToGbk(entry.path().filename().string()));
        return names;
    }
    std::set<std::string> folderNames() const { return namesIn(folder_.path()); }
    std::string rangeAsked(std::size_t request) const {
        const auto requests = site_.requests();
        return request < requests.size() ? requests[request].header("Range") : "no request";
    }

    SoundSite site_;
    testutil::TempFolder folder_;
    DownloadPaths paths_;
    const std::string sound_ = soundBytes(50000);
};

TEST_F(RangedDownloadTest, FreshDownloadPutsTheWholeFileInPlace) {
    site_.serveSound("/mp3/drum.mp3", sound_);
    RangedDownload download;
    ASSERT_EQ(run(download), DownloadEnd::Complete);
    EXPECT_EQ(platform::readWholeFile(paths_.target()), sound_);
    EXPECT_EQ(folderNames(), std::set<std::string>{"鼓声.MP3"}) << "temporary file and note are gone";
    EXPECT_EQ(download.resumeOffset(), 0);
    EXPECT_EQ(download.heldBytes(), 50000);
    EXPECT_EQ(download.expectedTotal(), 50000);
    ASSERT_EQ(site_.requests().size(), 1u);
    const std::string raw = site_.requests()[0].raw;
    EXPECT_NE(raw.find("\r\n" + std::string(kDownloadUserAgent) + "\r\n"), std::string::npos) << raw;
    EXPECT_EQ(rangeAsked(0), "");
}

// The sound folder of a data folder others can write, where another user put a link aimed
// at a folder of this user's: nothing is asked of the site, nothing written, nor any leftover
// removed through it, and the user is told why.
TEST_F(RangedDownloadTest, AFolderThatIsAnotherUsersLinkGetsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    site_.serveSound("/mp3/drum.mp3", sound_);
    const std::string documents = folder_.path() + "/Documents";
    std::filesystem::create_directories(documents);
    const std::string leftover = documents + "/.drum.mp3" + std::string(platform::kTemporaryMark) + "abc123";
    ASSERT_TRUE(platform::writeWholeFile(leftover, "the user's own"));
    const std::string sounds = folder_.path() + "/mp3cf";
    std::filesystem::create_directory_symlink(documents, sounds);
    ASSERT_EQ(::lchown(sounds.c_str(), 65534, 65534), 0);
    paths_.dir = sounds + "/";
    paths_.fileName = "drum.mp3";
    forgetSaveFailuresForTesting();

    RangedDownload download;
    EXPECT_FALSE(download.start(kAddress, paths_));
    EXPECT_TRUE(download.ended());
    EXPECT_EQ(download.end(), DownloadEnd::Failed);
    EXPECT_TRUE(site_.requests().empty());
    EXPECT_EQ(namesIn(documents), std::set<std::string>{".drum.mp3" + std::string(platform::kTemporaryMark) + "abc123"});
    const std::vector<std::string> told = takeUntoldSaveFailures();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(sounds + ":", 0), 0u) << told[0];
    forgetSaveFailuresForTesting();
}

// The same link put in the sound folder's place while the download runs: from the asking to
// the filing everything goes into the folder that was there at the start, and nothing
// through the link.
TEST_F(RangedDownloadTest, ALinkPutInTheFoldersPlaceMeanwhileGetsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    const std::string documents = folder_.path() + "/Documents";
    std::filesystem::create_directories(documents);
    ASSERT_TRUE(platform::writeWholeFile(documents + "/notes.txt", "the user's own"));
    const std::string sounds = folder_.path() + "/mp3cf", movedAway = folder_.path() + "/mp3cf-moved";
    std::filesystem::create_directories(sounds);
    paths_.dir = sounds + "/";
    DownloadTag fields;
    fields.title = "鼓声";
    const std::string tag = buildId3Tag(fields);
    for (const bool tagged : {false, true}) {
        SCOPED_TRACE(tagged ? "tagged" : "as it came");
        site_.serveSound("/mp3/drum.mp3", sound_, Serving::Held);
        const std::size_t asked = site_.requests().size();
        RangedDownload download;
        ASSERT_TRUE(download.start(kAddress, paths_, {}, tagged ? tag : std::string()));
        ASSERT_TRUE(site_.waitForRequests(asked + 1));
        std::filesystem::rename(sounds, movedAway);
        std::filesystem::create_directory_symlink(documents, sounds);
        ASSERT_EQ(::lchown(sounds.c_str(), 65534, 65534), 0);
        site_.releaseHeld();
        ASSERT_TRUE(waitThreadPumping(download.thread(), 20000)) << "the worker never ended";

        EXPECT_EQ(download.end(), DownloadEnd::Complete);
        EXPECT_EQ(namesIn(documents), std::set<std::string>{"notes.txt"});
        EXPECT_EQ(namesIn(movedAway), std::set<std::string>{"鼓声.MP3"});
        EXPECT_TRUE(platform::readWholeFile(movedAway + "/鼓声.MP3") == (tagged ? tag + sound_ : sound_));
        std::filesystem::remove(sounds);
        std::filesystem::rename(movedAway, sounds);
        ASSERT_TRUE(platform::deleteFile(sounds + "/鼓声.MP3"));
    }
}

// A sound folder on a file system that takes nothing (mounted read-only, or full): the
// download fails, and leaves nothing beside what the folder held.
TEST_F(RangedDownloadTest, AFolderThatTakesNothingEndsTheDownloadFailed) {
    const std::string big = soundBytes(200000);
    site_.serveSound("/mp3/drum.mp3", big);
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "mounted read-only" : "full");
        const testutil::SmallFileSystem disk(128);
        if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
        ASSERT_TRUE(platform::writeWholeFile(disk.path() + "/mine.mp3", "the user's own"));
        if (readOnly) {
            ASSERT_TRUE(disk.setReadOnly(true));
        } else {
            disk.fill();
        }
        paths_.dir = disk.path() + "/";
        RangedDownload download;
        ASSERT_TRUE(download.start(kAddress, paths_));
        ASSERT_TRUE(waitThreadPumping(download.thread(), 20000)) << "the worker never ended";
        EXPECT_EQ(download.end(), DownloadEnd::Failed);
        const std::set<std::string> held = readOnly ? std::set<std::string>{"mine.mp3"}
                                                    : std::set<std::string>{"mine.mp3", "filler"};
        EXPECT_EQ(namesIn(disk.path()), held);
        if (readOnly) {
            ASSERT_TRUE(disk.setReadOnly(false));
        }
    }
}

// The sound folder as another user's: nothing is asked of the site and nothing written there,
// as the fill of the sound folder refuses it, and the user is told why.
TEST_F(RangedDownloadTest, AFolderAnotherUserOwnsGetsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a folder to another user";
    site_.serveSound("/mp3/drum.mp3", sound_);
    const std::string sounds = folder_.path() + "/mp3cf";
    std::filesystem::create_directory(sounds);
    std::filesystem::permissions(sounds, std::filesystem::perms::all);
    ASSERT_EQ(::chown(sounds.c_str(), 65534, 65534), 0);
    paths_.dir = sounds + "/";
    forgetSaveFailuresForTesting();

    RangedDownload download;
    EXPECT_FALSE(download.start(kAddress, paths_));
    EXPECT_EQ(download.end(), DownloadEnd::Failed);
    EXPECT_TRUE(site_.requests().empty());
    EXPECT_TRUE(namesIn(sounds).empty());
    const std::vector<std::string> told = takeUntoldSaveFailures();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(sounds + ":", 0), 0u) << told[0];
    forgetSaveFailuresForTesting();
}

using testutil::OpenWatch;

// What stands at the temporary file's or the note's name in a sound folder others can write
// is taken for an earlier transfer's only where it is a regular file of this user's: another
// user's link there, aimed at a private file of this user's, is never opened (the file's text
// is the very address, so a note read through the link would continue the download; its
// length would go out in the range asked for), and another user's file is never continued.
// The download starts over and ends whole, in a file of this user's.
TEST_F(RangedDownloadTest, LeftoversThatAreNotTheBoardsOwnFilesAreNeverTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link or a file to another user";
    enum class Planted { LinkAtNote, LinkAtTemp, OthersTemp };
    const struct {
        const char* name;
        Planted planted;
    } cases[] = {
        {"another user's link at the note", Planted::LinkAtNote},
        {"another user's link at the temporary file", Planted::LinkAtTemp},
        {"another user's file at the temporary name", Planted::OthersTemp},
    };
    const std::string sounds = folder_.path() + "/mp3cf", home = folder_.path() + "/home";
    std::filesystem::create_directories(sounds);
    std::filesystem::permissions(sounds, std::filesystem::perms::all);
    std::filesystem::create_directories(home);
    paths_.dir = sounds + "/";
    const std::string privateFile = home + "/private.txt";
    site_.serveSound("/mp3/drum.mp3", sound_);
    std::size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string privateText = c.planted == Planted::LinkAtNote ? kAddress : std::string(30000, 's');
        std::ofstream(privateFile, std::ios::binary | std::ios::trunc) << privateText;
        ASSERT_EQ(::chmod(privateFile.c_str(), 0600), 0);
        const std::string plantedAt =
            platform::gbkToUtf8(c.planted == Planted::LinkAtNote ? paths_.addressNote() : paths_.temp());
        if (c.planted == Planted::OthersTemp) {
            std::ofstream(plantedAt, std::ios::binary) << std::string(20480, 'o');
            ASSERT_EQ(::chmod(plantedAt.c_str(), 0666), 0);
            ASSERT_EQ(::chown(plantedAt.c_str(), 65534, 65534), 0);
        } else {
            std::filesystem::create_symlink(privateFile, plantedAt);
            ASSERT_EQ(::lchown(plantedAt.c_str(), 65534, 65534), 0);
        }
        if (c.planted == Planted::LinkAtNote) {
            ASSERT_TRUE(platform::writeWholeFile(paths_.temp(), sound_.substr(0, 20480)));
        } else {
            ASSERT_TRUE(platform::writeWholeFile(paths_.addressNote(), kAddress));
        }
        const OpenWatch watch(privateFile);
        ASSERT_TRUE(watch.watching());

        RangedDownload download;
        EXPECT_EQ(run(download), DownloadEnd::Complete);
        EXPECT_FALSE(watch.opened()) << "the private file was opened through the link";
        EXPECT_EQ(download.resumeOffset(), 0);
        EXPECT_EQ(rangeAsked(asked++), "");
        EXPECT_TRUE(platform::readWholeFile(paths_.target()) == sound_) << "the sound is not whole at its name";
        struct stat target {};
        EXPECT_TRUE(::lstat(platform::gbkToUtf8(paths_.target()).c_str(), &target) == 0 && target.st_uid == ::geteuid())
            << "another user's file was filed";
        EXPECT_EQ(namesIn(sounds), std::set<std::string>{"鼓声.MP3"});
        EXPECT_EQ(platform::readWholeFile(privateFile), privateText);
        for (const auto& entry : std::filesystem::directory_iterator(sounds)) std::filesystem::remove(entry.path());
    }
}

// The temporary file of a resumed download, taken away from its name while the site holds
// its answer, and another user's file or link put there: the rest goes to the file measured
// at the start, nothing is written to or read through what stands at the name now, and the
// download fails rather than file another user's file as the sound.
TEST_F(RangedDownloadTest, ATemporaryFileSwappedMeanwhileIsNeitherContinuedNorFiled) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link or a file to another user";
    const std::string sounds = folder_.path() + "/mp3cf", home = folder_.path() + "/home";
    std::filesystem::create_directories(sounds);
    std::filesystem::permissions(sounds, std::filesystem::perms::all);
    std::filesystem::create_directories(home);
    paths_.dir = sounds + "/";
    const std::string privateFile = home + "/private.txt", movedAway = sounds + "/moved-away";
    const std::string theirs(20480, 't');
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "another user's link" : "another user's file");
        std::ofstream(privateFile, std::ios::binary | std::ios::trunc) << theirs;
        ASSERT_EQ(::chmod(privateFile.c_str(), 0600), 0);
        leaveTemp(sound_.substr(0, 20480));
        site_.serveSound("/mp3/drum.mp3", sound_, Serving::Held);
        const std::size_t asked = site_.requests().size();
        RangedDownload download;
        ASSERT_TRUE(download.start(kAddress, paths_));
        EXPECT_EQ(download.resumeOffset(), 20480);
        ASSERT_TRUE(site_.waitForRequests(asked + 1));

        const std::string temp = platform::gbkToUtf8(paths_.temp());
        ASSERT_EQ(::rename(temp.c_str(), movedAway.c_str()), 0);
        if (link) {
            std::filesystem::create_symlink(privateFile, temp);
            ASSERT_EQ(::lchown(temp.c_str(), 65534, 65534), 0);
        } else {
            std::ofstream(temp, std::ios::binary) << theirs;
            ASSERT_EQ(::chmod(temp.c_str(), 0666), 0);
            ASSERT_EQ(::chown(temp.c_str(), 65534, 65534), 0);
        }
        const OpenWatch watch(link ? privateFile : temp);
        ASSERT_TRUE(watch.watching());
        site_.releaseHeld();
        ASSERT_TRUE(waitThreadPumping(download.thread(), 20000)) << "the worker never ended";

        EXPECT_EQ(download.end(), DownloadEnd::Failed);
        EXPECT_FALSE(watch.opened()) << "what was put at the temporary name was opened";
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(platform::gbkToUtf8(paths_.target()))))
            << "filed";
        EXPECT_TRUE(platform::readWholeFile(privateFile) == theirs) << "the private file changed";
        EXPECT_TRUE(platform::readWholeFile(movedAway) == sound_) << "the rest went elsewhere";
        for (const auto& entry : std::filesystem::directory_iterator(sounds)) std::filesystem::remove(entry.path());
    }
}

// Bytes this process has read so far, sockets included (the kernel's count).
std::int64_t bytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = -1;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// A file of 2 GB at the note's name (a sparse one: made in a moment) is no note of the
// program's: the start reads no more of it than an address takes, keeping the window
// answering, and the download starts over.
TEST_F(RangedDownloadTest, ANoteLongerThanAnAddressIsNotRead) {
    site_.serveSound("/mp3/drum.mp3", sound_);
    ASSERT_TRUE(platform::writeWholeFile(paths_.temp(), sound_.substr(0, 20480)));
    {
        std::ofstream(platform::gbkToUtf8(paths_.addressNote()), std::ios::binary) << kAddress;
    }
    std::filesystem::resize_file(platform::gbkToUtf8(paths_.addressNote()), std::uintmax_t{2} << 30);
    const std::int64_t readBefore = bytesReadByProcess();
    ASSERT_GE(readBefore, 0) << "no count of bytes read";

    RangedDownload download;
    ASSERT_TRUE(download.start(kAddress, paths_));
    const std::int64_t readByStart = bytesReadByProcess() - readBefore;
    EXPECT_LT(readByStart, std::int64_t{4} << 20) << "the start read the note whole";
    ASSERT_TRUE(waitThreadPumping(download.thread(), 20000)) << "the worker never ended";
    EXPECT_EQ(download.end(), DownloadEnd::Complete);
    EXPECT_EQ(download.resumeOffset(), 0);
    EXPECT_EQ(rangeAsked(0), "");
    EXPECT_EQ(platform::readWholeFile(paths_.target()), sound_);
    EXPECT_EQ(folderNames(), std::set<std::string>{"鼓声.MP3"});
}

TEST_F(RangedDownloadTest, ResumeAppendsTheRestWhenTheServerAnswersTheRange) {
    site_.serveSound("/mp3/drum.mp3", sound_);
    leaveTemp(sound_.substr(0, 20480));
    RangedDownload download;
    ASSERT_EQ(run(download), DownloadEnd::Complete);
    EXPECT_EQ(download.resumeOffset(), 20480);
    EXPECT_EQ(rangeAsked(0), "bytes=20480-");
    EXPECT_NE(site_.requests()[0].raw.find("\r\nRange:bytes=20480-\r\n"), std::string::npos);
    EXPECT_EQ(platform::readWholeFile(paths_.target()), sound_);
    EXPECT_EQ(folderNames(), std::set<std::string>{"鼓声.MP3"});
}

TEST_F(RangedDownloadTest, LeftoversOfAnotherSoundAreNeverContinued) {
    const struct {
        const char* name;
        bool note;
        std::string noteAddress;
        Serving serving;
    } cases[] = {
        {"note names another address", true, "http://file.sound-site.test/mp3/other.mp3", Serving::Ranged},
        {"no note", false, "", Serving::Ranged},
        {"server ignores the range", true, kAddress, Serving::IgnoresRange},
    };
    std::size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.serveSound("/mp3/drum.mp3", sound_, c.serving);
        ASSERT_TRUE(platform::writeWholeFile(paths_.temp(), std::string(20480, 'o')));
        if (c.note) {
            ASSERT_TRUE(platform::writeWholeFile(paths_.addressNote(), c.noteAddress));
        }
        RangedDownload download;
        ASSERT_EQ(run(download), DownloadEnd::Complete);
        EXPECT_EQ(platform::readWholeFile(paths_.target()), sound_) << "no old byte in front, no second copy";
        EXPECT_EQ(folderNames(), std::set<std::string>{"鼓声.MP3"});
        EXPECT_EQ(rangeAsked(requests++), c.serving == Serving::IgnoresRange ? "bytes=20480-" : "");
        platform::deleteFile(paths_.target());
    }
}

TEST_F(RangedDownloadTest, HostileAnswersLeaveNoHalfFile) {
    const struct {
        const char* name;
        Serving serving;
        bool served;
        DownloadEnd fresh, resumed;
    } cases[] = {
        {"404 page", Serving::Ranged, false, DownloadEnd::Failed, DownloadEnd::Failed},
        {"short body", Serving::ShortBody, true, DownloadEnd::Failed, DownloadEnd::Failed},
        {"stalls half way", Serving::Stalls, true, DownloadEnd::Failed, DownloadEnd::Failed},
        // The announced length ends the body: what follows it is no part of the file.
        {"body far longer than announced", Serving::LongerBody, true, DownloadEnd::Complete, DownloadEnd::Complete},
        {"no length, ended by closing", Serving::NoLength, true, DownloadEnd::Complete, DownloadEnd::Complete},
        // Part of a file is only taken from where it was asked for.
        {"206 from byte 0", Serving::WrongRange, true, DownloadEnd::Complete, DownloadEnd::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSite site;
        platform::net::setConnectTo({site.connectToEntry("file.sound-site.test")});
        if (c.served) site.serveSound("/mp3/drum.mp3", sound_, c.serving);
        for (const bool resuming : {false, true}) {
            SCOPED_TRACE(resuming ? "resuming" : "fresh");
            if (resuming) leaveTemp(sound_.substr(0, 20480));
            RangedDownload download;
            // A short wait for a byte only where the site falls silent: a loaded machine may
            // leave a pause that long in any transfer.
            DownloadLimits limits;
            if (c.serving == Serving::Stalls) limits.stallMs = 500;
            const DownloadEnd end = resuming ? c.resumed : c.fresh;
            ASSERT_EQ(run(download, limits), end);
            if (end == DownloadEnd::Complete) {
                EXPECT_EQ(platform::readWholeFile(paths_.target()), sound_);
                EXPECT_EQ(folderNames(), std::set<std::string>{"鼓声.MP3"});
                platform::deleteFile(paths_.target());
            } else {
                EXPECT_EQ(folderNames(), std::set<std::string>{});
            }
        }
    }
}

TEST_F(RangedDownloadTest, AStoppedTransferIsContinuedByTheNextDownload) {
    site_.serveSound("/mp3/drum.mp3", sound_, Serving::Stalls);
    {
        RangedDownload download;
        ASSERT_TRUE(download.start(kAddress, paths_));
        while (download.heldBytes() < 25000 && !download.ended()) waitThreadPumping(download.thread(), 10);
        download.stop();
        ASSERT_TRUE(waitThreadPumping(download.thread(), 5000));
        ASSERT_EQ(download.end(), DownloadEnd::Stopped);
    }
    EXPECT_EQ(folderNames(), (std::set<std::string>{"鼓声.MP3.tmp", "鼓声.MP3.tmp.src"}));
    EXPECT_EQ(platform::readWholeFile(paths_.temp()), sound_.substr(0, 25000));

    site_.serveSound("/mp3/drum.mp3", sound_, Serving::Ranged);
    RangedDownload again;
    ASSERT_EQ(run(again), DownloadEnd::Complete);
    EXPECT_EQ(again.resumeOffset(), 25000);
    EXPECT_EQ(platform::readWholeFile(paths_.target()), sound_);
}

TEST_F(RangedDownloadTest, AFileThatAppearedAtTheTargetIsKept) {
    site_.serveSound("/mp3/drum.mp3", sound_);
    ASSERT_TRUE(platform::writeWholeFile(paths_.target(), "the user's own"));
    RangedDownload download;
    EXPECT_EQ(run(download), DownloadEnd::Failed);
    EXPECT_EQ(platform::readWholeFile(paths_.target()), "the user's own");
    EXPECT_EQ(folderNames(), std::set<std::string>{"鼓声.MP3"});
}

// A kill while the finished sound is tagged leaves only files of the program's temporary
// form, which the next start removes: no whole download with its note kept for good. The
// user's own copies beside the sound are never taken for leftovers.
TEST_F(RangedDownloadTest, ATagCutOffLeavesOnlyWhatTheNextStartRemoves) {
    namespace fs = std::filesystem;
    site_.serveSound("/mp3/drum.mp3", sound_);
    const std::set<std::string> usersCopies{"鼓声.MP3.backup", "鼓声.MP3.201224"};
    for (const std::string& name : usersCopies) ASSERT_TRUE(platform::writeWholeFile(paths_.dir + name, "mine"));
    testutil::TempFolder killed;  // the folder as a kill at the first block of the tag's copy leaves it
    tagWriterHook() = [&] {
        if (!fs::is_empty(killed.path())) return;
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            fs::copy_file(entry.path(), fs::path(killed.path()) / entry.path().filename());
    };
    DownloadTag fields;
    fields.title = "鼓声";
    RangedDownload download;
    ASSERT_TRUE(download.start(kAddress, paths_, {}, buildId3Tag(fields)));
    ASSERT_TRUE(waitThreadPumping(download.thread(), 20000)) << "the worker never ended";
    tagWriterHook() = nullptr;
    ASSERT_EQ(download.end(), DownloadEnd::Complete);
    EXPECT_TRUE(platform::readWholeFile(paths_.target()) == buildId3Tag(fields) + sound_);
    std::set<std::string> expected = usersCopies;
    expected.insert("鼓声.MP3");
    EXPECT_EQ(folderNames(), expected);

    ASSERT_FALSE(fs::is_empty(killed.path())) << "the tag was written";
    platform::removeLeftoverTemporariesIn(killed.path());
    EXPECT_EQ(namesIn(killed.path()), usersCopies);
}

}  // namespace
}  // namespace sonivex
