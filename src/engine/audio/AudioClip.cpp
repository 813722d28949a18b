#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {
std::atomic<uint64_t> gNextDataId{1};

void PutLe(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}
}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : AudioClip(std::move(name), sampleRate,
                std::make_shared<const std::vector<float>>(std::move(samples)), gNextDataId++) {}

AudioClip::AudioClip(std::string name, int sampleRate,
                     std::shared_ptr<const std::vector<float>> samples, uint64_t dataId)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      samples_(std::move(samples)),
      dataId_(dataId) {}

std::shared_ptr<AudioClip> AudioClip::Renamed(std::string name) const {
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), sampleRate_, samples_, dataId_));
}

bool WriteWav(const AudioClip& clip, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    uint32_t dataBytes = static_cast<uint32_t>(clip.Samples().size() * 2);
    uint32_t rate = static_cast<uint32_t>(clip.SampleRate());
    std::fputs("RIFF", f);
    PutLe(f, 36 + dataBytes, 4);
    std::fputs("WAVEfmt ", f);
    PutLe(f, 16, 4);
    PutLe(f, 1, 2);  // PCM
    PutLe(f, 1, 2);  // mono
    PutLe(f, rate, 4);
    PutLe(f, rate * 2, 4);
    PutLe(f, 2, 2);
    PutLe(f, 16, 2);
    std::fputs("data", f);
    PutLe(f, dataBytes, 4);
    for (float s : clip.Samples()) {
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        PutLe(f, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF, 2);
    }
    return std::fclose(f) == 0;
}

}  // namespace engine
