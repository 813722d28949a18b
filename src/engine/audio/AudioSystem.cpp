/*
 * Ties the sources of a runtime to one back end. Sources enter through Register; once a frame
 * Advance drops the dead ones, has the rest push their settings, then moves the back end's time
 * on. Plays arrive through Note and leave through TakePlayed.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"

namespace engine {
namespace {
AudioBackendKind gDefaultKind = AudioBackendKind::Null;
// A headless run can go on for hours; the record keeps the latest plays only.
constexpr size_t kMaxPlayed = 4096;
}  // namespace

void AudioSystem::SetDefaultBackend(AudioBackendKind kind) {
    gDefaultKind = kind;
}

AudioSystem::AudioSystem(Runtime& runtime) : RuntimeService(runtime) {
    backend_ = gDefaultKind == AudioBackendKind::Device ? MakeDeviceAudioBackend()
                                                        : MakeNullAudioBackend();
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) return;
    // Done while the old back end is still there, since the voice ids that sources hold mean
    // nothing to another one.
    for (auto& s : sources_) {
        if (AudioSource* src = s.Get()) src->Stop();
    }
    backend_ = std::move(backend);
}

void AudioSystem::Register(AudioSource& source) {
    sources_.emplace_back(&source);
}

void AudioSystem::Advance() {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [](const Ref<AudioSource>& s) { return !s; }),
                   sources_.end());
    for (auto& s : sources_) s->Refresh();
    backend_->Advance(runtime_.GetClock().unscaledDeltaTime);
}

void AudioSystem::Note(PlayedSound sound) {
    // The oldest 2048 of 4096 go at once, so the shift is rare.
    if (played_.size() >= kMaxPlayed)
        played_.erase(played_.begin(), played_.begin() + kMaxPlayed / 2);
    played_.push_back(std::move(sound));
}

std::vector<PlayedSound> AudioSystem::TakePlayed() {
    std::vector<PlayedSound> out;
    out.swap(played_);
    return out;
}

}  // namespace engine
