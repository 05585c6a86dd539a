/*
 * Keeps the program to one running instance and prepares the folder it works in. The lock sits in
 * a static that acquireSingleInstance fills and releaseSingleInstance empties, so it outlives the
 * call that took it.
 */
#include "app/screens/MainStartup.h"

#include <memory>
#include <thread>

#include "app/core/ProgramEntry.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/process.h"

namespace sonivex {

namespace {

std::unique_ptr<platform::InstanceLock>& heldLock() {
    static std::unique_ptr<platform::InstanceLock> lock;
    return lock;
}

}  // namespace

bool acquireSingleInstance(std::string_view name) {
    if (heldLock() && heldLock()->acquired()) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kInstanceLockWaitMs);
    for (;;) {
        // Each round makes a new lock, and a refused one is destroyed before the next try. The
        // deadline is checked after the attempt, so even a zero wait tries once.
        auto lock = std::make_unique<platform::InstanceLock>(name);
        if (lock->acquired()) {
            heldLock() = std::move(lock);
            return true;
        }
        if (!lock->heldElsewhere()) return true;  // no lock can be made: an error, not a running instance
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ensureSingleInstance(std::string_view name) {
    if (!acquireSingleInstance(name)) endProgram(0);
}

void releaseSingleInstance() { heldLock().reset(); }

// Returns an empty string when the folder cannot be had, and leaves both directories as they were.
std::string prepareDataFolder() {
    const std::string folder = platform::userDataFolder("sonivex");
    if (folder.empty() || !platform::createFolders(folder)) return {};
    platform::setRunDirectory(folder);
    platform::setCurrentDirectory(folder);
    return folder;
}

}  // namespace sonivex
