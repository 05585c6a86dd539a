// The self-update without its window: the batch file's text, the options of the download,
// the checks a downloaded file must pass before it may replace the program, and the steps
// of the helper that replaces it.
//
// The downloaded file lands in the run directory as "KORVEL5.exe.tmp", and "5update.bat"
// is written beside it as the program has always written it. The batch is not run by a
// shell: the program starts itself again with kUpdateHelperFlag, the batch's path and its
// own process id, and that helper carries the batch out. It waits for the old process by
// its id (never ending processes by name), checks that the batch is the text this program
// writes for its own executable, checks the new file again, puts it beside the
// executable, lets it answer a start check, and renames it over it in one step, keeping
// the old executable under a second name, and starts it with an argument vector. The old
// executable is let go only once the new program has shown its window (it says so with a
// mark file beside the executable); a new program that ends first, or stays silent past a
// bound (and is then ended), gives the old one its name back. The new program is the
// helper's own child, held unreaped while the helper watches it, so that no other process
// that takes its id once it ends is ever signalled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/FileDownload.h"

namespace sonivex {

inline constexpr std::string_view kUpdateTempName = "KORVEL5.exe.tmp";
inline constexpr std::string_view kUpdateBatchName = "5update.bat";
inline constexpr std::string_view kUpdateHelperFlag = "--carry-out-update";
// How long the helper waits for the old process to end before it gives up.
inline constexpr int kOldProcessWaitMs = 30000;
// The suffixes of the new file staged beside the executable and of the old one kept.
inline constexpr std::string_view kStagedSuffix = ".update-new";
inline constexpr std::string_view kKeptSuffix = ".update-old";
// The mark the new program leaves beside the executable once it has shown its window, when
// started by the helper with kUpdateWaitsVariable set to "1".
inline constexpr std::string_view kShownMarkSuffix = ".update-shown";
inline constexpr const char* kUpdateWaitsVariable = "SONIVEX_UPDATE_WAITS";
// How long the helper waits at most for that mark from a new program that is still
// running and busy.
inline constexpr int kUpdateShownWaitMs = 60000;
// A new program that shows no sign of life for this long (no window, no processor time
// used) has hung at its start: the user gets the old program back after 15 s, not after
// the whole wait.
inline constexpr int kUpdateSilenceMs = 15000;
// Tests of a hung start: the two waits above, shortened to these many milliseconds where
// set (0 keeps a wait). The launch tests' program sets them; the release program never.
struct UpdateWaitsForTesting {
    int shownWaitMs = 0;
    int silenceMs = 0;
};
UpdateWaitsForTesting& updateWaitsForTesting();
// How long a new program that never showed its window is given to end when asked, and
// again once killed.
inline constexpr int kUpdateEndWaitMs = 2000;

// Whether this program was started by the update's helper, which waits for its mark.
bool updateHelperWaits();
// Called once the restore has read the user's files and shown the window, before its box
// (the hotkeys that could not be had) may wait for the user without using the processor:
// leaves the mark when the helper waits. A new version that ends before it is rolled back.
void reportWindowShown();

// "@echo off\r\nTaskkill /f /im " + exe + "\r\nDel " + exe + ... + "\r\nExit": the batch for
// an executable of that file name (name only, no folder).
std::string updateBatchText(std::string_view exeName);
// The executable's file name as the batch names it: everything after the path's last "/"
// or "\", its extension kept.
std::string executableFileName(std::string_view path);

// ---- Is it a whole program of this machine? ----------------------------------------------

// The largest program an update takes: a program is a few MB.
inline constexpr std::int64_t kUpdateMaxBytes = 64 << 20;
// The bound on the whole download of an update.
inline constexpr int kUpdateTransferLimitMs = 10 * 60 * 1000;

enum class ImageCheck {
    Executable,      // ELF, this class, byte order and machine, an executable or shared object
    NotElf,          // no ELF signature (an HTML page, a Windows program, too short)
    OtherClass,      // 32-bit on a 64-bit build or the reverse
    OtherByteOrder,
    OtherMachine,
    NotProgram,      // an object file or core dump
    Incomplete,      // its header tables, or the segments and sections they name, pass its end
};
// The check of a whole file: a program cut short fails it.
ImageCheck checkExecutableImage(std::string_view image);

// ---- The start check of a new program ------------------------------------------------------

// Started with this one argument, the program writes kUpdateHandshakeAnswer to its standard
// output and ends with status 0 at once, before it touches any window or file: the helper
// installs a new program only after it has answered so.
inline constexpr std::string_view kUpdateHandshakeFlag = "--update-handshake";
inline constexpr std::string_view kUpdateHandshakeAnswer = "sonivex runs\n";
inline constexpr int kUpdateHandshakeWaitMs = 10000;

// ---- The download ----------------------------------------------------------------------------

// The options the update stores into the record before it adds the task: flags 4096, the
// address without blanks at both ends, the local file runDirectory + "\KORVEL5.exe.tmp",
// connections 5, time-outs 5000, 5000 and 10000, stop wait 1000, receive block 10240 and
// the event routine; https only for every redirect, at most kUpdateMaxBytes and
// kUpdateTransferLimitMs for the whole transfer; every other field keeps its value.
void setUpdateTransferOptions(platform::net::TransferOptions& options, std::string_view address,
                              std::string_view runDirectory, platform::net::TransferEventRoutine routine);

// The address without blanks at both ends.
std::string trimmedAddress(std::string_view address);

// Why an update address is refused (GBK, for the user): only https addresses are
// fetched, since the certificate check is what vouches for the file. Empty when accepted.
std::string addressRefusal(std::string_view address);
// Why a finished download may not replace the program (GBK, for the user), from how the
// transfer ended and the file's bytes; empty when it may.
std::string downloadRefusal(const platform::net::TransferResult& result, std::string_view file);

// ---- The helper ----------------------------------------------------------------------------

struct HelperRequest {
    std::string batchPath;  // GBK
    int oldProcessId = 0;
};
// The arguments the helper is started with (after the program's path).
std::vector<std::string> helperArguments(const HelperRequest& request);
// The request when the arguments (without the program's path) ask for the helper.
std::optional<HelperRequest> parseHelperArguments(const std::vector<std::string>& args);

// What the helper's steps need of the system; tests give one that records.
class UpdateHelperSystem {
public:
    virtual ~UpdateHelperSystem() = default;
    virtual bool waitForProcessEnd(int processId, int timeoutMs) = 0;
    // At most maxBytes of the file; nothing when it cannot be read.
    virtual std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) = 0;
    // Copies the file to a new name, executable by its owner.
    virtual bool stageExecutable(const std::string& from, const std::string& to) = 0;
    // A second name for an existing file (a hard link), the file itself untouched.
    virtual bool keepUnderName(const std::string& existing, const std::string& second) = 0;
    // Renames over the target in one step.
    virtual bool replace(const std::string& from, const std::string& to) = 0;
    virtual bool start(const std::string& program, const std::vector<std::string>& args) = 0;
    // Starts the new program (no arguments) as waited for, and waits until the mark is
    // there (true), or the program has ended, or shown no sign of life for kUpdateSilenceMs,
    // or kUpdateShownWaitMs have passed without the mark. A program still running then has
    // hung at its start and would keep the program's lock from the old one: it is ended
    // (asked, then killed; that process alone, held unreaped until then) before this
    // returns false.
    virtual bool startAndAwaitShown(const std::string& program, const std::string& mark) = 0;
    // Starts the program with kUpdateHandshakeFlag; true when it answered and ended in time.
    virtual bool answersHandshake(const std::string& program) = 0;
    virtual bool remove(const std::string& path) = 0;
};

struct HelperResult {
    bool replaced = false;  // the executable is the new program
    bool started = false;   // and it was started
    bool restartedOld = false;  // the update stopped and the old program was started again
    std::string failure;    // what stopped the update, empty when it went through
};

// Carries out the batch for the executable at that path (GBK), once the old process has
// ended. The new program must be whole and, staged beside the executable, answer the start
// check before it takes the executable's name. Whatever fails before the rename leaves the
// executable untouched; a new program that cannot be started or never shows its window is
// replaced by the old one again; and whenever the update stops, the old program is started
// again.
HelperResult carryOutUpdate(const HelperRequest& request, const std::string& executable, UpdateHelperSystem& system);

// The system's own steps (platform calls).
UpdateHelperSystem& systemUpdateHelper();

}  // namespace sonivex
