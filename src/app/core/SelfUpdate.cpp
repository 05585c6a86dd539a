#include "app/core/SelfUpdate.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

#include "base/TextUtils.h"
#include "platform/kernel/filehandle.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/shell/launch.h"

namespace sonivex {

namespace {

// The ELF identification and header fields the check reads.
constexpr std::size_t kElfClassByte = 4, kElfDataByte = 5, kElfTypeAt = 16, kElfMachineAt = 18;
constexpr unsigned char kElfClass32 = 1, kElfClass64 = 2;
constexpr unsigned char kElfLittleEndian = 1, kElfBigEndian = 2;
constexpr int kElfTypeExecutable = 2, kElfTypeShared = 3;

constexpr unsigned char ownElfClass() { return sizeof(void*) == 8 ? kElfClass64 : kElfClass32; }

unsigned char ownByteOrder() {
    const std::uint16_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 1 ? kElfLittleEndian : kElfBigEndian;
}

constexpr int ownMachine() {
#if defined(__x86_64__)
    return 62;
#elif defined(__aarch64__)
    return 183;
#elif defined(__i386__)
    return 3;
#elif defined(__arm__)
    return 40;
#elif defined(__riscv)
    return 243;
#else
    return -1;
#endif
}

// The unsigned number of `width` bytes at `at`, in the file's byte order.
std::uint64_t numberAt(std::string_view image, std::size_t at, std::size_t width, unsigned char order) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t byte = order == kElfLittleEndian ? at + width - 1 - i : at + i;
        value = (value << 8) | static_cast<unsigned char>(image[byte]);
    }
    return value;
}

int halfWordAt(std::string_view head, std::size_t at, unsigned char order) {
    return static_cast<int>(numberAt(head, at, 2, order));
}

// Where the header fields and table entries of the file's class lie.
struct ElfLayout {
    std::size_t headerSize, word;                             // the header; an address or offset
    std::size_t tablesAt, countsAt;                           // e_phoff; e_phentsize
    std::size_t segmentSize, segmentOffsetAt, segmentFileSizeAt;
    std::size_t sectionSize, sectionOffsetAt, sectionSizeAt;  // sh_offset, sh_size
};
constexpr ElfLayout kElf64{64, 8, 32, 54, 56, 8, 32, 64, 24, 32};
constexpr ElfLayout kElf32{52, 4, 28, 42, 32, 4, 16, 40, 16, 20};
constexpr std::uint64_t kSectionNoBits = 8;

// Whether count entries of entrySize (at least minimum) from offset lie inside size bytes,
// and for each the byte range its offset and size fields name.
bool tableInside(std::string_view image, std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
                 std::size_t minimum, const ElfLayout& l, unsigned char order, bool sections) {
    const std::uint64_t size = image.size();
    if (count == 0) return true;
    if (entrySize < minimum || offset > size || count > (size - offset) / entrySize) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t entry = static_cast<std::size_t>(offset + i * entrySize);
        if (sections && numberAt(image, entry + 4, 4, order) == kSectionNoBits) continue;
        const std::size_t offsetAt = sections ? l.sectionOffsetAt : l.segmentOffsetAt;
        const std::size_t sizeAt = sections ? l.sectionSizeAt : l.segmentFileSizeAt;
        const std::uint64_t from = numberAt(image, entry + offsetAt, l.word, order);
        const std::uint64_t length = numberAt(image, entry + sizeAt, l.word, order);
        if (from > size || length > size - from) return false;
    }
    return true;
}

// A program cut short loses its section table (at the end) and the ends of its segments.
bool imageIsWhole(std::string_view image, unsigned char order) {
    const ElfLayout& l = ownElfClass() == kElfClass64 ? kElf64 : kElf32;
    if (image.size() < l.headerSize) return false;
    const std::uint64_t segments = numberAt(image, l.countsAt + 2, 2, order);
    const std::uint64_t sections = numberAt(image, l.countsAt + 6, 2, order);
    const std::uint64_t sectionTable = numberAt(image, l.tablesAt + l.word, l.word, order);
    // No program without a segment; a section count of 0 with a table stands for a count
    // this program would never have.
    if (segments == 0 || (sections == 0 && sectionTable != 0)) return false;
    return tableInside(image, numberAt(image, l.tablesAt, l.word, order), segments,
                       numberAt(image, l.countsAt, 2, order), l.segmentSize, l, order, false) &&
           tableInside(image, sectionTable, sections, numberAt(image, l.countsAt + 4, 2, order), l.sectionSize, l,
                       order, true);
}

std::string folderOf(const std::string& path) {
    const std::size_t start = platform::fileNameStart(path);
    return start == 0 ? std::string(".") : path.substr(0, start - 1);
}

HelperResult failed(std::string why) {
    HelperResult result;
    result.failure = std::move(why);
    return result;
}

// The bound, or less when a test asks for less.
int boundMs(int bound, int shortened) { return shortened > 0 ? std::min(shortened, bound) : bound; }

// The helper's own child, started for the mark and still running past the wait: it would
// hold the program's lock, and the old program started again would give way to it.
void endHungProgram(platform::HeldProgram& program) {
    if (program.askToEnd() && program.waitForEnd(kUpdateEndWaitMs)) return;
    program.kill();
    program.waitForEnd(kUpdateEndWaitMs);
}

class SystemHelper final : public UpdateHelperSystem {
public:
    bool waitForProcessEnd(int processId, int timeoutMs) override {
        return platform::waitForProcessEnd(processId, timeoutMs);
    }
    std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) override {
        auto file = platform::File::open(path, platform::GENERIC_READ, platform::FILE_SHARE_READ, platform::OPEN_EXISTING);
        if (!file) return std::nullopt;
        // Room for the bytes there are, not for the most that may be asked for.
        const std::int64_t size = file->size().value_or(0);
        return file->read(std::min(maxBytes, static_cast<std::size_t>(std::max<std::int64_t>(size, 0))));
    }
    bool stageExecutable(const std::string& from, const std::string& to) override {
        return platform::copyFile(from, to, false) && platform::makeOwnerExecutable(to);
    }
    bool keepUnderName(const std::string& existing, const std::string& second) override {
        return platform::linkFile(existing, second);
    }
    bool replace(const std::string& from, const std::string& to) override { return platform::renameOver(from, to); }
    bool start(const std::string& program, const std::vector<std::string>& args) override {
        return platform::startProgram(program, args);
    }
    bool startAndAwaitShown(const std::string& program, const std::string& mark) override {
        // Only the new program is told that the helper waits: not the old one started again.
        ::setenv(kUpdateWaitsVariable, "1", 1);
        const std::unique_ptr<platform::HeldProgram> started = platform::startHeldProgram(program, {});
        ::unsetenv(kUpdateWaitsVariable);
        if (!started) return false;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const UpdateWaitsForTesting& shortened = updateWaitsForTesting();
        const auto waitEnds = start + std::chrono::milliseconds(boundMs(kUpdateShownWaitMs, shortened.shownWaitMs));
        const auto silence = std::chrono::milliseconds(boundMs(kUpdateSilenceMs, shortened.silenceMs));
        // A start at work uses the processor; one that waits on nothing for the whole
        // silence has hung.
        auto lastSign = start;
        long long used = started->processorTime();
        constexpr int kStepMs = 20;
        for (;;) {
            if (platform::isRegularFile(mark)) return true;
            // A program that ended may have left the mark just before.
            if (started->waitForEnd(kStepMs)) return platform::isRegularFile(mark);
            const auto now = Clock::now();
            const long long usedNow = started->processorTime();
            if (usedNow > used) {
                used = usedNow;
                lastSign = now;
            }
            if (now >= waitEnds || now - lastSign >= silence) break;
        }
        if (platform::isRegularFile(mark)) return true;
        endHungProgram(*started);
        return false;
    }
    bool remove(const std::string& path) override { return platform::deleteFile(path); }
    bool answersHandshake(const std::string& program) override {
        const std::optional<std::string> path = platform::systemPath(program);
        if (!path) return false;
        int status = -1;
        const std::string answer = platform::runAndCaptureWithin({*path, std::string(kUpdateHandshakeFlag)},
                                                                 kUpdateHandshakeWaitMs, kUpdateHandshakeAnswer.size(),
                                                                 &status);
        return status == 0 && answer == kUpdateHandshakeAnswer;
    }
};

}  // namespace

std::string updateBatchText(std::string_view exeName) {
    const std::string exe(exeName);
    return "@echo off\r\nTaskkill /f /im " + exe + "\r\nDel " + exe + "\r\nren " + std::string(kUpdateTempName) + " " +
           exe + "\r\nstart " + exe + "\r\nDel %0\r\nExit";
}

std::string executableFileName(std::string_view path) { return fileNameFromPath(path, true); }

ImageCheck checkExecutableImage(std::string_view head) {
    constexpr std::size_t kIdentifiedBytes = 20;
    if (head.size() < kIdentifiedBytes || head.substr(0, 4) != "\x7F" "ELF") return ImageCheck::NotElf;
    if (static_cast<unsigned char>(head[kElfClassByte]) != ownElfClass()) return ImageCheck::OtherClass;
    const auto order = static_cast<unsigned char>(head[kElfDataByte]);
    if (order != ownByteOrder()) return ImageCheck::OtherByteOrder;
    if (halfWordAt(head, kElfMachineAt, order) != ownMachine()) return ImageCheck::OtherMachine;
    const int type = halfWordAt(head, kElfTypeAt, order);
    if (type != kElfTypeExecutable && type != kElfTypeShared) return ImageCheck::NotProgram;
    return imageIsWhole(head, order) ? ImageCheck::Executable : ImageCheck::Incomplete;
}

std::string trimmedAddress(std::string_view address) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = address.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return std::string(address.substr(first, address.find_last_not_of(kBlanks) - first + 1));
}

void setUpdateTransferOptions(platform::net::TransferOptions& options, std::string_view address,
                              std::string_view runDirectory, platform::net::TransferEventRoutine routine) {
    options.flags = platform::net::kTransferDownloadFlag;
    options.address = trimmedAddress(address);
    options.stopWaitMs = 1000;
    options.connections = 5;
    options.localPath = std::string(runDirectory) + "\\" + std::string(kUpdateTempName);
    options.connectTimeoutMs = 5000;
    options.sendTimeoutMs = 5000;
    options.receiveTimeoutMs = 10000;
    options.receiveBlock = 10240;
    options.eventRoutine = std::move(routine);
    // The certificate vouches for the file only while every hop is https; a program is a
    // few MB, and a server that sends without end is cut off.
    options.httpsOnly = true;
    options.maxBytes = kUpdateMaxBytes;
    options.totalTimeoutMs = kUpdateTransferLimitMs;
}

std::string addressRefusal(std::string_view address) {
    const std::string trimmed = trimmedAddress(address);
    std::string scheme = trimmed.substr(0, 8);
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (trimmed.size() > 8 && scheme == "https://") return {};
    return "更新失败:地址不是https安全地址";
}

std::string downloadRefusal(const platform::net::TransferResult& result, std::string_view file) {
    using platform::net::TransferFailure;
    using platform::net::TransferOutcome;
    if (result.outcome == TransferOutcome::Failed) {
        switch (result.failure) {
        case TransferFailure::Connect:
            return "更新失败:无法连接服务器";
        case TransferFailure::Certificate:
            return "更新失败:服务器证书不可信";
        case TransferFailure::TimedOut:
            return "更新失败:服务器无响应";
        case TransferFailure::NotHttps:
            return "更新失败:地址不是https安全地址";
        case TransferFailure::TooLarge:
            return "更新失败:文件过大";
        default:
            return "更新失败:下载中断";
        }
    }
    if (result.outcome == TransferOutcome::NoFile) return "更新失败:无法写入文件";
    if (result.outcome != TransferOutcome::Done) return "更新失败:下载未完成";
    if (result.statusCode < 200 || result.statusCode > 299)
        return "更新失败:服务器返回" + std::to_string(result.statusCode);
    if (result.announced < 0 || result.received != result.announced)
        return "更新失败:文件不完整(" + std::to_string(result.received) + "/" +
               (result.announced < 0 ? std::string("?") : std::to_string(result.announced)) + "字节)";
    switch (checkExecutableImage(file)) {
    case ImageCheck::Executable:
        return {};
    case ImageCheck::Incomplete:
        return "更新失败:下载的程序不完整";
    case ImageCheck::NotElf:
    case ImageCheck::NotProgram:
        return "更新失败:下载的文件不是程序";
    default:
        return "更新失败:下载的程序不适用于本机";
    }
}

std::vector<std::string> helperArguments(const HelperRequest& request) {
    return {std::string(kUpdateHelperFlag), request.batchPath, std::to_string(request.oldProcessId)};
}

std::optional<HelperRequest> parseHelperArguments(const std::vector<std::string>& args) {
    if (args.size() != 3 || args[0] != kUpdateHelperFlag || args[1].empty()) return std::nullopt;
    const std::string& id = args[2];
    if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    HelperRequest request{args[1], std::atoi(id.c_str())};
    if (request.oldProcessId <= 0) return std::nullopt;
    return request;
}

namespace {

// The steps after the old program has ended; the result says what stopped them.
HelperResult replaceExecutable(const HelperRequest& request, const std::string& executable,
                               UpdateHelperSystem& system) {
    const std::string folder = folderOf(request.batchPath);
    const std::string downloaded = folder + "/" + std::string(kUpdateTempName);
    const std::string expected = updateBatchText(executableFileName(executable));
    // The batch must be the one this program writes for itself: a longer file is read
    // one byte too far, so no tail goes unseen.
    const auto batch = system.readFile(request.batchPath, expected.size() + 1);
    if (!batch || *batch != expected) return failed("the batch file is not this program's update batch");
    const auto image = system.readFile(downloaded, static_cast<std::size_t>(kUpdateMaxBytes) + 1);
    const ImageCheck check = image && image->size() <= static_cast<std::size_t>(kUpdateMaxBytes)
                                 ? checkExecutableImage(*image)
                                 : ImageCheck::NotElf;
    if (check == ImageCheck::Incomplete) return failed("the downloaded program is not whole");
    if (check != ImageCheck::Executable) return failed("the downloaded file is not a program of this machine");

    const std::string staged = executable + std::string(kStagedSuffix);
    const std::string kept = executable + std::string(kKeptSuffix);
    if (!system.stageExecutable(downloaded, staged)) {
        system.remove(staged);
        return failed("the new program could not be put beside the old one");
    }
    // Started under its staged name, the new program shows that it runs on this system
    // before it may take the executable's name.
    if (!system.answersHandshake(staged)) {
        system.remove(staged);
        return failed("the new program did not answer its start check");
    }
    system.remove(kept);
    if (!system.keepUnderName(executable, kept)) {
        system.remove(staged);
        return failed("the old program could not be kept");
    }
    if (!system.replace(staged, executable)) {
        system.remove(staged);
        system.remove(kept);
        return failed("the new program could not take the old one's name");
    }
    HelperResult result;
    result.replaced = true;
    // The old program stays kept until the new one has shown its window: one that answers
    // the start check but ends at an ordinary start would otherwise be all there is.
    const std::string mark = executable + std::string(kShownMarkSuffix);
    system.remove(mark);
    const bool shown = system.startAndAwaitShown(executable, mark);
    system.remove(mark);
    if (!shown) {
        result.replaced = !system.replace(kept, executable);
        result.failure = "the new program did not start and show its window";
        return result;
    }
    result.started = true;
    system.remove(kept);
    system.remove(downloaded);
    system.remove(request.batchPath);
    return result;
}

}  // namespace

HelperResult carryOutUpdate(const HelperRequest& request, const std::string& executable, UpdateHelperSystem& system) {
    if (!system.waitForProcessEnd(request.oldProcessId, kOldProcessWaitMs))
        return failed("the old program did not end");
    HelperResult result = replaceExecutable(request, executable, system);
    // The old program has ended: when the update stops, it is started again, so that the
    // user is not left without it.
    if (!result.started && !result.replaced) result.restartedOld = system.start(executable, {});
    return result;
}

UpdateWaitsForTesting& updateWaitsForTesting() {
    static UpdateWaitsForTesting waits;
    return waits;
}

bool updateHelperWaits() { return platform::environmentValue(kUpdateWaitsVariable) == "1"; }

void reportWindowShown() {
    if (!updateHelperWaits()) return;
    const std::string executable = platform::executablePath();
    if (!executable.empty()) platform::writeWholeFile(executable + std::string(kShownMarkSuffix), "shown\n");
}

UpdateHelperSystem& systemUpdateHelper() {
    static SystemHelper helper;
    return helper;
}

}  // namespace sonivex
