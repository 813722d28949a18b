#pragma once
// Game audio, shared by the rules and the front end: the rules play their sounds through it.
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

// The scene's sound-effect player: short one-shots on the first idle source of a fixed pool.
class SFXPool : public engine::Component {
  public:
    int poolSize = 10;
    std::shared_ptr<engine::AudioMixerGroup> masterVolume;
    std::vector<engine::Ref<engine::AudioSource>> pool;

    void Play(const engine::AudioClipPtr& clip, float volume = 1.0f, float pitch = 1.0f,
              float delay = 0.0f);
    engine::Routine PlayDelayed(engine::AudioClipPtr clip, float volume, float pitch, float delay);
    // The first source that plays nothing, else the first one; null only for an empty pool.
    engine::AudioSource* GetAvailableSource();

  protected:
    void Awake() override;

  private:
    void PlayNow(const engine::AudioClipPtr& clip, float volume, float pitch, float waited);
};
