// The program's start-up, the top of the application: it knows every window and service
// and nothing includes it but the program's entry. Only one instance of the program runs,
// its data lives in a per-user folder that becomes its run directory, and the main window
// is built, bound to its handlers, restored and shown from here.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace sonivex {

// How long a start waits for the lock before it gives way to the instance that holds it.
inline constexpr int kInstanceLockWaitMs = 100;

// Takes the single-instance lock of that name, trying for up to kInstanceLockWaitMs: true
// when this process holds it (for the rest of its life: the lock goes with the process, so
// a killed instance does not block the next start), false when it does not: another
// process holds it, or no lock can be made, in which case `failure` (when given) says why
// and `notTheUsers` (when given) whether a link or another user's file stands at its name.
bool acquireSingleInstance(std::string_view name, std::string* failure = nullptr, bool* notTheUsers = nullptr);
// How long a later start waits for the running instance to answer its call before it says,
// on the standard error, that it waits for that instance to end.
inline constexpr int kCallHolderWaitMs = 2000;
// How long a later start whose call goes unanswered waits for the instance to end (a large
// board's exit takes seconds) and for its lock, before it says in a box that it cannot reach
// the instance. An instance that answers that it ends is waited for as long as it says so.
inline constexpr int kHolderEndWaitMs = 15000;
// What a start that can make no lock shows, before the reason.
inline constexpr const char* kNotStartedCaption = "提示";
inline constexpr const char* kNotStartedMessage = "音效板无法启动：无法建立单实例锁。\r\n";
// ... and when what stands at the lock's name is not the user's own file.
inline constexpr const char* kLockNotTheUsersMessage = "音效板无法启动：单实例锁文件不属于当前用户。\r\n";
// ... and when the data folder is another user's link or folder: the board keeps no file there.
inline constexpr const char* kDataFolderLinkMessage =
    "音效板无法启动：数据文件夹是另一个用户放在这里的链接，音效板不会在那里读写任何文件。\r\n";
inline constexpr const char* kDataFolderNotTheUsersMessage =
    "音效板无法启动：数据文件夹属于另一个用户，音效板不会在那里读写任何文件。\r\n";
// ... and when the running instance cannot be reached.
inline constexpr const char* kNoAnswerMessage = "音效板已在运行，但没有应答，无法显示它的窗口。\r\n";
// What a board says, once, when another board has taken its data folder: it writes nothing.
inline constexpr const char* kFolderTakenMessage =
    "另一个音效板已接管数据文件夹：本音效板不再保存文件，以免覆盖它的文件。\r\n";

// Returns only when this process holds the lock; otherwise the program asks the running
// instance to show its window (through the lock's call channel, with the time of the user's
// action that made this start) and ends with exit code 0 through the exit road, before any
// window shows. A call answered that the instance ends, or unanswered for kCallHolderWaitMs
// (it cannot be reached), goes on while this start waits for the lock: taken once the instance
// has ended, and this start goes on as the board. While the instance says it ends, the start
// waits however long its exit takes (its box may stand); after kHolderEndWaitMs without a word
// from it and without the lock it says so in a message box and ends with exit code 1. When no
// lock can be made it says why on the standard error and in a message box, and ends with exit
// code 1 once the box is closed: two instances on one data folder would overwrite each
// other's files.
void ensureSingleInstance(std::string_view name);
// The holder's side: later starts of the same user that call reach the main loop, which
// posts kShowAgainMessage to the form (the main window comes back as the tray's click
// brings it).
void answerLaterStarts(platform::Hwnd form);
// Gives the lock up (tests; the program keeps it to the end).
void releaseSingleInstance();

// The folder of the program's data ("sonivex" in the user's data home), made when it is
// missing, held (platform::holdDataFolder) and taken as the run directory and the current
// directory; its path, or empty when it cannot be made, in which case the executable's folder
// stays the run directory. Another user's link or folder there is left alone and empty is
// returned: the start says so in a box once the boxes can show (loadStartupConfig) and ends
// with exit code 1, having read and written nothing of it.
std::string prepareDataFolder();

// ---- The start-up of the main window --------------------------------------------------

// The start-up values, the single-instance check (a second start ends here), the settings
// and the look, then the player engine as an invisible child of the form.
void loadStartupConfig(platform::Hwnd form);
// The start-up up to the shown window: the start-up values, the shipped sounds, the whole
// main window, the window shown on its home page (or the saved page), the tray icon.
void showMainWindowAtStartUp(platform::Hwnd form);
// The created notification of the main window's form: the window shown as above, then
// the hot tags (loadHotTags).
void onMainWindowCreated(platform::Hwnd form);

// ---- The hot tags at the end of the start-up ----------------------------------------------

// The site's index block fetched on a worker while the main window keeps answering, then
// the hot-tag links built from it. A worker that cannot start, or a quit that ends the
// wait, builds no links.
void loadHotTags();

// Copies the sounds the program ships into the "mp3cf" folder of the run directory, each
// only when that folder has no file of its name: a user's file is never replaced. A link or
// folder another user put at "mp3cf" gets nothing, and the start's box says so. The number
// of files copied.
int installShippedSounds();

// The program's own start-up services (ProgramEntry.h): the window system (X11 when a
// display is named, else headless), the data folder as run directory, the global objects,
// the component library, the message dialogs, the main window's form and the message loop.
void installStartupServices();

}  // namespace sonivex
