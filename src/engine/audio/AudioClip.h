#pragma once
// A sound as mono PCM samples in [-1, 1]. Clips are shared assets: sources and pools hold them by
// shared pointer, and a missing clip (null) plays as silence.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
  public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    const std::vector<float>& Samples() const { return *samples_; }
    int SampleCount() const { return static_cast<int>(samples_->size()); }
    float Length() const {
        return sampleRate_ > 0 ? static_cast<float>(samples_->size()) / sampleRate_ : 0.0f;
    }
    // Identity of the sample data; renamed copies share it (and a back end's buffer).
    uint64_t DataId() const { return dataId_; }
    // The same sound under another name: a scene may hold one recipe in several fields.
    std::shared_ptr<AudioClip> Renamed(std::string name) const;

  private:
    AudioClip(std::string name, int sampleRate, std::shared_ptr<const std::vector<float>> samples,
              uint64_t dataId);

    std::string name_;
    int sampleRate_;
    std::shared_ptr<const std::vector<float>> samples_;
    uint64_t dataId_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Writes a clip as 16-bit mono WAV, for listening and for checks with outside tools.
bool WriteWav(const AudioClip& clip, const std::string& path);

}  // namespace engine
