#include "platform/kernel/filehandle.h"
#include "platform/kernel/files.h"
#include "platform/kernel/reach.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/kernel/taken_names.h"
#include "platform/kernel/temp_folder.h"
#include "support/SmallFileSystem.h"

namespace platform {
namespace {

void touch(const std::string& utf8Path, const std::string& bytes = "x") { std::ofstream(utf8Path) << bytes; }

std::vector<std::string> names(const std::vector<FoundEntry>& entries) {
    std::vector<std::string> out;
    for (const FoundEntry& e : entries) out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Wildcard, MatchesWholeNamesOnly) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"a.mp3", "*.mp3", true},      {"A.MP3", "*.mp3", true},     {"x.mp3a", "*.mp3", false},
        {"mp3", "*.mp3", false},       {".mp3", "*.mp3", true},      {"a.mp3.wav", "*.mp3", false},
        {"a.b.mp3", "*.mp3", true},    {"anything", "*", true},      {"noext", "*.*", true},
        {"ab.wav", "a?.wav", true},    {"abc.wav", "a?.wav", false}, {"音.wav", "?.wav", true},
        {"导师按键.mp3", "导师*.mp3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.match);
    }
}

class FilesTest : public ::testing::Test {
protected:
    testutil::TempFolder dir;
    // The folder as the program writes it: with "\" separators.
    std::string gbk(const std::string& name) const { return dir.path() + "\\" + name; }
};

TEST_F(FilesTest, ListingYieldsFilesWithTheExactExtensionOnly) {
    touch(dir / "a.mp3");
    touch(dir / "B.MP3");
    touch(dir / "c.mp3a");
    touch(dir / "d.wav");
    std::filesystem::create_directory(dir / "folder.mp3");
    touch(dir / reinterpret_cast<const char*>(u8"音效.mp3"));
    touch(dir / "\xF0\x9F\x98\x80.mp3");  // a name with no GBK form: skipped, not mangled
    const std::vector<std::string> expected = {"B.MP3", "a.mp3", "音效.mp3"};
    EXPECT_EQ(names(findEntries(dir.path(), "*.mp3")), expected);
    EXPECT_EQ(names(findEntries(dir.path() + "\\", "*.mp3", FindWhat::FoldersOnly)),
              std::vector<std::string>{"folder.mp3"});
    EXPECT_TRUE(findEntries(dir / "missing", "*").empty());
}

TEST_F(FilesTest, WholeFileRoundTripThroughBackslashPathWithTrailByte) {
    const std::string folder = gbk("昞");
    ASSERT_TRUE(createFolder(folder));
    EXPECT_FALSE(createFolder(folder));  // already there
    EXPECT_TRUE(isFolder(folder));
    const std::string file = folder + "\\列表.dll";
    const std::string bytes("\xA1\xFB\xA1\xFA\r\n\0end", 9);
    ASSERT_TRUE(writeWholeFile(file, bytes));
    EXPECT_EQ(readWholeFile(file).value_or("<none>"), bytes);
    EXPECT_EQ(fileSize(file).value_or(-1), 9);
    EXPECT_TRUE(isRegularFile(file));
    // No temporary file is left beside it.
    EXPECT_EQ(names(findEntries(folder, "*")), std::vector<std::string>{"列表.dll"});
}

// A file set aside keeps its bytes under a hidden name of the temporary form beside it (a GBK
// name too), which the folder's clean-up then removes; what cannot be set aside stays put.
TEST_F(FilesTest, ASetAsideFileTakesTheTemporaryFormAndTheCleanUpTakesIt) {
    const std::string file = gbk("鼓声.MP3.tmp");
    ASSERT_TRUE(writeWholeFile(file, "whole download"));
    const std::optional<std::string> aside = setAsideAsTemporary(file);
    ASSERT_TRUE(aside);
    EXPECT_FALSE(pathExists(file));
    EXPECT_EQ(readWholeFile(*aside).value_or("<none>"), "whole download");
    const std::vector<std::string> listed = names(findEntries(dir.path(), "*"));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(isTemporaryName(listed[0], std::string_view("鼓声.MP3.tmp"))) << listed[0];
    EXPECT_EQ(removeLeftoverTemporaries(gbk("鼓声.MP3")), 0) << "the temporary of another name";
    EXPECT_EQ(removeLeftoverTemporaries(file), 1);
    EXPECT_TRUE(findEntries(dir.path(), "*").empty());

    ASSERT_TRUE(createFolder(gbk("folder")));
    for (const std::string& refused : {gbk("missing"), gbk("folder")}) {
        EXPECT_FALSE(setAsideAsTemporary(refused)) << refused;
    }
    EXPECT_EQ(names(findEntries(dir.path(), "*", FindWhat::Both)), std::vector<std::string>{"folder"});
}

TEST_F(FilesTest, WriteReplacesAndFailuresReportFalse) {
    const std::string file = gbk("f.txt");
    ASSERT_TRUE(writeWholeFile(file, "long old content"));
    ASSERT_TRUE(writeWholeFile(file, "new"));
    EXPECT_EQ(readWholeFile(file).value_or(""), "new");
    // A new file gets the usual mode; a replaced file keeps its own.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    ::chmod((dir / "f.txt").c_str(), 0640);
    ASSERT_TRUE(writeWholeFile(file, "again"));
    ASSERT_EQ(::stat((dir / "f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(writeWholeFile(gbk("missing\\f.txt"), "x"));  // no such folder
    EXPECT_FALSE(writeWholeFile(dir.path(), "x"));              // a folder
    EXPECT_FALSE(readWholeFile(gbk("nothing")).has_value());
    EXPECT_FALSE(readWholeFile(dir.path()).has_value());
    EXPECT_FALSE(pathExists("/tmp/\x81"));  // not GBK: never reaches the file system
}

TEST_F(FilesTest, FifosAndDevicesAreRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // no writer: an open would wait forever
    struct Case {
        const char* label;
        std::string path;
    };
    const Case cases[] = {{"fifo", gbk("pipe")}, {"endless device", "/dev/zero"}, {"empty device", "/dev/null"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(readWholeFile(c.path).has_value());
        EXPECT_FALSE(File::open(c.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
        EXPECT_FALSE(File::open(c.path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS));
    }
    EXPECT_FALSE(writeWholeFile(gbk("pipe"), "x"));
    EXPECT_FALSE(copyFile(gbk("pipe"), gbk("copy"), false));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // still the pipe, not replaced by a file
    EXPECT_FALSE(pathExists(gbk("copy")));
}

TEST_F(FilesTest, WritesGoThroughSymbolicLinks) {
    ASSERT_TRUE(createFolder(gbk("real")));
    ASSERT_TRUE(writeWholeFile(gbk("real\\设置.dll"), "old"));
    ASSERT_EQ(::symlink(reinterpret_cast<const char*>(u8"real/设置.dll"), (dir / "link.dll").c_str()), 0);
    ASSERT_EQ(::symlink("real/missing.dll", (dir / "dangling.dll").c_str()), 0);

    ASSERT_TRUE(writeWholeFile(gbk("link.dll"), "new"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "link.dll").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readWholeFile(gbk("real\\设置.dll")).value_or(""), "new");
    EXPECT_EQ(names(findEntries(gbk("real"), "*")), std::vector<std::string>{"设置.dll"});

    EXPECT_FALSE(writeWholeFile(gbk("dangling.dll"), "x"));
    ASSERT_EQ(::lstat((dir / "dangling.dll").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(pathExists(gbk("real\\missing.dll")));
}

// A link another user planted in a folder others can write (the board's user's file moved
// away, the link aimed at any file of theirs) is never followed by a write, whichever way
// the write goes: the file it leads to keeps its bytes, the link stays, and the reason is
// told. The user's own link, also one that leads to another user's link, is judged by the
// last link on the way.
TEST_F(FilesTest, NoWriteFollowsALinkAnotherUserOwns) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    constexpr uid_t kOtherUser = 65534;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    touch(dir / "notes.txt", "my notes");
    ASSERT_EQ(::symlink((dir / "notes.txt").c_str(), (dir / "datlieb1.dll").c_str()), 0);
    ASSERT_EQ(::lchown((dir / "datlieb1.dll").c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::symlink("datlieb1.dll", (dir / "mine.dll").c_str()), 0);  // this user's, to the planted one
    ASSERT_EQ(::lchown((dir / "mine.dll").c_str(), ::geteuid(), ::getegid()), 0);
    touch(dir / "source", "copied");
    struct Write {
        const char* label;
        std::function<bool(const std::string&)> write;
        bool toldWhy;  // the whole-file functions keep the reason
    };
    const Write writes[] = {
        {"whole file", [](const std::string& path) { return writeWholeFile(path, "board"); }, true},
        {"replacement", [](const std::string& path) { return FileReplacement::begin(path).has_value(); }, true},
        {"copy over it", [this](const std::string& path) { return copyFile(gbk("source"), path, false); }, true},
        {"open for writing",
         [](const std::string& path) { return File::open(path, GENERIC_WRITE, 0, CREATE_ALWAYS).has_value(); }, false},
        {"open to add", [](const std::string& path) { return File::open(path, GENERIC_WRITE, 0, OPEN_ALWAYS).has_value(); },
         false},
    };
    for (const char* name : {"datlieb1.dll", "mine.dll"}) {
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(name) + ", " + w.label);
            EXPECT_TRUE(isForeignLink(gbk(name)));
            EXPECT_FALSE(w.write(gbk(name)));
            if (w.toldWhy) {
                EXPECT_EQ(lastFileError(), EACCES);
            }
            EXPECT_EQ(readWholeFile(gbk("notes.txt")).value_or(""), "my notes");
            struct stat st {};
            ASSERT_EQ(::lstat((dir / "datlieb1.dll").c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_EQ(st.st_uid, kOtherUser);
        }
    }
    EXPECT_EQ(names(findEntries(dir.path(), "*", FindWhat::Both)),
              (std::vector<std::string>{"datlieb1.dll", "mine.dll", "notes.txt", "source"}))
        << "a temporary file was left";
    // The user's own link to the notes is followed as before, and no file is a foreign link.
    ASSERT_EQ(::unlink((dir / "datlieb1.dll").c_str()), 0);
    ASSERT_EQ(::symlink("notes.txt", (dir / "datlieb1.dll").c_str()), 0);
    EXPECT_FALSE(isForeignLink(gbk("datlieb1.dll")));
    EXPECT_FALSE(isForeignLink(gbk("notes.txt")));
    EXPECT_TRUE(writeWholeFile(gbk("datlieb1.dll"), "board"));
    EXPECT_EQ(readWholeFile(gbk("notes.txt")).value_or(""), "board");
}

// A look at a name goes by the link rule too: another user's link there is something at the
// name, but never the file or folder it leads to, nor its size; the user's own link is looked
// through.
TEST_F(FilesTest, ALookNeverGoesThroughALinkAnotherUserOwns) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    constexpr uid_t kOtherUser = 65534;
    touch(dir / "notes.txt", "my notes");
    ASSERT_TRUE(createFolder(gbk("private")));
    const auto link = [&](const char* name, const char* to, uid_t owner) {
        ASSERT_EQ(::symlink(to, (dir / name).c_str()), 0);
        ASSERT_EQ(::lchown((dir / name).c_str(), owner, owner), 0);
    };
    link("planted", "notes.txt", kOtherUser);
    link("planted-folder", "private", kOtherUser);
    link("mine", "notes.txt", ::geteuid());
    const struct {
        const char* name;
        bool exists, folder, file;
        std::int64_t size;  // -1: none
    } kCases[] = {
        {"planted", true, false, false, -1},
        {"planted-folder", true, false, false, -1},
        {"planted-folder\\inside", false, false, false, -1},
        {"mine", true, false, true, 8},
        {"private", true, true, false, -1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pathExists(gbk(c.name)), c.exists);
        EXPECT_EQ(isFolder(gbk(c.name)), c.folder);
        EXPECT_EQ(isRegularFile(gbk(c.name)), c.file);
        EXPECT_EQ(fileSize(gbk(c.name)).value_or(-1), c.size);
    }
    EXPECT_FALSE(createFolders(gbk("planted-folder\\made")));
    EXPECT_FALSE(std::filesystem::exists(dir / "private/made"));
    EXPECT_TRUE(isFolder("/"));
    EXPECT_TRUE(isFolder(dir.path() + "\\"));
}

// The data folder is held from the start as a root of every walk: a path under its name
// reaches the folder held, whatever another user puts at the name later, for every road.
TEST_F(FilesTest, APathUnderAHeldRootReachesTheFolderHeld) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    constexpr uid_t kOtherUser = 65534;
    const struct RootsLetGo {
        ~RootsLetGo() { releaseRootsForTesting(); }
    } rootsLetGo;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_TRUE(createFolders(gbk("data")) && createFolders(gbk("private")));
    touch(dir / "private/datlieb1.dll", "the user's private file");
    holdRoot(dir / "data", reachFolder(dir / "data"));
    ASSERT_EQ(::rename((dir / "data").c_str(), (dir / "held").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "private").c_str(), (dir / "data").c_str()), 0);
    ASSERT_EQ(::lchown((dir / "data").c_str(), kOtherUser, kOtherUser), 0);

    const std::string board = gbk("data\\datlieb1.dll");
    EXPECT_TRUE(writeWholeFile(board, "board"));
    EXPECT_EQ(readOwnFile(board).value_or(""), "board");
    EXPECT_TRUE(writeNewFile(gbk("data\\qvdat.dll"), "settings"));
    EXPECT_TRUE(createFolders(gbk("data\\mp3cf")));
    auto download = File::open(gbk("data\\mp3cf\\a.MP3.tmp"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_TRUE(download);
    EXPECT_TRUE(download->write("sound"));
    download->close();
    EXPECT_TRUE(isRegularFile(gbk("data\\mp3cf\\a.MP3.tmp")));

    EXPECT_EQ(readWholeFile(gbk("held\\datlieb1.dll")).value_or(""), "board");
    EXPECT_EQ(readWholeFile(gbk("held\\qvdat.dll")).value_or(""), "settings");
    EXPECT_EQ(readWholeFile(gbk("held\\mp3cf\\a.MP3.tmp")).value_or(""), "sound");
    EXPECT_EQ(names(findEntries(gbk("private"), "*", FindWhat::Both)), std::vector<std::string>{"datlieb1.dll"});
    EXPECT_EQ(readWholeFile(gbk("private\\datlieb1.dll")).value_or(""), "the user's private file");
}

// The files of a folder others can write are read only where the name is the user's own:
// through the user's links, never through one another user owns, at the name or further
// on, nor through a link put where a replacement found a file. What is read comes with its
// mode.
TEST_F(FilesTest, AnOwnFileIsNeverReadThroughALinkAnotherUserOwns) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user gives a link to another user";
    constexpr uid_t kOtherUser = 65534;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    touch(dir / "notes.txt", "my notes");
    ASSERT_EQ(::chmod((dir / "notes.txt").c_str(), 0640), 0);
    const auto link = [&](const char* name, const char* to, uid_t owner) {
        ASSERT_EQ(::symlink(to, (dir / name).c_str()), 0);
        ASSERT_EQ(::lchown((dir / name).c_str(), owner, owner), 0);
    };
    link("planted", "notes.txt", kOtherUser);
    link("mine", "notes.txt", ::geteuid());
    link("mine-to-planted", "planted", ::geteuid());
    link("dangling", "nowhere", ::geteuid());
    const struct {
        const char* name;
        bool read;
        int error;
    } kCases[] = {
        {"notes.txt", true, 0},         {"mine", true, 0},           {"planted", false, EACCES},
        {"mine-to-planted", false, EACCES}, {"dangling", false, ENOENT}, {"missing", false, ENOENT},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::optional<FileStamp> stamp;
        unsigned mode = 0;
        const std::optional<std::string> bytes = readOwnFile(gbk(c.name), &stamp, &mode);
        EXPECT_EQ(bytes.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(*bytes, "my notes");
            EXPECT_EQ(mode, 0640u);
            EXPECT_EQ(stamp, fileStamp(gbk("notes.txt")));
        } else {
            EXPECT_EQ(lastFileError(), c.error);
            EXPECT_FALSE(stamp.has_value());
        }
    }

    // A replacement that found a file reads what stands at its place now, never through a
    // link put there since: the write-through read is refused as another user's would be.
    touch(dir / "board.dll", "board");
    std::optional<FileReplacement> file = FileReplacement::begin(gbk("board.dll"));
    ASSERT_TRUE(file);
    touch(dir / "later", "another program's");
    ASSERT_EQ(::chmod((dir / "later").c_str(), 0600), 0);
    ASSERT_EQ(::rename((dir / "later").c_str(), (dir / "board.dll").c_str()), 0);
    unsigned mode = 0;
    EXPECT_EQ(file->readTarget(nullptr, &mode), "another program's");
    EXPECT_EQ(mode, 0600u);
    ASSERT_EQ(::unlink((dir / "board.dll").c_str()), 0);
    EXPECT_FALSE(file->readTarget());
    EXPECT_EQ(lastFileError(), ENOENT);
    link("board.dll", "notes.txt", ::geteuid());
    EXPECT_FALSE(file->readTarget());
    EXPECT_EQ(lastFileError(), EACCES);
    EXPECT_FALSE(file->readReplaced());
    EXPECT_EQ(lastFileError(), EACCES);
}

// A new file takes a free name only: whatever holds the name, a dangling link included,
// fails it with EEXIST and stays as it was, and what the link names is not made. The file
// gets the mode given.
TEST_F(FilesTest, ANewFileTakesOnlyAFreeNameWithTheModeGiven) {
    const std::vector<std::string> taken = testutil::plantTakenNames(dir);
    ASSERT_EQ(taken.size(), 3u);
    for (const std::string& name : taken) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(writeNewFile(gbk(name), "new", 0600));
        EXPECT_EQ(lastFileError(), EEXIST);
    }
    EXPECT_FALSE(pathExists(gbk("made-through-link")));
    EXPECT_EQ(readWholeFile(gbk("taken")).value_or(""), "someone's");
    for (const mode_t mode : {0600, 0640, 0444}) {
        const std::string name = "free" + std::to_string(mode);
        ASSERT_TRUE(writeNewFile(gbk(name), "new", mode));
        EXPECT_EQ(readWholeFile(gbk(name)).value_or(""), "new");
        struct stat st {};
        ASSERT_EQ(::lstat((dir / name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    std::vector<std::string> entries;  // dangling links included
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) entries.push_back(entry.path().filename());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"dangling", "free292", "free384", "free416", "link", "taken"}))
        << "a temporary file was left";
}

// A copy is for no more eyes than its file: it takes the file's mode, made new or replacing.
TEST_F(FilesTest, ACopyTakesTheModeOfTheFileItCopies) {
    for (const bool failIfExists : {true, false}) {
        for (const mode_t mode : {0600, 0640, 0644}) {
            SCOPED_TRACE(std::to_string(mode) + (failIfExists ? " new" : " replacing"));
            touch(dir / "kept", "bytes");
            ASSERT_EQ(::chmod((dir / "kept").c_str(), mode), 0);
            if (!failIfExists) touch(dir / "copy", "old");
            ASSERT_TRUE(copyFile(gbk("kept"), gbk("copy"), failIfExists));
            EXPECT_EQ(readWholeFile(gbk("copy")).value_or(""), "bytes");
            struct stat st {};
            ASSERT_EQ(::stat((dir / "copy").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
            ::unlink((dir / "copy").c_str());
        }
    }
}

// A file the user made read-only is left alone: the rename that replaces a file needs only
// its folder to be writable, so the mode is what tells. Its bytes, its mode and the folder
// stay as they were, with the reason kept for the caller; a file the process may write is
// replaced as before, its mode kept.
TEST_F(FilesTest, AReadOnlyFileIsNeverReplaced) {
    struct Case {
        const char* label;
        mode_t mode;
        bool readOnly;
    };
    const Case cases[] = {
        {"chmod 444", 0444, true},
        {"chmod 555", 0555, true},
        {"owner read only", 0400, true},
        {"owner writes only", 0200, false},
        {"usual", 0644, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = gbk("datlieb1.dll");
        ASSERT_TRUE(writeWholeFile(file, "stored board"));
        ASSERT_EQ(::chmod((dir / "datlieb1.dll").c_str(), c.mode), 0);
        EXPECT_EQ(isReadOnlyFile(file), c.readOnly);

        EXPECT_EQ(writeWholeFile(file, "changed board"), !c.readOnly);
        EXPECT_EQ(lastFileError(), c.readOnly ? EACCES : 0);
        EXPECT_EQ(readWholeFile(file).value_or(""), c.readOnly ? "stored board" : "changed board");
        struct stat st {};
        ASSERT_EQ(::stat((dir / "datlieb1.dll").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_FALSE(FileReplacement::begin(file).has_value() && c.readOnly);
        EXPECT_EQ(names(findEntries(dir.path(), "*", FindWhat::Both)), std::vector<std::string>{"datlieb1.dll"});
        ::chmod((dir / "datlieb1.dll").c_str(), 0644);
    }
    // Through a link the file it leads to decides.
    ASSERT_EQ(::symlink("datlieb1.dll", (dir / "link.dll").c_str()), 0);
    ::chmod((dir / "datlieb1.dll").c_str(), 0444);
    EXPECT_TRUE(isReadOnlyFile(gbk("link.dll")));
    EXPECT_FALSE(writeWholeFile(gbk("link.dll"), "x"));
    EXPECT_FALSE(isReadOnlyFile(gbk("missing.dll")));
    EXPECT_FALSE(isReadOnlyFile(dir.path()));
}

// An access list of a file as the kernel stores it (the "system.posix_acl_access"
// attribute): the owner's, the group's and the others' entries, one named user's, and the
// mask that bounds the named one and the group's.
bool setAccessList(const std::string& path, unsigned owner, uid_t user, unsigned userPerms, unsigned group,
                   unsigned other) {
    struct Entry {
        std::uint16_t tag, perms;
        std::uint32_t id;
    };
    constexpr std::uint32_t kNoId = 0xFFFFFFFFu;
    const std::uint32_t version = 2;
    const Entry entries[] = {{0x01, static_cast<std::uint16_t>(owner), kNoId},
                             {0x02, static_cast<std::uint16_t>(userPerms), static_cast<std::uint32_t>(user)},
                             {0x04, static_cast<std::uint16_t>(group), kNoId},
                             {0x10, static_cast<std::uint16_t>(userPerms | group), kNoId},
                             {0x20, static_cast<std::uint16_t>(other), kNoId}};
    std::string value(reinterpret_cast<const char*>(&version), sizeof version);
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return ::setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}

// What a process of another user (no groups of the file's) finds of the file: bit 0 set
// when isReadOnlyFile says read-only, bit 1 when a write replaced it; -1 when the test could
// not run as that user.
int asOtherUser(uid_t user, const std::string& gbkFile) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
            ::_exit(100);
        const bool readOnly = isReadOnlyFile(gbkFile);
        const bool written = writeWholeFile(gbkFile, "changed board");
        ::_exit((readOnly ? 1 : 0) | (written ? 2 : 0));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 3)
        return -1;
    return WEXITSTATUS(status);
}

// The system decides, access lists included, both ways: a list that lets a user write a
// file whose mode bits would not, and one that keeps a user from writing a file whose mode
// bits would let every user write. Another user's process asks (the super-user, who runs
// the tests, writes anything), and what it finds is what its write does.
TEST_F(FilesTest, TheSystemSaysWhetherAFileIsReadOnlyAccessListsIncluded) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user is played by the super-user only";
    constexpr uid_t kUser = 65534;
    constexpr unsigned kRead = 4, kWrite = 2;
    struct Case {
        const char* label;
        mode_t mode;
        bool listed;  // an access list for kUser, with the permissions below
        unsigned userPerms;
        bool readOnly;
    };
    const Case cases[] = {
        {"others read only", 0644, false, 0, true},
        {"others write", 0666, false, 0, false},
        {"the list lets the user write, the mode bits do not", 0644, true, kRead | kWrite, false},
        {"the list keeps the user from writing, the mode bits let all", 0666, true, kRead, true},
    };
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = gbk("datlieb1.dll");
        ::unlink((dir / "datlieb1.dll").c_str());
        ASSERT_TRUE(writeWholeFile(file, "stored board"));
        ASSERT_EQ(::chmod((dir / "datlieb1.dll").c_str(), c.mode), 0);
        const unsigned other = c.mode & 07;
        if (c.listed && !setAccessList(dir / "datlieb1.dll", kRead | kWrite, kUser, c.userPerms, kRead, other))
            GTEST_SKIP() << "the file system keeps no access lists: " << std::strerror(errno);
        const int found = asOtherUser(kUser, file);
        ASSERT_GE(found, 0) << "the test could not run as user " << kUser;
        EXPECT_EQ((found & 1) != 0, c.readOnly);
        EXPECT_EQ((found & 2) != 0, !c.readOnly) << "what the check said is not what the write did";
        EXPECT_EQ(readWholeFile(file).value_or(""), c.readOnly ? "stored board" : "changed board");
    }
}

// The immutable attribute (chattr +i) of a file, set while it lives: the file system
// refuses every write, the super-user's too, and the file cannot be removed until it goes.
class Immutable {
public:
    explicit Immutable(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        set_ = fd_ >= 0 && change(FS_IMMUTABLE_FL);
    }
    ~Immutable() {
        if (set_) change(0);
        if (fd_ >= 0) ::close(fd_);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
    bool set() const { return set_; }

private:
    bool change(int flag) {
        int flags = 0;
        if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
        flags = (flags & ~FS_IMMUTABLE_FL) | flag;
        return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    int fd_;
    bool set_ = false;
};

// The super-user writes nearly anything, but not a file made immutable: that one is
// read-only to the program as a file its owner may not write, and is never replaced.
TEST_F(FilesTest, AnImmutableFileIsReadOnlyToTheSuperUserToo) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the super-user sets the attribute";
    const std::string file = gbk("datlieb1.dll");
    ASSERT_TRUE(writeWholeFile(file, "stored board"));
    const Immutable immutable(dir / "datlieb1.dll");
    if (!immutable.set()) GTEST_SKIP() << "the file system keeps no immutable attribute: " << std::strerror(errno);
    EXPECT_TRUE(isReadOnlyFile(file));
    EXPECT_FALSE(writeWholeFile(file, "changed board"));
    EXPECT_EQ(lastFileError(), EACCES);
    EXPECT_EQ(readWholeFile(file).value_or(""), "stored board");
    EXPECT_EQ(names(findEntries(dir.path(), "*", FindWhat::Both)), std::vector<std::string>{"datlieb1.dll"});
}

// On a full file system a replacement fails with the system's reason and leaves the old
// file whole and nothing beside it; once there is room it goes through and the reason is
// cleared. A file system turned read-only fails the same way, with its own reason.
TEST(FilesFullDisk, AFailedReplacementKeepsTheOldFileWholeAndTellsWhy) {
    testutil::SmallFileSystem disk(64);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    const std::string file = disk.path() + "\\qvdat.dll";
    const std::string old = "[yinliang]\r\ndaxiao=80\r\n";
    ASSERT_TRUE(writeWholeFile(file, old));
    disk.fill();

    const std::string bigger = old + std::string(8192, 'x');
    EXPECT_FALSE(writeWholeFile(file, bigger));
    EXPECT_EQ(lastFileError(), ENOSPC);
    EXPECT_EQ(readWholeFile(file).value_or(""), old);
    EXPECT_EQ(names(findEntries(disk.path(), "*", FindWhat::Both)), (std::vector<std::string>{"filler", "qvdat.dll"}))
        << "a temporary file was left";

    disk.free();
    ASSERT_TRUE(writeWholeFile(file, bigger));
    EXPECT_EQ(lastFileError(), 0);
    EXPECT_EQ(readWholeFile(file).value_or(""), bigger);

    ASSERT_TRUE(disk.setReadOnly(true));
    EXPECT_FALSE(writeWholeFile(file, old));
    EXPECT_EQ(lastFileError(), EROFS);
    EXPECT_EQ(readWholeFile(file).value_or(""), bigger);
    ASSERT_TRUE(disk.setReadOnly(false));
}

// The tests' seam fails a replacement where a full disk does, after the bytes are written:
// the file keeps its bytes, the temporary file goes, and the caller gets the error given.
TEST_F(FilesTest, TheCommitSeamFailsAsAFullDiskWould) {
    const std::string file = gbk("datlieb2.dll");
    ASSERT_TRUE(writeWholeFile(file, "old rows"));
    std::vector<std::string> asked;
    setFileCommitFailureForTesting([&](const std::string& path) {
        asked.push_back(path);
        return path.ends_with("datlieb2.dll") ? ENOSPC : 0;
    });
    EXPECT_FALSE(writeWholeFile(file, "new rows"));
    EXPECT_EQ(lastFileError(), ENOSPC);
    EXPECT_TRUE(writeWholeFile(gbk("other.dll"), "fine"));
    setFileCommitFailureForTesting(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{dir / "datlieb2.dll", dir / "other.dll"}));
    EXPECT_EQ(readWholeFile(file).value_or(""), "old rows");
    EXPECT_EQ(names(findEntries(dir.path(), "*", FindWhat::Both)), (std::vector<std::string>{"datlieb2.dll", "other.dll"}));
    EXPECT_TRUE(writeWholeFile(file, "new rows"));
}

// A replacement asks, its bytes flushed, whether it may take the path: a no leaves the file
// and no temporary behind (the file's stamp as well: filestamp_test.cpp).
TEST_F(FilesTest, AReplacementAskedJustBeforeItsRename) {
    const std::string file = gbk("datlieb1.dll");
    ASSERT_TRUE(writeWholeFile(file, "old board"));
    std::vector<std::string> order;
    setBeforeRenameForTesting([&](const std::string& path) { order.push_back("seam " + path); });
    EXPECT_FALSE(writeWholeFile(file, "new board", [&] {
        order.push_back("asked");
        return false;
    }));
    setBeforeRenameForTesting(nullptr);
    EXPECT_EQ(lastFileError(), EBUSY);
    EXPECT_EQ(order, (std::vector<std::string>{"seam " + (dir / "datlieb1.dll"), "asked"}));
    EXPECT_EQ(readWholeFile(file).value_or(""), "old board");
    EXPECT_EQ(names(findEntries(dir.path(), "*", FindWhat::Both)), std::vector<std::string>{"datlieb1.dll"});
    EXPECT_TRUE(writeWholeFile(file, "new board", [] { return true; }));
    EXPECT_EQ(readWholeFile(file).value_or(""), "new board");
}

TEST_F(FilesTest, CreateFoldersMoveCopyDelete) {
    ASSERT_TRUE(createFolders(gbk("x\\y\\z")));
    EXPECT_TRUE(isFolder(gbk("x\\y\\z")));
    ASSERT_TRUE(writeWholeFile(gbk("a"), "A"));
    ASSERT_TRUE(writeWholeFile(gbk("b"), "B"));
    EXPECT_FALSE(copyFile(gbk("a"), gbk("b"), true));
    EXPECT_EQ(readWholeFile(gbk("b")).value_or(""), "B");
    EXPECT_TRUE(copyFile(gbk("a"), gbk("b"), false));
    EXPECT_EQ(readWholeFile(gbk("b")).value_or(""), "A");
    EXPECT_FALSE(moveFile(gbk("a"), gbk("b")));  // the target exists
    EXPECT_TRUE(moveFile(gbk("a"), gbk("x\\c")));
    EXPECT_FALSE(pathExists(gbk("a")));
    EXPECT_EQ(readWholeFile(gbk("x\\c")).value_or(""), "A");
    EXPECT_FALSE(deleteFile(gbk("x")));  // folders are not files
    EXPECT_TRUE(deleteFile(gbk("b")));
    EXPECT_FALSE(deleteFile(gbk("b")));
    EXPECT_FALSE(removeFolder(gbk("x")));  // not empty
    EXPECT_TRUE(removeFolder(gbk("x\\y\\z")));
}

// How a program replaces itself: the old file kept under a second name, the new one
// renamed over it in one step and made runnable.
TEST_F(FilesTest, LinkRenameOverAndMakeExecutable) {
    ASSERT_TRUE(writeWholeFile(gbk("prog"), "old"));
    ASSERT_TRUE(writeWholeFile(gbk("prog.new"), "new"));
    EXPECT_TRUE(linkFile(gbk("prog"), gbk("prog.old")));
    EXPECT_FALSE(linkFile(gbk("prog"), gbk("prog.old"))) << "the name is taken";
    EXPECT_TRUE(makeOwnerExecutable(gbk("prog.new")));
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() + "/prog.new").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    EXPECT_TRUE(renameOver(gbk("prog.new"), gbk("prog")));
    EXPECT_EQ(readWholeFile(gbk("prog")).value_or(""), "new");
    EXPECT_EQ(readWholeFile(gbk("prog.old")).value_or(""), "old");
    EXPECT_FALSE(pathExists(gbk("prog.new")));
    EXPECT_FALSE(renameOver(gbk("prog.new"), gbk("prog"))) << "nothing to rename";
    EXPECT_FALSE(makeOwnerExecutable(gbk("missing")));
    EXPECT_EQ(readWholeFile(gbk("prog")).value_or(""), "new");
}

TEST_F(FilesTest, OpenByModeFollowsDispositionAndShareRules) {
    const std::string file = gbk("m.bin");
    EXPECT_FALSE(File::open(file, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING).has_value());
    {
        auto created = File::open(file, GENERIC_WRITE, 0, CREATE_NEW);
        ASSERT_TRUE(created.has_value());
        EXPECT_TRUE(created->write("hello"));
        // Opened without sharing: a second open fails while it is open.
        EXPECT_FALSE(File::open(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING).has_value());
    }
    EXPECT_FALSE(File::open(file, GENERIC_WRITE, 0, CREATE_NEW).has_value());
    auto reader = File::open(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ(reader->size().value_or(-1), 5);
    EXPECT_EQ(reader->read(100).value_or(""), "hello");
    EXPECT_FALSE(reader->write("x"));  // no write access
    // Sharing read and write: a writer may join, and CREATE_ALWAYS truncates.
    auto writer = File::open(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS);
    ASSERT_TRUE(writer.has_value());
    EXPECT_EQ(writer->size().value_or(-1), 0);
    // A reader that does not share writing is refused while the writer is open.
    EXPECT_FALSE(File::open(file, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING).has_value());
    writer->close();
    EXPECT_TRUE(File::open(file, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING).has_value());
}

}  // namespace
}  // namespace platform
