// The self-update without its window: the batch's bytes, the program check, the download's
// options and verdicts, and the helper's steps traced through a recording system.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/core/SelfUpdate.h"

namespace sonivex {
namespace {

using platform::net::TransferOptions;
using platform::net::TransferOutcome;
using platform::net::TransferResult;

// The program's name stands in four of the seven lines, so two names are tried. The exact bytes
// matter because the helper refuses a batch that differs from them, as the failure cases of
// HelperSteps show.
TEST(UpdateBatch, HoldsTheSevenLinesWithCrLfBetweenAndNoneAfterTheLast) {
    const std::string text = updateBatchText("board.exe");
    EXPECT_EQ(text,
              "@echo off\r\nTaskkill /f /im board.exe\r\nDel board.exe\r\nren KORVEL5.exe.tmp board.exe\r\n"
              "start board.exe\r\nDel %0\r\nExit");
    EXPECT_EQ(updateBatchText("sonivex"),
              "@echo off\r\nTaskkill /f /im sonivex\r\nDel sonivex\r\nren KORVEL5.exe.tmp sonivex\r\n"
              "start sonivex\r\nDel %0\r\nExit");
}

// Writes the number v in `width` bytes at `at`, in the byte order given.
void putNumber(std::string& bytes, std::size_t at, std::uint64_t v, std::size_t width, unsigned char order = 1) {
    // Byte i of the value, counted from the lowest, goes to at + i for order 1 and to the mirrored
    // place otherwise. The value 0x1234 in two bytes at 16 becomes 34 12 for order 1 and 12 34 for
    // order 2.
    for (std::size_t i = 0; i < width; ++i)
        bytes[order == 1 ? at + i : at + width - 1 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The smallest whole ELF image of the given class, byte order, type and machine: the
// header, one segment that covers both, and no section table.
std::string elfHead(unsigned char elfClass, unsigned char order, int type, int machine) {
    // ELF class 2 is the 64-bit layout, whose address-sized fields are 8 bytes wide and therefore
    // move the fields behind them. That is why the offsets below come in pairs.
    const bool wide = elfClass == 2;
    const std::size_t header = wide ? 64 : 52, segment = wide ? 56 : 32, word = wide ? 8 : 4;
    // The image is 64 + 56 = 120 bytes in the 64-bit layout and 52 + 32 = 84 in the 32-bit one.
    // Fields not set below stay zero, among them the segment's file offset and the place and count
    // of the section table.
    std::string head(header + segment, '\0');
    head[0] = '\x7F', head[1] = 'E', head[2] = 'L', head[3] = 'F';
    head[4] = static_cast<char>(elfClass);
    head[5] = static_cast<char>(order);
    head[6] = 1;
    // Type and machine sit at 16 and 18 in both layouts, so they need no choice by class.
    putNumber(head, 16, static_cast<std::uint64_t>(type), 2, order);
    putNumber(head, 18, static_cast<std::uint64_t>(machine), 2, order);
    // The segment table starts right behind the header, so its offset equals the header's size.
    putNumber(head, wide ? 32 : 28, header, word, order);          // e_phoff
    putNumber(head, wide ? 54 : 42, segment, 2, order);            // e_phentsize
    putNumber(head, wide ? 56 : 44, 1, 2, order);                  // e_phnum
    // With the segment's offset at zero, a size of the whole image makes it end exactly at the
    // last byte. Cutting off a single byte breaks the image, while bytes added behind it do no
    // harm.
    putNumber(head, header + (wide ? 32 : 16), head.size(), word, order);  // p_filesz
    return head;
}

#if defined(__x86_64__)
// These are the ELF machine numbers, 62 for x86-64 and 183 for AArch64. A build for anything but
// x86-64 counts as the latter.
constexpr int kOwnMachine = 62, kOtherMachine = 183;
#else
constexpr int kOwnMachine = 183, kOtherMachine = 62;
#endif
// The pointer size of the test build decides which ELF class is its own.
constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? 2 : 1, kOtherClass = sizeof(void*) == 8 ? 1 : 2;

TEST(ExecutableImage, OnlyAProgramOfThisMachinePasses) {
    struct Row {
        const char* name;
        std::string head;
        ImageCheck expected;
    };
    // Most rows change one property of an image that would pass, so each verdict can be traced to
    // that property. The six-byte row has the right magic bytes and still counts as no ELF file,
    // since the header is not all there.
    const Row rows[] = {
        {"executable", elfHead(kOwnClass, 1, 2, kOwnMachine), ImageCheck::Executable},
        {"position-independent executable", elfHead(kOwnClass, 1, 3, kOwnMachine), ImageCheck::Executable},
        {"html page", "<html><body>404 Not Found</body></html>", ImageCheck::NotElf},
        {"windows program", "MZ\x90" + std::string(61, '\0'), ImageCheck::NotElf},
        {"too short", std::string("\x7F" "ELF\x02\x01", 6), ImageCheck::NotElf},
        {"empty", "", ImageCheck::NotElf},
        {"other class", elfHead(kOtherClass, 1, 2, kOwnMachine), ImageCheck::OtherClass},
        {"big endian", elfHead(kOwnClass, 2, 2, kOwnMachine), ImageCheck::OtherByteOrder},
        {"other machine", elfHead(kOwnClass, 1, 2, kOtherMachine), ImageCheck::OtherMachine},
        {"object file", elfHead(kOwnClass, 1, 1, kOwnMachine), ImageCheck::NotProgram},
        {"core dump", elfHead(kOwnClass, 1, 4, kOwnMachine), ImageCheck::NotProgram},
    };
    for (const Row& row : rows) EXPECT_EQ(checkExecutableImage(row.head), row.expected) << row.name;
}

// A program cut short, or whose tables name bytes it does not have, is no program to run.
TEST(ExecutableImage, OnlyAWholeProgramPasses) {
    static_assert(sizeof(void*) == 8, "the offsets below are the 64-bit layout");
    // This image has 120 bytes: the header fills 0 to 63 and the segment entry 64 to 119. The
    // offsets and sizes in the rows below are measured against that.
    const std::string whole = elfHead(kOwnClass, 1, 3, kOwnMachine);
    // Works on a copy, so that each row starts from the same unharmed image.
    auto changed = [&](std::size_t at, std::uint64_t v, std::size_t width) {
        std::string image = whole;
        putNumber(image, at, v, width);
        return image;
    };
    // A section table of two entries after the segment: a null section and one of 16 bytes.
    std::string withSections = changed(40, whole.size(), 8);  // e_shoff
    // An entry of a 64-bit section table has 64 bytes. Two of them need the 128 bytes appended
    // below, which makes the image 248 bytes long.
    putNumber(withSections, 58, 64, 2);                        // e_shentsize
    putNumber(withSections, 60, 2, 2);                         // e_shnum
    withSections += std::string(128, '\0');
    // The second entry begins at 120 + 64 = 184, so its type lies at 188. The first entry stays
    // all zero, which is the null section.
    putNumber(withSections, whole.size() + 64 + 4, 1, 4);               // sh_type: program bits
    putNumber(withSections, whole.size() + 64 + 24, 0, 8);              // sh_offset
    // The section claims bytes 0 to 15, which exist, so the image passes until a row changes the
    // claim.
    putNumber(withSections, whole.size() + 64 + 32, 16, 8);             // sh_size
    // The field is an offset inside the second entry: 32 is the section's size, 24 its place in
    // the file.
    auto sectionChanged = [&](std::size_t field, std::uint64_t v, std::size_t width) {
        std::string image = withSections;
        putNumber(image, whole.size() + 64 + field, v, width);
        return image;
    };
    // A size of 1 MiB goes far past the 248 bytes. It is allowed only because the type set next
    // says that the section takes no room in the file, as with zeroed data.
    std::string noBitsPastTheEnd = sectionChanged(32, 1u << 20, 8);
    putNumber(noBitsPastTheEnd, whole.size() + 64 + 4, 8, 4);  // sh_type: no bits in the file
    struct Row {
        const char* name;
        std::string image;
        ImageCheck expected;
    };
    // The limits are tried one byte over: a segment of 121 bytes in 120, a section of 249 in 248.
    // The wrapping table offset is 2^64 - 9; adding one 56-byte entry to it overflows to 47, which
    // would seem to lie inside the image if the check merely compared the sum.
    const Row rows[] = {
        {"whole", whole, ImageCheck::Executable},
        {"whole with sections", withSections, ImageCheck::Executable},
        {"cut inside the segment table", whole.substr(0, 100), ImageCheck::Incomplete},
        {"cut after the header", whole.substr(0, 64), ImageCheck::Incomplete},
        {"cut inside the section table", withSections.substr(0, withSections.size() - 1), ImageCheck::Incomplete},
        {"segment past the end", changed(64 + 32, whole.size() + 1, 8), ImageCheck::Incomplete},
        {"segment offset past the end", changed(64 + 8, 1u << 20, 8), ImageCheck::Incomplete},
        {"segment size that wraps", changed(64 + 32, ~std::uint64_t{0}, 8), ImageCheck::Incomplete},
        {"no segment", changed(56, 0, 2), ImageCheck::Incomplete},
        {"segment entries too small", changed(54, 8, 2), ImageCheck::Incomplete},
        {"segment table offset that wraps", changed(32, ~std::uint64_t{0} - 8, 8), ImageCheck::Incomplete},
        {"many segments", changed(56, 0xFFFF, 2), ImageCheck::Incomplete},
        {"section past the end", sectionChanged(32, withSections.size() + 1, 8), ImageCheck::Incomplete},
        {"empty section past the end is fine", noBitsPastTheEnd, ImageCheck::Executable},
        {"section table without a count", changed(40, whole.size(), 8), ImageCheck::Incomplete},
    };
    for (const Row& row : rows) EXPECT_EQ(checkExecutableImage(row.image), row.expected) << row.name;
}

TEST(UpdateTransferOptions, StoresTheUpdatesValuesAndLeavesTheRestAsBuilt) {
    // Stays untouched as the measure for the options that the update must leave alone.
    const TransferOptions built;
    TransferOptions options;
    int calls = 0;
    // The blanks and the tab around the address are there to be trimmed. The routine counts its
    // calls, which shows later that this very one was stored.
    setUpdateTransferOptions(options, "  https://u.example/new.bin \t", "/data/run",
                             [&](int, std::intptr_t, std::int64_t, std::intptr_t, std::intptr_t) { return ++calls; });
    EXPECT_EQ(options.flags, 4096);
    EXPECT_EQ(options.address, "https://u.example/new.bin");
    // The folder is joined to the name with a backslash, even when the folder itself is written
    // with slashes.
    EXPECT_EQ(options.localPath, "/data/run\\KORVEL5.exe.tmp");
    EXPECT_EQ(options.connections, 5);
    EXPECT_EQ(options.connectTimeoutMs, 5000);
    EXPECT_EQ(options.sendTimeoutMs, 5000);
    EXPECT_EQ(options.receiveTimeoutMs, 10000);
    EXPECT_EQ(options.stopWaitMs, 1000);
    EXPECT_EQ(options.receiveBlock, 10240);
    EXPECT_TRUE(options.httpsOnly);
    // The cap is 64 MiB, or 67108864 bytes.
    EXPECT_EQ(options.maxBytes, 64 << 20);
    EXPECT_GT(options.totalTimeoutMs, 0);
    ASSERT_TRUE(options.eventRoutine);
    // Called directly, without a transfer; the numbers passed do not matter to the counting
    // routine.
    options.eventRoutine(3, 0, 10, 0, 0);
    EXPECT_EQ(calls, 1);
    // As built, and untouched by the update.
    EXPECT_EQ(built.flags, 1);
    EXPECT_EQ(built.user, "anonymous");
    EXPECT_EQ(options.password->size(), 17u);
    // Compared with the value of the other object, so the text itself is not written down here and
    // only its length is pinned.
    EXPECT_EQ(options.password, built.password);
    EXPECT_EQ(options.speedLimit, 0);
    EXPECT_EQ(options.sendBlock, 1024);
    EXPECT_FALSE(options.statusRoutine);
    EXPECT_EQ(options.remoteName, "");
    EXPECT_EQ(options.ftpTransferType, 1);
    EXPECT_EQ(options.binaryTypes, ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm");
    EXPECT_FALSE(options.proxy.has_value());
    EXPECT_FALSE(options.referrer.has_value());
}

TEST(UpdateVerdicts, OnlyHttpsAddressesAreFetched) {
    struct Row {
        const char* address;
        bool accepted;
    };
    // The scheme is matched without regard to case and after trimming, and a scheme with no host
    // behind it is refused.
    const Row rows[] = {
        {"https://u.example/sonivex", true}, {" HTTPS://u.example/x ", true}, {"http://u.example/sonivex", false},
        {"ftp://u.example/sonivex", false},  {"https://", false},             {"", false},
    };
    // The function returns the reason for a refusal, so an empty text means that the address is
    // accepted.
    for (const Row& row : rows) EXPECT_EQ(addressRefusal(row.address).empty(), row.accepted) << row.address;
    EXPECT_NE(addressRefusal("http://x/y").find("https"), std::string::npos);
}

TEST(UpdateVerdicts, AFileReplacesTheProgramOnlyWhenWholeSuccessfulAndAProgramOfThisMachine) {
    const std::string program = elfHead(kOwnClass, 1, 2, kOwnMachine);
    // Builds a transfer that ran to its end. An announced length of -1 stands for a server that
    // named none, which the refusal shows as a question mark.
    auto done = [](int status, std::int64_t announced, std::int64_t received) {
        TransferResult r;
        r.outcome = TransferOutcome::Done;
        r.statusCode = status, r.announced = announced, r.received = received;
        return r;
    };
    // The failed results are copies of this one and differ only in the failure, so the wording
    // must come from that field and not from the status 200 they share.
    TransferResult stalled = done(200, 10000, 3000);
    stalled.outcome = TransferOutcome::Failed;
    stalled.failure = platform::net::TransferFailure::TimedOut;
    TransferResult untrusted = stalled;
    untrusted.failure = platform::net::TransferFailure::Certificate;
    TransferResult broken = stalled;
    broken.failure = platform::net::TransferFailure::Broken;
    TransferResult redirected = stalled;
    redirected.failure = platform::net::TransferFailure::NotHttps;
    TransferResult endless = stalled;
    endless.failure = platform::net::TransferFailure::TooLarge;
    TransferResult traced;
    traced.outcome = TransferOutcome::Traced;
    struct Row {
        const char* name;
        TransferResult result;
        std::string head;
        std::string reasonHas;  // empty: accepted
    };
    // The lengths compared are those in the result, not the size of the head, which is why a
    // 120-byte head can go with 5000 bytes received. In the row of the program cut short, 100 of
    // 100 bytes arrived, so the lengths agree and only the image check can refuse it.
    const Row rows[] = {
        {"whole program", done(200, 5000, 5000), program, ""},
        {"206 is a success too", done(206, 5000, 5000), program, ""},
        {"not found", done(404, 5000, 5000), program, "404"},
        {"server error", done(500, 20, 20), program, "500"},
        {"short body", done(200, 5000, 4000), program, "4000/5000"},
        {"no length announced", done(200, -1, 5000), program, "5000/?"},
        {"html page", done(200, 300, 300), "<html><body>new version</body></html>", "不是程序"},
        {"other machine", done(200, 5000, 5000), elfHead(kOwnClass, 1, 2, kOtherMachine), "不适用于本机"},
        {"stalled", stalled, program, "无响应"},
        {"untrusted certificate", untrusted, program, "证书不可信"},
        {"connection broke off", broken, program, "下载中断"},
        {"not made", traced, program, "下载未完成"},
        {"program cut short", done(200, 100, 100), program.substr(0, 100), "不完整"},
        {"redirected to http", redirected, program, "https"},
        {"past the cap", endless, program, "过大"},
    };
    for (const Row& row : rows) {
        const std::string reason = downloadRefusal(row.result, row.head);
        // Accepted rows need a comparison of their own: searching for an empty text succeeds in
        // every string, so the search below would pass even if a good file were refused.
        if (row.reasonHas.empty()) {
            EXPECT_EQ(reason, "") << row.name;
        } else {
            EXPECT_NE(reason.find(row.reasonHas), std::string::npos) << row.name << ": " << reason;
        }
    }
}

TEST(HelperArguments, RoundTripAndRefuseWhatIsNotARequest) {
    const HelperRequest request{"/data/run/5update.bat", 4242};
    const auto args = helperArguments(request);
    ASSERT_EQ(args, (std::vector<std::string>{"--carry-out-update", "/data/run/5update.bat", "4242"}));
    const auto parsed = parseHelperArguments(args);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->batchPath, request.batchPath);
    EXPECT_EQ(parsed->oldProcessId, 4242);
    // A request needs exactly three parts, a path that is not empty and a positive process number.
    // The row with 12ab shows that digits followed by other characters are not read as 12.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"--carry-out-update"},
        {"--carry-out-update", "/x/5update.bat"},
        {"--carry-out-update", "/x/5update.bat", "0"},
        {"--carry-out-update", "/x/5update.bat", "-5"},
        {"--carry-out-update", "/x/5update.bat", "12ab"},
        {"--carry-out-update", "", "12"},
        {"--other", "/x/5update.bat", "12"},
        {"--carry-out-update", "/x/5update.bat", "12", "extra"},
    };
    for (const auto& args : refused) EXPECT_FALSE(parseHelperArguments(args)) << ::testing::PrintToString(args);
}

// A file system in a map and a log of every step, with steps made to fail on demand.
class RecordingSystem : public UpdateHelperSystem {
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> log;
    bool processEnds = true;
    // Holds one step name at a time: stage, keep, replace, start, shown or handshake. With "start"
    // both ways of starting fail; with "shown" only the start that waits for the window does, so
    // the old program can still be started.
    std::string failing;  // the step that fails

    bool waitForProcessEnd(int processId, int timeoutMs) override {
        log.push_back("wait " + std::to_string(processId) + " " + std::to_string(timeoutMs));
        return processEnds;
    }
    // Reads are not logged, so the expected logs hold only the other steps and do not depend on
    // how often a file is looked at.
    std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) override {
        const auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second.substr(0, maxBytes);
    }
    bool stageExecutable(const std::string& from, const std::string& to) override {
        log.push_back("stage " + from + " " + to);
        if (failing == "stage") return false;
        // A missing source makes at() throw, which fails the test; the helper has to have found
        // the download before it stages it.
        files[to] = files.at(from);
        return true;
    }
    // Both names exist afterwards, so the program never lacks its usual name while the old one is
    // being kept.
    bool keepUnderName(const std::string& existing, const std::string& second) override {
        log.push_back("keep " + existing + " " + second);
        if (failing == "keep") return false;
        files[second] = files.at(existing);
        return true;
    }
    bool replace(const std::string& from, const std::string& to) override {
        log.push_back("replace " + from + " " + to);
        // The step is logged before it can fail, so an attempt shows in the log either way.
        if (failing == "replace" || !files.count(from)) return false;
        files[to] = files[from];
        // The source name disappears as in a rename, which lets the tests tell a move from a copy.
        files.erase(from);
        return true;
    }
    bool start(const std::string& program, const std::vector<std::string>& args) override {
        log.push_back("start " + program + " (" + std::to_string(args.size()) + " arguments)");
        return failing != "start";
    }
    // Leaves no mark in the file map; the answer depends on the failing step alone.
    bool startAndAwaitShown(const std::string& program, const std::string& mark) override {
        log.push_back("start " + program + " awaiting " + mark);
        return failing != "start" && failing != "shown";
    }
    bool remove(const std::string& path) override {
        log.push_back("remove " + path);
        return files.erase(path) > 0;
    }
    // The program must also be in the map, so asking before it was staged would count as no
    // answer.
    bool answersHandshake(const std::string& program) override {
        log.push_back("handshake " + program);
        return failing != "handshake" && files.count(program);
    }
};

class HelperSteps : public ::testing::Test {
protected:
    // The looping tests call this again after they assign a fresh system, because the framework
    // runs it only once for each test.
    void SetUp() override {
        system.files[kExe] = "old program";
        system.files[kBatch] = updateBatchText("sonivex");
        // The added words lie behind the segment, so the image stays whole, and they let a test
        // recognise the new program under any name.
        system.files[kTmp] = elfHead(kOwnClass, 1, 3, kOwnMachine) + "new program";
    }
    HelperResult run() { return carryOutUpdate({kBatch, 777}, kExe, system); }

    // The program and the download lie in different folders, which may be on different file
    // systems, where a rename does not work. Hence the copy is staged beside the program first.
    // Being static, these names can be used in the lambdas of the tables without a capture.
    static constexpr const char* kExe = "/opt/sx/sonivex";
    static constexpr const char* kBatch = "/data/run/5update.bat";
    static constexpr const char* kTmp = "/data/run/KORVEL5.exe.tmp";
    RecordingSystem system;
};

TEST_F(HelperSteps, AGoodUpdateWaitsForTheOldProcessSwapsByRenameAndStartsTheNewProgram) {
    const HelperResult result = run();
    EXPECT_TRUE(result.replaced);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.failure, "");
    // The order carries the guarantee. The new program must answer before the old one is touched,
    // and the old one has a second name before its own is taken over. The mark is removed ahead of
    // the start, so one left by an earlier run cannot pass for a shown window. The kept program,
    // the download and the batch go only after the window was seen.
    EXPECT_EQ(system.log, (std::vector<std::string>{
                              "wait 777 30000",
                              "stage /data/run/KORVEL5.exe.tmp /opt/sx/sonivex.update-new",
                              "handshake /opt/sx/sonivex.update-new",
                              "remove /opt/sx/sonivex.update-old",
                              "keep /opt/sx/sonivex /opt/sx/sonivex.update-old",
                              "replace /opt/sx/sonivex.update-new /opt/sx/sonivex",
                              "remove /opt/sx/sonivex.update-shown",
                              "start /opt/sx/sonivex awaiting /opt/sx/sonivex.update-shown",
                              "remove /opt/sx/sonivex.update-shown",
                              "remove /opt/sx/sonivex.update-old",
                              "remove /data/run/KORVEL5.exe.tmp",
                              "remove /data/run/5update.bat",
                          }));
    EXPECT_TRUE(system.files.at(kExe).ends_with("new program"));
    // One file left means that the staged copy, the kept program, the download and the batch are
    // gone.
    EXPECT_EQ(system.files.size(), 1u);
}

TEST_F(HelperSteps, EveryFailureLeavesTheOldProgramInPlaceAndStartsItAgain) {
    struct Row {
        const char* name;
        // Runs after the normal setup and spoils one thing in it.
        std::function<void(RecordingSystem&)> arrange;
        std::string failureHas;
        // Also tells whether the old program should be started again, since that must not happen
        // while it still runs.
        bool oldEnded;
    };
    const Row rows[] = {
        {"batch for another name", [](RecordingSystem& s) { s.files[kBatch] = updateBatchText("other"); }, "batch", true},
        {"batch with a command added",
         [](RecordingSystem& s) { s.files[kBatch] = updateBatchText("sonivex") + "\r\nDel /f *"; }, "batch", true},
        {"no batch", [](RecordingSystem& s) { s.files.erase(kBatch); }, "batch", true},
        {"old process stays", [](RecordingSystem& s) { s.processEnds = false; }, "did not end", false},
        {"download gone", [](RecordingSystem& s) { s.files.erase(kTmp); }, "not a program", true},
        {"download for another machine",
         [](RecordingSystem& s) { s.files[kTmp] = elfHead(kOwnClass, 1, 2, kOtherMachine); }, "not a program", true},
        {"download cut short",
         [](RecordingSystem& s) { s.files[kTmp] = elfHead(kOwnClass, 1, 3, kOwnMachine).substr(0, 100); }, "not whole",
         true},
        {"staging fails", [](RecordingSystem& s) { s.failing = "stage"; }, "beside", true},
        {"new program does not answer", [](RecordingSystem& s) { s.failing = "handshake"; }, "start check", true},
        {"keeping fails", [](RecordingSystem& s) { s.failing = "keep"; }, "kept", true},
        {"rename fails", [](RecordingSystem& s) { s.failing = "replace"; }, "name", true},
    };
    for (const Row& row : rows) {
        // Clears the files, the log and the failing step of the row before.
        system = RecordingSystem{};
        SetUp();
        row.arrange(system);
        const HelperResult result = run();
        EXPECT_FALSE(result.replaced) << row.name;
        EXPECT_FALSE(result.started) << row.name;
        EXPECT_NE(result.failure.find(row.failureHas), std::string::npos) << row.name << ": " << result.failure;
        EXPECT_EQ(system.files[kExe], "old program") << row.name;
        EXPECT_FALSE(system.files.count(std::string(kExe) + ".update-new")) << row.name;
        EXPECT_EQ(system.log.front(), "wait 777 30000") << row.name << ": nothing is done before the old one ends";
        // Once the old program has ended it is started again; while it runs, never a second.
        EXPECT_EQ(result.restartedOld, row.oldEnded) << row.name;
        int starts = 0;
        // Counts both kinds of start, the plain one and the one that waits for the window. The log
        // word "stage" does not begin with "start", so staging is not counted.
        for (const std::string& step : system.log) starts += step.starts_with("start") ? 1 : 0;
        EXPECT_EQ(starts, row.oldEnded ? 1 : 0) << row.name;
        if (row.oldEnded) {
            // The restart comes last, after whatever clearing up the failure needed.
            EXPECT_EQ(system.log.back(), "start /opt/sx/sonivex (0 arguments)") << row.name;
        }
    }
}

// A new program that cannot be started, or that ends or stays silent without showing its
// window, gives the old one its name back; the old one is started again.
TEST_F(HelperSteps, ANewProgramThatNeverShowsItsWindowGivesTheOldOneItsNameBack) {
    const struct {
        const char* failing;
        bool oldStartsAgain;  // "start" fails every start, the old program's too
    } rows[] = {{"shown", true}, {"start", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failing);
        system = RecordingSystem{};
        SetUp();
        system.failing = row.failing;
        const HelperResult result = run();
        EXPECT_FALSE(result.started);
        // The new program did hold the name for a while, but the result tells the state at the
        // end, when the old one has it back.
        EXPECT_FALSE(result.replaced);
        EXPECT_NE(result.failure.find("show its window"), std::string::npos) << result.failure;
        EXPECT_EQ(system.files.at(kExe), "old program");
        // Only the last four steps are compared, since the ones before them are the same as in a
        // good update.
        const std::vector<std::string> ending(system.log.end() - 4, system.log.end());
        EXPECT_EQ(ending, (std::vector<std::string>{"start /opt/sx/sonivex awaiting /opt/sx/sonivex.update-shown",
                                                    "remove /opt/sx/sonivex.update-shown",
                                                    "replace /opt/sx/sonivex.update-old /opt/sx/sonivex",
                                                    "start /opt/sx/sonivex (0 arguments)"}))
            << "the new one tried, the old one back and started again";
        EXPECT_EQ(result.restartedOld, row.oldStartsAgain);
        // Giving the name back is a move, so no second copy of the old program remains.
        EXPECT_FALSE(system.files.count(std::string(kExe) + ".update-old"));
        EXPECT_TRUE(system.files.count(kBatch)) << "the batch stays for another try";
    }
}

}  // namespace
}  // namespace sonivex
