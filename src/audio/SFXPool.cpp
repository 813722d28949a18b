/*
 * Plays short sounds through a fixed set of child audio sources that Awake builds once. Play acts
 * at once or, for a positive delay, by way of the PlayDelayed routine; both end in PlayNow, which
 * picks a source and fires a one-shot. poolSize and masterVolume are read in Awake, so later
 * changes to them do not reach the sources.
 */
#include "audio/SFXPool.h"

#include <string>

#include "engine/core/Runtime.h"
#include "engine/log/Log.h"

void SFXPool::Awake() {
    // A pool without sources cannot play; say so once here rather than at every play.
    if (poolSize < 1) {
        engine::Log::Warning(
            "SFXPool on \"{0}\": pool size {1} leaves no source; no sound will play",
            GetObject().name, poolSize);
    }
    for (int i = 0; i < poolSize; ++i) {
        engine::Object& o = engine::CreateObject("SFX Source " + std::to_string(i));
        o.GetTransform().SetParent(&GetTransform(), false);
        auto& source = o.AddComponent<engine::AudioSource>();
        source.playOnAwake = false;
        source.outputAudioMixerGroup = masterVolume;
        source.spatialBlend = 0.0f;
        pool.emplace_back(&source);
    }
}

void SFXPool::Play(const engine::AudioClipPtr& clip, float volume, float pitch, float delay) {
    if (!clip) return;
    if (delay > 0.0f) {
        // No source is reserved during the wait; PlayNow picks one when it is over.
        StartRoutine(PlayDelayed(clip, volume, pitch, delay));
        return;
    }
    PlayNow(clip, volume, pitch, 0.0f);
}

engine::Routine SFXPool::PlayDelayed(engine::AudioClipPtr clip, float volume, float pitch,
                                     float delay) {
    co_await engine::WaitForSeconds{delay};
    PlayNow(clip, volume, pitch, delay);
}

void SFXPool::PlayNow(const engine::AudioClipPtr& clip, float volume, float pitch, float waited) {
    engine::AudioSource* source = GetAvailableSource();
    if (source == nullptr) return;
    // PlayOneShot takes pitch and volume from the source as it starts, so both are set first.
    source->SetPitch(pitch);
    source->SetVolume(volume);
    source->PlayOneShot(clip, 1.0f, waited);
}

engine::AudioSource* SFXPool::GetAvailableSource() {
    engine::AudioSource* first = nullptr;
    for (const auto& ref : pool) {
        engine::AudioSource* s = ref.Get();
        if (s == nullptr) continue;
        // Kept as the fallback: with every source busy the new sound joins the first one's, which
        // play on.
        if (first == nullptr) first = s;
        if (!s->IsPlaying()) return s;
    }
    return first;
}
