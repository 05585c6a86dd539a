// Starting programs and opening addresses and folders. Every call passes an argument
// vector to the child (posix_spawn); no text ever goes through a shell. While the trace
// seam records, nothing is started and the request is recorded instead. A child gets the
// signals that end a program at their default action, but for SIGHUP and SIGINT where this
// process keeps them ignored (it was started so, `nohup`): those stay ignored in the child.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts a program (GBK path or a name looked up in PATH) with its arguments (GBK) and
// does not wait for it; false when it could not be started. Trace kind "start-program",
// text: the program and its arguments joined by one blank. The program is let go at once:
// its caller gets no id to signal, since the id is free for others as soon as it ends.
bool startProgram(std::string_view gbkProgram, const std::vector<std::string>& gbkArgs);

// A program that its starter keeps watching, and may end. It stays this process's child,
// unreaped, until the object goes: its process id cannot pass to another process while it
// is held, and every signal goes through a handle to this process alone (a pidfd).
class HeldProgram {
public:
    ~HeldProgram();
    HeldProgram(const HeldProgram&) = delete;
    HeldProgram& operator=(const HeldProgram&) = delete;

    int processId() const { return pid_; }
    // Whether it has ended, waiting up to timeoutMs for it (0 only looks). It returns as
    // soon as the program ends.
    bool waitForEnd(int timeoutMs);
    // Asks it to end (SIGTERM), or kills it (SIGKILL); false when it had ended already, and
    // nothing is sent then.
    bool askToEnd();
    bool kill();
    // The processor time it has used so far, in clock ticks; -1 when it cannot be read.
    long long processorTime() const;

private:
    friend std::unique_ptr<HeldProgram> startHeldProgram(std::string_view, const std::vector<std::string>&);
    HeldProgram(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
    bool signal(int number);
    int pid_;
    int pidfd_;
};

// startProgram for a program that is held: null when it could not be started, or while the
// trace seam records (the request is recorded then, and nothing is started to be held).
std::unique_ptr<HeldProgram> startHeldProgram(std::string_view gbkProgram, const std::vector<std::string>& gbkArgs);

// Opens a web address with the desktop's browser (xdg-open). Only http:// and https://
// addresses are opened; anything else (file:, javascript:, a path...) is refused with false.
// Trace kind "open-address".
bool openAddress(std::string_view gbkAddress);

// Is the text an http or https address (scheme case-insensitive)?
bool isWebAddress(std::string_view gbkAddress);

// Opens an existing folder in the file browser (xdg-open). Trace kind "open-folder".
bool openFolder(std::string_view gbkFolder);

// Shows a file in the file browser: its folder is opened (the file itself is never opened,
// so a sound or program is not run by its type). False when the file does not exist.
// Trace kind "show-in-folder", text: the file's path.
bool showInFolder(std::string_view gbkFile);

// Runs a program with arguments (UTF-8), waits for it and gives its standard output; the
// exit status goes to *status (-1 when it could not be run or did not exit by itself).
std::string runAndCapture(const std::vector<std::string>& utf8Argv, int* status);

// runAndCapture for a program that may not end, or may write without end: after
// timeoutMs, or once it has written more than maxBytes, it is killed (status -1 then) and
// what it wrote so far is given.
std::string runAndCaptureWithin(const std::vector<std::string>& utf8Argv, int timeoutMs, std::size_t maxBytes,
                                int* status);

// A program started by startCapture. The child stays unreaped until its end has been seen
// under the lock, so stop() can never signal a process that merely reuses its id.
class CapturedProgram {
public:
    bool running() const;
    // Asks the program to end (SIGTERM); nothing once it has ended.
    void stop();
    // Its process id while it runs (a window of its own names it); 0 once it has ended.
    int pid() const;

private:
    friend std::shared_ptr<CapturedProgram> startCapture(std::vector<std::string>,
                                                         std::function<void(int, std::string)>);
    struct State;
    std::shared_ptr<State> state_;
};

// The environment entries ("NAME=value") as a child given UTF-8 arguments gets them: with a
// UTF-8 character type where they name another or none.
std::vector<std::string> utf8ChildEnvironment(std::vector<std::string> entries);

// Runs a program with arguments (UTF-8) without waiting for it: a dialog of this process's.
// When it ends, `ended` gets its exit status (-1 when it did not exit by itself) and its
// standard output, on a thread of its own that touches nothing else. Null when it could not
// be started; `ended` is then never called. It ends with this process, also one killed
// (SIGTERM comes to it then), and its standard error goes nowhere: a toolkit's warnings stay
// out of the program's own.
std::shared_ptr<CapturedProgram> startCapture(std::vector<std::string> utf8Argv,
                                              std::function<void(int status, std::string output)> ended);
// For tests: from now on (until called with None) a child of startCapture stops itself
// (SIGSTOP) before it is tied to this process, or once it is tied and before it runs the
// program, so that a test can end the process then.
enum class CapturedChildPause { None, BeforeTie, AfterTie };
void pauseCapturedChildrenForTesting(CapturedChildPause where);

// For tests: replaces how startProgram, openAddress, openFolder and showInFolder start
// their program (while the trace seam is off). The launcher gets the exact argument vector
// (UTF-8) and answers whether the program started; nullptr restores real starting.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& utf8Argv)>;
void setProgramLauncher(ProgramLauncher launcher);

}  // namespace platform
