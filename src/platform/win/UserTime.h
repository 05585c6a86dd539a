// The time of the user's action that started a program, handed from a later start to the
// running instance, so that the desktop lets the instance come forward as the user asked.
#pragma once

#include <cstdint>

namespace platform {

// The desktop's time of the user's action that started this process, for the instance it
// hands over to: the launcher's click ("_TIME<n>" at the end of DESKTOP_STARTUP_ID) where
// it names one, else the desktop's clock now; 0 where the desktop keeps no clock.
std::uint32_t UserTimeOfStart();
// A later start's time (UserTimeOfStart) reached this instance: the windows it brings
// forward from now on are brought forward as the user's own action of that time, which a
// desktop that keeps other programs from taking the focus lets through.
void NoteUserActionTime(std::uint32_t time);
// Ends the launcher's feedback of this start (a busy cursor, a spinning entry, shown until the
// program says it has started), once: when its first picture is in view, or when a later
// start has handed over to the running instance and ends. Nothing where no launcher started
// it with an id.
void EndLaunchFeedback();

}  // namespace platform
