/*
 * Keeps one process-wide list of entries behind a mutex, with a separate atomic flag that decides
 * whether record() appends. Switching the flag leaves the list untouched; take() and clear() empty
 * it.
 */
#include "platform/trace.h"

#include <atomic>
#include <mutex>

namespace platform::trace {

namespace {

std::atomic<bool> recordingOn{false};

// Built on first call, so static initialisers elsewhere can already use it.
std::mutex& entriesMutex() {
    static std::mutex m;
    return m;
}

std::vector<Entry>& store() {
    static std::vector<Entry> all;
    return all;
}

}  // namespace

void setRecording(bool on) { recordingOn.store(on); }

bool isRecording() { return recordingOn.load(); }

bool record(std::string_view kind, std::string_view text) {
    // Tested before locking, so calls take no lock while recording is off.
    if (!recordingOn.load()) return false;
    std::lock_guard lock(entriesMutex());
    store().push_back({std::string(kind), std::string(text)});
    return true;
}

std::vector<Entry> entries() {
    std::lock_guard lock(entriesMutex());
    return store();
}

std::vector<Entry> take() {
    std::lock_guard lock(entriesMutex());
    std::vector<Entry> out;
    // Swapping under the lock means a concurrent record() lands in this result or the next.
    out.swap(store());
    return out;
}

void clear() {
    std::lock_guard lock(entriesMutex());
    store().clear();
}

std::vector<std::string> texts(std::string_view kind) {
    std::lock_guard lock(entriesMutex());
    std::vector<std::string> out;
    for (const Entry& e : store()) {
        if (e.kind == kind) out.push_back(e.text);
    }
    return out;
}

// Scopes share the one list: a nested scope drops the outer one's entries.
Scope::Scope() : previous_(isRecording()) {
    clear();
    setRecording(true);
}

Scope::~Scope() {
    setRecording(previous_);
    clear();
}

}  // namespace platform::trace
