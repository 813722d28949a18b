/*
 * Controls one main voice and a list of one-shots in the audio back end, holding them by id.
 * System looks up the AudioSystem and registers with it once, on Awake or on an earlier play. The
 * setters store a value and call Refresh, which drops ended voices and sends the others their new
 * parameters. lastBusGain_ must be brought up to date before MainParams or OneShotParams is
 * called, as both multiply by it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 3.0f;
}  // namespace

AudioSystem& AudioSource::System() {
    if (system_ == nullptr) {
        system_ = &Runtime::Current().Service<AudioSystem>();
        system_->Register(*this);
    }
    return *system_;
}

void AudioSource::Awake() {
    System();
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

float AudioSource::BusGain() const {
    return outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
}

VoiceParams AudioSource::MainParams() const {
    return {volume_ * lastBusGain_, pitch_, loop_};
}

VoiceParams AudioSource::OneShotParams(float scale, float pitch) const {
    // Volume 0.5, scale 0.8 and bus gain 0.5 give a gain of 0.2.
    return {volume_ * scale * lastBusGain_, pitch, false};
}

void AudioSource::Refresh() {
    // Without a system no voice has started yet; the stored values are used by the first one that
    // does.
    if (system_ == nullptr) return;
    AudioBackend& backend = system_->Backend();
    lastBusGain_ = BusGain();
    if (main_ != 0) {
        if (backend.IsPlaying(main_)) {
            backend.Update(main_, MainParams());
        } else {
            main_ = 0;
        }
    }
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [&](const OneShot& o) { return !backend.IsPlaying(o.voice); }),
                    oneShots_.end());
    // A one-shot keeps the pitch it started with, while changes to the source's volume or bus
    // still reach it.
    for (const OneShot& o : oneShots_) backend.Update(o.voice, OneShotParams(o.scale, o.pitch));
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    Refresh();
}

void AudioSource::SetPitch(float pitch) {
    pitch_ = std::clamp(pitch, kMinPitch, kMaxPitch);
    Refresh();
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    Refresh();
}

void AudioSource::Play() {
    AudioSystem& sys = System();
    AudioBackend& backend = sys.Backend();
    // Only the main voice is restarted; one-shots sound on.
    if (main_ != 0) {
        backend.Stop(main_);
        main_ = 0;
    }
    // A start time serves one Play and is used up even when the check below refuses to play.
    float from = startTime_;
    startTime_ = 0.0f;
    if (!clip || !IsActiveAndEnabled()) return;
    lastBusGain_ = BusGain();
    main_ = backend.Start(*clip, MainParams(), from);
    sys.Note({clip->Name(), volume_, pitch_, 0.0f, false, GetObject().name,
              Runtime::Current().GetClock().time});
}

void AudioSource::Stop() {
    if (system_ == nullptr) return;
    AudioBackend& backend = system_->Backend();
    if (main_ != 0) backend.Stop(main_);
    main_ = 0;
    for (const OneShot& o : oneShots_) backend.Stop(o.voice);
    oneShots_.clear();
    startTime_ = 0.0f;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale, float waitedSeconds) {
    if (!oneShot || !IsActiveAndEnabled()) return;
    AudioSystem& sys = System();
    lastBusGain_ = BusGain();
    // Only the lower end is limited, so a scale above 1 can lift the gain above volume_.
    float scale = std::max(0.0f, volumeScale);
    VoiceId v = sys.Backend().Start(*oneShot, OneShotParams(scale, pitch_), 0.0f);
    // An id of 0 means nothing started, so there is no voice to follow; the play is noted all the
    // same.
    if (v != 0) oneShots_.push_back({v, scale, pitch_});
    sys.Note({oneShot->Name(), volume_ * scale, pitch_, waitedSeconds, true, GetObject().name,
              Runtime::Current().GetClock().time});
}

bool AudioSource::IsPlaying() const {
    if (system_ == nullptr) return false;
    const AudioBackend& backend = system_->Backend();
    // Asks the back end, because ids of ended voices stay here until the next Refresh. SFXPool
    // finds its idle sources by this answer.
    if (main_ != 0 && backend.IsPlaying(main_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const OneShot& o) { return backend.IsPlaying(o.voice); });
}

float AudioSource::Time() const {
    if (system_ != nullptr && main_ != 0 && system_->Backend().IsPlaying(main_)) {
        return system_->Backend().Offset(main_);
    }
    return startTime_;
}

void AudioSource::SetTime(float seconds) {
    float t = std::max(0.0f, seconds);
    if (clip) t = std::min(t, clip->Length());
    // A sounding voice moves at once; otherwise the time waits for the next Play, and a Stop in
    // between resets it to 0. On a 3 second clip a request for 5 becomes 3.
    if (system_ != nullptr && main_ != 0 && system_->Backend().IsPlaying(main_)) {
        system_->Backend().Seek(main_, t);
    } else {
        startTime_ = t;
    }
}

}  // namespace engine
