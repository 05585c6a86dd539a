// The trace seam: what leaves the process (opened addresses, started programs, autostart
// writes, dialog requests and answers, HTTP requests, tray and hotkey registrations,
// message dialog texts) can be recorded instead of done, so that tests assert on it.
//
// While recording is on, every outward call records one entry and skips the real effect;
// while it is off, record() does nothing and returns false. Texts are program text (GBK)
// as the caller passed it. Safe to call from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::trace {

struct Entry {
    std::string kind;
    std::string text;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// Kinds used by the kernel and shell services (other areas add their own).
inline constexpr std::string_view kOpenAddress = "open-address";
inline constexpr std::string_view kOpenFolder = "open-folder";
inline constexpr std::string_view kShowInFolder = "show-in-folder";
inline constexpr std::string_view kStartProgram = "start-program";
inline constexpr std::string_view kAutostartSet = "autostart-set";
inline constexpr std::string_view kAutostartDelete = "autostart-delete";
inline constexpr std::string_view kDialogRequest = "dialog-request";
inline constexpr std::string_view kDialogAnswer = "dialog-answer";

// Turns recording on (real effects off) or off.
void setRecording(bool on);
bool isRecording();

// Records (kind, text) when recording is on; returns whether it did, which tells the
// caller to skip the real effect:  if (trace::record(kind, text)) return true;
bool record(std::string_view kind, std::string_view text);

// A copy of the entries so far, oldest first; take() also clears them.
std::vector<Entry> entries();
std::vector<Entry> take();
void clear();

// The texts of every entry of one kind, oldest first.
std::vector<std::string> texts(std::string_view kind);

// For tests: recording on and an empty record for the scope's lifetime; on leaving,
// recording is switched back to what it was and the record is cleared.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool previous_;
};

}  // namespace platform::trace
