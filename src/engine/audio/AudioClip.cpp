/*
 * Holds mono 16-bit sound whose samples are either given at construction or rendered when first
 * asked for. The state sits in a shared Data block, so renamed clips use the same samples and the
 * same id. Samples renders under the block's lock and keeps the result until ReleaseSamples drops
 * it, and WriteWav goes through the same path.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>

#include "engine/log/Log.h"

namespace engine {
namespace {
std::atomic<uint64_t> gNextDataId{1};
std::atomic<uint64_t> gRenderCount{0};

// Writes the lowest byte first, as WAV files need: 0x1234 in two bytes becomes 34 12.
void PutLe(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}
}  // namespace

int16_t ToPcm16(float sample) {
    // Clamping does not remove a NaN, and rounding one gives no defined result. Other input is
    // limited first, so 2.0 gives 32767 and -1.0 gives -32767.
    if (std::isnan(sample)) return 0;
    return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

struct AudioClip::Data {
    int sampleRate = 0;
    int sampleCount = 0;
    Renderer render;
    uint64_t id = gNextDataId++;
    // Guards `samples` alone. The other fields are set during construction and only read
    // afterwards.
    mutable std::mutex mutex;
    mutable std::shared_ptr<const Pcm16> samples;
};

AudioClip::AudioClip(std::string name, std::shared_ptr<Data> data)
    : name_(std::move(name)), data_(std::move(data)) {}

AudioClip::AudioClip(std::string name, int sampleRate, Pcm16 samples)
    : AudioClip(std::move(name), std::make_shared<Data>()) {
    data_->sampleRate = sampleRate;
    data_->sampleCount = static_cast<int>(samples.size());
    data_->samples = std::make_shared<const Pcm16>(std::move(samples));
}

AudioClip::AudioClip(std::string name, int sampleRate, const std::vector<float>& samples)
    : AudioClip(std::move(name), sampleRate, [&samples] {
          Pcm16 pcm(samples.size());
          std::transform(samples.begin(), samples.end(), pcm.begin(), ToPcm16);
          return pcm;
      }()) {}

AudioClip::AudioClip(std::string name, int sampleRate, int sampleCount, Renderer render)
    : AudioClip(std::move(name), std::make_shared<Data>()) {
    data_->sampleRate = sampleRate;
    // A negative count becomes 0, so the resize in Samples does not receive a huge size.
    data_->sampleCount = std::max(sampleCount, 0);
    data_->render = std::move(render);
}

int AudioClip::SampleRate() const {
    return data_->sampleRate;
}

int AudioClip::SampleCount() const {
    return data_->sampleCount;
}

float AudioClip::Length() const {
    return data_->sampleRate > 0 ? static_cast<float>(data_->sampleCount) / data_->sampleRate
                                 : 0.0f;
}

std::shared_ptr<const Pcm16> AudioClip::Samples() const {
    // Held during rendering, so threads asking together wait and share one result. A renderer must
    // not ask for its own clip's samples, since this mutex cannot be locked twice by one thread.
    std::lock_guard lock(data_->mutex);
    if (!data_->samples) {
        Pcm16 pcm;
        bool rendered = true;
        // Rendering runs wherever the samples are first needed, a worker or the game's own
        // thread: what it throws (no memory) becomes silence and one line in the log.
        try {
            if (data_->render) pcm = data_->render();
        } catch (const std::exception& e) {
            pcm = Pcm16();
            rendered = false;
            Log::Error("Sound \"{0}\" could not be rendered ({1}); it plays as silence", name_,
                       e.what());
        }
        // Failed renderings count too.
        ++gRenderCount;
        assert(!rendered || pcm.size() == static_cast<size_t>(data_->sampleCount));
        // The length was promised before rendering; the samples keep that promise.
        pcm.resize(static_cast<size_t>(data_->sampleCount), 0);
        data_->samples = std::make_shared<const Pcm16>(std::move(pcm));
    }
    return data_->samples;
}

bool AudioClip::HasSamples() const {
    std::lock_guard lock(data_->mutex);
    return data_->samples != nullptr;
}

void AudioClip::ReleaseSamples() const {
    std::lock_guard lock(data_->mutex);
    // Only a clip with a renderer can make its samples again, so given samples are kept. Callers
    // still holding the pointer from Samples keep their data.
    if (data_->render) data_->samples.reset();
}

uint64_t AudioClip::DataId() const {
    return data_->id;
}

std::shared_ptr<AudioClip> AudioClip::Renamed(std::string name) const {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), data_));
}

uint64_t AudioClip::RenderCount() {
    return gRenderCount.load();
}

bool WriteWav(const AudioClip& clip, const std::string& path) {
    std::shared_ptr<const Pcm16> samples = clip.Samples();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    uint32_t dataBytes = static_cast<uint32_t>(samples->size() * 2);
    uint32_t rate = static_cast<uint32_t>(clip.SampleRate());
    std::fputs("RIFF", f);
    // The size that follows counts the 36 header bytes after it plus the data: three samples are 6
    // bytes, so 42.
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
    for (int16_t s : *samples) PutLe(f, static_cast<uint32_t>(static_cast<uint16_t>(s)), 2);
    // Closing flushes what is still buffered, so a failure at that point is reported as false.
    return std::fclose(f) == 0;
}

}  // namespace engine
