#pragma once
// A sound player on a scene object: one clip of its own (play, stop, loop, playback time) and any
// number of one-shots layered over it. Volume belongs to the source: changing it changes
// everything it is playing, one-shots included. A one-shot keeps the pitch the source had when
// it started, so a note can be played at a pitch of its own and the source's pitch set back at
// once; changing the pitch re-pitches only the source's own clip. Output goes through a mixer
// bus.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Object.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
  public:
    AudioClipPtr clip;
    // Plays `clip` whenever the source is enabled (so at creation too).
    bool playOnAwake = true;
    // 0 is plain stereo; the game uses nothing else, so nothing reads other values yet.
    float spatialBlend = 0.0f;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    float Volume() const { return volume_; }
    void SetVolume(float volume);
    float Pitch() const { return pitch_; }
    void SetPitch(float pitch);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop);

    // Plays `clip` from the playback time (0 unless set since the last play), restarting it if
    // it was playing.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Layers the clip over whatever plays. `waitedSeconds` only annotates the play record.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f,
                     float waitedSeconds = 0.0f);
    // The clip or any one-shot.
    bool IsPlaying() const;

    // Position in `clip`: where it plays, or where the next Play starts.
    float Time() const;
    void SetTime(float seconds);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class AudioSystem;
    struct OneShot {
        VoiceId voice;
        float scale;
        float pitch;
    };

    AudioSystem& System();
    float BusGain() const;
    VoiceParams MainParams() const;
    VoiceParams OneShotParams(float scale, float pitch) const;
    // Pushes volume, pitch and bus gain to every voice; forgets ended ones.
    void Refresh();

    AudioSystem* system_ = nullptr;
    VoiceId main_ = 0;
    std::vector<OneShot> oneShots_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    float startTime_ = 0.0f;
    float lastBusGain_ = 1.0f;
};

}  // namespace engine
