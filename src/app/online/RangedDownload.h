// One sound file fetched over HTTP into the sound folder, on a worker, without touching an
// element: the main thread starts it and reads its progress (atomics) while it waits.
//
// The body goes into a temporary file beside the target ("鼓声.MP3.tmp") and the finished
// file is moved into place only when it is whole: a 2xx answer whose body arrived to its
// end and to its announced length. Anything else (an error status, a body cut short, a
// server that sends more than it said) removes the temporary file, so the folder never
// holds half a sound. A transfer cut off by the program's end leaves the temporary file
// with a note of the address it came from ("鼓声.MP3.tmp.src"); the next download of the
// same address to the same name asks for the rest with a range request and appends it
// only when the server answers 206 from exactly that offset. A whole-file answer starts
// the file again; another address never continues it. Whoever can write the sound folder
// can put anything at those two names meanwhile: only a regular file of this user's at each
// is taken (OwnFile, kernel/ownfile.h), never a link, and a note is read only up to the most
// an address takes (kMostNoteBytes), so that no file is read whole on the main thread. A tag
// given to the download goes in front of the audio, in place of the file's own, on the
// worker as the whole file takes its name (Id3Writer.h), so that a large file never holds
// the main thread; meanwhile the whole download lies under a temporary name of the
// program's own (files.h), which the next start removes should the program be cut off
// while it tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace sonivex {

inline constexpr std::string_view kDownloadUserAgent =
    "User-Agent:Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; "
    ".NET CLR 3.5.21022)";
// The longest address note taken: a bigger file at the note's name is no note of the
// program's, and the download starts over.
inline constexpr std::size_t kMostNoteBytes = 64 * 1024;
// The progress cell counts in units of this many bytes.
inline constexpr std::int64_t kProgressUnitBytes = 10000;

// The request's header lines: the agent, then "Range:bytes=<offset>-" when resuming.
std::vector<std::string> downloadHeaderLines(std::int64_t resumeOffset);

// ---- Where a download goes ----------------------------------------------------------------

// The files of a download: the target and the two the transfer keeps beside it.
struct DownloadPaths {
    std::string dir;       // ends in a separator
    std::string fileName;  // of the target

    std::string target() const { return dir + fileName; }
    std::string tempName() const { return fileName + ".tmp"; }
    std::string temp() const { return dir + tempName(); }
    std::string noteName() const { return tempName() + ".src"; }
    std::string addressNote() const { return dir + noteName(); }
};

// ---- The transfer -----------------------------------------------------------------------------

enum class DownloadEnd {
    Running,
    Complete,  // the whole file is at the target
    Failed,    // nothing new is at the target and no temporary file is left
    Stopped,   // asked to stop (the program ends): the temporary file stays for a resume
};

struct DownloadLimits {
    long stallMs = 30000;                    // the longest wait for a byte
    long totalMs = 30L * 60 * 1000;          // the whole transfer
    std::int64_t maxBytes = 256LL << 20;     // the largest file taken
};

class RangedDownload {
public:
    RangedDownload();
    ~RangedDownload();
    RangedDownload(const RangedDownload&) = delete;
    RangedDownload& operator=(const RangedDownload&) = delete;

    // Measures what an earlier transfer left for this address and starts the worker. False
    // (and ended, Failed) when no worker could start, when the folder cannot be opened, or
    // when it is another user's folder or reached through a link another user owns (noted as
    // a failed copy of the folder, SaveFailures.h, as the fill of the sound folder is). The
    // folder stays open for the transfer: what is written goes into the folder that was
    // opened, whatever is put at its name meanwhile. A non-empty tag (its bytes) is put in
    // front of the finished file's audio; a file that cannot be tagged is filed as it came.
    bool start(std::string address, const DownloadPaths& paths, DownloadLimits limits = {}, std::string tag = {});

    const DownloadPaths& paths() const;
    // Bytes the temporary file held when the transfer started (0 when there was nothing to
    // continue).
    std::int64_t resumeOffset() const;
    // Bytes the file holds now; written by the worker.
    std::int64_t heldBytes() const;
    // The whole file's length once the answer told it, else 0.
    std::int64_t expectedTotal() const;
    platform::Hthread thread() const;
    bool ended() const;
    DownloadEnd end() const;
    // Asks the worker to stop at its next block; it ends Stopped.
    void stop();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace sonivex
