#pragma once
// The sound synthesiser: renders recipes (the game's sounds.json) into clips, so the game ships
// no recorded sound files.
//
// A recipe document: {"sampleRate": 44100, "sounds": [recipe, ...]}. A recipe:
//   "name"     the clip's name
//   "length"   seconds (default: where the last layer ends)
//   "peak"     the loudest sample after mixing (default 0.7)
//   "loop"     "wrap": what sounds past the end comes back in at the start (notes, tones);
//              "crossfade": the end is blended into the start (noise beds); absent: one-shot
//   "repeat"   {"count", "interval", "intervalEnd", "gainEnd", "pitchEnd"}: the layers again
//              and again, the spacing, level and pitch gliding from the first copy to the last
//   "layers"   [layer, ...], mixed
// A layer:
//   "wave"     "sine", "triangle", "square" (soft), "saw" (few partials) or "noise"
//   "freq" or "note" (MIDI number), "freqEnd" or "noteEnd" and "glide" (seconds): an
//              exponential pitch glide; "harmonics" [[ratio, level], ...] adds partials
//   "amp", "start" (seconds)
//   "attack", "decay", "sustain" (level), "hold" (seconds at the sustain level), "release":
//              the envelope; the layer lasts attack + decay + hold + release
//   "tremolo"  {"rate", "depth"}
//   "filter"   {"type": "lowpass" | "highpass" | "bandpass", "cutoff", "cutoffEnd", "q"}
//   "notes"    [{"at", "note" or "freq", "amp", "len"}, ...]: the layer once per note, "len"
//              replacing its hold
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioClip.h"

namespace engine {

class SoundBank {
  public:
    void Add(AudioClipPtr clip) { clips_.push_back(std::move(clip)); }
    // Null (and an error in the log) when the bank has no such clip.
    AudioClipPtr Get(const std::string& name) const;
    AudioClipPtr Find(const std::string& name) const;
    const std::vector<AudioClipPtr>& Clips() const { return clips_; }

  private:
    std::vector<AudioClipPtr> clips_;
};

// When a clip's samples are rendered: now, or on first request (never, for a run that plays
// through the null back end, which needs only the clips' lengths).
enum class SoundSamples { Later, Now };

// Reads every recipe it can into a clip; a bad recipe is reported once in the log (naming the
// source, the recipe and the field) and left out. A clip's length is known either way.
SoundBank ReadSoundBank(const nlohmann::json& document, const std::string& sourceName,
                        SoundSamples when);
// ReadSoundBank with every sample rendered now.
SoundBank RenderSoundBank(const nlohmann::json& document, const std::string& sourceName);
SoundBank LoadSoundBank(const std::string& path, SoundSamples when = SoundSamples::Now);

}  // namespace engine
