#include "app/online/RangedDownload.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <thread>  // the steady clock: <chrono> itself does not compile for GBK program text

#include "app/core/Id3Writer.h"
#include "app/core/SaveFailures.h"
#include "base/Threads.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/ownfile.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/reach.h"
#include "platform/net/HttpRequest.h"

namespace sonivex {

struct RangedDownload::Shared {
    std::string address;
    std::string tag;
    DownloadPaths paths;
    // The folder held open for the whole transfer, and the paths through it that the worker
    // writes by: a link put at the folder's name meanwhile is never written through.
    std::optional<platform::HeldFolder> folder;
    DownloadPaths reached;
    DownloadLimits limits;
    std::int64_t resumeOffset = 0;
    // The temporary file measured for the resume: the one the rest is appended to.
    std::optional<platform::OwnFile> resumeFile;
    std::atomic<std::int64_t> held{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<DownloadEnd> end{DownloadEnd::Running};
    std::atomic<bool> stopAsked{false};
    std::atomic<std::int64_t> lastByteMs{0};  // on the steady clock
    platform::Hthread thread{};
};

namespace {

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- Reading the answer ---------------------------------------------------------------------

bool sameAsciiLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

// The value of the header in the block (case-insensitive name), nothing when absent.
std::optional<std::string> headerValue(std::string_view block, std::string_view name) {
    std::size_t at = block.find("\r\n");
    while (at != std::string_view::npos && at + 2 < block.size()) {
        const std::size_t end = block.find("\r\n", at + 2);
        const std::string_view line = block.substr(at + 2, end - at - 2);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            sameAsciiLetters(line.substr(0, name.size()), name)) {
            std::string_view value = line.substr(name.size() + 1);
            while (value.starts_with(' ')) value.remove_prefix(1);
            return std::string(value);
        }
        at = end;
    }
    return std::nullopt;
}

int statusCodeOf(std::string_view block) {
    return std::atoi(platform::net::statusTextOf(block.substr(0, block.find("\r\n"))).c_str());
}

// A decimal number, or -1 when the text is none.
std::int64_t decimalOf(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return -1;
    return std::strtoll(text.c_str(), nullptr, 10);
}

// What the answer's head says about the file, decided once at the first byte of the body.
struct Answer {
    bool usable = false;
    bool appends = false;        // 206 from the offset: the temporary file goes on
    std::int64_t total = -1;     // the whole file's length, -1 when the answer does not say
};

Answer readAnswer(std::string_view headers, std::int64_t offset) {
    Answer answer;
    const int code = statusCodeOf(headers);
    const std::int64_t length = decimalOf(headerValue(headers, "Content-Length").value_or(""));
    if (code == 206) {
        // "bytes FIRST-LAST/TOTAL": only the rest of this very file is taken.
        const std::string range = headerValue(headers, "Content-Range").value_or("");
        const std::size_t dash = range.find('-'), slash = range.find('/');
        if (!range.starts_with("bytes ") || dash == std::string::npos || slash == std::string::npos) return answer;
        if (decimalOf(range.substr(6, dash - 6)) != offset) return answer;
        const std::int64_t total = decimalOf(range.substr(slash + 1));
        answer.total = total >= 0 ? total : (length >= 0 ? offset + length : -1);
        answer.appends = true;
        answer.usable = true;
        return answer;
    }
    if (code < 200 || code > 299) return answer;
    answer.total = length;
    answer.usable = true;
    return answer;
}

// ---- The worker --------------------------------------------------------------------------------

struct Transfer {
    RangedDownload::Shared& shared;
    std::optional<platform::OwnFile> file;
    std::optional<Answer> answer;
    bool refused = false;

    // The temporary file the body goes to: the one measured at the start, still of that
    // length, where the answer continues it; else a new one, made where nothing stands at its
    // name any more, so that no file put there meanwhile is written.
    bool open(std::string_view headers) {
        answer = readAnswer(headers, shared.resumeOffset);
        if (!answer->usable) return false;
        const bool appends = answer->appends && shared.resumeOffset > 0;
        if (appends) {
            file = std::move(shared.resumeFile);
        } else {
            shared.resumeFile.reset();
            platform::deleteFile(shared.reached.temp());
            file = platform::OwnFile::create(shared.folder->fd(), shared.paths.tempName());
        }
        const std::int64_t start = appends ? shared.resumeOffset : 0;
        if (!file || file->size() != start) return false;
        shared.held = start;
        if (answer->total > 0) shared.total = answer->total;
        return platform::writeWholeFile(shared.reached.addressNote(), shared.address);
    }

    bool take(std::string_view headers, std::string_view bytes) {
        if (!answer && !open(headers)) {
            refused = true;
            return false;
        }
        const std::int64_t held = shared.held + static_cast<std::int64_t>(bytes.size());
        // More than the answer announced is not this file.
        if ((answer->total >= 0 && held > answer->total) || held > shared.limits.maxBytes) {
            refused = true;
            return false;
        }
        if (!file->append(bytes)) {
            refused = true;
            return false;
        }
        shared.held = held;
        shared.lastByteMs = steadyMs();
        return true;
    }
};

bool stopWanted(const RangedDownload::Shared& shared) { return shared.stopAsked || threadCancelled(); }

void discard(const DownloadPaths& paths) {
    platform::deleteFile(paths.temp());
    platform::deleteFile(paths.addressNote());
}

// Moves the file at `from` (a path through the held folder) to the target's name, and leaves
// it there only where it is the file the body went to: whatever was put at `from` meanwhile
// (another user's link) is taken away from the name again, never filed.
bool moveWritten(const RangedDownload::Shared& shared, const platform::OwnFile& written, const std::string& from) {
    const DownloadPaths& paths = shared.reached;
    if (!platform::moveFile(from, paths.target())) return false;
    if (written.isAt(shared.folder->fd(), paths.fileName)) return true;
    platform::deleteFile(paths.target());
    return false;
}

// The whole file takes the target's name, with the tag in front when there is one. The tag
// is written from the whole download set aside under a temporary name of the program's own,
// its note gone: a kill while it is written leaves only files that the next start removes,
// never a finished download that waits for a resume it cannot have. Only the file the body
// went to is filed, never one put at its name meanwhile.
bool fileInPlace(const RangedDownload::Shared& shared, const platform::OwnFile& written) {
    const DownloadPaths& paths = shared.reached;
    const int folder = shared.folder->fd();
    if (!written.isAt(folder, paths.tempName())) return false;
    if (shared.tag.empty()) return moveWritten(shared, written, paths.temp());
    const std::optional<std::string> whole = platform::setAsideAsTemporary(paths.temp());
    if (!whole) return moveWritten(shared, written, paths.temp());
    if (!written.isAt(folder, whole->substr(platform::fileNameStart(*whole)))) {
        platform::deleteFile(*whole);
        return false;
    }
    platform::deleteFile(paths.addressNote());
    // A file that cannot be tagged is filed as it came; a tagged one leaves its source behind.
    const bool filed = writeTaggedCopy(*whole, paths.target(), shared.tag, true) || moveWritten(shared, written, *whole);
    platform::deleteFile(*whole);
    return filed;
}

DownloadEnd runTransfer(RangedDownload::Shared& shared) {
    platform::net::HttpRequest request;
    request.address = shared.address;
    request.headers = downloadHeaderLines(shared.resumeOffset);
    request.timeoutMs = shared.limits.stallMs;
    request.totalTimeoutMs = shared.limits.totalMs;
    request.maxBodyBytes = static_cast<std::size_t>(shared.limits.maxBytes);
    Transfer transfer{shared, std::nullopt, std::nullopt};
    request.bodySink = [&transfer](std::string_view headers, std::string_view bytes) {
        return !stopWanted(transfer.shared) && transfer.take(headers, bytes);
    };
    // curl's own stall check averages over seconds; this one ends a silent transfer on time.
    shared.lastByteMs = steadyMs();
    request.cancelled = [&shared] {
        return stopWanted(shared) || steadyMs() - shared.lastByteMs >= shared.limits.stallMs;
    };
    const platform::net::HttpResponse response = platform::net::performRequest(request);

    if (stopWanted(shared) && !transfer.refused) return DownloadEnd::Stopped;
    const bool whole = response.outcome == platform::net::HttpOutcome::Done && transfer.answer && !transfer.refused &&
                       transfer.file && shared.held > 0 &&
                       (transfer.answer->total < 0 || shared.held == transfer.answer->total);
    if (!whole || !fileInPlace(shared, *transfer.file)) {
        discard(shared.reached);
        return DownloadEnd::Failed;
    }
    platform::deleteFile(shared.reached.addressNote());
    shared.total = shared.held.load();
    return DownloadEnd::Complete;
}

// What an earlier transfer left for this address: the temporary file's length when its note
// names the same address, else 0 (and whatever was left goes). Both must be files of the
// program's own: a link at either name is never followed (another user's could aim it at a
// private file of this user's, whose length would go out in the range asked for), and a note
// longer than an address is not read at all.
std::int64_t leftOver(RangedDownload::Shared& shared) {
    const DownloadPaths& paths = shared.reached;
    const int folder = shared.folder->fd();
    const std::optional<platform::OwnFile> noteFile =
        platform::OwnFile::open(folder, paths.noteName(), platform::OwnFile::Use::Read);
    const std::optional<std::string> note = noteFile ? noteFile->readAtMost(kMostNoteBytes) : std::nullopt;
    std::optional<platform::OwnFile> temp =
        platform::OwnFile::open(folder, paths.tempName(), platform::OwnFile::Use::Append);
    const std::int64_t size = temp ? temp->size() : -1;
    if (note && *note == shared.address && size > 0) {
        shared.resumeFile = std::move(temp);
        return size;
    }
    discard(paths);
    return 0;
}

}  // namespace

std::vector<std::string> downloadHeaderLines(std::int64_t resumeOffset) {
    std::vector<std::string> lines{std::string(kDownloadUserAgent)};
    if (resumeOffset > 0) lines.push_back("Range:bytes=" + std::to_string(resumeOffset) + "-");
    return lines;
}

RangedDownload::RangedDownload() : shared_(std::make_shared<Shared>()) {}

RangedDownload::~RangedDownload() { stop(); }

bool RangedDownload::start(std::string address, const DownloadPaths& paths, DownloadLimits limits, std::string tag) {
    shared_->address = std::move(address);
    shared_->tag = std::move(tag);
    shared_->paths = paths;
    // A folder reached through another user's link (at "mp3cf" of a data folder others can
    // write) gets nothing, its leftovers not even looked for: whoever put the link there
    // could aim it at any folder of this user's; nor does a folder another user owns, as the
    // fill refuses it (isForeignFolder, folders.h), asked here of the folder held rather than
    // of its name. The user is told why. The folder is held open until the file is in place,
    // so a link put there later changes nothing; a folder that cannot be opened gets nothing
    // either.
    shared_->folder = platform::HeldFolder::open(paths.dir);
    const bool foreign = shared_->folder && !platform::ownedBySelf(shared_->folder->fd());
    if (!shared_->folder || foreign) {
        if (foreign || platform::lastFileError() == EACCES)
            noteCopyFailure(platform::withoutTrailingSeparators(paths.dir), EACCES);
        shared_->folder.reset();
        shared_->end = DownloadEnd::Failed;
        return false;
    }
    shared_->reached = paths;
    shared_->reached.dir = shared_->folder->path();
    // What a tag write cut off by a crash left beside this target: the partial tagged copy,
    // the whole download it was made from, a half-written note.
    const DownloadPaths& reached = shared_->reached;
    for (const std::string& file : {reached.target(), reached.temp(), reached.addressNote()})
        platform::removeLeftoverTemporaries(file);
    shared_->limits = limits;
    shared_->resumeOffset = leftOver(*shared_);
    shared_->held = shared_->resumeOffset;
    // The worker holds the state too: a download dropped by its owner stops at its next
    // block and ends without touching freed memory.
    std::shared_ptr<Shared> shared = shared_;
    shared_->thread = startThread(
        [shared](std::intptr_t) -> std::intptr_t {
            shared->end = runTransfer(*shared);
            return 0;
        },
        0);
    if (shared_->thread == platform::Hthread{}) shared_->end = DownloadEnd::Failed;
    return shared_->thread != platform::Hthread{};
}

const DownloadPaths& RangedDownload::paths() const { return shared_->paths; }
std::int64_t RangedDownload::resumeOffset() const { return shared_->resumeOffset; }
std::int64_t RangedDownload::heldBytes() const { return shared_->held; }
std::int64_t RangedDownload::expectedTotal() const { return shared_->total; }
platform::Hthread RangedDownload::thread() const { return shared_->thread; }
bool RangedDownload::ended() const { return shared_->end != DownloadEnd::Running; }
DownloadEnd RangedDownload::end() const { return shared_->end; }
void RangedDownload::stop() { shared_->stopAsked = true; }

}  // namespace sonivex
