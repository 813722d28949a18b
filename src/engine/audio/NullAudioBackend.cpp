/*
 * Simulates voices by arithmetic: Start files a voice under a fresh id, and Advance moves its
 * offset by frame time and pitch and erases it at its end unless it loops. A voice is playing
 * exactly while it is in the map, so the other calls look it up there, and an unknown or ended id
 * has no effect. Time stands still between calls of Advance.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// Keeps each voice's play position on the frame clock, so that "is playing" means the same as on
// a real device without a sound being made.
class NullAudioBackend : public AudioBackend {
  public:
    const char* Name() const override { return "null"; }

    VoiceId Start(const AudioClip& clip, const VoiceParams& params, float offsetSeconds) override {
        // Ids count from 1, which leaves 0 to mean that nothing started.
        if (clip.SampleCount() == 0) return 0;
        VoiceId id = next_++;
        voices_[id] = {
            clip.Length(),
            std::clamp(static_cast<double>(offsetSeconds), 0.0, static_cast<double>(clip.Length())),
            params};
        return id;
    }
    void Update(VoiceId voice, const VoiceParams& params) override {
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.params = params;
    }
    void Seek(VoiceId voice, float seconds) override {
        if (auto it = voices_.find(voice); it != voices_.end()) {
            // A seek to the end leaves the voice in place until the next Advance.
            it->second.offset = std::clamp(static_cast<double>(seconds), 0.0, it->second.length);
        }
    }
    void Stop(VoiceId voice) override { voices_.erase(voice); }
    bool IsPlaying(VoiceId voice) const override { return voices_.count(voice) != 0; }
    float Offset(VoiceId voice) const override {
        auto it = voices_.find(voice);
        return it == voices_.end() ? 0.0f : static_cast<float>(it->second.offset);
    }
    void Advance(float dt) override {
        for (auto it = voices_.begin(); it != voices_.end();) {
            Voice& v = it->second;
            // At pitch 2 a 0.02 s frame moves 0.04 s; a negative pitch holds the voice still
            // rather than running it backwards.
            v.offset += static_cast<double>(dt) * std::max(v.params.pitch, 0.0f);
            // Summed frame times drift; a voice due to end within a microsecond has ended.
            if (v.offset >= v.length - 1e-6) {
                if (v.params.loop && v.length > 0.0f) {
                    // Keeps the overshoot, so a loop stays in time: 1.03 s into a 1 s clip becomes
                    // 0.03 s.
                    v.offset = std::max(0.0, std::fmod(v.offset, v.length));
                } else {
                    it = voices_.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    size_t VoiceCount() const override { return voices_.size(); }

  private:
    struct Voice {
        double length;
        double offset;
        VoiceParams params;
    };
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullAudioBackend() {
    return std::make_unique<NullAudioBackend>();
}

}  // namespace engine
