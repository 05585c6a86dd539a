// A file the program keeps (the settings file and the two list files) that cannot be saved
// is told to the user, once. Every save of such a file notes its outcome here by the file's
// path. The first failure calls the notice, which the start-up wires to a message box shown
// from the message loop; the file then counts as told until a save of it succeeds, so the
// retries at later changes say nothing new. What the user did stays in the program
// meanwhile: the lists in their elements, the settings among SettingsFile's unsaved values.
// The exit tells every file its own save could not write, told before or not: what it holds
// is lost once the process ends.
//
// A save that finds its file changed by another program since this one last read or wrote
// it keeps that version beside it (keepOutsideVersion); the copy is told the same way, once,
// in a text of its own, and then forgotten. A file the program could not read is told the
// same way too (noteFileRead).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/files.h"

namespace sonivex {

inline constexpr const char* kSaveFailureCaption = "提示";

// The name form of another program's version kept beside a file: path + this + a time.
inline constexpr std::string_view kOutsideVersionMark = ".outside-";
// Keeps `bytes` as a new file named `gbkName`, with "-2", "-3", ... added while a name holds
// anything (a link, dangling or not, included: none is followed or replaced). A name that
// holds a file of this user's with these very bytes is the copy already. The copy gets
// `mode`, the kept file's, so that it is for no more eyes than that file was. Its path, or
// nothing with the reason for platform::lastFileError.
std::optional<std::string> keepUnderFreeName(const std::string& gbkName, std::string_view bytes, unsigned mode);
// Keeps `bytes`, another program's version of the file, beside it as path +
// kOutsideVersionMark + the local time ("YYYYMMDD-HHMMSS"), by keepUnderFreeName.
std::optional<std::string> keepOutsideVersion(const std::string& gbkPath, std::string_view bytes, unsigned mode);

// Notes a save's outcome; a failure's reason is the system's error number (errno), a
// read-only file (platform::isReadOnlyFile) and a link another user owns
// (platform::isForeignLink), which no write follows, are named as such. A write to no path (no
// settings file set up) is no save of the user's and is not noted.
void noteFileSave(std::string_view gbkPath, bool saved, int error = platform::lastFileError());
// A copy the program made once that failed (the built-in sounds copied at the start, a
// download refused its folder): told like a save, and forgotten once told, as nothing writes
// it again while the program runs; its box says so, not that a change waits to be saved.
void noteCopyFailure(std::string_view gbkPath, int error = platform::lastFileError());
// A save replaced a file another program had changed, after keeping that version as
// `keptPath`: told once like a failure, with keptCopyMessage's words.
void noteKeptOutsideVersion(std::string_view gbkPath, std::string_view keptPath);
// Whether the last save of the file failed.
bool fileSaveFailing(std::string_view gbkPath);

// Notes a read's outcome of a file the program keeps (the settings file, the list files):
// one that is there but cannot be read (something that is no file among them: a FIFO, a
// folder, told as such whatever error number came), or that stands behind a link another user owns,
// which no read follows (platform::readOwnFile), is told once, in a text of its own, until a
// read of it succeeds; a file that is not there is no failure. Such a file is left as it is:
// the saves refuse it as well.
void noteFileRead(std::string_view gbkPath, bool read, int error = platform::lastFileError());
// The refused reads not told yet ("path: reason" lines), which now count as told; and the
// text that tells them.
std::vector<std::string> takeUntoldRefusedReads();
std::string refusedReadMessage(const std::vector<std::string>& lines);

// One line per file whose last save failed ("path: reason"), in the order they failed: of
// the failures not told yet, which now count as told, or of those of the files named,
// told or not.
std::vector<std::string> takeUntoldSaveFailures();
bool hasUntoldSaveFailures();
std::vector<std::string> failingSaves(const std::vector<std::string>& gbkPaths);
// The message box's text for those lines, while the program runs or as it ends. The lines
// of copies (noteCopyFailure) stand apart, in words of their own.
std::string saveFailureMessage(const std::vector<std::string>& lines, bool atExit);
// The kept versions not told yet ("path: kept path" lines), which now count as told and go;
// and the text that tells them.
std::vector<std::string> takeUntoldKeptVersions();
std::string keptVersionMessage(const std::vector<std::string>& lines);

// Called on the noting thread whenever a failure is noted that was not told yet.
void setSaveFailureNotice(std::function<void()> notice);
// Tests: forgets every failure noted.
void forgetSaveFailuresForTesting();

}  // namespace sonivex
