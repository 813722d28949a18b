/*
 * Fades a mixer volume parameter between the on and off levels in a routine that runs on unscaled
 * time. FadeSoundEnabled replaces the fade in progress, so calls may overlap.
 */
#include "frontend/AudioFader.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/log/Log.h"

void AudioFader::FadeSoundEnabled(bool enabled, bool clicked, float duration) {
    if (enabled && clicked) {
        if (engine::AudioSource* s = audioSource.Get()) s->PlayOneShot(ac_Click);
    }
    // Two fades would write the same parameter in turn. The new one starts from the level the old
    // one reached.
    if (_fadeRoutine) StopRoutine(_fadeRoutine);
    _fadeRoutine = StartRoutine(FadeToDb(enabled ? DB_ON : DB_OFF, duration));
}

engine::Routine AudioFader::FadeToDb(float targetDb, float duration) {
    float startDb = 0.0f;
    if (!audioMixer || !audioMixer->GetFloat(volumeParam, startDb)) {
        engine::Log::Error("AudioMixer parameter '{0}' not found. Did you expose it?", volumeParam);
        co_return;
    }
    if (duration <= 0.0f) {
        audioMixer->SetFloat(volumeParam, targetDb);
        co_return;
    }
    // Summed in double and compared with a hair of slack, so 0.3 s at 60 Hz is 18 frames.
    double t = 0.0;
    while (t < duration - 1e-6) {
        t += engine::Time::UnscaledDeltaTime();
        float k = std::clamp(static_cast<float>(t / duration), 0.0f, 1.0f);
        // Smoothstep easing: k = 0.25 gives 0.15625, so a fade from -80 to 0 dB stands at -67.5.
        float s = std::clamp(k * k * (3.0f - 2.0f * k), 0.0f, 1.0f);
        audioMixer->SetFloat(volumeParam, startDb + (targetDb - startDb) * s);
        co_await engine::NextFrame{};
    }
    audioMixer->SetFloat(volumeParam, targetDb);
    _fadeRoutine = {};
}
