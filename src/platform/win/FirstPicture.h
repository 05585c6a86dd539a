// The moment the process's first window picture is in view on the desktop (a click-through
// window's, such as a drop shadow's, does not count) and the main thread, done with what came
// before it, first waits for work. Work that the first picture
// does not need but the first minutes of use do (loading the sound libraries, the audio
// system's start) waits for that moment on a thread of its own, so that it neither holds
// the picture up nor takes the processor from the rest of the start. Any thread may ask
// and wait; the window system notes the moments on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Called by the window system with each picture in view (as it goes to a back end, or when
// the back end brings the window into view); the first counts.
void noteFirstPicture();
// Called by the window system each time the main thread is about to wait for work.
void noteMainThreadWaits();

// Whether a picture has gone out.
bool firstPictureShown();
// True once a picture went out and the main thread waited since; otherwise waits for that
// and tells whether it came. A start that shows no picture is given up on ms after its
// main thread first waited for work (counted from the call when that was earlier), or, when
// the main thread has not waited, after 10 s (or ms, if longer). A wait also ends, unsettled,
// once giveUp is set and wakeStartWaiters called.
bool waitForSettledStart(std::uint32_t ms, const std::atomic<bool>* giveUp = nullptr);
void wakeStartWaiters();

// Tests: called on the main thread as the process's first picture has gone out, before
// anything that asks for it learns of it.
void setFirstPictureWatcherForTesting(std::function<void()> watcher);
// Tests: forgets the picture and the main thread's waits, as in a process just started.
void resetStartForTesting();

// Tests of the whole program: with a FIFO set here (by the launch tests' program, before
// main), noteFirstPicture stops the main thread right after the first picture went out
// until a byte comes through the FIFO or its writer closes it, the other threads running
// on. A test opens the FIFO for writing, which succeeds once the program is there, and so
// acts while the first picture is held, however loaded the machine. Anything but a FIFO is
// no gate.
void setFirstPictureGate(std::string fifo);

}  // namespace platform
