/*
 * Declares a component that holds at most one fade started by FadeSoundEnabled, tracked through
 * its routine handle.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

// Switches a mixer bus on or off by fading one exposed volume parameter.
class AudioFader : public engine::Component {
  public:
    static constexpr float DB_ON = 0.0f;
    // Decibels are logarithmic: -80 dB is an amplitude of 1/10000, while 0 dB leaves the signal
    // unchanged.
    static constexpr float DB_OFF = -80.0f;

    std::shared_ptr<engine::AudioMixer> audioMixer;
    std::string volumeParam = "MasterVolume";
    engine::Ref<engine::AudioSource> audioSource;
    engine::AudioClipPtr ac_Click;

    void FadeSoundEnabled(bool enabled, bool clicked, float duration = 0.25f);
    engine::Routine FadeToDb(float targetDb, float duration);

    bool IsFading() const { return _fadeRoutine.IsRunning(); }

  private:
    // Kept so that a new fade can stop this one.
    engine::RoutineHandle _fadeRoutine;
};
