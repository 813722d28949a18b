#pragma once
// A mixer of buses (groups) in a tree under "Master". Each bus has a volume in dB; a bus's gain is
// the product of its own and its ancestors'. Bus volumes are reached by name through exposed
// parameters, as the volume faders do; -80 dB and below is silence.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixerGroup {
  public:
    AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
        : name_(std::move(name)), parent_(std::move(parent)) {}

    const std::string& Name() const { return name_; }
    const std::shared_ptr<AudioMixerGroup>& Parent() const { return parent_; }
    float VolumeDb() const { return volumeDb_; }
    void SetVolumeDb(float db) { volumeDb_ = db; }
    // Linear gain of this bus and every bus above it.
    float Gain() const;

  private:
    std::string name_;
    std::shared_ptr<AudioMixerGroup> parent_;
    float volumeDb_ = 0.0f;
};

float DbToLinear(float db);

class AudioMixer {
  public:
    explicit AudioMixer(std::string name = "Mixer");

    const std::string& Name() const { return name_; }
    const std::shared_ptr<AudioMixerGroup>& Master() const { return master_; }
    // A new bus under `parent` (under Master when none is given).
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name,
                                              std::shared_ptr<AudioMixerGroup> parent = nullptr);
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;

    // Makes the bus's volume reachable as the named parameter.
    void ExposeVolume(std::string parameter, std::shared_ptr<AudioMixerGroup> group);
    bool HasParameter(std::string_view parameter) const;
    // False, and nothing set or read, when no such parameter is exposed.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;

  private:
    std::string name_;
    std::shared_ptr<AudioMixerGroup> master_;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, std::shared_ptr<AudioMixerGroup>, std::less<>> exposed_;
};

}  // namespace engine
