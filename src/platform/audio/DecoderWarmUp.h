// The first sound of a process would otherwise pay for what no later sound pays: loading
// the sound libraries (AudioLibraries.h), the audio system's start, the MP3 library's
// tables and first use, its code read in from disk. An engine's creation has a worker do
// all that, once per process, once the first window picture is out and the start has
// nothing more to do at once (FirstPicture.h; at once in a process without windows): it starts the audio system, decodes a few frames
// of silence held in memory and loads the WAV library and SDL (the resampler, when the
// system is not SDL), so that the first hotkey press finds playing as quick as every
// later one.
#pragma once

#include <string>
#include <thread>

namespace platform::audio {

// Starts the warm-up on a thread of its own, unless one has run in this process; the
// caller joins the thread it gets (not joinable: nothing started).
std::thread startDecoderWarmUp();
// The engine that started the warm-up is given back: it waits no longer for the start.
void hurryDecoderWarmUp();
// Sample frames the warm-up decoded so far in this process.
int decoderWarmUpFrames();
// Whether the warm-up has run to its end in this process (with or without the libraries):
// from then on, asking the audio system (its devices) loads and starts nothing.
bool decoderWarmUpDone();

// Frames of MPEG-1 Layer III, 32 kbit/s, 44.1 kHz, mono, each 104 bytes: the header, then
// side information and main data all zero, which decodes to silence.
std::string silentMp3(int frames);

}  // namespace platform::audio
