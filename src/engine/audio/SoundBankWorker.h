#pragma once
// Sound synthesis off the critical path: the program starts rendering its sound bank on a worker
// thread first thing (it needs no window, GL or audio device), and the content loader takes the
// finished bank later, by then long ready. What the worker logs is written when the bank is
// taken, on the taking thread.
#include <string>

#include "engine/audio/Synth.h"

namespace engine::SoundBankWorker {

// Starts reading the recipes of `path` on a worker, rendering their samples too when `when` is
// Now (a run that plays through a device); a second call for the same path while the first is
// not taken does nothing.
void Begin(const std::string& path, SoundSamples when = SoundSamples::Now);
// True once a bank begun for `path` has finished rendering.
bool Ready(const std::string& path);
// The bank begun for `path` (waiting for the worker if it is still rendering), or the bank read
// now, its samples left to be rendered on first play, when none was begun. Either way the next
// call loads afresh.
SoundBank Take(const std::string& path);
// Whether a device will play what the banks render (true until told). When none will (the output
// device could not be opened), the samples of every bank taken so far are let go and banks taken
// later come without theirs: a silent run keeps only the clips' lengths. A clip renders its
// samples again if something still asks (a loopback back end).
void SetSamplesWanted(bool wanted);
// Waits for every worker and drops what they rendered. The program calls it before it returns,
// so that no worker still runs while the program's statics are torn down.
void Drain();

}  // namespace engine::SoundBankWorker
