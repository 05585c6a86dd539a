// The lock of the data folder that makes this process the one board on it
// (platform/kernel/instancelock.h), taken by the start-up and kept here for the rest of the
// process: asked before each write of the folder's files, so that a board whose lock file was
// removed or replaced, or whose folder was moved, never writes over the files of a board that
// took the folder since; and its call channel's socket file removed as the program ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/kernel/instancelock.h"

namespace sonivex {

// The lock the start took, kept until the process ends or releaseDataFolderLock.
void holdDataFolderLock(std::unique_ptr<platform::InstanceLock> lock);
// Whether this process holds it.
bool holdsDataFolderLock();
// Gives the lock up (tests; the program keeps it to the end).
void releaseDataFolderLock();

// The lock's call channel (InstanceLock::callChannel): the descriptor the loop watches, or
// -1 with the reason in `failure`.
int openLaterStartsChannel(std::string& failure);
// The calls of later starts taken (InstanceLock::takeCalls).
bool takeLaterStartCalls(std::uint32_t* userTime);

// Asked before the board writes a file of its data folder: true when this board holds the
// folder's lock, taken again where its lock file was removed or replaced or the folder moved;
// true also where no lock was taken (a test of the saves). False when another board holds the
// folder (or no lock can be made there any more): nothing is written, and the first refusal
// since the board last held the folder met on the window's thread is told through the notice,
// with the reason (a refusal met on another thread is told by the next one met there).
bool mayWriteDataFolder();
// The notice (the start-up's box); nullptr for none.
void setDataFolderLostNotice(std::function<void(const std::string& why)> notice);

// The program ends: from the exit's start on no later start is answered (one answered while the
// exit runs a loop would end, and leave no board once the exit is over) and the call
// channel's socket file goes, while the lock is still held until the process ends.
void closeLaterStartsChannel();
// The exit did not end the program after all (the update could not be handed over): later
// starts are answered again.
void reopenLaterStartsChannel();

}  // namespace sonivex
