/*
 * Turns bus volumes in dB into linear gain and reaches them by name. AddGroup hangs a new bus
 * under the given parent or Master, so Gain can climb the parent pointers and multiply. No gain is
 * cached: a volume set through SetFloat counts from the next Gain call.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kSilentDb = -80.0f;
}

float DbToLinear(float db) {
    // The formula below would give 0.0001 at -80 dB, not 0, so silence needs its own case.
    if (db <= kSilentDb) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

float AudioMixerGroup::Gain() const {
    float g = DbToLinear(volumeDb_);
    // Stops early once the product is 0. A bus at -20 dB under one at -40 dB gives 0.1 * 0.01 =
    // 0.001.
    for (const AudioMixerGroup* p = parent_.get(); p != nullptr && g > 0.0f; p = p->parent_.get()) {
        g *= DbToLinear(p->volumeDb_);
    }
    return g;
}

AudioMixer::AudioMixer(std::string name)
    : name_(std::move(name)), master_(std::make_shared<AudioMixerGroup>("Master", nullptr)) {
    groups_.push_back(master_);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name,
                                                      std::shared_ptr<AudioMixerGroup> parent) {
    auto g = std::make_shared<AudioMixerGroup>(std::move(name), parent ? parent : master_);
    groups_.push_back(g);
    return g;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
    // Names may repeat; the first one added is found, and Master comes first.
    for (const auto& g : groups_) {
        if (g->Name() == name) return g;
    }
    return nullptr;
}

void AudioMixer::ExposeVolume(std::string parameter, std::shared_ptr<AudioMixerGroup> group) {
    // An exposed name moves to the new bus; a null bus leaves it as it was.
    if (group) exposed_[std::move(parameter)] = std::move(group);
}

bool AudioMixer::HasParameter(std::string_view parameter) const {
    return exposed_.find(parameter) != exposed_.end();
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    auto it = exposed_.find(parameter);
    if (it == exposed_.end()) return false;
    it->second->SetVolumeDb(value);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    auto it = exposed_.find(parameter);
    if (it == exposed_.end()) return false;
    value = it->second->VolumeDb();
    return true;
}

}  // namespace engine
